#pragma once

#include "domain/models/message_thread.h"

#include <QList>
#include <QString>

// The conversation list a repository holds in memory: pages added in the
// service's order, each conversation once, the pinned ones first. A restart
// starts a new, empty list; its generation tells a page asked for before
// the restart, which is then not added.
class HeldConversations {
public:
    using Threads = QList<MessageThread>;

    const Threads& threads() const { return threads_; }
    bool isEmpty() const { return threads_.isEmpty(); }
    // Counts restarts.
    quint64 generation() const { return generation_; }

    void restart();
    // Adds a page: the conversations not held yet, after those held; the
    // pinned ones are then moved first, in their order.
    void append(const Threads& page);
    // The index of the conversation with that id; -1 when none.
    qsizetype indexOf(const QString& threadId) const;
    MessageThread& at(qsizetype index) { return threads_[index]; }
    // Moves the conversation at `index` to its place after a pin change:
    // right after the last pinned one.
    void placeAfterPinChange(qsizetype index);

private:
    Threads threads_;
    quint64 generation_ = 0;
};
