#pragma once

#include <QString>

#include <optional>

// The name a call or voicemail row shows: the business contact's name, else
// the caller-id name when not empty, else the number; a valid US number in
// its display form; more than 23 characters cut to 20 and "...".
QString callRowName(const std::optional<QString>& contactName, const std::optional<QString>& callerIdName,
                    const QString& number);
