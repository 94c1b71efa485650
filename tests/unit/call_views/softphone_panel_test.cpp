#include "call_views_fakes.h"

#include "sip/desktop/desktop_call_waiting.h"
#include "sip/desktop/desktop_parking_slots.h"
#include "support/current_strings.h"
#include "support/wait.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/call/android_keypad/key_pad_android_widget.h"
#include "ui/call/android_keypad/keypad_key_android.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/call/softphone/softphone_active_call_card.h"
#include "ui/call/softphone/softphone_avatar.h"
#include "ui/call/softphone/softphone_call_waiting_card.h"
#include "ui/call/softphone/softphone_calling_card.h"
#include "ui/call/softphone/softphone_dialer.h"
#include "ui/call/softphone/softphone_held_call_card.h"
#include "ui/call/softphone/softphone_identity_block.h"
#include "ui/call/softphone/softphone_incoming_card.h"
#include "ui/call/softphone/softphone_other_call_identity.h"
#include "ui/call/softphone/softphone_panel.h"
#include "ui/call/softphone/softphone_panel_model.h"
#include "ui/call/softphone/softphone_park_chip.h"
#include "ui/call/softphone/softphone_park_section.h"
#include "ui/call/softphone/softphone_pill_button.h"
#include "ui/call/softphone/softphone_round_control.h"
#include "ui/call/softphone/softphone_small_action.h"
#include "ui/base/text/tx_text.h"
#include "utils/one_shot_timer_impl.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SoftphonePanelTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedCallManager> manager = std::make_shared<ScriptedCallManager>();
    std::shared_ptr<FakeCallRepository> calls = std::make_shared<FakeCallRepository>();
    DesktopParkingSlots parking{[this] { return calls; }, {}};
    DesktopCallWaiting callWaiting{[] { return std::make_unique<OneShotTimerImpl>(); }, [] { return nullptr; }};
    int closes = 0;
    std::unique_ptr<SoftphonePanel> panel;

    void SetUp() override
    {
        SoftphonePanel::Services services;
        services.bloc = std::make_shared<SipBloC>(manager);
        services.callManager = manager;
        services.callRepository = calls;
        services.parkingSlots = &parking;
        services.callWaiting = &callWaiting;
        services.close = [this] { ++closes; };
        panel = std::make_unique<SoftphonePanel>(services);
        panel->resize(SoftphonePanel::kWidth, 900);
        panel->show();
    }
    void TearDown() override { panel.reset(); }

    QLineEdit* input() const { return panel->dialer()->input(); }
    KeypadKeyAndroid* dialKey(const QString& key) const { return panel->dialer()->keypad()->key(key); }
    QString dialled() const { return calls->numbers.hasValue() ? calls->numbers.value() : QString(); }
};

TEST_F(SoftphonePanelTest, TheDialerShowsBeforeAnyCallIsKnown)
{
    EXPECT_EQ(panel->mainCard(), panel->dialer());
    EXPECT_TRUE(panel->dialer()->isVisible());
    EXPECT_TRUE(panel->waitingCard()->isHidden());
    EXPECT_TRUE(panel->heldCard()->isHidden());
}

TEST_F(SoftphonePanelTest, TheCardShownPerCallState)
{
    const QList<std::pair<CallState, QWidget*>> expected = {
        {CallState::INCOMING, panel->incomingCard()},
        {CallState::INIT_CALL, panel->callingCard()},
        {CallState::OUTGOING_PROGRESS_IN, panel->activeCard()},
        {CallState::OUTGOING_PROGRESS_OUT, panel->activeCard()},
        {CallState::HOLD, panel->activeCard()},
        {CallState::NONE, panel->dialer()},
    };
    const QList<QWidget*> all = {panel->dialer(), panel->callingCard(), panel->incomingCard(), panel->activeCard()};
    for (const auto& [state, card] : expected) {
        manager->publish(state);
        for (QWidget* w : all) EXPECT_EQ(w->isVisible(), w == card) << static_cast<int>(state);
    }
}

TEST_F(SoftphonePanelTest, TypedAndPastedCharactersOtherThanDialCharactersAreDropped)
{
    QTest::keyClicks(input(), QStringLiteral("a1-2 b#"));
    EXPECT_EQ(input()->text(), QStringLiteral("12#"));
    input()->clear();
    input()->insert(QStringLiteral("+1 (305) 555-0142"));
    EXPECT_EQ(input()->text(), QStringLiteral("+13055550142"));
    EXPECT_EQ(panel->model()->dialText(), QStringLiteral("+13055550142"));
}

TEST_F(SoftphonePanelTest, KeysAppendAtTheEndAndALongPressOnZeroGivesAPlus)
{
    KeypadKeyAndroid* zero = dialKey(QStringLiteral("0"));
    zero->setLongPressDelay(0);
    QTest::mousePress(zero, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !input()->text().isEmpty(); }));
    QTest::mouseRelease(zero, Qt::LeftButton);
    EXPECT_EQ(input()->text(), QStringLiteral("+"));

    input()->setCursorPosition(0);
    zero->setLongPressDelay(KeypadKeyAndroid::kLongPressMs);
    QTest::mouseClick(zero, Qt::LeftButton);
    QTest::mouseClick(dialKey(QStringLiteral("#")), Qt::LeftButton);
    EXPECT_EQ(input()->text(), QStringLiteral("+0#"));
}

TEST_F(SoftphonePanelTest, TheBackspaceButtonShowsOnlyWithTextAndRemovesOneCharacter)
{
    DesktopToolbarButton* backspace = panel->dialer()->backspaceButton();
    EXPECT_TRUE(backspace->isHidden());
    QTest::keyClicks(input(), QStringLiteral("123"));
    EXPECT_TRUE(backspace->isVisible());
    QTest::mouseClick(backspace, Qt::LeftButton);
    EXPECT_EQ(input()->text(), QStringLiteral("12"));
    QTest::mouseClick(backspace, Qt::LeftButton);
    QTest::mouseClick(backspace, Qt::LeftButton);
    EXPECT_EQ(input()->text(), QString());
    EXPECT_TRUE(backspace->isHidden());
}

TEST_F(SoftphonePanelTest, CallOrEnterAsksForTheCallAndEmptiesTheInput)
{
    QTest::mouseClick(panel->dialer()->callButton(), Qt::LeftButton);
    EXPECT_EQ(dialled(), QString());
    QTest::keyClicks(input(), QStringLiteral("*72#"));
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_EQ(dialled(), QStringLiteral("*72#"));
    EXPECT_EQ(input()->text(), QString());
    QTest::keyClicks(input(), QStringLiteral("1002"));
    QTest::mouseClick(panel->dialer()->callButton(), Qt::LeftButton);
    EXPECT_EQ(dialled(), QStringLiteral("1002"));
}

TEST_F(SoftphonePanelTest, TheCallingAndIncomingCardsAct)
{
    manager->publish(CallState::INIT_CALL, QStringLiteral("3055550142"), QStringLiteral("ana maría lópez"));
    SoftphoneIdentityBlock* identity = panel->callingCard()->identity();
    EXPECT_EQ(identity->name(), QStringLiteral("ana maría lópez"));
    EXPECT_EQ(identity->avatar()->initials(), QStringLiteral("AM"));
    EXPECT_EQ(identity->secondLine(), s().callingStatus() + QStringLiteral(" · (305) 555-0142"));
    QTest::mouseClick(panel->callingCard()->hangUpButton(), Qt::LeftButton);

    manager->publish(CallState::INCOMING, QStringLiteral("1002"));
    EXPECT_EQ(panel->incomingCard()->identity()->secondLine(), QStringLiteral("1002"));
    EXPECT_TRUE(panel->incomingCard()->identity()->avatar()->showsPerson());
    QTest::mouseClick(panel->incomingCard()->declineButton(), Qt::LeftButton);
    QTest::mouseClick(panel->incomingCard()->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(manager->actions, QStringList({"hangUp", "hangUp", "connectingWaiting", "pickUp"}));
}

TEST_F(SoftphonePanelTest, TheActiveCardShowsTheDurationOrOnHold)
{
    manager->publish(CallState::OUTGOING_PROGRESS_IN);
    SoftphoneActiveCallCard* card = panel->activeCard();
    EXPECT_EQ(card->identity()->secondLine(), QStringLiteral("00:00 · (305) 555-0142"));
    EXPECT_FALSE(card->identity()->secondLineColor());
    manager->tick(QStringLiteral("00:12"));
    EXPECT_EQ(card->identity()->secondLine(), QStringLiteral("00:12 · (305) 555-0142"));

    manager->publish(CallState::HOLD, QStringLiteral("3055550142"), {}, true);
    EXPECT_EQ(card->identity()->secondLine(), s().onHoldStatus() + QStringLiteral(" · (305) 555-0142"));
    EXPECT_EQ(card->identity()->secondLineColor(), std::optional<QuorvixColors::Slot>(&QuorvixColors::warning));
    EXPECT_TRUE(card->holdControl()->isActive());

    manager->publish(CallState::OUTGOING_PROGRESS_IN, QStringLiteral("3055550142"), {}, false, true);
    EXPECT_EQ(card->identity()->secondLine(), QStringLiteral("00:12 · (305) 555-0142"));
    EXPECT_FALSE(card->holdControl()->isActive());
    EXPECT_TRUE(card->muteControl()->isActive());
    EXPECT_FALSE(card->transferControl()->isActive());

    QTest::mouseClick(card->muteControl(), Qt::LeftButton);
    QTest::mouseClick(card->holdControl(), Qt::LeftButton);
    QTest::mouseClick(card->hangUpButton(), Qt::LeftButton);
    EXPECT_EQ(manager->actions, QStringList({"mute", "hold", "hangUp"}));
}

TEST_F(SoftphonePanelTest, TheInCallKeypadShowsAndSendsItsDigitsUntilTheCallEnds)
{
    manager->publish(CallState::OUTGOING_PROGRESS_IN);
    SoftphoneActiveCallCard* card = panel->activeCard();
    EXPECT_TRUE(card->keypadArea()->isHidden());
    QTest::mouseClick(card->keypadControl(), Qt::LeftButton);
    EXPECT_TRUE(card->keypadArea()->isVisible());
    EXPECT_TRUE(card->keypadControl()->isActive());
    EXPECT_EQ(card->digitsShown(), QStringLiteral("•••"));
    for (const char* key : {"1", "2", "#"}) QTest::mouseClick(card->keypad()->key(QLatin1String(key)), Qt::LeftButton);
    EXPECT_EQ(card->digitsShown(), QStringLiteral("12#"));
    EXPECT_EQ(manager->actions, QStringList({"tone:1", "tone:2", "tone:#"}));

    manager->publish(CallState::NONE, QString());
    manager->publish(CallState::OUTGOING_PROGRESS_IN);
    EXPECT_TRUE(card->keypadArea()->isHidden());
    EXPECT_FALSE(card->keypadControl()->isActive());
    QTest::mouseClick(card->keypadControl(), Qt::LeftButton);
    EXPECT_EQ(card->digitsShown(), QStringLiteral("•••"));
}

TEST_F(SoftphonePanelTest, WaitingAndHeldCallsShowBesideTheActiveCall)
{
    QStringList done;
    callWaiting.setOnAcceptWaiting([&] { done << QStringLiteral("accept"); });
    callWaiting.setOnRejectWaiting([&] { done << QStringLiteral("reject"); });
    callWaiting.setOnSwap([&] { done << QStringLiteral("swap"); });
    callWaiting.setOnHangUpHeld([&] { done << QStringLiteral("hangUpHeld"); });
    manager->publish(CallState::OUTGOING_PROGRESS_IN);
    callWaiting.setWaiting(DesktopOtherCall{QStringLiteral("3055550199"), QStringLiteral("  ")});
    callWaiting.setHeld(DesktopOtherCall{QStringLiteral("3055550142"), QString()});

    EXPECT_TRUE(panel->waitingCard()->isVisible());
    EXPECT_TRUE(panel->heldCard()->isVisible());
    EXPECT_TRUE(panel->activeCard()->isVisible());
    SoftphoneOtherCallIdentity* waiting = panel->waitingCard()->identity();
    EXPECT_EQ(waiting->title(), QStringLiteral("(305) 555-0199"));
    EXPECT_FALSE(waiting->showsSubtitle());
    EXPECT_EQ(waiting->avatar()->initials(), QString());
    EXPECT_FALSE(waiting->avatar()->showsPerson());
    SoftphoneOtherCallIdentity* held = panel->heldCard()->identity();
    EXPECT_EQ(held->title(), QStringLiteral("(305) 555-0142"));
    EXPECT_EQ(held->subtitle(), s().onHoldStatus());

    QTest::mouseClick(panel->waitingCard()->declineButton(), Qt::LeftButton);
    QTest::mouseClick(panel->waitingCard()->answerButton(), Qt::LeftButton);
    QTest::mouseClick(panel->heldCard()->swapButton(), Qt::LeftButton);
    QTest::mouseClick(panel->heldCard()->hangUpButton(), Qt::LeftButton);
    EXPECT_EQ(done, QStringList({"reject", "accept", "swap", "hangUpHeld"}));

    callWaiting.setWaiting(std::nullopt);
    callWaiting.setHeld(std::nullopt);
    EXPECT_TRUE(panel->waitingCard()->isHidden());
    EXPECT_TRUE(panel->heldCard()->isHidden());
}

// "Hold & answer" is longer than half the card in some languages: the pills
// then stack instead of cutting their labels.
TEST_F(SoftphonePanelTest, TheWaitingCardsPillsShowTheirWholeLabelsInEachLanguage)
{
    manager->publish(CallState::OUTGOING_PROGRESS_IN);
    callWaiting.setWaiting(DesktopOtherCall{QStringLiteral("3055550199"), QString()});
    const int cardWidth = panel->waitingCard()->width();
    ASSERT_GT(cardWidth, 0);
    for (const char* tag : {"en", "es"}) {
        CustomLocalizationsDelegate().load(AppLocale::fromTag(QString::fromLatin1(tag)));
        SoftphoneCallWaitingCard card(callWaiting);
        card.resize(cardWidth, 200);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        for (SoftphonePillButton* pill : {card.declineButton(), card.answerButton()}) {
            EXPECT_GE(pill->width(), pill->sizeHint().width()) << tag << " " << pill->label().toStdString();
        }
        if (card.pillsStacked()) {
            EXPECT_LT(card.declineButton()->geometry().bottom(), card.answerButton()->geometry().top()) << tag;
        }
    }
    CustomLocalizationsDelegate().load(AppLocale::english());
}

TEST_F(SoftphonePanelTest, AWaitingCallWithANameShowsItsNumberUnderIt)
{
    callWaiting.setWaiting(DesktopOtherCall{QStringLiteral("3055550199"), QStringLiteral("Bo Diaz")});
    SoftphoneOtherCallIdentity* waiting = panel->waitingCard()->identity();
    EXPECT_EQ(waiting->title(), QStringLiteral("Bo Diaz"));
    EXPECT_EQ(waiting->subtitle(), QStringLiteral("(305) 555-0199"));
    EXPECT_EQ(waiting->avatar()->initials(), QStringLiteral("BD"));
}

TEST_F(SoftphonePanelTest, FreeChipsActOnlyDuringACallAndBusyChipsAlways)
{
    parking.markParked(QStringLiteral("*5903"), QStringLiteral("Cy"));
    SoftphoneParkSection* park = panel->parkSection();
    const auto enabled = [&] {
        QList<bool> out;
        for (SoftphoneParkChip* c : park->chips()) out << c->isEnabled();
        return out;
    };
    EXPECT_EQ(park->caption(), s().parkingTitle());
    EXPECT_EQ(enabled(), QList<bool>({false, false, true, false}));
    EXPECT_EQ(park->chips()[2]->label(), QStringLiteral("Cy"));
    EXPECT_EQ(park->chips()[2]->tooltipText(), s().parkRetrieve());
    EXPECT_EQ(park->chips()[0]->label(), s().parkFree());

    manager->publish(CallState::INCOMING);
    EXPECT_EQ(enabled(), QList<bool>({false, false, true, false}));
    manager->publish(CallState::OUTGOING_PROGRESS_IN, QStringLiteral("3055550142"), QStringLiteral("Ann Lee"));
    EXPECT_EQ(enabled(), QList<bool>({true, true, true, true}));
    EXPECT_EQ(park->caption(), s().softphoneParkHint());
    EXPECT_EQ(park->chips()[0]->tooltipText(), s().parkAction());

    QTest::mouseClick(park->chips()[0], Qt::LeftButton);
    EXPECT_EQ(manager->actions, QStringList({"transfer:*5901"}));
    EXPECT_EQ(park->chips()[0]->label(), QStringLiteral("Ann Lee (3055550142)"));
    QTest::mouseClick(park->chips()[2], Qt::LeftButton);
    EXPECT_EQ(dialled(), QStringLiteral("*5903"));
    EXPECT_EQ(park->chips()[2]->label(), s().parkFree());
}

TEST_F(SoftphonePanelTest, ABusySlotWithoutCallerReadsBusy)
{
    parking.handleNotify(QStringLiteral("sip:park+*5902@pbx.test"),
                       QStringLiteral("<dialog-info><dialog><state>confirmed</state></dialog></dialog-info>"));
    EXPECT_EQ(panel->parkSection()->chips()[1]->label(), s().parkBusy());
}

TEST_F(SoftphonePanelTest, TheCloseButtonClosesTheSoftphone)
{
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(panel->closeButton()->currentToolTip(), s().softphoneShortcutHint());
}

} // namespace

// ---- what the user must know about a call ------------------------------------------------

class SoftphoneNoticeTest : public SoftphonePanelTest {
protected:
    void publishModel(const std::function<void(SipCallModel&)>& change)
    {
        auto model = std::make_shared<SipCallModel>();
        change(*model);
        manager->current = model;
        manager->calls.add(model);
    }
    QString shown() const { return panel->notice()->isVisible() ? panel->notice()->text() : QString(); }
};

TEST_F(SoftphoneNoticeTest, ACallMissingItsDevicesSaysWhichWhileItIsOn)
{
    publishModel([](SipCallModel& m) {
        m.state = CallState::OUTGOING_PROGRESS_IN;
        m.inputMissing = true;
    });
    EXPECT_TRUE(panel->activeCard()->isVisible());
    EXPECT_EQ(shown(), s().callNoMicrophone());
    publishModel([](SipCallModel& m) {
        m.state = CallState::OUTGOING_PROGRESS_IN;
        m.inputMissing = true;
        m.outputMissing = true;
    });
    EXPECT_EQ(shown(), s().callNoMicrophone() + QLatin1Char(' ') + s().callNoAudioOutput());
    // The devices came back.
    publishModel([](SipCallModel& m) { m.state = CallState::OUTGOING_PROGRESS_IN; });
    EXPECT_EQ(shown(), QString());
}

TEST_F(SoftphoneNoticeTest, ACallThatEndedForAReasonSaysWhyUntilTheUserDialsAgain)
{
    publishModel([](SipCallModel& m) { m.state = CallState::INIT_CALL; });
    publishModel([](SipCallModel& m) { m.endReason = CallEndReason::busy; });
    EXPECT_TRUE(panel->dialer()->isVisible());
    EXPECT_EQ(shown(), s().callEndedBusy());
    QTest::keyClicks(input(), QStringLiteral("1"));
    EXPECT_EQ(shown(), QString());
    // A hang-up says nothing.
    publishModel([](SipCallModel& m) { m.endReason = CallEndReason::hungUp; });
    EXPECT_EQ(shown(), QString());
}
