#pragma once

// The conversations side of the data layer, as far as the user repository
// uses it.
class MessageRepository {
public:
    virtual ~MessageRepository() = default;

    // Forgets the conversation list, search text and scroll offset held in memory.
    virtual void cleanCache() = 0;
};
