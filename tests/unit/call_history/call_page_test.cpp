#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/registry_scope.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/call_history/call_page.h"
#include "ui/call_history/voice_mail_page.h"
#include "utils/calendar.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The calls page over a repository whose answers wait for the test.
class CallPageTest : public ::testing::Test {
protected:
    RegistryScope scope;
    CallStartJournal journal;
    std::shared_ptr<HeldCallRepository> calls = std::make_shared<HeldCallRepository>();
    std::shared_ptr<RoleFlags> roles = std::make_shared<RoleFlags>();
    std::shared_ptr<JournalConfigsRepository> configs = std::make_shared<JournalConfigsRepository>(journal);

    void SetUp() override
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
        i.registerFactory<CallBloC>([this](Injector&) {
            return std::make_shared<CallBloC>(calls, std::make_shared<SilentLogger>(),
                                              std::make_shared<JournalDisaCallManager>(journal), roles, configs,
                                              std::make_shared<JournalPermissions>(journal));
        });
        i.registerFactory<VoiceMailBloC>([this](Injector&) {
            return std::make_shared<VoiceMailBloC>(calls, std::make_shared<SilentLogger>(),
                                                   std::make_shared<JournalDisaCallManager>(journal), roles, configs,
                                                   std::make_shared<JournalPermissions>(journal));
        });
    }

    static CallRepository::CallList sample()
    {
        CallRepository::CallList list = heldCalls(QStringLiteral("c"), 3);
        list[1]->missedCall = true;
        list[2]->callBlock = BlockNumber{QStringLiteral("blk-3"), {}, {}, {}, true, {}};
        QuorvixContact contact;
        contact.contactUuid = QStringLiteral("k-1");
        contact.contactNameGiven = QStringLiteral("Ana");
        contact.contactNameFamily = QStringLiteral("Ruiz");
        list[0]->contact = contact;
        return list;
    }

    static bool enabled(const CallHistoryRow& row, CallRowButton button)
    {
        for (const auto& b : row.buttons)
            if (b.button == button) return b.enabled;
        return false;
    }
};

TEST_F(CallPageTest, ShowsThePlaceholderThenTheRowsOrTheEmptyState)
{
    CallPage page;
    ASSERT_EQ(calls->callRequests.size(), 1u);
    EXPECT_FALSE(page.recentsFrame()->listShown());
    EXPECT_FALSE(page.recentsFrame()->emptyStateShown());
    calls->answerCalls(0, Result<CallRepository::CallList>::success(sample()));
    EXPECT_TRUE(page.recentsFrame()->listShown());
    EXPECT_EQ(page.recentsModel().rowCount(), 3);

    const CallHistoryRow contact = page.rowAt(0);
    EXPECT_EQ(contact.name, QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(contact.secondLine, QStringLiteral("(212) 555-0001 · ") + Calendar::secondsToDurationString(1));
    const CallHistoryRow missed = page.rowAt(1);
    EXPECT_EQ(missed.direction, QStringLiteral("missedCall"));
    EXPECT_TRUE(missed.missed);
    const CallHistoryRow blocked = page.rowAt(2);
    EXPECT_FALSE(enabled(blocked, CallRowButton::call));
    EXPECT_FALSE(enabled(blocked, CallRowButton::message));
    EXPECT_TRUE(enabled(blocked, CallRowButton::history));

    // A refresh that answers nothing empties the list.
    page.controller().refreshCalls();
    calls->answerCalls(0, Result<CallRepository::CallList>::success({}));
    EXPECT_TRUE(page.recentsFrame()->emptyStateShown());
    EXPECT_FALSE(page.recentsFrame()->listShown());
}

TEST_F(CallPageTest, TheCallButtonStartsAVoipCallWithTheContact)
{
    configs->voip = true;
    CallPage page;
    calls->answerCalls(0, Result<CallRepository::CallList>::success(sample()));
    ASSERT_TRUE(page.recentsList()->clickButton(0, static_cast<int>(CallRowButton::call)));
    EXPECT_TRUE(journal.steps.contains(QStringLiteral("voip call 2125550001")));
    EXPECT_TRUE(journal.steps.contains(QStringLiteral("count k-1")));
    // A blocked row's call button does nothing.
    journal.steps.clear();
    EXPECT_FALSE(page.recentsList()->clickButton(2, static_cast<int>(CallRowButton::call)));
    EXPECT_TRUE(journal.steps.isEmpty());
}

TEST_F(CallPageTest, ThePageBuiltAgainShowsTheLastSearch)
{
    calls->lastCalls = QStringLiteral("555");
    CallPage page;
    EXPECT_EQ(page.searchBar()->searchField()->text(), QStringLiteral("555"));
    EXPECT_EQ(calls->callRequests.front().text, QStringLiteral("555"));
}

TEST_F(CallPageTest, TheVoicemailTabHasItsOwnListAndAlwaysOffersPlay)
{
    CallPage page;
    ASSERT_EQ(calls->voiceMailRequests.size(), 1u);
    VoiceMailModel mail;
    mail.voicemailMessageUuid = QStringLiteral("v-1");
    mail.callerIdNumber = QStringLiteral("7185550199");
    mail.createdEpoch = QDateTime::currentDateTime();
    mail.messageLength = 12;
    mail.callBlock = BlockNumber{QStringLiteral("blk-9"), {}, {}, {}, true, {}};
    calls->answerVoiceMails(0, Result<CallRepository::VoiceMailList>::success({mail}));
    VoiceMailPage* voicemail = page.voiceMailPage();
    ASSERT_EQ(voicemail->model().rowCount(), 1);
    const CallHistoryRow row = voicemail->rowAt(0);
    EXPECT_TRUE(row.voicemail);
    EXPECT_EQ(row.name, QStringLiteral("(718) 555-0199"));
    EXPECT_FALSE(enabled(row, CallRowButton::call));
    EXPECT_TRUE(enabled(row, CallRowButton::play));
    EXPECT_TRUE(enabled(row, CallRowButton::download));
}

}  // namespace
