/*
 * Builds the avatar and two text lines empty, for the caller to fill through the pointers it gets
 * back. The struct owns none of them: copying or dropping it leaves the widgets alone.
 */
#include "ui/common/header_name_lines.h"

#include "res/theme/quorvix_colors.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/header_avatar.h"

#include <QBoxLayout>

HeaderNameLines HeaderNameLines::addTo(QBoxLayout* bar, QWidget* parent)
{
    HeaderNameLines lines;
    lines.avatar = new HeaderAvatar(parent);
    bar->addWidget(lines.avatar);
    bar->addSpacing(10);
    lines.column = new QVBoxLayout();
    lines.column->setSpacing(1);
    TXText::Style titleStyle;
    titleStyle.size = 15;
    titleStyle.weight = 600;
    titleStyle.maxLines = 1;
    lines.title = new TXText(QString(), titleStyle, parent);
    lines.column->addWidget(lines.title);
    TXText::Style numberStyle;
    numberStyle.size = 12;
    numberStyle.themeColor = &QuorvixColors::textSecondary;
    numberStyle.tabularFigures = true;
    numberStyle.maxLines = 1;
    lines.number = new TXText(QString(), numberStyle, parent);
    lines.column->addWidget(lines.number);
    // Adding the column makes the bar its owner; the factor 1 lets it take the width the avatar
    // leaves.
    bar->addLayout(lines.column, 1);
    return lines;
}
