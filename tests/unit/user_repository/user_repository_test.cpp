/*
 * Follows the user repository through sign-in, second factor, start-up, domain change and
 * sign-out, checking what is stored, in which order, and what remains after a failure. Tests
 * usually plant answers or faults in the fakes, run one repository call and compare the journal,
 * either whole, so that an added, missing or moved step fails, or for a single entry. Stored state
 * is then read back through the repository, the DAOs or the raw maps. Several tests sign in first
 * with signedIn(), which empties the journal, so what they compare begins with the call under
 * test.
 */
#include "user_repository_fixture.h"

#include "res/strings/custom_localizations_delegate.h"

namespace {

using SignInTest = UserRepositoryFixture;

TEST_F(SignInTest, WithoutSecondFactorStoresEveryStepInOrder)
{
    api->loginAnswer = signInAnswer(false, true);
    const Result<LoginModel> result = login();
    ASSERT_TRUE(result.isSuccess()) << result.getError().describe().toStdString();

    // The token and the flags are written before the full user is fetched, and the user, domain,
    // SIP account and real-time configuration after it. A failing fetch therefore leaves the first
    // group stored and not the second.
    EXPECT_EQ(*journal, (QStringList{
                            "api.login ana@example.test",
                            "secure.write TOKEN_KEY",
                            "pref.set twoFaEnabled",
                            "pref.set authCompleted",
                            "secure.write twoFactorCookie",
                            "api.me",
                            "pref.set user_preferences",
                            "pref.set pbx_domain_id",
                            "secure.write sip_config",
                            "secure.write real_time_configurations",
                        }));
    // The stored user carries the names and domains of the full user.
    const User stored = repo->currentUser().value();
    EXPECT_EQ(stored.fullName(), QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(stored.domainsUsers.size(), 2);
    // Roles are the exception to the merge: they come from the sign-in answer, not the ROLE_USER
    // of the full user.
    EXPECT_EQ(stored.roles, signInAnswer(false, true).user->roles);
    EXPECT_EQ(repo->getCurrentDomain().value(), kDomainA);
    EXPECT_EQ(repo->getSIPConfig()->password, QStringLiteral("sip-pass"));
    EXPECT_EQ(store->read(SecureStore::kTwoFactorCookie), QStringLiteral("PHPSESSID=abc"));
    // Without a second factor the signed-in marker is not written.
    EXPECT_FALSE(prefHas(QStringLiteral("login_info")));
    const auto stored2 = repo->currentStoredToken().value();
    ASSERT_TRUE(stored2);
    EXPECT_EQ(stored2->token.token, QStringLiteral("access-1"));
    EXPECT_FALSE(stored2->twoFaEnabled);
    EXPECT_TRUE(stored2->authCompleted);
}

TEST_F(SignInTest, AnswerWithoutCookieStoresNDAndTheCodeCheckSendsIt)
{
    LoginModel answer = signInAnswer(true, false);
    // Without headers there is no cookie to extract, so the text "N/D" is stored in its place, and
    // the code check later sends that text unchanged.
    answer.headers.reset();
    api->loginAnswer = answer;
    ASSERT_TRUE(login().isSuccess());
    EXPECT_EQ(store->read(SecureStore::kTwoFactorCookie), QStringLiteral("N/D"));
    api->twoFactorAnswer = signInAnswer(true, true, QStringLiteral("access-2"));
    ASSERT_TRUE(twoFactor(false).isSuccess());
    EXPECT_EQ(api->sentCookie, QStringLiteral("N/D"));
}

TEST_F(SignInTest, FailingSignInStoresNothing)
{
    // An empty answer makes the fake fail the request. The journal then ends at the request
    // itself, so not even the flags or the cookie are written.
    api->loginAnswer.reset();
    const Result<LoginModel> result = login();
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(*journal, QStringList{"api.login ana@example.test"});
    EXPECT_TRUE(backend->items.isEmpty());
}

TEST_F(SignInTest, FailingFullUserFetchKeepsTheTokenAndReportsTheError)
{
    api->loginAnswer = signInAnswer(false, true);
    // Fails the step between the two groups of writes: the token is already stored and stays,
    // while the user is never written.
    api->fullUser.reset();
    ASSERT_TRUE(login().isError());
    EXPECT_TRUE(secureHas(QStringLiteral("TOKEN_KEY")));
    EXPECT_FALSE(prefHas(QStringLiteral("user_preferences")));
}

TEST_F(SignInTest, UserWithoutDomainFailsTheSignIn)
{
    LoginModel answer = signInAnswer(false, true);
    // The missing domain is in the sign-in answer, while the full user still has one; that one is
    // not used as a substitute. The sign-in stops before the domain, and with it the SIP account,
    // is stored.
    answer.user->domain.reset();
    api->loginAnswer = answer;
    ASSERT_TRUE(login().isError());
    EXPECT_FALSE(prefHas(QStringLiteral("pbx_domain_id")));
    EXPECT_FALSE(secureHas(QStringLiteral("sip_config")));
}

// A session that ended without a sign-out (its token refused at start-up)
// leaves its user and records behind: the next sign-in keeps them only for
// the same person in the same domain, and keeps the mobile number for the
// same person in another domain.
struct EarlierSessionCase {
    const char* name;
    const char* userId;
    const char* email;
    // Points at one of the fixture header's domain constants and is dereferenced in the test, so
    // it must not be null.
    const QString* domain;
    int mobileNumbers;
    // Also the expectation for callTable, since cached calls belong to a domain just as default
    // numbers do.
    int defaultNumbers;
};

void PrintTo(const EarlierSessionCase& c, std::ostream* os)
{
    *os << c.name;
}

class EarlierSessionTest : public UserRepositoryFixture, public ::testing::WithParamInterface<EarlierSessionCase> {};

TEST_P(EarlierSessionTest, TheNextSignInKeepsWhatIsItsOwnOnly)
{
    const EarlierSessionCase& c = GetParam();
    signedIn();
    // One row of each kind: a cached list, a record of the person and a record of the domain. The
    // second sign-in has to treat the three differently.
    insertRow(QStringLiteral("callTable"), QStringLiteral("dataId, definition"), {"c1", "{}"});
    insertRow(QStringLiteral("SimPhoneNumber"), QStringLiteral("phoneNumber, verify"), {"+13055550100", 1});
    insertRow(QStringLiteral("DestinationSettings"), QStringLiteral("destinationId, phoneNumber, type"),
              {"d1", "3055550100", "voice_default_settings"});

    buildRepository();  // a restart whose stored sign-in no longer resumes
    // The new identity is spread over two answers: id and domain come from the sign-in, the email
    // from the full user. Both have to be changed to imitate another person.
    LoginModel answer = signInAnswer(false, true, QStringLiteral("access-2"));
    answer.user->id = QString::fromLatin1(c.userId);
    answer.user->domain = *c.domain;
    api->loginAnswer = answer;
    api->fullUser->email = QString::fromLatin1(c.email);
    ASSERT_TRUE(login().isSuccess());
    EXPECT_EQ(rows(QStringLiteral("SimPhoneNumber")), c.mobileNumbers);
    EXPECT_EQ(rows(QStringLiteral("DestinationSettings")), c.defaultNumbers);
    EXPECT_EQ(rows(QStringLiteral("callTable")), c.defaultNumbers);
}

// The first session is user 7 in domain-a. The same user in domain-b keeps the mobile number but
// loses the domain's rows, giving 1 and 0. User 8 in domain-a loses both, although the domain is
// the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlierSessionTest,
    ::testing::Values(EarlierSessionCase{"same_person_same_domain", "7", "ana@example.test", &kDomainA, 1, 1},
                      EarlierSessionCase{"same_person_other_domain", "7", "ana@example.test", &kDomainB, 1, 0},
                      EarlierSessionCase{"other_person", "8", "bo@example.test", &kDomainA, 0, 0}),
    [](const ::testing::TestParamInfo<EarlierSessionCase>& info) { return std::string(info.param.name); });

// Second factor -------------------------------------------------------------------------

// What a sign-in answer's two flags decide.
struct FactorCase {
    const char* name;
    bool twoFaEnabled;
    bool authCompleted;
    // True when the second factor is enabled and the authentication is not yet complete; the test
    // computes the same condition from the answer.
    bool asksForCode;    // the sign-in page then asks for the code
    bool storedAtOnce;   // token, user, SIP account and real-time configuration written by login()
    // Separate from `storedAtOnce`: a sign-in without a second factor is stored at once, yet the
    // marker is not written.
    bool signedInMarker; // "login_info" true after login()
};

void PrintTo(const FactorCase& c, std::ostream* os) { *os << c.name; }

class SecondFactorDecisionTest : public UserRepositoryFixture, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(SecondFactorDecisionTest, FlagsOfTheAnswerDecideWhatIsStored)
{
    const FactorCase& c = GetParam();
    // An earlier sign-in left its token: a sign-in that waits for its code
    // must not let it resume.
    tokens->saveNewToken(Token{QStringLiteral("earlier"), QStringLiteral("earlier-refresh")});
    api->loginAnswer = signInAnswer(c.twoFaEnabled, c.authCompleted);
    const Result<LoginModel> result = login();
    ASSERT_TRUE(result.isSuccess());

    EXPECT_EQ(result.value().twoFaEnabled && !result.value().authCompleted, c.asksForCode);
    EXPECT_EQ(repo->hasPendingSignIn(), c.asksForCode);
    const auto token = repo->currentStoredToken().value();
    // When a code is needed there must be no token whatsoever, neither the new one nor the earlier
    // one. In the other cases the token found has to be the new access-1, so the earlier one was
    // replaced.
    EXPECT_EQ(token.has_value(), c.storedAtOnce);
    if (token) {
        EXPECT_EQ(token->token.token, QStringLiteral("access-1"));
    }
    EXPECT_EQ(secureHas(QStringLiteral("sip_config")), c.storedAtOnce);
    EXPECT_EQ(secureHas(QStringLiteral("real_time_configurations")), c.storedAtOnce);
    EXPECT_EQ(prefHas(QStringLiteral("user_preferences")), c.storedAtOnce);
    // A missing preference reads as false here, so this covers both a marker never written and one
    // stored as false.
    EXPECT_EQ(pref(QStringLiteral("login_info")).toBool(), c.signedInMarker);
    // The flags and the cookie are written in every case.
    EXPECT_EQ(tokens->getTwoFactorEnabled(), c.twoFaEnabled);
    EXPECT_EQ(tokens->getAuthCompleted(), c.authCompleted);
    EXPECT_EQ(store->read(SecureStore::kTwoFactorCookie), QStringLiteral("PHPSESSID=abc"));
}

// The second row shows that an incomplete authentication matters only together with an enabled
// second factor: with the factor off, the sign-in is stored at once in spite of it. With both
// flags true no code is asked and the marker is set.
INSTANTIATE_TEST_SUITE_P(Flags, SecondFactorDecisionTest,
                         ::testing::Values(FactorCase{"no_second_factor", false, true, false, true, false},
                                           FactorCase{"no_second_factor_incomplete", false, false, false, true, false},
                                           FactorCase{"trusted_device", true, true, false, true, true},
                                           FactorCase{"code_needed", true, false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using TwoFactorTest = UserRepositoryFixture;

TEST_F(TwoFactorTest, HeldSignInIsWrittenOnlyWhenTheCodePasses)
{
    api->loginAnswer = signInAnswer(true, false);
    ASSERT_TRUE(login().isSuccess());
    // The sign-in succeeded, but its token lives only in the repository until the code is
    // accepted.
    EXPECT_FALSE(secureHas(QStringLiteral("TOKEN_KEY")));

    // A wrong code: still nothing stored, the sign-in is still held.
    api->twoFactorAnswer.reset();
    // A refused code must not drop the held sign-in, or the user would have to enter the password
    // again. The next attempt below uses the same held token as bearer.
    ASSERT_TRUE(twoFactor(false).isError());
    EXPECT_TRUE(repo->hasPendingSignIn());
    EXPECT_FALSE(secureHas(QStringLiteral("TOKEN_KEY")));
    EXPECT_EQ(api->sentBearer, QStringLiteral("access-1"));

    // The right code. Its answer carries no user: the held one is stored.
    LoginModel passed = signInAnswer(true, true, QStringLiteral("access-2"));
    // With user and real-time configuration gone from the answer, the ones stored further down can
    // only be those held since login().
    passed.user.reset();
    passed.realTimeConfiguration.reset();
    api->twoFactorAnswer = passed;
    journal->clear();
    ASSERT_TRUE(twoFactor(false).isSuccess());
    EXPECT_EQ(api->sentBearer, QStringLiteral("access-1"));
    EXPECT_EQ(api->sentCookie, QStringLiteral("PHPSESSID=abc"));
    // The order matches a direct sign-in with two differences: the cookie is not written again,
    // although this answer carries one, and the signed-in marker and the trust choice are written
    // at the end.
    EXPECT_EQ(*journal, (QStringList{
                            "api.2fa 123456",
                            "secure.write TOKEN_KEY",
                            "pref.set twoFaEnabled",
                            "pref.set authCompleted",
                            "api.me",
                            "pref.set user_preferences",
                            "pref.set pbx_domain_id",
                            "secure.write sip_config",
                            "secure.write real_time_configurations",
                            "pref.set login_info",
                            "pref.set trust_device_preferences",
                        }));
    EXPECT_FALSE(repo->hasPendingSignIn());
    // The token stored is that of the code check, not the held access-1 that was sent as bearer.
    EXPECT_EQ(tokens->getSavedToken()->token, QStringLiteral("access-2"));
    EXPECT_TRUE(pref(QStringLiteral("login_info")).toBool());
    EXPECT_FALSE(repo->getTrustDeviceInfo());
    EXPECT_EQ(repo->getSIPConfig()->extension, QStringLiteral("1001"));
}

TEST_F(TwoFactorTest, UnfinishedSignInDoesNotSurviveARestart)
{
    api->loginAnswer = signInAnswer(true, false);
    ASSERT_TRUE(login().isSuccess());
    // The held sign-in is kept in the repository object alone, so a new repository over the same
    // stores knows nothing of it. The user has to sign in again.
    buildRepository();
    EXPECT_FALSE(repo->currentStoredToken().value().has_value());
    EXPECT_FALSE(repo->getSIPConfig().has_value());
    EXPECT_FALSE(repo->hasPendingSignIn());
}

struct TrustCase {
    const char* name;
    bool trustDevice;
    bool requestSucceeds;
    // Whether the trust request goes out depends on the user's choice alone, not on how the
    // service would answer it.
    bool requestSent;
    bool trustedAfter;
};

void PrintTo(const TrustCase& c, std::ostream* os) { *os << c.name; }

class TrustDeviceTest : public UserRepositoryFixture, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(TrustDeviceTest, CodeCheckSucceedsWhateverTheTrustRequestDoes)
{
    const TrustCase& c = GetParam();
    // Seeds the opposite of the expected outcome, so a value left untouched cannot pass. For
    // trust_refused the device starts as trusted and must end as not trusted.
    users->saveTrustInDevice(!c.trustedAfter);
    api->loginAnswer = signInAnswer(true, false);
    ASSERT_TRUE(login().isSuccess());
    api->twoFactorAnswer = signInAnswer(true, true, QStringLiteral("access-2"));
    api->trustedDeviceOk = c.requestSucceeds;
    ASSERT_TRUE(twoFactor(c.trustDevice).isSuccess());
    EXPECT_EQ(journal->contains(QStringLiteral("api.trustDevice")), c.requestSent);
    EXPECT_EQ(repo->getTrustDeviceInfo(), c.trustedAfter);
}

// In trust_refused the request is sent and refused, the device counts as not trusted and the code
// check still succeeds. In not_trusted the service would have accepted, but no request is sent.
INSTANTIATE_TEST_SUITE_P(Cases, TrustDeviceTest,
                         ::testing::Values(TrustCase{"trust_accepted", true, true, true, true},
                                           TrustCase{"trust_refused", true, false, true, false},
                                           TrustCase{"not_trusted", false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwoFactorTest, LoginInfoOfTheStoredUser)
{
    // No user is stored yet, which reads as a second factor that is off. It is a normal answer,
    // unlike the empty one for a damaged record at the end.
    EXPECT_EQ(repo->getTwoFactorLoginInfo(), (QVariantMap{{"twoFactorEnable", false}}));
    // Right after a sign-in: the sign-in form lacks the flag, the full user has it.
    signedIn();
    EXPECT_EQ(repo->getTwoFactorLoginInfo(), (QVariantMap{{"twoFactorEnable", true}}));
    // Text that is not JSON stands for a damaged record: the answer is empty rather than false, so
    // callers can tell unknown from off.
    prefs->values.insert(QStringLiteral("user_preferences"), QStringLiteral("not json"));
    EXPECT_EQ(repo->getTwoFactorLoginInfo(), std::nullopt);
}

// Start-up --------------------------------------------------------------------------------

using StartUpTest = UserRepositoryFixture;

TEST_F(StartUpTest, OfflineRefreshAnswersTheStoredTokenWithoutARequest)
{
    signedIn();
    // With no network the stored token is good enough. The journal holds the network check alone,
    // so neither a domain request nor a write took place.
    network->status = NetworkStatus::none;
    const auto result = await<std::optional<Token>>([&](auto done) { repo->refreshTokenInfo(done); });
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value()->token, QStringLiteral("access-1"));
    EXPECT_EQ(*journal, QStringList{"net.check"});
    // Answers true although no request was sent: being offline does not count as a refused
    // session.
    EXPECT_TRUE(awaitBool([&](auto a) { repo->refreshSecurityToken(a); }));
    EXPECT_FALSE(journal->contains(QStringLiteral("api.refresh")));
}

TEST_F(StartUpTest, OnlineWithoutDomainAnswersNoToken)
{
    // Nobody has signed in, so no domain is stored. That is a success holding no token, not an
    // error, and it ends before any request to the service.
    const auto result = await<std::optional<Token>>([&](auto done) { repo->refreshTokenInfo(done); });
    ASSERT_TRUE(result.isSuccess());
    EXPECT_FALSE(result.value().has_value());
    EXPECT_EQ(*journal, QStringList{"net.check"});
}

TEST_F(StartUpTest, OnlineEntersTheStoredDomainAgain)
{
    signedIn();
    // Drops the full user held in memory, which is why api.me appears among the steps below. A
    // domain change within one session, tested further down, goes without it.
    buildRepository();  // a restart: the full user is fetched again
    api->changeDomainAnswer = domainAnswer(kDomainA, QStringLiteral("access-r"));
    const auto result = await<std::optional<Token>>([&](auto done) { repo->refreshTokenInfo(done); });
    ASSERT_TRUE(result.isSuccess()) << result.getError().describe().toStdString();
    EXPECT_EQ(result.value()->token, QStringLiteral("access-r"));
    // The new token is stored before the user is fetched and the rest written. Access is computed
    // after the new user is stored, and SIP registers last, once the new account is in place.
    EXPECT_EQ(*journal, (QStringList{
                            "net.check",
                            "api.changeDomain domain-a",
                            "secure.write TOKEN_KEY",
                            "api.me",
                            "pref.set user_preferences",
                            "secure.write sip_config",
                            "pref.set pbx_domain_id",
                            "secure.write real_time_configurations",
                            "access.compute",
                            "sip.register",
                        }));
    EXPECT_EQ(repo->currentUser().value().roles, QStringList{"ROLE_DOMAIN_FAX"});
    EXPECT_EQ(repo->currentUser().value().fullName(), QStringLiteral("Ana Ruiz"));
    // Access follows the new roles: ROLE_DOMAIN_FAX replaced the call and texting roles of the
    // sign-in, so fax access appears and call access is gone.
    EXPECT_TRUE(access->hasFaxAccess());
    EXPECT_FALSE(access->hasCallAccess());
}

// The session check also runs while signed in (the hub refused its token): a
// domain change that lands while it is asked stands, and the answer for the
// domain left is not stored over it.
TEST_F(StartUpTest, AnAnswerForTheDomainLeftIsNotStored)
{
    signedIn();
    api->changeDomainAnswer = domainAnswer(kDomainA, QStringLiteral("access-r"));
    // Runs while the request for domain-a is being answered and moves the stored domain to
    // domain-b, as a domain change in between would.
    api->whileChangeDomainAnswers = [&] { users->saveCurrentDomain(kDomainB); };
    const auto result = await<std::optional<Token>>([&](auto done) { repo->refreshTokenInfo(done); });
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(users->getCurrentDomain(), kDomainB);
    // The answer was valid but came for the wrong domain, so the check has to happen before the
    // first write. Otherwise the token of domain-a would be stored next to domain-b.
    EXPECT_FALSE(journal->contains(QStringLiteral("secure.write TOKEN_KEY")));
    EXPECT_FALSE(journal->contains(QStringLiteral("sip.register")));
}

TEST_F(StartUpTest, RegisteredSipIsLeftAlone)
{
    signedIn();
    // The single difference from the test before last in the SIP step: with a registration
    // standing, the refresh succeeds without asking for another.
    sip->registered = true;
    api->changeDomainAnswer = domainAnswer(kDomainA);
    ASSERT_TRUE((await<std::optional<Token>>([&](auto done) { repo->refreshTokenInfo(done); })).isSuccess());
    EXPECT_FALSE(journal->contains(QStringLiteral("sip.register")));
}

TEST_F(StartUpTest, SecurityTokenRefreshFailureAnswersFalse)
{
    signedIn();
    // The refusal is not remembered: once the service accepts again, the next call on the same
    // repository answers true.
    api->refreshOk = false;
    EXPECT_FALSE(awaitBool([&](auto a) { repo->refreshSecurityToken(a); }));
    api->refreshOk = true;
    EXPECT_TRUE(awaitBool([&](auto a) { repo->refreshSecurityToken(a); }));
}

// Domain change ---------------------------------------------------------------------------

using DomainChangeTest = UserRepositoryFixture;

TEST_F(DomainChangeTest, StepsInOrderAndTheOldDomainsListsAndRecordsGo)
{
    signedIn();
    prefs->values.insert(QStringLiteral("DEVICE_TOKEN"), QStringLiteral("push-1"));
    insertRow(QStringLiteral("callTable"), QStringLiteral("dataId, definition"), {"c1", "{}"});
    insertRow(QStringLiteral("extensionTable"), QStringLiteral("dataId, definition"), {"e1", "{}"});
    insertRow(QStringLiteral("AudioCache"), QStringLiteral("fileId, fileUri"), {"c1", "/tmp/c1.mp3"});
    insertRow(QStringLiteral("DestinationSettings"), QStringLiteral("destinationId, phoneNumber, type"),
              {"d1", "3055550100", "voice_default_settings"});
    insertRow(QStringLiteral("SimPhoneNumber"), QStringLiteral("phoneNumber, verify"), {"+13055550100", 1});
    api->changeDomainAnswer = domainAnswer(kDomainB);

    const Result<bool> result = changeDomain(kDomainB);
    ASSERT_TRUE(result.isSuccess()) << result.getError().describe().toStdString();
    // The old registrations end before the request, since they belong to the domain being left.
    // Caches are emptied only after the service has answered, and the new SIP account is
    // registered last. There is no api.me: the full user from the sign-in is still in memory.
    EXPECT_EQ(*journal, (QStringList{
                            "push.unregister push-1",
                            "sip.unregister",
                            "api.changeDomain domain-b",
                            "calls.cleanCache",
                            "messages.cleanCache",
                            "fax.cleanCache",
                            "billing.cleanCache",
                            "secure.write TOKEN_KEY",
                            "pref.set user_preferences",
                            "pref.set pbx_domain_id",
                            "secure.write sip_config",
                            "secure.write real_time_configurations",
                            "rt.changeDomain",
                            "pref.remove DEVICE_TOKEN",
                            "sip.register",
                        }));
    EXPECT_EQ(repo->getCurrentDomain().value(), kDomainB);
    EXPECT_EQ(repo->currentUser().value().roles, QStringList{"ROLE_DOMAIN_FAX"});
    // Extension 2001 and hub-token-b occur in domainAnswer() alone, so the old domain's SIP
    // account and hub token were truly replaced.
    EXPECT_EQ(repo->getSIPConfig()->extension, QStringLiteral("2001"));
    EXPECT_EQ(users->getRealTimeConfiguration()->token, QStringLiteral("hub-token-b"));
    EXPECT_EQ(rows(QStringLiteral("callTable")), 0);
    EXPECT_EQ(rows(QStringLiteral("extensionTable")), 0);
    // The default business number and played recordings are the domain's;
    // the mobile number is the person's.
    EXPECT_EQ(rows(QStringLiteral("AudioCache")), 0);
    EXPECT_EQ(rows(QStringLiteral("DestinationSettings")), 0);
    EXPECT_EQ(rows(QStringLiteral("SimPhoneNumber")), 1);
}

// A change the service refused leaves everything held as it was: the lists
// in memory too (their caches are emptied only once the service moved).
TEST_F(DomainChangeTest, RefusedChangeKeepsTheStoredSignInAndTheLists)
{
    signedIn();
    insertRow(QStringLiteral("callTable"), QStringLiteral("dataId, definition"), {"c1", "{}"});
    insertRow(QStringLiteral("DestinationSettings"), QStringLiteral("destinationId, phoneNumber, type"),
              {"d1", "3055550100", "voice_default_settings"});
    // An empty answer makes the fake refuse the change.
    api->changeDomainAnswer.reset();
    ASSERT_TRUE(changeDomain(kDomainB).isError());
    // The journal ends at the request: no cache was emptied and neither token nor user was
    // written. The checks below confirm it for the stored domain, the token and the rows in the
    // database.
    EXPECT_EQ(*journal, (QStringList{"push.unregister <none>", "sip.unregister", "api.changeDomain domain-b"}));
    EXPECT_EQ(repo->getCurrentDomain().value(), kDomainA);
    EXPECT_EQ(tokens->getSavedToken()->token, QStringLiteral("access-1"));
    EXPECT_EQ(rows(QStringLiteral("callTable")), 1);
    EXPECT_EQ(rows(QStringLiteral("DestinationSettings")), 1);
}

// Sign-out --------------------------------------------------------------------------------

using SignOutTest = UserRepositoryFixture;

TEST_F(SignOutTest, CredentialsGoFirstAndTheAccountsCachedListsAndRecordsGo)
{
    signedIn();
    users->saveTrustInDevice(true);
    store->write(SecureStore::kSipCachedPassword, QStringLiteral("cached"));
    store->write(SecureStore::kBiometricInfo, QStringLiteral("{\"id\":\"b\"}"));
    prefs->values.insert(QStringLiteral("DEVICE_TOKEN"), QStringLiteral("push-1"));
    prefs->values.insert(QStringLiteral("messageLengthKey"), 480);
    prefs->values.insert(QStringLiteral("sip_call"), true);
    // Goes through the list that the DAO publishes, so a table added there is covered without a
    // change here. The same list is used to check that the tables are empty.
    for (const QString& table : BaseDAO::accountListTables())
        insertRow(table, QStringLiteral("dataId"), {QStringLiteral("row-of-ana")});
    insertRow(QStringLiteral("AudioCache"), QStringLiteral("fileId, fileUri"), {"c1", "/tmp/c1.mp3"});
    insertRow(QStringLiteral("SimPhoneNumber"), QStringLiteral("phoneNumber, verify"), {"+13055550100", 1});
    insertRow(QStringLiteral("DestinationSettings"), QStringLiteral("destinationId, phoneNumber, type"),
              {"d1", "3055550100", "voice_default_settings"});
    prefs->values.insert(QStringLiteral("extensionDetails"), QStringLiteral("{\"extension\":\"1001\"}"));
    // Grants access first, so that the missing access after the sign-out proves something. This
    // call writes to the journal too, hence the clearing below.
    access->determinateAppAccess();
    ASSERT_TRUE(access->hasCallAccess());
    journal->clear();

    const Result<bool> result = logOut();
    ASSERT_TRUE(result.isSuccess()) << result.getError().describe().toStdString();
    // Only the push removal comes before the token. From then on the user is signed out, whatever
    // happens in the later steps. Access is computed last, when the user and its roles are gone.
    EXPECT_EQ(*journal, (QStringList{
                            "push.unregister push-1",
                            "secure.remove TOKEN_KEY",
                            "pref.remove user_preferences",
                            "secure.remove sip_config",
                            "secure.remove real_time_configurations",
                            "rt.stop",
                            "calls.cleanCache",
                            "messages.cleanCache",
                            "fax.cleanCache",
                            "billing.cleanCache",
                            "messages.forgetDrafts",
                            "pref.remove extensionDetails",
                            "sip.unregister",
                            "pref.remove DEVICE_TOKEN",
                            "secure.remove sip_cached_password",
                            "secure.remove twoFactorCookie",
                            "pref.set login_info",
                            "access.compute",
                        }));
    // Removed.
    EXPECT_EQ(repo->currentUser().getError().text(), QStringLiteral("No User"));
    // The two second-factor flags survive the sign-out, as checked below; the missing token alone
    // is enough to make this empty.
    EXPECT_FALSE(repo->currentStoredToken().value().has_value());
    EXPECT_FALSE(repo->getSIPConfig().has_value());
    EXPECT_FALSE(users->getRealTimeConfiguration().has_value());
    EXPECT_FALSE(pref(QStringLiteral("login_info")).toBool());
    for (const QString& table : BaseDAO::accountListTables()) EXPECT_EQ(rows(table), 0) << table.toStdString();
    EXPECT_FALSE(access->hasCallAccess());
    EXPECT_FALSE(access->hasTextingAccess());
    // Kept.
    EXPECT_EQ(repo->getCurrentDomain().value(), kDomainA);
    // The remembered domain, the trust in the device, the message length, the call switch and the
    // biometric entry are not part of what a sign-out removes, so they are still there for the
    // next sign-in.
    EXPECT_TRUE(repo->getTrustDeviceInfo());
    EXPECT_TRUE(prefHas(QStringLiteral("twoFaEnabled")));
    EXPECT_TRUE(prefHas(QStringLiteral("authCompleted")));
    EXPECT_EQ(tokens->getMsgLength(), 480);
    EXPECT_TRUE(pref(QStringLiteral("sip_call")).toBool());
    EXPECT_TRUE(secureHas(SecureStore::kBiometricInfo));
    // The account's own records go too: the next account inherits none.
    for (const QString& table : AccountRecords::domainTables() + AccountRecords::personTables())
        EXPECT_EQ(rows(table), 0) << table.toStdString();
    EXPECT_FALSE(prefHas(QStringLiteral("extensionDetails")));
}

TEST_F(SignOutTest, ForcedSignOutSendsNoPushTokenRemoval)
{
    signedIn();
    prefs->values.insert(QStringLiteral("DEVICE_TOKEN"), QStringLiteral("push-1"));
    ASSERT_TRUE(logOut(false).isSuccess());
    // The journal is joined because the entry ends with the token; contains() on the list itself
    // would only match a complete entry.
    EXPECT_FALSE(journal->join('\n').contains(QStringLiteral("push.unregister")));
    EXPECT_EQ(journal->first(), QStringLiteral("secure.remove TOKEN_KEY"));
    // Only the request to the service is left out; the stored push token goes in a forced sign-out
    // as well.
    EXPECT_FALSE(prefHas(QStringLiteral("DEVICE_TOKEN")));
}

TEST_F(SignOutTest, AFailingStepStopsNoOtherAndIsReported)
{
    signedIn();
    // The cache database cannot be opened (its folder is a file) and SIP fails.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    // Opening for writing creates the file. With a file where the folder should be, the database
    // has no place to open.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    db = std::make_shared<BaseDAOImpl>(blocker.fileName());
    sip->failUnregister = true;
    // Needed after replacing `db`, which the repository received as a pointer. The sign-in made
    // before lives in the stores and carries over.
    buildRepository();
    const Result<bool> result = logOut();
    ASSERT_TRUE(result.isError());
    // The SIP step runs although the database steps before it have failed.
    EXPECT_TRUE(journal->contains(QStringLiteral("sip.unregister")));
    // The lists, the account's records (both in that database) and SIP.
    EXPECT_EQ(logger->errors.size(), 3) << logger->errors.join('\n').toStdString();
    // Everything after the failing step still ran.
    EXPECT_FALSE(repo->currentStoredToken().value().has_value());
    EXPECT_FALSE(secureHas(QStringLiteral("twoFactorCookie")));
    EXPECT_FALSE(pref(QStringLiteral("login_info")).toBool());
    EXPECT_TRUE(journal->contains(QStringLiteral("access.compute")));
}

// Once the token is gone the user is signed out whatever else failed: the
// answer names what was left, a mark stays for the next start, and the next
// start (the fault gone) removes it and the mark.
TEST_F(SignOutTest, WhatAFailedStepLeftIsNamedAndRemovedAtTheNextStart)
{
    using Leftover = UnfinishedSignOut::Leftover;
    // `fault` breaks one store after the sign-in, `lift` repairs it before the next start, and
    // `left` is what the answer has to name, in this order.
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::function<void()> lift;
        QList<Leftover> left;
        // What the next start must have removed.
        std::function<bool()> removed;
    };
    const QString blockedFolder = dir.filePath(QStringLiteral("blocked"));
    const Case cases[] = {
        {"the account's own extension cannot be forgotten",
         [this] { prefs->refusedRemovals = {QStringLiteral("extensionDetails")}; },
         [this] { prefs->refusedRemovals.clear(); }, {Leftover::accountFiles},
         [this] { return !prefHas(QStringLiteral("extensionDetails")); }},
        {"the stored user cannot be removed",
         [this] { prefs->refusedRemovals = {QStringLiteral("user_preferences")}; },
         [this] { prefs->refusedRemovals.clear(); }, {Leftover::savedAccount},
         [this] { return !prefHas(QStringLiteral("user_preferences")); }},
        {"the cache database cannot be opened",
         [this, blockedFolder] {
             // The local file object closes the file when it goes out of scope; the file itself
             // stays and blocks the folder until it is removed at the end of the pass.
             QFile blocker(blockedFolder);
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
             db = std::make_shared<BaseDAOImpl>(blockedFolder);
             buildRepository();
         },
         [this] {
             // Goes back to the database in `dir`, where the row planted before the fault still
             // is. That row is what the next start has to remove.
             db = std::make_shared<BaseDAOImpl>(dir.path());
             buildRepository();
         },
         {Leftover::offlineLists, Leftover::accountFiles},
         [this] { return rows(QStringLiteral("SimPhoneNumber")) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case leaves other objects behind, so each pass starts again from the usual
        // database and a new repository.
        db = std::make_shared<BaseDAOImpl>(dir.path());
        buildRepository();
        signedIn();
        // One record sits in the database and one in the preferences, so a fault in either place
        // has something to leave behind.
        insertRow(QStringLiteral("SimPhoneNumber"), QStringLiteral("phoneNumber, verify"), {"+13055550100", 1});
        prefs->values.insert(QStringLiteral("extensionDetails"), QStringLiteral("{\"extension\":\"1001\"}"));
        c.fault();

        const Result<bool> result = logOut();
        ASSERT_TRUE(result.isError());
        // Null when the error is of another kind, which is how a caller tells an unfinished
        // sign-out from a failed one.
        const auto* unfinished = result.getError().as<UnfinishedSignOut>();
        ASSERT_NE(unfinished, nullptr) << result.getError().describe().toStdString();
        // A database that cannot be opened leaves two things, the cached lists and the account's
        // records, because both are stored there. The preference faults leave one each.
        EXPECT_EQ(unfinished->leftovers(), c.left);
        EXPECT_FALSE(repo->currentStoredToken().value().has_value());
        // The mark is what lets a later start know that there is still something to remove.
        EXPECT_TRUE(pref(AccountRecords::kSignOutUnfinishedKey()).toBool());

        c.lift();
        EXPECT_TRUE(repo->finishSignOut());
        EXPECT_TRUE(c.removed());
        EXPECT_FALSE(prefHas(AccountRecords::kSignOutUnfinishedKey()));
        // Can be repeated: with the mark gone the second call finds nothing to do and still
        // answers true.
        EXPECT_TRUE(repo->finishSignOut()) << "nothing left to do";
        QFile::remove(blockedFolder);
    }
}

// What a sign-out left goes before anyone signs in again in the same run,
// whether or not its mark for the next start could be written; the answer
// says which. While it cannot go, no one signs in and the user is told why.
TEST_F(SignOutTest, WhatASignOutLeftGoesBeforeTheNextSignIn)
{
    struct Case {
        const char* name;
        bool markWritable;
    };
    for (const Case& c : {Case{"the mark is written", true}, Case{"the mark cannot be written", false}}) {
        SCOPED_TRACE(c.name);
        // Clears what the previous pass stored, so a mark or a signed-in marker from it cannot
        // influence this one.
        prefs->values.clear();
        signedIn();
        // The push token of this account cannot be forgotten.
        prefs->values.insert(QStringLiteral("DEVICE_TOKEN"), QStringLiteral("push-of-ana"));
        // Set only after the sign-in, so the fault hits the sign-out alone.
        prefs->refusedRemovals = {QStringLiteral("DEVICE_TOKEN")};
        // Refuses just the mark; other preference writes go on working. The sign-out then has no
        // way of telling the next start.
        if (!c.markWritable) prefs->refusedWrites = {AccountRecords::kSignOutUnfinishedKey()};

        const Result<bool> out = logOut();
        ASSERT_TRUE(out.isError());
        const auto* unfinished = out.getError().as<UnfinishedSignOut>();
        ASSERT_NE(unfinished, nullptr) << out.getError().describe().toStdString();
        EXPECT_EQ(unfinished->leftovers(), QList<UnfinishedSignOut::Leftover>{UnfinishedSignOut::Leftover::savedAccount});
        // Tells whether the mark could be written, and so whether a later start will know of the
        // leftovers.
        EXPECT_EQ(unfinished->noted(), c.markWritable);
        EXPECT_EQ(prefHas(AccountRecords::kSignOutUnfinishedKey()), c.markWritable);

        // Still there: the next sign-in is refused, and nothing is sent.
        journal->clear();
        api->loginAnswer = signInAnswer(false, true, QStringLiteral("access-of-bea"));
        // In the second pass no mark is stored, so the repository itself has to remember that
        // something was left. The refusal comes before the request, so the service never sees this
        // attempt.
        const Result<LoginModel> refused = login();
        ASSERT_TRUE(refused.isError());
        EXPECT_EQ(refused.getError().text(), CustomLocalizationsDelegate::stringsBase->signInLeftoversRemain());
        EXPECT_FALSE(journal->join('\n').contains(QStringLiteral("api.login"))) << journal->join('\n').toStdString();
        EXPECT_FALSE(repo->currentStoredToken().value().has_value());

        // Gone first, then the sign-in.
        prefs->refusedRemovals.clear();
        prefs->refusedWrites.clear();
        journal->clear();
        ASSERT_TRUE(login().isSuccess());
        const qsizetype removed = journal->indexOf(QStringLiteral("pref.remove DEVICE_TOKEN"));
        // indexOf() gives -1 for a missing entry, which would pass the comparison below; this
        // makes sure that the removal took place at all.
        ASSERT_GE(removed, 0) << journal->join('\n').toStdString();
        EXPECT_LT(removed, journal->indexOf(QStringLiteral("api.login ana@example.test")));
        EXPECT_FALSE(prefHas(AccountRecords::kSignOutUnfinishedKey()));
        journal->clear();
        // Signing in once more must not repeat the cleanup, so the push token key may not appear
        // in the journal again.
        ASSERT_TRUE(login().isSuccess());
        EXPECT_FALSE(journal->join('\n').contains(QStringLiteral("DEVICE_TOKEN"))) << "nothing left to remove";
        ASSERT_TRUE(logOut().isSuccess());
    }
}

// A token that cannot be removed (an older copy the preference store keeps
// and cannot forget) leaves the user signed in: a plain error, and no mark
// for the next start.
TEST_F(SignOutTest, ATokenThatStaysIsAFailedSignOut)
{
    signedIn();
    // Puts a copy of the token under the same key in the preferences, next to the one in the
    // secure store, and then refuses to let that copy be removed.
    prefs->values.insert(QStringLiteral("TOKEN_KEY"), backend->items.value(QStringLiteral("TOKEN_KEY")));
    prefs->refusedRemovals = {QStringLiteral("TOKEN_KEY")};
    const Result<bool> result = logOut();
    ASSERT_TRUE(result.isError());
    // An unfinished sign-out means that the user is out and something remains. Here the token
    // remains, so the error must be of a different kind and no mark may be written.
    EXPECT_EQ(result.getError().as<UnfinishedSignOut>(), nullptr) << result.getError().describe().toStdString();
    EXPECT_TRUE(prefHas(QStringLiteral("TOKEN_KEY")));
    EXPECT_FALSE(prefHas(AccountRecords::kSignOutUnfinishedKey()));
}

// The mark of an unfinished sign-out is not acted upon once someone signed
// in again; a clean sign-out clears it.
TEST_F(SignOutTest, ASignInSinceKeepsItsRecordsAndACleanSignOutClearsTheMark)
{
    signedIn();
    // A mark left over while someone is signed in. Acting on it would remove the records of the
    // present session, so finishSignOut() answers true and leaves them alone.
    prefs->values.insert(AccountRecords::kSignOutUnfinishedKey(), true);
    prefs->values.insert(QStringLiteral("extensionDetails"), QStringLiteral("{\"extension\":\"1001\"}"));
    EXPECT_TRUE(repo->finishSignOut());
    EXPECT_TRUE(prefHas(QStringLiteral("extensionDetails")));
    EXPECT_TRUE(repo->currentUser().isSuccess());
    // A complete sign-out removes the records itself, so the old mark has nothing left to stand
    // for and goes with them.
    ASSERT_TRUE(logOut().isSuccess());
    EXPECT_FALSE(prefHas(AccountRecords::kSignOutUnfinishedKey()));
}

TEST_F(SignOutTest, WithoutCallManagerTheSipStepsAreSkipped)
{
    signedIn();
    // Takes effect without a rebuild, since the repository asks for the manager through a
    // function. Both calls must cope with null and still succeed.
    sip.reset();
    api->changeDomainAnswer = domainAnswer(kDomainB);
    EXPECT_TRUE(changeDomain(kDomainB).isSuccess());
    EXPECT_TRUE(logOut().isSuccess());
    EXPECT_FALSE(journal->join('\n').contains(QStringLiteral("sip.")));
}

TEST_F(SignOutTest, NextSignInFetchesItsOwnFullUser)
{
    signedIn();
    ASSERT_TRUE(logOut().isSuccess());
    User other = fullUser();
    // Same id as before but another name, so a full user kept from the first session would be
    // noticed.
    other.name = QStringLiteral("Bea");
    api->fullUser = other;
    api->loginAnswer = signInAnswer(false, true, QStringLiteral("access-9"));
    journal->clear();
    ASSERT_TRUE(login().isSuccess());
    // The full user held in memory has to go with the sign-out; otherwise the fetch would be
    // skipped and the name would still be Ana.
    EXPECT_TRUE(journal->contains(QStringLiteral("api.me")));
    EXPECT_EQ(repo->currentUser().value().name, QStringLiteral("Bea"));
}

// Security --------------------------------------------------------------------------------

using SecurityTest = UserRepositoryFixture;

TEST_F(SecurityTest, PasswordCheckAnswersFalseOnAnyFailure)
{
    EXPECT_TRUE(awaitBool([&](auto a) { repo->passwordCheck("pw", a); }));
    api->passwordAccepted = false;
    // The callback carries a bare bool, so a refused password reaches the caller as false and not
    // as an error.
    EXPECT_FALSE(awaitBool([&](auto a) { repo->passwordCheck("pw", a); }));
}

TEST_F(SecurityTest, PushNotificationsSwitches)
{
    prefs->values.insert(QStringLiteral("DEVICE_TOKEN"), QStringLiteral("push-1"));
    EXPECT_FALSE(awaitBool([&](auto a) { repo->enableFCMNotification(a); }));
    EXPECT_TRUE(awaitBool([&](auto a) { repo->disableFCMNotification(a); }));
    // Covers both calls: enabling answered false and left no entry, while disabling first
    // unregisters the token with the service and then forgets it. The order matters, since the
    // token is needed to name it in the request.
    EXPECT_EQ(*journal, (QStringList{"push.unregister push-1", "pref.remove DEVICE_TOKEN"}));
}

} // namespace
