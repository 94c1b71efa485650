/*
 * Drives a whole CallPage, with the voicemail list and the number history reached from it, over
 * fake repositories. A test builds the page, whose bloc comes from the factories the fixture
 * registers and sends its request during construction. The test then hands in the answer with
 * answerCalls or answerVoiceMails and reads rows, buttons and menus back from the page. The blocs
 * share one call repository, one set of roles, one configs object and one journal with the
 * fixture, so flags are set on those objects before an action and the effects are read from them
 * after it.
 */
#include "support/fakes/call_list_fakes.h"
#include "unit/contact_pages/contact_pages_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/registry_scope.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/call_history/call_page.h"
#include "ui/call_history/call_tabs_bar.h"
#include "ui/call_history/voice_mail_page.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/number_info_page.h"
#include "utils/calendar.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The calls page over a repository whose answers wait for the test.
class CallPageTest : public ::testing::Test {
protected:
    RegistryScope scope;
    // Must stay above configs, whose initializer uses it: members are initialised in the order
    // they are declared.
    CallStartJournal journal;
    std::shared_ptr<HeldCallRepository> calls = std::make_shared<HeldCallRepository>();
    std::shared_ptr<FakeAccessManager> roles = std::make_shared<FakeAccessManager>();
    std::shared_ptr<JournalConfigsRepository> configs = std::make_shared<JournalConfigsRepository>(journal);

    void SetUp() override
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
        // Each run of this lambda builds a new bloc over the fixture's own objects, which is how a
        // page made by a test ends up talking to the fakes the test holds. It captures the
        // fixture, so no bloc may be asked for once the test object is gone.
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

    // The three rows differ in one thing each: c-1 has the contact Ana Ruiz (k-1), c-2 is missed,
    // c-3 is blocked by the rule blk-3. Other tests rely on these positions and on the number
    // 2125550001 of the first row. Each call builds the list anew, so a test may alter its copy.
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

    // A button the row does not have gives false just as a disabled one does, so a false result
    // alone does not tell whether the button is drawn.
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
    // Building the page is enough to send the first request; it has not been shown yet.
    ASSERT_EQ(calls->callRequests.size(), 1u);
    // While the answer is out neither the list nor the empty state may show, or the user would
    // read a slow load as an empty history.
    EXPECT_FALSE(page.recentsFrame()->listShown());
    EXPECT_FALSE(page.recentsFrame()->emptyStateShown());
    calls->answerCalls(0, Result<CallRepository::CallList>::success(sample()));
    EXPECT_TRUE(page.recentsFrame()->listShown());
    EXPECT_EQ(page.recentsModel().rowCount(), 3);

    const CallHistoryRow contact = page.rowAt(0);
    EXPECT_EQ(contact.name, QStringLiteral("Ana Ruiz"));
    // The number is formatted for display and followed by the length of the call, one second here.
    // The duration text comes from the same Calendar function, so its wording is not what is
    // checked.
    EXPECT_EQ(contact.secondLine, QStringLiteral("(212) 555-0001 · ") + Calendar::secondsToDurationString(1));
    const CallHistoryRow missed = page.rowAt(1);
    EXPECT_EQ(missed.direction, QStringLiteral("missedCall"));
    EXPECT_TRUE(missed.missed);
    const CallHistoryRow blocked = page.rowAt(2);
    // A block turns off calling and messaging but leaves the history within reach.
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
    // Set before the click, because the calling mode is read when the call starts, not when the
    // page is built.
    configs->voip = true;
    CallPage page;
    calls->answerCalls(0, Result<CallRepository::CallList>::success(sample()));
    ASSERT_TRUE(page.recentsList()->clickButton(0, static_cast<int>(CallRowButton::call)));
    // The number goes out as stored, 2125550001, and not in the formatted shape the row shows.
    EXPECT_EQ(calls->outgoing, QStringList{"2125550001"});
    EXPECT_TRUE(journal.steps.contains(QStringLiteral("count k-1")));
    // A blocked row's call button does nothing.
    journal.steps.clear();
    // A false result means the click was not taken. The journal was cleared just before, so its
    // being empty shows that the call flow did not even read the calling mode.
    EXPECT_FALSE(page.recentsList()->clickButton(2, static_cast<int>(CallRowButton::call)));
    EXPECT_TRUE(journal.steps.isEmpty());
    EXPECT_EQ(calls->outgoing.size(), 1);
}

// A block or unblock made from a row shows on every row of the number at
// once, before the reload that follows has answered.
TEST_F(CallPageTest, ARowFollowsABlockOrUnblockAtOnce)
{
    CallPage page;
    CallRepository::CallList list = sample();  // c-3 (2125550003) is blocked by blk-3
    Call again = *list[0];
    again.xmlCdrUuid = QStringLiteral("c-4");  // the number of c-1 once more
    list.append(again);
    calls->answerCalls(0, Result<CallRepository::CallList>::success(list));
    // Works the menu out afresh from the row's present facts and the page's roles, so it follows
    // each change of the model.
    const auto menu = [&](int row) {
        return callRowMenu(CallPage::factsOf(page.recentsModel().rowAt(row)), page.controller().access());
    };
    // The roles must allow the block entry to begin with; otherwise a missing entry below could
    // come from a role and not from the block state.
    ASSERT_TRUE(menu(0).contains(CallRowMenuEntry::block));

    struct Case {
        const char* what;
        std::function<void()> act;
        bool answer;
        QList<bool> blockedRows;  // c-1, c-2, c-3, c-4
    };
    // The cases run in order on one page, each starting from the rows the one before it left. At
    // first only c-3 is blocked and the refused block keeps it so; the accepted one adds c-1 and
    // c-4, which share a number; removing blk-3 then frees c-3 alone, leaving true, false, false,
    // true. Reordering them changes the expected rows.
    const Case cases[] = {
        {"a refused block changes nothing",
         [&] { page.controller().blockNumber(QStringLiteral("2125550001"), QStringLiteral("spam"), {}); }, false,
         {false, false, true, false}},
        {"a block marks every row of the number",
         [&] { page.controller().blockNumber(QStringLiteral("2125550001"), QStringLiteral("spam"), {}); }, true,
         {true, false, true, true}},
        {"an unblock clears the rows of that rule",
         [&] { page.controller().unblockNumber(QStringLiteral("blk-3"), {}); }, true, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        // The answer has to be in place before the action, which is checked straight after it
        // without running the event loop.
        calls->blockAnswer = Result<bool>::success(c.answer);
        c.act();
        for (int row = 0; row < 4; ++row) {
            const bool blocked = c.blockedRows[row];
            EXPECT_EQ(page.recentsModel().rowAt(row).call.callBlock.has_value(), blocked) << c.what << " row " << row;
            EXPECT_EQ(menu(row).contains(CallRowMenuEntry::unblock), blocked) << c.what << " row " << row;
            EXPECT_EQ(menu(row).contains(CallRowMenuEntry::block), !blocked) << c.what << " row " << row;
            EXPECT_EQ(enabled(page.rowAt(row), CallRowButton::call), !blocked) << c.what << " row " << row;
        }
    }
    // Nothing of it waited for the reloads, which are still out.
    EXPECT_EQ(calls->callRequests.size(), 3u);
}

TEST_F(CallPageTest, ThePageBuiltAgainShowsTheLastSearch)
{
    // Stored before the page is built: the search field is filled during construction, and the
    // very first request already carries the text.
    calls->lastCalls = QStringLiteral("555");
    CallPage page;
    EXPECT_EQ(page.searchBar()->searchField()->text(), QStringLiteral("555"));
    EXPECT_EQ(calls->callRequests.front().text, QStringLiteral("555"));
}

TEST_F(CallPageTest, TheVoicemailTabLoadsWhenFirstShownAndAlwaysOffersPlay)
{
    CallPage page;
    page.resize(900, 600);
    page.show();
    EXPECT_EQ(calls->voiceMailRequests.size(), 0u);  // the Recents tab is in front
    // Showing the tab sends the request; going away and back must not send a second one, even
    // though the first is still unanswered.
    page.tabsBar()->select(1);
    ASSERT_EQ(calls->voiceMailRequests.size(), 1u);
    page.tabsBar()->select(0);
    page.tabsBar()->select(1);
    EXPECT_EQ(calls->voiceMailRequests.size(), 1u);  // once
    VoiceMailModel mail;
    mail.voicemailMessageUuid = QStringLiteral("v-1");
    mail.callerIdNumber = QStringLiteral("7185550199");
    mail.createdEpoch = QDateTime::currentDateTime();
    mail.messageLength = 12;
    // The mail is blocked on purpose: calling is off while playing and downloading stay on. It
    // also has no contact, so the row's name falls back to the formatted number.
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

// The number history opened from a row of either list names the number's
// contact, as the row does.
TEST_F(CallPageTest, TheNumberHistoryOfARowNamesItsContactAsTheRowDoes)
{
    scope.injector().registerFactory<NumberInfoBloC>([this](Injector&) {
        return std::make_shared<NumberInfoBloC>(calls, std::make_shared<SilentLogger>(), roles,
                                                std::make_shared<HeldHistoryRepository>(), configs,
                                                std::make_shared<JournalDisaCallManager>(journal),
                                                std::make_shared<JournalPermissions>(journal));
    });
    AppNavigator nav;
    auto* page = new CallPage();
    nav.push(page);
    nav.resize(900, 600);
    nav.show();
    calls->answerCalls(0, Result<CallRepository::CallList>::success(sample()));
    // The voicemail request exists only after its tab has been shown, so this has to come before
    // answerVoiceMails.
    page->tabsBar()->select(1);
    VoiceMailModel mail;
    mail.voicemailMessageUuid = QStringLiteral("v-1");
    mail.callerIdNumber = QStringLiteral("2125550001");
    mail.createdEpoch = QDateTime::currentDateTime();
    // Same number and same contact as the first recents row, so both lists must show Ana Ruiz and
    // the history must agree with either.
    mail.contact = sample()[0]->contact;
    calls->answerVoiceMails(0, Result<CallRepository::VoiceMailList>::success({mail}));

    struct Case {
        const char* list;
        std::function<QString()> rowName;
        std::function<void()> openHistory;
    };
    const Case cases[] = {
        {"recents", [&] { return page->rowAt(0).name; },
         [&] { page->chooseMenuEntry(0, CallRowMenuEntry::history); }},
        {"voicemail", [&] { return page->voiceMailPage()->rowAt(0).name; },
         [&] { page->voiceMailPage()->chooseMenuEntry(0, CallRowMenuEntry::history); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_EQ(c.rowName(), QStringLiteral("Ana Ruiz"));
        c.openHistory();
        auto* history = dynamic_cast<NumberInfoPage*>(nav.top());
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->titleText()->text(), c.rowName());
        // Takes the history off again so that the next case starts from the calls page, and lets
        // events queued by the pop run before another history is opened.
        NavigationUtils::pop(history);
        QCoreApplication::processEvents();
    }
}

}  // namespace
