// The conversations page as a user meets it, against the local test service,
// its real-time hub and Kamailio: signed in with the demo account, the real
// home shell, page, controllers and repositories; listing, searching,
// filtering, paging, following a customer's message, and calling a thread's
// number from its row menu.
#include "integration/rest/signed_in_app.h"

#include "data/dao/token_dao.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/desktop/desktop_filter_menu_button.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/home/desktop_side_nav.h"
#include "ui/home/home_page.h"
#include "ui/home/home_tab.h"
#include "ui/home/side_nav_item.h"
#include "ui/media_manager/picture_decoder.h"
#include "ui/message/avatar_photos.h"
#include "ui/message/message_filter_bar.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/message/message_page.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QUrl>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kNetworkMs = 20000;

class MessagePageAgainstServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(app.signIn(kDemoEmail, kDemoPassword, kNetworkMs));
        ASSERT_TRUE(app.injector().getDependency<AccessManager>()->hasTextingAccess());
        // The session's own copy of the conversations, which no other test sees.
        const auto token = app.injector().getDependency<TokenDao>()->getSavedToken();
        ASSERT_TRUE(token);
        accessToken = token->token;
        controlCall("POST", ApiRoute("/_test/conversations/isolate"), {{QStringLiteral("token"), accessToken}});
        navigator.resize(1200, 800);
    }

    void TearDown() override
    {
        softphone.stop();
        app.close(navigator);
    }

    // The home shell on its Conversations entry.
    void openHome()
    {
        home = new HomePage();
        navigator.push(home);
        navigator.show();
        ASSERT_TRUE(waitUntil([&] { return home->isWired(); }, kNetworkMs));
        home->onPageSelected(static_cast<int>(HomeTab::messages));
        page = qobject_cast<MessagePage*>(home->pageAt(static_cast<int>(HomeTab::messages)));
        ASSERT_NE(page, nullptr) << "the Conversations slot does not hold the conversations page";
    }

    int rows() const { return page->model().rowCount(); }
    QStringList ids() const
    {
        QStringList out;
        for (const MessageThreadItem& item : page->model().rows()) out << item.thread.id.value_or(QString());
        return out;
    }
    int rowOf(const QString& id) const { return static_cast<int>(ids().indexOf(id)); }
    ::testing::AssertionResult rowsSettle(int count) const
    {
        if (waitUntil([&] { return rows() == count && page->frame()->listShown() && !page->controller().isLoading(); },
                      kNetworkMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "rows " << rows();
    }
    int badge() const { return home->sideNav()->item(static_cast<int>(HomeTab::messages))->badgeCount(); }
    void inbound(const char* conversation, const QString& text)
    {
        controlCall("POST", ApiRoute("/_test/conversations/inbound"),
                    {{QStringLiteral("token"), accessToken},
                     {QStringLiteral("conversation"), QString::fromUtf8(conversation)},
                     {QStringLiteral("text"), text}});
    }

    SignedInApp app;
    SoftphoneCallWatch softphone;
    QString accessToken;
    AppNavigator navigator;
    HomePage* home = nullptr;
    MessagePage* page = nullptr;
};

TEST_F(MessagePageAgainstServiceTest, TheHomeShellListsSearchesFiltersPagesAndFollowsACustomersMessage)
{
    openHome();
    ASSERT_TRUE(rowsSettle(30));
    EXPECT_TRUE(page->isWide());
    ASSERT_TRUE(waitUntil([&] { return badge() == 8; }, kNetworkMs)) << "badge " << badge();

    // Scrolling to the end asks for the next page.
    page->list()->scrollToBottom();
    ASSERT_TRUE(rowsSettle(48));

    // Typing searches half a second after the last key; two letters do not.
    QLineEdit* field = page->searchBar()->searchField();
    QTest::keyClicks(field, QStringLiteral("AL"));
    // A timer due after the search delay's: once it ran, "AL" had its turn,
    // and a search it started would be running or answered.
    bool pastTheDelay = false;
    QTimer::singleShot(FilterWidget::kDelayMs + 50, [&] { pastTheDelay = true; });
    ASSERT_TRUE(waitUntil([&] { return pastTheDelay; }));
    EXPECT_FALSE(page->controller().isLoading());
    EXPECT_EQ(rows(), 48);
    QTest::keyClicks(field, QStringLiteral("ICE"));
    ASSERT_TRUE(rowsSettle(1));
    EXPECT_EQ(ids(), QStringList{"cv-sms-0001"});
    page->searchBar()->clearAndSearch();
    ASSERT_TRUE(rowsSettle(30));

    // A channel from the filter menu, then all again.
    DesktopFilterMenuButton* filter = page->filterBar()->button();
    filter->choose(4);  // WhatsApp
    ASSERT_TRUE(rowsSettle(1));
    EXPECT_EQ(ids(), QStringList{"cv-wa-0002"});
    EXPECT_TRUE(filter->filterActive());
    filter->choose(0);
    ASSERT_TRUE(rowsSettle(30));

    // Live once a probe published now reaches the shell's subscription.
    auto hub = app.injector().getDependency<MercureRTManager>();
    bool heard = false;
    Subscription listening = hub->eventGlobalStream().listen([&](const RealTimeEvent&) { heard = true; });
    ASSERT_TRUE(app.login->realTimeConfiguration);
    const QString topic = app.login->realTimeConfiguration->topics.value(0);
    ASSERT_TRUE(waitUntil(
        [&] {
            controlCall("POST", ApiRoute("/_test/publish"),
                        {{QStringLiteral("topic"), topic}, {QStringLiteral("data"), QStringLiteral("{\"probe\": true}")}});
            return waitUntil([&] { return heard; }, 300);
        },
        kNetworkMs));

    // A customer writes in a conversation that had nothing unread: the list
    // reloads with it and the badge counts it.
    const int before = rowOf(QStringLiteral("cv-fb-0004"));
    ASSERT_GE(before, 0);
    ASSERT_EQ(page->model().rowAt(before).thread.totalUnread, 0);
    const QString text = QStringLiteral("Is the invoice ready?");
    inbound("cv-fb-0004", text);
    ASSERT_TRUE(waitUntil(
        [&] {
            const int r = rowOf(QStringLiteral("cv-fb-0004"));
            return r >= 0 && page->model().rowAt(r).thread.totalUnread == 1
                   && page->model().rowAt(r).thread.lastMessageText == text;
        },
        kNetworkMs));
    ASSERT_TRUE(waitUntil([&] { return badge() == 9; }, kNetworkMs)) << "badge " << badge();
    listening.cancel();
}

TEST_F(MessagePageAgainstServiceTest, RefusalsOfTheServiceAreSaidOnceAndLeaveTheListAsItWas)
{
    openHome();
    ASSERT_TRUE(rowsSettle(30));
    ASSERT_TRUE(waitUntil([&] { return badge() == 8; }, kNetworkMs)) << "badge " << badge();
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    const auto thread = [&](const char* id) { return page->model().rowAt(rowOf(QString::fromUtf8(id))).thread; };
    struct Case {
        const char* what;
        const char* endpoint;
        int status;
        const char* row;
        MessageThreadMenuEntry entry;
        QString said;  // empty: nothing said
    };
    const Case cases[] = {
        {"pin refused", "pin", 500, "cv-gen-0003", MessageThreadMenuEntry::pin, s.internalServerError()},
        {"pin forbidden", "pin", 403, "cv-gen-0003", MessageThreadMenuEntry::pin, s.forbidden()},
        {"unread mark refused", "unread", 500, "cv-gen-0004", MessageThreadMenuEntry::markUnread, s.internalServerError()},
        {"unread mark not found", "unread", 404, "cv-gen-0004", MessageThreadMenuEntry::markUnread, s.notFound()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (SnackBarView* view = SnackBarView::shownIn(&navigator)) view->dismiss();
        page->controller().clearError();
        const QStringList before = ids();
        const MessageThread held = thread(c.row);
        std::vector<QString> told;
        Subscription listening = page->controller().errorMessageStream().listen([&](const std::optional<QString>& text) {
            if (text && !text->isEmpty()) told.push_back(*text);
        });
        told.clear();
        controlCall("POST", ApiRoute("/_test/conversations/fault"),
                    {{QStringLiteral("token"), accessToken},
                     {QStringLiteral("endpoint"), QString::fromUtf8(c.endpoint)},
                     {QStringLiteral("status"), c.status}});
        page->chooseMenuEntry(rowOf(QString::fromUtf8(c.row)), c.entry);
        ASSERT_TRUE(waitUntil([&] { return !told.empty(); }, kNetworkMs));
        // A round trip asked after the refusal was said, through the same
        // controller and service: what the refused step still had to say
        // has been said once it is answered.
        bool counted = false;
        page->controller().refreshUnreadCount([&] { counted = true; });
        ASSERT_TRUE(waitUntil([&] { return counted; }, kNetworkMs));
        EXPECT_EQ(told, std::vector<QString>{c.said});
        SnackBarView* view = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (view = SnackBarView::shownIn(&navigator)) != nullptr; }, kNetworkMs));
        EXPECT_EQ(view->message(), c.said);
        EXPECT_EQ(ids(), before);
        EXPECT_EQ(thread(c.row).isPinned, held.isPinned);
        EXPECT_EQ(thread(c.row).markedUnread, held.markedUnread);
        listening.cancel();
    }

    // The unread total cannot be read: the badge keeps the last count.
    controlCall("POST", ApiRoute("/_test/conversations/fault"),
                {{QStringLiteral("token"), accessToken}, {QStringLiteral("endpoint"), QStringLiteral("total")},
                 {QStringLiteral("status"), 503}});
    bool counted = false;
    page->controller().refreshUnreadCount([&] { counted = true; });
    ASSERT_TRUE(waitUntil([&] { return counted; }, kNetworkMs));
    EXPECT_EQ(badge(), 8);
    // Answered again: the count follows (a thread marked unread counts).
    page->chooseMenuEntry(rowOf(QStringLiteral("cv-gen-0004")), MessageThreadMenuEntry::markUnread);
    EXPECT_TRUE(waitUntil([&] { return badge() == 9; }, kNetworkMs)) << "badge " << badge();
}

// What the user does in a conversation shows in the list and the side
// badge without leaving Conversations: opening one with unread messages
// lowers the badge as soon as it is read, and a message sent becomes its
// row's last message (text, time, first place under the pinned ones).
TEST_F(MessagePageAgainstServiceTest, ReadingAndSendingShowInTheBadgeAndTheRowAtOnce)
{
    openHome();
    ASSERT_TRUE(rowsSettle(30));
    ASSERT_TRUE(page->isWide());
    ASSERT_TRUE(waitUntil([&] { return badge() == 8; }, kNetworkMs)) << "badge " << badge();

    // Alice Archer has 2 unread messages: her row clears at once, the badge
    // once the service counts her conversation read.
    const int alice = rowOf(QStringLiteral("cv-sms-0001"));
    ASSERT_GE(alice, 0);
    ASSERT_EQ(page->model().rowAt(alice).thread.totalUnread, 2);
    page->openRow(alice);
    EXPECT_EQ(page->model().rowAt(alice).thread.totalUnread, 0);
    ASSERT_TRUE(waitUntil([&] { return badge() == 7; }, kNetworkMs)) << "badge " << badge();
    EXPECT_EQ(home->currentIndex(), static_cast<int>(HomeTab::messages));

    // A message sent in an older conversation ("Message 1", of May 27).
    const int older = rowOf(QStringLiteral("cv-gen-0001"));
    ASSERT_GE(older, 0);
    ASSERT_EQ(page->model().rowAt(older).thread.lastMessageText, QStringLiteral("Message 1"));
    page->openRow(older);
    ConversationPage* conversation = page->conversationPane();
    ASSERT_NE(conversation, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !conversation->list()->items().isEmpty(); }, kNetworkMs));
    const QString text = QStringLiteral("Your parts arrive on Monday");
    const QDateTime sentAt = QDateTime::currentDateTime();
    conversation->setComposerText(text);
    conversation->send();
    const auto rowNow = [&] { return page->model().rowAt(rowOf(QStringLiteral("cv-gen-0001"))).thread; };
    ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("cv-gen-0001")) >= 0 && rowNow().lastMessageText == text; },
                          kNetworkMs))
        << rowNow().lastMessageText.value_or(QString()).toStdString();
    const MessageThread thread = rowNow();
    EXPECT_EQ(thread.lastMessageDirection, QStringLiteral("outbound"));
    ASSERT_TRUE(thread.lastMessageDate);
    EXPECT_LE(std::abs(thread.lastMessageDate->secsTo(sentAt)), 120) << thread.lastMessageDate->toString().toStdString();
    // The newest conversation that is not pinned.
    int firstUnpinned = 0;
    while (firstUnpinned < rows() && page->model().rowAt(firstUnpinned).thread.isPinned) ++firstUnpinned;
    EXPECT_EQ(rowOf(QStringLiteral("cv-gen-0001")), firstUnpinned);
    EXPECT_EQ(page->conversationPane(), conversation) << "the open conversation stays";
}

TEST_F(MessagePageAgainstServiceTest, AThreadsProfilePhotoIsLoadedFromItsAddress)
{
    const int decodedBefore = PictureDecoder::decodeCount();
    openHome();
    ASSERT_TRUE(rowsSettle(30));
    const int row = rowOf(QStringLiteral("cv-ig-0003"));
    ASSERT_GE(row, 0);
    const QString address = page->model().rowAt(row).thread.profilePhoto.value_or(QString());
    // Served by the local service: nothing is fetched beyond loopback.
    const QUrl url(address);
    ASSERT_EQ(url.scheme(), QStringLiteral("https")) << address.toStdString();
    ASSERT_TRUE(QHostAddress(url.host()).isLoopback()) << address.toStdString();
    page->list()->scrollTo(page->model().index(row, 0));
    auto photos = app.injector().getDependency<AvatarPhotos>();
    const qreal dpr = page->list()->viewport()->devicePixelRatioF();
    QImage photo;
    ASSERT_TRUE(waitUntil(
        [&] {
            photo = photos->photo(address, dpr);
            return !photo.isNull();
        },
        kNetworkMs));
    const int side = static_cast<int>(std::ceil(AvatarPhotos::kSide * dpr));
    EXPECT_EQ(photo.size(), QSize(side, side));
    // Decoded by the pictures' decoder, as every picture from outside.
    EXPECT_GT(PictureDecoder::decodeCount(), decodedBefore);
}

TEST_F(MessagePageAgainstServiceTest, CallingAThreadsNumberOverVoipShowsTheCallOnTheSoftphone)
{
    ASSERT_TRUE(softphone.start(app.injector(), kNetworkMs));
    page = new MessagePage();
    navigator.push(page);
    navigator.show();
    ASSERT_TRUE(rowsSettle(30));
    const int row = rowOf(QStringLiteral("cv-sms-0001"));
    ASSERT_GE(row, 0);
    const QString number = page->model().rowAt(row).thread.externalPhoneNumber.value_or(QString());
    ASSERT_FALSE(number.isEmpty());
    page->chooseMenuEntry(row, MessageThreadMenuEntry::call);
    // The call manager places the call to the thread's number and the
    // softphone shows it.
    ASSERT_TRUE(softphone.callShown());
    EXPECT_TRUE(number.endsWith(softphone.model->phoneNumber.right(10))) << softphone.model->phoneNumber.toStdString();
    EXPECT_TRUE(softphone.hangUp());
}

}  // namespace
