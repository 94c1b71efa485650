#include "app.h"
#include "conversation_fakes.h"
#include "platform/core/platform_services.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/language_controller.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/theme_controller.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/fake_access_manager.h"
#include "support/fakes/fake_mercure_rt_manager.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/message/conversation/message_list_view.h"
#include "ui/message/message_page.h"
#include "ui/message/message_thread_rows.h"
#include "utils/contact_utils.h"
#include "utils/logger.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// The conversation of every thread: a message of 2 June 2024 and one of a
// minute ago.
class DatedMessageRepository : public HeldMessageRepository {
public:
    QDateTime older = QDateTime(QDate(2024, 6, 2), QTime(10, 0));
    QDateTime recent = QDateTime::currentDateTime().addSecs(-60);

    void getMessagesFromConversation(const QString&, MessagePageQuery, Answer<Messages> answer) override
    {
        Messages newestFirst;
        const std::pair<QString, QDateTime> dated[] = {{QStringLiteral("m2"), recent}, {QStringLiteral("m1"), older}};
        for (const auto& [id, date] : dated) {
            Message m;
            m.id = id;
            m.direction = QStringLiteral("inbound");
            m.clientDate = date;
            m.messageText = QStringLiteral("Hello");
            newestFirst << m;
        }
        answer(Result<Messages>::success(newestFirst));
    }
};

class NoContacts : public ContactUtils {
public:
    void existQuorvixContact(const QString&, Found found) override { found(std::nullopt); }
    void existContactInPhone(const QString&, Found found) override { found(std::nullopt); }
    void getPhoneContacts(std::function<void(QList<BaseContact>)> answer) override { answer({}); }
};

// The whole application's registry, with the conversations' repositories
// and neighbours replaced by fakes: the pages and their controllers are the
// program's own, under the root view that applies a change of language.
class LanguageSwitchDatesTest : public ::testing::Test {
protected:
    RegistryScope scope{true};
    CallStartJournal journal;
    std::shared_ptr<DatedMessageRepository> repo = std::make_shared<DatedMessageRepository>();

    void SetUp() override
    {
        PlatformServices services;
        services.preferences = std::make_shared<FakePreferences>();
        PlatformServices::install(services);
        Injector& i = scope.injector();
        i.replaceSingletonForTesting<SipCallManager>([](Injector&) { return std::make_shared<FakeSipCallManager>(); });
        i.replaceSingletonForTesting<MessageRepository>([this](Injector&) { return repo; });
        i.replaceSingletonForTesting<AccessManager>([](Injector&) { return std::make_shared<FakeAccessManager>(); });
        i.replaceSingletonForTesting<MercureRTManager>(
            [](Injector&) { return std::make_shared<FakeMercureRTManager>(); });
        i.replaceSingletonForTesting<CallRepository>(
            [this](Injector&) { return std::make_shared<JournalCallRepository>(journal); });
        i.replaceSingletonForTesting<ConfigsRepository>(
            [this](Injector&) { return std::make_shared<JournalConfigsRepository>(journal); });
        i.replaceSingletonForTesting<DisaCallManager>(
            [this](Injector&) { return std::make_shared<JournalDisaCallManager>(journal); });
        i.replaceSingletonForTesting<DevicePermissionManager>(
            [this](Injector&) { return std::make_shared<JournalPermissions>(journal); });
        i.replaceSingletonForTesting<ContactUtils>([](Injector&) { return std::make_shared<NoContacts>(); });
        LanguageController::instance().resetForTesting();
    }
    // The conversations page on the root view, showing `threads` with the
    // first one open beside the list and its two messages laid out; null
    // when it did not get there.
    MessagePage* openList(QuorvixApp& root, const MessageRepository::Threads& threads)
    {
        root.resize(1300, 760);
        root.show();
        auto* page = new MessagePage();
        root.navigator()->push(page);
        if (!waitUntil([&] { return !repo->requests.empty(); })) return nullptr;
        repo->answerOldest(Result<MessageRepository::Threads>::success(threads));
        const bool shown = waitUntil([&] {
            return page->conversationPane() && page->conversationPane()->list()->items().size() == 2
                && page->conversationPane()->list()->geometryOf(1).chip.isValid();
        });
        if (!shown) return nullptr;
        // The list then asks for the page after these: there is none (the
        // repository answers the whole list, no longer). Left unanswered, the
        // list's loading bar would keep running under it.
        settle();
        while (!repo->requests.empty()) {
            repo->answerOldest(Result<MessageRepository::Threads>::success(threads));
            settle();
        }
        return page;
    }
    void TearDown() override
    {
        LanguageController::instance().resetForTesting();
        CustomLocalizationsDelegate().load(AppLocale::english());
        ToolkitLocalizations::load(AppLocale::english());
        QLocale::setDefault(AppLocale::english().toQLocale());
    }
};

// Switched to Spanish while a conversation is open beside the list: the
// list's dates, the conversation's day headers and its message times read
// in Spanish at once, and in English again after switching back.
TEST_F(LanguageSwitchDatesTest, TheListAndTheOpenConversationFollowTheLanguageAtOnce)
{
    // Three days back: the row shows the weekday, in the language's words.
    MessageThread thread = conversation(QStringLiteral("t1"));
    thread.lastMessageDate = QDateTime::currentDateTime().addDays(-3);
    const auto weekday = [&](QLocale::Language language) {
        return desktopSentenceCase(QLocale(language).toString(*thread.lastMessageDate, QStringLiteral("ddd")));
    };
    QuorvixApp root;
    MessagePage* page = openList(root, {thread});
    ASSERT_NE(page, nullptr);
    ConversationPage* conversationPage = page->conversationPane();
    MessageListView* messages = conversationPage->list();
    ASSERT_EQ(root.navigator()->top(), page);

    // What the rows show, read through the views that paint them.
    const auto listTime = [&] { return MessageThreadRows::row(page->model().rowAt(0).thread, page->list()).time; };
    const auto chip = [&](int row) { return messages->items().at(row).dateLabel(messages); };
    const auto time = [&](int row) {
        return desktopMessageTime(messages, messages->items().at(row).message.clientDate);
    };
    const QString recentTime =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(repo->recent, QStringLiteral("h:mm AP"));

    EXPECT_EQ(listTime(), weekday(QLocale::English));
    EXPECT_EQ(chip(1), QStringLiteral("Jun 02, 2024"));
    EXPECT_EQ(chip(0), QStringLiteral("Today"));
    EXPECT_EQ(time(1), QStringLiteral("Jun 2, 2024, 10:00 AM"));
    EXPECT_EQ(time(0), recentTime);
    const int englishChip = messages->geometryOf(0).chip.width();

    LanguageController::instance().setLanguage(QStringLiteral("es"));
    EXPECT_EQ(listTime(), weekday(QLocale::Spanish));
    EXPECT_NE(listTime(), weekday(QLocale::English));
    EXPECT_EQ(chip(1), QStringLiteral("2 jun 2024"));
    EXPECT_EQ(chip(0), QStringLiteral("Hoy"));
    EXPECT_EQ(time(1), QStringLiteral("2 jun 2024, 10:00"));
    EXPECT_EQ(time(0), repo->recent.toString(QStringLiteral("H:mm")));
    // Laid out again for the new words: the chip fits "Hoy", not "Today".
    EXPECT_LT(messages->geometryOf(0).chip.width(), englishChip);
    EXPECT_EQ(root.navigator()->top(), page) << "no page closed";
    EXPECT_EQ(page->conversationPane(), conversationPage);

    LanguageController::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(listTime(), weekday(QLocale::English));
    EXPECT_EQ(chip(0), QStringLiteral("Today"));
    EXPECT_EQ(time(1), QStringLiteral("Jun 2, 2024, 10:00 AM"));
    EXPECT_EQ(messages->geometryOf(0).chip.width(), englishChip);
}

// The conversations page with its open conversation, built in English and
// switched to Spanish, in both themes, draws the same picture as one built
// in Spanish: the list's dates, the day headers and the message times read
// as they do in the language. With QUORVIX_SHOTS_DIR set the pictures are
// saved there to be looked at.
TEST_F(LanguageSwitchDatesTest, PicturesAfterTheSwitchAreThoseOfAPageBuiltInTheLanguage)
{
    const QString dir = qEnvironmentVariable("QUORVIX_SHOTS_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    MessageThread thread = conversation(QStringLiteral("t1"));
    thread.externalName = QStringLiteral("Alice Archer");
    thread.lastMessageText = QStringLiteral("Hello");
    thread.lastMessageDate = QDateTime::currentDateTime().addDays(-1);
    MessageThread older = conversation(QStringLiteral("t2"));
    older.externalName = QStringLiteral("Bruno Baker");
    older.lastMessageText = QStringLiteral("See you on Monday");
    older.lastMessageDate = QDateTime(QDate(QDate::currentDate().year(), 1, 15), QTime(9, 30));
    // The page's picture once it stands still: the same over 200 ms.
    const auto picture = [&](QuorvixApp& root) {
        QImage last = root.grab().toImage();
        for (int round = 0; round < 50; ++round) {
            spinFor(200);
            QImage now = root.grab().toImage();
            if (now == last) break;
            last = std::move(now);
        }
        return last;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeController::instance().resetForTesting();
        ThemeController::instance().setMode(dark ? ThemeMode::dark : ThemeMode::light);
        QImage builtInSpanish;
        QImage english;
        {
            LanguageController::instance().setLanguage(QStringLiteral("es"));
            repo->requests.clear();
            QuorvixApp root;
            ASSERT_NE(openList(root, {thread, older}), nullptr);
            builtInSpanish = picture(root);
        }
        LanguageController::instance().setLanguage(QStringLiteral("en"));
        repo->requests.clear();
        QuorvixApp root;
        ASSERT_NE(openList(root, {thread, older}), nullptr);
        english = picture(root);
        ASSERT_NE(english, builtInSpanish) << "the page reads otherwise in each language";
        LanguageController::instance().setLanguage(QStringLiteral("es"));
        QImage switched;
        EXPECT_TRUE(waitUntil([&] { return (switched = root.grab().toImage()) == builtInSpanish; }))
            << "the switched page draws otherwise than one built in Spanish";
        if (!dir.isEmpty()) {
            const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
            english.save(QDir(dir).filePath(QStringLiteral("conversations-switched-%1-en.png").arg(look)));
            switched.save(QDir(dir).filePath(QStringLiteral("conversations-switched-%1-es.png").arg(look)));
            builtInSpanish.save(QDir(dir).filePath(QStringLiteral("conversations-built-%1-es.png").arg(look)));
        }
    }
    ThemeController::instance().resetForTesting();
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
}

}  // namespace
