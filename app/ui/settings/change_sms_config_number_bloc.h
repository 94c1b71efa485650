#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/settings/business_number_config.h"
#include "ui/settings/destination_ui_model.h"
#include "utils/rx/behavior_subject.h"

#include <QList>

#include <memory>

class CallRepository;
class Logger;
class MessageRepository;

// The favourite texting number: the service takes it with the user's
// profile first; only once it accepted does the local favourite change.
class ChangeSMSConfigNumberBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    ChangeSMSConfigNumberBloC(std::shared_ptr<CallRepository> callRepository,
                              std::shared_ptr<MessageRepository> messageRepository, std::shared_ptr<Logger> logger);

    BehaviorSubject<QList<DestinationUIModel>>& stream() { return rows_; }
    // True once the service accepted the choice and it is kept locally.
    BehaviorSubject<bool>& savedStream() { return saved_; }

    void showListOfDestinations(const BusinessNumberConfig& config);
    void changeNumber(const Destination& destination);

    void dispose() override;

private:
    void failed(const QString& report);

    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<MessageRepository> messageRepository_;
    std::shared_ptr<Logger> logger_;
    BehaviorSubject<QList<DestinationUIModel>> rows_;
    BehaviorSubject<bool> saved_;
    QList<Destination> offered_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
