// Screenshots of the conversations page over sample data.
//
//   quorvix_message_page_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "data/global_status/global_status.h"
#include "di/injector.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/fake_mercure_rt_manager.h"
#include "support/save_shot.h"
#include "support/wait.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/message/message_page.h"
#include "ui/message/message_thread_row_delegate.h"
#include "unit/conversations/conversation_fakes.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

// Answers the lists on the event loop from sample data (none while `hold`,
// so the first load stays on screen; nothing while `empty`).
class SampleMessages : public HeldMessageRepository {
public:
    bool hold = false;
    bool empty = false;

    void getConversationEntries(const QString& term, ConversationQuery, Answer<Threads> answer) override
    {
        if (hold) return;
        Threads out;
        if (!empty) {
            for (const MessageThread& t : sample()) {
                const QString name = t.externalName.value_or(QString());
                if (term.isEmpty() || name.contains(term, Qt::CaseInsensitive)
                    || t.externalPhoneNumber.value_or(QString()).contains(term))
                    out << t;
            }
        }
        QTimer::singleShot(0, [answer, out] { answer(Result<Threads>::success(out)); });
    }

    static Threads sample()
    {
        const QDateTime now = QDateTime::currentDateTime();
        struct Row {
            const char* name;
            const char* number;
            const char* text;
            const char* channel;
            int unread;
            bool marked;
            bool pinned;
            qint64 ago;
        } rows[] = {
            {"Ann Lee", "2125550142", "See you at ten, the room is booked", "sms", 3, false, true, 300},
            {"Northwind Traders International Holdings", "3055550177",
             "Thanks for the quick answer, we will send the signed papers tomorrow", "whatsapp", 120, false, false, 4000},
            {"", "7185550199", "Is the order ready?\nI can come by later", "facebook", 0, true, false, 90000},
            {"<b>Bold</b> & Co", "4155550188", "<i>not italic</i>", "instagram", 0, false, true, 200000},
            {"Carla Campos", "6465550101", "", "google_review", 0, false, false, 400000},
            {"Live visitor", "", "Hello, anyone there?", "livechat", 99, false, false, 3000000},
            {"Bruno Baker", "3055550123", "Perfect, thank you!", "sms", 0, false, false, 5000000},
            {"Dana Diaz", "7865550123", "Can we move the call to Friday?", "whatsapp", 1, false, false, 9000000},
            {"Eve Evans", "2125550111", "Received, thanks", "sms", 0, false, false, 12000000},
            {"Frank Fox", "2125550112", "Where do I park?", "sms", 0, false, false, 15000000},
            {"Gina Gray", "2125550113", "Great service!", "google_review", 0, false, false, 19000000},
        };
        Threads out;
        int n = 0;
        for (const Row& r : rows) {
            MessageThread t;
            t.id = QStringLiteral("t-%1").arg(n++);
            if (*r.name) t.externalName = QString::fromUtf8(r.name);
            if (*r.number) t.externalPhoneNumber = QString::fromLatin1(r.number);
            t.lastMessageText = QString::fromUtf8(r.text);
            t.lastMessageChannel = QString::fromLatin1(r.channel);
            t.lastMessageDate = now.addSecs(-r.ago);
            t.totalUnread = r.unread;
            t.markedUnread = r.marked;
            t.isPinned = r.pinned;
            t.hasInbound = true;
            if (n % 3 == 1) t.localPhoneNumber = QStringLiteral("3055550100");
            out << t;
        }
        return out;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"),
                      QStringLiteral("light")});
    parser.addOption({QStringLiteral("lang"), QStringLiteral("en or es"), QStringLiteral("code"), QStringLiteral("en")});
    parser.addOption({QStringLiteral("shots"), QStringLiteral("save screenshots into DIR"), QStringLiteral("dir"),
                      QStringLiteral("message-page-shots")});
    parser.process(app);
    const AppLocale locale = CustomLocalizationsDelegate::resolve(
        AppLocale::fromTag(parser.value(QStringLiteral("lang"))), CustomLocalizationsDelegate::supportedLocales());
    CustomLocalizationsDelegate().load(locale);
    QLocale::setDefault(locale.toQLocale());
    const QString theme = parser.value(QStringLiteral("theme"));
    AnimatedAppTheme::instance().setMode(theme == QStringLiteral("dark") ? ThemeMode::dark : ThemeMode::light, false);

    CallStartJournal journal;
    auto messages = std::make_shared<SampleMessages>();
    auto roles = std::make_shared<RoleFlags>();
    roles->removeTexting = true;
    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
    i.registerFactory<MessageBloC>([&](Injector&) {
        return std::make_shared<MessageBloC>(
            messages, std::make_shared<SilentLogger>(), std::make_shared<FakeMercureRTManager>(), roles,
            std::make_shared<JournalCallRepository>(journal), std::make_shared<JournalDisaCallManager>(journal),
            std::make_shared<JournalConfigsRepository>(journal), std::make_shared<GlobalStatus>(),
            std::make_shared<JournalPermissions>(journal));
    });

    const QDir dir(parser.value(QStringLiteral("shots")));
    QDir().mkpath(dir.path());
    const QString suffix = QStringLiteral("-%1-%2.png").arg(theme, locale.languageCode);
    bool ok = true;
    AppNavigator navigator;
    navigator.show();
    // A page of its own for each state.
    const auto open = [&](int width) {
        navigator.resize(width, 720);
        auto* page = new MessagePage();
        navigator.push(page);
        spinFor(600);
        return page;
    };
    const auto close = [&] {
        navigator.pop();
        spinFor(300);
    };

    messages->hold = true;
    open(1100);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("loading") + suffix));
    close();

    messages->hold = false;
    messages->empty = true;
    open(1100);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("empty") + suffix));
    close();

    messages->empty = false;
    MessagePage* page = open(1100);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("list-wide") + suffix));

    // The row menu of the third row (marked unread, on Facebook).
    {
        QRect more = MessageThreadRowDelegate::menuButtonRect(page->list()->rowRect(2));
        QMenu* menu = page->openRowMenu(2, page->list()->viewport()->mapToGlobal(more.bottomLeft()));
        spinFor(300);
        if (menu) {
            ok &= saveShot(menu, dir.filePath(QStringLiteral("row-menu") + suffix));
            menu->close();
        }
        spinFor(200);
    }
    page->confirmDelete(page->model().rowAt(3));
    spinFor(700);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("delete-sheet") + suffix));
    navigator.pop();
    spinFor(500);

    // As typed.
    page->searchBar()->searchField()->setText(QStringLiteral("ann"));
    emit page->searchBar()->searchField()->textEdited(QStringLiteral("ann"));
    spinFor(900);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("search") + suffix));
    page->searchBar()->clearAndSearch();
    spinFor(300);

    navigator.resize(600, 720);
    spinFor(400);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("narrow") + suffix));
    close();

    // The campaign strip while the texting campaign waits for approval.
    messages->campaign = Result<QJsonObject>::success(QJsonObject{{"campaign_status", "pending"}});
    open(1100);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("campaign") + suffix));
    close();

    Injector::setInstanceForTesting(nullptr);
    return ok ? 0 : 1;
}
