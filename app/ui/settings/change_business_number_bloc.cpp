/*
 * Turns a number config into picker rows and stores the picked destination through the call
 * repository. An error result and an exception both end as a log entry and false, so the page has
 * a single failure case to handle.
 */
#include "ui/settings/change_business_number_bloc.h"

#include "domain/exceptions/app_error.h"
#include "domain/repository/call_repository.h"
#include "utils/logger.h"

#include <utility>

ChangeBusinessNumberBloC::ChangeBusinessNumberBloC(std::shared_ptr<CallRepository> callRepository,
                                                   std::shared_ptr<Logger> logger)
    : callRepository_(std::move(callRepository)), logger_(std::move(logger))
{
}

void ChangeBusinessNumberBloC::showListOfDestinations(const BusinessNumberConfig& config)
{
    sinkAdd(rows_, DestinationUIModel::rowsOf(config));
}

bool ChangeBusinessNumberBloC::changeNumber(const Destination& destination)
{
    try {
        const Result<bool> stored = callRepository_->saveDestinationSettings(destination);
        if (stored.isError()) {
            if (logger_) logger_->error(QStringLiteral("ChangeBusinessNumberBloC: ") + stored.getError().describe());
            return false;
        }
        // A false from the repository itself is passed on without a log entry, unlike the two
        // failures around it.
        return stored.value();
    } catch (...) {
        if (logger_) logger_->error(QStringLiteral("ChangeBusinessNumberBloC: ") + AppError::current().describe());
        return false;
    }
}

void ChangeBusinessNumberBloC::dispose()
{
    disposeErrorHandlerBloC();
    rows_.close();
}
