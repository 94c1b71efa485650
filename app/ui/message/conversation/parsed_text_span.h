#pragma once

#include "ui/message/conversation/entity.h"

#include <QList>
#include <QString>

// One styled piece of a message text as it is shown: plain text, a mention
// (its "@" name alone, in italics) or a tappable entity (underlined in the
// primary colour).
struct ParsedTextSpan {
    enum class Style { plain, mention, tappable };

    Style style = Style::plain;
    // The text shown.
    QString text;
    // For a tappable piece: its kind (the matched text is `text`).
    EntityType type = EntityType::url;

    bool operator==(const ParsedTextSpan& other) const = default;

    // The pieces of `text` with its `entities` (ordered, not overlapping):
    // the text between them plain, each mention as its mention text, every
    // other entity as its matched text, tappable.
    static QList<ParsedTextSpan> fromEntities(const QString& text, const QList<Entity>& entities);
};
