/*
 * Reads and stores the unsent draft of one conversation through the message repository. restore()
 * notes the draft session and the kept text, setText() follows later typing, and keep() writes
 * back into the noted session, so it returns false until restore() has run.
 */
#include "ui/message/conversation/conversation_draft_keeper.h"

#include "domain/exceptions/app_error.h"
#include "utils/logger.h"

ConversationDraftKeeper::ConversationDraftKeeper(std::shared_ptr<MessageRepository> repository,
                                                 std::shared_ptr<Logger> logger)
    : repository_(std::move(repository)), logger_(std::move(logger))
{
}

QString ConversationDraftKeeper::numberKey(const QString& number)
{
    return number.isEmpty() ? QString() : QStringLiteral("number:") + number;
}

std::optional<ConversationDraft> ConversationDraftKeeper::restore(const std::optional<QString>& id,
                                                                  const QString& number)
{
    session_ = repository_->draftSession();
    const bool hasId = id && !id->isEmpty();
    std::optional<ConversationDraft> draft = repository_->draftOf(hasId ? *id : numberKey(number));
    // A draft typed before the conversation had an id sits under its number, so an id without a
    // draft falls back to that key.
    if (!draft && hasId && !number.isEmpty()) draft = repository_->draftOf(numberKey(number));
    if (draft) text_ = draft->text;
    return draft;
}

bool ConversationDraftKeeper::keep(const std::optional<QString>& id, const QString& number, const QStringList& files)
{
    if (!session_) return false;
    ConversationDraft draft;
    draft.text = text_;
    draft.files = files;
    const bool hasId = id && !id->isEmpty();
    // The number's draft is overwritten with an empty one first; an exception there also skips the
    // store under the id.
    try {
        // Kept under the conversation's id once it has one; the number's
        // draft, taken up by it, goes.
        if (hasId && !number.isEmpty()) repository_->keepDraft(numberKey(number), ConversationDraft(), *session_);
        return repository_->keepDraft(hasId ? *id : numberKey(number), draft, *session_);
    } catch (...) {
        logger_->log(QStringLiteral("keepDraft: ") + AppError::current().describe());
        return false;
    }
}
