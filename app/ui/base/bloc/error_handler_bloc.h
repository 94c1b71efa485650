#pragma once

#include "domain/exceptions/app_error.h"
#include "utils/rx/behavior_subject.h"

#include <QString>

#include <optional>

// Mix-in of controllers: the error message a screen shows as a snackbar.
// No value (std::nullopt) means nothing to show.
class ErrorHandlerBloC {
public:
    virtual ~ErrorHandlerBloC() = default;

    BehaviorSubject<std::optional<QString>>& errorMessageStream() { return error_; }

    // An unrecovered unauthorised answer (code 1000) clears the message;
    // any other error publishes its text. Dropped once disposed.
    void onError(const AppError& error);
    void clearError();
    void disposeErrorHandlerBloC() { error_.close(); }

    // The text for an error: a server error's own message, a text as it is,
    // a socket error the no-network text, anything else the internal-error text.
    static QString getResponseError(const AppError& error);

private:
    BehaviorSubject<std::optional<QString>> error_;
};
