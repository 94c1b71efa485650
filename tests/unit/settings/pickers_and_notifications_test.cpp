/*
 * Drives the controllers behind three settings choices without their pages: the default business
 * number, the SMS number and the notification switches. The fakes in SettingsNeighbours write
 * their calls to one shared journal, so a test can check the order of steps across several stores
 * and services. Results are read from the controllers' streams straight after a call, with no
 * waiting, so the tests rely on the fakes answering at once. Controllers are disposed at the end
 * of a test, by the fixture or by hand.
 */
#include "settings_fakes.h"

#include "support/current_strings.h"
#include "ui/settings/change_business_number_bloc.h"
#include "ui/settings/change_sms_config_number_bloc.h"
#include "ui/settings/notification_settings_bloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const Destination kMain{QStringLiteral("d-1"), QStringLiteral("+13055550100")};
const Destination kService{QStringLiteral("d-2"), QStringLiteral("+13055550200")};

TEST(ChangeBusinessNumberTest, ReportsWhatTheStoreAnswered)
{
    SettingsNeighbours n;
    ChangeBusinessNumberBloC bloc(n.calls, n.logger);
    // The current default equals kMain's number, which is why the first entry comes out selected.
    BusinessNumberConfig config{{kMain, kService}, kMain.destinationNumber};
    bloc.showListOfDestinations(config);
    ASSERT_EQ(bloc.stream().value().size(), 2);
    EXPECT_TRUE(bloc.stream().value()[0].selected);

    EXPECT_TRUE(bloc.changeNumber(kMain)) << "the marked number stored again";
    EXPECT_EQ(n.calls->storedDefault, kMain);
    n.calls->saveAnswer = Result<bool>::error(QStringLiteral("disk full"));
    EXPECT_FALSE(bloc.changeNumber(kService));
    EXPECT_EQ(n.calls->storedDefault, kMain);
    // Two attempts, two entries: choosing the marked number is not skipped, and the refused write
    // is journalled although storedDefault keeps kMain.
    EXPECT_EQ(*n.journal, (QStringList{"default number +13055550100", "default number +13055550200"}));
    bloc.dispose();
}

class SmsNumberTest : public ::testing::Test {
protected:
    SettingsNeighbours n;
    std::shared_ptr<ChangeSMSConfigNumberBloC> bloc;
    void SetUp() override
    {
        bloc = std::make_shared<ChangeSMSConfigNumberBloC>(n.calls, n.messages, n.logger);
        // The current number is a single space, which matches neither destination.
        bloc->showListOfDestinations(BusinessNumberConfig{{kMain, kService}, QStringLiteral(" ")});
    }
    void TearDown() override { bloc->dispose(); }
    // Flattens two levels: a stream that has had no value yet and one whose latest value is "no
    // error" both give nullopt.
    std::optional<QString> error() const { return bloc->errorMessageStream().valueOrNull().value_or(std::nullopt); }
};

TEST_F(SmsNumberTest, TheServiceFirstThenTheLocalFavourite)
{
    n.calls->own = Extension{QStringLiteral("e-1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")};
    std::vector<bool> loading;
    auto sub = bloc->isLoadingStream().listen([&](const bool& v) { loading.push_back(v); });
    bloc->changeNumber(kService);
    // The extension is looked up first because the profile request carries it. The local favourite
    // comes last, so a refusal by the service can still leave it untouched.
    EXPECT_EQ(*n.journal, (QStringList{"own extension", "profile +13055550200", "local favourite +13055550200"}));
    EXPECT_TRUE(bloc->savedStream().value());
    // The request carries the whole list on offer, not just the number chosen.
    EXPECT_EQ(n.messages->sentOffered, (QList<Destination>{kMain, kService}));
    ASSERT_EQ(n.messages->sentExtensions.size(), 1);
    EXPECT_EQ(n.messages->sentExtensions[0]->extensionUuid, QStringLiteral("e-1"));
    EXPECT_EQ(loading, (std::vector<bool>{false, true, false}));
    sub.cancel();
}

// Refused, or not sent at all: the local favourite stays, the page stays
// open with a reason.
TEST_F(SmsNumberTest, NothingChangesLocallyUnlessTheServiceAccepted)
{
    // Two ways to be refused: a failed request, and one that succeeds but carries false. Both must
    // end in the same message, without the raw "HTTP 500" text.
    for (const Result<bool>& answer :
         {Result<bool>::error(QStringLiteral("HTTP 500")), Result<bool>::success(false)}) {
        n.journal->clear();
        // Both rounds share one controller, so the first round's error has to go or it could
        // satisfy the second round's check.
        bloc->clearError();
        n.messages->answer = answer;
        bloc->changeNumber(kService);
        EXPECT_FALSE(n.calls->localFavourite);
        // The stream must have emitted nothing at all; a value of false would fail here too.
        EXPECT_FALSE(bloc->savedStream().hasValue());
        EXPECT_EQ(error(), s().internalServerError());
        EXPECT_FALSE(bloc->isLoading());
    }
}

class NotificationSettingsTest : public ::testing::Test {
protected:
    SettingsNeighbours n;
    std::shared_ptr<NotificationSettingsBloC> bloc;
    void SetUp() override
    {
        bloc = std::make_shared<NotificationSettingsBloC>(n.users, n.configs, n.logger, n.dndSwitch());
    }
    void TearDown() override { bloc->dispose(); }
};

TEST_F(NotificationSettingsTest, ShowsTheStoredValues)
{
    // Do not disturb is the inverse of the incoming call switch, so true here has to show as off.
    // The SMS preference is shown as stored.
    n.configs->noDisturb = true;
    n.configs->notificationSms = false;
    bloc->getStoredConfig();
    EXPECT_FALSE(bloc->incomingCallStream().value());
    EXPECT_FALSE(bloc->incomingMessagesStream().value());
    EXPECT_FALSE(bloc->isLoading());
}

// "Incoming Call" goes the same way as the settings page's switch: the bus,
// both preferences and the registration's header.
TEST_F(NotificationSettingsTest, IncomingCallTakesTheDoNotDisturbPath)
{
    // Collects do-not-disturb values, the opposite of what voipSetting is given: calls off then on
    // is heard as true, then false.
    std::vector<bool> announced;
    auto bus = n.globalStatus->dndChangedStream().listen([&](const bool& v) { announced.push_back(v); });
    bloc->voipSetting(false);
    EXPECT_EQ(*n.journal, (QStringList{"no_disturb 1", "real_dnd 1", "X-DND 1"}));
    EXPECT_FALSE(bloc->incomingCallStream().value());
    bloc->voipSetting(true);
    EXPECT_TRUE(bloc->incomingCallStream().value());
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
    EXPECT_FALSE(n.configs->realDnd);

    // With the write refused, turning calls off must leave the stream at the true set by the
    // previous call.
    n.configs->refuseNoDisturb = true;
    bloc->voipSetting(false);
    EXPECT_TRUE(bloc->incomingCallStream().value()) << "the switch shows what is stored";
    bus.cancel();
}

TEST_F(NotificationSettingsTest, IncomingMessagesFollowPushAndThePreference)
{
    bloc->fcmSetting(false);
    bloc->fcmSetting(true);
    // Push changes before the preference in both directions, off as well as on.
    EXPECT_EQ(*n.journal, (QStringList{"push off", "notification_sms 0", "push on", "notification_sms 1"}));
    EXPECT_TRUE(bloc->incomingMessagesStream().value());
}

} // namespace
