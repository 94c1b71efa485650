/*
 * Builds the common parts of small form pages. frame() sets up the page once and answers the
 * column to which the caller adds its texts and buttons; the other functions make those pieces.
 */
#include "ui/common/sheet_page_parts.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/text/tx_text.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace SheetPageParts {

QVBoxLayout* frame(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new DesktopPageBar(page));
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so texts wrap to the sheet instead of scrolling
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setObjectName(QStringLiteral("sheetPageViewport"));
    // The selectors depend on the object names set on the viewport and the body; without them
    // those two would keep their own background over the sheet's.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #sheetPageViewport, #sheetPageBody"
                                         " { background: transparent; border: none; }"));
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("sheetPageBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(14);
    // The scroll area takes ownership of the body, which is why it was made without a parent.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return column;
}

TXText* title(const QString& text, bool centred, QWidget* parent)
{
    TXText::Style style;
    style.size = 20;
    style.weight = 700;
    if (centred) style.alignment = Qt::AlignCenter;
    return new TXText(text, style, parent);
}

TXText* paragraph(const QString& text, bool centred, QWidget* parent)
{
    TXText::Style style;
    style.size = 14;
    // The style gets a pointer to the colour's member, not a fixed colour value.
    style.themeColor = &QuorvixColors::textSecondary;
    if (centred) style.alignment = Qt::AlignHCenter | Qt::AlignTop;
    return new TXText(text, style, parent);
}

// The button is the first page and so the one shown at the start; the caller switches to index 1
// while busy.
QStackedWidget* buttonWithSpinner(TXButton* button, QWidget* parent)
{
    auto* slot = new QStackedWidget(parent);
    button->setParent(slot);
    slot->addWidget(button);
    auto* spinnerBox = new QWidget(slot);
    auto* layout = new QVBoxLayout(spinnerBox);
    layout->setContentsMargins(0, 0, 0, 0);
    // The colour is looked up through the box that holds the spinner, so the captured pointer
    // lasts as long as the spinner.
    auto* spinner = new CircularProgress(
        28, 3, [spinnerBox] { return QuorvixColorsX::colors(spinnerBox).primary; }, spinnerBox);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    slot->addWidget(spinnerBox);
    // The height comes from the button alone, so swapping in the spinner does not move the widgets
    // around the slot.
    slot->setFixedHeight(button->sizeHint().height());
    return slot;
}

}  // namespace SheetPageParts
