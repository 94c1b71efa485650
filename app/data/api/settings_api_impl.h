/*
 * Declares the networked reader of the application parameters, holding shared handles to the
 * transport and to the token recovery.
 */
#pragma once

#include "data/api/settings_api.h"

#include <memory>

class BaseApi;
class NetworkHandler;

class SettingsApiImpl : public SettingsApi {
public:
    SettingsApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi);

    void getMinAppVersion(std::function<void(QString)> answer, OnFailure failed) override;

private:
    std::shared_ptr<NetworkHandler> network_;
    std::shared_ptr<BaseApi> baseApi_;
};
