#include "call_views_fakes.h"

#include "res/strings/custom_localizations_delegate.h"
#include "sip/desktop/desktop_parking_slots.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/call/softphone/softphone_panel_model.h"

#include <gtest/gtest.h>

namespace {

using MainCard = SoftphonePanelModel::MainCard;
using ChipAction = SoftphonePanelModel::ChipAction;

class SoftphoneModelTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedCallManager> manager = std::make_shared<ScriptedCallManager>();
    std::shared_ptr<FakeCallRepository> calls = std::make_shared<FakeCallRepository>();
    DesktopParkingSlots parking{[this] { return calls; }, {}};
    std::shared_ptr<SipBloC> bloc = std::make_shared<SipBloC>(manager);
    std::unique_ptr<SoftphonePanelModel> model;

    void SetUp() override
    {
        model = std::make_unique<SoftphonePanelModel>(bloc, manager, calls, parking);
        model->start();
    }
    void TearDown() override
    {
        model.reset();
        bloc->dispose();
    }
    QString dialled() const { return calls->numbers.hasValue() ? calls->numbers.value() : QString(); }
};

TEST(SoftphoneInitialsTest, UpToTwoLettersOfTheWordsThatBeginWithOne)
{
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {{"ana maría lópez", "AM"}, {"Ñoño  ávila", "ÑÁ"}, {"  ", ""},          {"3055550142", ""},
                 {"(305) 555-0142", ""},    {"Bo", "B"},           {"1 Main office", "MO"}, {"émile zola", "ÉZ"}};
    for (const auto& c : cases)
        EXPECT_EQ(SoftphonePanelModel::initials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;
}

TEST(SoftphoneParkLabelTest, TheLabelStoredForAParkedCall)
{
    const struct {
        const char* name;
        const char* number;
        const char* label;
    } cases[] = {
        {"Ann Lee", "3055550142", "Ann Lee (3055550142)"},
        // A ten-digit number is shown in the US form, which lacks the raw digits.
        {"(305) 555-0142", "3055550142", "(305) 555-0142 (3055550142)"},
        {"5550142", "5550142", "5550142"},
        {"", "1002", "1002"},
        {"Front desk", "", "Front desk"},
        {"Ann 1002", "1002", "Ann 1002"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoftphonePanelModel::parkLabel(QString::fromUtf8(c.name), QString::fromUtf8(c.number)),
                  QString::fromUtf8(c.label))
            << c.name;
}

TEST_F(SoftphoneModelTest, TheMainCardFollowsTheCallState)
{
    EXPECT_EQ(model->mainCard(), MainCard::dialer);  // no call yet
    const struct {
        CallState state;
        MainCard card;
    } cases[] = {{CallState::INCOMING, MainCard::incoming},
                 {CallState::INIT_CALL, MainCard::calling},
                 {CallState::OUTGOING_PROGRESS_IN, MainCard::active},
                 {CallState::OUTGOING_PROGRESS_OUT, MainCard::active},
                 {CallState::HOLD, MainCard::active},
                 {CallState::NONE, MainCard::dialer}};
    for (const auto& c : cases) {
        manager->publish(c.state);
        EXPECT_EQ(model->mainCard(), c.card) << static_cast<int>(c.state);
        EXPECT_EQ(model->inActiveCall(), c.card == MainCard::active);
    }
}

TEST_F(SoftphoneModelTest, TheDialInputKeepsOnlyDialCharacters)
{
    model->setDialText(QStringLiteral("+1 (305) 555-0142 ext. *9#"));
    EXPECT_EQ(model->dialText(), QStringLiteral("+13055550142*9#"));
    model->setDialText(QString());
    model->appendDialKey(QStringLiteral("0"));
    EXPECT_EQ(model->dialText(), QStringLiteral("0"));
}

TEST_F(SoftphoneModelTest, ALongPressOnZeroAppendsAPlusAndNothingElse)
{
    model->longPressDialKey(QStringLiteral("0"));
    EXPECT_EQ(model->dialText(), QStringLiteral("+"));
    model->longPressDialKey(QStringLiteral("5"));
    EXPECT_EQ(model->dialText(), QStringLiteral("+"));
    model->appendDialKey(QStringLiteral("1"));
    EXPECT_EQ(model->dialText(), QStringLiteral("+1"));
}

TEST_F(SoftphoneModelTest, BackspaceRemovesOneCharacterAndNothingOnAnEmptyInput)
{
    model->backspace();
    EXPECT_EQ(model->dialText(), QString());
    model->setDialText(QStringLiteral("123"));
    model->backspace();
    EXPECT_EQ(model->dialText(), QStringLiteral("12"));
}

TEST_F(SoftphoneModelTest, PlacingACallAsksForItAndEmptiesTheInput)
{
    model->placeCall();
    EXPECT_FALSE(calls->numbers.hasValue());
    model->setDialText(QStringLiteral("*72#"));
    model->placeCall();
    EXPECT_EQ(dialled(), QStringLiteral("*72#"));
    EXPECT_EQ(model->dialText(), QString());
}

TEST_F(SoftphoneModelTest, TheEndOfACallClosesTheKeypadAndForgetsItsDigitsAndRetrieval)
{
    parking.markParked(QStringLiteral("*5901"), QStringLiteral("Ann Lee (3055550142)"));
    parking.retrieve(QStringLiteral("*5901"));
    manager->publish(CallState::OUTGOING_PROGRESS_IN, QStringLiteral("*5901"));
    EXPECT_EQ(model->displayName(), QStringLiteral("Ann Lee (3055550142)"));
    EXPECT_EQ(model->displayNumber(), CustomLocalizationsDelegate::stringsBase->parkPosition(1));
    model->setDialText(QStringLiteral("55"));
    model->toggleKeypad();
    model->sendTone(QStringLiteral("1"));
    model->sendTone(QStringLiteral("#"));
    EXPECT_EQ(model->dtmfDigits(), QStringLiteral("1#"));
    EXPECT_EQ(manager->actions, QStringList({"tone:1", "tone:#"}));

    manager->publish(CallState::NONE, QString());
    EXPECT_FALSE(model->keypadShown());
    EXPECT_EQ(model->dtmfDigits(), QString());
    EXPECT_FALSE(parking.retrievedFor(QStringLiteral("*5901")));
    EXPECT_EQ(model->dialText(), QStringLiteral("55"));
}

TEST_F(SoftphoneModelTest, TheIdentityOfACall)
{
    manager->publish(CallState::INCOMING, QStringLiteral("3055550142"), QStringLiteral("  Ann Lee "));
    EXPECT_EQ(model->displayName(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(model->displayNumber(), QStringLiteral("(305) 555-0142"));
    manager->publish(CallState::INCOMING, QStringLiteral("1002"));
    EXPECT_EQ(model->displayName(), QStringLiteral("1002"));
    EXPECT_EQ(model->displayNumber(), QStringLiteral("1002"));
}

TEST_F(SoftphoneModelTest, TheDurationStartsAtZeroForEveryCall)
{
    manager->publish(CallState::OUTGOING_PROGRESS_IN);
    EXPECT_EQ(model->durationText(), QStringLiteral("00:00"));
    manager->tick(QStringLiteral("01:05"));
    EXPECT_EQ(model->durationText(), QStringLiteral("01:05"));
    manager->publish(CallState::NONE);
    manager->publish(CallState::OUTGOING_PROGRESS_IN);
    EXPECT_EQ(model->durationText(), QStringLiteral("00:00"));
}

TEST_F(SoftphoneModelTest, WhatAParkChipDoesByCallState)
{
    ParkSlot freeSlot = parking.currentSlots().at(0);
    ParkSlot busySlot = freeSlot.copyWith(true, QStringLiteral("Ann"));
    const struct {
        std::optional<CallState> state;
        ChipAction onFree;
    } cases[] = {{std::nullopt, ChipAction::none},
                 {CallState::INCOMING, ChipAction::none},
                 {CallState::INIT_CALL, ChipAction::none},
                 {CallState::OUTGOING_PROGRESS_IN, ChipAction::park},
                 {CallState::OUTGOING_PROGRESS_OUT, ChipAction::park},
                 {CallState::HOLD, ChipAction::park},
                 {CallState::NONE, ChipAction::none}};
    for (const auto& c : cases) {
        if (c.state) manager->publish(*c.state);
        EXPECT_EQ(model->chipAction(freeSlot), c.onFree);
        EXPECT_EQ(model->chipAction(busySlot), ChipAction::retrieve);
    }
}

TEST_F(SoftphoneModelTest, ParkingMarksTheSlotWithTheLabelAndTransfersToItsCode)
{
    manager->publish(CallState::OUTGOING_PROGRESS_IN, QStringLiteral("3055550142"), QStringLiteral("Ann Lee"));
    model->clickChip(parking.currentSlots().at(1));
    const ParkSlot s = parking.currentSlots().at(1);
    EXPECT_TRUE(s.busy);
    EXPECT_TRUE(s.parkedByMe);
    EXPECT_EQ(s.caller, QStringLiteral("Ann Lee (3055550142)"));
    EXPECT_EQ(manager->actions, QStringList({"transfer:*5902"}));
}

TEST_F(SoftphoneModelTest, ABusyChipRetrievesInAnyState)
{
    parking.markParked(QStringLiteral("*5904"), QStringLiteral("Cy"));
    manager->publish(CallState::INIT_CALL);
    model->clickChip(parking.currentSlots().at(3));
    EXPECT_EQ(dialled(), QStringLiteral("*5904"));
    EXPECT_FALSE(parking.currentSlots().at(3).busy);
}

} // namespace
