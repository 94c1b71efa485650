#pragma once

#include "domain/models/history_model.h"

#include <QJsonObject>

#include <memory>

// The entries of a number's history as the service sends them.
class ContactHistoryConverter {
public:
    // A HistoryCallModel for "type" "call", a HistoryMessageModel for
    // "message"; null for any other type, without a type, and for an entry
    // with a member of the wrong type or a date that does not parse. Never
    // throws.
    static std::shared_ptr<HistoryModel> jsonToHistoryModel(const QJsonObject& json);
};
