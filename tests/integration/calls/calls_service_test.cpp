#include "integration/rest/service_fixture.h"
#include "unit/calls/call_fakes.h"

#include "data/api/call_api_impl.h"
#include "data/api/voice_mail_api_impl.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao_impl.h"
#include "data/repositories_impl/call_repository_ls_impl.h"
#include "domain/exceptions/server_exception.h"
#include "support/fakes/fake_preferences.h"
#include "support/test_conditions.h"
#include "ui/base/audio/qt_audio_player.h"
#include "utils/document_util.h"

#include <QDir>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

const QString kAcme = QStringLiteral("7d0b1f3e-0c55-4c1e-9a43-2b7a1f0f5a01");
const QString kWest = QStringLiteral("a3c2e0d4-4b9a-4f5e-8f1d-6c3b2a1e0f02");
constexpr int kAcmeCalls = 75;       // fixture_calls.json: 5 written out and 70 generated
constexpr int kAcmeVoiceMails = 35;  // 3 and 32
const QString kRecordedCall = QStringLiteral("a1000000-0000-4000-8000-000000000001");
const QString kPlainCall = QStringLiteral("a1000000-0000-4000-8000-000000000002");
const QString kVoiceMail = QStringLiteral("v1000000-0000-4000-8000-000000000001");

QByteArray serviceAudio(const char* name)
{
    QFile f(QStringLiteral(QUORVIX_SERVICE_AUDIO "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A mobile number no other test run uses.
QString freshMobile()
{
    return QStringLiteral("+1786%1").arg(QRandomGenerator::global()->bounded(1000000, 9999999));
}

class CallsServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        calls = std::make_shared<CallApiImpl>(network, baseApi, settings.callsBaseUrl, settings.conversationsBaseUrl);
        voiceMails = std::make_shared<VoiceMailApiImpl>(network, baseApi);
        login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    }

    template <class T, class Call>
    T ok(Call call)
    {
        auto out = run<T>(call);
        EXPECT_TRUE(out.value) << (out.error ? out.error->describe().toStdString() : "no answer");
        return out.value.value_or(T());
    }
    template <class T, class Call>
    const ServerException* refused(Call call, std::optional<AppError>& keep)
    {
        auto out = run<T>(call);
        EXPECT_TRUE(out.error);
        keep = out.error;
        return keep ? keep->as<ServerException>() : nullptr;
    }

    QList<std::optional<Call>> callPage(const QString& domain, int page, const QString& terms = QString())
    {
        return ok<QList<std::optional<Call>>>(
            [&](auto done, auto fail) { calls->getCalls(domain, page, 30, terms, done, fail); });
    }

    std::shared_ptr<CallApiImpl> calls;
    std::shared_ptr<VoiceMailApiImpl> voiceMails;
    LoginModel login;
};

TEST_F(CallsServiceTest, TheCallHistoryComesInPagesOfThirtyFromTheCallsGateway)
{
    QList<std::optional<Call>> all;
    for (int page = 1; page <= 3; ++page) all += callPage(kAcme, page);
    ASSERT_EQ(all.size(), kAcmeCalls);
    EXPECT_TRUE(callPage(kAcme, 4).isEmpty());

    // The fifth entry has no start: an empty entry in its place.
    EXPECT_FALSE(all[4].has_value());
    ASSERT_TRUE(all[0].has_value());
    const Call& first = *all[0];
    EXPECT_EQ(first.xmlCdrUuid, kRecordedCall);
    EXPECT_EQ(first.contact->displayName(), QStringLiteral("Alice Archer"));
    EXPECT_EQ(first.extension->description, QStringLiteral("ext"));
    EXPECT_EQ(first.duration, 120);
    EXPECT_EQ(first.startStamp, QDateTime(QDate(2024, 5, 2), QTime(15, 4, 5), Qt::UTC).toLocalTime());
    EXPECT_EQ(all[1]->duration, 42);  // sent as a number
    EXPECT_TRUE(all[2]->callBlock->callBlockEnabled);
    EXPECT_EQ(all[3]->referencePhoneNumber(), QStringLiteral("6465550177"));  // a cellular call

    const QJsonArray sent = requestsWith(kAcme);
    bool seen = false;
    for (const QJsonValue& r : sent) {
        const QJsonObject o = r.toObject();
        if (o.value("raw_path").toString() == QStringLiteral("/calls/api/calls/domain/") + kAcme &&
            o.value("raw_query").toString() == QStringLiteral("page=2&limit=30&terms="))
            seen = true;
    }
    EXPECT_TRUE(seen);
}

TEST_F(CallsServiceTest, SearchTextReachesTheServiceWhole)
{
    struct Case {
        QString terms;
        int count;
    };
    for (const Case& c : {Case{QStringLiteral("alice"), 1}, Case{QStringLiteral("Caller 00"), 9},
                          Case{QStringLiteral("a&terms=b"), 0}, Case{QStringLiteral("2125550143"), 1}}) {
        EXPECT_EQ(callPage(kAcme, 1, c.terms).size(), c.count) << c.terms.toStdString();
    }
    std::optional<AppError> error;
    const ServerException* e = refused<QList<std::optional<Call>>>(
        [&](auto done, auto fail) { calls->getCalls(QStringLiteral("c9e8d7f6-1a2b-4c3d-9e8f-7a6b5c4d3e03"), 1, 30, {}, done, fail); },
        error);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), 403);
}

TEST_F(CallsServiceTest, VoiceMailsComeInPagesOfThirty)
{
    const auto page = [&](int p) {
        return ok<QList<std::optional<VoiceMailModel>>>(
            [&](auto done, auto fail) { voiceMails->getVoiceMails(kAcme, p, 30, QString(), done, fail); });
    };
    const QList<std::optional<VoiceMailModel>> first = page(1);
    ASSERT_EQ(first.size(), 30);
    EXPECT_EQ(first[0]->messageLength, 5.0);
    EXPECT_EQ(first[0]->voicemail->voicemailDescription, QStringLiteral("Dana's box"));
    EXPECT_EQ(first[1]->messageLength, 35.5);
    EXPECT_FALSE(first[2].has_value());  // no creation time
    EXPECT_EQ(page(2).size(), kAcmeVoiceMails - 30);
}

TEST_F(CallsServiceTest, VerificationAnswers200ForASentCodeAnd208ForAVerifiedNumber)
{
    using Map = QVariantMap;
    const QString mobile = freshMobile();
    EXPECT_EQ(ok<Map>([&](auto done, auto fail) { calls->sendNumberVerification(mobile, done, fail); }),
              (Map{{"result", true}, {"verification", false}}));
    EXPECT_EQ(ok<Map>([&](auto done, auto fail) { calls->sendNumberVerification(QStringLiteral("+13055550111"), done, fail); }),
              (Map{{"result", true}, {"verification", true}}));

    std::optional<AppError> error;
    const ServerException* wrong = refused<bool>(
        [&](auto done, auto fail) { calls->verifyPhoneNumber(mobile, QStringLiteral("000000"), done, fail); }, error);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->code(), 400);
    EXPECT_TRUE(ok<bool>([&](auto done, auto fail) { calls->verifyPhoneNumber(mobile, QStringLiteral("246810"), done, fail); }));
    // Verified now: no code is sent again.
    EXPECT_EQ(ok<Map>([&](auto done, auto fail) { calls->sendNumberVerification(mobile, done, fail); }),
              (Map{{"result", true}, {"verification", true}}));
}

TEST_F(CallsServiceTest, ARecordingSavedAfterATokenRefreshStillLandsInTheChosenFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    controlCall("POST", ApiRoute("/_test/tokens/expire"), {{QStringLiteral("token"), login.token.token}});
    const QString path = ok<QString>([&](auto done, auto fail) {
        calls->getCallAudio(kRecordedCall, {QStringLiteral("Call"), QStringLiteral(".MP3")}, done, fail, folder.path());
    });
    EXPECT_EQ(refreshCount(login.token.token), 1);
    EXPECT_EQ(path, folder.filePath(QStringLiteral("Call.MP3")));
    EXPECT_EQ(fileBytes(path), serviceAudio("recording.mp3"));

    // Saved again: the first file stays, the second takes the next name.
    const QString second = ok<QString>([&](auto done, auto fail) {
        calls->getCallAudio(kRecordedCall, {QStringLiteral("Call"), QStringLiteral(".MP3")}, done, fail, folder.path());
    });
    EXPECT_EQ(second, folder.filePath(QStringLiteral("Call (2).MP3")));

    const QString voice = ok<QString>([&](auto done, auto fail) {
        voiceMails->getVoiceMailAudio(kVoiceMail, {QStringLiteral("Box"), QStringLiteral(".mp3")}, done, fail, folder.path());
    });
    EXPECT_EQ(fileBytes(voice), serviceAudio("voicemail.mp3"));

    std::optional<AppError> error;
    const ServerException* none = refused<QString>(
        [&](auto done, auto fail) { calls->getCallAudio(kPlainCall, {QStringLiteral("x"), QStringLiteral(".mp3")}, done, fail, folder.path()); },
        error);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->code(), 404);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x.mp3"))));
}

TEST_F(CallsServiceTest, NumbersOfTheDomainAndOfTheUser)
{
    const QList<Extension> extensions =
        ok<QList<Extension>>([&](auto done, auto fail) { calls->getExtensionsByDomain(kAcme, done, fail); });
    ASSERT_EQ(extensions.size(), 4);
    EXPECT_EQ(extensions[0].toString(), QStringLiteral("1001 - Dana Demo"));
    EXPECT_EQ(extensions[2].toString(), QStringLiteral("1003 - 1003"));

    const QList<Destination> business =
        ok<QList<Destination>>([&](auto done, auto fail) { calls->getDestinations(kAcme, QStringLiteral("1"), done, fail); });
    ASSERT_EQ(business.size(), 2);
    EXPECT_EQ(business[0].domain->msgSize, 480);
    EXPECT_EQ(business[1].domain->msgSize, 256);

    const auto favorite = [&](const QString& domain) {
        return ok<std::optional<Destination>>([&](auto done, auto fail) { calls->getFavoriteDestination(domain, done, fail); });
    };
    EXPECT_EQ(favorite(kAcme)->destinationNumber, QStringLiteral("3055550100"));
    EXPECT_EQ(favorite(kWest), std::nullopt);  // the service answers null

    EXPECT_EQ(ok<QList<Destination>>([&](auto done, auto fail) { calls->getDestinationsByUserId(QStringLiteral("101"), done, fail); }).size(), 1);

    Destination forwarded = business[1];
    forwarded.destinationForwardingStatus = QStringLiteral("0");
    EXPECT_TRUE(ok<bool>([&](auto done, auto fail) { calls->updateDestination(forwarded, done, fail); }));

    EXPECT_EQ(ok<std::optional<QString>>([&](auto done, auto fail) { calls->getQuorvixCallerNumber(done, fail); }),
              QStringLiteral("+13055550000"));
}

TEST_F(CallsServiceTest, BlockingReportsAndCellularCalls)
{
    EXPECT_TRUE(ok<bool>([&](auto done, auto fail) { calls->blockNumber(QStringLiteral("9005550100"), QStringLiteral("test"), done, fail); }));
    std::optional<AppError> error;
    const ServerException* unknown = refused<bool>(
        [&](auto done, auto fail) { calls->unblockNumber(QStringLiteral("no-such-block"), done, fail); }, error);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->code(), 404);

    const QDateTime from(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime to(QDate(2024, 3, 12), QTime(23, 59, 59));
    const QList<CallReportExtensionModel> rows = ok<QList<CallReportExtensionModel>>(
        [&](auto done, auto fail) { calls->getReportCallExtension(from, to, done, fail); });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].extensionInfo(), QStringLiteral("1001-Dana Demo"));
    EXPECT_EQ(rows[0].inbound, 7);
    const ReportTotalModel totals =
        ok<ReportTotalModel>([&](auto done, auto fail) { calls->getReportTotal(from, to, done, fail); });
    EXPECT_EQ(totals.averageTalk, 95.5);
    bool extensionsQuery = false, totalsQuery = false;
    for (const QJsonValue& r : requestsWith(QStringLiteral("2024-3-5")))
        extensionsQuery |= r.toObject().value("raw_query").toString().startsWith(QStringLiteral("fromDate=2024-3-5&toDate=2024-3-12&page=1&limit=500"));
    for (const QJsonValue& r : requestsWith(QStringLiteral("2024-03-12 23:59:59")))
        totalsQuery |= r.toObject().value("raw_path").toString().endsWith(QStringLiteral("/reports/totals"));
    EXPECT_TRUE(extensionsQuery);
    EXPECT_TRUE(totalsQuery);

    EXPECT_TRUE(ok<bool>([&](auto done, auto fail) {
        calls->disaCall(QStringLiteral("+13055550111"), QStringLiteral("2125550142"), QStringLiteral("3055550100"), done, fail);
    }));
    const ServerException* incomplete = refused<bool>(
        [&](auto done, auto fail) { calls->disaCall(QString(), QStringLiteral("2125550142"), QStringLiteral("3055550100"), done, fail); },
        error);
    ASSERT_TRUE(incomplete);
    EXPECT_EQ(incomplete->code(), 400);
}

// The repository with the real clients, the real cache and the service.
class CallsRepositoryServiceTest : public CallsServiceTest {
protected:
    void SetUp() override
    {
        CallsServiceTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        dao = std::make_shared<CallDaoImpl>(std::make_shared<BaseDAOImpl>(dir.path()), std::make_shared<FakePreferences>());
        userDao->domain = kAcme;
        repo = std::make_shared<CallRepositoryLSImpl>(calls, logger, userDao, dao, voiceMails, networkStatus,
                                                      [this] { return access; });
    }

    Result<QString> play(const QString& id)
    {
        std::optional<Result<QString>> out;
        repo->getAudioCall(id, {id + QStringLiteral("_") + QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral(".mp3")},
                           [&](Result<QString> r) { out = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out.value_or(Result<QString>::error(QStringLiteral("no answer")));
    }
    int streamRequests() { return requestsWith(kRecordedCall).size(); }

    QTemporaryDir dir;
    std::shared_ptr<CallDaoImpl> dao;
    std::shared_ptr<CallsUserDao> userDao = std::make_shared<CallsUserDao>();
    std::shared_ptr<FakeNetworkStatusHandler> networkStatus = std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::wifi);
    std::shared_ptr<FakeAccessManager> access =
        std::make_shared<FakeAccessManager>(FakeAccessManager::Flags{.texting = false, .fax = false});
    std::shared_ptr<CallRepositoryLSImpl> repo;
};

TEST_F(CallsRepositoryServiceTest, ARecordingWhoseFileWasDeletedIsFetchedAgain)
{
    const int before = streamRequests();
    const Result<QString> first = play(kRecordedCall);
    ASSERT_TRUE(first.isSuccess()) << first.getError().describe().toStdString();
    EXPECT_TRUE(first.value().startsWith(DocumentUtil::downloadDirectory()));
    EXPECT_EQ(fileBytes(first.value()), serviceAudio("recording.mp3"));
    EXPECT_EQ(streamRequests(), before + 1);

    EXPECT_EQ(play(kRecordedCall).value(), first.value());  // played again: no request
    EXPECT_EQ(streamRequests(), before + 1);

    ASSERT_TRUE(QFile::remove(first.value()));
    const Result<QString> again = play(kRecordedCall);
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(streamRequests(), before + 2);
    EXPECT_EQ(fileBytes(again.value()), serviceAudio("recording.mp3"));
    EXPECT_EQ(dao->getFileUri(kRecordedCall), again.value());
    QFile::remove(again.value());
}

TEST_F(CallsRepositoryServiceTest, TheCallListPagesFromTheServiceAndIsThereOffline)
{
    std::optional<Result<CallRepository::CallList>> out;
    const auto load = [&](bool more) {
        out.reset();
        repo->getCalls(QString(), [&](Result<CallRepository::CallList> r) { out = std::move(r); }, more);
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out->isSuccess() ? out->value().size() : -1;
    };
    EXPECT_EQ(load(false), 30);
    EXPECT_EQ(load(true), 60);
    EXPECT_EQ(load(true), kAcmeCalls);  // with the empty entry of page 1
    EXPECT_EQ(repo->callPage(), 3);

    networkStatus->platformStatus = NetworkStatus::none;
    repo->cleanCache();
    // The whole list is cached, without its empty entry.
    ASSERT_TRUE(waitUntil([&] {
        std::optional<QList<Call>> cached;
        dao->getCalls(3, 30, QString(), [&](QList<Call> c) { cached = c; }, [](const AppError&) {});
        waitUntil([&] { return cached.has_value(); });
        return cached && cached->size() == kAcmeCalls - 61;
    }));
    EXPECT_EQ(load(false), 30);
    EXPECT_EQ(load(true), 60);
    EXPECT_EQ(load(true), kAcmeCalls - 1);
}

} // namespace

namespace {

// The platform player on the service's real recording.
TEST(QtAudioPlayerTest, LoadsARecordingAndReportsItsDuration)
{
    QtAudioPlayer player;
    std::optional<qint64> duration;
    QStringList failures;
    PlatformAudioPlayer::Events events;
    events.durationChanged = [&](qint64 ms) {
        if (ms > 0) duration = ms;
    };
    events.failed = [&](const QString& reason) { failures << reason; };
    player.setEvents(events);
    player.setSource(QStringLiteral(QUORVIX_SERVICE_AUDIO "/recording.mp3"));
    ASSERT_TRUE(waitUntil([&] { return duration.has_value() || !failures.isEmpty(); }));
    ASSERT_TRUE(duration) << failures.join(QStringLiteral("; ")).toStdString();
    EXPECT_NEAR(static_cast<double>(*duration), 3000.0, 150.0);
}

TEST(QtAudioPlayerTest, PlayingWithoutAnAudioOutputIsReported)
{
    // The test script's private runtime folder has no sound server.
    QUORVIX_NEEDS(QMediaDevices::audioOutputs().isEmpty(), "this machine has an audio output");
    QtAudioPlayer player;
    QStringList failures;
    PlatformAudioPlayer::Events events;
    events.failed = [&](const QString& reason) { failures << reason; };
    player.setEvents(events);
    player.setSource(QStringLiteral(QUORVIX_SERVICE_AUDIO "/recording.mp3"));
    player.resume();
    EXPECT_EQ(failures, QStringList{"no audio output device"});

    // A listener of its own for it: the card says it cannot play, rather
    // than a generic failure.
    int noOutput = 0;
    events.noOutput = [&] { ++noOutput; };
    player.setEvents(events);
    failures.clear();
    player.resume();
    EXPECT_EQ(noOutput, 1);
    EXPECT_TRUE(failures.isEmpty());
}

TEST(QtAudioPlayerTest, AFileThatIsNotAudioIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.mp3"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html>Not Found</html>");
    f.close();
    QtAudioPlayer player;
    QStringList failures;
    PlatformAudioPlayer::Events events;
    events.failed = [&](const QString& reason) { failures << reason; };
    player.setEvents(events);
    player.setSource(path);
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_NE(failures.first(), QStringLiteral("no audio output device"));
}

} // namespace
