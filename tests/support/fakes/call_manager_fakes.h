#pragma once

#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "sip/desktop/desktop_call_services.h"
#include "utils/contact_utils.h"
#include "support/fakes/recording_logger.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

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
    int getCallMode() override { return callModeOf(sipCall, disaCall); }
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

class RecordingDesktopCallServices : public DesktopCallServices {
public:
    QStringList calls;
    // When set, stopAudioTest() keeps `done` here instead of calling it.
    bool holdAudioTest = false;
    std::function<void()> heldAudioTest;

    // The desktop's side of incoming calls: the window state the manager
    // reads, the actions it installed, what the views are shown.
    bool windowInFront = false;
    bool cardActive = false;
    DesktopCallActions actions;
    std::optional<DesktopOtherCall> waiting;
    std::optional<DesktopOtherCall> held;
    bool waitingTone = false;
    bool ringing = false;
    // Runs inside showIncomingNotification (a call ending meanwhile).
    std::function<void()> duringNotification;

    void setActions(DesktopCallActions a) override { actions = std::move(a); }
    bool isWindowInFront() override { return windowInFront; }
    void bringToFront() override { calls << QStringLiteral("bringToFront"); }
    void showIncomingNotification(const QString& name, const QString& number) override
    {
        calls << QStringLiteral("notification:%1|%2").arg(name, number);
        if (duringNotification) std::exchange(duringNotification, {})();
    }
    void cancelIncomingNotification() override { calls << QStringLiteral("cancelNotification"); }
    void showCard(const QString& name, const QString& number) override
    {
        calls << QStringLiteral("card:%1|%2").arg(name, number);
        cardActive = true;
    }
    bool isCardActive() override { return cardActive; }
    void dismissCard(bool expand) override
    {
        calls << (expand ? QStringLiteral("dismissCard:expand") : QStringLiteral("dismissCard"));
        cardActive = false;
    }
    void startRingtone() override
    {
        calls << QStringLiteral("startRingtone");
        ringing = true;
    }
    void stopRingtone() override
    {
        calls << QStringLiteral("stopRingtone");
        ringing = false;
    }
    std::optional<DesktopOtherCall> waitingCall() override { return waiting; }
    void setWaitingCall(std::optional<DesktopOtherCall> call) override { waiting = std::move(call); }
    void setHeldCall(std::optional<DesktopOtherCall> call) override { held = std::move(call); }
    void startWaitingTone() override
    {
        calls << QStringLiteral("startWaitingTone");
        waitingTone = true;
    }
    void stopWaitingTone() override { waitingTone = false; }
    void stopAudioTest(std::function<void()> done) override
    {
        calls << QStringLiteral("stopAudioTest");
        if (holdAudioTest) heldAudioTest = std::move(done);
        else if (done) done();
    }
    void clearCallWaiting() override
    {
        calls << QStringLiteral("clearCallWaiting");
        waitingTone = false;
        waiting.reset();
        held.reset();
    }
    void ensureParkSlotsSubscribed(const QString& domain) override
    {
        calls << QStringLiteral("parkSlots:") + domain;
    }
    // How many recorded calls begin with `prefix`.
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& c : calls) n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }
};
