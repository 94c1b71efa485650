// Screenshots of the conversations page over sample data.
//
//   quorvix_message_page_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "data/global_status/global_status.h"
#include "di/injector.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/fake_mercure_rt_manager.h"
#include "support/loopback_https_server.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/message/avatar_photos_impl.h"
#include "ui/message/message_page.h"
#include "ui/message/message_thread_row_delegate.h"
#include "tools/conversation_shots/sample_conversation.h"
#include "ui/message/conversation/conversation_bloc.h"
#include "unit/conversations/conversation_fakes.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QCommandLineParser>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

// Answers the lists on the event loop from sample data (none while `hold`,
// so the first load stays on screen; nothing while `empty`; the service
// unreachable while `refused`).
class SampleMessages : public HeldMessageRepository {
public:
    bool hold = false;
    bool empty = false;
    bool refused = false;
    // Where the sample photos are served (the photos' host is replaced).
    QString photoOrigin;
    // A message the user sent: the id of its conversation and its text.
    std::optional<std::pair<QString, QString>> sent;

    void getConversationEntries(const QString& term, ConversationQuery, Answer<Threads> answer) override
    {
        if (hold) return;
        if (refused) {
            QTimer::singleShot(0, [answer] {
                answer(Result<Threads>::error(AppError::of(SocketException(QStringLiteral("Connection refused")))));
            });
            return;
        }
        Threads out;
        if (!empty) {
            for (const MessageThread& t : sample()) {
                const QString name = t.externalName.value_or(QString());
                if (term.isEmpty() || name.contains(term, Qt::CaseInsensitive)
                    || t.externalPhoneNumber.value_or(QString()).contains(term))
                    out << t;
            }
        }
        for (MessageThread& t : out) {
            if (t.profilePhoto && !photoOrigin.isEmpty())
                t.profilePhoto = QString(*t.profilePhoto).replace(QStringLiteral("https://photos.example.com"), photoOrigin);
        }
        // The conversation of the message sent is the newest under the
        // pinned ones at the top, with that message as its last.
        for (qsizetype i = 0; sent && i < out.size(); ++i) {
            if (out.at(i).id != sent->first) continue;
            MessageThread t = out.takeAt(i);
            t.lastMessageText = sent->second;
            t.lastMessageDirection = QStringLiteral("outbound");
            t.lastMessageDate = QDateTime::currentDateTime();
            qsizetype at = 0;
            while (at < out.size() && out.at(at).isPinned) ++at;
            out.insert(at, t);
            break;
        }
        QTimer::singleShot(0, [answer, out] { answer(Result<Threads>::success(out)); });
    }

    // One thread of each shape the rows draw, then plain ones to fill the list.
    static Threads sample()
    {
        Threads out = sampleThreads();
        const char* names[] = {"Bruno Baker", "Dana Diaz", "Eve Evans", "Frank Fox", "Gina Gray"};
        int n = 0;
        for (const char* name : names) {
            MessageThread t = conversation(QStringLiteral("s-%1").arg(n), false, n == 1 ? 1 : 0);
            t.externalName = QString::fromLatin1(name);
            t.lastMessageText = QStringLiteral("Thanks, see you then");
            t.lastMessageChannel = n % 2 ? QStringLiteral("whatsapp") : QStringLiteral("sms");
            t.lastMessageDate = QDateTime::currentDateTime().addDays(-30 * (n + 2));
            if (n == 1) t.profilePhoto = QStringLiteral("https://photos.example.com/dana.jpg");
            out << t;
            ++n;
        }
        return out;
    }
};

// A sample profile photo: a portrait-like picture (a head and shoulders on a
// gradient), larger than the avatar, so that it is scaled down on arrival.
QByteArray samplePhoto(QColor from, QColor to, const char* format)
{
    QImage image(240, 320, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 240, 320);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    p.fillRect(image.rect(), gradient);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(80, 90, 80, 90));
    p.drawEllipse(QRectF(30, 200, 180, 200));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("message-page-shots"));

    CallStartJournal journal;
    auto messages = std::make_shared<SampleMessages>();
    auto roles = std::make_shared<FakeAccessManager>();
    roles->removeTexting = true;
    // The profile photos come over HTTPS from a loopback server ("missing"
    // is not found: its row shows the person icon).
    const LoopbackHttpsTrust& trust = LoopbackHttpsTrust::shared();
    LoopbackHttpsServer photoServer(QHostAddress::LocalHost, trust.certificate, trust.key,
                                    [](const LoopbackHttpsServer::Request& r) {
                                        if (r.target.endsWith("/northwind.jpg"))
                                            return LoopbackHttpsServer::Answer{
                                                200, {}, samplePhoto(QColor(0xF4A261), QColor(0x2A9D8F), "JPEG")};
                                        if (r.target.endsWith("/dana.jpg"))
                                            return LoopbackHttpsServer::Answer{
                                                200, {}, samplePhoto(QColor(0x8E7DBE), QColor(0x264653), "PNG")};
                                        return LoopbackHttpsServer::Answer{404, {}, {}};
                                    });
    messages->photoOrigin = photoServer.origin();
    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
    i.registerSingleton<AvatarPhotos>([client = trust.client](Injector&) {
        return std::make_shared<AvatarPhotosImpl>([client] { return client; });
    });
    i.registerFactory<MessageBloC>([&](Injector&) {
        return std::make_shared<MessageBloC>(
            messages, std::make_shared<SilentLogger>(), std::make_shared<FakeMercureRTManager>(), roles,
            std::make_shared<JournalCallRepository>(journal), std::make_shared<JournalDisaCallManager>(journal),
            std::make_shared<JournalConfigsRepository>(journal), std::make_shared<GlobalStatus>(),
            std::make_shared<JournalPermissions>(journal));
    });

    // The selected conversation of the wide page.
    i.registerFactory<ConversationBloC>([&](Injector&) {
        return std::make_shared<ConversationBloC>(
            std::make_shared<SampleConversation>(), std::make_shared<SilentLogger>(), std::make_shared<SampleCalls>(),
            nullptr, std::make_shared<JournalConfigsRepository>(journal),
            std::make_shared<JournalDisaCallManager>(journal), roles, nullptr,
            std::make_shared<JournalPermissions>(journal));
    });

    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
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
    messages->refused = true;
    open(1100);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("cannot-load") + suffix));
    close();
    messages->refused = false;

    messages->empty = false;
    MessagePage* page = open(1100);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("list-wide") + suffix));

    // A message sent in an older conversation: its row shows it at once.
    messages->sent = std::make_pair(QStringLiteral("s-2"), QStringLiteral("Your parts arrive on Monday"));
    messages->changes.add({ConversationChange::Kind::sent, QStringLiteral("s-2")});
    spinFor(400);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("after-send") + suffix));
    messages->sent.reset();
    page->controller().refreshMessageConversationEntries();
    spinFor(300);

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
    page->searchBar()->searchField()->setText(QStringLiteral("lee"));
    emit page->searchBar()->searchField()->textEdited(QStringLiteral("lee"));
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
