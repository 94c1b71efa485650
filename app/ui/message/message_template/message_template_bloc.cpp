#include "ui/message/message_template/message_template_bloc.h"

#include "domain/repository/message_repository.h"
#include "utils/logger.h"

#include <exception>

namespace {

QString exceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

MessageTemplateBloc::MessageTemplateBloc(std::shared_ptr<MessageRepository> messageRepository,
                                         std::shared_ptr<Logger> logger)
    : messageRepository_(std::move(messageRepository)), logger_(std::move(logger))
{
}

void MessageTemplateBloc::getTemplates()
{
    setIsLoading(true);
    std::weak_ptr<int> alive = lifetime_;
    try {
        messageRepository_->getMessageTemplates([this, alive](Result<QList<MessageTemplateModel>> result) {
            if (alive.expired()) return;
            try {
                if (result.isSuccess()) sinkAdd(templates_, result.value());
                else onError(result.getError());
            } catch (...) {
                logger_->error(QStringLiteral("MessageTemplateBloc getTemplates: ") + exceptionText());
            }
            setIsLoading(false);
        });
    } catch (...) {
        logger_->error(QStringLiteral("MessageTemplateBloc getTemplates: ") + exceptionText());
        setIsLoading(false);
    }
}

void MessageTemplateBloc::dispose()
{
    templates_.close();
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
}
