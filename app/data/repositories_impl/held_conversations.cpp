#include "data/repositories_impl/held_conversations.h"

#include <QSet>

#include <algorithm>

void HeldConversations::restart()
{
    threads_ = Threads();
    ++generation_;
}

void HeldConversations::append(const Threads& page)
{
    if (page.isEmpty()) return;
    if (threads_.isEmpty()) {
        threads_ = page;  // the service's order, as it is
        return;
    }
    // A page may repeat conversations already held: the cached copy always
    // answers its first rows, and a list that moved on the service shifts
    // its pages. Each conversation is held once.
    QSet<QString> held;
    for (const MessageThread& t : threads_)
        if (t.id) held.insert(*t.id);
    for (const MessageThread& t : page) {
        if (t.id && held.contains(*t.id)) continue;
        if (t.id) held.insert(*t.id);
        threads_.append(t);
    }
    std::stable_partition(threads_.begin(), threads_.end(), [](const MessageThread& t) { return t.isPinned; });
}

qsizetype HeldConversations::indexOf(const QString& threadId) const
{
    for (qsizetype i = 0; i < threads_.size(); ++i)
        if (threads_.at(i).id && *threads_.at(i).id == threadId) return i;
    return -1;
}

void HeldConversations::placeAfterPinChange(qsizetype index)
{
    const MessageThread thread = MessageThread::clone(threads_.takeAt(index));
    qsizetype at = 0;
    for (qsizetype i = 0; i < threads_.size(); ++i)
        if (threads_.at(i).isPinned) at = i + 1;
    threads_.insert(at, thread);
}
