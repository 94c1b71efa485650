/*
 * Checks the controller behind the calling-mode settings against in-memory fakes: the preferences
 * it writes, whether it registers or unregisters SIP, the text it shows and what the two switch
 * streams hold afterwards. Each test fills the fakes, builds a controller with modeBloc and then
 * acts on it. Answers that the call repository would give later are queued, so a test calls
 * release() before it looks at results that depend on them. The switch rules form a table run by
 * one parameterised test; refused writes, a failed setup, the business number and disposal have
 * tests of their own.
 */
#include "settings_pages_fakes.h"
#include "support/current_strings.h"
#include "ui/settings/calling_mode/calling_mode_bloc.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// The controller over the given stored modes and numbers, with every role and
// a call manager of its own unless the test watches one.
template <class Configs, class Calls, class Sip = FakeSipCallManager>
std::shared_ptr<CallingModeBloC> modeBloc(const std::shared_ptr<Configs>& configs, const std::shared_ptr<Calls>& calls,
                                          std::shared_ptr<Sip> sip = std::make_shared<FakeSipCallManager>())
{
    // The logger and access manager are new for each controller, while the store and repository
    // belong to the test, so a second call with the same configs builds another controller over
    // the same stored state. Sip needs its default type because a default argument takes no part
    // in template deduction.
    return std::make_shared<CallingModeBloC>(configs, std::make_shared<SettingsLogger>(), calls,
                                             std::make_shared<FakeAccessManager>(), std::move(sip));
}

enum class Mobile { none, unverified, verified };
enum class Switch { voip, cellular };

// One row of the table: the stored state, the switch the user moves and the expected outcome. Rows
// are filled by position, so a new field has to be added to every row in the same place.
struct ModeCase {
    const char* name;
    // What is stored before.
    bool sip;
    bool disa;
    bool extension;
    Mobile mobile;
    // What the user does.
    Switch which;
    bool value;
    // What follows.
    QStringList writes;
    int registers;
    int unregisters;
    // Empty means that no text may be left showing. The test compares it with the last value of
    // the stream, not with the whole sequence.
    std::optional<QString> message;
    bool voipShown;
    bool cellularShown;
    // Counts requests that bypass the cache. The rows expect one for a cellular switch that goes
    // through, on or off, and none for a refusal or a VoIP change.
    int accessNumberFetches;
};

Result<std::optional<SimPhoneNumber>> mobileNumber(Mobile m)
{
    using Sim = Result<std::optional<SimPhoneNumber>>;
    // Having no number is a successful answer that holds nothing, not an error, so it leads to the
    // text that asks for a number and not to a failure text.
    if (m == Mobile::none) return Sim::success(std::nullopt);
    return Sim::success(SimPhoneNumber{QStringLiteral("305-555-0100"), m == Mobile::verified});
}

// The rows pin the rules for one switch change. Leaving the other mode is written first: "cellular
// on leaving VoIP" expects sip_call=0, then disa_call=1 and play_confirmation=1, with one
// unregister. A refusal writes nothing and keeps the old mode: "cellular on without a mobile
// number" starts and ends with VoIP on. Switching a mode off needs neither an extension nor a
// number, and the play confirmation goes on and off together with cellular.
std::vector<ModeCase> modeCases()
{
    const QString noExtension = s().noExtensionForUser();
    const QString enterNumber = s().mobileNumberRequiredForCellular();
    const QString verifyNumber = s().mobileNumberNotVerifiedForCellular();
    // These strings must match what ModeConfigs notes for a write, so a change of format there has
    // to be made here too.
    const QString sipOn = QStringLiteral("sip_call=1"), sipOff = QStringLiteral("sip_call=0");
    const QString disaOn = QStringLiteral("disa_call=1"), disaOff = QStringLiteral("disa_call=0");
    const QString playOn = QStringLiteral("play_confirmation=1"), playOff = QStringLiteral("play_confirmation=0");
    return {
        {"VoIP on from no mode", false, false, true, Mobile::none, Switch::voip, true, {sipOn}, 1, 0, {}, true, false, 0},
        {"VoIP on without an extension", false, false, false, Mobile::verified, Switch::voip, true, {}, 0, 0,
         noExtension, false, false, 0},
        {"VoIP on leaving cellular", false, true, true, Mobile::verified, Switch::voip, true,
         {disaOff, playOff, sipOn}, 1, 0, {}, true, false, 0},
        {"VoIP on leaving cellular without extension or number", false, true, false, Mobile::none, Switch::voip, true,
         {}, 0, 0, noExtension, false, true, 0},
        {"VoIP on from older data with both on", true, true, true, Mobile::verified, Switch::voip, true,
         {disaOff, playOff, sipOn}, 1, 0, {}, true, false, 0},
        {"VoIP off", true, false, true, Mobile::none, Switch::voip, false, {sipOff}, 0, 1, {}, false, false, 0},
        {"VoIP off without an extension", true, false, false, Mobile::none, Switch::voip, false, {sipOff}, 0, 1, {},
         false, false, 0},
        {"cellular on leaving VoIP", true, false, true, Mobile::verified, Switch::cellular, true,
         {sipOff, disaOn, playOn}, 0, 1, {}, false, true, 1},
        {"cellular on from no mode", false, false, true, Mobile::verified, Switch::cellular, true, {disaOn, playOn}, 0,
         0, {}, false, true, 1},
        {"cellular on without a mobile number", true, false, true, Mobile::none, Switch::cellular, true, {}, 0, 0,
         enterNumber, true, false, 0},
        {"cellular on with an unverified number", true, false, true, Mobile::unverified, Switch::cellular, true, {}, 0,
         0, verifyNumber, true, false, 0},
        {"cellular on without an extension", false, false, false, Mobile::verified, Switch::cellular, true, {}, 0, 0,
         noExtension, false, false, 0},
        {"cellular off", false, true, true, Mobile::verified, Switch::cellular, false, {disaOff, playOff}, 0, 0, {},
         false, false, 1},
        {"cellular off without a number or an extension", false, true, false, Mobile::none, Switch::cellular, false,
         {disaOff, playOff}, 0, 0, {}, false, false, 1},
    };
}

class CallingModeSwitches : public ::testing::TestWithParam<ModeCase> {};

// Each switch change: the preferences written (in order, always before SIP
// is asked), the registration asked for, the text shown and what both
// switches show afterwards.
TEST_P(CallingModeSwitches, WritesRegistersAndExplains)
{
    const ModeCase& c = GetParam();
    auto configs = std::make_shared<ModeConfigs>();
    configs->sip = c.sip;
    configs->disa = c.disa;
    auto calls = std::make_shared<SettingsCallRepository>();
    if (c.extension) calls->extension = SettingsCallRepository::ownExtension();
    calls->sim = mobileNumber(c.mobile);
    auto sip = std::make_shared<FakeSipCallManager>();
    auto bloc = modeBloc(configs, calls, sip);
    // The stored switches and the mobile number are read before the change, so that the controller
    // decides from the state the row describes.
    bloc->getSIPValue();
    bloc->getDISAValue();
    bloc->myPhoneNumberConfiguration();
    std::vector<std::optional<QString>> messages;
    auto sub = bloc->errorMessageStream().listen([&](const std::optional<QString>& m) { messages.push_back(m); });

    // The callback holds finished by reference and may run as late as release(), so the variable
    // has to live in this scope until then.
    bool finished = false;
    if (c.which == Switch::voip) bloc->activeVoIPCall(c.value, [&] { finished = true; });
    else bloc->activeCellularCall(c.value, [&] { finished = true; });
    // Also runs requests made while an earlier answer is being handled, so the change has come to
    // its end when the checks start.
    calls->release();

    EXPECT_TRUE(finished);
    EXPECT_EQ(configs->writes, c.writes);
    EXPECT_EQ(sip->registers, c.registers);
    EXPECT_EQ(sip->unregisters, c.unregisters);
    // A row without a message is met both by a silent stream and by one whose last value is empty.
    EXPECT_EQ(messages.empty() ? std::nullopt : messages.back(), c.message);
    EXPECT_EQ(bloc->voipStream().value(), c.voipShown);
    EXPECT_EQ(bloc->cellularStream().value(), c.cellularShown);
    EXPECT_EQ(calls->accessNumberFetches, c.accessNumberFetches);
    EXPECT_FALSE(bloc->isLoading());
    // What the page shows is what is stored now, read back as a new page would.
    auto reread = modeBloc(configs, calls, sip);
    reread->getSIPValue();
    reread->getDISAValue();
    EXPECT_EQ(reread->voipStream().value(), c.voipShown);
    EXPECT_EQ(reread->cellularStream().value(), c.cellularShown);
    reread->dispose();
    bloc->dispose();
}

// GoogleTest accepts letters, digits and underscores in a parameter name and needs each name to be
// unique. Other characters become underscores, so "VoIP on from no mode" runs as
// VoIP_on_from_no_mode, and two rows that differ just in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Table, CallingModeSwitches, ::testing::ValuesIn(modeCases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        // std::isalnum is undefined for negative values other than EOF, which a plain char can
        // hold, hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

// A write the store refuses leaves the switch showing what is stored; the
// registration still follows the asked value (the store may have written
// part of it).
TEST(CallingModeBloc, ARefusedWriteLeavesTheSwitchAsStored)
{
    auto configs = std::make_shared<ModeConfigs>();
    configs->sip = true;
    configs->refuseSip = true;
    auto calls = std::make_shared<SettingsCallRepository>();
    auto sip = std::make_shared<FakeSipCallManager>();
    auto bloc = modeBloc(configs, calls, sip);
    bloc->getSIPValue();
    bloc->activeVoIPCall(false);
    // Checked without release(), since switching VoIP off waits for no queued answer.
    EXPECT_TRUE(bloc->voipStream().value());
    EXPECT_EQ(sip->unregisters, 1);

    // Cellular is not switched on beside a VoIP mode that could not be left.
    calls->extension = SettingsCallRepository::ownExtension();
    // With an extension and a verified number in place, the refused sip_call=0 is what stops the
    // change to cellular.
    calls->sim = mobileNumber(Mobile::verified);
    bloc->myPhoneNumberConfiguration();
    bloc->activeCellularCall(true);
    calls->release();
    EXPECT_FALSE(configs->disa);
    EXPECT_TRUE(bloc->voipStream().value());
    EXPECT_FALSE(bloc->cellularStream().value());
    bloc->dispose();
}

// Every write the store refuses says why, once, and the switches show what
// is stored.
TEST(CallingModeBloc, ARefusedWriteSaysWhy)
{
    struct Case {
        const char* name;
        bool sip, disa;
        bool refuseSip, refuseDisa;
        Switch which;
        bool value;
        bool voipShown, cellularShown;
    };
    // Each row refuses the first write its change needs. "VoIP on leaving cellular" refuses
    // disa_call=0, so cellular stays on and VoIP is not shown.
    const Case cases[] = {
        {"VoIP off", true, false, true, false, Switch::voip, false, true, false},
        {"VoIP on", false, false, true, false, Switch::voip, true, false, false},
        {"VoIP on leaving cellular", false, true, false, true, Switch::voip, true, false, true},
        {"cellular on leaving VoIP", true, false, true, false, Switch::cellular, true, true, false},
        {"cellular on", false, false, false, true, Switch::cellular, true, false, false},
        {"cellular off", false, true, false, true, Switch::cellular, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto configs = std::make_shared<ModeConfigs>();
        configs->sip = c.sip;
        configs->disa = c.disa;
        configs->refuseSip = c.refuseSip;
        configs->refuseDisa = c.refuseDisa;
        auto calls = std::make_shared<SettingsCallRepository>();
        // Every row has an extension and a verified number, so the store is the one source of a
        // refusal and no other text can explain it.
        calls->extension = SettingsCallRepository::ownExtension();
        calls->sim = mobileNumber(Mobile::verified);
        auto bloc = modeBloc(configs, calls);
        bloc->getSIPValue();
        bloc->getDISAValue();
        bloc->myPhoneNumberConfiguration();
        std::vector<QString> messages;
        // Empty values are skipped, so the comparison below counts texts: a single entry means the
        // reason was shown once, even where a change involves several writes.
        auto sub = bloc->errorMessageStream().listen([&](const std::optional<QString>& m) {
            if (m) messages.push_back(*m);
        });
        if (c.which == Switch::voip) bloc->activeVoIPCall(c.value);
        else bloc->activeCellularCall(c.value);
        calls->release();
        EXPECT_EQ(messages, std::vector<QString>{s().settingNotSaved()});
        EXPECT_EQ(bloc->voipStream().value(), c.voipShown);
        EXPECT_EQ(bloc->cellularStream().value(), c.cellularShown);
        EXPECT_FALSE(bloc->isLoading());
        // Ends the subscription before the controller is disposed and before messages goes out of
        // scope with this round.
        sub.cancel();
        bloc->dispose();
    }
}

TEST(CallingModeBloc, AFailedCellularSetupStoresNothing)
{
    auto configs = std::make_shared<ModeConfigs>();
    // The setup fails with a text of its own, "setup failed", yet the user is expected to see the
    // general server text. The empty list of writes shows that no preference write was even tried,
    // since the fake notes refused attempts as well.
    configs->failSetup = true;
    auto calls = std::make_shared<SettingsCallRepository>();
    calls->extension = SettingsCallRepository::ownExtension();
    calls->sim = mobileNumber(Mobile::verified);
    auto bloc = modeBloc(configs, calls);
    bloc->myPhoneNumberConfiguration();
    std::optional<QString> message;
    auto sub = bloc->errorMessageStream().listen([&](const std::optional<QString>& m) { message = m; });
    bloc->activeCellularCall(true);
    calls->release();
    EXPECT_TRUE(configs->writes.isEmpty());
    EXPECT_EQ(message, s().internalServerError());
    bloc->dispose();
}

// The business number: published once both the destinations and the stored
// default are read; an error of the destinations is shown; a later default
// change is read into the same object.
TEST(CallingModeBloc, BusinessNumberConfig)
{
    auto configs = std::make_shared<ModeConfigs>();
    auto calls = std::make_shared<SettingsCallRepository>();
    Destination main;
    main.destinationUuid = QStringLiteral("d1");
    main.destinationNumber = QStringLiteral("3055550111");
    // The destinations wait in the queue until release(), while the stored default is answered at
    // once, so the controller is still loading between the two.
    calls->voiceDestinations = Result<QList<Destination>>::success({main});
    calls->defaultNumber = Result<std::optional<Destination>>::success(main);
    auto bloc = modeBloc(configs, calls);
    bloc->loadBusinessNumberConfig();
    EXPECT_TRUE(bloc->isLoading());
    calls->release();
    EXPECT_FALSE(bloc->isLoading());
    const CallingModeBloC::ConfigRef config = bloc->businessNumber();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->selectedNumber, QStringLiteral("3055550111"));

    // Just the number changes. The uuid stays d1 and the new number is not among the loaded
    // destinations, so 3055550122 can come from nowhere but the stored default.
    Destination other = main;
    other.destinationNumber = QStringLiteral("3055550122");
    calls->defaultNumber = Result<std::optional<Destination>>::success(other);
    bloc->loadNumberConfig();
    EXPECT_EQ(bloc->businessNumber(), config) << "the same object";
    EXPECT_EQ(config->selectedNumber, QStringLiteral("3055550122"));

    // A second controller starts without a config, so its empty businessNumber() shows that a
    // failed load publishes none.
    auto failing = modeBloc(configs, calls);
    calls->voiceDestinations = Result<QList<Destination>>::error(AppError(QStringLiteral("Service unavailable")));
    std::optional<QString> message;
    auto sub = failing->errorMessageStream().listen([&](const std::optional<QString>& m) { message = m; });
    failing->loadBusinessNumberConfig();
    calls->release();
    EXPECT_FALSE(failing->businessNumber());
    EXPECT_EQ(message, QStringLiteral("Service unavailable"));
    bloc->dispose();
    failing->dispose();
}

// An answer that arrives after the page closed changes nothing.
TEST(CallingModeBloc, AnswersAfterDisposeAreDropped)
{
    auto configs = std::make_shared<ModeConfigs>();
    auto calls = std::make_shared<SettingsCallRepository>();
    // With an extension the change would go through, as in the row "VoIP on from no mode" with
    // sip_call=1 and one registration. The empty results below therefore show that the late answer
    // was dropped.
    calls->extension = SettingsCallRepository::ownExtension();
    auto sip = std::make_shared<FakeSipCallManager>();
    auto bloc = modeBloc(configs, calls, sip);
    bloc->activeVoIPCall(true);
    bloc->getExtInfo();
    // Has to come before release(), so that the queued answers reach a controller that is already
    // closed.
    bloc->dispose();
    calls->release();
    EXPECT_TRUE(configs->writes.isEmpty());
    EXPECT_EQ(sip->registers, 0);
}

}  // namespace
