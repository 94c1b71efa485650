#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/history_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The REST client of a number's history, on the main API with the bearer
// token and the token refresh. Answers once, as QuorvixContactAPI does.
class ContactHistoryApi {
public:
    // One entry per item of the answer, in its order; null where the item
    // could not be read.
    using Entries = QList<std::shared_ptr<HistoryModel>>;
    using OnFailure = std::function<void(const AppError&)>;

    virtual ~ContactHistoryApi() = default;

    // The newest `limit` entries of the number, newest first.
    virtual void getContactHistory(const QString& phoneNumber, std::function<void(Entries)> answer, OnFailure failed,
                                   int page = 1, int limit = 100) = 0;
};
