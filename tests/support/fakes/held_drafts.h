#pragma once

#include "domain/repository/message_repository.h"

#include <QString>

#include <map>
#include <optional>

// Conversation drafts as the message repository keeps them in one domain: an
// empty draft is forgotten, and a new session (a sign-out) forgets them all
// and refuses what a screen of the session before keeps. The repository
// fakes answer draftSession, draftOf and keepDraft with it.
class HeldDrafts {
public:
    quint64 session() const { return session_; }
    void newSession()
    {
        ++session_;
        drafts_.clear();
    }
    std::optional<ConversationDraft> of(const QString& key) const
    {
        const auto it = drafts_.find(key);
        return it == drafts_.end() ? std::nullopt : std::optional<ConversationDraft>(it->second);
    }
    bool keep(const QString& key, const ConversationDraft& draft, quint64 session)
    {
        if (key.isEmpty() || session != session_) return false;
        if (draft.isEmpty()) drafts_.erase(key);
        else drafts_[key] = draft;
        return true;
    }

private:
    std::map<QString, ConversationDraft> drafts_;
    quint64 session_ = 0;
};
