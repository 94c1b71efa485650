/*
 * Drives a MessagePage inside an AppNavigator while the list requests it makes wait in a held
 * repository, so a test decides when data arrives and can look at the page before, between and
 * after answers. The usual path is open(), then answer() or answerOldest(), then an act on the
 * page, and last a look at its widgets, at the requests now waiting or at what the fakes recorded.
 * The conversations of the detail pane run on a second repository and a real-time fake of their
 * own, which keeps their traffic out of the request counts. Effects that need the event loop are
 * awaited with waitUntil, the others are checked straight after the call. A second fixture adds
 * the photo loader with a local HTTPS server, to count fetches and read painted pixels.
 */
#include "conversation_fakes.h"

#include "data/global_status/global_status.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/fake_mercure_rt_manager.h"
#include "support/loopback_https_server.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/base/desktop/desktop_filter_menu_button.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/desktop/desktop_primary_action.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/message/avatar_photos_impl.h"
#include "ui/message/message_campaign_strip.h"
#include "ui/message/message_delete_confirmation.h"
#include "ui/message/message_detail_placeholder.h"
#include "ui/message/message_filter_bar.h"
#include "ui/message/conversation/conversation_bloc.h"
#include "ui/message/message_page.h"
#include "ui/message/message_thread_row_delegate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QBuffer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Threads = MessageRepository::Threads;

// The conversations page over a repository whose list answers wait for the
// test, inside a navigator (the delete confirmation is a sheet of it).
class MessagePageTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the navigator goes first and the registry and the
    // journal outlive the widgets and fakes below.
    RegistryScope scope;
    // Must stay above `calls` and `configs`, whose initialisers take it.
    CallStartJournal journal;
    std::shared_ptr<HeldMessageRepository> repo = std::make_shared<HeldMessageRepository>();
    std::shared_ptr<FakeAccessManager> roles = std::make_shared<FakeAccessManager>();
    std::shared_ptr<GlobalStatus> status = std::make_shared<GlobalStatus>();
    std::shared_ptr<JournalCallRepository> calls = std::make_shared<JournalCallRepository>(journal);
    std::shared_ptr<JournalConfigsRepository> configs = std::make_shared<JournalConfigsRepository>(journal);
    // Kept apart from `repo`: whatever the conversation pane asks for would otherwise show up in
    // `repo->requests`, whose size the tests check.
    std::shared_ptr<HeldMessageRepository> panes = std::make_shared<HeldMessageRepository>();
    // One instance shared by the ConversationBloCs the factory makes, so the size of its
    // `conversation` tells how many panes listen at the moment.
    std::shared_ptr<FakeMercureRTManager> paneRealTime = std::make_shared<FakeMercureRTManager>();
    AppNavigator nav;
    // Null until open() has run; the tests reach the page through it and never delete it.
    MessagePage* page = nullptr;

    void SetUp() override
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
        // The factory runs later and reads the fixture's members through `this`. A bloc made here
        // shares repo, roles and status with the test, so changing those fakes changes what the
        // page sees.
        i.registerFactory<MessageBloC>([this](Injector&) {
            return std::make_shared<MessageBloC>(repo, std::make_shared<SilentLogger>(),
                                                 std::make_shared<FakeMercureRTManager>(), roles, calls,
                                                 std::make_shared<JournalDisaCallManager>(journal), configs, status,
                                                 std::make_shared<JournalPermissions>(journal));
        });
        // The conversation of the detail pane, over a repository that
        // answers nothing (it keeps the drafts).
        i.registerFactory<ConversationBloC>([this](Injector&) {
            return std::make_shared<ConversationBloC>(
                panes, std::make_shared<SilentLogger>(), calls, paneRealTime, configs,
                std::make_shared<JournalDisaCallManager>(journal), roles, nullptr,
                std::make_shared<JournalPermissions>(journal));
        });
    }

    // The page built and shown with a body `bodyWidth` wide.
    void open(int bodyWidth = 900, int height = 700)
    {
        // Built here and not in SetUp, so that a test can first set roles or a campaign, or
        // register more singletons.
        page = new MessagePage();
        nav.push(page);
        nav.show();
        setBodyWidth(bodyWidth, height);
    }
    // Sets the width of the body, not of the window. The first resize is a guess that lets the
    // surroundings be measured, the second is exact: for 679 the window becomes 1079 wide, and if
    // the body then measured 800, the 279 around it would give 679 + 279 = 958. This relies on the
    // surroundings taking the same width at both sizes.
    void setBodyWidth(int bodyWidth, int height = 700)
    {
        nav.resize(bodyWidth + 400, height);
        QCoreApplication::processEvents();
        const int around = nav.width() - page->body()->width();
        nav.resize(bodyWidth + around, height);
        QCoreApplication::processEvents();
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_EQ(page->body()->width(), bodyWidth);
    }
    // Answers the oldest waiting list request.
    void answer(const QStringList& ids) { repo->answerOldest(Result<Threads>::success(conversations(ids))); }
    // Looks at the queue again after each answer, so a request that an answer sets off is answered
    // too.
    void answerAll(const QStringList& ids)
    {
        while (!repo->requests.empty()) answer(ids);
    }
    // "t<first>" and the `count - 1` after it.
    static QStringList many(int count, int first = 1)
    {
        // many(3) is t1, t2, t3 and many(2, 2) is t2, t3. Row n of an answered many(count) is
        // therefore "t<n+1>", which the row numbers in the tests count on.
        QStringList ids;
        for (int n = first; n < first + count; ++n) ids << QStringLiteral("t%1").arg(n);
        return ids;
    }
};

// Checks the split one pixel to either side of the limit, 679 and 680, and crosses it in both
// directions, since the selection has to survive the narrow state.
TEST_F(MessagePageTest, TheBodySplitsIntoListAndConversationFrom680)
{
    open(679);
    answer(many(30));
    EXPECT_FALSE(page->isWide());
    EXPECT_FALSE(page->detailPane()->isVisible());
    EXPECT_EQ(page->listPane()->width(), 679);
    // Narrow: no row gets selected by itself.
    QCoreApplication::processEvents();
    // The events were processed just before, so a selection put off to the event loop would have
    // had its chance to show.
    EXPECT_FALSE(page->selectedItem());

    setBodyWidth(680);
    EXPECT_TRUE(page->isWide());
    // The list gets a fixed width once the body is split; the remaining width belongs to the
    // detail side.
    EXPECT_EQ(page->listPane()->width(), MessagePage::kListPaneWidth);
    EXPECT_EQ(page->detailPane()->titleText(), CustomLocalizationsDelegate::stringsBase->messages());
    // The first thread is selected once the wide list is drawn, and its
    // conversation takes the placeholder's place.
    ASSERT_TRUE(waitUntil([&] { return page->selectedItem().has_value(); }));
    EXPECT_EQ(page->selectedItem()->thread.id, QStringLiteral("t1"));
    EXPECT_EQ(page->rowDelegate()->selectedId(), QStringLiteral("t1"));
    ASSERT_TRUE(page->conversationPane());
    EXPECT_TRUE(page->conversationPane()->isVisible());
    EXPECT_TRUE(page->conversationPane()->arguments().embedded);
    EXPECT_EQ(page->conversationPane()->arguments().conversationUuid, QStringLiteral("t1"));
    EXPECT_TRUE(page->detailPane()->isHidden());

    // The selection stays while narrow, without its background, and shows again.
    setBodyWidth(679);
    // Two states are told apart here: the page keeps the selected item, while the delegate's id,
    // which marks the row, is taken away as long as the body is narrow.
    EXPECT_FALSE(page->rowDelegate()->selectedId());
    EXPECT_TRUE(page->selectedItem());
    setBodyWidth(680);
    EXPECT_EQ(page->rowDelegate()->selectedId(), QStringLiteral("t1"));
    // Another thread: a conversation screen of its own.
    const QPointer<ConversationPage> first = page->conversationPane();
    page->openRow(1);
    ASSERT_TRUE(page->conversationPane());
    // `first` is a QPointer and turns null if the old screen has been destroyed by now, so no
    // dangling pointer is compared.
    EXPECT_NE(page->conversationPane(), first.data());
    EXPECT_EQ(page->conversationPane()->arguments().conversationUuid, QStringLiteral("t2"));
}

// Switches t1, t2, t1, t2 and then goes narrow and wide, so a draft must outlive the pane it was
// typed in. The factory's shared `panes` repository is what carries it from one pane to the next.
TEST_F(MessagePageTest, EachConversationKeepsItsDraftAndOnlyAShownPaneListens)
{
    open(900);
    answer(many(30));
    ASSERT_TRUE(waitUntil([&] { return page->conversationPane() != nullptr; }));
    // A real file, because attachments are handed over as paths. The directory removes itself and
    // the file at the end of the test.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("quote.pdf"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    // Closing flushes the bytes, so the file has its content on disk before the path is attached.
    file.close();
    // A lambda instead of a stored pointer: openRow() puts another pane in place, and the lambda
    // asks the page for the current one.
    const auto pane = [&] { return page->conversationPane(); };
    const auto attached = [&] {
        QStringList paths;
        for (const FileSelectedModel& f : pane()->controller().attachedFilesStream().value()) paths << f.path;
        return paths;
    };
    pane()->setComposerText(QStringLiteral("For the first"));
    pane()->controller().attachFile(pdf);

    page->openRow(1);
    EXPECT_EQ(pane()->arguments().conversationUuid, QStringLiteral("t2"));
    // The draft of t1 must not leak into t2, neither its text nor its attachment.
    EXPECT_EQ(pane()->composerText(), QString());
    EXPECT_TRUE(attached().isEmpty());
    pane()->setComposerText(QStringLiteral("For the second"));

    page->openRow(0);
    EXPECT_EQ(pane()->composerText(), QStringLiteral("For the first"));
    EXPECT_EQ(attached(), QStringList{pdf});
    // Sending is possible again straight from the restored draft, without a key being typed.
    EXPECT_TRUE(pane()->sendEnabled());
    page->openRow(1);
    EXPECT_EQ(pane()->composerText(), QStringLiteral("For the second"));
    // Waited for, since a pane that was left may stop listening only after the event loop has run.
    // Four panes were opened by now and one may remain.
    ASSERT_TRUE(waitUntil([&] { return paneRealTime->conversation.size() == 1; })) << "the panes left stopped listening";

    // Narrow: the hidden pane holds no conversation, nothing listens.
    setBodyWidth(679);
    EXPECT_EQ(pane(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return paneRealTime->conversation.empty(); }));
    // Wide again: the selected conversation, with its draft.
    setBodyWidth(900);
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->arguments().conversationUuid, QStringLiteral("t2"));
    EXPECT_EQ(pane()->composerText(), QStringLiteral("For the second"));
    // Checked without waiting: the new pane has to listen as soon as it exists, and it has to be
    // the only one.
    EXPECT_EQ(paneRealTime->conversation.size(), 1u);
}

// Walks through the frame's three states. Each check before an answer looks at a load still under
// way, which the held repository makes possible.
TEST_F(MessagePageTest, LoadingThenEmptyThenRowsFromTheStreams)
{
    open();
    ASSERT_EQ(repo->requests.size(), 1u);
    // The first load: the placeholder rows, neither list nor empty state.
    EXPECT_FALSE(page->frame()->listShown());
    EXPECT_FALSE(page->frame()->emptyStateShown());

    answer({});
    EXPECT_TRUE(page->frame()->emptyStateShown());
    EXPECT_FALSE(page->frame()->listShown());

    // Starts a new load. The empty state has to go while the request still waits, not when its
    // answer comes.
    page->controller().selectAllAction();
    EXPECT_FALSE(page->frame()->emptyStateShown());
    answer(many(30));
    EXPECT_TRUE(page->frame()->listShown());
    EXPECT_FALSE(page->frame()->emptyStateShown());
    EXPECT_EQ(page->model().rowCount(), 30);
}

TEST_F(MessagePageTest, ShortListsLoadTheNextPageUntilTheViewIsFull)
{
    // The view is made 900 high so that three rows cannot fill it.
    open(900, 900);
    answer(many(3));
    // Three rows leave the view unfilled: the next page is asked for.
    ASSERT_TRUE(waitUntil([&] { return !repo->requests.empty(); }));
    EXPECT_TRUE(repo->requests.front().query.isPaginate);
    // The repository answers the whole list held, the new page at its end.
    repo->answerOldest(Result<Threads>::success(conversations(many(43))));
    // 43 and not 3 + 43 = 46: the answer replaces the rows held and is not appended to them.
    EXPECT_EQ(page->model().rowCount(), 43);
    // A full view asks for nothing more until it is scrolled to its end.
    QCoreApplication::processEvents();
    // The second turn handles events that were posted during the first.
    QCoreApplication::processEvents();
    EXPECT_TRUE(repo->requests.empty());
    // The scroll bar reports its new value within setValue(), so the request can be checked on the
    // next line without waiting.
    page->list()->verticalScrollBar()->setValue(page->list()->verticalScrollBar()->maximum());
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_TRUE(repo->requests.front().query.isPaginate);
}

// The search field searches with 0 or 3+ characters, a leading "+1" dropped.
TEST_F(MessagePageTest, SearchRule)
{
    open();
    answer(many(30));
    FilterWidget* search = page->searchBar();

    // The characters arrive as single key events, so the field holds "a" and then "ab", both too
    // short to search.
    QTest::keyClicks(search->searchField(), QStringLiteral("ab"));
    // A timer due after the search delay's: once it ran, "ab" had its turn.
    bool pastTheDelay = false;
    QTimer::singleShot(FilterWidget::kDelayMs + 50, [&] { pastTheDelay = true; });
    ASSERT_TRUE(waitUntil([&] { return pastTheDelay; }));
    EXPECT_TRUE(repo->requests.empty()) << "two characters search nothing";
    QTest::keyClicks(search->searchField(), QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return !repo->requests.empty(); }));
    // One request for the whole text, none for the steps on the way to it.
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_EQ(repo->requests.front().term, QStringLiteral("abc"));
    // The row delegate is given the same term as the repository.
    EXPECT_EQ(page->rowDelegate()->search(), QStringLiteral("abc"));
    answerAll(many(30));

    search->searchField()->clear();
    QTest::keyClicks(search->searchField(), QStringLiteral("+13055550100"));
    ASSERT_TRUE(waitUntil([&] { return !repo->requests.empty(); }));
    // The twelve characters typed become ten: "+1" is cut off and 3055550100 remains. Being at the
    // front, it also shows that clearing the field queued no search ahead of it.
    EXPECT_EQ(repo->requests.front().term, QStringLiteral("3055550100"));
    answerAll(many(30));

    // The clear button searches at once with an empty text.
    search->clearAndSearch();
    // No waiting here: unlike typing, this call does not go through the search delay.
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_EQ(repo->requests.front().term, QString());
}

TEST_F(MessagePageTest, TheFilterMenuHasEightEntriesEachSettingTheFilter)
{
    open();
    answer(many(30));
    DesktopFilterMenuButton* button = page->filterBar()->button();
    ASSERT_EQ(button->options().size(), 8u);
    // In the order of the menu, so the index given to choose() is also the index of the filter
    // expected.
    const MessageFilterType expected[] = {
        MessageFilterType::all,      MessageFilterType::unread,    MessageFilterType::pinned,
        MessageFilterType::sms,      MessageFilterType::whatsapp,  MessageFilterType::instagram,
        MessageFilterType::facebook_messenger, MessageFilterType::google_review};
    // From the last entry back, so that each choice changes the filter.
    for (int index = 7; index >= 0; --index) {
        SCOPED_TRACE(index);
        button->choose(index);
        EXPECT_EQ(page->controller().currentFilter(), expected[index]);
        EXPECT_EQ(page->filterBar()->selected(), expected[index]);
        // Entry 0, "all", counts as no filter; the other seven mark the button as active.
        EXPECT_EQ(button->filterActive(), index != 0);
        // An ASSERT, because front() on an empty queue below would be undefined.
        ASSERT_EQ(repo->requests.size(), 1u);
        const ConversationQuery& query = repo->requests.front().query;
        // Unread travels as a flag of its own, and the channel filters travel in
        // messageFilterType. For the entries that are neither, only the unread flag is checked.
        EXPECT_EQ(query.unread, expected[index] == MessageFilterType::unread);
        if (isChannelFilter(expected[index])) {
            EXPECT_EQ(query.messageFilterType, expected[index]);
        }
        // Empties the queue, so that the next round again counts from zero.
        answerAll(many(30));
    }
}

TEST_F(MessagePageTest, DeleteAsksFirstAndCancelSendsNothing)
{
    // The role is given before the page opens, since the delete entry depends on it.
    roles->removeTexting = true;
    open();
    answer(many(30));
    // Searches the navigator anew at each call, because the sheet comes and goes during the test.
    const auto sheet = [&] { return nav.findChild<MessageDeleteConfirmation*>(); };

    page->chooseMenuEntry(1, MessageThreadMenuEntry::delete_);
    ASSERT_NE(sheet(), nullptr);
    // Row 1 is t2, so the name in the question shows that the sheet is about the row chosen and
    // not about the first one.
    EXPECT_EQ(sheet()->questionText(),
              CustomLocalizationsDelegate::stringsBase->doYouWantToDeleteConversation() + QStringLiteral(" Name t2?"));
    EXPECT_TRUE(repo->deleted.isEmpty());
    sheet()->pressCancel();
    // The sheet may leave the navigator only after the event loop has run, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    EXPECT_TRUE(repo->deleted.isEmpty());

    page->chooseMenuEntry(1, MessageThreadMenuEntry::delete_);
    ASSERT_NE(sheet(), nullptr);
    sheet()->pressYes();
    // One delete call holding one id, made within pressYes(). The cancelled round before it left
    // no entry.
    EXPECT_EQ(repo->deleted, QList<QStringList>{{QStringLiteral("t2")}});
}

TEST_F(MessagePageTest, ADeletedConversationLeavesThePaneAndTheNextOneTakesItsPlace)
{
    roles->removeTexting = true;
    open(900);
    answer(many(3));
    ASSERT_TRUE(waitUntil([&] { return page->conversationPane() != nullptr; }));
    ASSERT_EQ(page->conversationPane()->arguments().conversationUuid, QStringLiteral("t1"));
    // A QPointer, so that the end of the test can see the widget being destroyed without touching
    // it.
    const QPointer<ConversationPage> deletedPane = page->conversationPane();

    page->chooseMenuEntry(0, MessageThreadMenuEntry::delete_);
    auto* sheet = nav.findChild<MessageDeleteConfirmation*>();
    ASSERT_NE(sheet, nullptr);
    sheet->pressYes();
    ASSERT_EQ(repo->deleted, QList<QStringList>{{QStringLiteral("t1")}});
    // The list comes back as t2, t3. With t1 gone from it, the page has to choose a new selection
    // by itself.
    answerAll(many(2, 2));

    ASSERT_TRUE(waitUntil([&] { return page->selectedItem() && page->selectedItem()->thread.id == QStringLiteral("t2"); }));
    ASSERT_TRUE(page->conversationPane());
    EXPECT_EQ(page->conversationPane()->arguments().conversationUuid, QStringLiteral("t2"));
    EXPECT_TRUE(waitUntil([&] { return deletedPane.isNull(); })) << "the deleted conversation's screen is gone";
}

// The row menu the page opens follows the user's roles and the thread.
TEST_F(MessagePageTest, RowMenuByRole)
{
    // `entries` lists what the menu must show, from top to bottom; the order is part of the check.
    struct Case {
        const char* what;
        bool call;
        bool removeTexting;
        bool hasInbound;
        QList<MessageThreadMenuEntry> entries;
    };
    using E = MessageThreadMenuEntry;
    // Beginning with the full menu, each further case switches one condition off and loses exactly
    // one entry: no call role drops call, no remove-texting role drops delete_, no inbound message
    // drops markUnread.
    const Case cases[] = {
        {"every role", true, true, true, {E::markUnread, E::pin, E::call, E::viewInfo, E::copyNumber, E::delete_}},
        {"no call role", false, true, true, {E::markUnread, E::pin, E::viewInfo, E::copyNumber, E::delete_}},
        {"no remove-texting role", true, false, true, {E::markUnread, E::pin, E::call, E::viewInfo, E::copyNumber}},
        {"no inbound message", true, true, false, {E::pin, E::call, E::viewInfo, E::copyNumber, E::delete_}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The roles change on the page already open, so the menu has to follow their current
        // values and not those from its start.
        roles->call = c.call;
        roles->removeTexting = c.removeTexting;
        Threads threads = conversations({QStringLiteral("t1")});
        threads[0].hasInbound = c.hasInbound;
        // hasInbound belongs to the thread, so it reaches the page only with a new list. The
        // requests this makes are answered on the next line, before the menu opens.
        page->controller().refreshMessageConversationEntries();
        while (!repo->requests.empty()) repo->answerOldest(Result<Threads>::success(threads));
        QMenu* menu = page->openRowMenu(0, page->mapToGlobal(QPoint(10, 10)));
        ASSERT_NE(menu, nullptr);
        QStringList shown;
        // Separators are left out, so only the entries and their order are compared.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) shown << action->text();
        QStringList wanted;
        // The wanted labels come from the program's own menuEntries(), which makes this a check of
        // choice and order, not of wording.
        for (const RowMenu::Entry& entry : MessageThreadRows::menuEntries(c.entries)) wanted << entry.label;
        EXPECT_EQ(shown, wanted);
        menu->close();
        // The menu is handed to the test, which deletes it before the next case opens its own.
        delete menu;
    }
}

TEST_F(MessagePageTest, ARowClickedOnAWideBodyIsReadAndSelectedAndTheCountRefreshed)
{
    open(900);
    Threads threads = conversations(many(30));
    // Row 2, which is t3, gets unread messages so that reading it makes a visible change from 4 to
    // 0.
    threads[2].totalUnread = 4;
    repo->answerOldest(Result<Threads>::success(threads));
    // Taken after the first answer, so that count reads made while opening do not enter the
    // comparison.
    const int readsBefore = repo->countReads;
    page->list()->clickRow(2);
    // No list answer came since the click, so the 0 was set by the page itself and not brought by
    // the repository.
    EXPECT_EQ(page->model().rowAt(2).thread.totalUnread, 0);
    ASSERT_TRUE(page->selectedItem());
    EXPECT_EQ(page->selectedItem()->thread.id, QStringLiteral("t3"));
    EXPECT_EQ(repo->countReads, readsBefore + 1);
}

TEST_F(MessagePageTest, TheCampaignStripShowsWhileNotApproved)
{
    repo->campaign = Result<QJsonObject>::success(QJsonObject{{"campaign_status", "pending <b>review</b>"}});
    open();
    EXPECT_TRUE(page->campaignStrip()->isVisible());
    // The state comes back character for character, tags included, after the label and a space.
    EXPECT_EQ(page->campaignStrip()->text(),
              CustomLocalizationsDelegate::stringsBase->campaignStateLabel() + QStringLiteral(" pending <b>review</b>"));
}

}  // namespace

namespace {

// A change of language reaches the texts the page set itself.
TEST_F(MessagePageTest, TheTextsFollowAChangeOfLanguage)
{
    // The list is left unanswered, as none of the texts checked depends on rows.
    open();
    // English comes last, which leaves English loaded in the static strings that later tests of
    // the same process read.
    for (const AppLocale& locale : {AppLocale::spanish(), AppLocale::english()}) {
        SCOPED_TRACE(locale.languageCode.toStdString());
        // Has to come before the event: the widgets take their new texts from stringsBase when the
        // event reaches them.
        CustomLocalizationsDelegate().load(locale);
        QEvent change(QEvent::LanguageChange);
        // Sent to the navigator alone; QWidget passes a language change on to its children, and so
        // it gets to the page.
        QCoreApplication::sendEvent(&nav, &change);
        // Fetched again in each round, after load(), so that it refers to the strings now in use.
        const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
        EXPECT_EQ(page->toolbar()->title(), s.messages());
        EXPECT_EQ(page->newMessageAction()->label(), desktopSentenceCase(s.newMessageAction()));
        EXPECT_EQ(page->searchBar()->searchField()->placeholderText(), s.searchSenderHint());
        EXPECT_EQ(page->filterBar()->button()->options().front().second, s.filterAll());
        EXPECT_EQ(page->detailPane()->titleText(), s.messages());
    }
}

}  // namespace

namespace {

// Keeps where a widget was painted.
class PaintLog : public QObject {
public:
    QList<QRect> rects;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) rects << static_cast<QPaintEvent*>(event)->rect();
        // False lets the event go on to the widget; true would swallow the paint, and nothing
        // would be drawn.
        return false;
    }
    bool painted(const QRect& rect) const
    {
        // Touching is enough: a paint of y 0 to 99 counts for a row from y 90 to 149, though only
        // part of it was drawn.
        for (const QRect& r : rects)
            if (r.intersects(rect)) return true;
        return false;
    }
};

// The page with the photo loader of the program against a loopback HTTPS
// server: "/missing.png" is not found, any other photo is red.
class MessagePagePhotoTest : public MessagePageTest {
protected:
    std::unique_ptr<LoopbackHttpsServer> server;
    std::shared_ptr<AvatarPhotosImpl> photos;

    void SetUp() override
    {
        // Comes first, because the photo singleton below is added to the registry the base fills.
        MessagePageTest::SetUp();
        const LoopbackHttpsTrust& trust = LoopbackHttpsTrust::shared();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that is not there.
        ASSERT_TRUE(trust.error.isEmpty()) << trust.error.toStdString();
        server = std::make_unique<LoopbackHttpsServer>(
            QHostAddress::LocalHost, trust.certificate, trust.key, [](const LoopbackHttpsServer::Request& r) {
                if (r.target.endsWith("/missing.png")) return LoopbackHttpsServer::Answer{404, {}, {}};
                QImage image(80, 80, QImage::Format_RGB32);
                image.fill(Qt::red);
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                return LoopbackHttpsServer::Answer{200, {{"Content-Type", "image/png"}}, bytes};
            });
        ASSERT_TRUE(server->listening());
        // Copied into the loader's callback, which then needs nothing from this function once it
        // has returned.
        const QSslConfiguration ssl = trust.client;
        photos = std::make_shared<AvatarPhotosImpl>([ssl] { return ssl; });
        // The page and the test share this one loader, so settled() and pending() report on the
        // loads the page started.
        scope.injector().registerSingleton<AvatarPhotos>([this](Injector&) { return photos; });
    }
    QString shared() const { return server->origin() + "/shared.png"; }
    QString missing() const { return server->origin() + "/missing.png"; }
    // `count` threads: every third one's photo cannot be found, the others
    // all show the same photo.
    Threads threads(int count) const
    {
        Threads out = conversations(many(count));
        // Rows 2, 5, 8 and so on get the missing photo: of 60 threads 20 do, and the other 40
        // share one address.
        for (int n = 0; n < out.size(); ++n) out[n].profilePhoto = n % 3 == 2 ? missing() : shared();
        return out;
    }
    int requestsFor(const QString& address) const
    {
        int count = 0;
        // The server records only the target of a request, so the origin is put in front before
        // comparing with a full address.
        for (const auto& r : server->requests())
            if (server->origin() + QString::fromLatin1(r.target) == address) ++count;
        return count;
    }
    // In viewport coordinates: half an avatar to the right of the side padding, at the row's
    // middle height. With a padding of 10 and a size of 40 it would be 30 pixels from the row's
    // left edge.
    QPoint avatarCentre(int row) const
    {
        const QRect rect = page->list()->rowRect(row);
        return QPoint(rect.left() + MessageThreadRowDelegate::kSidePadding + MessageThreadRowDelegate::kAvatarSize / 2,
                      rect.center().y());
    }
};

}  // namespace

TEST_F(MessagePagePhotoTest, APhotoThatArrivesRepaintsTheRowsShowingIt)
{
    // 600 is below the split at 680, so no row is selected by itself and no conversation pane
    // opens.
    open(600);
    PaintLog paints;
    page->list()->viewport()->installEventFilter(&paints);
    QStringList settled;
    // Listens after the page: the paints logged from here on follow the
    // arrival.
    Subscription sub = photos->settled([&](const QString& address) {
        settled << address;
        // Drops the paints from before the arrival; a paint of row 0 found later must have come
        // after the photo.
        if (address == shared()) paints.rects.clear();
    });
    repo->answerOldest(Result<Threads>::success(threads(60)));
    // A photo that is not found settles as well, so both addresses are to be expected here.
    ASSERT_TRUE(waitUntil([&] { return settled.contains(shared()) && settled.contains(missing()); }));
    ASSERT_TRUE(waitUntil([&] { return paints.painted(page->list()->rowRect(0)); }));
    // grab() paints the viewport too, so it has to stay after the wait above, which it would
    // otherwise satisfy by itself.
    const QImage shown = page->list()->viewport()->grab().toImage();
    // The grabbed image counts device pixels: at a ratio of 2 the point (30, 20) is found at (60,
    // 40).
    const qreal dpr = shown.devicePixelRatio();
    EXPECT_EQ(shown.pixelColor(avatarCentre(0) * dpr), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(avatarCentre(1) * dpr), QColor(Qt::red));
    // The photo that cannot be found: the white person icon on the tint.
    EXPECT_NE(shown.pixelColor(avatarCentre(2) * dpr), QColor(Qt::red));

    // One fetch per address however many rows show it, and none again while
    // scrolling to the end and back.
    EXPECT_EQ(requestsFor(shared()), 1);
    EXPECT_EQ(requestsFor(missing()), 1);
    QScrollBar* bar = page->list()->verticalScrollBar();
    for (int pass = 0; pass < 3; ++pass) {
        for (int value = 0; value <= bar->maximum(); value += 200) {
            bar->setValue(value);
            // Paints at once. setValue() alone would leave updates to be merged, and the rows
            // passed on the way might never be drawn or ask for their photos.
            page->list()->viewport()->repaint();
        }
        bar->setValue(0);
        page->list()->viewport()->repaint();
    }
    // Nothing the scrolling asked for is on its way.
    EXPECT_EQ(photos->pending(), 0);
    EXPECT_EQ(requestsFor(shared()), 1);
    EXPECT_EQ(requestsFor(missing()), 1);
    // The total rules out requests for any address besides the two.
    EXPECT_EQ(server->requests().size(), 2);
}
