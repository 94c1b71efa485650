#include "domain/exceptions/socket_exception.h"
#include "domain/repository/call_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_en.h"
#include "res/strings/strings_es.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/base/audio/audio_download_bloc.h"
#include "ui/base/audio/audio_download_widget.h"
#include "ui/base/audio/audio_player_bloc.h"
#include "ui/base/audio/audio_player_widget.h"
#include "utils/dialog_folder.h"
#include "utils/logger.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/desktop_modal_overlay.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The texts of one language while it lives ("en" or "es").
class LanguageScope {
public:
    explicit LanguageScope(const QString& code) : saved_(CustomLocalizationsDelegate::stringsBase)
    {
        CustomLocalizationsDelegate::stringsBase = code == QLatin1String("es") ? static_cast<const StringsBase*>(&es_)
                                                                                : static_cast<const StringsBase*>(&en_);
    }
    ~LanguageScope() { CustomLocalizationsDelegate::stringsBase = saved_; }

private:
    const StringsBase* saved_;
    const StringsEn en_;
    const StringsEs es_;
};

// Records what the controller asks of the platform player; the test plays
// the player's part by sending its events.
class FakeAudioPlayer : public PlatformAudioPlayer {
public:
    struct Log {
        QStringList calls;
        std::vector<qint64> seeks;
        Events events;
        bool released = false;
        // resume() reports at once that the machine has no audio output.
        bool noOutput = false;
    };
    explicit FakeAudioPlayer(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void setSource(const QString& file) override { log_->calls << QStringLiteral("source ") + file; }
    void setEvents(Events events) override { log_->events = std::move(events); }
    void resume() override
    {
        log_->calls << QStringLiteral("resume");
        if (log_->noOutput && log_->events.noOutput) log_->events.noOutput();
    }
    void pause() override { log_->calls << QStringLiteral("pause"); }
    void seek(qint64 ms) override { log_->seeks.push_back(ms); }
    void release() override { log_->released = true; }

private:
    std::shared_ptr<Log> log_;
};

// The call repository as far as the player and the save view use it; every
// audio request waits for the test's answer.
class AudioRepository : public CallRepository {
public:
    struct Request {
        QString operation;
        QString id;
        DocumentModel document;
        QString folder;
        Answer<QString> answer;
    };
    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override { return Result<std::optional<SimPhoneNumber>>::success(std::nullopt); }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override { done(std::nullopt); }
    void cleanCache() override {}

    void getAudioCall(const QString& id, const DocumentModel& d, Answer<QString> a) override
    {
        requests.push_back({QStringLiteral("getAudioCall"), id, d, QString(), std::move(a)});
    }
    void getVoiceMailAudio(const QString& id, const DocumentModel& d, Answer<QString> a) override
    {
        requests.push_back({QStringLiteral("getVoiceMailAudio"), id, d, QString(), std::move(a)});
    }
    void getDownloadCall(const QString& id, const DocumentModel& d, const QString& folder, Answer<QString> a) override
    {
        requests.push_back({QStringLiteral("getDownloadCall"), id, d, folder, std::move(a)});
    }
    void getDownloadVoiceMailAudio(const QString& id, const DocumentModel& d, const QString& folder,
                                   Answer<QString> a) override
    {
        requests.push_back({QStringLiteral("getDownloadVoiceMailAudio"), id, d, folder, std::move(a)});
    }

    std::deque<Request> requests;
};

class SilentLogger : public Logger {
public:
    void log(const QString& line) override { lines << line; }
    void error(const QString&) override {}
    QStringList lines;
};

class AudioPlayerBlocTest : public ::testing::Test {
protected:
    AudioPlayerBlocTest() : bloc(repository, std::make_unique<FakeAudioPlayer>(player)) {}

    AudioMetaData meta() { return bloc.audioMetaDataStream().value(); }
    std::optional<QString> error() { return bloc.errorMessageStream().valueOrNull().value_or(std::nullopt); }

    // Prepares a recording of `seconds` fetched as /cache/rec.mp3.
    void ready(double seconds)
    {
        bloc.downloadAndPrepareAudioPlayer(QStringLiteral("CALL"), QStringLiteral("call-7"), seconds);
        ASSERT_EQ(repository->requests.size(), 1u);
        repository->requests.front().answer(Result<QString>::success(QStringLiteral("/cache/rec.mp3")));
    }
    void at(qint64 ms) { player->events.positionChanged(ms); }

    std::shared_ptr<AudioRepository> repository = std::make_shared<AudioRepository>();
    std::shared_ptr<FakeAudioPlayer::Log> player = std::make_shared<FakeAudioPlayer::Log>();
    AudioPlayerBloC bloc;
};

TEST_F(AudioPlayerBlocTest, PreparingFetchesTheKindsAudioAndMakesItReady)
{
    EXPECT_EQ(meta(), AudioMetaData{});  // ONHOLD, total 0
    bloc.downloadAndPrepareAudioPlayer(QStringLiteral("VOICE"), QStringLiteral("vm-1"), 35.7);
    EXPECT_TRUE(bloc.isLoading());
    ASSERT_EQ(repository->requests.size(), 1u);
    const AudioRepository::Request& r = repository->requests.front();
    EXPECT_EQ(r.operation, QStringLiteral("getVoiceMailAudio"));
    EXPECT_EQ(r.id, QStringLiteral("vm-1"));
    EXPECT_TRUE(r.document.name.startsWith(QStringLiteral("vm-1_")));
    EXPECT_EQ(r.document.name.size(), QStringLiteral("vm-1_").size() + 36);  // a UUID
    EXPECT_EQ(r.document.extension, QStringLiteral(".mp3"));
    r.answer(Result<QString>::success(QStringLiteral("/cache/vm.mp3")));
    EXPECT_FALSE(bloc.isLoading());
    EXPECT_EQ(player->calls, QStringList{"source /cache/vm.mp3"});
    EXPECT_EQ(meta(), (AudioMetaData{35.7, QStringLiteral("READY"), 0, 0}));

    // Working duration: the whole seconds given, until the player reports its own.
    at(17500);
    EXPECT_EQ(meta().progress, 50);
    player->events.durationChanged(70000);
    at(17500);
    EXPECT_EQ(meta().progress, 25);
    EXPECT_EQ(meta().positionMs, 17500);

    AudioPlayerBloC other(repository, std::make_unique<FakeAudioPlayer>(player));
    other.downloadAndPrepareAudioPlayer(QStringLiteral("FAX"), QStringLiteral("x"), 3);
    EXPECT_EQ(repository->requests.size(), 1u);  // another kind asks nothing
    EXPECT_FALSE(other.isLoading());
}

TEST_F(AudioPlayerBlocTest, PlayPauseAndPlayingToTheEnd)
{
    ready(100);
    bloc.playLocal();
    EXPECT_EQ(meta().status, QStringLiteral("PLAY"));
    at(42000);
    bloc.pauseLocal();
    EXPECT_EQ(meta().status, QStringLiteral("PAUSE"));
    EXPECT_EQ(meta().positionMs, 42000);
    bloc.playLocal();
    player->events.completed();
    EXPECT_EQ(meta(), (AudioMetaData{100, QStringLiteral("READY"), 0, 0}));
    EXPECT_EQ(player->calls, (QStringList{"source /cache/rec.mp3", "resume", "pause", "resume"}));
}

TEST_F(AudioPlayerBlocTest, SeekingIsAPercentOfTheWorkingDuration)
{
    ready(100.9);  // working duration 100 s
    struct Case {
        double percent;
        qint64 ms;
    };
    for (const Case c : {Case{25, 25000}, Case{0, 0}, Case{100, 100000}, Case{33.3333, 33333}, Case{0.0005, 1}}) {
        bloc.seekLocal(c.percent);
        EXPECT_EQ(player->seeks.back(), c.ms) << c.percent;
        EXPECT_EQ(meta().progress, c.percent);
    }
}

TEST_F(AudioPlayerBlocTest, SkippingFifteenSecondsStaysWithinTheRecording)
{
    ready(100);
    struct Case {
        qint64 positionMs;
        int seconds;
        qint64 seekMs;
    };
    const Case cases[] = {
        {10000, -15, 0},       // back past the start: 0 %
        {95000, 15, 100000},   // forward past the end: 100 %
        {40999, 15, 55000},    // from the whole second
        {40999, -15, 25000},
        {0, 15, 15000},
    };
    for (const Case& c : cases) {
        at(c.positionMs);
        bloc.skip(c.seconds);
        EXPECT_EQ(player->seeks.back(), c.seekMs) << c.positionMs << " " << c.seconds;
    }
}

TEST_F(AudioPlayerBlocTest, ARecordingOfNoLengthCannotBeSkippedOrSought)
{
    ready(0);
    bloc.skip(15);
    bloc.skip(-15);
    EXPECT_TRUE(player->seeks.empty());
    EXPECT_EQ(error(), std::nullopt);
    bloc.seekLocal(50);
    EXPECT_TRUE(player->seeks.empty());
    EXPECT_EQ(error(), S().internalServerError());
}

TEST_F(AudioPlayerBlocTest, AFailedFetchReachesTheErrorStreamAndLeavesThePlayerOnHold)
{
    bloc.downloadAndPrepareAudioPlayer(QStringLiteral("CALL"), QStringLiteral("call-7"), 12);
    repository->requests.front().answer(Result<QString>::error(S().notNetworkConnect()));
    EXPECT_EQ(error(), S().notNetworkConnect());
    EXPECT_EQ(meta(), AudioMetaData{});
    EXPECT_FALSE(bloc.isLoading());

    bloc.playLocal();
    EXPECT_EQ(error(), S().internalServerError());
    EXPECT_EQ(meta().status, QStringLiteral("ONHOLD"));
    EXPECT_TRUE(player->calls.isEmpty());
}

// A failure returns the player to a stopped state (play offered again, at
// the start) with the reason; a machine without any audio output says so.
TEST_F(AudioPlayerBlocTest, APlaybackFailureStopsThePlayerWithTheReason)
{
    struct Case {
        const char* what;
        bool noOutput;         // resume() refuses at once
        bool failWhilePlaying;  // the player reports a failure later
        QString error;
    };
    const Case cases[] = {
        {"a file that cannot play", false, true, S().audioCannotPlay()},
        {"no audio output", true, false, S().audioNoOutput()},
    };
    for (const Case& c : cases) {
        AudioPlayerBloC bloc(repository, std::make_unique<FakeAudioPlayer>(player));
        player->noOutput = c.noOutput;
        bloc.downloadAndPrepareAudioPlayer(QStringLiteral("CALL"), QStringLiteral("call-7"), 10);
        repository->requests.back().answer(Result<QString>::success(QStringLiteral("/cache/rec.mp3")));
        bloc.playLocal();
        if (c.failWhilePlaying) {
            player->events.positionChanged(4000);
            player->events.failed(QStringLiteral("not audio"));
        }
        const AudioMetaData meta = bloc.audioMetaDataStream().value();
        EXPECT_EQ(meta, (AudioMetaData{10, QStringLiteral("READY"), 0, 0})) << c.what << " " << meta.status.toStdString();
        EXPECT_EQ(bloc.errorMessageStream().value(), c.error) << c.what;

        // Played again once the cause is gone: the reason goes away.
        player->noOutput = false;
        bloc.playLocal();
        EXPECT_EQ(bloc.audioMetaDataStream().value().status, QStringLiteral("PLAY")) << c.what;
        EXPECT_EQ(bloc.errorMessageStream().value(), std::nullopt) << c.what;
    }
}

TEST_F(AudioPlayerBlocTest, DisposingReleasesThePlayerAndIgnoresLateAnswers)
{
    bloc.downloadAndPrepareAudioPlayer(QStringLiteral("CALL"), QStringLiteral("call-7"), 12);
    bloc.dispose();
    EXPECT_TRUE(player->released);
    EXPECT_TRUE(bloc.audioMetaDataStream().isClosed());
    repository->requests.front().answer(Result<QString>::success(QStringLiteral("/cache/rec.mp3")));
    EXPECT_TRUE(player->calls.isEmpty());
}

// --- The save view

TEST(AudioDownloadTargetTest, TheChosenNameLosesOnlyATrailingMp3InAnyCase)
{
    struct Case {
        const char* chosen;
        const char* folder;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {"/home/dana/Music/Call.MP3", "/home/dana/Music", "Call", ".MP3"},
        {"/home/dana/Music/Call.mp3", "/home/dana/Music", "Call", ".mp3"},
        {"/home/dana/Music/Call.Mp3", "/home/dana/Music", "Call", ".Mp3"},
        {"/home/dana/Music/Call", "/home/dana/Music", "Call", ".mp3"},
        {"/home/dana/Music/Call.mp3.wav", "/home/dana/Music", "Call.mp3.wav", ".mp3"},
        {"/home/dana/Music/.mp3", "/home/dana/Music", "", ".mp3"},
    };
    for (const Case& c : cases) {
        const AudioDownloadBloC::SaveTarget t = AudioDownloadBloC::saveTarget(QString::fromUtf8(c.chosen));
        EXPECT_EQ(t.folder, QString::fromUtf8(c.folder)) << c.chosen;
        EXPECT_EQ(t.name, QString::fromUtf8(c.name)) << c.chosen;
        EXPECT_EQ(t.extension, QString::fromUtf8(c.extension)) << c.chosen;
    }
}

TEST(AudioDownloadTargetTest, TheProposedNameCarriesTheLocalTimeWithoutColonsOrFraction)
{
    const QDateTime at(QDate(2024, 5, 1), QTime(13, 45, 12, 345));
    EXPECT_EQ(AudioDownloadWidget::proposedName(at), QStringLiteral("Quorvix_audio_2024-05-01T13-45-12.mp3"));
}

TEST(AudioDownloadBlocTest, SavingAsksTheKindsDownloadAndAnswersThePathOrNone)
{
    auto repository = std::make_shared<AudioRepository>();
    AudioDownloadBloC bloc(repository, std::make_shared<SilentLogger>());
    std::vector<std::optional<QString>> results;
    const auto done = [&](std::optional<QString> path) { results.push_back(path); };

    bloc.downloadAudio(QStringLiteral("Call"), QStringLiteral("/music"), QStringLiteral("c1"), QStringLiteral("CALL"), done,
                       QStringLiteral(".MP3"));
    EXPECT_TRUE(bloc.isLoading());
    ASSERT_EQ(repository->requests.size(), 1u);
    EXPECT_EQ(repository->requests.back().operation, QStringLiteral("getDownloadCall"));
    EXPECT_EQ(repository->requests.back().document.name, QStringLiteral("Call"));
    EXPECT_EQ(repository->requests.back().document.extension, QStringLiteral(".MP3"));
    EXPECT_EQ(repository->requests.back().folder, QStringLiteral("/music"));
    repository->requests.back().answer(Result<QString>::success(QStringLiteral("/music/Call.MP3")));
    EXPECT_FALSE(bloc.isLoading());

    bloc.downloadAudio(QStringLiteral("Box"), QStringLiteral("/music"), QStringLiteral("v1"), QStringLiteral("VOICE"), done);
    EXPECT_EQ(repository->requests.back().operation, QStringLiteral("getDownloadVoiceMailAudio"));
    EXPECT_EQ(repository->requests.back().document.extension, QStringLiteral(".mp3"));
    repository->requests.back().answer(Result<QString>::error(S().notNetworkConnect()));

    bloc.downloadAudio(QStringLiteral("Fax"), QStringLiteral("/music"), QStringLiteral("f1"), QStringLiteral("FAX"), done);
    EXPECT_EQ(repository->requests.size(), 2u);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], QStringLiteral("/music/Call.MP3"));
    EXPECT_EQ(results[1], std::nullopt);
    EXPECT_EQ(results[2], std::nullopt);
    EXPECT_FALSE(bloc.isLoading());
}

// --- The views

class AudioViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([this](Injector&) { return logger; });
        i.registerFactory<AudioPlayerBloC>([this](Injector&) {
            return std::make_shared<AudioPlayerBloC>(repository, std::make_unique<FakeAudioPlayer>(player));
        });
        i.registerFactory<AudioDownloadBloC>(
            [this](Injector&) { return std::make_shared<AudioDownloadBloC>(repository, logger); });
    }

    RegistryScope scope;
    std::shared_ptr<SilentLogger> logger = std::make_shared<SilentLogger>();
    std::shared_ptr<AudioRepository> repository = std::make_shared<AudioRepository>();
    std::shared_ptr<FakeAudioPlayer::Log> player = std::make_shared<FakeAudioPlayer::Log>();
};

TEST_F(AudioViewTest, TheCardShowsProgressThenTheRecordingsClock)
{
    AudioPlayerWidget card(QStringLiteral("CALL"), QStringLiteral("call-7"), 75);
    EXPECT_EQ(card.titleText(), S().audioCallRecording());
    EXPECT_TRUE(card.isShowingProgress());
    ASSERT_EQ(repository->requests.size(), 1u);
    repository->requests.front().answer(Result<QString>::success(QStringLiteral("/cache/rec.mp3")));
    EXPECT_TRUE(card.isShowingPlayer());
    EXPECT_EQ(card.subtitleText(), QStringLiteral("01:15"));
    EXPECT_EQ(card.positionText(), QStringLiteral("00:00"));
    EXPECT_EQ(card.remainingText(), QStringLiteral("-01:15"));

    player->events.positionChanged(30500);
    EXPECT_EQ(card.positionText(), QStringLiteral("00:30"));
    EXPECT_EQ(card.remainingText(), QStringLiteral("-00:45"));
    EXPECT_EQ(card.sliderValue(), 41);  // 30500 / 75000

    card.pressPlayPause();
    EXPECT_EQ(card.subtitleText(), S().audioPlaying());
    card.pressBack();
    EXPECT_EQ(player->seeks.back(), 15000);  // 30 s back 15: 20 % of 75 s
    card.moveSlider(80);
    EXPECT_EQ(player->seeks.back(), 60000);
    card.pressPlayPause();
    EXPECT_EQ(player->calls.last(), QStringLiteral("pause"));
}

TEST_F(AudioViewTest, ARecordingOfNoLengthShowsZeroOnBothSides)
{
    AudioPlayerWidget card(QStringLiteral("VOICE"), QStringLiteral("vm-1"), 0);
    EXPECT_EQ(card.titleText(), S().audioVoiceMessage());
    repository->requests.front().answer(Result<QString>::success(QStringLiteral("/cache/vm.mp3")));
    EXPECT_EQ(card.positionText(), QStringLiteral("00:00"));
    EXPECT_EQ(card.remainingText(), QStringLiteral("-00:00"));
    card.pressForward();
    EXPECT_TRUE(player->seeks.empty());
}

TEST_F(AudioViewTest, AFailedFetchIsShownInsteadOfAnEmptyPlayer)
{
    AudioPlayerWidget card(QStringLiteral("CALL"), QStringLiteral("call-7"), 42);
    repository->requests.front().answer(Result<QString>::error(S().notNetworkConnect()));
    EXPECT_FALSE(card.isShowingPlayer());
    EXPECT_EQ(card.errorText(), S().notNetworkConnect());
}

// The sheet names whose message it is; a playback that fails leaves the
// player stopped ("00:42" and a play button, not "Playing…"), with the
// reason in its own line under the controls, inside the card, in both
// languages.
TEST_F(AudioViewTest, AFailedPlaybackShowsAStoppedPlayerAndTheReasonUnderTheControls)
{
    struct Case {
        const char* language;
        bool noOutput;
    };
    for (const Case c : {Case{"en", false}, Case{"en", true}, Case{"es", false}, Case{"es", true}}) {
        LanguageScope language(QString::fromLatin1(c.language));
        player->noOutput = c.noOutput;
        AppNavigator navigator;
        navigator.resize(900, 700);
        navigator.show();
        auto* root = new QWidget();
        navigator.push(root);
        AudioPlayerWidget::showSheet(root, QStringLiteral("VOICE"), QStringLiteral("vm-1"), 42,
                                     QStringLiteral("Alice Archer"));
        AudioPlayerWidget* card = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (card = navigator.topView()->findChild<AudioPlayerWidget*>()) != nullptr; }));
        EXPECT_EQ(card->whoText(), QStringLiteral("Alice Archer"));
        repository->requests.back().answer(Result<QString>::success(QStringLiteral("/cache/vm.mp3")));
        DesktopModalOverlay* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (sheet = qobject_cast<DesktopModalOverlay*>(navigator.topView())) != nullptr && sheet->progress() >= 1.0;
        })) << "the sheet does not open";
        card->pressPlayPause();
        if (!c.noOutput) player->events.failed(QStringLiteral("not audio"));

        const QString why = c.noOutput ? S().audioNoOutput() : S().audioCannotPlay();
        EXPECT_TRUE(waitUntil([&] { return card->errorText() == why; }))
            << c.language << ": " << card->errorText().toStdString();
        // What the failure left for the event loop has run: the player has
        // not started after all.
        settle();
        EXPECT_TRUE(card->isShowingPlayer());
        EXPECT_FALSE(card->isPlaying());
        EXPECT_EQ(card->subtitleText(), QStringLiteral("00:42")) << c.language;
        const QRect notice = card->noticeGeometry();
        const QRect controls = card->controlsGeometry();
        EXPECT_FALSE(notice.intersects(controls)) << c.language;
        EXPECT_GE(notice.top(), controls.bottom()) << c.language;
        // All of it inside the card, which the sheet gives the room it needs.
        EXPECT_TRUE(card->rect().contains(notice)) << c.language;
        const int needed = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
        EXPECT_GE(card->height(), needed) << c.language;
        navigator.hide();
    }
}

TEST_F(AudioViewTest, TheSaveViewAsksWhereThenSavesUnderTheChosenName)
{
    QString proposed, filter;
    AudioDownloadWidget::setSaveDialog([&](QWidget*, const QString& title, const QString& path, const QString& f) {
        EXPECT_EQ(title, S().downloadAction());
        proposed = path;
        filter = f;
        return QStringLiteral("/home/dana/Music/Call.MP3");
    });
    auto* view = new AudioDownloadWidget(QStringLiteral("CALL"), QStringLiteral("call-7"));
    view->show();
    ASSERT_TRUE(waitUntil([&] { return !repository->requests.empty(); }));
    AudioDownloadWidget::setSaveDialog({});
    EXPECT_TRUE(proposed.section(QLatin1Char('/'), -1).startsWith(QStringLiteral("Quorvix_audio_")));
    EXPECT_TRUE(filter.contains(QStringLiteral("*.mp3")));
    const AudioRepository::Request& r = repository->requests.front();
    EXPECT_EQ(r.operation, QStringLiteral("getDownloadCall"));
    EXPECT_EQ(r.folder, QStringLiteral("/home/dana/Music"));
    EXPECT_EQ(r.document.name + r.document.extension, QStringLiteral("Call.MP3"));
    EXPECT_TRUE(view->isSaving());
    r.answer(Result<QString>::success(QStringLiteral("/home/dana/Music/Call.MP3")));
    EXPECT_FALSE(view->isSaving());
    delete view;
}

// The save dialog starts in the user's folder, never the program's working
// folder, and next time in the folder last chosen; behind it the view shows
// no empty card.
TEST_F(AudioViewTest, TheSaveDialogStartsInTheUsersFolderOverNoEmptyCard)
{
    DialogFolder::reset();
    QTemporaryDir chosenDir;
    QTemporaryDir workingDir;
    ASSERT_TRUE(chosenDir.isValid() && workingDir.isValid());
    const QString working = QDir::currentPath();
    QDir::setCurrent(workingDir.path());
    QStringList proposed;
    int paintedPixels = -1;
    AudioDownloadWidget* view = nullptr;
    AudioDownloadWidget::setSaveDialog([&](QWidget*, const QString&, const QString& path, const QString&) {
        proposed << QFileInfo(path).absolutePath();
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        paintedPixels = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qAlpha(shot.pixel(x, y)) > 0) ++paintedPixels;
        return proposed.size() == 1 ? chosenDir.filePath(QStringLiteral("Call.mp3")) : QString();
    });
    for (int i = 0; i < 2; ++i) {
        view = new AudioDownloadWidget(QStringLiteral("CALL"), QStringLiteral("call-8"));
        view->setAttribute(Qt::WA_TranslucentBackground);
        view->resize(300, 160);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return proposed.size() == i + 1; }));
        EXPECT_EQ(paintedPixels, 0) << "an empty card behind the dialog";
        delete view;
    }
    AudioDownloadWidget::setSaveDialog({});
    QDir::setCurrent(working);
    DialogFolder::reset();
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    EXPECT_EQ(proposed.first(), QFileInfo(downloads).isDir() ? downloads : QDir::homePath());
    EXPECT_NE(proposed.first(), workingDir.path());
    EXPECT_EQ(proposed.last(), chosenDir.path()) << "the folder chosen last";
}

// The view opened as the pages open it: a cancelled dialog closes it, and
// it has saved nothing by the time it is gone.
TEST_F(AudioViewTest, ACancelledDialogSavesNothing)
{
    int dialogs = 0;
    AudioDownloadWidget::setSaveDialog([&](QWidget*, const QString&, const QString&, const QString&) {
        ++dialogs;
        return QString();
    });
    AppNavigator navigator;
    navigator.resize(900, 700);
    navigator.show();
    auto* root = new QWidget();
    navigator.push(root);
    AudioDownloadWidget::showSheet(root, QStringLiteral("VOICE"), QStringLiteral("vm-1"));
    QPointer<AudioDownloadWidget> view;
    ASSERT_TRUE(waitUntil([&] {
        return navigator.topView() && (view = navigator.topView()->findChild<AudioDownloadWidget*>()) != nullptr;
    }));
    ASSERT_TRUE(waitUntil([&] { return dialogs == 1; }));
    EXPECT_TRUE(waitUntil([&] { return view.isNull(); })) << "the view stays open";
    AudioDownloadWidget::setSaveDialog({});
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(repository->requests.empty());
    EXPECT_EQ(navigator.top(), root);
}

} // namespace
