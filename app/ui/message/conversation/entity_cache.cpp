/*
 * Keeps the cached texts in a list ordered by use and a hash of iterators into that list, so that
 * a lookup, a move to the recent end and an eviction need no walk through the list.
 */
#include "ui/message/conversation/entity_cache.h"

std::optional<QList<Entity>> EntityCache::take(const QString& text)
{
    const auto found = index_.constFind(text);
    if (found == index_.constEnd()) return std::nullopt;
    // Splicing relinks the node and keeps its iterator valid, so index_ needs no update.
    order_.splice(order_.end(), order_, found.value());
    return order_.back().entities;
}

void EntityCache::put(const QString& text, const QList<Entity>& entities)
{
    const auto found = index_.constFind(text);
    if (found != index_.constEnd()) {
        order_.erase(found.value());
        index_.erase(found);
    }
    order_.push_back(Entry{text, entities});
    index_.insert(text, std::prev(order_.end()));
    while (int(order_.size()) > capacity_) {
        // The key is read from the front node, so this comes before pop_front destroys it.
        index_.remove(order_.front().text);
        order_.pop_front();
    }
}

QStringList EntityCache::texts() const
{
    QStringList out;
    out.reserve(qsizetype(order_.size()));
    for (const Entry& e : order_) out << e.text;
    return out;
}

void EntityCache::clear()
{
    index_.clear();
    order_.clear();
}
