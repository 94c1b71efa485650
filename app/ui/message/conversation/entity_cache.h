#pragma once

#include "ui/message/conversation/entity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <list>
#include <optional>

// The entities of message texts already looked at, in use order (least
// recently used first), at most `capacity` texts. A cached list is never
// changed.
class EntityCache {
public:
    static constexpr int kCapacity = 200;

    explicit EntityCache(int capacity = kCapacity) : capacity_(capacity) {}

    // The text's entities, its entry moved to the most recently used end;
    // nothing when the text is not held.
    std::optional<QList<Entity>> take(const QString& text);
    // Adds the text at the most recently used end (replacing an entry of the
    // same text) and removes the least recently used one beyond capacity.
    void put(const QString& text, const QList<Entity>& entities);

    int size() const { return int(order_.size()); }
    int capacity() const { return capacity_; }
    bool contains(const QString& text) const { return index_.contains(text); }
    // The texts held, least recently used first.
    QStringList texts() const;
    void clear();

private:
    struct Entry {
        QString text;
        QList<Entity> entities;
    };
    int capacity_;
    std::list<Entry> order_;
    QHash<QString, std::list<Entry>::iterator> index_;
};
