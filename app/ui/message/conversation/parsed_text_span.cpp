#include "ui/message/conversation/parsed_text_span.h"

QList<ParsedTextSpan> ParsedTextSpan::fromEntities(const QString& text, const QList<Entity>& entities)
{
    QList<ParsedTextSpan> spans;
    spans.reserve(entities.size() * 2 + 1);
    int last = 0;
    for (const Entity& entity : entities) {
        if (entity.start > last) spans.append({Style::plain, text.mid(last, entity.start - last), EntityType::url});
        if (entity.type == EntityType::mention)
            spans.append({Style::mention, entity.mentionText, EntityType::mention});
        else
            spans.append({Style::tappable, text.mid(entity.start, entity.length()), entity.type});
        last = entity.end;
    }
    if (last < text.size()) spans.append({Style::plain, text.mid(last), EntityType::url});
    return spans;
}
