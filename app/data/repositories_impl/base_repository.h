#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/result.h"

#include <memory>

class Logger;

// The common base of every repository implementation. Holds no state.
//
// A repository operation runs its whole body inside one catch-all and hands
// the caught error to failure(): it is logged, an unreachable host becomes
// the localized no-network text, anything else is returned as it is.
class BaseRepository {
public:
    virtual ~BaseRepository() = default;

    // Hands the error to Logger::error: a ServerException as its log line,
    // anything else as its description.
    void logException(const AppError& error) const;
    // True only for a socket-level error whose message contains
    // "Failed host lookup:" or "No route to host".
    static bool isHostUnableException(const AppError* error);
    static bool isHostUnableException(const AppError& error) { return isHostUnableException(&error); }

    // The standard failure of an operation that returns a Result.
    template <class T>
    Result<T> failure(const AppError& error) const
    {
        logException(error);
        if (isHostUnableException(error)) return Result<T>::error(notNetworkText());
        return Result<T>::error(error);
    }

    // Runs `body` (which returns T) under the standard catch-all.
    template <class T, class Body>
    Result<T> guard(Body&& body) const
    {
        try {
            return Result<T>::success(body());
        } catch (...) {
            return failure<T>(AppError::current());
        }
    }

protected:
    // The logger errors go to; by default the registry's.
    virtual std::shared_ptr<Logger> errorLogger() const;

private:
    static QString notNetworkText();
};
