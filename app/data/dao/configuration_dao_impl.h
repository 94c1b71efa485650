#pragma once

#include "data/dao/configuration_dao.h"

#include <QString>

#include <memory>

class Logger;
class Preferences;

class ConfigurationDaoImpl : public ConfigurationDao {
public:
    static const QString kDisaCallKey;          // "disa_call"
    static const QString kSipCallKey;           // "sip_call"
    static const QString kNoDisturbKey;         // "no_disturb"
    static const QString kNotificationSmsKey;   // "notification_sms"
    static const QString kPlayConfirmationKey;  // "play_confirmation"
    static const QString kRealDndKey;           // "real_dnd"
    static const QString kNewInstallationKey;   // "new_installation"

    // `preferences` null: the platform's, looked up at each use.
    explicit ConfigurationDaoImpl(std::shared_ptr<Logger> logger, std::shared_ptr<Preferences> preferences = {});

    bool getDISACallConfig() override;
    bool setDISACall(bool on) override;
    bool getSIPCallConfig() override;
    bool setSIPCall(bool on) override;
    bool getNoDisturbValue() override;
    bool setNoDisturbValue(bool on) override;
    bool getNotificationSMS() override;
    bool setNotificationSMS(bool on) override;
    bool getPlayConfirmationValue() override;
    bool setPlayConfirmation(bool on) override;
    bool getRealDND() override;
    bool setRealDND(bool on) override;
    bool isNewInstallation() override;
    bool setFirstConfigurationFinish() override;

private:
    // The stored flag; `absent` when there is none (stored too when
    // `storeAbsent`); `onError` when the store cannot be read.
    bool read(const QString& key, bool absent, bool onError, bool storeAbsent = false);
    bool write(const QString& key, bool value);
    Preferences& prefs() const;

    std::shared_ptr<Logger> logger_;
    std::shared_ptr<Preferences> preferences_;
};
