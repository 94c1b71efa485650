#pragma once

#include "domain/exceptions/app_error.h"

#include <QString>

#include <functional>

// The service's application parameters.
class SettingsApi {
public:
    using OnFailure = std::function<void(const AppError&)>;

    virtual ~SettingsApi() = default;

    // The minimum supported version of the application (a version text such
    // as "3.3.0"). A 401 goes through the token recovery; any other failure
    // answers a ServerException, a TypeError or a SocketException.
    virtual void getMinAppVersion(std::function<void(QString)> answer, OnFailure failed) = 0;
};
