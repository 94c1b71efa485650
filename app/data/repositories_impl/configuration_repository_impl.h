#pragma once

#include "data/repositories_impl/base_repository.h"
#include "domain/repository/configs_repository.h"

#include <QList>

#include <memory>
#include <optional>

class BaseDAO;
class CallDao;
class CallRepository;
class ConfigurationDao;
class Logger;
class NetworkStatusHandler;
class SettingsApi;
class SipCallManager;

class ConfigurationRepositoryImpl : public ConfigsRepository, public BaseRepository {
public:
    // Looked up at each use, so the current registrations answer; null
    // (a build without that side) skips the step. Empty: the registry's.
    using CallRepositoryLookup = std::function<std::shared_ptr<CallRepository>()>;
    using SipCallManagerLookup = std::function<std::shared_ptr<SipCallManager>()>;

    ConfigurationRepositoryImpl(std::shared_ptr<ConfigurationDao> configurationDao, std::shared_ptr<CallDao> callDao,
                                std::shared_ptr<BaseDAO> baseDao, std::shared_ptr<SettingsApi> settingsApi,
                                std::shared_ptr<Logger> logger, std::shared_ptr<NetworkStatusHandler> networkStatus,
                                CallRepositoryLookup callRepository = {}, SipCallManagerLookup sipCallManager = {});

    bool getDISACallConfig() override;
    bool setDISACallConfig(bool on) override;
    bool getSIPCallConfig() override;
    bool setSIPCallConfig(bool on) override;
    int getCallMode() override;
    void loadCallMode() override;
    void setCallModeListener(CallModeListener listener) override;
    CallModeListener callModeListener() const override;
    bool getNoDisturb() override;
    bool setNoDisturb(bool on) override;
    bool getRealDND() override;
    bool setRealDND(bool on) override;
    bool getNotificationSMS() override;
    bool setNotificationSMS(bool on) override;
    bool getPlayConfirmationConfig() override;
    bool setPlayConfirmation(bool on) override;
    Result<bool> setCallCellularSetup() override;
    bool initialInstallation() override;
    void setFinishInitialConfiguration() override;
    void saveContactAction(const QString& contactIdOrNumber) override;
    void verifyAppUpdate(const QString& currentVersion, std::function<void(Result<bool>)> done) override;
    bool removeDB() override;

    // The numeric components of a dotted version ("1.10.0" → 1, 10, 0);
    // absent when a component is not a whole number.
    static std::optional<QList<qulonglong>> versionComponents(const QString& version);
    // True when `current` is below `minimum`, component by component (a
    // missing component counts as 0). False when either is not a version.
    static bool isBelow(const QString& current, const QString& minimum);

protected:
    std::shared_ptr<Logger> errorLogger() const override;

private:
    // Runs a settings read or write; any error is logged and answers false.
    template <class Body>
    bool guarded(Body&& body);

    std::shared_ptr<ConfigurationDao> dao_;
    std::shared_ptr<CallDao> callDao_;
    std::shared_ptr<BaseDAO> baseDao_;
    std::shared_ptr<SettingsApi> settingsApi_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<NetworkStatusHandler> networkStatus_;
    CallRepositoryLookup callRepository_;
    SipCallManagerLookup sipCallManager_;

    std::optional<QString> minAppVersion_;
    CallModeListener callModeListener_;
};
