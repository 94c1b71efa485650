/*
 * Turns a message text into the ordered pieces that can be tapped. detectEntities answers from the
 * shared cache or runs computeEntities, which gathers candidates from six patterns, sorts them and
 * drops those that overlap a piece already kept. shownText builds on the same result, so asking
 * for it also fills the cache. Positions count UTF-16 units of the raw text, with the end
 * exclusive.
 */
#include "ui/message/conversation/entity_detector.h"

#include "ui/message/conversation/parsed_text_span.h"
#include "utils/app_utils.h"

#include <algorithm>

// Group 1 runs from "@" to the first colon, group 2 from there to the bracket: "[@Ann:42]" gives
// "@Ann" and "42".
const QString EntityDetector::kMentionPattern = QStringLiteral(R"(\[(@[^:]+):([^\]]+)\])");
const QString EntityDetector::kEmailPattern = QStringLiteral(R"([\w.+%-]+@[\w-]+\.[\w.-]+)");
const QString EntityDetector::kMailLinkPattern =
    QStringLiteral(R"(mailto:[\w.+%-]+@[\w-]+\.[\w.-]+(\?[-\w@:%.+~#?&/=]*)?)");
// With http or https in front, any host is taken; without it, the name must reach one of the
// listed endings, as "example.com/a" does.
const QString EntityDetector::kUrlPattern = QStringLiteral(
    R"((https?:\/\/[-\w@:%.+~#?&/=]+)|((www\.)?[-\w@:%.+~#=]{2,256}\.)"
    R"((com|org|ru|net|de|me|live|name|space|io|co|info|biz|app|dev|gov|edu|gl|ar|au|be|bo|br|ca|cl|cu|dm|do|ae)"
    R"(|ec|uk|eu|fr|es|it|mx|nl|pa|us|uy)(\/[-\w@:%.+~#?&/=]*)?))");
// The house number, name and street word are required, so "12 Oak St" is enough; the town, state
// and five-digit code after them are optional.
const QString EntityDetector::kAddressPattern = QStringLiteral(
    R"(\d{1,6}\s+[A-Za-z0-9.\s]{2,40}?\s)"
    R"((street|st|avenue|ave|boulevard|blvd|drive|dr|lane|ln|road|rd|court|ct|way|circle|cir|place|pl)\b)"
    R"((\.?,?\s+[A-Za-z.\s]{2,30})?)"
    R"((,?\s+(AL|AK|AZ|AR|CA|CO|CT|DE|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|NV|NH|NJ|NM|NY|NC)"
    R"(|ND|OH|OK|OR|PA|RI|SC|SD|TN|TX|UT|VT|VA|WA|WV|WI|WY|DC))?(\s+\d{5})?)");
// Digits are grouped 3-3-4 after an optional prefix: "+1 (555) 010-1234" splits into "+1 ", "555",
// "010" and "1234".
const QString EntityDetector::kPhonePattern =
    QStringLiteral(R"((\+?\d{1,3}[\s.\-]?)?\(?\d{3}\)?[\s.\-]?\d{3}[\s.\-]?\d{4})");

const EcmaRegExp& EntityDetector::mentionRe()
{
    static const EcmaRegExp re(kMentionPattern, false);
    return re;
}

const EcmaRegExp& EntityDetector::emailRe()
{
    static const EcmaRegExp re(kEmailPattern, true);
    return re;
}

const EcmaRegExp& EntityDetector::mailLinkRe()
{
    static const EcmaRegExp re(kMailLinkPattern, true);
    return re;
}

const EcmaRegExp& EntityDetector::urlRe()
{
    static const EcmaRegExp re(kUrlPattern, true);
    return re;
}

const EcmaRegExp& EntityDetector::addressRe()
{
    static const EcmaRegExp re(kAddressPattern, true);
    return re;
}

const EcmaRegExp& EntityDetector::phoneRe()
{
    static const EcmaRegExp re(kPhonePattern, false);
    return re;
}

EntityCache& EntityDetector::entityCache()
{
    static EntityCache cache;
    return cache;
}

int EntityDetector::priority(EntityType type)
{
    switch (type) {
    case EntityType::mention: return 0;
    case EntityType::email: return 1;
    case EntityType::url: return 2;
    case EntityType::address: return 3;
    case EntityType::phone: return 4;
    }
    return 5;
}

QList<Entity> EntityDetector::detectEntities(const QString& text)
{
    if (text.size() > kMaxLength) return {};
    EntityCache& cache = entityCache();
    if (std::optional<QList<Entity>> held = cache.take(text)) return *held;
    QList<Entity> entities = computeEntities(text);
    // An empty result is stored too, so a text without entities is scanned once while it stays
    // cached.
    cache.put(text, entities);
    return entities;
}

QString EntityDetector::shownText(const QString& text)
{
    // The result can be shorter than the raw text ("[@Ann:42]" becomes "@Ann"), so the positions
    // of an entity must not be used to index it.
    QString shown;
    for (const ParsedTextSpan& span : ParsedTextSpan::fromEntities(text, detectEntities(text))) shown += span.text;
    return shown;
}

QList<Entity> EntityDetector::computeEntities(const QString& text)
{
    const EcmaRegExp::Subject subject(text);
    QList<Entity> candidates;
    // The range covers the whole bracket while the stored text is group 1 alone: "[@Ann:42]" gives
    // 0 to 9 with "@Ann".
    mentionRe().forEachMatch(subject, [&](const EcmaRegExp::Match& m) {
        candidates.append(Entity{int(m.start), int(m.end), EntityType::mention, text.mid(m.match.capturedStart(1),
                                                                                        m.match.capturedLength(1))});
    });
    emailRe().forEachMatch(subject, [&](const EcmaRegExp::Match& m) {
        candidates.append(Entity{int(m.start), int(m.end), EntityType::email, {}});
    });
    // "mailto:" and its query are one mail piece; the web-address pattern
    // would take "mailto" for a user name and stop before the query.
    mailLinkRe().forEachMatch(subject, [&](const EcmaRegExp::Match& m) {
        candidates.append(Entity{int(m.start), int(m.end), EntityType::email, {}});
    });
    urlRe().forEachMatch(subject, [&](const EcmaRegExp::Match& m) {
        candidates.append(Entity{int(m.start), int(m.end), EntityType::url, {}});
    });
    addressRe().forEachMatch(subject, [&](const EcmaRegExp::Match& m) {
        candidates.append(Entity{int(m.start), int(m.end), EntityType::address, {}});
    });
    phoneRe().forEachMatch(subject, [&](const EcmaRegExp::Match& m) {
        if (AppUtils::isPossiblePhoneNumber(text.mid(m.start, m.end - m.start)))
            candidates.append(Entity{int(m.start), int(m.end), EntityType::phone, {}});
    });
    if (candidates.isEmpty()) return {};

    std::stable_sort(candidates.begin(), candidates.end(), [](const Entity& a, const Entity& b) {
        if (a.start != b.start) return a.start < b.start;
        const int pa = priority(a.type);
        const int pb = priority(b.type);
        if (pa != pb) return pa < pb;
        return a.length() > b.length();
    });
    QList<Entity> kept;
    int limit = 0;
    for (const Entity& candidate : std::as_const(candidates)) {
        // The limit is the exclusive end of the last kept piece, so a piece that begins right
        // where another ends is kept as well.
        if (candidate.start < limit) continue;
        kept.append(candidate);
        limit = candidate.end;
    }
    return kept;
}
