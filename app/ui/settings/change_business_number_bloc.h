#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/settings/business_number_config.h"
#include "ui/settings/destination_ui_model.h"
#include "utils/rx/behavior_subject.h"

#include <QList>

#include <functional>
#include <memory>

class CallRepository;
class Logger;

// The default business number for outbound calls: kept on this computer
// only (the caller ID of cellular calls).
class ChangeBusinessNumberBloC : public BaseBloC, public ErrorHandlerBloC {
public:
    ChangeBusinessNumberBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger);

    BehaviorSubject<QList<DestinationUIModel>>& stream() { return rows_; }

    void showListOfDestinations(const BusinessNumberConfig& config);
    // Stores `destination` as the default; answers whether it was stored.
    bool changeNumber(const Destination& destination);

    void dispose() override;

private:
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<Logger> logger_;
    BehaviorSubject<QList<DestinationUIModel>> rows_;
};
