/*
 * Signs the application's own dependency registry in against the test service, then lets a test
 * watch a call placed through it. SignedInApp puts in-memory stores in place before it fetches a
 * repository, runs the login and, where needed, the code, and sets the access flags last.
 * SoftphoneCallWatch takes its call manager from the same injector, records what the manager
 * reports through callbacks, and polls those records while the call starts and ends. The steps
 * that can fail return an AssertionResult, so a test can assert on them and see which stage
 * stopped.
 */
#pragma once

#include "access/access_manager.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "integration/rest/service_fixture.h"
#include "platform/core/platform_services.h"
#include "sip/sip_call_manager.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/call/softphone/softphone_active_call_card.h"
#include "ui/call/softphone/softphone_calling_card.h"
#include "ui/call/softphone/softphone_panel.h"
#include "ui/common/navigation/app_navigator.h"

#include <functional>
#include <memory>
#include <optional>

// The application's own registry and stores, signed in against the local
// test service as the sign-in page leaves them: the access flags determined,
// VoIP calls on and cellular calls off.
struct SignedInApp {
    // Created with the struct, so a test can fill it before signIn. The platform services and the
    // secure store share this one object.
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::unique_ptr<RegistryScope> registry;
    // Stays empty until signIn has succeeded.
    std::optional<LoginModel> login;

    // `prepare` may change the registry before anything is built from it.
    // An account with a second factor passes it with `code`.
    ::testing::AssertionResult signIn(const char* email, const char* password, int timeoutMs,
                                      const std::function<void(Injector&)>& prepare = {}, const char* code = nullptr)
    {
        registry = std::make_unique<RegistryScope>(true);
        if (prepare) prepare(registry->injector());
        // The process-wide services and the secure store are replaced before the first
        // getDependency below, so what is built from the registry finds the fakes.
        PlatformServices services;
        services.preferences = prefs;
        PlatformServices::install(services);
        SecureStore::setInstanceForTesting(
            std::make_shared<SecureStore>(std::make_shared<InMemorySecureStoreBackend>(), prefs));
        Injector& injector = registry->injector();
        // The outer optional tells "no answer yet" from an answer that reports failure, which
        // gives the two cases different messages.
        std::optional<Result<LoginModel>> answer;
        injector.getDependency<UserRepository>()->login(QString::fromUtf8(email), QString::fromUtf8(password),
                                                        [&](Result<LoginModel> r) { answer = std::move(r); });
        if (!waitUntil([&] { return answer.has_value(); }, timeoutMs))
            return ::testing::AssertionFailure() << "no answer to the sign-in";
        if (!answer->isSuccess()) return ::testing::AssertionFailure() << "sign-in refused";
        // The code is sent only if the caller gave one, the account has a second factor and the
        // sign-in is still incomplete. A device that is already trusted comes back with
        // authCompleted set and skips this step.
        if (code && answer->value().twoFaEnabled && !answer->value().authCompleted) {
            // Cleared first, because the wait below would otherwise end at once on the answer to
            // the password.
            answer.reset();
            injector.getDependency<UserRepository>()->twoFactorCheckCode(
                QString::fromUtf8(code), false, [&](Result<LoginModel> r) { answer = std::move(r); });
            if (!waitUntil([&] { return answer.has_value(); }, timeoutMs))
                return ::testing::AssertionFailure() << "no answer to the code";
            if (!answer->isSuccess()) return ::testing::AssertionFailure() << "code refused";
        }
        // Takes the latest answer, so after a second factor this is the model returned for the
        // code. The early returns above leave login, the access flags and the call settings
        // untouched.
        login = answer->value();
        injector.getDependency<AccessManager>()->determinateAppAccess();
        injector.getDependency<ConfigsRepository>()->setSIPCallConfig(true);
        injector.getDependency<ConfigsRepository>()->setDISACallConfig(false);
        return ::testing::AssertionSuccess();
    }

    // Valid between signIn and close; outside that span registry is null.
    Injector& injector() { return registry->injector(); }

    // Closes the pages of `navigator`, then forgets the registry and the
    // stores.
    void close(AppNavigator& navigator)
    {
        // The loop ends when no page is left or when pop refuses, so a page that will not close
        // cannot hang the test.
        navigator.hide();
        while (navigator.depth() > 0 && navigator.pop()) {
        }
        // Runs pending deleteLater calls now, so that widgets waiting for deletion go while the
        // registry still exists. The secure store is cleared last, after the objects the registry
        // owned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        SecureStore::setInstanceForTesting(nullptr);
    }
};

// The registry's call manager registered on Kamailio and the softphone panel
// as the home shell shows it, watched while a test places a call.
struct SoftphoneCallWatch {
    std::shared_ptr<SipCallManager> manager;
    // Keeps the states in order of arrival: callShown looks for GO_TO anywhere in the list, hangUp
    // for NONE at its end.
    QList<CallViewState> views;
    SipCallModelRef model;
    SipConnectingStatus status = SipConnectingStatus::NONE;
    // Declared after the fields their callbacks write, so both subscriptions are destroyed before
    // those fields.
    Subscription calls;
    Subscription connection;
    std::unique_ptr<SoftphonePanel> softphone;

    ::testing::AssertionResult start(Injector& injector, int timeoutMs)
    {
        // Checked first, so a missing variable is named at once instead of showing up later as a
        // registration timeout.
        for (const char* v : {"QUORVIX_KAMAILIO_WSS_URL", "QUORVIX_SIP_DOMAIN"}) {
            if (qEnvironmentVariableIsEmpty(v))
                return ::testing::AssertionFailure() << v << " is not set: run through scripts/test";
        }
        // Set before the manager is fetched, so they are in place if it is built here. They stay
        // set for the rest of the process.
        qputenv("QUORVIX_MEDIA_LOOPBACK", "1");
        qputenv("QUORVIX_MEDIA_TEST_MODE", "1");
        manager = injector.getDependency<SipCallManager>();
        // This callback and the two below capture this, so the watch must stay at the same address
        // from here until stop.
        manager->setViewCallAction([this](CallViewState s) { views << s; });
        calls = manager->getCallStream().listen([this](const SipCallModelRef& m) { model = m; });
        connection = manager->getConnectionStream().listen([this](const SipConnectingStatus& s) { status = s; });
        // Registration starts only after the listeners are in place, so an early status change is
        // not missed.
        manager->registerAccount();
        // CONNECTING is the state that counts as registered here; the initial NONE cannot satisfy
        // the wait.
        if (!waitUntil([&] { return status == SipConnectingStatus::CONNECTING; }, timeoutMs))
            return ::testing::AssertionFailure() << "the extension did not register";
        softphone = std::make_unique<SoftphonePanel>();
        softphone->resize(SoftphonePanel::kWidth, 640);
        softphone->show();
        return ::testing::AssertionSuccess();
    }

    // The call manager placed a call and the softphone was told to show it:
    // its main card is the call's, no longer the dialer.
    ::testing::AssertionResult callShown()
    {
        // Searches the whole list, because further states may already have followed GO_TO.
        if (!waitUntil([&] { return views.contains(CallViewState::GO_TO); }, 10000))
            return ::testing::AssertionFailure() << "the softphone was not told to show a call";
        if (!model) return ::testing::AssertionFailure() << "no call model";
        if (!waitUntil(
                [&] {
                    // Read afresh on each poll, since the panel can swap its card. Either card
                    // counts, because the call may be answered before the first look.
                    QWidget* card = softphone->mainCard();
                    return card == static_cast<QWidget*>(softphone->callingCard())
                           || card == static_cast<QWidget*>(softphone->activeCard());
                },
                10000))
            return ::testing::AssertionFailure() << "the softphone does not show the call";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult hangUp()
    {
        manager->handUpCall(false, {});
        // The empty check comes first because last() must not be called on an empty list.
        if (waitUntil([&] { return !views.isEmpty() && views.last() == CallViewState::NONE; }, 10000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the call did not end";
    }

    // Unregisters the extension and ends the manager.
    void stop()
    {
        // The panel goes before the manager. A start that failed early leaves both pointers null,
        // so stop can follow any outcome and can be called twice.
        softphone.reset();
        if (!manager) return;
        manager->unregister();
        // Leaves time for the unregistration to go out before destroy ends the manager.
        spinFor(300);
        manager->destroy();
        manager.reset();
    }
};
