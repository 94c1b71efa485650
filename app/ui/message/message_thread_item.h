#pragma once

#include "domain/models/message_thread.h"

// One row of the conversation list: the conversation and its position in
// the list it was made from.
struct MessageThreadItem {
    MessageThread thread;
    // The position in the list the item was made from, from 0.
    int index = 0;
    bool isSelected = false;

    bool operator==(const MessageThreadItem&) const = default;
};
