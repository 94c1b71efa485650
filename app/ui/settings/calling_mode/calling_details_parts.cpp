/*
 * Creates the styled texts and cards and records each text with its accessor, so that one retext()
 * call can refresh them all. Cards build their contents through heading() and paragraph(), which
 * registers those texts too.
 */
#include "ui/settings/calling_mode/calling_details_parts.h"

#include "ui/base/text/tx_text.h"
#include "ui/base/desktop/desktop_card.h"

#include <QVBoxLayout>

TXText* CallingDetailsParts::add(const Text& text, TXText* widget)
{
    // The pointer is not owned and the entry is not removed later, so a text must not be deleted
    // while retext() can still run.
    texts_.emplace_back(widget, text);
    return widget;
}

TXText* CallingDetailsParts::paragraph(const Text& text, QWidget* parent)
{
    TXText::Style style;
    style.size = 14;
    style.themeColor = &QuorvixColors::textSecondary;
    return add(text, new TXText(text(), style, parent));
}

TXText* CallingDetailsParts::heading(const Text& text, QuorvixColors::Slot color, QWidget* parent)
{
    TXText::Style style;
    style.size = 16;
    style.weight = 600;
    style.themeColor = color;
    return add(text, new TXText(text(), style, parent));
}

QWidget* CallingDetailsParts::card(const std::vector<Text>& lines, QWidget* parent, const Text& cardHeading)
{
    auto* box = new DesktopCard(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    // The default heading is an empty function, which tests false and leaves the heading out.
    if (cardHeading) column->addWidget(heading(cardHeading, &QuorvixColors::textHeading, box));
    for (const Text& line : lines) column->addWidget(paragraph(line, box));
    return box;
}

void CallingDetailsParts::retext()
{
    // The texts are children of the page that owns this, so they live as
    // long as it does.
    for (auto& [widget, text] : texts_) widget->setText(text());
}
