// The conversation screen as a user meets it, against the local test
// service and its real-time hub: signed in with the demo account, the real
// home shell, pages, controllers and repositories. A conversation opened
// from the list, from a number's history and from a desktop notification;
// text and a picture sent on SMS and on WhatsApp, the sent picture shown in
// its row as the service's file host serves it back; the demo conversation's
// answer arriving through the hub; paging back to the oldest message; a
// message deleted; a WhatsApp message the provider refuses; files that are
// not what they say.
#include "integration/rest/signed_in_app.h"

#include "data/dao/token_dao.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/snack_bar_log.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/number_info_page.h"
#include "ui/home/home_page.h"
#include "ui/home/home_slot_pages.h"
#include "ui/home/home_tab.h"
#include "ui/media_manager/media_widget.h"
#include "ui/media_manager/picture_decoder.h"
#include "ui/message/conversation/file_carousel.h"
#include "ui/message/conversation/conversation_composer.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/message/conversation/message_list_view.h"
#include "ui/message/conversation/message_selection_overlay.h"
#include "ui/message/message_page.h"
#include "utils/q_file_picker.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>

namespace {

constexpr int kConversationMs = 20000;
const char* kDemoReply = "Thanks, got it! I will get back to you shortly.";

class ConversationAgainstServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(app.signIn(kDemoEmail, kDemoPassword, kConversationMs));
        const auto token = app.injector().getDependency<TokenDao>()->getSavedToken();
        ASSERT_TRUE(token);
        accessToken = token->token;
        // The session's own conversations; the demo conversation answers.
        controlCall("POST", ApiRoute("/_test/conversations/isolate"),
                    {{QStringLiteral("token"), accessToken}, {QStringLiteral("demoReply"), true}});
        navigator.resize(1200, 800);
    }
    void TearDown() override { app.close(navigator); }

    void openHome()
    {
        home = new HomePage();
        navigator.push(home);
        navigator.show();
        ASSERT_TRUE(waitUntil([&] { return home->isWired(); }, kConversationMs));
        home->onPageSelected(static_cast<int>(HomeTab::messages));
        list = qobject_cast<MessagePage*>(home->pageAt(static_cast<int>(HomeTab::messages)));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(waitUntil([&] { return list->model().rowCount() == 30 && !list->controller().isLoading(); },
                              kConversationMs));
    }
    int rowOf(const char* id) const
    {
        for (int r = 0; r < list->model().rowCount(); ++r)
            if (list->model().rowAt(r).thread.id == QString::fromUtf8(id)) return r;
        return -1;
    }
    static QStringList texts(const ConversationPage* page)
    {
        QStringList out;
        for (const MessageItem& item : page->list()->items()) out << item.message.messageText.value_or(QString());
        return out;
    }
    static QString statusOf(const ConversationPage* page, const QString& text)
    {
        for (const MessageItem& item : page->list()->items())
            if (item.message.messageText == text) return item.message.status.value_or(QString());
        return QStringLiteral("(absent)");
    }
    ::testing::AssertionResult shows(const ConversationPage* page, const QString& text) const
    {
        if (waitUntil([&] { return texts(page).contains(text); }, kConversationMs)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shown: " << texts(page).join(QStringLiteral(" | ")).toStdString();
    }
    ::testing::AssertionResult sent(const ConversationPage* page, const QString& text) const
    {
        if (waitUntil([&] { return statusOf(page, text) != QLatin1String("local_sending"); }, kConversationMs)
            && statusOf(page, text) == QLatin1String("sent"))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "status " << statusOf(page, text).toStdString();
    }
    QJsonObject inspect()
    {
        return controlCall("POST", ApiRoute("/_test/conversations/inspect"), {{QStringLiteral("token"), accessToken}})
            .toObject();
    }
    QString picture()
    {
        const QString path = dir.filePath(QStringLiteral("storefront.png"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x20, 0x80, 0xC0));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The tile of the service's copy of the message `text` (or of the copy
    // shown while sending, with `local`) once it shows its picture; null when
    // it does not in time.
    static MediaWidget* pictureOf(const ConversationPage* page, const QString& text, bool local = false)
    {
        MediaWidget* found = nullptr;
        waitUntil(
            [&] {
                const QList<MessageItem>& items = page->list()->items();
                for (int row = 0; row < items.size(); ++row) {
                    const Message& m = items.at(row).message;
                    if (m.messageText != text || !m.medias || m.medias->size() != 1 || m.medias->first().isLocal != local)
                        continue;
                    const std::vector<MediaWidget*> tiles = page->list()->mediaTilesOf(row);
                    if (tiles.size() == 1 && tiles.front()->tile() == MediaWidget::Tile::picture
                        && tiles.front()->pictureDecoded())
                        found = tiles.front();
                }
                return found != nullptr;
            },
            kConversationMs);
        return found;
    }
    // Requests the service's file host received for the file at `url`, and
    // whether any carried a credential.
    std::pair<int, bool> served(const QString& url)
    {
        const QJsonObject seen = controlCall("POST", ApiRoute("/_test/media/requests"),
                                             {{QStringLiteral("name"), QUrl(url).fileName()}})
                                     .toObject();
        return {seen[QStringLiteral("count")].toInt(), seen[QStringLiteral("credentials")].toBool()};
    }
    // What the page's snackbar says now.
    static QString said(ConversationPage* page)
    {
        const std::optional<std::optional<QString>> now = page->controller().errorMessageStream().valueOrNull();
        return now && *now ? **now : QString();
    }
    void send(ConversationPage* page, const QString& text)
    {
        page->setComposerText(text);
        ASSERT_TRUE(page->sendEnabled());
        page->send();
    }

    SignedInApp app;
    QString accessToken;
    AppNavigator navigator;
    QTemporaryDir dir;
    HomePage* home = nullptr;
    MessagePage* list = nullptr;
};

TEST_F(ConversationAgainstServiceTest, FromTheListTextAndAPictureGoOutTheDemoAnswersAndAMessageIsDeleted)
{
    openHome();
    ASSERT_TRUE(list->isWide());
    const int row = rowOf("cv-sms-0001");
    ASSERT_GE(row, 0);
    list->openRow(row);
    ConversationPage* page = list->conversationPane();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->arguments().embedded);
    EXPECT_EQ(page->closeButton(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->list()->items().size() == 3; }, kConversationMs));
    EXPECT_EQ(page->channelKey(), QStringLiteral("sms"));

    // Text on SMS: shown at once, then sent; the demo conversation answers
    // a second later through the hub.
    send(page, QStringLiteral("Is the shop open on Saturday?"));
    EXPECT_EQ(page->composerText(), QString());
    EXPECT_EQ(page->list()->items().first().message.messageText, QStringLiteral("Is the shop open on Saturday?"));
    ASSERT_TRUE(sent(page, QStringLiteral("Is the shop open on Saturday?")));
    ASSERT_TRUE(shows(page, QString::fromUtf8(kDemoReply)));
    EXPECT_TRUE(page->controller().changed());

    // A picture with a caption. The strip under the composer shows it,
    // decoded by the pictures' decoder (away from the window's thread) to
    // the tile's square.
    const QString picked = picture();
    page->controller().attachFile(picked);
    FileCarousel* strip = page->attachmentStrip();
    ASSERT_TRUE(waitUntil([&] { return !strip->isHidden() && strip->tiles().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !strip->tiles().first()->decoding(); }, kConversationMs));
    EXPECT_FALSE(strip->tiles().first()->isBroken());
    const int tileSide = static_cast<int>(std::ceil(FileCarouselTile::kTile * strip->tiles().first()->devicePixelRatioF()));
    const std::optional<PictureDecoder::Picture> kept = PictureDecoder::cached(picked, tileSide, PictureDecoder::Fit::cover);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->image.size(), QSize(tileSide, tileSide));
    ASSERT_TRUE(page->sendEnabled());
    send(page, QStringLiteral("Here is the storefront"));
    ASSERT_TRUE(sent(page, QStringLiteral("Here is the storefront")));
    const QJsonObject seen = inspect();
    const QJsonArray bodies = seen[QStringLiteral("sent")].toArray();
    ASSERT_EQ(bodies.size(), 2);
    for (const QJsonValue& body : bodies) EXPECT_EQ(body[QStringLiteral("provider")].toString(), QStringLiteral("bandwidth"));
    ASSERT_EQ(seen[QStringLiteral("uploads")].toArray().size(), 1);
    EXPECT_EQ(bodies[1][QStringLiteral("medias")].toArray().size(), 1);
    EXPECT_EQ(bodies[1][QStringLiteral("medias")][0], seen[QStringLiteral("uploads")][0][QStringLiteral("id")]);
    // Once the service holds it, the reload shows its copy with the attachment.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const MessageItem& item : page->list()->items())
                if (item.message.messageText == QLatin1String("Here is the storefront") && item.message.medias
                    && item.message.medias->size() == 1 && !item.message.medias->first().isLocal)
                    return true;
            return false;
        },
        kConversationMs));
    // Its row shows the picture, fetched once from the service's file host
    // (without the service's credentials) into the cache.
    MediaWidget* shown = pictureOf(page, QStringLiteral("Here is the storefront"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->size(), QSize(200, 200));
    EXPECT_TRUE(shown->media().url.startsWith(QLatin1String("https://"))) << shown->media().url.toStdString();
    EXPECT_TRUE(shown->model()->url.endsWith(QLatin1String(".jpeg")));
    EXPECT_EQ(served(shown->media().url), std::make_pair(1, false));

    // The second message is answered too.
    ASSERT_TRUE(waitUntil([&] { return texts(page).count(QString::fromUtf8(kDemoReply)) == 2; }, kConversationMs));

    // A press held on an answer, "Delete Message", then the confirmation.
    MessageItem reply;
    for (const MessageItem& item : page->list()->items())
        if (item.message.messageText == QString::fromUtf8(kDemoReply)) reply = item;
    ASSERT_TRUE(reply.message.id);
    page->select(reply);
    using A = MessageSelectionOverlay::Action;
    ASSERT_TRUE(page->selectionOverlay()->actions().contains(A::deleteMessage));
    page->selectionOverlay()->run(A::deleteMessage);
    page->selectionOverlay()->run(A::confirmDelete);
    ASSERT_TRUE(waitUntil([&] { return texts(page).count(QString::fromUtf8(kDemoReply)) == 1; }, kConversationMs));
    for (const MessageItem& item : page->list()->items()) EXPECT_NE(item.message.id, reply.message.id);
    // The deleted message leaves at once; the loading layer goes once the
    // conversation was loaded again.
    EXPECT_TRUE(waitUntil([&] { return !page->controller().fullScreenLoadingStream().value(); }, kConversationMs));
    for (const MessageItem& item : page->list()->items()) EXPECT_NE(item.message.id, reply.message.id);
}

TEST_F(ConversationAgainstServiceTest, WhatsAppGoesOutOnceItsTimeOutIsOverAndOlderPagesLoadToTheOldest)
{
    // 120 older messages: three pages of 50 and the end.
    controlCall("POST", ApiRoute("/_test/conversations/history"),
                {{QStringLiteral("token"), accessToken}, {QStringLiteral("conversation"), QStringLiteral("cv-wa-0002")},
                 {QStringLiteral("count"), 120}});
    openHome();
    navigator.resize(600, 800);  // narrow: the row opens a sheet
    ASSERT_TRUE(waitUntil([&] { return !list->isWide(); }, kConversationMs));
    list->openRow(rowOf("cv-wa-0002"));
    auto* page = dynamic_cast<ConversationPage*>(navigator.top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->list()->items().size() == 50; }, kConversationMs));
    EXPECT_EQ(page->channelKey(), QStringLiteral("whatsapp"));
    EXPECT_EQ(page->channelOptions().size(), 2);

    // Paging back to the oldest message.
    for (int pages = 0; pages < 6 && page->list()->items().size() < 121; ++pages) {
        const qsizetype before = page->list()->items().size();
        page->list()->setOffsetFromNewest(page->list()->maximumOffset());
        waitUntil([&] { return page->list()->items().size() > before; }, kConversationMs);
    }
    ASSERT_EQ(page->list()->items().size(), 121);
    EXPECT_EQ(page->list()->items().last().message.messageText, QStringLiteral("Older message 120"));

    // Its time-out over, a newly opened conversation sends on WhatsApp.
    page->closeScreen();
    controlCall("POST", ApiRoute("/_test/conversations/timeout"),
                {{QStringLiteral("token"), accessToken},
                 {QStringLiteral("conversation"), QStringLiteral("cv-wa-0002")},
                 {QStringLiteral("provider"), QStringLiteral("whatsapp")},
                 {QStringLiteral("isTimeOutReached"), false},
                 {QStringLiteral("isOPTStoped"), false}});
    ASSERT_TRUE(waitUntil([&] { return navigator.top() == home; }, kConversationMs));
    list->openRow(rowOf("cv-wa-0002"));
    page = dynamic_cast<ConversationPage*>(navigator.top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->list()->items().size() == 50; }, kConversationMs));
    page->controller().attachFile(picture());
    send(page, QStringLiteral("Your order shipped"));
    ASSERT_TRUE(sent(page, QStringLiteral("Your order shipped")));
    const QJsonArray bodies = inspect()[QStringLiteral("sent")].toArray();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0][QStringLiteral("provider")].toString(), QStringLiteral("whatsapp"));
    EXPECT_EQ(bodies[0][QStringLiteral("type")].toString(), QStringLiteral("dm"));
    EXPECT_EQ(bodies[0][QStringLiteral("medias")].toArray().size(), 1);
    // The sent copy shows the picture from the picked file.
    MediaWidget* shown = pictureOf(page, QStringLiteral("Your order shipped"), true);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->media().isLocal);
    // Closed after a send: the list is told it changed.
    page->closeScreen();
    ASSERT_TRUE(waitUntil([&] { return navigator.top() == home; }, kConversationMs));

    // Opened again: the service's copy, its picture fetched from the
    // service's file host once.
    list->openRow(rowOf("cv-wa-0002"));
    page = dynamic_cast<ConversationPage*>(navigator.top());
    ASSERT_NE(page, nullptr);
    shown = pictureOf(page, QStringLiteral("Your order shipped"));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->media().isLocal);
    EXPECT_EQ(served(shown->media().url), std::make_pair(1, false));
    page->closeScreen();
}

// A WhatsApp message the provider refuses (the service's check says its
// time-out was reached), sent as soon as the conversation shows: its row
// says it failed and why, the provider named as its users know it, and still
// says so after the conversation reloaded for a customer's message; nothing
// is sent and nothing stands over the composer. Sent again from its menu,
// it is refused again on its row.
TEST_F(ConversationAgainstServiceTest, AWhatsAppMessageTheProviderRefusesSaysWhyOnItsRow)
{
    openHome();
    list->openRow(rowOf("cv-wa-0002"));
    ConversationPage* page = list->conversationPane();
    ASSERT_NE(page, nullptr);
    SnackBarLog snackbars(page->window());
    ASSERT_TRUE(waitUntil([&] { return !page->list()->items().isEmpty(); }, kConversationMs));
    ASSERT_EQ(page->channelKey(), QStringLiteral("whatsapp"));
    const QString text = QStringLiteral("Your order shipped");
    send(page, text);
    EXPECT_EQ(page->composerText(), QString()) << "the text is on its row";
    ASSERT_TRUE(waitUntil([&] { return statusOf(page, text) == QLatin1String("failed"); }, kConversationMs))
        << statusOf(page, text).toStdString();
    const QString why = CustomLocalizationsDelegate::stringsBase->providerTimeout(QStringLiteral("WhatsApp"));
    const auto rowOfText = [&] {
        for (const MessageItem& item : page->list()->items())
            if (item.message.messageText == text) return item;
        return MessageItem();
    };
    EXPECT_EQ(rowOfText().sendError, why);

    // A customer writes: the conversation reloads, and the refused message
    // still says why.
    controlCall("POST", ApiRoute("/_test/conversations/inbound"),
                {{QStringLiteral("token"), accessToken},
                 {QStringLiteral("conversation"), QStringLiteral("cv-wa-0002")},
                 {QStringLiteral("text"), QStringLiteral("Any news?")}});
    ASSERT_TRUE(shows(page, QStringLiteral("Any news?")));
    EXPECT_EQ(rowOfText().message.status, QStringLiteral("failed"));
    EXPECT_EQ(rowOfText().sendError, why);

    // Sent again: refused again, on its row.
    page->select(rowOfText());
    ASSERT_TRUE(page->selectionOverlay()->actions().contains(MessageSelectionOverlay::Action::retry));
    page->selectionOverlay()->run(MessageSelectionOverlay::Action::retry);
    ASSERT_TRUE(waitUntil([&] { return statusOf(page, text) == QLatin1String("failed"); }, kConversationMs));
    EXPECT_EQ(rowOfText().sendError, why);

    EXPECT_TRUE(inspect()[QStringLiteral("sent")].toArray().isEmpty());
    EXPECT_EQ(snackbars.messages(), QStringList());
    EXPECT_EQ(SnackBarView::shownIn(page->window()), nullptr);
    EXPECT_EQ(said(page), QString());
}

// Files that are not what they say are refused when picked, each said once
// in words, and nothing of them reaches the service: an empty picture, an
// empty document, a text named as a picture. A real picture goes.
TEST_F(ConversationAgainstServiceTest, AFileThatIsNotWhatItSaysIsRefusedWhenPicked)
{
    openHome();
    list->openRow(rowOf("cv-sms-0001"));
    ConversationPage* page = list->conversationPane();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->list()->items().size() == 3; }, kConversationMs));
    SnackBarLog snackbars(page->window());
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    struct Case {
        const char* what;
        QString path;
        QString said;
    };
    const Case cases[] = {
        {"an empty picture", write("empty.png", QByteArray()), s.fileEmpty()},
        {"an empty document", write("empty.pdf", QByteArray()), s.fileEmpty()},
        {"a text named as a picture", write("notes.png", "Call me back after five"), s.fileNotPicture()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snackbars.clear();
        QFilePicker::setDialog([&c](QWidget*, const QString&) { return c.path; });
        page->attach();
        EXPECT_EQ(snackbars.messages(), QStringList{c.said});
        EXPECT_TRUE(page->controller().attachedFilesStream().value().isEmpty());
        // Said above the composer, which stays uncovered.
        SnackBarView* shown = SnackBarView::shownIn(page->window());
        ASSERT_NE(shown, nullptr);
        const QRect notice(shown->mapTo(page->window(), QPoint()), shown->size());
        const QRect composer(page->composer()->mapTo(page->window(), QPoint()), page->composer()->size());
        EXPECT_FALSE(notice.intersects(composer));
    }
    QFilePicker::setDialog({});
    page->controller().attachFile(picture());
    send(page, QStringLiteral("The real one"));
    ASSERT_TRUE(sent(page, QStringLiteral("The real one")));
    const QJsonObject seen = inspect();
    ASSERT_EQ(seen[QStringLiteral("uploads")].toArray().size(), 1);
    EXPECT_GT(seen[QStringLiteral("uploads")][0][QStringLiteral("size")].toInt(), 0);
}

TEST_F(ConversationAgainstServiceTest, RefusalsOfTheServiceAreSaidOnTheMessageAndNothingIsLost)
{
    openHome();
    list->openRow(rowOf("cv-sms-0001"));
    ConversationPage* page = list->conversationPane();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->list()->items().size() == 3; }, kConversationMs));
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    const auto rowOfText = [&](const QString& text) {
        for (const MessageItem& item : page->list()->items())
            if (item.message.messageText == text) return item;
        return MessageItem();
    };
    struct Case {
        const char* what;
        const char* endpoint;
        int status;
        bool picture;
        QString said;
    };
    const Case cases[] = {
        {"the send refused", "send", 500, false, s.internalServerError()},
        {"the send forbidden", "send", 403, false, s.forbidden()},
        {"the picture's upload refused", "upload", 500, true, s.internalServerError()},
        {"the picture's upload not found", "upload", 404, true, s.notFound()},
    };
    int sentBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QString> snacks;
        Subscription listening = page->controller().errorMessageStream().listen([&](const std::optional<QString>& t) {
            if (t && !t->isEmpty()) snacks.push_back(*t);
        });
        snacks.clear();
        controlCall("POST", ApiRoute("/_test/conversations/fault"),
                    {{QStringLiteral("token"), accessToken},
                     {QStringLiteral("endpoint"), QString::fromUtf8(c.endpoint)},
                     {QStringLiteral("status"), c.status}});
        const QString text = QStringLiteral("Message %1").arg(QString::fromUtf8(c.what));
        if (c.picture) page->controller().attachFile(picture());
        send(page, text);
        ASSERT_TRUE(waitUntil([&] { return statusOf(page, text) == QLatin1String("failed"); }, kConversationMs))
            << statusOf(page, text).toStdString();
        // Said on the message itself, once; the text and the picture stay on it.
        const MessageItem failed = rowOfText(text);
        EXPECT_EQ(failed.sendError, c.said);
        EXPECT_TRUE(snacks.empty());
        EXPECT_EQ(failed.message.medias.value_or(QList<Media>()).size(), c.picture ? 1 : 0);
        EXPECT_EQ(inspect()[QStringLiteral("sent")].toArray().size(), sentBefore);
        // Retry from its menu: it goes out as it was.
        page->select(failed);
        ASSERT_TRUE(page->selectionOverlay()->actions().contains(MessageSelectionOverlay::Action::retry));
        page->selectionOverlay()->run(MessageSelectionOverlay::Action::retry);
        ASSERT_TRUE(sent(page, text));
        const QJsonArray bodies = inspect()[QStringLiteral("sent")].toArray();
        ASSERT_EQ(bodies.size(), ++sentBefore);
        EXPECT_EQ(bodies.last()[QStringLiteral("messageText")].toString(), text);
        EXPECT_EQ(bodies.last()[QStringLiteral("medias")].toArray().size(), c.picture ? 1 : 0);
        listening.cancel();
    }
}

TEST_F(ConversationAgainstServiceTest, AChecksOrACreationsRefusalIsSaidOnceAndKeepsTheText)
{
    // The time-out check cannot answer: nothing is refused for it, the
    // message goes out. (Asked before the list opens: a pinned WhatsApp
    // conversation heading the list may be shown at once.)
    controlCall("POST", ApiRoute("/_test/conversations/fault"),
                {{QStringLiteral("token"), accessToken}, {QStringLiteral("endpoint"), QStringLiteral("check-timeout")},
                 {QStringLiteral("status"), 500}, {QStringLiteral("times"), 100}});
    openHome();
    list->openRow(rowOf("cv-wa-0002"));
    ConversationPage* page = list->conversationPane();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->list()->items().isEmpty(); }, kConversationMs));
    ASSERT_TRUE(waitUntil([&] { return inspect()[QStringLiteral("calls")][QStringLiteral("check-timeout")].toInt() >= 1; },
                          kConversationMs));
    EXPECT_TRUE(page->controller().providerTimeouts().isEmpty());
    EXPECT_EQ(said(page), QString());
    send(page, QStringLiteral("Checked or not"));
    ASSERT_TRUE(sent(page, QStringLiteral("Checked or not")));

    // A new number whose conversation the service will not create: said
    // once, and a text typed is kept.
    controlCall("POST", ApiRoute("/_test/conversations/fault"),
                {{QStringLiteral("token"), accessToken}, {QStringLiteral("endpoint"), QStringLiteral("create")},
                 {QStringLiteral("status"), 500}});
    std::vector<QString> snacks;
    auto* fresh = new ConversationPage([] {
        ConversationPage::Arguments args;
        args.startNew = true;
        args.phoneNumber = QStringLiteral("+13055550199");
        return args;
    }());
    Subscription listening = fresh->controller().errorMessageStream().listen([&](const std::optional<QString>& t) {
        if (t && !t->isEmpty()) snacks.push_back(*t);
    });
    NavigationUtils::push(home, fresh);
    ASSERT_TRUE(waitUntil([&] { return !snacks.empty(); }, kConversationMs));
    ASSERT_TRUE(waitUntil([&] { return fresh->controller().paginationLoadingStream().valueOrNull() == false; },
                          kConversationMs));
    EXPECT_EQ(snacks, std::vector<QString>{CustomLocalizationsDelegate::stringsBase->internalServerError()});
    snacks.clear();
    fresh->setComposerText(QStringLiteral("Hello there"));
    fresh->send();
    EXPECT_EQ(fresh->composerText(), QStringLiteral("Hello there"));
    EXPECT_EQ(snacks.size(), 1u);
    listening.cancel();
    fresh->closeScreen();
}

TEST_F(ConversationAgainstServiceTest, FromANumbersHistoryAndFromANotification)
{
    openHome();
    // The number's history page, "Send message": the conversation of that
    // number, found on the service, with its messages.
    NumberInfoPage::Arguments args;
    args.phoneNumber = QStringLiteral("+12125550142");
    auto* history = new NumberInfoPage(args);
    NavigationUtils::push(home, history);
    history->runAction(NumberInfoPage::Action::message);
    auto* fromHistory = dynamic_cast<ConversationPage*>(navigator.top());
    ASSERT_NE(fromHistory, nullptr);
    EXPECT_TRUE(fromHistory->arguments().startNew);
    ASSERT_TRUE(waitUntil([&] { return fromHistory->list()->items().size() == 3; }, kConversationMs));
    EXPECT_EQ(fromHistory->controller().conversationUuid(), QStringLiteral("cv-sms-0001"));
    EXPECT_EQ(fromHistory->channelOptions().size(), 1);
    fromHistory->closeScreen();
    ASSERT_TRUE(waitUntil([&] { return navigator.top() == history; }, kConversationMs));
    NavigationUtils::pop(history);

    // A click on a desktop notification of a thread: a full page, closed
    // without a result.
    const int row = rowOf("cv-fb-0004");
    ASSERT_GE(row, 0);
    const MessageThread thread = list->model().rowAt(row).thread;
    std::optional<QVariant> result;
    int results = 0;
    pushGlobal(HomeSlotPages::conversationPage({thread.externalName, thread.externalPhoneNumber.value_or(QString()),
                                                thread.id.value_or(QString()), thread}),
               [&](const QVariant& r) {
                   result = r;
                   ++results;
               });
    auto* fromNotice = dynamic_cast<ConversationPage*>(navigator.top());
    ASSERT_NE(fromNotice, nullptr);
    EXPECT_TRUE(fromNotice->arguments().openedGlobally);
    ASSERT_TRUE(waitUntil([&] { return fromNotice->list()->items().size() == 2; }, kConversationMs));
    EXPECT_EQ(fromNotice->channelKey(), QStringLiteral("facebook"));
    fromNotice->closeScreen();
    ASSERT_TRUE(waitUntil([&] { return results == 1; }, kConversationMs));
    EXPECT_FALSE(result->isValid());
}

}  // namespace
