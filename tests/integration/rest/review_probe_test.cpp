#include "data/api/fax_api_impl.h"
#include "loopback_service_fixture.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/document_util.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class ReviewProbe : public LoopbackServiceFixture {
protected:
    void SetUp() override
    {
        LoopbackServiceFixture::SetUp();
        savedHome = qgetenv("HOME");
        qputenv("HOME", dataHome.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("HOME", savedHome); }
    QTemporaryDir dataHome;
    QByteArray savedHome;
};

TEST_F(ReviewProbe, TruncatedDownloadIsSaved)
{
    FaxApiImpl faxes(network, baseApi);
    const DocumentModel document{QStringLiteral("fax"), QStringLiteral(".pdf")};
    answer = [&](const Request&) {
        return Answer{200, {{"Content-Type", "application/pdf"}, {"Content-Length", "100000"}}, QByteArray(10, 'x')};
    };
    auto [path, error] =
        run<QString>([&](auto ok, auto fail) { faxes.getFaxDocument(QStringLiteral("f1"), document, ok, fail); });
    if (path) ADD_FAILURE() << "truncated download saved: " << path->toStdString() << " size " << QFileInfo(*path).size();
    if (error) std::cerr << "error: " << error->describe().toStdString() << "\n";
}

TEST_F(ReviewProbe, CompressedAnswerCountsDecompressedBytes)
{
    const QByteArray plain(40 << 20, ' ');
    const QByteArray deflated = qCompress(plain, 9).mid(4);
    std::cerr << "compressed " << deflated.size() << "\n";
    answer = [&](const Request& r) {
        std::cerr << "accept-encoding: " << r.headers.value("accept-encoding").toStdString() << "\n";
        return Answer{200, {{"Content-Type", "application/json"}, {"Content-Encoding", "deflate"},
                            {"Content-Length", QByteArray::number(deflated.size())}}, deflated};
    };
    auto [response, error] =
        run<HttpResponse>([&](auto ok, auto fail) { network->get(ApiRoute("/api/conversation"), ok, fail); });
    if (response) ADD_FAILURE() << "answer accepted, status " << response->statusCode << " bytes " << response->rawBody.size();
    if (error) std::cerr << "error: " << error->describe().toStdString() << "\n";
}

TEST_F(ReviewProbe, CompressedDocumentBomb)
{
    FaxApiImpl faxes(network, baseApi);
    const DocumentModel document{QStringLiteral("fax2"), QStringLiteral(".pdf")};
    const QByteArray plain(20 << 20, 'a');
    const QByteArray deflated = qCompress(plain, 9).mid(4);
    answer = [&](const Request&) {
        return Answer{200, {{"Content-Type", "application/pdf"}, {"Content-Encoding", "deflate"},
                            {"Content-Length", QByteArray::number(deflated.size())}}, deflated};
    };
    auto [path, error] =
        run<QString>([&](auto ok, auto fail) { faxes.getFaxDocument(QStringLiteral("f1"), document, ok, fail); });
    if (path) ADD_FAILURE() << "saved: " << path->toStdString() << " size " << QFileInfo(*path).size();
    if (error) std::cerr << "error: " << error->describe().toStdString() << "\n";
}

} // namespace

#include <QNetworkAccessManager>
#include <QNetworkReply>
namespace {
TEST_F(ReviewProbe, RawErrors)
{
    for (int mode = 0; mode < 2; ++mode) {
        const QByteArray deflated = qCompress(QByteArray(20 << 20, 'a'), 9).mid(4);
        answer = [&](const Request&) {
            if (mode == 0)
                return Answer{200, {{"Content-Type", "application/pdf"}, {"Content-Length", "100000"}}, QByteArray(10, 'x')};
            return Answer{200, {{"Content-Type", "application/pdf"}, {"Content-Encoding", "deflate"},
                                {"Content-Length", QByteArray::number(deflated.size())}}, deflated};
        };
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(service->origin() + "/x"));
        req.setSslConfiguration(LoopbackHttpsTrust::shared().client);
        QNetworkReply* r = nam.get(req);
        waitUntil([&] { return r->isFinished(); }, 20000);
        std::cerr << "mode " << mode << " status " << r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                  << " error " << int(r->error()) << " " << r->errorString().toStdString() << "\n";
        delete r;
    }
}
} // namespace

namespace {
TEST_F(ReviewProbe, ChainSameOriginThenElsewhere)
{
    const LoopbackHttpsTrust& trust = LoopbackHttpsTrust::shared();
    LoopbackHttpsServer other(QHostAddress(QStringLiteral("127.0.0.2")), trust.certificate, trust.key,
                              [](const Request&) { return Answer{200, {{"Content-Type", "application/json"}}, "{}"}; });
    answer = [&](const Request& r) {
        if (r.target.startsWith("/hop"))
            return Answer{302, {{"Location", (other.origin() + "/x").toUtf8()}, {"Content-Length", "0"}}, {}};
        return Answer{307, {{"Location", "/hop"}, {"Content-Length", "0"}}, {}};
    };
    auto [response, error] =
        run<HttpResponse>([&](auto ok, auto fail) { network->postWithEncode(ApiRoute("/api/x"), "{\"p\":\"secret\"}", ok, fail); });
    EXPECT_EQ(other.connections(), 0);
    EXPECT_TRUE(error);
    EXPECT_EQ(service->requests().size(), 2);
    if (service->requests().size() == 2) std::cerr << "second: " << service->requests()[1].method.toStdString() << " body " << service->requests()[1].body.toStdString() << "\n";
}
} // namespace
