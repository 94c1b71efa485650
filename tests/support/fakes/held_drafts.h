#pragma once

#include "domain/repository/message_repository.h"

#include <QString>

#include <map>
#include <optional>

// Conversation drafts as the message repository keeps them for the process:
// an empty draft is forgotten. The repository fakes answer draftOf and
// keepDraft with it.
class HeldDrafts {
public:
    std::optional<ConversationDraft> of(const QString& key) const
    {
        const auto it = drafts_.find(key);
        return it == drafts_.end() ? std::nullopt : std::optional<ConversationDraft>(it->second);
    }
    void keep(const QString& key, const ConversationDraft& draft)
    {
        if (draft.isEmpty()) drafts_.erase(key);
        else drafts_[key] = draft;
    }

private:
    std::map<QString, ConversationDraft> drafts_;
};
