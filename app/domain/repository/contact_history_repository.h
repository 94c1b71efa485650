#pragma once

#include "domain/models/history_model.h"
#include "domain/result.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// What happened with one phone number: its calls and text messages, newest
// first (the newest 100). Offline: an empty list. The answer arrives once,
// later on the event loop; failures are ResultErrors.
class ContactHistoryRepository {
public:
    using History = QList<std::shared_ptr<const HistoryModel>>;

    virtual ~ContactHistoryRepository() = default;

    virtual void getContactHistory(const QString& phoneNumber, std::function<void(Result<History>)> answer) = 0;
};
