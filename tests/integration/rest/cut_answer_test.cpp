// Answers whose body does not arrive whole: the connection closes before the
// announced length or before the last chunk, or Qt's own guard stops the
// decompression of a compressed answer. Qt reports each with status 200 and
// an error; none may pass for a complete answer, and no part of a document
// may be saved.
#include "data/api/fax_api_impl.h"
#include "download_home_fixture.h"
#include "res/strings/custom_localizations_delegate.h"

#include <QFileInfo>

namespace {

class CutAnswerTest : public DownloadHomeFixture {
protected:
    struct Case {
        const char* name;
        Answer answer;
    };
    // Each answer the server ends before its body is whole.
    static std::vector<Case> cutAnswers(const QByteArray& type)
    {
        // Far more than Qt inflates before it gives up on an answer.
        const QByteArray deflated = qCompress(QByteArray(40 << 20, ' '), 9).mid(4);
        return {
            {"closed before the announced length", Answer{200, {{"Content-Type", type}, {"Content-Length", "100000"}},
                                                          QByteArray(10, 'x')}},
            {"closed before the last chunk",
             Answer{200, {{"Content-Type", type}, {"Transfer-Encoding", "chunked"}}, "a\r\n0123456789\r\n"}},
            {"a compressed answer whose decompression Qt stops",
             Answer{200,
                    {{"Content-Type", type},
                     {"Content-Encoding", "deflate"},
                     {"Content-Length", QByteArray::number(deflated.size())}},
                    deflated}},
        };
    }

    static QString cutShort() { return CustomLocalizationsDelegate::stringsBase->answerCutShort(); }
};

// Before: each was answered as a complete 200, its few bytes taken as the
// whole answer.
TEST_F(CutAnswerTest, AnAnswerCutShortFails)
{
    for (const Case& c : cutAnswers("application/json")) {
        SCOPED_TRACE(c.name);
        answer = [&](const Request&) { return c.answer; };
        logger->reports.clear();
        auto [response, error] =
            run<HttpResponse>([&](auto ok, auto fail) { network->get(ApiRoute("/api/conversation"), ok, fail); });
        ASSERT_TRUE(error) << "taken as complete: " << response->rawBody.size() << " bytes";
        EXPECT_EQ(error->describe().toStdString(), cutShort().toStdString());
        ASSERT_EQ(logger->reports.size(), 1);
        EXPECT_EQ(logger->reports[0].toStdString(), ("<- EXCEPTION: " + cutShort() + " (/api/conversation)").toStdString());
    }
}

// Before: the fax was saved with the bytes that had arrived.
TEST_F(CutAnswerTest, ADownloadCutShortFailsAndLeavesNoFile)
{
    FaxApiImpl faxes(network, baseApi);
    const DocumentModel document{QStringLiteral("fax"), QStringLiteral(".pdf")};
    for (const Case& c : cutAnswers("application/pdf")) {
        SCOPED_TRACE(c.name);
        answer = [&](const Request&) { return c.answer; };
        auto [path, error] =
            run<QString>([&](auto ok, auto fail) { faxes.getFaxDocument(QStringLiteral("f1"), document, ok, fail); });
        ASSERT_TRUE(error) << "saved: " << path->toStdString();
        EXPECT_EQ(error->describe().toStdString(), cutShort().toStdString());
        EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    }
}

// A document goes to disk as it arrives: before, it was held in memory until
// complete (up to 256 MiB). Everything sent so far is on disk while the rest
// is on its way, and a cut there leaves no file.
TEST_F(CutAnswerTest, ADocumentIsWrittenAsItArrivesAndACutLeavesNoFile)
{
    FaxApiImpl faxes(network, baseApi);
    constexpr qint64 kSent = qint64(6) << 20;
    const QByteArray head = "%PDF-1.4 ";
    answer = [&](const Request&) {
        return Answer{200,
                      {{"Content-Type", "application/pdf"}, {"Content-Length", QByteArray::number(2 * kSent)}},
                      head,
                      kSent - head.size(),
                      true};
    };
    std::optional<QString> path;
    std::optional<AppError> error;
    faxes.getFaxDocument(
        QStringLiteral("f1"), DocumentModel{QStringLiteral("fax"), QStringLiteral(".pdf")},
        [&](const QString& p) { path = p; }, [&](const AppError& e) { error = e; });
    const auto onDisk = [this] {
        qint64 bytes = 0;
        for (const QString& file : files()) bytes += QFileInfo(file).size();
        return bytes;
    };
    ASSERT_TRUE(waitUntil([&] { return onDisk() >= kSent || path || error; }, scaledMs(30000)))
        << "held in memory: " << onDisk() << " bytes on disk";
    ASSERT_FALSE(path || error) << "the answer is not complete yet";
    EXPECT_EQ(onDisk(), kSent);

    service.reset();  // the connection closes halfway
    ASSERT_TRUE(waitUntil([&] { return path || error; }, scaledMs(30000)));
    ASSERT_TRUE(error) << "saved: " << path->toStdString();
    EXPECT_EQ(error->describe().toStdString(), cutShort().toStdString());
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

// Qt marks error statuses as errors too: their bodies still reach the
// answer's handling, whole.
TEST_F(CutAnswerTest, AnErrorStatusStillBringsItsBody)
{
    for (const int status : {401, 404, 500, 503}) {
        SCOPED_TRACE(status);
        answer = [&](const Request&) {
            return Answer{status, {{"Content-Type", "application/json"}}, R"({"message":"no"})"};
        };
        auto [response, error] =
            run<HttpResponse>([&](auto ok, auto fail) { network->get(ApiRoute("/api/conversation"), ok, fail); });
        ASSERT_TRUE(response) << error->describe().toStdString();
        EXPECT_EQ(response->statusCode, status);
        EXPECT_EQ(response->body, QStringLiteral(R"({"message":"no"})"));
    }
}

// A document's bytes are kept once: before, every download was also held a
// second time as text (twice its size again), which nothing read.
TEST_F(CutAnswerTest, ADocumentIsKeptAsItsBytesOnly)
{
    const QByteArray pdf = "%PDF-1.4 " + QByteArray(4096, 'p');
    answer = [&](const Request&) { return Answer{200, {{"Content-Type", "application/pdf"}}, pdf}; };
    RequestOptions options;
    options.document = true;
    auto [response, error] = run<HttpResponse>(
        [&](auto ok, auto fail) { network->get(ApiRoute("/api/faxes/f1/document"), ok, fail, options); });
    ASSERT_TRUE(response) << error->describe().toStdString();
    EXPECT_EQ(response->rawBody, pdf);
    EXPECT_TRUE(response->body.isEmpty());
}

} // namespace
