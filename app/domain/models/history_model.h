#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One entry of a number's history: the common part of a call
// (HistoryCallModel) or a text message (HistoryMessageModel).
struct HistoryModel {
    enum class Kind { call, message };

    virtual ~HistoryModel() = default;
    virtual Kind kind() const = 0;

    std::optional<QString> uuid;
    std::optional<QDateTime> date;  // local time
    std::optional<QString> destinationNumber;
    std::optional<QString> destinationDescription;

protected:
    HistoryModel() = default;
    HistoryModel(const HistoryModel&) = default;
    HistoryModel& operator=(const HistoryModel&) = default;
};
