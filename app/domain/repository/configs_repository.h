#pragma once

#include "domain/result.h"

#include <QString>

#include <functional>

// The computer's own call settings and installation state: calling mode
// (VoIP or cellular), do-not-disturb, message notifications, the
// play-confirmation option, the first-run flag, the contact-use counter, the
// required-update check and the removal of the cache database.
//
// The settings answer at once from the preference store; a getter or setter
// that fails logs the error and answers false.
class ConfigsRepository {
public:
    // Receives the calling mode: 1 VoIP, 2 cellular, anything else none.
    using CallModeListener = std::function<void(int)>;

    // Calling modes of getCallMode().
    static constexpr int kCallModeNone = 0;
    static constexpr int kCallModeVoip = 1;
    static constexpr int kCallModeCellular = 2;

    virtual ~ConfigsRepository() = default;

    // Cellular calling ("disa_call"; on when never set).
    virtual bool getDISACallConfig() = 0;
    virtual bool setDISACallConfig(bool on) = 0;
    // VoIP calling ("sip_call"; off when never set).
    virtual bool getSIPCallConfig() = 0;
    virtual bool setSIPCallConfig(bool on) = 0;

    // The calling mode of the two switches: cellular when it is on (also
    // with VoIP on, as legacy settings may hold), else VoIP when it is on,
    // else none. Every part of the application decides by this.
    static constexpr int callModeOf(bool voip, bool cellular)
    {
        return cellular ? kCallModeCellular : voip ? kCallModeVoip : kCallModeNone;
    }

    // callModeOf() the stored switches.
    virtual int getCallMode() = 0;
    // Computes the calling mode and hands it to the listener, when one is set.
    virtual void loadCallMode() = 0;
    // The one listener slot: a later listener replaces the earlier one.
    virtual void setCallModeListener(CallModeListener listener) = 0;
    virtual CallModeListener callModeListener() const = 0;

    // Do-not-disturb ("no_disturb"; stored false when first read absent).
    virtual bool getNoDisturb() = 0;
    // Stores the switch and follows it up (own extension for cellular
    // calling, SIP registration when turned off in VoIP mode). Answers `on`,
    // or `!on` (stored back) when it failed.
    virtual bool setNoDisturb(bool on) = 0;
    // The settings page's do-not-disturb switch as last saved ("real_dnd").
    virtual bool getRealDND() = 0;
    virtual bool setRealDND(bool on) = 0;
    // Notifications of incoming messages ("notification_sms"; stored true
    // when first read absent).
    virtual bool getNotificationSMS() = 0;
    virtual bool setNotificationSMS(bool on) = 0;
    // Play-confirmation option of cellular calling ("play_confirmation").
    virtual bool getPlayConfirmationConfig() = 0;
    virtual bool setPlayConfirmation(bool on) = 0;

    // Always success with true.
    virtual Result<bool> setCallCellularSetup() = 0;

    // First run on this computer ("new_installation"; true when absent or
    // unreadable).
    virtual bool initialInstallation() = 0;
    // Marks the first run as finished. Throws when the store refuses it.
    virtual void setFinishInitialConfiguration() = 0;
    // Counts one use of a contact (identifier or number). Throws on a
    // database error.
    virtual void saveContactAction(const QString& contactIdOrNumber) = 0;

    // True when `currentVersion` is below the service's minimum version. Asks
    // the service at most once per run and only online.
    virtual void verifyAppUpdate(const QString& currentVersion, std::function<void(Result<bool>)> done) = 0;

    // Deletes the cache database file; true. Throws when it cannot be deleted.
    virtual bool removeDB() = 0;
};
