#include "fax_billing_fixture.h"

#include "domain/exceptions/server_exception.h"
#include "support/current_strings.h"

#include <QFileInfo>

namespace {

using FaxTest = FaxBillingFixture;

const char* kSentAndDone = "0e5f9a10-0000-4000-9000-000000000002";
const char* kStillSending = "0e5f9a10-0000-4000-9000-000000000001";

QStringList recipients(const QList<FaxModel>& faxes)
{
    QStringList out;
    for (const FaxModel& f : faxes) out << f.recipientName.value_or(QString());
    return out;
}

TEST_F(FaxTest, PagesOfFifteenAndASearchThatArrivesAsOneValue)
{
    signInDemo();
    auto page1 = run<QList<FaxModel>>([&](auto ok, auto fail) { faxApi->getFaxList(true, domain, 1, 50, QString(), ok, fail); });
    ASSERT_TRUE(page1.value) << page1.error->describe().toStdString();
    ASSERT_EQ(page1.value->size(), 15);
    EXPECT_EQ(page1.value->front().faxFileUuid, QLatin1String(kStillSending));
    ASSERT_TRUE(page1.value->front().status);
    EXPECT_EQ(page1.value->front().status->id, 1);
    auto page2 = run<QList<FaxModel>>([&](auto ok, auto fail) { faxApi->getFaxList(true, domain, 2, 15, QString(), ok, fail); });
    ASSERT_TRUE(page2.value);
    EXPECT_EQ(page2.value->size(), 5);
    auto received = run<QList<FaxModel>>([&](auto ok, auto fail) { faxApi->getFaxList(false, domain, 1, 15, QString(), ok, fail); });
    ASSERT_TRUE(received.value);
    EXPECT_EQ(received.value->size(), 6);
    EXPECT_EQ(received.value->at(2).faxCallerIdName, std::nullopt);

    const QString terms = QStringLiteral("g & C");
    auto found = run<QList<FaxModel>>([&](auto ok, auto fail) { faxApi->getFaxList(true, domain, 1, 15, terms, ok, fail); });
    ASSERT_TRUE(found.value);
    EXPECT_EQ(recipients(*found.value), QStringList{QStringLiteral("Alan Turing & Co")});
    const QJsonArray seen = requestsWith(terms);
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject query = seen[0].toObject()[QStringLiteral("query")].toObject();
    EXPECT_EQ(query[QStringLiteral("terms")].toArray(), QJsonArray{terms});
    EXPECT_EQ(query[QStringLiteral("limit")].toArray(), QJsonArray{QStringLiteral("15")});
}

TEST_F(FaxTest, TheRepositoryListsAndKeepsAnOfflineCopy)
{
    signInDemo();
    auto online = await<QList<FaxModel>>([&](auto done) { faxRepo->getFaxes(true, 2, 15, QString(), done); });
    ASSERT_TRUE(online && online->isSuccess());
    EXPECT_EQ(online->value().size(), 5);
    auto lines = await<QList<FaxConfiguration>>([&](auto done) { faxRepo->getFaxConfigurations(1, 50, done); });
    ASSERT_TRUE(lines && lines->isSuccess());
    EXPECT_EQ(lines->value().size(), 2);

    goOffline();
    auto offline = await<QList<FaxModel>>([&](auto done) { faxRepo->getFaxes(true, 1, 15, QString(), done); });
    EXPECT_EQ(offline->value(), online->value());
    auto offlineLines = await<QList<FaxConfiguration>>([&](auto done) { faxRepo->getFaxConfigurations(1, 50, done); });
    EXPECT_EQ(offlineLines->value(), lines->value());
}

TEST_F(FaxTest, DocumentsAreSavedAsServedAndOneInTransmissionIsRefused)
{
    signInDemo();
    const DocumentModel doc = document(QStringLiteral("+13055552001"));
    auto saved = await<QString>([&](auto done) { faxRepo->getFaxDocument(QLatin1String(kSentAndDone), doc, done); });
    ASSERT_TRUE(saved && saved->isSuccess()) << saved->getError().describe().toStdString();
    EXPECT_TRUE(saved->value().endsWith(QLatin1String(".pdf")));
    EXPECT_EQ(fileBytes(saved->value()), serviceDocument("fax.pdf"));
    QFile::remove(saved->value());

    auto refused = await<QString>([&](auto done) { faxRepo->getFaxDocument(QLatin1String(kStillSending), document(QStringLiteral("x")), done); });
    ASSERT_TRUE(refused && refused->isError());
    const auto* server = refused->getError().as<ServerException>();
    ASSERT_TRUE(server) << refused->getError().describe().toStdString();
    EXPECT_EQ(server->code(), 424);
    EXPECT_EQ(FaxRepository::documentErrorText(refused->getError()), s().unableFaxDocument());

    auto unknown = await<QString>([&](auto done) { faxRepo->getFaxDocument(QStringLiteral("nope"), document(QStringLiteral("y")), done); });
    ASSERT_TRUE(unknown->isError());
    EXPECT_EQ(unknown->getError().as<ServerException>()->code(), 404);
    EXPECT_EQ(unknown->getError().as<ServerException>()->message(), s().notFound());
}

TEST_F(FaxTest, SendingUploadsTheFormAndTheDocuments)
{
    signInDemo();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("quote.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(serviceDocument("fax.pdf"));
    }
    NewFaxModel fax{QStringLiteral("+13055552099"), QStringLiteral("Ada & Co"), QStringLiteral("+13055550190"),
                    QStringLiteral("Two pages"), {pdf, pdf}};
    auto sent = await<bool>([&](auto done) { faxRepo->sendNewFax(fax, done); });
    ASSERT_TRUE(sent && sent->isSuccess()) << sent->getError().describe().toStdString();
    EXPECT_TRUE(sent->value());

    const QJsonArray uploads = controlCall("POST", ApiRoute("/_test/fax/uploads"), tokenBody()).toArray();
    ASSERT_EQ(uploads.size(), 1);
    const QJsonObject upload = uploads[0].toObject();
    const QJsonObject fields = upload[QStringLiteral("fields")].toObject();
    EXPECT_EQ(fields[QStringLiteral("faxDestination")].toString(), fax.faxDestination);
    EXPECT_EQ(fields[QStringLiteral("recipientName")].toString(), fax.recipientName);
    EXPECT_EQ(fields[QStringLiteral("faxCallerIdNumber")].toString(), fax.faxCallerIdNumber);
    EXPECT_EQ(fields[QStringLiteral("notes")].toString(), fax.notes);
    const QJsonArray files = upload[QStringLiteral("files")].toArray();
    ASSERT_EQ(files.size(), 2);
    for (const QJsonValue& file : files) {
        EXPECT_EQ(file[QStringLiteral("field")].toString(), QStringLiteral("files[]"));
        EXPECT_EQ(file[QStringLiteral("filename")].toString(), QStringLiteral("quote.pdf"));
        EXPECT_EQ(file[QStringLiteral("size")].toInt(), serviceDocument("fax.pdf").size());
    }

    // The new fax heads the sent list, still in transmission.
    auto list = await<QList<FaxModel>>([&](auto done) { faxRepo->getFaxes(true, 1, 15, QString(), done); });
    ASSERT_TRUE(list && list->isSuccess());
    const FaxModel newest = list->value().front();
    EXPECT_EQ(newest.faxDestination, fax.faxDestination);
    EXPECT_EQ(newest.faxEpoch, 2);
    auto doc = await<QString>([&](auto done) { faxRepo->getFaxDocument(*newest.faxFileUuid, document(QStringLiteral("n")), done); });
    EXPECT_EQ(FaxRepository::documentErrorText(doc->getError()), s().unableFaxDocument());
}

TEST_F(FaxTest, ARefusedUploadIsAServerErrorWithItsStatus)
{
    signInDemo();
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a PDF");
    }
    for (const QStringList& files : {QStringList(), QStringList{text}}) {
        auto sent = await<bool>([&](auto done) {
            faxRepo->sendNewFax(NewFaxModel{QStringLiteral("+13055552099"), {}, QStringLiteral("+13055550190"), {}, files}, done);
        });
        ASSERT_TRUE(sent && sent->isError());
        const auto* server = sent->getError().as<ServerException>();
        ASSERT_TRUE(server) << sent->getError().describe().toStdString();
        EXPECT_EQ(server->code(), 400);
        EXPECT_EQ(server->message(), s().badRequest());
    }
}

TEST_F(FaxTest, AnUploadWithAnExpiredTokenIsSentAgainAfterTheRefresh)
{
    signInDemo();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(serviceDocument("fax.pdf"));
    }
    const QString before = token();
    controlCall("POST", ApiRoute("/_test/tokens/expire"), tokenBody());
    auto sent = await<bool>([&](auto done) {
        faxRepo->sendNewFax(NewFaxModel{QStringLiteral("+13055552099"), {}, QStringLiteral("+13055550190"), {}, {pdf}}, done);
    });
    ASSERT_TRUE(sent && sent->isSuccess()) << sent->getError().describe().toStdString();
    EXPECT_TRUE(sent->value());
    EXPECT_EQ(refreshCount(before), 1);
    EXPECT_EQ(controlCall("POST", ApiRoute("/_test/fax/uploads"), tokenBody()).toArray().size(), 1);
}

TEST_F(FaxTest, SendingWithoutAnyAnswerIsNotTheNoNetworkText)
{
    signInDemo();
    // Nothing listens there: the upload gets no answer at all.
    auto nowhere = std::make_shared<NetworkHandler>(tokens, logger, QStringLiteral("https://127.0.0.1:9"), tls);
    auto repo = std::make_shared<FaxRepositoryLSImpl>(userDao, std::make_shared<FaxApiImpl>(nowhere, baseApi), logger,
                                                      networkStatus, faxDao);
    goOffline();
    auto sent = await<bool>([&](auto done) {
        repo->sendNewFax(NewFaxModel{QStringLiteral("+13055552099"), {}, QStringLiteral("+13055550190"), {}, {}}, done);
    });
    ASSERT_TRUE(sent && sent->isError());
    const auto* server = sent->getError().as<ServerException>();
    ASSERT_TRUE(server) << sent->getError().describe().toStdString();
    EXPECT_FALSE(server->hasCode());
    EXPECT_EQ(server->message(), s().internalServerError() + QStringLiteral(" -1"));
}

TEST_F(FaxTest, ResendAndEditAFaxLine)
{
    signInDemo();
    auto resent = await<bool>([&](auto done) { faxRepo->resendFax(QLatin1String(kSentAndDone), QStringLiteral("+13055551234"), done); });
    ASSERT_TRUE(resent && resent->isSuccess()) << resent->getError().describe().toStdString();
    EXPECT_TRUE(resent->value());
    auto missing = await<bool>([&](auto done) { faxRepo->resendFax(QStringLiteral("nope"), QStringLiteral("+13055551234"), done); });
    ASSERT_TRUE(missing->isError());
    EXPECT_EQ(missing->getError().as<ServerException>()->code(), 404);

    auto lines = await<QList<FaxConfiguration>>([&](auto done) { faxRepo->getFaxConfigurations(1, 50, done); });
    ASSERT_TRUE(lines && lines->isSuccess());
    FaxConfiguration line = lines->value().front();
    line.faxName = QStringLiteral("Front desk");  // the edited caller-ID name
    line.faxEmail = QStringLiteral("desk@acme.test");
    auto saved = await<bool>([&](auto done) { faxRepo->updateFaxConfiguration(line, done); });
    ASSERT_TRUE(saved && saved->isSuccess()) << saved->getError().describe().toStdString();
    auto again = await<QList<FaxConfiguration>>([&](auto done) { faxRepo->getFaxConfigurations(1, 50, done); });
    EXPECT_EQ(again->value().front().faxCallerIdName, QStringLiteral("Front desk"));
    EXPECT_EQ(again->value().front().faxEmail, QStringLiteral("desk@acme.test"));

    line.faxName = QStringLiteral(" ");
    auto refused = await<bool>([&](auto done) { faxRepo->updateFaxConfiguration(line, done); });
    ASSERT_TRUE(refused->isError());
    EXPECT_EQ(refused->getError().as<ServerException>()->code(), 400);
}

TEST_F(FaxTest, AnUnrecoveredUnauthorisedAnswerIsSilent)
{
    signInDemo();
    controlCall("POST", ApiRoute("/_test/tokens/expire"), tokenBody());
    tokens->token->refreshToken = QStringLiteral("not-a-refresh-token");
    auto list = await<QList<FaxModel>>([&](auto done) { faxRepo->getFaxes(false, 1, 15, QString(), done); });
    ASSERT_TRUE(list && list->isError());
    const auto* server = list->getError().as<ServerException>();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->code(), 1000);
    EXPECT_EQ(server->toString(), QString());
}

TEST_F(FaxTest, AnotherDomainsFaxesAreRefused)
{
    signInDemo();
    auto foreign = run<QList<FaxModel>>([&](auto ok, auto fail) {
        faxApi->getFaxList(true, QStringLiteral("c9e8d7f6-1a2b-4c3d-9e8f-7a6b5c4d3e03"), 1, 15, QString(), ok, fail);
    });
    ASSERT_TRUE(foreign.error);
    EXPECT_EQ(foreign.error->as<ServerException>()->code(), 403);
    EXPECT_EQ(foreign.error->as<ServerException>()->path(), QStringLiteral("/api/faxes/domain/{domainUuid}/mode/{mode}"));
}

} // namespace
