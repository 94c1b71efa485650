/*
 * Covers what a click on the connection chip leads to: the colour of its dot, the choice of sheet,
 * and the sheets themselves. The first two are plain functions of a model and an optional
 * do-not-disturb override, checked with tables. The sheets are opened in a real navigator above a
 * home page, so a depth of 1 means that only the home page is left, and their buttons act through
 * the bloc on the scripted manager.
 */
#include "call_views_fakes.h"

#include "data/global_status/global_status.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/wait.h"
#include "ui/call/softphone/softphone_pill_button.h"
#include "ui/call/sip_call/sip_cellular_status_sheet.h"
#include "ui/call/sip_call/sip_connecting_indicator_bloc.h"
#include "ui/call/sip_call/sip_dnd_status_sheet.h"
#include "ui/call/sip_call/sip_status_dialogs.h"
#include "ui/call/sip_call/sip_status_sheet_frame.h"
#include "ui/call/sip_call/sip_voip_status_sheet.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the model by hand, so a test can combine values without bringing the bloc into that
// state.
SipConnectingInfoModel info(CallMode mode, bool registered, SipConnectingStatus status, std::optional<bool> dnd,
                            const QString& label = QStringLiteral("1001"))
{
    SipConnectingInfoModel m;
    m.mode = mode;
    m.registered = registered;
    m.status = status;
    m.dnd = dnd;
    m.label = label;
    return m;
}

// Do-not-disturb wins over everything, in every mode. After that only VoIP looks at the
// connection: unregistered gives the divider colour, registered with the transport down gives
// error, and both in order gives success. The other modes are always success.
TEST(SipStatusDotTest, TheColourOfTheStatusDot)
{
    const QuorvixColors& c = QuorvixColorsX::colors();
    using S = SipConnectingStatus;
    const struct {
        const char* name;
        SipConnectingInfoModel model;
        // No value leaves the decision to the model's own flag; true or false replaces it, even
        // when the model has none.
        std::optional<bool> dndOverride;
        QColor colour;
    } cases[] = {
        {"dnd, registration down", info(CallMode::VOIP, false, S::DISCONNECTING, true), {}, c.warning},
        {"dnd in cellular mode", info(CallMode::CELLULAR, true, S::CONNECTING, true), {}, c.warning},
        {"voip not registered", info(CallMode::VOIP, false, S::CONNECTING, false), {}, c.divider},
        {"voip registered and connected", info(CallMode::VOIP, true, S::CONNECTING, false), {}, c.success},
        {"voip registered, transport down", info(CallMode::VOIP, true, S::DISCONNECTING, false), {}, c.error},
        {"cellular", info(CallMode::CELLULAR, true, S::CONNECTING, std::nullopt), {}, c.success},
        {"no calling mode", info(CallMode::NONE, true, S::CONNECTING, false), {}, c.success},
        {"override off beats the model's dnd", info(CallMode::VOIP, true, S::CONNECTING, true), false, c.success},
        {"override on without a model dnd", info(CallMode::VOIP, true, S::CONNECTING, std::nullopt), true, c.warning},
    };
    for (const auto& k : cases) EXPECT_EQ(sipStatusDotColor(nullptr, k.model, k.dndOverride), k.colour) << k.name;
}

// The choice follows do-not-disturb first and the call mode second; registration and status play
// no part, so a VoIP connection that is down still opens the do-not-disturb sheet while that is
// on.
TEST(SipStatusSheetChoiceTest, TheSheetAClickOpens)
{
    using S = SipConnectingStatus;
    const struct {
        const char* name;
        SipConnectingInfoModel model;
        std::optional<bool> dndOverride;
        SipStatusSheet sheet;
    } cases[] = {
        {"dnd in voip mode, down", info(CallMode::VOIP, false, S::DISCONNECTING, true), {}, SipStatusSheet::doNotDisturb},
        {"dnd in cellular mode", info(CallMode::CELLULAR, true, S::CONNECTING, true), {}, SipStatusSheet::doNotDisturb},
        {"dnd without a mode", info(CallMode::NONE, true, S::CONNECTING, true), {}, SipStatusSheet::doNotDisturb},
        {"voip", info(CallMode::VOIP, true, S::CONNECTING, false), {}, SipStatusSheet::voip},
        {"cellular", info(CallMode::CELLULAR, true, S::CONNECTING, false), {}, SipStatusSheet::cellular},
        {"no mode", info(CallMode::NONE, true, S::CONNECTING, false), {}, SipStatusSheet::none},
        {"override off", info(CallMode::VOIP, true, S::CONNECTING, true), false, SipStatusSheet::voip},
        {"override on", info(CallMode::CELLULAR, true, S::CONNECTING, false), true, SipStatusSheet::doNotDisturb},
    };
    // The case name is printed on failure, since the loop hides which row was being checked.
    for (const auto& k : cases) EXPECT_EQ(sipStatusSheetFor(k.model, k.dndOverride), k.sheet) << k.name;
}

class SipStatusSheetsTest : public ::testing::Test {
protected:
    AppNavigator nav;
    QWidget* home = new QWidget();
    std::shared_ptr<ScriptedCallManager> manager = std::make_shared<ScriptedCallManager>();
    // The bloc is not set up here: the dialogs get their model from the test and need the bloc
    // only to carry out the action.
    std::shared_ptr<SipConnectingIndicatorBloC> bloc = std::make_shared<SipConnectingIndicatorBloC>(
        std::make_shared<FakeCallRepository>(), std::make_shared<FakeConfigsRepository>(), manager,
        std::make_shared<GlobalStatus>());

    void SetUp() override
    {
        // The navigator is sized and shown before a test starts, so sheets open in a visible
        // window and can take clicks.
        nav.resize(1200, 800);
        nav.push(home);
        nav.show();
    }
    void TearDown() override { bloc->dispose(); }

    // Gives null when the top page is not a sheet frame or holds another kind of sheet, so tests
    // assert on the result before they use it.
    template <class Sheet>
    Sheet* openedSheet()
    {
        auto* frame = qobject_cast<SipStatusSheetFrame*>(nav.top());
        return frame ? qobject_cast<Sheet*>(frame->content()) : nullptr;
    }
};

// Active means registered and CONNECTING together. Only then does the action button offer to
// unregister.
TEST_F(SipStatusSheetsTest, AnActiveVoipSheetOffersToUnregisterAndDoesSoAfterClosing)
{
    showSipStatusDialog(home, bloc, info(CallMode::VOIP, true, SipConnectingStatus::CONNECTING, false));
    auto* sheet = openedSheet<SipVoipStatusSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->active());
    EXPECT_EQ(sheet->actionButton()->label(), CustomLocalizationsDelegate::stringsBase->sipDisconnectAction());
    EXPECT_EQ(sheet->message(), CustomLocalizationsDelegate::stringsBase->sipConnectionActiveMsg());
    // The tag exists only for a label that is not empty, so it is checked before its text is read.
    ASSERT_NE(sheet->labelTag(), nullptr);
    EXPECT_EQ(sheet->labelTag()->text(), QStringLiteral("1001"));
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    // The click has to do both: close the sheet, leaving the home page, and pass the request to
    // the manager.
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(manager->actions, QStringList({"unregister"}));
}

// Being registered is not enough with the transport down: the sheet counts as inactive and offers
// to register again. The empty label also covers the sheet without a tag.
TEST_F(SipStatusSheetsTest, ARegisteredButDisconnectedVoipSheetOffersToRegister)
{
    showSipStatusDialog(home, bloc, info(CallMode::VOIP, true, SipConnectingStatus::DISCONNECTING, false, QString()));
    auto* sheet = openedSheet<SipVoipStatusSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->active());
    EXPECT_EQ(sheet->labelTag(), nullptr);
    EXPECT_EQ(sheet->actionButton()->label(), CustomLocalizationsDelegate::stringsBase->sipConnectAction());
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    EXPECT_EQ(manager->actions, QStringList({"register"}));
}

TEST_F(SipStatusSheetsTest, CancelClosesTheVoipSheetWithoutAction)
{
    showSipStatusDialog(home, bloc, info(CallMode::VOIP, true, SipConnectingStatus::CONNECTING, false));
    auto* sheet = openedSheet<SipVoipStatusSheet>();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(nav.depth(), 1);
    // Closing by cancel must leave the registration as it is.
    EXPECT_TRUE(manager->actions.isEmpty());
}

TEST_F(SipStatusSheetsTest, TheOtherSheetsHaveOnlyClose)
{
    showSipStatusDialog(home, bloc, info(CallMode::CELLULAR, true, SipConnectingStatus::CONNECTING, false));
    auto* cellular = openedSheet<SipCellularStatusSheet>();
    ASSERT_NE(cellular, nullptr);
    QTest::mouseClick(cellular->closeButton(), Qt::LeftButton);
    EXPECT_EQ(nav.depth(), 1);

    // The mode is VoIP and the connection is down, yet do-not-disturb decides the sheet, and that
    // sheet offers no way to register.
    showSipStatusDialog(home, bloc, info(CallMode::VOIP, false, SipConnectingStatus::DISCONNECTING, true));
    auto* dnd = openedSheet<SipDndStatusSheet>();
    ASSERT_NE(dnd, nullptr);
    QTest::mouseClick(dnd->closeButton(), Qt::LeftButton);
    EXPECT_EQ(nav.depth(), 1);
    // Covers both sheets closed so far: neither sent anything to the manager.
    EXPECT_TRUE(manager->actions.isEmpty());

    // Without a calling mode there is no sheet to show, so the call returns with the home page
    // still on top.
    showSipStatusDialog(home, bloc, info(CallMode::NONE, true, SipConnectingStatus::CONNECTING, false));
    EXPECT_EQ(nav.depth(), 1);
}

} // namespace
