#pragma once

#include <QString>

// Non-fatal error reports. There is no crash-reporting cloud service on this
// platform: reports go to a size-bounded local file.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // `tag` names where the error was caught; `message` must carry no secret.
    virtual void recordNonFatal(const QString& tag, const QString& message) = 0;
};
