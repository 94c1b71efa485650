#include "data/api/call_api_impl.h"
#include "data/api/fax_api_impl.h"
#include "download_home_fixture.h"
#include "res/strings/custom_localizations_delegate.h"

namespace {

constexpr qint64 kMiB = 1 << 20;

// Answers and downloads held to their limits. Downloads go to a home folder
// of the test's own.
class AnswerLimitsTest : public DownloadHomeFixture {
protected:
    // `length` bytes of filler after a head announcing `announced` bytes
    // (none: no length, the end of the connection ends the answer); the
    // connection stays open when `hold`.
    static Answer filler(qint64 length, std::optional<qint64> announced, bool hold)
    {
        Answer a{200, {{"Content-Type", "application/octet-stream"}}, {}};
        if (announced) a.headers.append({"Content-Length", QByteArray::number(*announced)});
        a.filler = length;
        a.hold = hold;
        return a;
    }

    static const StringsBase& S() { return *CustomLocalizationsDelegate::stringsBase; }
};

TEST_F(AnswerLimitsTest, AnAnswerPastItsLimitIsCutOffAsItArrives)
{
    const qint64 limit = NetworkHandler::kMaxAnswerBytes;
    struct Case {
        const char* name;
        Answer answer;
        bool read;
    };
    // A held connection never ends by itself: only a reply cut off by the
    // client fails before the test gives up.
    const Case cases[] = {
        {"streamed past the limit without a length", filler(limit + kMiB, std::nullopt, true), false},
        {"announcing one byte more than the limit", filler(kMiB, limit + 1, true), false},
        {"announcing the limit, sending more", filler(limit + kMiB, limit, true), true},
        {"exactly the limit", filler(limit, limit, false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = [&](const Request&) { return c.answer; };
        logger->reports.clear();
        auto [response, error] =
            run<HttpResponse>([&](auto ok, auto fail) { network->get(ApiRoute("/api/conversation"), ok, fail); });
        if (c.read) {
            ASSERT_TRUE(response) << error->describe().toStdString();
            EXPECT_EQ(response->rawBody.size(), limit);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->describe().toStdString(), S().answerTooLarge().toStdString());
            ASSERT_EQ(logger->reports.size(), 1);
            EXPECT_EQ(logger->reports[0].toStdString(),
                      ("<- EXCEPTION: " + S().answerTooLarge() + " (/api/conversation)").toStdString());
        }
    }
}

TEST_F(AnswerLimitsTest, ADownloadPastItsLimitFailsAndLeavesNoFile)
{
    const qint64 limit = NetworkHandler::kMaxDocumentBytes;
    FaxApiImpl faxes(network, baseApi);
    const DocumentModel document{QStringLiteral("fax"), QStringLiteral(".pdf")};
    struct Case {
        const char* name;
        Answer answer;
    };
    const Case cases[] = {
        {"announcing more than the limit", filler(kMiB, limit + 1, true)},
        {"streamed past the limit without a length", filler(limit + kMiB, std::nullopt, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = [&](const Request&) { return c.answer; };
        auto [path, error] = run<QString>(
            [&](auto ok, auto fail) { faxes.getFaxDocument(QStringLiteral("f1"), document, ok, fail); });
        ASSERT_TRUE(error) << path->toStdString();
        EXPECT_EQ(error->describe().toStdString(), S().downloadTooLarge().toStdString());
        EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    }
}

TEST_F(AnswerLimitsTest, ADownloadMayBeFarLargerThanAnAnswer)
{
    const qint64 size = NetworkHandler::kMaxAnswerBytes + 8 * kMiB;
    answer = [&](const Request&) { return filler(size, std::nullopt, false); };
    CallApiImpl calls(network, baseApi, service->origin(), service->origin());
    auto [path, error] = run<QString>([&](auto ok, auto fail) {
        calls.getCallAudio(QStringLiteral("c1"), DocumentModel{QStringLiteral("call"), QStringLiteral(".mp3")}, ok,
                           fail, QString());
    });
    ASSERT_TRUE(path) << error->describe().toStdString();
    EXPECT_EQ(QFileInfo(*path).size(), size);
    EXPECT_EQ(files(), QStringList{*path}) << files().join(' ').toStdString();
}

} // namespace
