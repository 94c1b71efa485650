#pragma once

#include "ui/message/conversation/ecma_reg_exp.h"
#include "ui/message/conversation/entity.h"
#include "ui/message/conversation/entity_cache.h"

#include <QList>
#include <QString>

// Finds the web addresses, e-mail addresses (bare or as "mailto:" links),
// phone numbers, US street addresses and mentions of a message text. The patterns are compiled once,
// at the first use, and shared by every message view of the process, as is
// the cache of the texts already looked at.
class EntityDetector {
public:
    // Longer texts are shown without detection.
    static constexpr int kMaxLength = 1000;

    // The ordered, non-overlapping entities of `text`, through the cache.
    // A text over kMaxLength units has none and is not cached.
    static QList<Entity> detectEntities(const QString& text);
    // The text as a message's row shows it: each mention as its "@" name.
    static QString shownText(const QString& text);
    // The detection itself: every candidate of every pattern, sorted by
    // start (then kind: mention, e-mail, web address, street address,
    // phone; then the longer first), the earliest kept on an overlap.
    static QList<Entity> computeEntities(const QString& text);

    // The process-wide cache.
    static EntityCache& entityCache();

    // The patterns as written for ECMAScript.
    static const QString kMentionPattern;
    static const QString kEmailPattern;
    // A "mailto:" link with its query: one e-mail piece, never a web address.
    static const QString kMailLinkPattern;
    static const QString kUrlPattern;
    static const QString kAddressPattern;
    static const QString kPhonePattern;

    static const EcmaRegExp& mentionRe();
    static const EcmaRegExp& emailRe();
    static const EcmaRegExp& mailLinkRe();
    static const EcmaRegExp& urlRe();
    static const EcmaRegExp& addressRe();
    static const EcmaRegExp& phoneRe();

    // Sort rank at equal start: lower wins.
    static int priority(EntityType type);
};
