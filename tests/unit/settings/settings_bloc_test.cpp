#include "ui/common/sign_out_notice.h"
#include "settings_fakes.h"

#include "support/child_test.h"
#include "support/current_strings.h"
#include "ui/settings/settings_bloc.h"
#include "ui/settings/settings_entry_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

Destination voiceNumber(const QString& uuid, const QString& number, std::optional<QString> forwarding,
                        std::optional<QString> forwardTo)
{
    Destination d{uuid, number};
    d.destinationForwardingStatus = std::move(forwarding);
    d.ringGroupForwardDestination = std::move(forwardTo);
    return d;
}

Domain domainOf(const QString& uuid, const QString& name, std::optional<QString> description = std::nullopt)
{
    Domain d;
    d.domainUuid = uuid;
    d.domainName = name;
    d.domainDescription = std::move(description);
    return d;
}

// Memory for a controller that, once the controller is destroyed, is filled
// with a pattern and kept until release(): a listener or an answer that
// still reaches the gone controller reads the pattern as a pointer and ends
// the process there, instead of reading whatever the heap put in its place.
struct PoisonedOnFree {
    static std::vector<std::pair<void*, std::size_t>>& kept()
    {
        static std::vector<std::pair<void*, std::size_t>> blocks;
        return blocks;
    }
    static void release()
    {
        for (const auto& [block, size] : kept()) ::operator delete(block, size);
        kept().clear();
    }
};

template <class T>
struct PoisoningAllocator {
    using value_type = T;
    PoisoningAllocator() = default;
    template <class U>
    PoisoningAllocator(const PoisoningAllocator<U>&)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n)
    {
        std::memset(static_cast<void*>(block), 0xA5, n * sizeof(T));
        PoisonedOnFree::kept().emplace_back(block, n * sizeof(T));
    }
    template <class U>
    bool operator==(const PoisoningAllocator<U>&) const
    {
        return true;
    }
};

// A controller over `n` whose memory is poisoned once it is gone.
std::shared_ptr<SettingsBloC> poisonedOnFreeBloc(SettingsNeighbours& n)
{
    auto sip = n.sip;
    return std::allocate_shared<SettingsBloC>(PoisoningAllocator<SettingsBloC>(), n.users, n.calls, n.logger, n.roles,
                                              n.configs, n.billing, n.permissions, n.contacts, n.dndSwitch(),
                                              [sip]() -> std::shared_ptr<SipCallManager> { return sip; });
}

// Poisons `bloc`, closed and still held (as its page holds it until the
// page is destroyed), in place: whatever still reaches it reads the pattern
// and ends the process there. It is kept, never destroyed, for the rest of
// the process.
void poisonHeld(std::shared_ptr<SettingsBloC> bloc)
{
    // What the controller pointed to stays reachable through a copy of its
    // words, so a leak check at the end of the process does not count it.
    static auto* const words = new std::vector<std::vector<std::uintptr_t>>();
    std::vector<std::uintptr_t>& copy = words->emplace_back(sizeof(SettingsBloC) / sizeof(std::uintptr_t));
    std::memcpy(copy.data(), static_cast<const void*>(bloc.get()), copy.size() * sizeof(std::uintptr_t));
    std::memset(static_cast<void*>(bloc.get()), 0xA5, sizeof(SettingsBloC));
    static auto* const held = new std::vector<std::shared_ptr<SettingsBloC>>();
    held->push_back(std::move(bloc));
}

// Runs the child test `name` (see support/child_test.h): it must end
// normally and pass.
void expectChildPasses(const QString& name)
{
    const ChildTestRun run = runChildTest(name);
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit) << "the gone controller was reached:\n" << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
}

class SettingsBlocTest : public ::testing::Test {
protected:
    SettingsNeighbours n;
    std::shared_ptr<SettingsBloC> bloc;

    void SetUp() override
    {
        auto sip = n.sip;
        bloc = std::make_shared<SettingsBloC>(n.users, n.calls, n.logger, n.roles, n.configs, n.billing,
                                              n.permissions, n.contacts, n.dndSwitch(),
                                              [sip]() -> std::shared_ptr<SipCallManager> { return sip; });
    }
    void TearDown() override { bloc->dispose(); }

    std::optional<QString> lastError() const { return bloc->errorMessageStream().valueOrNull().value_or(std::nullopt); }
};

// What each role set asks for: nothing behind a missing flag is requested.
TEST_F(SettingsBlocTest, LoadsOnlyWhatTheRolesAllow)
{
    struct Case {
        const char* name;
        bool call, texting, admin;
        std::vector<QString> asked;
    };
    const std::vector<Case> cases = {
        {"no role", false, false, false, {}},
        {"call", true, false, false, {"voice destinations"}},
        {"texting", false, true, false, {"message numbers", "favourite"}},
        {"admin", false, false, true, {"balance"}},
        {"all", true, true, true, {"voice destinations", "message numbers", "favourite", "balance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        n.journal->clear();
        n.roles->call = c.call;
        n.roles->texting = c.texting;
        n.roles->admin = c.admin;
        bloc->checkPermissions();
        bloc->loadByAccess();
        EXPECT_EQ(std::vector<QString>(n.journal->begin(), n.journal->end()), c.asked);
        EXPECT_EQ(bloc->sipCallConfigStream().value(), c.call ? 1 : 0) << "the mode is read only with the call role";
        bloc->sipCallConfigStream().add(0);
    }
    EXPECT_EQ(n.roles->computations, int(cases.size()));
}

// The calling mode follows the one precedence every part uses: cellular
// wins when both switches are on; neither stored means cellular.
TEST_F(SettingsBlocTest, CallingModeFollowsTheSharedPrecedence)
{
    const struct {
        bool voip, cellular;
        int mode;
    } cases[] = {{true, false, 1}, {false, true, 2}, {true, true, 2}, {false, false, 0}};
    for (const auto& c : cases) {
        n.configs->voip = c.voip;
        n.configs->cellular = c.cellular;
        bloc->getValueCellularMode();
        EXPECT_EQ(bloc->sipCallConfigStream().value(), c.mode) << c.voip << c.cellular;
        EXPECT_EQ(ConfigsRepository::callModeOf(c.voip, c.cellular), c.mode);
    }
}

TEST_F(SettingsBlocTest, ForwardingSummaryTakesOnlyExactTrue)
{
    const QList<Destination> list = {
        voiceNumber("a", "+13055550100", QStringLiteral("true"), QStringLiteral("3055550111")),
        voiceNumber("b", "+13055550101", QStringLiteral("True"), QStringLiteral("3055550122")),
        voiceNumber("c", "+13055550102", std::nullopt, QStringLiteral("3055550133")),
        voiceNumber("d", "+13055550103", QStringLiteral("true"), std::nullopt),
        voiceNumber("e", "+13055550104", QStringLiteral("true"), QStringLiteral("3055550144")),
    };
    EXPECT_EQ(SettingsBloC::forwardingSummary(list), QStringLiteral("(305) 555-0111, , (305) 555-0144"));
    EXPECT_EQ(SettingsBloC::forwardingSummary({list[3], list[0]}), QStringLiteral("(305) 555-0111"))
        << "an empty number adds nothing while the summary is empty";
    EXPECT_EQ(SettingsBloC::forwardingSummary({list[1], list[2]}), QString());
}

TEST_F(SettingsBlocTest, ForwardingLoadPublishesNullFirstAndBlankOnFailure)
{
    std::vector<std::optional<QString>> seen;
    auto sub = bloc->numberToCallForwardingStream().listen([&](const std::optional<QString>& s) { seen.push_back(s); });
    n.calls->voice = Result<QList<Destination>>::success({});
    bloc->loadDestinationForCallForwarding();
    n.calls->voice = Result<QList<Destination>>::error(QStringLiteral("The service is down"));
    bloc->loadDestinationForCallForwarding();
    const std::vector<std::optional<QString>> expected = {std::nullopt, QString(), std::nullopt, QStringLiteral(" ")};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(lastError(), QStringLiteral("The service is down"));
    sub.cancel();
}

TEST_F(SettingsBlocTest, TextingNumberConfigAndItsPlaceholders)
{
    const Destination main{QStringLiteral("d-1"), QStringLiteral("+13055550100")};
    n.calls->messageNumbers = Result<QList<Destination>>::success({main});
    bloc->loadMessagesNumberConfig();
    ASSERT_TRUE(bloc->businessNumber());
    EXPECT_EQ(bloc->businessNumber()->selectedNumber, QStringLiteral(" ")) << "no favourite: a single blank";
    EXPECT_EQ(bloc->businessNumber()->destinations, QList<Destination>{main});

    n.calls->favourite = Result<std::optional<Destination>>::success(main);
    bloc->loadMessagesNumberConfig();
    EXPECT_EQ(bloc->businessNumber()->selectedNumber, QStringLiteral("+13055550100"));

    // The numbers cannot be read: no number, the reason said, and the entry
    // stops waiting.
    n.calls->messageNumbers = Result<QList<Destination>>::error(QStringLiteral("offline"));
    bloc->loadMessagesNumberConfig();
    EXPECT_FALSE(bloc->businessNumber()->selectedNumber);
    EXPECT_EQ(lastError(), QStringLiteral("offline"));
    EXPECT_TRUE(bloc->businessNumber()->unavailable);
    EXPECT_FALSE(SettingsEntryState::smsSettings(true, bloc->businessNumber()).loading);

    // The default number cannot be read: the same.
    n.calls->messageNumbers = Result<QList<Destination>>::success({main});
    n.calls->favourite = Result<std::optional<Destination>>::error(QStringLiteral("no default"));
    bloc->loadMessagesNumberConfig();
    EXPECT_EQ(lastError(), QStringLiteral("no default"));
    EXPECT_TRUE(bloc->businessNumber()->unavailable);
    EXPECT_FALSE(SettingsEntryState::smsSettings(true, bloc->businessNumber()).loading);

    // Asked again while the service answers: a spinner first, then the number.
    n.calls->favourite = Result<std::optional<Destination>>::success(main);
    n.calls->hold = false;
    std::vector<bool> loading;
    auto sub = bloc->businessNumberStream().listen([&](const BusinessNumberConfigRef& c) {
        loading.push_back(SettingsEntryState::smsSettings(true, c).loading);
    });
    loading.clear();
    bloc->loadMessagesNumberConfig();
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    EXPECT_FALSE(bloc->businessNumber()->unavailable);
}

TEST_F(SettingsBlocTest, BalanceShowsTheSpinnerFirstEveryTime)
{
    std::vector<std::optional<double>> seen;
    auto sub = bloc->balanceDueStream().listen([&](const std::optional<double>& b) { seen.push_back(b); });
    n.billing->balance = 12.5;
    bloc->getBalanceDue();
    bloc->getBalanceDue();
    const std::vector<std::optional<double>> expected = {std::nullopt, 12.5, std::nullopt, 12.5};
    EXPECT_EQ(seen, expected);
    sub.cancel();
}

// The switch's sequence: shown at once, announced, both preferences, push
// and message notifications, the registration's header, shown again.
TEST_F(SettingsBlocTest, DoNotDisturbRunsItsStepsInOrder)
{
    std::vector<bool> shown;
    std::vector<bool> announced;
    auto sub = bloc->noDisturbStream().listen([&](const bool& v) {
        shown.push_back(v);
        n.journal->append(QStringLiteral("shown %1").arg(v));
    });
    auto bus = n.globalStatus->dndChangedStream().listen([&](const bool& v) {
        announced.push_back(v);
        n.journal->append(QStringLiteral("announced %1").arg(v));
    });
    bloc->pushNoDisturb(true);
    bloc->pushNoDisturb(false);
    const QStringList expected = {
        "shown 1", "announced 1", "no_disturb 1", "real_dnd 1", "push off", "notification_sms 0", "X-DND 1", "shown 1",
        "shown 0", "announced 0", "no_disturb 0", "real_dnd 0", "push on", "notification_sms 1", "X-DND 0", "shown 0",
    };
    EXPECT_EQ(*n.journal, expected);
    EXPECT_FALSE(n.configs->noDisturb);
    sub.cancel();
    bus.cancel();
}

// A refused store: the switch, the bus, "real_dnd" and the header all show
// what is stored.
TEST_F(SettingsBlocTest, DoNotDisturbShowsTheStoredValueWhenTheStoreRefuses)
{
    n.configs->refuseNoDisturb = true;
    bloc->pushNoDisturb(true);
    EXPECT_FALSE(bloc->dnd());
    EXPECT_FALSE(n.globalStatus->dndChangedStream().value());
    EXPECT_FALSE(n.configs->realDnd);
    EXPECT_TRUE(n.journal->contains(QStringLiteral("X-DND 0")));
    EXPECT_FALSE(n.journal->contains(QStringLiteral("X-DND 1")));
}

// A refused store says why, once, and announces no stored value (the page's
// toast); a value stored is announced once.
TEST_F(SettingsBlocTest, DoNotDisturbRefusalIsSaidOnce)
{
    std::vector<bool> stored;
    std::vector<QString> errors;
    auto storedSub = bloc->noDisturbStoredStream().listen([&](const bool& v) { stored.push_back(v); });
    auto errorSub = bloc->errorMessageStream().listen([&](const std::optional<QString>& m) {
        if (m) errors.push_back(*m);
    });
    n.configs->refuseNoDisturb = true;
    bloc->pushNoDisturb(true);
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(errors, std::vector<QString>{s().settingNotSaved()});
    EXPECT_FALSE(bloc->dnd());

    n.configs->refuseNoDisturb = false;
    errors.clear();
    bloc->pushNoDisturb(true);
    EXPECT_EQ(stored, std::vector<bool>{true});
    EXPECT_TRUE(errors.empty());
}

// Do-not-disturb changed elsewhere (the notification settings' "Incoming
// Call" takes the same path) shows on this controller's switch, without
// counting as this page's own change.
TEST_F(SettingsBlocTest, DoNotDisturbChangedElsewhereShowsHere)
{
    bloc->getNoDisturbValue();
    ASSERT_FALSE(bloc->dnd());
    std::vector<bool> shown;
    std::vector<bool> stored;
    auto shownSub = bloc->noDisturbStream().listen([&](const bool& v) { shown.push_back(v); });
    auto storedSub = bloc->noDisturbStoredStream().listen([&](const bool& v) { stored.push_back(v); });
    shown.clear();

    auto elsewhere = n.dndSwitch();
    elsewhere->store(true);
    EXPECT_TRUE(bloc->dnd());
    elsewhere->store(false);
    EXPECT_FALSE(bloc->dnd());
    EXPECT_EQ(shown, (std::vector<bool>{true, false})) << "each change once";
    EXPECT_TRUE(stored.empty());

    // A controller made after the change starts from it.
    elsewhere->store(true);
    auto sip = n.sip;
    auto later = std::make_shared<SettingsBloC>(n.users, n.calls, n.logger, n.roles, n.configs, n.billing,
                                                n.permissions, n.contacts, n.dndSwitch(),
                                                [sip]() -> std::shared_ptr<SipCallManager> { return sip; });
    EXPECT_TRUE(later->dnd());
    later->dispose();

    // Once closed, changes no longer reach it, while it is still held and
    // once it is gone.
    expectChildPasses(QStringLiteral("SettingsBlocGoneChild.ADoNotDisturbChangeReachesNothingClosed"));
    expectChildPasses(QStringLiteral("SettingsBlocGoneChild.ADoNotDisturbChangeReachesNothing"));
}

TEST(SettingsBlocGoneChild, ADoNotDisturbChangeReachesNothingClosed)
{
    QUORVIX_CHILD_ONLY();
    SettingsNeighbours n;
    auto bloc = poisonedOnFreeBloc(n);
    bloc->getNoDisturbValue();
    bloc->dispose();
    poisonHeld(std::move(bloc));
    auto elsewhere = n.dndSwitch();
    elsewhere->store(true);
    elsewhere->store(false);
    EXPECT_FALSE(n.globalStatus->dndChangedStream().value());
}

TEST(SettingsBlocGoneChild, ADoNotDisturbChangeReachesNothing)
{
    QUORVIX_CHILD_ONLY();
    SettingsNeighbours n;
    auto bloc = poisonedOnFreeBloc(n);
    bloc->getNoDisturbValue();
    bloc->dispose();
    bloc.reset();
    auto elsewhere = n.dndSwitch();
    elsewhere->store(true);
    elsewhere->store(false);
    EXPECT_FALSE(n.globalStatus->dndChangedStream().value()) << "the change was announced";
    PoisonedOnFree::release();
}

TEST_F(SettingsBlocTest, DomainConfigurationsNeedTheUserAndTheDomain)
{
    User user;
    user.domainsUsers = {domainOf("u-1", "acme"), domainOf("u-2", "beta")};
    n.users->user = Result<User>::success(user);
    n.users->domain = Result<std::optional<QString>>::success(QStringLiteral("u-2"));
    bloc->getDomainConfigurations();
    ASSERT_TRUE(bloc->domainsStream().value());
    EXPECT_EQ(bloc->domainsStream().value()->currentDomainName(), QStringLiteral("beta"));

    n.users->domain = Result<std::optional<QString>>::error(QStringLiteral("unreadable"));
    bloc->getDomainConfigurations();
    EXPECT_EQ(lastError(), s().internalServerError()) << "not the result's own text";
}

class DomainChangeTest : public SettingsBlocTest {
protected:
    void SetUp() override
    {
        SettingsBlocTest::SetUp();
        User user;
        user.domainsUsers = {domainOf("u-1", "acme"), domainOf("u-2", "beta")};
        n.users->user = Result<User>::success(user);
        n.users->domain = Result<std::optional<QString>>::success(QStringLiteral("u-1"));
        bloc->getDomainConfigurations();
        n.journal->clear();
    }
};

TEST_F(DomainChangeTest, ASuccessStoresTheFirstVoiceNumberAndReloadsContacts)
{
    n.calls->voice = Result<QList<Destination>>::success({Destination{"v-1", "+13055550100"}, Destination{"v-2", "+13055550200"}});
    std::optional<bool> changed;
    std::vector<bool> loading;
    auto sub = bloc->isLoadingStream().listen([&](const bool& v) { loading.push_back(v); });
    bloc->changeDomain(QStringLiteral("beta"), [&](bool c) { changed = c; });
    EXPECT_EQ(changed, true);
    EXPECT_EQ(*n.journal, (QStringList{"change domain u-2", "voice destinations", "default number +13055550100",
                                       "reload contacts"}));
    EXPECT_EQ(bloc->domainsStream().value()->currentDomainUuid(), QStringLiteral("u-2"));
    EXPECT_EQ(loading, (std::vector<bool>{false, true, false}));
    sub.cancel();
}

// A refused change: the previous domain shows as selected, SIP registers
// again and push is asked for again; the reason reaches the page.
TEST_F(DomainChangeTest, AFailureRestoresTheAccountWhereItWas)
{
    n.users->changeDomainAnswer = Result<bool>::error(QStringLiteral("Domain not allowed"));
    std::optional<bool> changed;
    bloc->changeDomain(QStringLiteral("beta"), [&](bool c) { changed = c; });
    EXPECT_EQ(changed, false);
    EXPECT_EQ(*n.journal, (QStringList{"change domain u-2", "register", "push on"}));
    EXPECT_EQ(bloc->domainsStream().value()->currentDomainName(), QStringLiteral("acme"));
    EXPECT_EQ(lastError(), QStringLiteral("Domain not allowed"));
    EXPECT_FALSE(bloc->isLoading());
}

TEST_F(DomainChangeTest, TheCurrentDomainPickedAgainRunsAFullChange)
{
    std::optional<bool> changed;
    bloc->changeDomain(QStringLiteral("acme"), [&](bool c) { changed = c; });
    EXPECT_EQ(changed, true);
    EXPECT_EQ(n.journal->first(), QStringLiteral("change domain u-1"));
}

TEST_F(SettingsBlocTest, SignOutPublishesItsResult)
{
    bloc->logout();
    EXPECT_TRUE(bloc->logoutResultStream().value());
    EXPECT_FALSE(lastError());
    n.users->logOutAnswer = Result<bool>::error(QStringLiteral("refused"));
    bloc->logout();
    EXPECT_FALSE(bloc->logoutResultStream().value());
    EXPECT_EQ(lastError(), SignOutNotice::failed()) << "a sign-out that failed says why";
}

// Loads asked before the page closed answer after it: the numbers are not
// kept for the forwarding page; and the answers reaching a controller
// already destroyed (the summary, the numbers, the balance and a failure)
// touch nothing of it.
TEST_F(SettingsBlocTest, ResultsAfterDisposeAreDropped)
{
    n.calls->hold = true;
    n.billing->hold = true;
    n.billing->balance = 12.5;
    n.calls->voice = Result<QList<Destination>>::success(
        {voiceNumber("a", "+13055550100", QStringLiteral("true"), QStringLiteral("3055550111"))});
    QStringList seen;
    auto summary = bloc->numberToCallForwardingStream().listen([&](const std::optional<QString>& v) {
        seen << QStringLiteral("summary ") + v.value_or(QStringLiteral("null"));
    });
    auto balance = bloc->balanceDueStream().listen([&](const std::optional<double>& v) {
        seen << QStringLiteral("balance ") + (v ? QString::number(*v) : QStringLiteral("null"));
    });
    auto errors = bloc->errorMessageStream().listen(
        [&](const std::optional<QString>& v) { seen << QStringLiteral("error ") + v.value_or(QString()); });
    bloc->loadDestinationForCallForwarding();
    bloc->getBalanceDue();
    ASSERT_EQ(n.calls->held.size(), 1u);
    ASSERT_EQ(n.billing->held.size(), 1u);
    EXPECT_EQ(seen, (QStringList{"summary null", "balance null"})) << "the spinners, before any answer";

    bloc->dispose();
    n.calls->release();
    n.billing->release();
    EXPECT_FALSE(bloc->destinations()) << "no numbers kept for the forwarding page";

    // The controller itself is gone when the answers come, the balance and a
    // failure among them.
    expectChildPasses(QStringLiteral("SettingsBlocGoneChild.LateAnswersReachNothing"));
}

TEST(SettingsBlocGoneChild, LateAnswersReachNothing)
{
    QUORVIX_CHILD_ONLY();
    SettingsNeighbours n;
    n.calls->hold = true;
    n.billing->hold = true;
    n.billing->balance = 12.5;
    auto gone = poisonedOnFreeBloc(n);
    n.calls->voice = Result<QList<Destination>>::success(
        {voiceNumber("a", "+13055550100", QStringLiteral("true"), QStringLiteral("3055550111"))});
    gone->loadDestinationForCallForwarding();
    n.calls->voice = Result<QList<Destination>>::error(QStringLiteral("The service is down"));
    gone->loadDestinationForCallForwarding();
    gone->getBalanceDue();
    gone->loadMessagesNumberConfig();
    ASSERT_EQ(n.calls->held.size(), 2u);
    ASSERT_EQ(n.billing->held.size(), 1u);
    gone->dispose();
    gone.reset();
    n.calls->release();
    n.billing->release();
    EXPECT_TRUE(n.calls->held.empty());
    PoisonedOnFree::release();
}

} // namespace
