/*
 * Drives the SIP call manager through its ways of registering and judges the result mostly by how
 * often the user agent was started. A test builds the manager with make(), often brings it to a
 * registered state with registered(), then reports a lost registration and triggers the next
 * attempt by a resume, a transport change or an accept. The full registration reads the stored
 * account and looks up the own extension, while the fast one works from a cached account and is
 * bounded by a spacing and a watchdog. Self-healing has its own back-off and attempt limit. Time
 * moves by advance(), so the waits are chosen to lie just before or after the limit being tested.
 */
#include "call_manager_fixture.h"

namespace {

// ---- the full registration and its gates --------------------------------------------

TEST_F(CallManagerTest, FullRegistrationRegistersTheStoredAccountWithTheOwnExtensionAsDisplayName)
{
    // Set before registering because the flag travels in the REGISTER headers: it is what turns up
    // below as "X-DND: 1".
    configs->noDisturb = true;
    make().registerAccount();
    ASSERT_EQ(starts(), 1);
    const SipUserAgentSettings& s = agent->starts.first();
    EXPECT_EQ(s.sipUri, QStringLiteral("sip:1001@pbx.quorvix.test"));
    EXPECT_EQ(s.authorizationUser, QStringLiteral("1001"));
    EXPECT_EQ(s.password, QStringLiteral("sip-pw"));
    EXPECT_EQ(s.displayName, QStringLiteral("1001-Dana"));
    EXPECT_EQ(s.origin, QStringLiteral("https://pbx.quorvix.test"));
    EXPECT_EQ(s.webSocketUrl.toString(), QStringLiteral("wss://pbx.quorvix.test:7443"));
    EXPECT_EQ(s.extraRegisterHeaders, QStringList{QStringLiteral("X-DND: 1")});

    // The account is cached for the fast registration, the password in the secure store.
    EXPECT_EQ(prefs->values.value(SipCredentialCache::kExtensionKey).toString(), QStringLiteral("1001"));
    EXPECT_EQ(prefs->values.value(SipCredentialCache::kDomainKey).toString(), QStringLiteral("pbx.quorvix.test"));
    EXPECT_EQ(prefs->values.value(SipCredentialCache::kServerKey).toString(), QStringLiteral("pbx.quorvix.test:5060"));
    EXPECT_EQ(secrets->items.value(SecureStore::kSipCachedPassword), QStringLiteral("sip-pw"));
}

// A second full registration (the window coming to the front while a sign-in
// registers) leaves an agent registered with the same account running; a
// changed account, or an agent that is not registered, is started again.
TEST_F(CallManagerTest, ASecondFullRegistrationKeepsAnAgentRegisteredWithTheSameAccount)
{
    SipCallManagerImpl& manager = make();
    registered();
    // The account is unchanged and the agent registered, so this call must leave the start count
    // at 1.
    manager.registerAccount();
    EXPECT_EQ(starts(), 1) << "the registered agent was restarted";
    EXPECT_TRUE(helper->isRegistered());

    users->sipConfig->password = QStringLiteral("new-pw");
    manager.registerAccount();
    ASSERT_EQ(starts(), 2) << "a changed password registers again";
    EXPECT_EQ(agent->starts.last().password, QStringLiteral("new-pw"));

    // Not registered (yet): the registration starts again.
    manager.registerAccount();
    EXPECT_EQ(starts(), 3);
}

TEST_F(CallManagerTest, ASignOutWhileThePasswordIsBeingCachedLeavesNothingRegisteredOrStored)
{
    SipCallManagerImpl& manager = make();
    // The hook runs in the middle of a secure store write and reacts to the cached password's key
    // alone. That places the sign-out after registerAccount() has begun but before the agent is
    // started, the gap in which a registration could carry on with an account the user has just
    // left.
    secrets->duringWrite = [&](const QString& key) {
        if (key != SecureStore::kSipCachedPassword) return;
        secrets->duringWrite = nullptr;
        manager.unregister();  // the sign-out, while the keyring writes
    };
    manager.registerAccount();
    // The interrupted registration must notice the sign-out once the write returns. Otherwise it
    // would start the agent and leave the account behind in the preferences, the secure store or
    // the manager's own copy, which are all checked here.
    EXPECT_EQ(starts(), 0);
    EXPECT_FALSE(prefs->values.contains(SipCredentialCache::kExtensionKey));
    EXPECT_FALSE(prefs->values.contains(SipCredentialCache::kDomainKey));
    EXPECT_FALSE(prefs->values.contains(SipCredentialCache::kServerKey));
    EXPECT_FALSE(secrets->items.contains(SecureStore::kSipCachedPassword));
    EXPECT_FALSE(manager.cachedCredentials().extension.has_value());
}

TEST_F(CallManagerTest, WithoutAnOwnExtensionTheDisplayNameIsTheExtensionAlone)
{
    // With no own extension there is no name to append, so the display name shrinks from
    // "1001-Dana" to "1001" and the registration still goes ahead.
    calls->own.reset();
    make().registerAccount();
    ASSERT_EQ(starts(), 1);
    EXPECT_EQ(agent->starts.first().displayName, QStringLiteral("1001"));
}

// Each row closes at most one gate, so a failure points to that gate. The gates differ in effect:
// lacking both roles also unregisters, while a refused permission, VoIP calling off or a missing
// account just registers nothing and leaves the agent alone.
TEST_F(CallManagerTest, FullRegistrationGates)
{
    const struct Case {
        const char* name;
        QStringList roles;
        bool permission;
        bool voip;
        bool account;
        bool registers;
        bool unregisters;
    } cases[] = {
        {"call role", {QStringLiteral("ROLE_DOMAIN_CALL")}, true, true, true, true, false},
        {"voicemail role only", {QStringLiteral("ROLE_DOMAIN_VOICEMAIL")}, true, true, true, true, false},
        {"neither role", {QStringLiteral("ROLE_DOMAIN_TEXTING")}, true, true, true, false, true},
        {"permission refused", {QStringLiteral("ROLE_DOMAIN_CALL")}, false, true, true, false, false},
        {"VoIP calling off", {QStringLiteral("ROLE_DOMAIN_CALL")}, true, false, true, false, false},
        {"no stored account", {QStringLiteral("ROLE_DOMAIN_CALL")}, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp() and TearDown() once per test, not once per row. Calling them
        // here in this order gives every row a new fixture with its counters at zero, and keeps
        // the calls paired with the framework's own first SetUp() and last TearDown().
        TearDown();
        SetUp();
        signIn(c.roles);
        permissions->granted = c.permission;
        configs->sipCall = c.voip;
        if (!c.account) users->sipConfig.reset();
        make().registerAccount();
        EXPECT_EQ(starts(), c.registers ? 1 : 0);
        // In the "neither role" row the agent was not started before, yet one stop is expected:
        // unregistering reaches the agent whether or not it is running.
        EXPECT_EQ(agent->stops, c.unregisters ? 1 : 0) << "unregistering stops the agent";
    }
}

TEST_F(CallManagerTest, VoipSwitchedOffLeavesAnExistingRegistrationAlone)
{
    make();
    // A fatal assertion inside a helper returns from the helper alone. The macro also ends the
    // test, so the steps below don't run on a manager that failed to register.
    ASSERT_NO_FATAL_FAILURE(registered());
    // The switch is a gate for new registrations and not a command to unregister:
    // registerAccount() returns without a start and without a stop.
    configs->sipCall = false;
    manager->registerAccount();
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(agent->stops, 0);
    EXPECT_TRUE(helper->isRegistered());
}

TEST_F(CallManagerTest, RegistrationDuringACallIsSkipped)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    agent->incoming(QStringLiteral("3055550142"));
    manager->registerAccount();
    EXPECT_EQ(starts(), 1);
}

TEST_F(CallManagerTest, ACallThatBeginsWhileTheOwnExtensionIsLookedUpIsNotCutByARestart)
{
    // The fake keeps the lookup's callback instead of answering, which leaves the full
    // registration suspended halfway until the test calls heldMyExtension itself.
    calls->holdMyExtension = true;
    make();
    manager->registerAccount();
    ASSERT_TRUE(calls->heldMyExtension);
    agent->setTransport(SipTransport::State::Connected);
    agent->incoming(QStringLiteral("3055550142"));
    // The answer arrives with a call already in progress. A check for calls made just at the
    // beginning of registerAccount() would have passed, so it has to hold after the lookup as
    // well, or the start would cut the call.
    calls->heldMyExtension(calls->own);
    EXPECT_EQ(starts(), 0);
}

// ---- status stream -------------------------------------------------------------------

TEST_F(CallManagerTest, ConnectionStatusStartsWithNoneAndFollowsRegistrationAndTransport)
{
    make();
    QList<SipConnectingStatus> statuses;
    // A new listener is given the current status at once, which is why NONE is in the list before
    // anything has happened.
    Subscription sub = manager->getConnectionStream().listen([&](const SipConnectingStatus& s) { statuses << s; });
    EXPECT_EQ(statuses, QList<SipConnectingStatus>{SipConnectingStatus::NONE});
    manager->registerAccount();
    stackRegistered();
    agent->setTransport(SipTransport::State::Disconnected);
    // Every recomputation is published, changed or not.
    EXPECT_EQ(statuses, (QList<SipConnectingStatus>{SipConnectingStatus::NONE, SipConnectingStatus::DISCONNECTING,
                                                     SipConnectingStatus::CONNECTING,
                                                     SipConnectingStatus::DISCONNECTING}));
    std::optional<SipConnectingStatus> now;
    // The answer must come before getConnectionStatus() returns, as the next line reads it. The
    // optional tells a missing answer from a wrong one.
    manager->getConnectionStatus([&](SipConnectingStatus s) { now = s; });
    EXPECT_EQ(now, SipConnectingStatus::DISCONNECTING);
}

// ---- fast registration: spacing and watchdog -------------------------------------------

TEST_F(CallManagerTest, FastRegistrationsAreSpacedByTwoSeconds)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());  // fills the cache
    // The registration is reported lost because a resume registers only while unregistered; the
    // cached account stays in place for the fast path.
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);

    manager->applicationStateChanged(Qt::ApplicationActive);  // fast registration from the cache
    ASSERT_EQ(starts(), 2);
    EXPECT_TRUE(manager->isFastRegisterInFlight());
    // The display name tells the two paths apart: the fast one uses the bare extension, without
    // the name that the full one gets from its lookup.
    EXPECT_EQ(agent->starts.last().displayName, QStringLiteral("1001"));
    stackFailed();  // the outcome clears the in-flight mark
    EXPECT_FALSE(manager->isFastRegisterInFlight());

    // The failure above has cleared the in-flight mark, so the spacing alone refuses this resume.
    // The limit is exclusive: at exactly 2000 ms it is too early, at 2001 ms the next registration
    // starts.
    advance(2000);
    manager->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(starts(), 2) << "2 s after the last one: too early";
    advance(1);
    manager->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(starts(), 3);
}

TEST_F(CallManagerTest, AFastRegistrationInFlightBlocksTheNextUntilItsOutcomeOrTheWatchdog)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    manager->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(starts(), 2);

    // 5 s is well past the 2 s spacing, so what blocks this resume is the in-flight mark, for
    // which no outcome has been reported.
    advance(5000);
    manager->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(starts(), 2) << "still in flight";

    advance(7000);  // 12 s: the watchdog clears the mark; without a pending accept it retries nothing
    EXPECT_FALSE(manager->isFastRegisterInFlight());
    EXPECT_EQ(starts(), 2);
    // The cleared mark lets a resume register again. Without the watchdog, a registration that
    // never gets an outcome would block the fast path for good.
    manager->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(starts(), 3);
}

TEST_F(CallManagerTest, AnAcceptWithoutACallKeepsNoRegistrationRetrying)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    manager->applicationStateChanged(Qt::ApplicationActive);  // fast registration; its watchdog is due in 12 s
    ASSERT_EQ(starts(), 2);

    // The user clicks Accept where no call is shown: nothing is kept.
    advance(1000);
    manager->pickUpCall({});
    EXPECT_FALSE(manager->isPendingAccept());
    // 1 s + 11 s reaches the 12 s at which the watchdog fires. It clears the mark but starts
    // nothing, since the accept without a call was not kept.
    advance(11000);
    EXPECT_FALSE(manager->isFastRegisterInFlight());
    EXPECT_EQ(starts(), 2) << "the watchdog retries only for an accept that waits";
    EXPECT_EQ(manager->watchdogRetries(), 0);
}

// Two 12 s timers overlap here. The watchdog starts at 0 s and is due at 12 s; the accept is
// renewed at 1 s and so lasts until 13 s. At 12 s the accept still waits and the watchdog
// registers again; at 13 s the accept gives up and the call state returns to NONE.
TEST_F(CallManagerTest, AnAcceptKeptForTheRingingCallKeepsTheRegistrationRetryingUntilItGivesUp)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* ringing = agent->incoming(QStringLiteral("3055550142"));
    ASSERT_EQ(manager->currentCall()->state, CallState::INCOMING);
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    // The stack loses the ringing call without reporting its end; the user
    // still sees it ringing and accepts it.
    delete ringing;
    manager->pickUpCall({});
    ASSERT_TRUE(manager->isPendingAccept()) << "kept for the call the user saw";
    ASSERT_EQ(starts(), 2) << "unregistered: a fast registration; its watchdog is due in 12 s";

    advance(1000);
    // Renewing the accept moves its deadline 1 s behind the watchdog's. Had it stayed at 12 s,
    // both would fall due at the same moment and the retry would depend on which ran first.
    manager->pickUpCall({});  // a second click renews the accept
    EXPECT_TRUE(manager->isPendingAccept());
    EXPECT_EQ(starts(), 2) << "a fast registration is in flight already";

    advance(11000);  // the watchdog: no registration yet, the accept waits
    EXPECT_EQ(starts(), 3);
    EXPECT_EQ(manager->watchdogRetries(), 1);
    advance(1000);  // the accept gives up after its 12 s
    EXPECT_FALSE(manager->isPendingAccept());
    EXPECT_EQ(manager->currentCall()->state, CallState::NONE);
    // This reaches 24 s, 12 s after the retry, when a watchdog for that retry would be due. With
    // no accept waiting it must not start the agent a fourth time.
    advance(11000);
    EXPECT_EQ(starts(), 3) << "no retry once the accept gave up";
}

TEST_F(CallManagerTest, WithoutAPendingAcceptTheWatchdogOnlyClearsTheInFlightMark)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    manager->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(manager->isFastRegisterInFlight());
    // The whole 12 s pass in one step with no outcome from the stack. The retry counter stays at 0
    // because it counts registrations the watchdog repeats, not the times it fires.
    advance(12000);
    EXPECT_FALSE(manager->isFastRegisterInFlight());
    EXPECT_EQ(starts(), 2);
    EXPECT_EQ(manager->watchdogRetries(), 0);
}

TEST_F(CallManagerTest, RegisteredResetsTheWatchdogAndSubscribesTheParkSlots)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    // Reaching the registered state subscribes the park slots for the account's domain; the
    // desktop fake records the request together with that domain.
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("parkSlots:pbx.quorvix.test")));
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    manager->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(manager->isFastRegisterInFlight());
    // Success is an outcome just as a failure is: it clears the in-flight mark at once, without
    // waiting for the watchdog.
    agent->setRegistration(SipUserAgent::RegistrationState::Registered);
    EXPECT_FALSE(manager->isFastRegisterInFlight());
    advance(12000);
    EXPECT_EQ(starts(), 2);
}

TEST_F(CallManagerTest, WithNothingCachedAFastRegistrationFallsBackToTheFullOne)
{
    make();
    manager->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(starts(), 1);
    EXPECT_EQ(agent->starts.first().displayName, QStringLiteral("1001-Dana")) << "the full path names the own extension";
    // The full registration that stands in does not set the in-flight mark, so the mark tells
    // which of the two paths was taken.
    EXPECT_FALSE(manager->isFastRegisterInFlight());
}

TEST_F(CallManagerTest, TheCachedAccountIsReadBackFromTheStoresAtStart)
{
    // The stores must be filled before make(), since the cache is expected to be complete as soon
    // as the manager exists. The values also match the stored account; a cached account that
    // differs from it is not registered.
    prefs->values.insert(SipCredentialCache::kExtensionKey, QStringLiteral("1001"));
    prefs->values.insert(SipCredentialCache::kDomainKey, QStringLiteral("pbx.quorvix.test"));
    prefs->values.insert(SipCredentialCache::kServerKey, QStringLiteral("pbx.quorvix.test:5060"));
    secrets->items.insert(SecureStore::kSipCachedPassword, QStringLiteral("sip-pw"));
    make();
    EXPECT_TRUE(manager->cachedCredentials().complete());
    manager->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(starts(), 1);
    EXPECT_TRUE(manager->isFastRegisterInFlight()) << "the fast path, from the cache";
}

// ---- self-healing back-off ---------------------------------------------------------------

TEST_F(CallManagerTest, TransportUpSoonAfterTheAgentStartedStartsNoSelfHealing)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    manager->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(starts(), 2);
    // Reporting the failure clears the in-flight mark, so the refusal below comes from the time
    // since the agent's start and not from a registration still running.
    stackFailed();

    // 3 s is past the 2 s spacing of fast registrations but inside the 4 s after a start in which
    // a transport coming up is taken as part of that start. The next event, at 3 s + 2 s = 5 s,
    // counts as a reconnect and heals.
    advance(3000);
    agent->setTransport(SipTransport::State::Connected);
    EXPECT_EQ(starts(), 2) << "3 s after the start";
    advance(2000);
    agent->setTransport(SipTransport::State::Connected);
    EXPECT_EQ(starts(), 3) << "5 s after the start";
    EXPECT_EQ(manager->selfHealAttempts(), 1);
}

TEST_F(CallManagerTest, SelfHealingBackOffTable)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    // Moves past the 4 s that follow the agent's first start, so that the first attempt in the
    // loop is allowed without a wait.
    advance(10000);

    // Allowed gap before attempt n+1 after attempt n: min(2000 * 2^n, 60000) ms.
    const int gaps[] = {0, 4000, 8000, 16000, 32000, 60000};
    int expectedStarts = starts();
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt + 1);
        if (gaps[attempt] > 0) {
            // For a gap of 8000 ms the transport comes up at 7999 ms, which must start nothing,
            // and again at 8001 ms, which must. The refused event must not count as an attempt or
            // restart the gap, or the second one would fail.
            advance(gaps[attempt] - 1);
            agent->setTransport(SipTransport::State::Connected);
            EXPECT_EQ(starts(), expectedStarts) << "1 ms too early";
            // (Every attempt restarts the agent, and none follows within 4 s
            // of a start: the second attempt needs a little more than its 4 s.)
            advance(2);
        }
        agent->setTransport(SipTransport::State::Connected);
        EXPECT_EQ(starts(), ++expectedStarts);
        EXPECT_EQ(manager->selfHealAttempts(), attempt + 1);
        // Each attempt has to end in a failure: a success would reset the back-off, and an attempt
        // without an outcome would stay in flight.
        stackFailed();
    }
    // Ten minutes is ten times the longest gap, so it is the limit of six attempts that refuses
    // here and not the back-off.
    advance(600000);
    agent->setTransport(SipTransport::State::Connected);
    EXPECT_EQ(starts(), expectedStarts) << "a seventh attempt waits for a reset";

    // A resume while unregistered resets the back-off (and registers at once).
    manager->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(starts(), ++expectedStarts);
    // The registration made by the resume is not counted as a self-healing attempt, so the counter
    // stands at 0 after it and the next reconnect becomes attempt 1.
    EXPECT_EQ(manager->selfHealAttempts(), 0);
    stackFailed();
    advance(5000);
    agent->setTransport(SipTransport::State::Connected);
    EXPECT_EQ(starts(), ++expectedStarts);
    EXPECT_EQ(manager->selfHealAttempts(), 1);
}

TEST_F(CallManagerTest, ASuccessfulRegistrationResetsTheBackOff)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    advance(10000);
    agent->setTransport(SipTransport::State::Connected);
    ASSERT_EQ(manager->selfHealAttempts(), 1);
    // The attempt counter was checked to be 1 just before, so the 0 below comes from this success;
    // no resume is needed for the reset.
    agent->setRegistration(SipUserAgent::RegistrationState::Registered);
    EXPECT_EQ(manager->selfHealAttempts(), 0);
}

// ---- the lifecycle: no paused state on the desktop ---------------------------------------

TEST_F(CallManagerTest, HiddenOrInactiveWindowKeepsTheSipSocket)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    // None of these states may stop the agent: a desktop client has to stay reachable for calls
    // while its window is in the background.
    for (Qt::ApplicationState s : {Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended})
        manager->applicationStateChanged(s);
    EXPECT_EQ(agent->stops, 0);
    EXPECT_TRUE(helper->isRegistered());
    // And a transport that comes back while the window is hidden still heals.
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    advance(10000);
    // The last state reported was suspended, so self-healing must not depend on the application
    // being active.
    agent->setTransport(SipTransport::State::Connected);
    EXPECT_EQ(starts(), 2);
}

TEST_F(CallManagerTest, ResumeWhileRegisteredRegistersNothing)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    manager->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(starts(), 1);
}

TEST_F(CallManagerTest, ResumeDuringARingingCallSendsTheViewStateAgain)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    // An outgoing call being set up: GO_TO.
    calls->notifyInitCall(QStringLiteral("1002"));
    // Checked before the stack reports anything, so that the first GO_TO is known to come from the
    // start of the call. The stack event and the resume together may then add exactly one more.
    ASSERT_EQ(viewStates, QList<CallViewState>{CallViewState::GO_TO});
    agent->raise(lastOutgoing(), SipCallEvent::Type::New, SipCallEvent::Originator::Local);
    manager->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(viewStates, (QList<CallViewState>{CallViewState::GO_TO, CallViewState::GO_TO}));
}

// ---- every path applies the gates; sign-out and domain change forget the account ----------

TEST_F(CallManagerTest, SignOutThenResumeRegistersNothing)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    signOut();
    EXPECT_FALSE(manager->cachedCredentials().extension.has_value());
    EXPECT_FALSE(prefs->values.contains(SipCredentialCache::kExtensionKey));
    EXPECT_FALSE(secrets->items.contains(SecureStore::kSipCachedPassword));

    // 10 s is past both the 2 s spacing and the 4 s after a start, so neither can be what holds
    // the resume and the reconnect back. The 30 s below leave time for a 12 s watchdog to fire,
    // had one been started.
    advance(10000);
    manager->applicationStateChanged(Qt::ApplicationActive);
    agent->setTransport(SipTransport::State::Connected);  // a late reconnect of the old transport
    advance(30000);
    EXPECT_EQ(starts(), 1);
}

TEST_F(CallManagerTest, FastPathsApplyTheGatesOfTheFullRegistration)
{
    const struct Case {
        const char* name;
        // The change receives the fixture and looks up its members when it is called, after
        // SetUp() has run again for the row.
        std::function<void(CallManagerTest&)> change;
    } cases[] = {
        {"VoIP calling turned off", [](CallManagerTest& t) { t.configs->sipCall = false; }},
        // Both switches on means cellular calling everywhere, so no registration.
        {"cellular calling on beside VoIP", [](CallManagerTest& t) { t.configs->disaCall = true; }},
        {"permission withdrawn", [](CallManagerTest& t) { t.permissions->granted = false; }},
        {"roles withdrawn", [](CallManagerTest& t) { t.signIn({QStringLiteral("ROLE_DOMAIN_TEXTING")}); }},
        {"stored account gone", [](CallManagerTest& t) { t.users->sipConfig.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        make();
        ASSERT_NO_FATAL_FAILURE(registered());
        agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
        // Applied after a successful registration, when the cache already holds a usable account.
        // The fast paths could register from it without asking, so they have to check the gates
        // themselves on each attempt.
        c.change(*this);
        advance(10000);
        manager->applicationStateChanged(Qt::ApplicationActive);  // resume
        advance(10000);
        agent->setTransport(SipTransport::State::Connected);  // self-healing
        manager->pickUpCall({});                                // pending accept and its watchdog
        advance(40000);
        // One count covers the resume, the self-healing, the accept and its watchdog. It must
        // still be the 1 from registered(); the 40 s leave room for three watchdog periods of 12
        // s.
        EXPECT_EQ(starts(), 1);
    }
}

TEST_F(CallManagerTest, AfterADomainChangeTheFastPathRegistersTheNewAccount)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    // The user repository moves to another domain: unregister, new stored account.
    manager->unregister();
    users->sipConfig = SipConfigModel{QStringLiteral("2001"), QStringLiteral("pw-2001"), QStringLiteral("west.quorvix.test")};
    advance(10000);
    // unregister() has emptied the cache, so the resume cannot pick up 1001 again and registers
    // from the newly stored account. Its URI is built from the new extension and domain.
    manager->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(starts(), 2);
    EXPECT_EQ(agent->starts.last().sipUri, QStringLiteral("sip:2001@west.quorvix.test"));
    EXPECT_EQ(agent->starts.last().password, QStringLiteral("pw-2001"));
}

TEST_F(CallManagerTest, ACachedAccountThatIsNotTheStoredOneIsNotRegistered)
{
    // Left in the stores by an earlier account.
    prefs->values.insert(SipCredentialCache::kExtensionKey, QStringLiteral("1999"));
    prefs->values.insert(SipCredentialCache::kDomainKey, QStringLiteral("old.quorvix.test"));
    prefs->values.insert(SipCredentialCache::kServerKey, QStringLiteral("old.quorvix.test:5060"));
    secrets->items.insert(SecureStore::kSipCachedPassword, QStringLiteral("old-pw"));
    make();
    // The cache is complete, so completeness alone would let the old account through. The fast
    // path has to compare it with the stored account, and 1001 is registered instead of 1999.
    manager->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(starts(), 1);
    EXPECT_EQ(agent->starts.first().sipUri, QStringLiteral("sip:1001@pbx.quorvix.test"));
}

// ---- the other registration operations ------------------------------------------------

TEST_F(CallManagerTest, SetDndRewritesTheHeaderAndRegistersAgainWhenRegistered)
{
    make();
    std::optional<bool> answer;
    configs->noDisturb = true;  // the settings page stores it first
    manager->setDND(true, [&](bool v) { answer = v; });
    EXPECT_EQ(answer, true);
    EXPECT_EQ(agent->registerNows, 0) << "not registered: the header waits";
    ASSERT_NO_FATAL_FAILURE(registered());
    EXPECT_EQ(agent->starts.first().extraRegisterHeaders, QStringList{QStringLiteral("X-DND: 1")});
    // The stored setting is still true here, so the "X-DND: 0" below shows that the header follows
    // the argument. The agent registers again with the new header, and the empty callback must be
    // accepted.
    manager->setDND(false, {});
    EXPECT_EQ(agent->registerNows, 1);
    EXPECT_EQ(agent->registerHeadersSent.last(), QStringList{QStringLiteral("X-DND: 0")});
}

TEST_F(CallManagerTest, IsRegisteredAnswersTheWrappersFlag)
{
    make();
    // Optionals start out empty, so a callback that is not called fails the comparison with false
    // instead of passing as "not registered".
    std::optional<bool> before, after;
    manager->isRegistered([&](bool v) { before = v; });
    ASSERT_NO_FATAL_FAILURE(registered());
    manager->isRegistered([&](bool v) { after = v; });
    EXPECT_EQ(before, false);
    EXPECT_EQ(after, true);
}

TEST_F(CallManagerTest, DestroyStopsTheTimersAndDetachesTheWrapper)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    agent->setRegistration(SipUserAgent::RegistrationState::Unregistered);
    manager->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(manager->isFastRegisterInFlight());
    manager->destroy();
    // 60 s is far past the 12 s watchdog of the registration still in flight, so a timer that
    // outlived destroy() would have had time to act.
    advance(60000);
    EXPECT_EQ(starts(), 2);
    // The agent still reports a success, which would set the wrapper's flag if it were listening;
    // the flag has to stay false.
    agent->setRegistration(SipUserAgent::RegistrationState::Registered);
    EXPECT_FALSE(helper->isRegistered()) << "the wrapper no longer listens to the stack";
}

} // namespace
