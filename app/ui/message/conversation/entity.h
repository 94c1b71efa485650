#pragma once

#include <QString>

// The kinds of piece found in a message text, in declaration order.
enum class EntityType { url, email, phone, address, mention };

// One piece found in a message text. Offsets are UTF-16 code units; `end`
// is exclusive.
struct Entity {
    int start = 0;
    int end = 0;
    EntityType type = EntityType::url;
    // Only for a mention: the "@" and the name.
    QString mentionText;

    int length() const { return end - start; }
    bool operator==(const Entity& other) const = default;
};
