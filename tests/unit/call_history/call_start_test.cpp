/*
 * Checks which steps a call action takes, and in what order, for each screen's rules, calling mode
 * and stored data. The fakes write what they are asked into one shared CallStartJournal, and
 * listeners on the error and connection streams add their lines to it, so a test can compare the
 * whole flow with one list of strings. The table test arranges the fakes, runs callAction and
 * moves a manual clock past the wait after a verification. The flow tests instead hold back an
 * answer, refuse something or dispose of the starter midway. The fakes have to be set before
 * callAction, which runs on at once until it meets a held answer or a timer.
 */
#include "support/fakes/call_start_fakes.h"
#include "support/manual_timer.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/call_start/call_starter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Mobile = StoredMobile;
// How the repository answers when asked for the default voice number: with a number, with a
// success that holds nothing, or with an error. The last two must end in the same way for the
// user.
enum class DefaultNumber { stored, none, unreadable };

// One call action: the screen's rules, the calling mode, the stored data,
// what the user does on the verification pages, and the steps expected.
struct CallStartCase {
    // Also becomes the test's name once spaces are turned into underscores, so it must be unique
    // and made of letters, digits and spaces. The table fills these fields by position; two
    // neighbouring bools put in the wrong order would still compile.
    const char* name;
    CallStartRules rules;
    bool voip;
    bool cellular;
    Mobile mobile;
    // What the verification page reports back; it has no effect in a case that never opens that
    // page.
    bool userVerifies;
    DefaultNumber defaultNumber;
    bool requestRefused;
    // No value and an empty string are different inputs: the number history counts an empty id as
    // a contact use, while the recents screen ignores it.
    std::optional<QString> contactId;
    // The complete journal in order, not a selection: one extra or missing step fails the case.
    QStringList steps;
};

// The prefix has to match the one the error listener in starter() writes, since the two strings
// are compared as they are.
QString internalError()
{
    return QStringLiteral("error ") + CustomLocalizationsDelegate::stringsBase->internalServerError();
}

class CallStartTest : public ::testing::TestWithParam<CallStartCase> {
protected:
    // Stays the first member, because the fakes below are constructed with it.
    CallStartJournal journal;
    std::shared_ptr<JournalConfigsRepository> configs = std::make_shared<JournalConfigsRepository>(journal);
    std::shared_ptr<JournalCallRepository> calls = std::make_shared<JournalCallRepository>(journal);
    std::shared_ptr<JournalDisaCallManager> disa = std::make_shared<JournalDisaCallManager>(journal);
    std::shared_ptr<JournalPermissions> permissions = std::make_shared<JournalPermissions>(journal);
    std::shared_ptr<SilentLogger> logger = std::make_shared<SilentLogger>();
    JournalCallStartPages pages{journal};
    ErrorHandlerBloC errors;
    // Shared by the timers that starter() hands out, so advancing it here is what lets the flow's
    // wait run out, with no real time passing.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Keeps the listeners' subscriptions for the length of the test. Being declared after the
    // journal it is destroyed before it, which matters because the listeners write there.
    std::vector<Subscription> subscriptions;

    // Listens before returning, so nothing callAction sends is missed. Each call adds one more
    // listener to the shared errors object: after a second starter() in the same test an error
    // would be written twice, which matters when whole journals are compared.
    std::unique_ptr<CallStarter> starter(const CallStartRules& rules)
    {
        auto s = std::make_unique<CallStarter>(rules, configs, calls, disa, permissions, logger, errors,
                                               [this] { return std::make_unique<ManualOneShotTimer>(clock); });
        // The stream can also carry no text; that is not a message to the user and is left out of
        // the steps.
        subscriptions.push_back(errors.errorMessageStream().listen([this](const std::optional<QString>& text) {
            if (text) journal.add(QStringLiteral("error ") + *text);
        }));
        // A record means the connecting card is up and is noted with the number the call is placed
        // from; an empty record means the card is gone. The end is noted even if no card came
        // before it, as in the cases without a default number.
        subscriptions.push_back(s->connectionStream().listen([this](const CallStarter::ConnectionRecord& record) {
            journal.add(record ? QStringLiteral("connecting from ") + record->value(QStringLiteral("domainCallerId"))
                               : QStringLiteral("connecting ends"));
        }));
        return s;
    }

    // Turns a case into the state of the fakes. An unrefused request leaves the fake service's own
    // default answer in place, so only the refusal is written here.
    void arrange(const CallStartCase& c)
    {
        configs->voip = c.voip;
        configs->cellular = c.cellular;
        calls->sim = storedMobile(c.mobile);
        using Dest = Result<std::optional<Destination>>;
        switch (c.defaultNumber) {
        case DefaultNumber::stored:
            calls->destination = Dest::success(JournalCallRepository::defaultNumber(QStringLiteral("8005550199")));
            break;
        case DefaultNumber::none: calls->destination = Dest::success(std::nullopt); break;
        case DefaultNumber::unreadable: calls->destination = Dest::error(AppError(QStringLiteral("cache"))); break;
        }
        pages.verified = c.userVerifies;
        if (c.requestRefused) disa->answer = Result<std::optional<bool>>::error(AppError(QStringLiteral("no_data")));
    }
};

TEST_P(CallStartTest, FollowsTheScreensDecision)
{
    const CallStartCase& c = GetParam();
    arrange(c);
    auto s = starter(c.rules);
    bool done = false;
    // The callback writes its own step, so the comparison also fixes that it comes last and runs
    // once, in failed and abandoned flows too.
    s->callAction(pages, QStringLiteral("(305) 555-0142"), c.contactId, QStringLiteral("Ana Ruiz"), [&] {
        journal.add(QStringLiteral("done"));
        done = true;
    });
    // The wait after a verification is the only delay of the flow.
    clock->advance(CallStarter::kAfterVerificationMs);
    EXPECT_EQ(journal.steps, c.steps) << c.name;
    EXPECT_TRUE(done);
}

// Must equal the literal that FollowsTheScreensDecision passes to callAction, because the expected
// steps are built from this one.
const QString kNumber = QStringLiteral("(305) 555-0142");

// Runs when the tests are registered, before any test body, so the error texts in the expected
// steps are those of the language loaded at that moment.
std::vector<CallStartCase> cases()
{
    const QString voip = QStringLiteral("voip call ") + kNumber;
    const QString cellular = QStringLiteral("cellular call ") + kNumber;
    // Both switches are read before anything else, whichever mode is then chosen, so every case
    // starts with these two steps.
    const QStringList reads{QStringLiteral("read voip"), QStringLiteral("read cellular")};
    // The tail shared by the screens that show the connecting card: the default number is read
    // first because the card names it, the request follows, and the card goes away before done.
    // The contact detail screen has no such tail; it sends the request straight away.
    const QStringList cellularOk = {QStringLiteral("read default number"), QStringLiteral("connecting from 8005550199"),
                                    cellular, QStringLiteral("connecting ends"), QStringLiteral("done")};
    const QString id = QStringLiteral("c-7");
    // The screens differ in a few rules the table pins down. For VoIP only recents asks for the
    // permission; for cellular recents, voicemail and number history ask, while contacts and
    // contact detail do not. A contact use is counted for VoIP calls only: cellular cases given
    // c-7 expect no count step.
    const auto R = CallStartRules::recents();
    const auto V = CallStartRules::voicemail();
    const auto H = CallStartRules::numberHistory();
    const auto C = CallStartRules::contacts();
    const auto D = CallStartRules::contactDetail();
    using M = Mobile;
    using N = DefaultNumber;
    // As an example, "recents cellular first verifies" reads both switches, finds no mobile
    // number, opens the verification with an empty number as sheets, waits on the clock, asks for
    // the permission, and then goes through the shared cellular tail with 8005550199.
    return {
        // VoIP: the permission only where the screen asks for it; a contact use counted when given.
        {"recents voip", R, true, false, M::none, true, N::stored, false, id,
         reads + QStringList{"ask permission", voip, "count c-7", "done"}},
        {"recents voip without contact", R, true, false, M::none, true, N::stored, false, std::nullopt,
         reads + QStringList{"ask permission", voip, "done"}},
        {"voicemail voip", V, true, false, M::none, true, N::stored, false, id, reads + QStringList{voip, "count c-7", "done"}},
        {"history voip counts an empty id", H, true, false, M::none, true, N::stored, false, QString(),
         reads + QStringList{voip, "count ", "done"}},
        {"recents voip ignores an empty id", R, true, false, M::none, true, N::stored, false, QString(),
         reads + QStringList{"ask permission", voip, "done"}},
        {"contacts voip", C, true, false, M::none, true, N::stored, false, id, reads + QStringList{voip, "count c-7", "done"}},
        {"detail voip", D, true, false, M::none, true, N::stored, false, id, reads + QStringList{voip, "count c-7", "done"}},
        // Both switches on (left by older settings): the calling mode every
        // part of the application goes by is cellular, so no VoIP call.
        {"both on", R, true, true, M::unverified, true, N::stored, false, std::nullopt,
         reads + QStringList{"read mobile number", "verify 3055550100 as sheets", "ask permission"} + cellularOk},
        // Neither: only the notice.
        {"both off", R, false, false, M::verified, true, N::stored, false, id,
         reads + QStringList{"no call configuration notice", "done"}},
        {"both off on contacts", C, false, false, M::verified, true, N::stored, false, id,
         reads + QStringList{"no call configuration notice", "done"}},
        // Cellular with a verified number: no page, the connecting card until the service answers.
        {"recents cellular verified", R, false, true, M::verified, true, N::stored, false, id,
         reads + QStringList{"read mobile number", "ask permission"} + cellularOk},
        {"contacts cellular verified", C, false, true, M::verified, true, N::stored, false, id,
         reads + QStringList{"read mobile number"} + cellularOk},
        {"detail cellular verified", D, false, true, M::verified, true, N::stored, false, id,
         reads + QStringList{"read mobile number", cellular, "done"}},
        // No mobile number stored: the number page opens empty; sheets, or pages on the contacts screen.
        {"recents cellular first verifies", R, false, true, M::none, true, N::stored, false, id,
         reads + QStringList{"read mobile number", "verify (empty) as sheets", "ask permission"} + cellularOk},
        {"contacts verify as pages", C, false, true, M::none, true, N::stored, false, id,
         reads + QStringList{"read mobile number", "verify (empty) as pages"} + cellularOk},
        {"unverified number prefilled", V, false, true, M::unverified, true, N::stored, false, id,
         reads + QStringList{"read mobile number", "verify 3055550100 as sheets", "ask permission"} + cellularOk},
        // A verification left unfinished: nothing else happens.
        {"verification left", R, false, true, M::none, false, N::stored, false, id,
         reads + QStringList{"read mobile number", "verify (empty) as sheets", "done"}},
        // An unreadable mobile number goes on as if verified; only the contacts screen shows the error.
        {"recents unreadable mobile number", R, false, true, M::unreadable, true, N::stored, false, id,
         reads + QStringList{"read mobile number", "ask permission"} + cellularOk},
        {"contacts unreadable mobile number", C, false, true, M::unreadable, true, N::stored, false, id,
         reads + QStringList{"read mobile number", "error store unreadable"} + cellularOk},
        // No default voice number: the internal error and no request.
        {"no default number", R, false, true, M::verified, true, N::none, false, id,
         reads + QStringList{"read mobile number", "ask permission", "read default number", internalError(),
                             "connecting ends", "done"}},
        {"default number unreadable", H, false, true, M::verified, true, N::unreadable, false, id,
         reads + QStringList{"read mobile number", "ask permission", "read default number", internalError(),
                             "connecting ends", "done"}},
        // A refused request: the card goes away; the detail page shows the request's own error.
        {"request refused", R, false, true, M::verified, true, N::stored, true, id,
         reads + QStringList{"read mobile number", "ask permission", "read default number",
                             "connecting from 8005550199", cellular, internalError(), "connecting ends", "done"}},
        {"detail request refused", D, false, true, M::verified, true, N::stored, true, id,
         reads + QStringList{"read mobile number", cellular, "error no_data", "done"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Screens, CallStartTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CallStartCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // only spaces are replaced: "recents voip" becomes recents_voip,
                             // while a hyphen in a case name would be rejected.
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

// A suite of its own, because GoogleTest does not let TEST_F and TEST_P share one suite name.
// These tests have no parameter, so arrange() and GetParam() are not for them.
class CallStartFlowTest : public CallStartTest {};

TEST_F(CallStartFlowTest, TheCellularRequestStartsOneSecondAfterTheCodeIsConfirmed)
{
    configs->cellular = true;
    calls->destination =
        Result<std::optional<Destination>>::success(JournalCallRepository::defaultNumber(QStringLiteral("8005550199")));
    // Keeps the verification page's answer in pages.pending, so the test decides when the user is
    // done.
    pages.hold = true;
    auto s = starter(CallStartRules::recents());
    s->callAction(pages, kNumber, std::nullopt, std::nullopt);
    ASSERT_TRUE(pages.pending);
    pages.pending(true);
    // One millisecond short of the wait nothing may be requested; the next advance by one
    // completes it. Testing both sides fixes the exact length of the delay.
    clock->advance(CallStarter::kAfterVerificationMs - 1);
    EXPECT_FALSE(journal.steps.contains(QStringLiteral("cellular call ") + kNumber));
    clock->advance(1);
    EXPECT_TRUE(journal.steps.contains(QStringLiteral("cellular call ") + kNumber));
}

TEST_F(CallStartFlowTest, ARefusedPermissionStopsTheVoipCallOnlyWhereItIsAsked)
{
    configs->voip = true;
    permissions->granted = false;
    // The starter is a temporary and is gone at the end of the statement. That is enough here,
    // since nothing in the VoIP flow is held or timed.
    starter(CallStartRules::recents())->callAction(pages, kNumber, QStringLiteral("c-1"), std::nullopt);
    EXPECT_FALSE(journal.steps.contains(QStringLiteral("voip call ") + kNumber));
    EXPECT_FALSE(journal.steps.contains(QStringLiteral("count c-1")));

    journal.steps.clear();
    // The permission is still refused, but voicemail never asks for it when calling over VoIP, so
    // the call goes out.
    starter(CallStartRules::voicemail())->callAction(pages, kNumber, std::nullopt, std::nullopt);
    EXPECT_TRUE(journal.steps.contains(QStringLiteral("voip call ") + kNumber));
}

TEST_F(CallStartFlowTest, AFailedContactCountShowsTheInternalErrorAfterTheCallWasRequested)
{
    configs->voip = true;
    configs->failContactCount = true;
    starter(CallStartRules::voicemail())->callAction(pages, kNumber, QStringLiteral("c-1"), std::nullopt);
    // The call step stands before the error: a count that fails comes too late to stop the call.
    // No count step appears, and no done either, as no callback was passed.
    EXPECT_EQ(journal.steps, (QStringList{"read voip", "read cellular", QStringLiteral("voip call ") + kNumber,
                                          internalError()}));
}

TEST_F(CallStartFlowTest, AMobileNumberThatCannotBeReadShowsTheInternalError)
{
    configs->cellular = true;
    // An exception, unlike the error result in the table's unreadable cases: that one goes on as
    // if the number were verified, this one must show the internal error.
    calls->simThrows = true;
    calls->destination =
        Result<std::optional<Destination>>::success(JournalCallRepository::defaultNumber(QStringLiteral("8005550199")));
    starter(CallStartRules::recents())->callAction(pages, kNumber, std::nullopt, std::nullopt);
    EXPECT_TRUE(journal.steps.contains(internalError())) << journal.steps.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(CallStartFlowTest, TheConnectingCardShowsTheCalledContactUntilTheServiceAnswers)
{
    configs->cellular = true;
    // A verified number skips the verification page, so the flow reaches the request without the
    // clock being moved.
    calls->sim = Result<std::optional<SimPhoneNumber>>::success(SimPhoneNumber{QStringLiteral("3055550100"), true});
    calls->destination =
        Result<std::optional<Destination>>::success(JournalCallRepository::defaultNumber(QStringLiteral("8005550199")));
    // The service's answer is parked in disa->held, which keeps the card up long enough to be
    // looked at.
    disa->hold = true;
    auto s = starter(CallStartRules::recents());
    bool done = false;
    s->callAction(pages, kNumber, std::nullopt, QStringLiteral("Ana Ruiz"), [&] { done = true; });
    // Whether the stream has sent anything and whether a card is up are two questions: after the
    // answer the stream still has a value, but that value is an empty record.
    ASSERT_TRUE(s->connectionStream().hasValue());
    const auto record = s->connectionStream().value();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value(QStringLiteral("phone")), kNumber);
    EXPECT_EQ(record->value(QStringLiteral("contact")), QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(record->value(QStringLiteral("domainCallerId")), QStringLiteral("8005550199"));
    EXPECT_FALSE(done);
    disa->held.front()();
    EXPECT_FALSE(s->connectionStream().value());
    EXPECT_TRUE(done);
}

TEST_F(CallStartFlowTest, NothingRunsOnceTheScreenIsGone)
{
    configs->cellular = true;
    pages.hold = true;
    auto s = starter(CallStartRules::recents());
    bool done = false;
    s->callAction(pages, kNumber, std::nullopt, std::nullopt, [&] { done = true; });
    // Disposed but not destroyed: the starter still exists when the held answer and the clock
    // reach it. Neither may then start a call or run the done callback of a screen that has gone.
    s->dispose();
    pages.pending(true);
    clock->advance(CallStarter::kAfterVerificationMs);
    EXPECT_FALSE(journal.steps.contains(QStringLiteral("cellular call ") + kNumber));
    EXPECT_FALSE(done);
}

TEST(CallStartRequirement, TellsWhetherTheMobileNumberMustBeVerified)
{
    CallStartJournal journal;
    auto calls = std::make_shared<JournalCallRepository>(journal);
    ErrorHandlerBloC errors;
    CallStarter s(CallStartRules::recents(), std::make_shared<JournalConfigsRepository>(journal), calls,
                  std::make_shared<JournalDisaCallManager>(journal), std::make_shared<JournalPermissions>(journal),
                  std::make_shared<SilentLogger>(), errors);
    using Sim = Result<std::optional<SimPhoneNumber>>;
    using Req = CallStarter::VerificationRequirement;
    // The expected pair is whether a verification is needed and the number to fill in. An
    // unverified 3055550100 gives true with that number, a missing one true with no value. A read
    // error counts as nothing to verify, so a storage problem does not block calls.
    const struct {
        Sim stored;
        Req expected;
    } table[] = {
        {Sim::success(std::nullopt), Req{true, std::nullopt}},
        {Sim::success(SimPhoneNumber{QStringLiteral("3055550100"), false}), Req{true, QStringLiteral("3055550100")}},
        {Sim::success(SimPhoneNumber{QStringLiteral("3055550100"), true}), Req{false, QString()}},
        {Sim::error(AppError(QStringLiteral("x"))), Req{false, QString()}},
    };
    // One starter serves all the rows, because the stored number is read again at each question
    // and not kept from the first.
    for (const auto& row : table) {
        calls->sim = row.stored;
        EXPECT_EQ(s.existPhoneNumberConfiguration(), row.expected);
    }
}

}  // namespace
