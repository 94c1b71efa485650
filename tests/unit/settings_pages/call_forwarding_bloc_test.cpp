/*
 * Saves call forwarding through the bloc against a fake repository and checks what each kind of
 * answer leaves behind. A test loads shared records, puts a number on a row where needed, and
 * calls save; the repository holds its answer until release(), which makes the time in between
 * observable. Rows and records are separate copies: a row keeps the typed number whatever the
 * answer, while the opener's records change only on success. Two further tests cover a null list
 * and two rows that stand for the same number.
 */
#include "settings_pages_fakes.h"
#include "support/current_strings.h"
#include "ui/settings/call_forwarding/call_forwarding_bloc.h"

#include <gtest/gtest.h>

namespace {

// The phone number is the same in each record made here, so only the uuid tells two of them apart.
// Saving d1 must therefore leave d2 alone although their numbers match.
Destination forwardedNumber(const QString& uuid, const QString& status, const QString& to)
{
    Destination d;
    d.destinationUuid = uuid;
    d.destinationNumber = QStringLiteral("3055550150");
    d.destinationDescription = QStringLiteral("Sales");
    d.destinationTypeVoice = QStringLiteral("1");
    d.destinationForwardingStatus = status;
    d.ringGroupForwardDestination = to;
    return d;
}

// A refusal has two forms: notSaved is an answer that arrives without an error but carries false,
// failed is an error with its own text. With thrown, the repository call itself throws.
enum class Outcome { saved, notSaved, failed, thrown };

struct SaveCase {
    const char* name;
    Outcome outcome;
    bool on;
    // Afterwards: the row's status, its forwarding number, the opener's
    // record, the saved flag, the message.
    bool rowActive;
    // Whether the list shared with the opener takes over the new status and number.
    bool recordChanged;
    bool savedFlag;
    // Empty when nothing is to be shown, as after a successful save.
    std::optional<QString> message;
};

class ForwardingSaveOutcomes : public ::testing::TestWithParam<SaveCase> {};

// Switching forwarding on (with a new number) or off, and what the answer
// does to the row, the opener's record, the saved flag and the text shown.
TEST_P(ForwardingSaveOutcomes, RowRecordFlagAndMessage)
{
    const SaveCase& c = GetParam();
    auto calls = std::make_shared<SettingsCallRepository>();
    switch (c.outcome) {
    case Outcome::saved: calls->forwardingAnswer = Result<bool>::success(true); break;
    case Outcome::notSaved: calls->forwardingAnswer = Result<bool>::success(false); break;
    case Outcome::failed:
        calls->forwardingAnswer = Result<bool>::error(AppError(QStringLiteral("Destination is locked")));
        break;
    case Outcome::thrown: calls->throwOnForwarding = true; break;
    }
    // Starts from the opposite of what is asked, so each case is a real change: switching on
    // begins at "false", switching off at "true".
    const QString before = c.on ? QStringLiteral("false") : QStringLiteral("true");
    auto records = std::make_shared<QList<Destination>>(
        QList<Destination>{forwardedNumber(QStringLiteral("d1"), before, QStringLiteral("305-555-0160")),
                           forwardedNumber(QStringLiteral("d2"), QStringLiteral("false"), QString())});
    // A copy by value: later writes to the shared list do not reach it, so it can prove that
    // nothing changed.
    const QList<Destination> original = *records;
    auto bloc = std::make_shared<CallForwardingBloC>(calls, std::make_shared<SettingsLogger>());
    bloc->loadForwardingConfigs(records);
    std::optional<QString> message;
    int publications = 0;
    auto m = bloc->errorMessageStream().listen([&](const std::optional<QString>& x) { message = x; });
    auto r = bloc->stream().listen([&](const CallForwardingBloC::Rows&) { ++publications; });

    const QString typed = QStringLiteral("786-555-0177");
    // The save call takes just an index and the wanted state, so the number has to be on the row
    // beforehand.
    if (c.on) {
        (*bloc->stream().value())[0].setValue(typed);
    }
    bloc->saveCallForwarding(0, c.on);
    // Between the call and release() the answer is still pending, so loading can be seen. A call
    // that throws leaves no pending answer, so that case is left out.
    if (c.outcome != Outcome::thrown) {
        EXPECT_TRUE(bloc->isLoading());
    }
    calls->release();

    const ForwardingModel& row = (*bloc->stream().value())[0];
    EXPECT_EQ(row.active(), c.rowActive);
    // In OnFailed the row ends inactive yet shows 786-555-0177, while the record still holds
    // 305-555-0160.
    EXPECT_EQ(row.destination.ringGroupForwardDestination,
              c.on ? typed : QStringLiteral("305-555-0160")) << "the number typed stays on the row";
    EXPECT_EQ(bloc->savedStream().hasValue(), c.savedFlag);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(publications, 2) << "the rows are drawn again after every outcome";
    EXPECT_FALSE(bloc->isLoading());
    if (c.recordChanged) {
        EXPECT_EQ((*records)[0].destinationForwardingStatus, c.on ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ((*records)[0].ringGroupForwardDestination, c.on ? typed : QStringLiteral("305-555-0160"));
    } else {
        EXPECT_EQ(*records, original) << "the opener's records change only after success";
    }
    // The neighbouring record stays as it was, whatever the outcome.
    EXPECT_EQ((*records)[1], original[1]);
    if (c.outcome != Outcome::thrown) {
        ASSERT_EQ(calls->forwardingSent.size(), 1u);
        const Destination& sent = calls->forwardingSent[0];
        EXPECT_EQ(sent.destinationForwardingStatus, c.on ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ(sent.destinationTypeVoice, QStringLiteral("1")) << "the whole record is sent";
    }
    bloc->dispose();
}

// Each refused case ends with the row back at its starting state: OnFailed starts off and stays
// off, OffFailed starts on and stays on. An error's own text is shown as it is; a plain false and
// a thrown call get general texts. The names become part of the test names, so they must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Table, ForwardingSaveOutcomes,
    ::testing::Values(SaveCase{"OnSaved", Outcome::saved, true, true, true, true, {}},
                      SaveCase{"OffSaved", Outcome::saved, false, false, true, true, {}},
                      SaveCase{"OnNotSaved", Outcome::notSaved, true, false, false, false,
                               s().callForwardingNotSaved()},
                      SaveCase{"OffNotSaved", Outcome::notSaved, false, true, false, false,
                               s().callForwardingNotSaved()},
                      SaveCase{"OnFailed", Outcome::failed, true, false, false, false,
                               QStringLiteral("Destination is locked")},
                      SaveCase{"OffFailed", Outcome::failed, false, true, false, false,
                               QStringLiteral("Destination is locked")},
                      SaveCase{"OnThrown", Outcome::thrown, true, false, false, false, s().internalServerError()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallForwardingBloc, NoListShowsNothing)
{
    auto bloc = std::make_shared<CallForwardingBloC>(std::make_shared<SettingsCallRepository>(),
                                                     std::make_shared<SettingsLogger>());
    // A null list publishes no rows, so the save below has no row 0 to work on and must return
    // without starting to load.
    bloc->loadForwardingConfigs(nullptr);
    EXPECT_FALSE(bloc->stream().hasValue());
    bloc->saveCallForwarding(0, true);
    EXPECT_FALSE(bloc->isLoading());
    bloc->dispose();
}

// Two rows of the same number both show the outcome.
TEST(CallForwardingBloc, RowsOfTheSameNumberFollowTheSave)
{
    auto calls = std::make_shared<SettingsCallRepository>();
    // Both records carry the uuid d1. Only row 0 gets the number and is saved, yet the second row
    // and record have to follow.
    auto records = std::make_shared<QList<Destination>>(
        QList<Destination>{forwardedNumber(QStringLiteral("d1"), QStringLiteral("false"), QString()),
                           forwardedNumber(QStringLiteral("d1"), QStringLiteral("false"), QString())});
    auto bloc = std::make_shared<CallForwardingBloC>(calls, std::make_shared<SettingsLogger>());
    bloc->loadForwardingConfigs(records);
    (*bloc->stream().value())[0].setValue(QStringLiteral("786-555-0177"));
    bloc->saveCallForwarding(0, true);
    calls->release();
    for (const ForwardingModel& row : *bloc->stream().value()) {
        EXPECT_TRUE(row.active());
        EXPECT_EQ(row.destination.ringGroupForwardDestination, QStringLiteral("786-555-0177"));
    }
    for (const Destination& d : *records) EXPECT_EQ(d.destinationForwardingStatus, QStringLiteral("true"));
    bloc->dispose();
}

}  // namespace
