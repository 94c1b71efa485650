#pragma once

// The computer's call settings and installation state in the preference
// store. Reads never throw: a read error is logged and answers the key's
// value for errors. Writes answer whether the store took the value.
class ConfigurationDao {
public:
    virtual ~ConfigurationDao() = default;

    virtual bool getDISACallConfig() = 0;       // "disa_call": true when absent or unreadable
    virtual bool setDISACall(bool on) = 0;
    virtual bool getSIPCallConfig() = 0;        // "sip_call": false when absent or unreadable
    virtual bool setSIPCall(bool on) = 0;
    virtual bool getNoDisturbValue() = 0;       // "no_disturb": false, and stored, when absent
    virtual bool setNoDisturbValue(bool on) = 0;
    virtual bool getNotificationSMS() = 0;      // "notification_sms": true, and stored, when absent
    virtual bool setNotificationSMS(bool on) = 0;
    virtual bool getPlayConfirmationValue() = 0;  // "play_confirmation": false when absent
    virtual bool setPlayConfirmation(bool on) = 0;
    virtual bool getRealDND() = 0;              // "real_dnd": false when absent
    virtual bool setRealDND(bool on) = 0;
    virtual bool isNewInstallation() = 0;       // "new_installation": true when absent or unreadable
    virtual bool setFirstConfigurationFinish() = 0;  // writes "new_installation" false
};
