#pragma once

#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "sip/desktop/desktop_call_services.h"
#include "utils/contact_utils.h"
#include "utils/logger.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// Fakes of the call manager's collaborators: each answers at once from its
// members (or holds the answer back when told to) and records its calls.

class FakeCallRepository : public CallRepository {
public:
    QList<Extension> extensions;
    std::optional<Extension> own;
    // When set, myExtension() keeps its answer here instead of answering.
    bool holdMyExtension = false;
    std::function<void(const std::optional<Extension>&)> heldMyExtension;
    int myExtensionCalls = 0;
    int getExtensionsCalls = 0;
    BehaviorSubject<QString> numbers;

    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override
    {
        return Result<std::optional<SimPhoneNumber>>::success(std::nullopt);
    }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override
    {
        ++myExtensionCalls;
        if (holdMyExtension) heldMyExtension = std::move(done);
        else done(own);
    }
    void cleanCache() override {}
    void getExtensions(std::function<void(const QList<Extension>&)> done) override
    {
        ++getExtensionsCalls;
        done(extensions);
    }
    void notifyInitCall(const QString& number) override { numbers.add(number); }
    BehaviorSubject<QString>& initCallStream() override { return numbers; }
};

class FakeConfigsRepository : public ConfigsRepository {
public:
    bool sipCall = true;
    bool disaCall = false;
    bool noDisturb = false;

    bool getDISACallConfig() override { return disaCall; }
    bool setDISACallConfig(bool on) override { disaCall = on; return true; }
    bool getSIPCallConfig() override { return sipCall; }
    bool setSIPCallConfig(bool on) override { sipCall = on; return true; }
    int getCallMode() override { return disaCall ? kCallModeCellular : sipCall ? kCallModeVoip : kCallModeNone; }
    void loadCallMode() override {}
    void setCallModeListener(CallModeListener listener) override { listener_ = std::move(listener); }
    CallModeListener callModeListener() const override { return listener_; }
    bool getNoDisturb() override { return noDisturb; }
    bool setNoDisturb(bool on) override { noDisturb = on; return on; }
    bool getRealDND() override { return noDisturb; }
    bool setRealDND(bool on) override { return on; }
    bool getNotificationSMS() override { return true; }
    bool setNotificationSMS(bool on) override { return on; }
    bool getPlayConfirmationConfig() override { return false; }
    bool setPlayConfirmation(bool on) override { return on; }
    Result<bool> setCallCellularSetup() override { return Result<bool>::success(true); }
    bool initialInstallation() override { return false; }
    void setFinishInitialConfiguration() override {}
    void saveContactAction(const QString&) override {}
    void verifyAppUpdate(const QString&, std::function<void(Result<bool>)> done) override
    {
        done(Result<bool>::success(false));
    }
    bool removeDB() override { return true; }

private:
    CallModeListener listener_;
};

class FakeContactUtils : public ContactUtils {
public:
    // Business contacts by the number as asked.
    QHash<QString, BaseContact> business;
    QStringList asked;
    // When set, existQuorvixContact() keeps its answers here instead of answering.
    bool hold = false;
    QList<std::function<void()>> held;

    void existQuorvixContact(const QString& number, Found found) override
    {
        asked << number;
        auto answer = [this, number, found] {
            const auto it = business.constFind(number);
            found(it == business.constEnd() ? std::nullopt : std::optional<BaseContact>(*it));
        };
        if (hold) held << answer;
        else answer();
    }
    void existContactInPhone(const QString&, Found found) override { found(std::nullopt); }
    void getPhoneContacts(std::function<void(QList<BaseContact>)> answer) override { answer({}); }
    void releaseHeld()
    {
        const auto answers = std::exchange(held, {});
        for (const auto& a : answers) a();
    }
};

class RecordingLogger : public Logger {
public:
    QStringList logs;
    QStringList errors;
    void log(const QString& message) override { logs << message; }
    void error(const QString& report) override { errors << report; }
};

class RecordingDesktopCallServices : public DesktopCallServices {
public:
    QStringList calls;
    // When set, stopAudioTest() keeps `done` here instead of calling it.
    bool holdAudioTest = false;
    std::function<void()> heldAudioTest;

    void cancelIncomingNotification() override { calls << QStringLiteral("cancelNotification"); }
    void dismissCard(bool expand) override
    {
        calls << (expand ? QStringLiteral("dismissCard:expand") : QStringLiteral("dismissCard"));
    }
    void stopRingtone() override { calls << QStringLiteral("stopRingtone"); }
    void stopAudioTest(std::function<void()> done) override
    {
        calls << QStringLiteral("stopAudioTest");
        if (holdAudioTest) heldAudioTest = std::move(done);
        else done();
    }
    void clearCallWaiting() override { calls << QStringLiteral("clearCallWaiting"); }
    void ensureParkSlotsSubscribed(const QString& domain) override
    {
        calls << QStringLiteral("parkSlots:") + domain;
    }
};
