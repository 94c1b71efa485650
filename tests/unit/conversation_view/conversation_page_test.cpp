/*
 * Drives the conversation page through its widgets and its controller, and checks both what is
 * shown and what reaches the fake repositories. ConversationPageTest registers the factories,
 * shows a navigator with a base page and opens the conversation over it; openThread() then answers
 * the two loads an opening asks for. Loads and sends wait in the repository's queues until a test
 * answers them, so the state in between can be checked too. ConversationMediaTest adds a media
 * cache under the same fixture for the tests on live tiles. Results that come later are awaited
 * with waitUntil before they are checked.
 */
#include "conversation_view_fakes.h"

#include "support/current_strings.h"
#include "support/fakes/picture_media_manager.h"
#include "support/own_data_folder.h"
#include "support/registry_scope.h"
#include "support/snack_bar_log.h"
#include "support/wait.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/toast_view.h"
#include "ui/common/desktop_launcher.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/media_manager/media_bloc.h"
#include "ui/media_manager/media_widget.h"
#include "ui/media_manager/photo_view_bloc.h"
#include "ui/media_manager/photo_view_widget.h"
#include "ui/media_manager/picture_decoder.h"
#include "ui/message/conversation/conversation_choice_dialog.h"
#include "ui/message/conversation/conversation_composer.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/message/conversation/entity_action_sheet.h"
#include "ui/message/conversation/file_carousel.h"
#include "ui/message/conversation/message_list_view.h"
#include "ui/message/conversation/message_selection_overlay.h"
#include "ui/message/conversation/sms_parsed_text_widget.h"
#include "ui/message/message_template/message_template_bloc.h"
#include "ui/message/message_template/message_template_card.h"
#include "ui/message/message_template/message_template_page.h"
#include "utils/media_path_memory.h"
#include "utils/q_file_picker.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Messages = MessageRepository::Messages;

// The conversation screen as a sheet over a page of a navigator, its
// controller on the waiting repositories.
class ConversationPageTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the factories registered in it capture the fixture and
    // its fakes, and they stay in place while the navigator goes.
    RegistryScope scope;
    // Has to stand before calls, whose initializer already takes it; members are initialized in
    // the order they are declared.
    CallStartJournal journal;
    std::shared_ptr<ConversationRepository> repo = std::make_shared<ConversationRepository>();
    std::shared_ptr<FavouriteCallRepository> calls = std::make_shared<FavouriteCallRepository>(journal);
    std::shared_ptr<FakeAccessManager> roles = std::make_shared<FakeAccessManager>();
    std::shared_ptr<FakeMercureRTManager> mercure = std::make_shared<FakeMercureRTManager>();
    AppNavigator nav;
    QWidget* base = new QWidget();
    // The page opened last. It is null until the first open(), and a test that opens several pages
    // finds the newest one here.
    ConversationPage* page = nullptr;
    // The optional tells "not closed yet" from "closed". A page that closes without a result still
    // sets it, to an invalid QVariant.
    std::optional<QVariant> result;
    // Counts the closing callbacks apart from their value, so a close can be awaited even when it
    // brings an invalid QVariant.
    int results = 0;

    void SetUp() override
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
        // Each controller made here gets the same repo, calls, mercure and roles objects that the
        // fixture holds. That is how a test changes a page's surroundings and reads what the page
        // asked for, also when two pages are open at once.
        i.registerFactory<ConversationBloC>([this](Injector&) {
            return std::make_shared<ConversationBloC>(
                repo, std::make_shared<SilentLogger>(), calls, mercure,
                std::make_shared<JournalConfigsRepository>(journal), std::make_shared<JournalDisaCallManager>(journal),
                roles, std::make_shared<FixedContactUtils>(), std::make_shared<JournalPermissions>(journal));
        });
        i.registerFactory<MessageTemplateBloc>([this](Injector&) {
            return std::make_shared<MessageTemplateBloc>(repo, std::make_shared<SilentLogger>());
        });
        // The geometry checks build on this size; the test that sweeps over window heights returns
        // to it before it lets the composer grow.
        nav.resize(900, 700);
        nav.push(base);
        nav.show();
    }

    MessageThread bruno() const
    {
        // Both channels are offered and WhatsApp was the last one used, so a page opened on this
        // thread sends through whatsapp unless a test chooses another channel. The phone number is
        // the one that the own-number cases further down are compared with.
        MessageThread t;
        t.id = QStringLiteral("cv-1");
        t.externalName = QStringLiteral("Bruno Baker");
        t.externalPhoneNumber = QStringLiteral("+13055550177");
        t.channels = {QStringLiteral("sms"), QStringLiteral("whatsapp")};
        t.availableProviders = {QStringLiteral("bandwidth"), QStringLiteral("whatsapp")};
        t.lastMessageChannel = QStringLiteral("whatsapp");
        return t;
    }
    void open(ConversationPage::Arguments args)
    {
        page = new ConversationPage(std::move(args));
        // The arguments were moved into the page, so the flag is read back from the page and not
        // from args, which may be empty by now. Both branches record the closing result in the
        // same way; they differ in how the page is pushed, with base as the starting point or
        // without one.
        if (page->arguments().openedGlobally) {
            pushGlobal(page, [this](const QVariant& r) {
                result = r;
                ++results;
            });
        } else {
            NavigationUtils::push(base, page, [this](const QVariant& r) {
                result = r;
                ++results;
            });
        }
        // Lets the events queued while the page was built and pushed run before a test looks at
        // it.
        QCoreApplication::processEvents();
    }
    // Returns once a timer due after the long press's has run: a press held
    // since has been seen as held, whatever the machine's load.
    static void waitPastTheLongPress()
    {
        bool past = false;
        // The press has to be sent before this helper is called. The list's own timer then started
        // earlier and is due 50 ms or more before this one.
        QTimer::singleShot(MessageListView::kLongPressMs + 50, [&past] { past = true; });
        ASSERT_TRUE(waitUntil([&past] { return past; }));
    }
    void openThread(const Messages& messages)
    {
        ConversationPage::Arguments args;
        args.thread = bruno();
        args.phoneNumber = QStringLiteral("+13055550177");
        args.conversationUuid = QStringLiteral("cv-1");
        open(std::move(args));
        // One load is pending here, the one from the cache; the second is asked once that is
        // answered. A failed ASSERT leaves this helper and not the test that called it.
        ASSERT_EQ(repo->loads.size(), 1u);
        EXPECT_TRUE(repo->loads.front().query.fromCache);
        // The cache answers with nothing, so the rows a test sees come from the second answer
        // alone.
        repo->answerLoad(Messages());
        repo->answerLoad(messages);
        QCoreApplication::processEvents();
    }
    // The dialog is shared by the whole process, and a test may set one that refers to its local
    // variables. Resetting it keeps a later test from calling into variables that are gone.
    void TearDown() override { QFilePicker::setDialog({}); }

    QString file(QTemporaryDir& dir, const char* name)
    {
        // The file gets four bytes because an empty one is refused when it is attached, as
        // AFileRefusedWhenPickedIsSaidAboveTheComposer shows.
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        return path;
    }
};

// Send depends on two sources, the text and the attachments. The steps go through text alone, text
// with a file, text again, nothing, and a file alone; of these, just the step with neither may
// turn it off.
TEST_F(ConversationPageTest, SendIsEnabledWhileTextOrAnAttachmentRemains)
{
    openThread(conversationMessages(QStringLiteral("m"), 3));
    EXPECT_FALSE(page->sendEnabled());
    page->setComposerText(QStringLiteral("Hi"));
    EXPECT_TRUE(page->sendEnabled());
    QTemporaryDir dir;
    const QString pdf = file(dir, "a.pdf");
    page->controller().attachFile(pdf);
    EXPECT_TRUE(page->sendEnabled());
    // The only attachment removed while text remains: still something to send.
    page->controller().removeAttach(FileSelectedModel(pdf));
    EXPECT_TRUE(page->sendEnabled());
    page->setComposerText(QString());
    EXPECT_FALSE(page->sendEnabled());
    page->controller().attachFile(pdf);
    EXPECT_TRUE(page->sendEnabled()) << "an attachment alone";

    // Sent: the composer is cleared once the copy is shown.
    page->setComposerText(QStringLiteral("Quote"));
    page->send();
    // The send has not been answered yet: the composer empties as soon as the copy is in the list,
    // without waiting for the repository.
    EXPECT_EQ(page->composerText(), QString());
    EXPECT_FALSE(page->sendEnabled());
    ASSERT_EQ(repo->sends.size(), 1u);
    EXPECT_EQ(repo->sends.front().channel, QStringLiteral("whatsapp")) << "the thread's last channel";
    EXPECT_EQ(repo->sends.front().files, QStringList{pdf});
    // Rows run from the newest to the oldest, so first() is the message just sent. It carries a
    // local id while its send is unanswered.
    EXPECT_EQ(page->list()->items().first().message.id, QStringLiteral("local-1"));
}

// A send the channel's checks refuse stays on its row, failed with why;
// nothing stands over the composer.
TEST_F(ConversationPageTest, ARefusedSendIsShownFailedWithWhyAndNothingCoversTheComposer)
{
    // Reports the time window as reached for whatsapp, the thread's default channel. sms is not
    // mentioned, so the second send below goes through.
    repo->timeouts = Result<MessageRepository::Objects>::success(
        {QJsonObject{{"provider", "whatsapp"}, {"isTimeOutReached", true}, {"isOPTStoped", false}}});
    // Created before the page, so that a notice given while the page opens is caught as well.
    SnackBarLog said;
    openThread(conversationMessages(QStringLiteral("m"), 1));
    ASSERT_EQ(page->channelKey(), QStringLiteral("whatsapp"));
    page->setComposerText(QStringLiteral("Your order shipped"));
    page->send();
    // The refusal comes before the repository is asked, so no send is queued.
    EXPECT_TRUE(repo->sends.empty());
    // Taken as a copy: the next send pushes this row to index 1, and its error is compared with
    // this copy at the end.
    const MessageItem refused = page->list()->items().first();
    EXPECT_EQ(refused.message.messageText, QStringLiteral("Your order shipped"));
    EXPECT_EQ(refused.message.status, QStringLiteral("failed"));
    EXPECT_EQ(refused.sendError, s().providerTimeout(QStringLiteral("WhatsApp")));
    EXPECT_EQ(page->composerText(), QString()) << "the text is on its row";
    // A notice may be queued and not shown at once. Running the events first gives the two checks
    // for silence something to prove.
    QCoreApplication::processEvents();
    EXPECT_EQ(said.messages(), QStringList());
    EXPECT_EQ(SnackBarView::shownIn(page->window()), nullptr);
    // Another channel goes.
    page->chooseChannel(QStringLiteral("sms"));
    page->setComposerText(QStringLiteral("By text then"));
    page->send();
    EXPECT_EQ(page->composerText(), QString());
    // The refused message was not queued behind this one: the sms send is the single entry.
    ASSERT_EQ(repo->sends.size(), 1u);
    EXPECT_EQ(repo->sends.front().channel, QStringLiteral("sms"));
    // The refused row still says why.
    EXPECT_EQ(page->list()->items().value(1).sendError, refused.sendError);
}

TEST_F(ConversationPageTest, TheJumpButtonShowsBeyond150Pixels)
{
    openThread(conversationMessages(QStringLiteral("m"), 50));
    // Makes sure that there is enough to scroll. With a shorter list the offsets 150 and 151 could
    // be cut to the maximum, and the checks on the limit would say nothing.
    ASSERT_GT(page->list()->maximumOffset(), 400);
    EXPECT_EQ(page->list()->offsetFromNewest(), 0) << "opens at the newest message";
    EXPECT_FALSE(page->showJumpButton());
    // The limit itself does not count: 151 shows the button and 150 hides it again.
    page->list()->setOffsetFromNewest(151);
    EXPECT_TRUE(page->showJumpButton());
    EXPECT_FALSE(page->jumpButton()->isHidden());
    page->list()->setOffsetFromNewest(150);
    EXPECT_FALSE(page->showJumpButton());
    EXPECT_TRUE(page->jumpButton()->isHidden());

    // At the oldest end, the next older page is asked.
    page->list()->setOffsetFromNewest(page->list()->maximumOffset());
    // The loads from opening were answered and left the queue, so this one was caused by the
    // scrolling. Its cursor is the oldest row shown, m50, since the ids count up from the newest
    // message.
    ASSERT_EQ(repo->loads.size(), 1u);
    EXPECT_EQ(repo->loads.front().query.lastMessageUuid, QStringLiteral("m50"));
    const int offset = page->list()->offsetFromNewest();
    // Ten more messages numbered from 51 follow on after m50, which makes 60 rows. The offset is
    // measured from the newest end, so rows added at the oldest end must leave it as it was.
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 10, 51));
    EXPECT_EQ(page->list()->items().size(), 60);
    EXPECT_EQ(page->list()->offsetFromNewest(), offset) << "older rows come in above what is shown";
}

// The first day chip stands whole below the header: at the oldest end, and
// when the rows fit between the header and the composer (the list then does
// not scroll them under the header to keep more room at the newest end than
// the composer needs). The newest row clears the composer, a tall one too.
TEST_F(ConversationPageTest, TheFirstDayChipIsWholeBelowTheHeaderAndTheNewestRowClearsTheComposer)
{
    openThread(conversationMessages(QStringLiteral("m"), 6));
    MessageListView* list = page->list();
    const QWidget* header = page->findChild<QWidget*>(QStringLiteral("ConversationHeader"));
    const QWidget* bottom = page->findChild<QWidget*>(QStringLiteral("ConversationBottom"));
    ASSERT_TRUE(header && bottom);
    // Index 0 is the newest row, so the oldest one, which bears the first day chip, has the
    // highest index.
    const int oldest = int(list->items().size()) - 1;
    ASSERT_TRUE(list->items().at(oldest).showDateHeader);
    // The chip's rectangle is relative to its row. The row's top moves it into the viewport, and
    // mapTo moves it into the page, where the header and the composer are measured.
    const auto chipOnPage = [&] {
        const QRect chip = list->geometryOf(oldest).chip.translated(0, list->rowRect(oldest).top());
        return QRect(list->viewport()->mapTo(page, chip.topLeft()), chip.size());
    };
    // The same two steps for the newest bubble. Both are lambdas because the positions have to be
    // read anew after each resize and scroll.
    const auto newestOnPage = [&] {
        const QRect bubble = list->geometryOf(0).bubble.translated(0, list->rowRect(0).top());
        return QRect(list->viewport()->mapTo(page, bubble.topLeft()), bubble.size());
    };
    // Summed once before the sweep: the loop changes the window's height and leaves its width at
    // 900, so the text wraps the same way throughout.
    int rowsHeight = 0;
    for (int i = 0; i <= oldest; ++i) rowsHeight += list->geometryOf(i).height;
    int fitting = 0;
    // Goes through 51 heights, from 420 to 820 in steps of 8, to cover windows where the rows
    // scroll as well as windows where they fit.
    for (int height = 420; height <= 820; height += 8) {
        SCOPED_TRACE(height);
        nav.resize(900, height);
        QCoreApplication::processEvents();
        // QRect::bottom() is the last pixel row inside the header, so a chip below it must have a
        // strictly greater top.
        const int headerBottom = header->geometry().bottom();
        const int composerTop = bottom->mapTo(page, QPoint(0, 0)).y();
        EXPECT_LE(newestOnPage().bottom(), composerTop) << "the newest row clears the composer";
        // Counts the rows as fitting when they leave 20 pixels spare between header and composer.
        // With a header bottom of 60 and a composer top of 500, 440 pixels lie between them, and
        // rows of up to 420 count.
        if (rowsHeight + 8 <= composerTop - headerBottom - 12) {
            ++fitting;
            EXPECT_EQ(list->maximumOffset(), 0) << "rows that fit do not scroll";
            EXPECT_GT(chipOnPage().top(), headerBottom);
        }
        // Checked at each height, whether the rows fit or not; where they fit, the maximum offset
        // is 0 and this moves nothing.
        list->setOffsetFromNewest(list->maximumOffset());
        EXPECT_GT(chipOnPage().top(), headerBottom) << "at the oldest end";
        // Back to the newest end, because the next height begins with the check on the newest row.
        list->setOffsetFromNewest(0);
    }
    // Without this, a sweep in which no height was large enough would pass without having tried
    // the checks for rows that fit.
    EXPECT_GT(fitting, 0);

    // A composer grown by several lines: the newest row still clears it.
    nav.resize(900, 700);
    page->setComposerText(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
    // The composer takes its new height after the text is set, so the growth is awaited before the
    // newest row is measured.
    ASSERT_TRUE(waitUntil([&] { return bottom->height() > 140; })) << bottom->height();
    QCoreApplication::processEvents();
    EXPECT_LE(newestOnPage().bottom(), bottom->mapTo(page, QPoint(0, 0)).y());
}

TEST_F(ConversationPageTest, ClosingAnswersWhetherTheConversationChanged)
{
    struct Case {
        const char* what;
        bool global;
        bool send;
        QVariant expected;
    };
    // The third case also sends a message, to show that a page opened globally gives no result
    // even when the conversation has changed.
    const std::vector<Case> cases = {
        {"from the list, nothing changed", false, false, QVariant(false)},
        {"from the list, a message sent", false, true, QVariant(true)},
        {"from a notification: no result", true, true, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three passes share one fixture, so the result and the count of the pass before are
        // cleared first; otherwise the wait for results == 1 could be met too early.
        result.reset();
        results = 0;
        // Drops loads that the page before left waiting. answerLoad() would otherwise answer those
        // in place of the new page's.
        repo->loads.clear();
        ConversationPage::Arguments args;
        args.thread = bruno();
        args.phoneNumber = QStringLiteral("+13055550177");
        args.conversationUuid = QStringLiteral("cv-1");
        args.openedGlobally = c.global;
        open(std::move(args));
        repo->answerLoad(Messages());
        repo->answerLoad(conversationMessages(QStringLiteral("m"), 1));
        if (c.send) {
            page->setComposerText(QStringLiteral("x"));
            page->send();
        }
        ASSERT_TRUE(page->closeButton());
        // The window's dismiss request runs the same close step.
        EXPECT_FALSE(nav.maybePop());
        // maybePop() returned false because the page closes itself; its result arrives later
        // through the callback given in open().
        ASSERT_TRUE(waitUntil([&] { return results == 1; }));
        // A valid QVariant(false) and an invalid QVariant() are different answers here: the first
        // says "nothing changed", the second says nothing at all.
        EXPECT_EQ(*result, c.expected);
        EXPECT_EQ(nav.top(), base);
        // The message sent in this pass was left unanswered; it is taken out of the queue before
        // the next one.
        repo->sends.clear();
    }
}

TEST_F(ConversationPageTest, EmbeddedThereIsNoCloseControlAndANewConversationOffersSmsOnly)
{
    ConversationPage::Arguments embedded;
    embedded.thread = bruno();
    embedded.phoneNumber = QStringLiteral("+13055550177");
    embedded.conversationUuid = QStringLiteral("cv-1");
    embedded.embedded = true;
    // Built straight into base as its parent and not pushed on the navigator, as a pane would hold
    // it. It therefore does not go through open(), and the test deletes it itself.
    auto* inPane = new ConversationPage(embedded, base);
    EXPECT_EQ(inPane->closeButton(), nullptr);
    EXPECT_EQ(inPane->channelOptions().size(), 2);
    EXPECT_TRUE(inPane->composer()->channel()->offersChoice());
    EXPECT_EQ(inPane->headerTitle(), QStringLiteral("Bruno Baker"));
    delete inPane;

    // The embedded page asked for loads of its own; they are dropped before the second page is
    // opened.
    repo->loads.clear();
    ConversationPage::Arguments fromNumber;
    // startNew without a thread leaves sms as the sole option, so there is no choice to offer in
    // the composer.
    fromNumber.startNew = true;
    fromNumber.name = QStringLiteral("Ann Lee");
    fromNumber.phoneNumber = QStringLiteral("2125550142");
    open(fromNumber);
    EXPECT_EQ(page->channelKey(), QStringLiteral("sms"));
    EXPECT_FALSE(page->composer()->channel()->offersChoice());
    EXPECT_EQ(page->headerTitle(), QStringLiteral("Ann Lee"));
    // Creating the conversation uses the international form: the ten digits 2125550142 become
    // +12125550142. The entry holds the name, the number and the destination.
    EXPECT_EQ(repo->created, QStringList{"Ann Lee|+12125550142|dest-1"});
}

TEST_F(ConversationPageTest, StartedFromANumberWithoutADefaultNumberNothingLoadsAndNothingIsSaid)
{
    // A lookup that succeeded and found no number, which is a different answer from a lookup that
    // failed.
    calls->favourite = Result<std::optional<Destination>>::success(std::nullopt);
    // The page may speak while it is built, before it is placed in the
    // navigator's window: the log watches every window.
    SnackBarLog said;
    ConversationPage::Arguments fromNumber;
    fromNumber.startNew = true;
    fromNumber.phoneNumber = QStringLiteral("2125550142");
    open(fromNumber);
    // The checks below look for things that did not happen, so late work is given its chance to
    // run first.
    settle();
    EXPECT_TRUE(repo->loads.empty());
    EXPECT_TRUE(repo->created.isEmpty());
    EXPECT_TRUE(said.messages().isEmpty()) << said.messages().join(QStringLiteral(" | ")).toStdString();
    const auto& error = page->controller().errorMessageStream();
    // Passes both when the stream has no value yet and when its value is an empty optional; an
    // error text is what fails it.
    EXPECT_FALSE(error.hasValue() && error.value()) << error.value().value_or(QString()).toStdString();
}

TEST_F(ConversationPageTest, APressOnAMessageSelectsItAndOffersItsActions)
{
    // Set before the page is opened. With this role the delete action is among those offered
    // below.
    roles->removeTexting = true;
    Messages messages = conversationMessages(QStringLiteral("m"), 2);
    // The older of the two messages has no text, for the second half of the test.
    messages[1].messageText = QString();
    openThread(messages);
    // Calls select() directly and so skips the long press, which the media test goes through with
    // real mouse events.
    page->select(page->list()->items().first());
    MessageSelectionOverlay* overlay = page->selectionOverlay();
    ASSERT_FALSE(overlay->isHidden());
    using A = MessageSelectionOverlay::Action;
    EXPECT_EQ(overlay->actions(), (QList<A>{A::copyText, A::selectText, A::deleteMessage}));
    // Deleting takes two steps. The first run leaves the card open with the confirmation as its
    // single action; the second one sends the deletion and closes it.
    overlay->run(A::deleteMessage);
    EXPECT_EQ(overlay->actions(), QList<A>{A::confirmDelete});
    overlay->run(A::confirmDelete);
    EXPECT_TRUE(overlay->isHidden());
    // One call with one id: the first step did not ask the repository for a deletion of its own.
    EXPECT_EQ(repo->deletes, QList<QStringList>{QStringList{"m1"}});

    // A message without text: no "Select Text"; copying keeps the overlay.
    page->select(page->list()->items().at(1));
    EXPECT_EQ(overlay->actions(), (QList<A>{A::copyText, A::deleteMessage}));
    overlay->run(A::copyText);
    EXPECT_FALSE(overlay->isHidden());
    overlay->dismiss();
    roles->removeTexting = false;
}

TEST_F(ConversationPageTest, TheSelectedTextShowsAndCopiesAsTheRowAndEscapeClosesIt)
{
    Messages messages = conversationMessages(QStringLiteral("m"), 1);
    // The stored text holds a mention as a bracketed name and id. The label and the clipboard must
    // both have the form the row shows, with the name after the @ and without brackets or id.
    messages[0].messageText = QStringLiteral("Hi [@Dana Demo:u1001], the order is in");
    openThread(messages);
    MessageSelectionOverlay* overlay = page->selectionOverlay();
    using A = MessageSelectionOverlay::Action;
    const QString shown = QStringLiteral("Hi @Dana Demo, the order is in");

    page->select(page->list()->items().first());
    overlay->run(A::selectText);
    ASSERT_TRUE(overlay->selectTextMode());
    const auto* label = overlay->findChild<QLabel*>(QStringLiteral("SelectableMessageText"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), shown);
    // Tests one flag out of a set, so further interaction flags on the label do not matter.
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Escape, wherever the focus is within it, closes it.
    ASSERT_TRUE(waitUntil([&] { return label->hasFocus(); }));
    // The key goes to the widget that has the focus, here the label just waited for, so this also
    // shows that the overlay hears Escape from a child.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(overlay->isHidden());

    page->select(page->list()->items().first());
    // focusWidget() is null when no widget has the focus, and keyClick needs a widget; the overlay
    // itself takes the key in that case.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : overlay, Qt::Key_Escape);
    EXPECT_TRUE(overlay->isHidden()) << "Escape closes the action card too";

    page->select(page->list()->items().first());
    // Emptied first, so that text left there earlier cannot pass for the copy made here.
    QGuiApplication::clipboard()->clear();
    overlay->run(A::copyText);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
}

TEST_F(ConversationPageTest, AMessageThatCouldNotBeSentSaysWhyAndOffersRetry)
{
    openThread(conversationMessages(QStringLiteral("m"), 1));
    page->setComposerText(QStringLiteral("Are you open?"));
    page->send();
    // Takes the waiting send out of the queue and fails it. The error's text becomes the row's
    // sendError unchanged.
    repo->answerSend(Result<std::optional<QString>>::error(AppError(QStringLiteral("The service is busy"))));
    const MessageItem failed = page->list()->items().first();
    EXPECT_EQ(failed.sendError, QStringLiteral("The service is busy"));
    page->select(failed);
    using A = MessageSelectionOverlay::Action;
    EXPECT_EQ(page->selectionOverlay()->actions().value(0), A::retry);
    page->selectionOverlay()->run(A::retry);
    EXPECT_TRUE(page->selectionOverlay()->isHidden());
    // The first send was already answered and removed, so the one entry here is the retry, with
    // the same text as before.
    ASSERT_EQ(repo->sends.size(), 1u);
    EXPECT_EQ(repo->sends.front().text, QStringLiteral("Are you open?"));
    // The retry reuses the row: it goes back to local_sending, and to sent once the repository
    // answers, with no second copy at the top.
    EXPECT_EQ(page->list()->items().first().message.status, QStringLiteral("local_sending"));
    repo->answerSend(Result<std::optional<QString>>::success(QStringLiteral("srv")));
    EXPECT_EQ(page->list()->items().first().message.status, QStringLiteral("sent"));
    // Selected again from the list's current row: the copy in failed still carries the old error.
    page->select(page->list()->items().first());
    EXPECT_FALSE(page->selectionOverlay()->actions().contains(A::retry));
    page->selectionOverlay()->dismiss();
}

// A file refused when picked is said once, above the composer, which stays
// uncovered.
TEST_F(ConversationPageTest, AFileRefusedWhenPickedIsSaidAboveTheComposer)
{
    openThread(conversationMessages(QStringLiteral("m"), 1));
    // The rectangles compared below mean something once the page is laid out and on screen.
    ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("IMG_2041.png"));
    // Opening the temporary QFile for writing creates the file, and its destructor closes it at
    // the end of the statement, which leaves a file of zero bytes.
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    // Starts after the page has opened, so the list holds what attaching the file caused and
    // nothing from before.
    SnackBarLog said;
    page->controller().attachFile(empty);
    QCoreApplication::processEvents();
    EXPECT_EQ(said.messages(), QStringList{s().fileEmpty()});
    // The file is refused before it becomes an attachment, so it must not turn up among the
    // pending files either.
    EXPECT_TRUE(page->controller().attachedFilesStream().value().isEmpty());
    SnackBarView* shown = SnackBarView::shownIn(page->window());
    ASSERT_NE(shown, nullptr);
    QWidget* window = page->window();
    // The notice and the composer have different parents, so both are mapped into the window
    // before they are compared.
    const QRect notice(shown->mapTo(window, QPoint()), shown->size());
    const QRect composer(page->composer()->mapTo(window, QPoint()), page->composer()->size());
    EXPECT_FALSE(notice.intersects(composer));
    // QRect::bottom() is top + height - 1. A notice at y 500 with a height of 40 has its bottom at
    // 539, and the composer must then begin at 540.
    EXPECT_EQ(notice.bottom() + 1, composer.top()) << "right above it";
    EXPECT_EQ(notice.width(), page->width()) << "across the screen";
    shown->dismiss();
}

// A reason longer than the bubble's line is cut there; the message's tooltip
// and its menu show it whole.
TEST_F(ConversationPageTest, AFailedMessagesWholeReasonIsReadInItsTooltipAndItsMenu)
{
    openThread(conversationMessages(QStringLiteral("m"), 1));
    page->setComposerText(QStringLiteral("Ok"));
    page->send();
    const QString reason = QStringLiteral("medias: unknown attachment. The upload of the file was not found on the "
                                          "service when the message was sent, send the message again");
    repo->answerSend(Result<std::optional<QString>>::error(AppError(reason)));
    QCoreApplication::processEvents();
    // The bubble's notice puts the general words before the reason; the tooltip has to show the
    // two joined in this way, uncut.
    const QString whole = s().notDelivery() + QStringLiteral(": ") + reason;
    MessageListView* list = page->list();
    // A copy, since its height is compared further down with that of the overlay's own geometry.
    const MessageRowGeometry row = list->geometryOf(0);
    ASSERT_FALSE(row.notice.isNull());
    EXPECT_FALSE(row.wholeNotice) << "one line in the list";
    // The bubble's rectangle is relative to its row, and toolTipAt() takes viewport coordinates,
    // so the row's top is added.
    const QPoint onBubble(row.bubble.center().x(), list->rowRect(0).top() + row.bubble.center().y());
    // The same height in the same row but 2 pixels from the left edge, which is outside the
    // bubble: the tooltip belongs to the bubble and not to the whole row.
    const QPoint besideIt(2, onBubble.y());
    EXPECT_EQ(list->toolTipAt(onBubble), whole);
    EXPECT_EQ(list->toolTipAt(besideIt), QString());
    const QPoint older(row.bubble.center().x(), list->rowRect(1).center().y());
    EXPECT_EQ(list->toolTipAt(older), QString()) << "a message that was not refused has none";
    // Sends the event that Qt sends when the mouse rests, to check the way from the event to the
    // tooltip as well as the answer of toolTipAt().
    QHelpEvent help(QEvent::ToolTip, onBubble, list->viewport()->mapToGlobal(onBubble));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), whole);
    // The tooltip is shared by the whole application and is hidden so that it does not stay up for
    // what follows.
    QToolTip::hideText();

    // Its menu shows the message with the whole reason, over several lines.
    page->select(list->items().first());
    const MessageRowGeometry& shown = page->selectionOverlay()->rowGeometry();
    EXPECT_TRUE(shown.wholeNotice);
    EXPECT_GT(shown.notice.height(), row.notice.height()) << "over more lines than the row's one";
    page->selectionOverlay()->dismiss();
}

TEST_F(ConversationPageTest, AClickOnANumberInAMessageOpensItsActions)
{
    Messages messages = conversationMessages(QStringLiteral("m"), 1);
    messages[0].messageText = QStringLiteral("Call me at +1 305 555 0199 today");
    openThread(messages);
    MessageListView* list = page->list();
    const MessageRowGeometry& g = list->geometryOf(0);
    ASSERT_TRUE(g.textLayout);
    // The layout splits the text into plain and tappable spans. The number stands in the middle of
    // a sentence, so its span is looked up by style and not by a fixed index.
    int number = -1;
    for (int i = 0; i < g.textLayout->spans().size(); ++i)
        if (g.textLayout->spans().at(i).style == ParsedTextSpan::Style::tappable) number = i;
    ASSERT_GE(number, 0);
    EXPECT_EQ(g.textLayout->spans().at(number).type, EntityType::phone);
    // spanRects() counts from the start of the text. Adding the text's corner gives a place in the
    // row, and adding the row's top gives one in the viewport, where the click is sent.
    const QPoint inText = g.textLayout->spanRects(number).first().center().toPoint();
    const QPoint at = g.text.topLeft() + inText + QPoint(0, list->rowRect(0).top());

    // Plain words open nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.text.topLeft() + QPoint(4, list->rowRect(0).top() + 4));
    QCoreApplication::processEvents();
    // The plain click hits the same text a few pixels from its corner, so the test tells a click
    // on the number from a click anywhere in the message.
    EXPECT_EQ(qobject_cast<EntityActionSheet*>(nav.top()), nullptr);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    auto* sheet = qobject_cast<EntityActionSheet*>(nav.top());
    ASSERT_NE(sheet, nullptr);
    // The sheet shows the number as it was written in the message, spaces included.
    EXPECT_EQ(sheet->header(), QStringLiteral("+1 305 555 0199"));
}

// A mail link in a received message, clicked in the painted row: the mail
// program gets the link with its subject and body, never a web address.
TEST_F(ConversationPageTest, AClickOnAMailLinkInAMessageOpensMail)
{
    QList<QUrl> handed;
    // Takes the place of the desktop for the whole process. It notes the link and returns true, so
    // the launcher sees a successful opening. It must be set before the click.
    DesktopLauncher::setOpener([&handed](const QUrl& url) {
        handed << url;
        return true;
    });
    const QString link = QStringLiteral("mailto:x@example.com?subject=hi&body=x");
    Messages messages = conversationMessages(QStringLiteral("m"), 1);
    messages[0].messageText = link;
    openThread(messages);
    MessageListView* list = page->list();
    const MessageRowGeometry& g = list->geometryOf(0);
    ASSERT_TRUE(g.textLayout);
    // The whole message is one span. Had the link been split at the question mark, the click near
    // its end would land on another span.
    ASSERT_EQ(g.textLayout->spans().size(), 1);
    const ParsedTextSpan& span = g.textLayout->spans().first();
    EXPECT_EQ(span.style, ParsedTextSpan::Style::tappable);
    EXPECT_EQ(span.type, EntityType::email);
    EXPECT_EQ(span.text, link);
    // The end of the link: its body, which a web link would have left plain.
    const QRectF last = g.textLayout->spanRects(0).last();
    // Aims 3 pixels inside the right edge of the last rectangle, since a link that wraps has one
    // rectangle for each line and its end lies in the last.
    const QPoint at = g.text.topLeft() + QPoint(int(last.right()) - 3, int(last.center().y()))
                      + QPoint(0, list->rowRect(0).top());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    auto* sheet = qobject_cast<EntityActionSheet*>(nav.top());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->header(), link);
    sheet->press(0);
    // The opener refers to the local list handed, so it is taken away before the ASSERT that
    // follows could leave the test.
    DesktopLauncher::setOpener({});
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(handed[0].host().isEmpty());
    // Compared in fully encoded form, so a subject or body that was dropped or encoded differently
    // on the way would show.
    EXPECT_EQ(handed[0].toString(QUrl::FullyEncoded), link);
}

// A mail link in a received message that would hand the mail program more
// than an address, a subject and a body, clicked in the painted row: the
// real launcher's rule refuses it, nothing reaches the desktop, and the
// window says why once, in words.
TEST_F(ConversationPageTest, AClickOnAMailLinkThatSmugglesFieldsOpensNothingAndSaysWhy)
{
    struct Case {
        const char* link;
        QString why;
    };
    // The first link has a # part after its query, the second an encoded line break, %0D%0A,
    // inside the subject. Each is refused with a sentence of its own, which is why the cases hold
    // the expected words.
    const Case cases[] = {
        {"mailto:a@b.co?subject=x#&cc=evil@x.co&attach=/etc/passwd", s().mailLinkHasFragment()},
        {"mailto:a@b.co?subject=x%0D%0ABcc:%20evil@x.co", s().mailLinkControlCharacter()},
    };
    QList<QUrl> handed;
    DesktopLauncher::setOpener([&handed](const QUrl& url) {
        handed << url;
        return true;
    });
    Messages messages = conversationMessages(QStringLiteral("m"), 2);
    for (int i = 0; i < 2; ++i) messages[i].messageText = QString::fromUtf8(cases[i].link);
    openThread(messages);
    MessageListView* list = page->list();
    // Listens to the other kind of notice: the reason is expected in a toast, and a snack bar with
    // it would mean it was said twice.
    SnackBarLog snackBars;
    int clicked = 0;
    for (int row = 0; row < list->items().size(); ++row) {
        const MessageRowGeometry& g = list->geometryOf(row);
        // A row without text or spans is passed over, and the count checked after the loop makes
        // sure that both links were really clicked.
        if (!g.textLayout || g.textLayout->spans().isEmpty()) continue;
        ASSERT_EQ(g.textLayout->spans().size(), 1);
        const ParsedTextSpan& span = g.textLayout->spans().first();
        // The case is found by the row's text, so the test does not depend on the order in which
        // the rows stand.
        const Case* c = nullptr;
        for (const Case& each : cases)
            if (span.text == QString::fromUtf8(each.link)) c = &each;
        ASSERT_NE(c, nullptr) << span.text.toStdString();
        SCOPED_TRACE(c->link);
        ++clicked;
        EXPECT_EQ(span.type, EntityType::email);
        // The end of the link: the part a mail program would read as more.
        const QRectF last = g.textLayout->spanRects(0).last();
        const QPoint at = g.text.topLeft() + QPoint(int(last.right()) - 3, int(last.center().y()))
                          + QPoint(0, list->rowRect(row).top());
        // Removes the toast of the row before. Otherwise current() could still return it, and the
        // second row would pass or fail on the first one's words.
        AppToast::dismiss();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        auto* sheet = qobject_cast<EntityActionSheet*>(nav.top());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->header(), span.text);
        sheet->press(0);
        // Waits for late work before checking that nothing was handed over, since a link opened a
        // moment later would otherwise go unseen.
        settle();
        EXPECT_TRUE(handed.isEmpty());
        ASSERT_NE(AppToast::current(), nullptr);
        EXPECT_EQ(AppToast::current()->message(), c->why);
        EXPECT_TRUE(snackBars.messages().isEmpty()) << "said once";
    }
    // Both rows went through the checks; the loop could skip rows without failing.
    EXPECT_EQ(clicked, 2);
    DesktopLauncher::setOpener({});
    AppToast::dismiss();
}

// The conversation's attachments as live tiles, over a cache that "fetches"
// each attachment once into a folder of the test and answers from there.
class ConversationMediaTest : public ConversationPageTest {
protected:
    QTemporaryDir folder;
    std::shared_ptr<PictureMediaManager> media;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The memory of paths is shared by the whole process. Paths kept from an earlier test
        // would point into a folder that is gone and would upset the download counts.
        MediaPathMemory::clear();
        media = std::make_shared<PictureMediaManager>(folder.path());
        Injector& i = scope.injector();
        // The three media types are registered before the base SetUp shows the navigator, and no
        // page is built before open(). The one manager in media serves them, so its counters cover
        // the tiles of the list and of the overlay together.
        i.registerSingleton<MediaManager>([this](Injector&) { return media; });
        i.registerFactory<MediaBloC>([this](Injector&) { return std::make_shared<MediaBloC>(media); });
        i.registerFactory<PhotoViewBloc>([](Injector&) { return std::make_shared<PhotoViewBloc>(); });
        ConversationPageTest::SetUp();
    }
    void TearDown() override { MediaPathMemory::clear(); }

    static Media remote(const QString& id, const char* type)
    {
        // The id is also the end of the URL, so different ids give different addresses, and a test
        // can read the fetches of one attachment by its id.
        return Media{id, QString::fromLatin1(type), QStringLiteral("https://media.example/") + id, false};
    }
    static bool showsPicture(const MediaWidget* tile)
    {
        // Asks for both the kind of tile and the decoded picture: a tile chosen as a picture with
        // nothing decoded yet does not count as showing it.
        return tile->tile() == MediaWidget::Tile::picture && tile->pictureDecoded();
    }
    // Where row `index`'s attachment `n` lies in the viewport.
    QRect cell(int index, int n) const
    {
        return page->list()->geometryOf(index).medias.at(n).translated(0, page->list()->rowRect(index).top());
    }
};

TEST_F(ConversationMediaTest, APictureShowsInItsSquareADocumentAtItsTileSeveralInAGrid)
{
    Messages messages = conversationMessages(QStringLiteral("m"), 3);
    // The attachments number four in all: one picture, one document and a pair of pictures. The
    // download count of 4 further down is this sum.
    messages[0].medias = QList<Media>{remote(QStringLiteral("pic-1"), "image/png")};
    messages[1].medias = QList<Media>{remote(QStringLiteral("doc-1"), "application/pdf")};
    messages[2].medias = QList<Media>{remote(QStringLiteral("pic-2"), "image/jpeg"), remote(QStringLiteral("pic-3"), "image/jpeg")};
    openThread(messages);
    MessageListView* list = page->list();
    // Read before the first picture is awaited, to show later that its arrival does not move the
    // rows.
    const int heightBefore = list->geometryOf(0).height;

    // One picture: its square is kept from the start, and filled once fetched.
    ASSERT_EQ(list->mediaTilesOf(0).size(), 1u);
    MediaWidget* picture = list->mediaTilesOf(0).front();
    // The square has its full size whether or not the picture has been fetched, so nothing jumps
    // when it arrives.
    EXPECT_EQ(list->geometryOf(0).medias.at(0).size(), QSize(200, 200));
    ASSERT_TRUE(waitUntil([&] { return showsPicture(picture); }));
    EXPECT_EQ(picture->size(), QSize(200, 200));
    EXPECT_EQ(picture->geometry(), cell(0, 0));
    EXPECT_EQ(list->geometryOf(0).height, heightBefore) << "the row keeps its height";

    // A document: one 200 x 60 tile, fetched at once.
    ASSERT_EQ(list->mediaTilesOf(1).size(), 1u);
    MediaWidget* pdf = list->mediaTilesOf(1).front();
    ASSERT_TRUE(waitUntil([&] { return pdf->tile() == MediaWidget::Tile::pdf; }));
    EXPECT_EQ(pdf->size(), QSize(200, 60));
    EXPECT_EQ(list->geometryOf(1).medias.at(0).size(), QSize(200, 60));
    EXPECT_EQ(pdf->geometry(), cell(1, 0));

    // Two pictures: two square cells side by side, 8 px apart.
    const std::vector<MediaWidget*> grid = list->mediaTilesOf(2);
    ASSERT_EQ(grid.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return showsPicture(grid[0]) && showsPicture(grid[1]); }));
    EXPECT_EQ(grid[0]->width(), grid[0]->height());
    EXPECT_EQ(grid[0]->size(), grid[1]->size());
    EXPECT_EQ(grid[0]->y(), grid[1]->y());
    // QRect::right() is x + width - 1, which explains the extra 1. With a cell of 96 pixels at x
    // 0, right() is 95; the next cell at 104 gives 104 - 95 - 1 = 8.
    EXPECT_EQ(grid[1]->x() - grid[0]->geometry().right() - 1, 8);
    // Two cells and the gap fill the same 200 pixels as a single picture: 96 * 2 + 8.
    EXPECT_EQ(grid[0]->width() * 2 + 8, 200);
    EXPECT_EQ(grid[0]->geometry(), cell(2, 0));
    EXPECT_EQ(media->downloads, 4);

    // A click on the picture is the tile's: the viewer opens, the message is
    // not selected, not even after a press held on it.
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(100, 100));
    QCoreApplication::processEvents();
    EXPECT_NE(qobject_cast<PhotoViewWidget*>(nav.top()), nullptr);
    // The viewer is closed again, so that the viewer found after the held press is a new one.
    nav.pop();
    QCoreApplication::processEvents();
    // Press and release are sent apart, with the wait between them, so that the list's long press
    // would have had time to fire if the tile had let the press through.
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(100, 100));
    waitPastTheLongPress();
    EXPECT_TRUE(page->selectionOverlay()->isHidden()) << "a press held on a tile selects nothing";
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(100, 100));
    QCoreApplication::processEvents();
    ASSERT_NE(qobject_cast<PhotoViewWidget*>(nav.top()), nullptr) << "a press held on a tile is the tile's tap";
    nav.pop();
    QCoreApplication::processEvents();

    // A press held on the rest of the bubble selects the message; the overlay
    // shows its picture as a tile too.
    const QPoint onText = list->geometryOf(0).text.center() + QPoint(0, list->rowRect(0).top());
    // Sent to the viewport at the text of the row, beside the tile, so the list itself receives
    // the press.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, onText);
    waitPastTheLongPress();
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, onText);
    ASSERT_FALSE(page->selectionOverlay()->isHidden());
    EXPECT_EQ(page->selectionOverlay()->selected()->message.id, QStringLiteral("m1"));
    // Searches under the overlay, so the tile found is one the overlay made and not the tile in
    // the list.
    const QList<MediaWidget*> shown = page->selectionOverlay()->findChildren<MediaWidget*>();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->media().id, QStringLiteral("pic-1"));
    ASSERT_TRUE(waitUntil([&] { return showsPicture(shown.first()); }));
    page->selectionOverlay()->dismiss();
    // Dismissing removes the overlay's tiles and does not merely hide them.
    EXPECT_TRUE(page->selectionOverlay()->findChildren<MediaWidget*>().isEmpty());
    EXPECT_EQ(media->downloads, 4) << "shown again from the cache";
}

// A reply shows every attachment of the message it answers, each a tile of
// its own that opens as the row's own do: before, only the first showed, as
// a box with its name.
TEST_F(ConversationMediaTest, AReplyShowsEachAttachmentOfTheMessageItAnswersAsATile)
{
    Messages messages = conversationMessages(QStringLiteral("m"), 1);
    // The answered message hangs on the reply as a shared pointer and is not a row of the list, so
    // its attachments can be shown in the reply box alone.
    auto answered = std::make_shared<Message>();
    answered->id = QStringLiteral("m-old");
    answered->messageText = QStringLiteral("The quote and the photos");
    answered->medias = QList<Media>{remote(QStringLiteral("r-pic-1"), "image/png"),
                                    remote(QStringLiteral("r-doc"), "application/pdf"),
                                    remote(QStringLiteral("r-pic-2"), "image/jpeg")};
    messages[0].messageReply = answered;
    openThread(messages);
    MessageListView* list = page->list();
    const MessageRowGeometry& g = list->geometryOf(0);
    // The geometry keeps the reply's attachments apart from the row's own, in replyMedias; the
    // order of the rectangles is that of the attachments.
    ASSERT_EQ(g.replyMedias.size(), 3);
    const std::vector<MediaWidget*> tiles = list->replyTilesOf(0);
    ASSERT_EQ(tiles.size(), 3u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->media(), answered->medias->at(qsizetype(i)));
        // The rectangle is relative to the row and the widget to the viewport, so the row's top is
        // added before the two are compared.
        EXPECT_EQ(tiles[i]->geometry(), g.replyMedias.at(qsizetype(i)).translated(0, list->rowRect(0).top()));
        EXPECT_TRUE(g.reply.contains(g.replyMedias.at(qsizetype(i))));
    }
    EXPECT_TRUE(list->mediaTilesOf(0).empty()) << "the reply's attachments are not the row's own";
    // The two pictures are tiles 0 and 2, the document is tile 1; the kinds are awaited because
    // they settle after the tiles are made.
    ASSERT_TRUE(waitUntil([&] { return showsPicture(tiles[0]) && showsPicture(tiles[2]); }));
    ASSERT_TRUE(waitUntil([&] { return tiles[1]->tile() == MediaWidget::Tile::pdf; }));

    // A click on a picture opens the viewer.
    QTest::mouseClick(tiles[2], Qt::LeftButton, {}, QPoint(30, 30));
    QCoreApplication::processEvents();
    auto* viewer = qobject_cast<PhotoViewWidget*>(nav.top());
    ASSERT_NE(viewer, nullptr);
    nav.pop();
    QCoreApplication::processEvents();
}

TEST_F(ConversationMediaTest, OnlyRowsNearTheViewHaveTilesAndAPictureComesBackFromTheCache)
{
    Messages messages = conversationMessages(QStringLiteral("m"), 50);
    // Each message has one picture with an id of its own, pic-0 for the newest row to pic-49 for
    // the oldest, so fetches can be counted for each row.
    for (qsizetype n = 0; n < messages.size(); ++n)
        messages[n].medias = QList<Media>{remote(QStringLiteral("pic-%1").arg(n), "image/jpeg")};
    openThread(messages);
    MessageListView* list = page->list();
    const auto tilesInReach = [&] {
        const QList<MediaWidget*> children = list->viewport()->findChildren<MediaWidget*>(Qt::FindDirectChildrenOnly);
        // Compares the widgets really in the viewport with the list's own count; a tile the list
        // had let go of but left in place would show here.
        if (children.size() != list->mediaTileCount()) return false;
        // Rows reaching within half a view of it have tiles; a tile of such
        // a row may stand a little further out.
        const int page = list->viewport()->height();
        // In this lambda page is the height of the viewport and hides the fixture's pointer. With
        // a height of 600, a tile fails when its bottom is above -600 or its top is below 1200.
        for (const MediaWidget* tile : children)
            if (tile->geometry().bottom() < -page || tile->geometry().top() > 2 * page) return false;
        return true;
    };
    ASSERT_FALSE(list->mediaTilesOf(0).empty());
    // Asks the list for the tile on each try and keeps no pointer, since a tile may be replaced
    // while the test waits.
    ASSERT_TRUE(waitUntil([&] { return showsPicture(list->mediaTilesOf(0).front()); }));
    EXPECT_GT(list->mediaTileCount(), 0);
    EXPECT_LT(list->mediaTileCount(), 10) << "not one tile for every row";
    EXPECT_TRUE(tilesInReach());
    const int fetchedFirst = media->downloads;
    // Up to here each tile has caused one fetch, so rows out of reach have not been fetched in
    // advance.
    EXPECT_EQ(fetchedFirst, list->mediaTileCount());

    // Far from the newest rows: their tiles are gone, others are live.
    list->setOffsetFromNewest(list->maximumOffset() / 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->mediaTilesOf(0).empty());
    EXPECT_GT(list->mediaTileCount(), 0);
    EXPECT_TRUE(tilesInReach());
    // Finds the row in the middle of the view, which is surely in reach, whatever its index turns
    // out to be.
    const int middle = list->rowAt(QPoint(list->viewport()->width() / 2, list->viewport()->height() / 2));
    ASSERT_GE(middle, 0);
    EXPECT_FALSE(list->mediaTilesOf(middle).empty());

    // Back at the newest: the picture is back, from the cache folder.
    list->setOffsetFromNewest(0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(list->mediaTilesOf(0).empty());
    ASSERT_TRUE(waitUntil([&] { return showsPicture(list->mediaTilesOf(0).front()); }));
    EXPECT_TRUE(tilesInReach());
    // pic-0 belongs to row 0, whose tile was made twice by now, and its picture was still fetched
    // once.
    EXPECT_EQ(media->downloadsOf.value(QStringLiteral("pic-0")), 1);
    EXPECT_GT(media->requests, media->downloads) << "asked again, fetched once";
}

// A picture sent as a prepared copy shows again when its tile is made anew
// (its row went out of reach and came back) before the service's copy is
// loaded: the copy stays while the sent message shows it.
TEST_F(ConversationMediaTest, ASentPictureShowsAgainWhenItsTileIsMadeAnew)
{
    OwnDataFolder data;
    const QString picked = largePicture(folder.filePath(QStringLiteral("IMG_0002.png")), Qt::darkGreen);
    // With fifty rows, scrolling to the oldest end takes row 0 far enough out of reach to lose its
    // tile.
    openThread(conversationMessages(QStringLiteral("m"), 50));
    MessageListView* list = page->list();
    page->controller().attachFile(picked);
    page->setComposerText(QStringLiteral("The storefront"));
    page->send();
    ASSERT_EQ(repo->sends.size(), 1u);
    // Makes sure that row 0 is the message just sent, since the checks below look at row 0.
    ASSERT_EQ(list->items().first().message.messageText, QStringLiteral("The storefront"));
    ASSERT_FALSE(list->mediaTilesOf(0).empty());
    // The picture has to show once before the tile is dropped; otherwise the last check would not
    // tell a picture that came back from one that was late.
    ASSERT_TRUE(waitUntil([&] { return showsPicture(list->mediaTilesOf(0).front()); }));
    // The message is now sent under the service's id, but no load has been answered since, so the
    // row still shows the local copy.
    repo->answerSend(Result<std::optional<QString>>::success(QStringLiteral("srv-1")));
    QCoreApplication::processEvents();

    list->setOffsetFromNewest(list->maximumOffset());
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->mediaTilesOf(0).empty()) << "out of reach, its tile went";
    list->setOffsetFromNewest(0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(list->mediaTilesOf(0).empty());
    // The tile is a new one and has to read the file again, so this fails if the copy was removed
    // when the send was answered.
    EXPECT_TRUE(waitUntil([&] { return showsPicture(list->mediaTilesOf(0).front()); }))
        << "the sent picture shows, not a broken one";
}

TEST_F(ConversationPageTest, PickedFilesShowInTheStripUnderTheComposerUntilRemoved)
{
    openThread(conversationMessages(QStringLiteral("m"), 1));
    ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
    FileCarousel* strip = page->attachmentStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isHidden()) << "absent while nothing is pending";

    QTemporaryDir dir;
    const QString pdf = file(dir, "quote.pdf");
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    // A real picture, since the tile decodes it and is checked for not being broken; the four
    // bytes that file() writes would not do.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(photo));
    QStringList toPick = {pdf, photo};
    // Stands in for the file dialog: each pick takes the next path from the list, and an empty
    // list answers with an empty path. The list is held by reference, so the test can refill it
    // later.
    QFilePicker::setDialog([&toPick](QWidget*, const QString&) { return toPick.isEmpty() ? QString() : toPick.takeFirst(); });
    const auto pick = [&] {
        QTest::mouseClick(page->composer()->attachButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    // Reads the tiles of the strip, while pending() reads the controller's files. Checking both
    // shows that the strip and the message to be sent agree.
    const auto paths = [&] {
        std::vector<QString> out;
        for (const FileCarouselTile* tile : strip->tiles()) out.push_back(tile->file().path);
        return out;
    };
    const auto pending = [&] {
        std::vector<QString> out;
        for (const FileSelectedModel& f : page->controller().attachedFilesStream().value()) out.push_back(f.path);
        return out;
    };
    const auto removeTile = [&](int index) {
        // The tile is looked up by index at the moment of the click, and the badge's rectangle is
        // relative to the tile that receives it.
        FileCarouselTile* tile = strip->tiles().at(index);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->badgeRect().center());
        QCoreApplication::processEvents();
    };

    // The decoder counts over the whole process, so the test works with the difference from here.
    const int decodedBefore = PictureDecoder::decodeCount();
    pick();
    pick();
    ASSERT_FALSE(strip->isHidden());
    EXPECT_EQ(paths(), (std::vector<QString>{pdf, photo}));
    EXPECT_FALSE(strip->tiles().at(0)->isImage());
    EXPECT_TRUE(strip->tiles().at(1)->isImage());
    // Decoded by the pictures' decoder, away from the window's thread.
    ASSERT_TRUE(waitUntil([&] { return !strip->tiles().at(1)->decoding(); }));
    EXPECT_FALSE(strip->tiles().at(1)->isBroken()) << "the picture itself is shown";
    // Two files were picked and one was decoded: the document does not go through the picture
    // decoder.
    EXPECT_EQ(PictureDecoder::decodeCount() - decodedBefore, 1);
    EXPECT_TRUE(page->sendEnabled()) << "attachments alone can be sent";
    // Under the composer, inside the screen.
    const QRect composer(page->composer()->mapTo(page, QPoint()), page->composer()->size());
    const QRect shown(strip->mapTo(page, QPoint()), strip->size());
    // bottom() is the last pixel row of the composer, so the strip begins one pixel further down,
    // with no gap and no overlap.
    EXPECT_EQ(shown.top(), composer.bottom() + 1);
    EXPECT_EQ(shown.height(), FileCarousel::kHeight);
    EXPECT_LE(shown.bottom(), page->rect().bottom());

    // The remove badge takes the file off the message and the strip.
    removeTile(0);
    EXPECT_EQ(pending(), std::vector<QString>{photo});
    // The photo has moved to index 0 now that the document is gone, so the second removeTile(0)
    // takes the photo.
    EXPECT_EQ(paths(), std::vector<QString>{photo});
    EXPECT_FALSE(strip->isHidden());
    EXPECT_TRUE(page->sendEnabled());
    removeTile(0);
    EXPECT_TRUE(pending().empty());
    EXPECT_TRUE(strip->isHidden()) << "the last one removed";
    EXPECT_FALSE(page->sendEnabled()) << "no text and nothing attached";

    // With text, removing the last attachment leaves something to send.
    page->setComposerText(QStringLiteral("See attached"));
    // Refills the list that the dialog reads; both earlier paths have been used up.
    toPick = {pdf};
    pick();
    EXPECT_EQ(paths(), std::vector<QString>{pdf});
    removeTile(0);
    EXPECT_TRUE(strip->isHidden());
    EXPECT_TRUE(page->sendEnabled());

    // Sent with an attachment: the strip empties with the pending files.
    toPick = {photo};
    pick();
    page->send();
    ASSERT_EQ(repo->sends.size(), 1u);
    EXPECT_EQ(repo->sends.front().files, QStringList{photo});
    // The pending files are taken over by the send at once; the repository has not answered yet.
    EXPECT_TRUE(pending().empty());
    EXPECT_TRUE(strip->isHidden());
    EXPECT_FALSE(page->sendEnabled());
}

TEST_F(ConversationPageTest, UseTemplateReplacesTheComposerTextWithTheChosenTemplate)
{
    // Placeholders go out as the template has them; without a stored limit
    // a template of 320 UTF-16 code units can be chosen and one of 321 can't.
    const QString withPlaceholders = QStringLiteral("Hi {{first_name}}, your visit is on [date].\nReply STOP to opt out.");
    // The emoji lies outside the basic plane and takes two UTF-16 code units, so 318 letters and
    // one emoji make 319 characters but a size() of 320, exactly the limit.
    const QString longest = QString(318, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80");
    ASSERT_EQ(longest.size(), 320);
    const QString tooLong = QString(321, QLatin1Char('b'));
    // The order matters: the cards are tapped by index, 0 for the one with placeholders, 1 for the
    // longest and 2 for the one that is too long.
    repo->templates = {{QStringLiteral("Visit"), withPlaceholders, true},
                       {QStringLiteral("Longest"), longest, true},
                       {QStringLiteral("Too long"), tooLong, true}};
    openThread(conversationMessages(QStringLiteral("m"), 1));

    // Goes the whole way through the "more" dialog each time. It returns null when the dialog or
    // the picker does not come up, so the caller has to check it before use.
    const auto openPicker = [&]() -> MessageTemplatePage* {
        page->openMoreDialog();
        auto* dialog = dynamic_cast<ConversationChoiceDialog*>(nav.top());
        if (!dialog) return nullptr;
        bool offered = false;
        for (const ConversationChoiceDialog::Row& row : dialog->rows())
            offered |= row.id == QLatin1String("template") && row.label == s().useTemplateAction();
        EXPECT_TRUE(offered);
        dialog->choose(QStringLiteral("template"));
        // The result of the wait is not needed: if the picker has not come in time, the cast that
        // follows returns null.
        waitUntil([&] { return qobject_cast<MessageTemplatePage*>(nav.top()) != nullptr; });
        return qobject_cast<MessageTemplatePage*>(nav.top());
    };
    const auto tap = [&](MessageTemplatePage* picker, int index) {
        MessageTemplateCard* card = picker->cards().at(index);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        QCoreApplication::processEvents();
    };
    // The picker may leave the navigator a little after it is closed, so the return to the page is
    // awaited and not checked at once.
    const auto backOnPage = [&] { return waitUntil([&] { return nav.top() == page; }); };

    // Closed without a choice: the draft stays.
    page->setComposerText(QStringLiteral("My draft"));
    MessageTemplatePage* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->cards().size(), 3);
    // Unlike the conversation page, which answers false and closes itself, the picker lets the
    // navigator pop it.
    EXPECT_TRUE(nav.maybePop());
    ASSERT_TRUE(backOnPage());
    EXPECT_EQ(page->composerText(), QStringLiteral("My draft"));

    // A template over the limit can't be chosen; a fitting one replaces the
    // whole draft with its text as written.
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    tap(picker, 2);
    // The tap on the template of 321 units has no effect: the picker stays on top and the draft is
    // untouched, so the same picker is used for the next tap.
    EXPECT_EQ(nav.top(), picker) << "the picker stays open";
    EXPECT_EQ(page->composerText(), QStringLiteral("My draft"));
    tap(picker, 0);
    ASSERT_TRUE(backOnPage());
    // Equality with the template alone shows that the draft was replaced and not added to, and
    // that the placeholders and the line break came through.
    EXPECT_EQ(page->composerText(), withPlaceholders);

    // Into an empty composer: Send follows the text; the longest template
    // goes out whole.
    page->setComposerText(QString());
    EXPECT_FALSE(page->sendEnabled());
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    tap(picker, 1);
    ASSERT_TRUE(backOnPage());
    // Both halves of the emoji are still there; a cut at the limit that counted wrongly would
    // split or drop it.
    EXPECT_EQ(page->composerText(), longest);
    EXPECT_TRUE(page->sendEnabled());
    page->send();
    ASSERT_EQ(repo->sends.size(), 1u);
    EXPECT_EQ(repo->sends.front().text, longest);
}

TEST_F(ConversationPageTest, ANumberInAMessageOffersSendMessageUnlessItIsTheConversationsOwn)
{
    // The conversation is with +1 305 555 0177.
    struct Case {
        const char* what;
        const char* number;
        bool texting;
        bool offered;
    };
    // The first four cases write the conversation's own number in different ways, so the
    // comparison must work on the digits and treat a missing country code as 1. The last case
    // differs from the fifth in the role alone.
    const std::vector<Case> cases = {
        {"own number with the country code", "+1 305 555 0177", true, false},
        {"own number, ten bare digits", "3055550177", true, false},
        {"own number, parentheses and a dash", "(305) 555-0177", true, false},
        {"own number, 1 and dashes", "1-305-555-0177", true, false},
        {"another number", "+1 305 555 0199", true, true},
        {"another number, ten bare digits", "2125550142", true, true},
        {"another number without the texting role", "+1 305 555 0199", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        roles->texting = c.texting;
        // openThread() expects exactly one pending load, so what an earlier pass left has to go
        // first.
        repo->loads.clear();
        openThread(conversationMessages(QStringLiteral("m"), 1));
        page->entityActions()->showEntityActions(EntityType::phone, QString::fromLatin1(c.number));
        auto* sheet = qobject_cast<EntityActionSheet*>(nav.top());
        ASSERT_NE(sheet, nullptr);
        std::vector<QString> labels;
        for (const SheetAction& action : sheet->actions()) labels.push_back(action.label);
        // The full list is compared in order: when it is offered, sending a message stands between
        // calling and copying.
        std::vector<QString> expected = {s().actionCall()};
        if (c.offered) expected.push_back(s().actionSendMessage());
        expected.push_back(s().copyAction());
        expected.push_back(s().shareAction());
        EXPECT_EQ(labels, expected);
        nav.pop();
        // The sheet has to be gone before the page is closed, and the page before the next pass,
        // since each pass opens a new page over base.
        ASSERT_TRUE(waitUntil([&] { return nav.top() == page; }));
        page->closeScreen();
        ASSERT_TRUE(waitUntil([&] { return nav.top() == base; }));
    }
    roles->texting = true;
}

TEST_F(ConversationPageTest, SendMessageOnANumberOpensANewConversationWithItAsASheet)
{
    openThread(conversationMessages(QStringLiteral("m"), 1));
    // The spaces around the number are there on purpose: the new page must get it trimmed, as the
    // check on its arguments shows.
    page->entityActions()->showEntityActions(EntityType::phone, QStringLiteral(" 2125550142 "));
    auto* sheet = qobject_cast<EntityActionSheet*>(nav.top());
    ASSERT_NE(sheet, nullptr);
    // The row is found by its label, because its place depends on which other actions are offered.
    int row = -1;
    for (int i = 0; i < sheet->actions().size(); ++i)
        if (sheet->actions().at(i).label == s().actionSendMessage()) row = i;
    ASSERT_GE(row, 0);
    sheet->press(row);
    ASSERT_TRUE(waitUntil([&] {
        // The page underneath is a ConversationPage too, so the type alone does not show that a
        // new one has opened.
        auto* top = dynamic_cast<ConversationPage*>(nav.top());
        return top && top != page;
    }));
    auto* opened = dynamic_cast<ConversationPage*>(nav.top());
    EXPECT_EQ(nav.topKind(), AppNavigator::RouteKind::Sheet);
    EXPECT_TRUE(opened->arguments().startNew);
    EXPECT_EQ(opened->arguments().phoneNumber, QStringLiteral("2125550142"));
    EXPECT_FALSE(opened->arguments().thread.has_value());
    // No name was given, so the title is the number in its national form, and the name part of the
    // created entry below is empty.
    EXPECT_EQ(opened->headerTitle(), QStringLiteral("(212) 555-0142"));
    EXPECT_EQ(repo->created, QStringList{"|+12125550142|dest-1"}) << "the conversation is started for that number";

    EXPECT_EQ(mercure->conversation.size(), 2u) << "both conversations listen";

    // Closing it comes back to the first conversation, which still hears
    // the hub.
    opened->closeScreen();
    // Waits for two things: the new page has left the navigator, and its listener is gone as well,
    // which leaves one, that of the first conversation.
    ASSERT_TRUE(waitUntil([&] { return nav.top() == page && mercure->conversation.size() == 1; }));
    // Emptied so that the load found below can only have been caused by the delivered event.
    repo->loads.clear();
    // The event names cv-1, the first conversation, which answers with a load of its own. Had
    // closing the second page also ended the first one's listening, there would be no load.
    mercure->deliver({QString(), QStringLiteral("message"),
                      QStringLiteral("{\"messageUuid\":\"x-9\",\"eventData\":{\"id\":\"cv-1\"}}"), 0});
    ASSERT_EQ(repo->loads.size(), 1u);
    EXPECT_EQ(repo->loads.front().conversationId, QStringLiteral("cv-1"));
}

}  // namespace
