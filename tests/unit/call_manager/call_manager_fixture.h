#pragma once

#include "support/fakes/call_manager_fakes.h"

#include "access/access_manager_impl.h"
#include "access/device_permission_manager.h"
#include "data/secure/secure_store.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/sip_call_manager_impl.h"
#include "sip/sip_configuration_properties.h"
#include "sip/sip_ua_helper.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_sip_stack.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/fakes/stub_user_repository.h"
#include "support/manual_timer.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

// A business contact with one work number.
inline QuorvixContact businessContact(const QString& given, const QString& family, const QString& phone)
{
    QuorvixContact c;
    c.contactUuid = QStringLiteral("uuid-") + given;
    c.contactNameGiven = given;
    c.contactNameFamily = family;
    c.phones = {PhoneNumber{QStringLiteral("work"), phone}};
    return c;
}

class SwitchablePermissions : public DevicePermissionManager {
public:
    bool granted = true;
    bool requestPermission() override { return granted; }
    bool isDeniedPermission() override { return !granted; }
};

// The call manager with the real SIP wrapper over a fake SIP stack, fake
// repositories and a clock that moves only when the test says so.
class CallManagerTest : public ::testing::Test {
public:  // the tables of cases change the fixture from outside
    void SetUp() override
    {
        // Everything afresh: the tables of cases run SetUp() again for each case.
        clock = std::make_shared<ManualClock>();
        users = std::make_shared<StubUserRepository>();
        access = std::make_shared<AccessManagerImpl>([this]() -> std::shared_ptr<UserRepository> { return users; });
        calls = std::make_shared<FakeCallRepository>();
        contacts = std::make_shared<FakeContactUtils>();
        logger = std::make_shared<RecordingLogger>();
        configs = std::make_shared<FakeConfigsRepository>();
        permissions = std::make_shared<SwitchablePermissions>();
        desktop = std::make_shared<RecordingDesktopCallServices>();
        secrets = std::make_shared<InMemorySecureStoreBackend>();
        prefs = std::make_shared<FakePreferences>();
        notices.clear();
        auto stack = std::make_unique<FakeSipStackAgent>();
        agent = stack.get();
        helper = std::make_shared<SipUAHelper>(std::move(stack), [] { return true; });
        helper->setClock([this] { return now(); });
        helper->setTimerFactory([this] { return std::make_unique<ManualOneShotTimer>(clock); });

        users->sipConfig = SipConfigModel{QStringLiteral("1001"), QStringLiteral("sip-pw"), QStringLiteral("pbx.quorvix.test")};
        signIn({QStringLiteral("ROLE_EXTENSION_CALL")});
        calls->own = Extension{QStringLiteral("e-1001"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")};
        store = std::make_shared<SecureStore>(secrets, prefs);
    }

    void TearDown() override
    {
        callSub.cancel();
        manager.reset();
    }

    QDateTime now() const { return base.addMSecs(clock->now()); }
    void advance(long ms) { clock->advance(ms); }

    // A stored user with these roles and the access flags computed, as the
    // sign-in leaves them.
    void signIn(const QStringList& roles)
    {
        User user;
        user.id = QStringLiteral("101");
        user.roles = roles;
        users->user = Result<User>::success(user);
        access->determinateAppAccess();
    }
    // What sign-out leaves behind: no user, no SIP account, the call
    // manager unregistered.
    void signOut()
    {
        users->user = Result<User>::error(QStringLiteral("No User"));
        access->determinateAppAccess();
        users->sipConfig.reset();
        secrets->items.remove(SecureStore::kSipCachedPassword);
        manager->unregister();
    }

    SipCallManagerImpl& make()
    {
        SipCallManagerImpl::Environment env;
        env.clock = [this] { return now(); };
        env.timerFactory = [this] { return std::make_unique<ManualOneShotTimer>(clock); };
        env.accessManager = [this] { return access; };
        env.desktop = desktop;
        env.notice = [this](const QString& text) { notices << text; };
        env.credentialCache = std::make_shared<SipCredentialCache>(store.get(), prefs);
        // The PBX's own address, whatever QUORVIX_CONFIG of the test run names.
        env.webSocketUrl = [](const QString& domain) {
            return SipConfigurationProperties::buildFusionPbxWssUrl(domain, QString());
        };
        env.observeApplicationState = false;
        manager = std::make_unique<SipCallManagerImpl>(users, calls, contacts, logger, configs, permissions, helper, env);
        viewStates.clear();
        manager->setViewCallAction([this](CallViewState s) { viewStates << s; });
        published = 0;
        callSub = manager->getCallStream().listen([this](const SipCallModelRef&) { ++published; });
        return *manager;
    }

    // The stack reports the agent registered (and its transport up).
    void stackRegistered()
    {
        agent->setTransport(SipTransport::State::Connected);
        agent->setRegistration(SipUserAgent::RegistrationState::Registered);
    }
    void stackFailed() { agent->setRegistration(SipUserAgent::RegistrationState::Failed); }
    int starts() const { return int(agent->starts.size()); }
    // A registered manager (full registration) at the current time.
    void registered()
    {
        manager->registerAccount();
        ASSERT_EQ(starts(), 1);
        stackRegistered();
    }
    // The outgoing call the stack placed last.
    FakeSipStackCall* lastOutgoing() const
    {
        return agent->outgoing.isEmpty() ? nullptr : agent->outgoing.last().data();
    }
    // The stack reports the call `c` answered by the far end (accepted, then confirmed).
    void answered(FakeSipStackCall* c)
    {
        agent->raise(c, SipCallEvent::Type::New, SipCallEvent::Originator::Local);
        agent->raise(c, SipCallEvent::Type::Accepted, SipCallEvent::Originator::Remote, 200);
        agent->raise(c, SipCallEvent::Type::Confirmed, SipCallEvent::Originator::Local);
    }

    const QDateTime base = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    std::shared_ptr<ManualClock> clock;
    FakeSipStackAgent* agent = nullptr;
    std::shared_ptr<SipUAHelper> helper;
    std::shared_ptr<StubUserRepository> users;
    std::shared_ptr<AccessManagerImpl> access;
    std::shared_ptr<FakeCallRepository> calls;
    std::shared_ptr<FakeContactUtils> contacts;
    std::shared_ptr<RecordingLogger> logger;
    std::shared_ptr<FakeConfigsRepository> configs;
    std::shared_ptr<SwitchablePermissions> permissions;
    std::shared_ptr<RecordingDesktopCallServices> desktop;
    std::shared_ptr<InMemorySecureStoreBackend> secrets;
    std::shared_ptr<FakePreferences> prefs;
    std::shared_ptr<SecureStore> store;
    std::unique_ptr<SipCallManagerImpl> manager;
    QList<CallViewState> viewStates;
    QStringList notices;
    int published = 0;
    Subscription callSub;
};
