/*
 * Stacks two text lines in a column and lets both be replaced later, for example when the language
 * changes. The strings live in the text widgets themselves, so the getters read back what is
 * shown.
 */
#include "ui/login/login_header.h"

#include "ui/base/text/tx_text.h"
#include "ui/login/login_palette.h"

#include <QVBoxLayout>

LoginHeader::LoginHeader(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    // The 32 below is part of the header's own height, so a form adds no gap after it.
    column->setContentsMargins(0, 0, 0, 32);
    column->setSpacing(6);
    TXText::Style titleStyle;
    titleStyle.size = 24;
    titleStyle.weight = 600;
    titleStyle.color = LoginPalette::mainText();
    title_ = new TXText(title, titleStyle, this);
    TXText::Style subtitleStyle;
    subtitleStyle.size = 14;
    subtitleStyle.color = LoginPalette::secondaryText();
    subtitle_ = new TXText(subtitle, subtitleStyle, this);
    column->addWidget(title_);
    column->addWidget(subtitle_);
}

void LoginHeader::setTexts(const QString& title, const QString& subtitle)
{
    title_->setText(title);
    subtitle_->setText(subtitle);
}

QString LoginHeader::title() const
{
    return title_->text();
}

QString LoginHeader::subtitle() const
{
    return subtitle_->text();
}
