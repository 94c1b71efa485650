// Screenshots of the calls page over sample data.
//
//   quorvix_call_page_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "access/access_manager.h"
#include "di/injector.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/wait.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/audio/audio_player_bloc.h"
#include "ui/base/audio/audio_player_widget.h"
#include "ui/call_history/call_bloc.h"
#include "ui/call_history/call_page.h"
#include "ui/call_history/call_tabs_bar.h"
#include "ui/call_history/voice_mail_bloc.h"
#include "ui/call_history/voice_mail_page.h"
#include "ui/common/navigation/app_navigator.h"

#include <QApplication>
#include <QCommandLineParser>
#include "support/save_shot.h"
#include "support/shot_look.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <cstdio>

namespace {

// Answers the lists at once (on the event loop) from sample data; a number
// blocked here is listed blocked from then on, as the service lists it.
class SampleCalls : public HeldCallRepository {
public:
    // Read at each request, so setting it changes nothing on screen until a list is loaded again.
    bool empty = false;
    // The service cannot be reached.
    bool refused = false;
    // Built afresh per answer and shared by both lists, so they fail for the same reason.
    static AppError refusal() { return AppError::of(SocketException(QStringLiteral("Connection refused"))); }
    QStringList blockedNumbers;
    // Refusal is looked at first, then emptiness, then the search text. A search matches the name
    // without regard to case, or a part of the number: "ar" finds Alice Archer and Carla Campos,
    // "arc" just the first. The two flags at the end are ignored.
    void getCalls(const QString& text, Answer<CallList> answer, bool, bool) override
    {
        if (refused) {
            // A zero timer answers after this call has returned, so the caller meets the same
            // order as with a real request. The answer is captured by value because it is used
            // after the parameters are gone.
            QTimer::singleShot(0, [answer] { answer(Result<CallList>::error(refusal())); });
            return;
        }
        CallList out;
        if (!empty) {
            // The rows are made again for each request, so a block from an earlier call would be
            // lost; it is put back here from blockedNumbers.
            for (auto c : sample()) {
                if (blockedNumbers.contains(c->callerIdNumber.value_or(QString())))
                    c->callBlock = BlockNumber{QStringLiteral("b-new"), {}, c->callerIdNumber, {}, true, {}};
                if (text.isEmpty() || c->callerIdName.value_or(QString()).contains(text, Qt::CaseInsensitive) ||
                    c->callerIdNumber.value_or(QString()).contains(text))
                    out.append(c);
            }
        }
        QTimer::singleShot(0, [answer, out] { answer(Result<CallList>::success(out)); });
    }
    // The number is noted before the base class gets the answer, so a list loaded in response
    // already shows it blocked.
    void blockNumber(const QString& number, const QString& description, Answer<bool> answer) override
    {
        blockedNumbers << number;
        HeldCallRepository::blockNumber(number, description, std::move(answer));
    }
    // One fixed path serves all voicemails. ShotAudioPlayer does nothing with its source, so the
    // sound is never played from it.
    void getVoiceMailAudio(const QString&, const DocumentModel&, Answer<QString> answer) override
    {
        QTimer::singleShot(0, [answer] { answer(Result<QString>::success(QStringLiteral("/tmp/voicemail.mp3"))); });
    }
    // Follows the order of getCalls, but takes no notice of the search text or of blockedNumbers:
    // the one blocked row is fixed.
    void getVoiceMails(const QString&, Answer<VoiceMailList> answer, bool, bool) override
    {
        if (refused) {
            QTimer::singleShot(0, [answer] { answer(Result<VoiceMailList>::error(refusal())); });
            return;
        }
        VoiceMailList out;
        if (!empty) {
            const QDateTime now = QDateTime::currentDateTime();
            // Must hold as many names as the loop below has turns. An empty one leaves the caller
            // name unset, for the row of an unnamed caller.
            const char* names[] = {"Alice Archer", "", "Northwind Traders", "", "Bob Baker"};
            for (int i = 0; i < 5; ++i) {
                VoiceMailModel v;
                v.voicemailMessageUuid = QStringLiteral("v-%1").arg(i);
                v.callerIdNumber = QStringLiteral("21255501%1").arg(40 + i);
                if (*names[i]) v.callerIdName = QString::fromLatin1(names[i]);
                // The first is ten minutes old and each next one seven hours older, so the last is
                // 28 hours and ten minutes back and the list crosses a day.
                v.createdEpoch = now.addSecs(-3600LL * 7 * i - 600);
                // Lengths of 14, 37, 60, 83 and 106, on both sides of a minute if read as seconds.
                v.messageLength = 14 + 23 * i;
                if (i == 3) v.callBlock = BlockNumber{QStringLiteral("b-3"), {}, {}, {}, true, {}};
                out.append(v);
            }
        }
        QTimer::singleShot(0, [answer, out] { answer(Result<VoiceMailList>::success(out)); });
    }

    // Eight calls chosen for their differences: the three known directions and an undefined one,
    // missed, recorded, blocked, with a contact, with no name and with a very long one. The steps
    // in main address them by position, so a row put in or moved changes what they show: 0 is a
    // contact, 1 has no name and is not blocked, 2 is blocked.
    static CallList sample()
    {
        CallList out;
        const QDateTime now = QDateTime::currentDateTime();
        struct Row {
            const char* name;
            const char* number;
            const char* direction;
            bool missed;
            int duration;
            bool recording;
            bool blocked;
            bool contact;
        } rows[] = {
            {"Alice Archer", "2125550142", "inbound", false, 120, true, false, true},
            {"", "7185550199", "outbound", false, 42, false, false, false},
            {"SPAM LIKELY", "8005550123", "inbound", true, 0, false, true, false},
            {"Reception", "1001", "local", false, 75, false, false, false},
            {"Northwind Traders International Holdings", "3055550177", "outbound", false, 305, true, false, false},
            {"Bob Baker", "6465550101", "inbound", true, 0, false, false, true},
            {"", "4155550188", "undefined", false, 12, false, false, false},
            {"Carla Campos", "3055550123", "inbound", false, 3725, true, false, true},
        };
        int n = 0;
        // n runs along with the rows and goes into the ids, the recording path and the age of the
        // call.
        for (const Row& r : rows) {
            Call c;
            c.xmlCdrUuid = QStringLiteral("c-%1").arg(n);
            c.direction = QString::fromLatin1(r.direction);
            // An empty name leaves the field unset, which is not the same as an empty string for
            // an optional value.
            if (*r.name) c.callerIdName = QString::fromLatin1(r.name);
            c.callerIdNumber = QString::fromLatin1(r.number);
            // The same number goes in as caller and as destination, so an inbound and an outbound
            // row both have one whichever field is read.
            c.callerDestination = QString::fromLatin1(r.number);
            c.missedCall = r.missed;
            c.duration = r.duration;
            // Five minutes ago for the first, then nine hours more per row; the eighth is 63 hours
            // and five minutes old.
            c.startStamp = now.addSecs(-3600LL * 9 * n - 300);
            if (r.recording) c.recordPath = QStringLiteral("/rec/%1.mp3").arg(n);
            if (r.blocked) c.callBlock = BlockNumber{QStringLiteral("b-%1").arg(n), {}, {}, {}, true, {}};
            if (r.contact) {
                QuorvixContact contact;
                contact.contactUuid = QStringLiteral("k-%1").arg(n);
                // Splits "Alice Archer" into given and family name. value() gives an empty string
                // where a part is missing, so a single word would do no harm.
                const QStringList parts = QString::fromLatin1(r.name).split(QLatin1Char(' '));
                contact.contactNameGiven = parts.value(0);
                contact.contactNameFamily = parts.value(1);
                c.contact = contact;
            }
            out.append(c);
            ++n;
        }
        return out;
    }
};

// A platform player that plays, or cannot play: no audio output at all,
// or a file it cannot read.
class ShotAudioPlayer : public PlatformAudioPlayer {
public:
    enum class Mode { plays, noOutput, unplayable };
    explicit ShotAudioPlayer(Mode mode) : mode_(mode) {}
    void setSource(const QString&) override {}
    void setEvents(Events events) override { events_ = std::move(events); }
    // Reports one event at once, according to the mode; nothing runs on afterwards, so the picture
    // cannot change between two runs. A handler that is not set is skipped, as after release.
    void resume() override
    {
        if (mode_ == Mode::noOutput && events_.noOutput) events_.noOutput();
        if (mode_ == Mode::unplayable && events_.failed) events_.failed(QStringLiteral("not audio"));
        if (mode_ == Mode::plays && events_.positionChanged) events_.positionChanged(5000);
    }
    void pause() override {}
    void seek(qint64) override {}
    // Lets go of the handlers, and so of whatever they captured.
    void release() override { events_ = {}; }

private:
    Mode mode_;
    Events events_;
};

bool save(QWidget* widget, const QString& path)
{
    return saveShot(widget, path);
}

}  // namespace

// One page stays open for the whole run. Each step changes the sample data or the page, waits, and
// saves a picture, and the flags empty and refused are never taken back, so the steps that use
// them come last.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("call-page-shots"));

    // The fakes made in the factories write to this journal, so it is declared before them and
    // lives until main ends.
    CallStartJournal journal;
    auto calls = std::make_shared<SampleCalls>();
    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
    // Captures by reference: calls and journal must outlive the injector. Both factories share the
    // same calls object, which is why one flag affects the recents and the voicemail alike.
    i.registerFactory<CallBloC>([&](Injector&) {
        return std::make_shared<CallBloC>(calls, std::make_shared<SilentLogger>(),
                                          std::make_shared<JournalDisaCallManager>(journal), std::make_shared<FakeAccessManager>(),
                                          std::make_shared<JournalConfigsRepository>(journal),
                                          std::make_shared<JournalPermissions>(journal));
    });
    i.registerFactory<VoiceMailBloC>([&](Injector&) {
        return std::make_shared<VoiceMailBloC>(calls, std::make_shared<SilentLogger>(),
                                               std::make_shared<JournalDisaCallManager>(journal),
                                               std::make_shared<FakeAccessManager>(),
                                               std::make_shared<JournalConfigsRepository>(journal),
                                               std::make_shared<JournalPermissions>(journal));
    });

    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
    bool ok = true;

    AppNavigator navigator;
    navigator.resize(1100, 720);
    auto* page = new CallPage();
    navigator.push(page);
    navigator.show();
    // Lets the zero timers deliver the lists and the page lay itself out before the first picture.
    spinFor(600);
    ok &= save(&navigator, dir.filePath(QStringLiteral("recents") + suffix));

    // The row menu of the first row and of the blocked one.
    for (int row : {0, 2}) {
        // The menu opens under the row's own menu button, so its rectangle is looked up by id
        // among the buttons of the row.
        const QList<RowButton> buttons = page->recentsList()->buttonsOf(row);
        QRect more;
        for (const RowButton& b : buttons)
            if (b.id == static_cast<int>(CallRowButton::menu)) more = b.rect;
        // The rectangle is relative to the viewport, while a menu is placed in screen coordinates.
        const QPoint at = page->recentsList()->viewport()->mapToGlobal(more.bottomLeft());
        QMenu* menu = page->openRowMenu(row, at);
        spinFor(300);
        // Without a menu there is nothing to save, and the run goes on.
        if (menu) {
            ok &= save(menu, dir.filePath(QStringLiteral("row-menu-%1").arg(row) + suffix));
            menu->close();
        }
    }
    spinFor(200);

    // Opens the sheet for row 1, which is then closed without confirming; the number is still free
    // when the last menu step blocks it.
    page->blockDesktop(page->recentsModel().rowAt(1));
    spinFor(700);
    ok &= save(&navigator, dir.filePath(QStringLiteral("block-sheet") + suffix));
    navigator.pop();
    spinFor(500);

    page->searchBar()->searchField()->setText(QStringLiteral("ar"));
    page->searchBar()->onTyped(QStringLiteral("arc"));
    page->searchBar()->searchField()->setText(QStringLiteral("arc"));
    spinFor(900);
    ok &= save(&navigator, dir.filePath(QStringLiteral("search") + suffix));
    // Brings the full list back, since later steps address its rows by position again.
    page->searchBar()->clearAndSearch();
    spinFor(300);

    page->tabsBar()->select(1);
    spinFor(600);
    ok &= save(&navigator, dir.filePath(QStringLiteral("voicemail") + suffix));

    // The player of the first voicemail after play: playing, and when it
    // cannot play.
    ShotAudioPlayer::Mode mode = ShotAudioPlayer::Mode::plays;
    // Captures mode by reference, so a player gets the mode set at the time it is made; a copy
    // would make all three shots show the first mode.
    i.registerFactory<AudioPlayerBloC>([&](Injector&) {
        return std::make_shared<AudioPlayerBloC>(calls, std::make_unique<ShotAudioPlayer>(mode));
    });
    const std::pair<ShotAudioPlayer::Mode, const char*> players[] = {
        {ShotAudioPlayer::Mode::plays, "player-playing"},
        {ShotAudioPlayer::Mode::noOutput, "player-no-output"},
        {ShotAudioPlayer::Mode::unplayable, "player-failed"},
    };
    for (const auto& [playerMode, name] : players) {
        // Comes before showAudioPlayer, because the player is made when the view opens.
        mode = playerMode;
        VoiceMailPage* voicemail = page->voiceMailPage();
        voicemail->showAudioPlayer(voicemail->model().rowAt(0));
        spinFor(600);
        // The view on top can be missing or hold no player; then the press is left out and the
        // picture is still taken.
        if (auto* player = navigator.topView() ? navigator.topView()->findChild<AudioPlayerWidget*>() : nullptr) {
            // The press leads to ShotAudioPlayer::resume, which reports the event for this mode;
            // the wait lets the widget show it.
            player->pressPlayPause();
            spinFor(300);
        }
        ok &= save(&navigator, dir.filePath(QString::fromLatin1(name) + suffix));
        navigator.pop();
        spinFor(400);
    }

    // A number blocked from a row: the row and its menu follow at once.
    page->tabsBar()->select(0);
    spinFor(300);
    // Goes through SampleCalls::blockNumber, without the sheet. No refresh is asked for here, so
    // the shots show what the page does by itself.
    page->controller().blockNumber(page->recentsModel().rowAt(1).call.callerIdNumber.value_or(QString()),
                                   QStringLiteral("spam"), {});
    spinFor(300);
    {
        // Looked up anew for row 1; the rectangles found earlier belonged to rows 0 and 2.
        QRect more;
        for (const RowButton& b : page->recentsList()->buttonsOf(1))
            if (b.id == static_cast<int>(CallRowButton::menu)) more = b.rect;
        QMenu* menu = page->openRowMenu(1, page->recentsList()->viewport()->mapToGlobal(more.bottomLeft()));
        spinFor(300);
        if (menu) {
            ok &= save(&navigator, dir.filePath(QStringLiteral("row-blocked") + suffix));
            ok &= save(menu, dir.filePath(QStringLiteral("row-menu-blocked") + suffix));
            menu->close();
        }
    }
    page->tabsBar()->select(1);
    spinFor(300);

    // Set before the refresh, since the rows already on the page came from earlier answers.
    calls->empty = true;
    page->tabsBar()->select(0);
    page->controller().refreshCalls();
    spinFor(500);
    ok &= save(&navigator, dir.filePath(QStringLiteral("recents-empty") + suffix));
    page->tabsBar()->select(1);
    // The voicemail page has a controller of its own, so refreshing the calls does not reload it.
    page->voiceMailPage()->controller().refreshCalls();
    spinFor(500);
    ok &= save(&navigator, dir.filePath(QStringLiteral("voicemail-empty") + suffix));

    // Neither list can load while the service cannot be reached.
    calls->refused = true;
    // The empty flag is still set, but refused is checked before it, so this load fails instead of
    // giving no rows.
    page->voiceMailPage()->controller().refreshCalls();
    spinFor(500);
    ok &= save(&navigator, dir.filePath(QStringLiteral("voicemail-cannot-load") + suffix));
    page->tabsBar()->select(0);
    page->controller().refreshCalls();
    spinFor(500);
    ok &= save(&navigator, dir.filePath(QStringLiteral("recents-cannot-load") + suffix));

    navigator.pop();
    // Takes the injector down while the objects its factories refer to are still alive.
    Injector::setInstanceForTesting(nullptr);
    return ok ? 0 : 1;
}
