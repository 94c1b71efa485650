#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One paged list a repository holds: the entries loaded so far (in service
// order, empty entries included), the next page to load and the text of
// the last answer. Its generation counts restarts: pages of an older list
// are not added.
template <class T>
struct PagedCacheList {
    int page = 1;
    QString lastText;
    QList<std::optional<T>> items;
    quint64 generation = 0;

    void restart()
    {
        page = 1;
        items.clear();
        ++generation;
    }

    // Steps 1 and 2 of a list request: restarts the list for a new text or
    // a refresh; true when a page is to be loaded.
    bool startRequest(const QString& text, bool isPaginate, bool refresh)
    {
        const bool newQuery = refresh || text.compare(lastText, Qt::CaseInsensitive) != 0;
        if (newQuery) restart();
        return items.isEmpty() || newQuery || isPaginate;
    }

    // Adds page `number` as received: page 1 replaces the entries, a later
    // page adds those not held yet (by `idOf`). A full page (`pageSize`
    // entries) moves the next page on, once for two answers of one page.
    template <class IdOf>
    void addPage(int number, const QList<std::optional<T>>& received, int pageSize, IdOf idOf)
    {
        if (received.isEmpty()) return;
        const bool full = received.size() == pageSize;
        if (number == 1) {
            items = received;
        } else {
            QSet<QString> held;
            for (const std::optional<T>& item : items)
                if (item) held.insert(idOf(*item));
            for (const std::optional<T>& item : received) {
                if (!item || held.contains(idOf(*item))) continue;
                held.insert(idOf(*item));
                items.append(item);
            }
        }
        if (full && page == number) page = number + 1;
    }
};
