#pragma once

#include "domain/models/history_model.h"

// A text message in a number's history.
struct HistoryMessageModel : HistoryModel {
    Kind kind() const override { return Kind::message; }

    std::optional<QString> messageType;
    std::optional<QString> messageText;
    QString messageStatusId;
    std::optional<QString> messageMediaUuid;
    std::optional<QString> messageMediaType;
    std::optional<QString> messageMediaUrl;
    std::optional<QString> userEmail;
    std::optional<QString> userName;
    std::optional<QString> userLastname;
};
