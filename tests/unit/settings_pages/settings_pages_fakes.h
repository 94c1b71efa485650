/*
 * Provides the fakes for the settings-page tests: preferences, call repository, logger, SIP call
 * manager and two audio engines. A test sets public fields to choose the answers and reads others
 * to see what was asked. Preferences answer at once, while the call repository queues its
 * extension, destination, forwarding and access-number answers until release(). Mode writes and
 * audio starts are noted before a chosen failure takes effect, so those lists hold attempts and
 * not just successes.
 */
#pragma once

#include "access/access_manager.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "sip/desktop/audio_device_engine.h"
#include "sip/desktop/audio_test_engine.h"
#include "support/fakes/fake_access_manager.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "utils/logger.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The preference side of the calling mode: the three flags, which writes the
// store refuses, and every write in order.
class ModeConfigs : public ConfigsRepository {
public:
    // A test sets these flags directly, which adds nothing to writes, so that list holds just what
    // came through the setters.
    bool sip = false;
    bool disa = false;
    bool playConfirmation = false;
    bool refuseSip = false;
    bool refuseDisa = false;
    bool failSetup = false;
    int modeLoads = 0;
    QStringList writes;

    bool getDISACallConfig() override { return disa; }
    bool setDISACallConfig(bool on) override
    {
        // Noted before the refusal, so a refused attempt still appears in writes. The bool is
        // formatted as 1 or 0, so switching on gives disa_call=1. On refusal the flag keeps its
        // old value and the caller learns of it from the false returned.
        writes << QStringLiteral("disa_call=%1").arg(on);
        if (refuseDisa) return false;
        disa = on;
        return true;
    }
    bool getSIPCallConfig() override { return sip; }
    bool setSIPCallConfig(bool on) override
    {
        writes << QStringLiteral("sip_call=%1").arg(on);
        if (refuseSip) return false;
        sip = on;
        return true;
    }
    // Computed from the two flags on each call, so the mode cannot drift away from them.
    int getCallMode() override { return callModeOf(sip, disa); }
    void loadCallMode() override { ++modeLoads; }
    // The listener is not kept, and the getter below gives back an empty one.
    void setCallModeListener(CallModeListener) override {}
    CallModeListener callModeListener() const override { return {}; }
    bool getNoDisturb() override { return false; }
    bool setNoDisturb(bool on) override { return on; }
    bool getRealDND() override { return false; }
    bool setRealDND(bool on) override { return on; }
    bool getNotificationSMS() override { return true; }
    bool setNotificationSMS(bool on) override { return on; }
    bool getPlayConfirmationConfig() override { return playConfirmation; }
    bool setPlayConfirmation(bool on) override
    {
        // Unlike the two mode flags, this write cannot be refused.
        writes << QStringLiteral("play_confirmation=%1").arg(on);
        playConfirmation = on;
        return true;
    }
    Result<bool> setCallCellularSetup() override
    {
        // Leaves the flags and writes alone whether it fails or not, so a test can tell a failed
        // setup from a refused write.
        if (failSetup) return Result<bool>::error(AppError(QStringLiteral("setup failed")));
        return Result<bool>::success(true);
    }
    bool initialInstallation() override { return false; }
    void setFinishInitialConfiguration() override {}
    void saveContactAction(const QString&) override {}
    void verifyAppUpdate(const QString&, std::function<void(Result<bool>)> done) override
    {
        done(Result<bool>::success(false));
    }
    bool removeDB() override { return true; }
};

// The call side of the settings pages. Answers that arrive later wait in
// `held` until the test releases them (as the event loop would).
class SettingsCallRepository : public CallRepository {
public:
    // Empty by default, which is a user without an extension. Tests that need one assign
    // ownExtension().
    std::optional<Extension> extension;
    Result<std::optional<SimPhoneNumber>> sim = Result<std::optional<SimPhoneNumber>>::success(std::nullopt);
    Result<QList<Destination>> voiceDestinations = Result<QList<Destination>>::success({});
    Result<std::optional<Destination>> defaultNumber = Result<std::optional<Destination>>::success(std::nullopt);
    Result<bool> forwardingAnswer = Result<bool>::success(true);
    bool throwOnForwarding = false;
    int accessNumberFetches = 0;
    std::vector<Destination> forwardingSent;
    std::vector<std::function<void()>> held;

    // Runs every answer waiting, including those they start.
    void release()
    {
        while (!held.empty()) {
            // The answer is taken out of the queue before it runs, because it may queue another
            // one and so change held. With A and B waiting and A asking for C, the order is A, B,
            // C. An answer that kept asking again would never let the loop end.
            auto next = held.front();
            held.erase(held.begin());
            next();
        }
    }

    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override { return sim; }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override
    {
        // The member is read when the answer is released, not when it is asked for, so a test can
        // still change the extension in between.
        held.push_back([this, done] { done(extension); });
    }
    void cleanCache() override {}
    void getVoiceDestinations(Answer<QList<Destination>> answer) override
    {
        held.push_back([this, answer] { answer(voiceDestinations); });
    }
    Result<std::optional<Destination>> getDestinationSettings() override { return defaultNumber; }
    Result<bool> saveDestinationSettings(const Destination& destination) override
    {
        // The saved destination becomes the stored default, so the next getDestinationSettings
        // returns it.
        defaultNumber = Result<std::optional<Destination>>::success(destination);
        return Result<bool>::success(true);
    }
    void saveCallForwarding(const Destination& destination, Answer<bool> answer) override
    {
        // Throws before anything is noted or queued, so forwardingSent stays as it was and the
        // answer is never called.
        if (throwOnForwarding) throw std::runtime_error("request could not be built");
        forwardingSent.push_back(destination);
        held.push_back([this, answer] { answer(forwardingAnswer); });
    }
    void getQuorvixCallerNumber(Answer<std::optional<QString>> answer, bool fromCache) override
    {
        // A request that allows the cache gets the same queued answer but is not counted.
        if (!fromCache) ++accessNumberFetches;
        held.push_back([answer] { answer(Result<std::optional<QString>>::success(QStringLiteral("3055550199"))); });
    }

    static Extension ownExtension()
    {
        Extension e;
        e.extensionUuid = QStringLiteral("ext-uuid-1001");
        e.extension = QStringLiteral("1001");
        e.description = QStringLiteral("Front Desk");
        return e;
    }
};

// Keeps error reports for the test to inspect and drops ordinary log lines.
class SettingsLogger : public Logger {
public:
    QStringList errors;
    void log(const QString&) override {}
    void error(const QString& report) override { errors << report; }
};

// A call manager whose current call is in the state the test gives.
class CallStateManager : public FakeSipCallManager {
public:
    CallState state = CallState::NONE;
    void getCurrentCall(Answer<SipCallModelRef> answer) override
    {
        // Each request gets a new model and is answered before the call returns, so changing state
        // later leaves the models already handed out as they were.
        auto model = std::make_shared<SipCallModel>();
        model->state = state;
        answer(model);
    }
};

// A test can edit devices and then call changes itself to act out a device being plugged in or
// removed. Until a handler is set, changes is empty, and calling it would throw
// std::bad_function_call.
class PageDeviceEngine : public AudioDeviceEngine {
public:
    QList<AudioDevice> devices;
    std::function<void()> changes;
    QString input = QStringLiteral("default");
    QString output = QStringLiteral("default");
    QList<AudioDevice> enumerate() override { return devices; }
    void setDeviceChangeHandler(std::function<void()> handler) override { changes = std::move(handler); }
    void selectInput(const QString& id) override { input = id; }
    void selectOutput(const QString& id) override { output = id; }
    QString selectedInput() const override { return input; }
    QString selectedOutput() const override { return output; }
};

class PageTestEngine : public AudioTestEngine {
public:
    QStringList runs;
    std::function<void(double)> listener;
    bool fails = false;  // as a device that cannot be opened
    bool start(Mode mode, const QString& inputId, const QString& outputId, QString* error) override
    {
        // Input a and output b are noted as "listen a b", or "microphone a b" for the other mode.
        // A failing start is noted too, and its text is handed out if the caller passed a place
        // for it.
        runs << (mode == Mode::listen ? QStringLiteral("listen ") : QStringLiteral("microphone ")) + inputId +
                    QStringLiteral(" ") + outputId;
        if (fails && error) *error = QStringLiteral("no such device");
        return !fails;
    }
    // Goes into the same list as the starts, so the order of starts and stops can be checked.
    void stop() override { runs << QStringLiteral("stop"); }
    // Kept so that a test can feed in levels by calling listener.
    void setLevelListener(std::function<void(double)> l) override { listener = std::move(l); }
};
