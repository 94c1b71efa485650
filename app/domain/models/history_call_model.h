#pragma once

#include "domain/models/history_model.h"

// A call in a number's history.
struct HistoryCallModel : HistoryModel {
    Kind kind() const override { return Kind::call; }

    QString callDirection = QStringLiteral("undefined");
    int callDuration = 0;  // seconds
    std::optional<QString> callRecordPath;
    bool callMissed = false;
    std::optional<QString> extension;
    std::optional<QString> extensionEffectiveCallerIdName;
};
