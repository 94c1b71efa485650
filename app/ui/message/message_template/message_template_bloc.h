#pragma once

#include "domain/models/message_template_model.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "utils/rx/behavior_subject.h"

#include <QList>

#include <memory>

class Logger;
class MessageRepository;

// The template picker's controller: the templates of the current domain,
// each marked whether it fits the account's message length limit.
class MessageTemplateBloc : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    MessageTemplateBloc(std::shared_ptr<MessageRepository> messageRepository, std::shared_ptr<Logger> logger);

    // No value until the first load answers.
    BehaviorSubject<QList<MessageTemplateModel>>& templateStream() { return templates_; }

    // Loads the templates and publishes them; an error goes to the error
    // stream and leaves the templates as they were.
    void getTemplates();

    void dispose() override;

private:
    std::shared_ptr<MessageRepository> messageRepository_;
    std::shared_ptr<Logger> logger_;
    BehaviorSubject<QList<MessageTemplateModel>> templates_;
    const std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
