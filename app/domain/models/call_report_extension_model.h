#pragma once

#include <QString>

#include <optional>

// Call counts of one extension over a report period.
struct CallReportExtensionModel {
    QString extension;
    std::optional<QString> effectiveCallerIdName;
    int total = 0;
    int outbound = 0;
    int inbound = 0;

    // "<extension>-<caller-id name>"; nothing after the "-" without a name.
    QString extensionInfo() const { return extension + QLatin1Char('-') + effectiveCallerIdName.value_or(QString()); }

    bool operator==(const CallReportExtensionModel&) const = default;
};
