#include "await.h"
#include "fakes.h"

#include "data/dao/base_dao_impl.h"
#include "data/dao/fax_dao_impl.h"
#include "data/repositories_impl/fax_repository_ls_impl.h"
#include "domain/exceptions/database_exception.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "support/current_strings.h"

#include <QTemporaryDir>

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

FaxModel fax(const QString& id, int hour)
{
    FaxModel f;
    f.faxFileUuid = id;
    f.faxDate = QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addSecs(3600 * hour);
    return f;
}

QList<FaxModel> faxes(const QString& prefix, int n)
{
    QList<FaxModel> out;
    for (int i = 1; i <= n; ++i) out << fax(QStringLiteral("%1-%2").arg(prefix).arg(i), i);
    return out;
}

QStringList ids(const QList<FaxModel>& list)
{
    QStringList out;
    for (const FaxModel& f : list) out << f.faxFileUuid.value_or(QString());
    return out;
}

// The offline copy in a real cache database that can be made to fail.
class BreakableFaxDao : public FaxDAOImpl {
public:
    using FaxDAOImpl::FaxDAOImpl;
    bool insertFaxConfigurations(const QList<FaxConfiguration>& lines) override
    {
        if (broken) throw DatabaseException(QStringLiteral("disk I/O error"));
        return FaxDAOImpl::insertFaxConfigurations(lines);
    }
    bool insertFaxes(bool outbox, const QList<FaxModel>& list) override
    {
        if (broken) throw DatabaseException(QStringLiteral("disk I/O error"));
        return FaxDAOImpl::insertFaxes(outbox, list);
    }
    bool broken = false;
};

class FaxRepositoryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<BreakableFaxDao> dao = std::make_shared<BreakableFaxDao>(std::make_shared<BaseDAOImpl>(dir.path()));
    std::shared_ptr<FakeFaxApi> api = std::make_shared<FakeFaxApi>();
    std::shared_ptr<FakeUserDao> user = std::make_shared<FakeUserDao>();
    std::shared_ptr<FakeNetworkStatus> network = std::make_shared<FakeNetworkStatus>();
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
    std::shared_ptr<FaxRepositoryLSImpl> repo =
        std::make_shared<FaxRepositoryLSImpl>(user, api, logger, network, dao);

    std::optional<Result<QList<FaxModel>>> getFaxes(bool outbox, int page, const QString& terms = {})
    {
        return await<QList<FaxModel>>([&](auto done) { repo->getFaxes(outbox, page, 15, terms, done); });
    }
    std::optional<Result<QList<FaxConfiguration>>> getLines()
    {
        return await<QList<FaxConfiguration>>([&](auto done) { repo->getFaxConfigurations(1, 50, done); });
    }
};

TEST_F(FaxRepositoryTest, OfflineServesTheCachedPageOfTheBoxWithoutTheServer)
{
    dao->insertFaxes(true, faxes(QStringLiteral("sent"), 35));
    dao->insertFaxes(false, faxes(QStringLiteral("received"), 4));
    network->set(NetworkStatus::none);

    auto page2 = getFaxes(true, 2, QStringLiteral("ignored offline"));
    ASSERT_TRUE(page2 && page2->isSuccess());
    QStringList expected;
    for (int i = 20; i >= 6; --i) expected << QStringLiteral("sent-%1").arg(i);  // the 16th to 30th newest
    EXPECT_EQ(ids(page2->value()), expected);
    auto received = getFaxes(false, 1);
    EXPECT_EQ(ids(received->value()), (QStringList{"received-4", "received-3", "received-2", "received-1"}));
    EXPECT_TRUE(getFaxes(false, 2)->value().isEmpty());
    EXPECT_EQ(api->requests(), 0);
    EXPECT_EQ(network->checks, 3);  // each list asked the platform first
}

TEST_F(FaxRepositoryTest, OnlineAPlainPageReplacesTheCachedBoxAndASearchLeavesIt)
{
    dao->insertFaxes(true, faxes(QStringLiteral("old"), 3));
    dao->insertFaxes(false, faxes(QStringLiteral("in"), 2));
    network->set(NetworkStatus::wifi);

    api->faxes.push(QList<FaxModel>{fax(QStringLiteral("found"), 1)});
    auto search = getFaxes(true, 1, QStringLiteral("a&b"));
    ASSERT_TRUE(search && search->isSuccess());
    EXPECT_EQ(ids(search->value()), QStringList{"found"});
    ASSERT_EQ(api->listCalls.size(), 1u);
    EXPECT_EQ(api->listCalls[0].terms, QStringLiteral("a&b"));
    EXPECT_EQ(api->listCalls[0].domain, QStringLiteral("dom-1"));
    EXPECT_TRUE(api->listCalls[0].outbox);
    EXPECT_EQ(ids(dao->getFaxes(true, 1, 15)), (QStringList{"old-3", "old-2", "old-1"}));

    api->faxes.push(faxes(QStringLiteral("p2"), 15));
    auto page2 = getFaxes(true, 2);
    ASSERT_TRUE(page2 && page2->isSuccess());
    EXPECT_EQ(api->listCalls[1].page, 2);
    EXPECT_EQ(api->listCalls[1].pageSize, 15);
    EXPECT_EQ(dao->getFaxes(true, 1, 15).size(), 15);
    EXPECT_EQ(dao->getFaxes(true, 1, 15).front().faxFileUuid, QStringLiteral("p2-15"));
    EXPECT_EQ(dao->getFaxes(false, 1, 15).size(), 2);  // the other box as it was
}

TEST_F(FaxRepositoryTest, OnlineWithoutADomainListsNothing)
{
    network->set(NetworkStatus::ethernet);
    for (const std::optional<QString>& domain : {std::optional<QString>(), std::optional<QString>(QString())}) {
        user->domain = domain;
        EXPECT_TRUE(getFaxes(false, 1)->value().isEmpty());
        EXPECT_TRUE(getLines()->value().isEmpty());
    }
    EXPECT_EQ(api->requests(), 0);
}

TEST_F(FaxRepositoryTest, BeforeTheStatusIsKnownOnlyTheFaxListsAskThePlatform)
{
    network->status = NetworkStatus::none;  // nothing known yet
    network->platformStatus = NetworkStatus::wifi;
    dao->insertFaxConfigurations({FaxConfiguration{QStringLiteral("cached"), QStringLiteral("C"), {}, {}, QStringLiteral("+1")}});

    auto lines = getLines();
    ASSERT_EQ(lines->value().size(), 1);
    EXPECT_EQ(lines->value().front().faxUuid, QStringLiteral("cached"));
    auto resend = await<bool>([&](auto done) { repo->resendFax(QStringLiteral("f"), QStringLiteral("+1"), done); });
    ASSERT_TRUE(resend->isError());
    EXPECT_EQ(resend->getError().text(), s().notNetworkConnect());
    EXPECT_EQ(api->requests(), 0);
    EXPECT_EQ(network->checks, 0);

    getFaxes(true, 1);
    EXPECT_EQ(network->checks, 1);
    EXPECT_EQ(api->listCalls.size(), 1u);
}

TEST_F(FaxRepositoryTest, AFailedCacheWriteStillServesTheAnswer)
{
    network->set(NetworkStatus::wifi);
    dao->broken = true;
    const FaxConfiguration line{QStringLiteral("l1"), QStringLiteral("Main"), {}, {}, QStringLiteral("+1")};
    api->lines.push(QList<FaxConfiguration>{line});
    auto lines = getLines();
    ASSERT_TRUE(lines && lines->isSuccess());
    EXPECT_EQ(lines->value(), QList<FaxConfiguration>{line});
    api->faxes.push(faxes(QStringLiteral("f"), 2));
    auto list = getFaxes(false, 1);
    ASSERT_TRUE(list && list->isSuccess());
    EXPECT_EQ(list->value().size(), 2);
    ASSERT_EQ(logger->reports.size(), 2);
    EXPECT_TRUE(logger->reports[0].contains(QLatin1String("disk I/O error")));
}

TEST_F(FaxRepositoryTest, ErrorsBecomeResults)
{
    network->set(NetworkStatus::wifi);
    // A document still being transmitted: the error itself, which the fax
    // screens show as the "unavailable while transmitting" text.
    api->document.push(AppError::of(ServerException::fromJson(424, QJsonObject(), QStringLiteral("/api/faxes/content/{faxFileUuid}"))));
    auto doc = await<QString>([&](auto done) { repo->getFaxDocument(QStringLiteral("f1"), {QStringLiteral("n"), QStringLiteral(".pdf")}, done); });
    ASSERT_TRUE(doc->isError());
    const auto* server = doc->getError().as<ServerException>();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->code(), 424);
    EXPECT_EQ(FaxRepository::documentErrorText(doc->getError()), s().unableFaxDocument());
    EXPECT_EQ(FaxRepository::documentErrorText(AppError::of(ServerException::fromJson(500, {}, {}))), std::nullopt);

    // An unreachable host is the no-network text, and still reported.
    api->faxes.push(AppError::of(SocketException(QStringLiteral("Failed host lookup: 'api.example'"))));
    auto list = getFaxes(true, 1);
    EXPECT_EQ(list->getError().text(), s().notNetworkConnect());
    EXPECT_EQ(logger->reports.size(), 2);

    // A refused connection is not "no network": the error as it is.
    api->updated.push(AppError::of(SocketException(QStringLiteral("Connection refused"))));
    auto update = await<bool>([&](auto done) { repo->updateFaxConfiguration({QStringLiteral("l"), QStringLiteral("N"), {}, {}, QStringLiteral("+1")}, done); });
    ASSERT_TRUE(update->isError());
    EXPECT_TRUE(update->getError().as<SocketException>());
}

TEST_F(FaxRepositoryTest, OfflineSendingStillTriesTheUpload)
{
    network->set(NetworkStatus::none);
    // The client reports an upload that got no answer as a ServerException
    // without code: the internal-error text followed by " -1".
    api->sent.push(AppError::of(ServerException::fromString(std::nullopt, QByteArray())));
    auto sent = await<bool>([&](auto done) { repo->sendNewFax(NewFaxModel{QStringLiteral("+13055552000"), {}, QStringLiteral("+1"), {}, {}}, done); });
    ASSERT_TRUE(sent->isError());
    const auto* server = sent->getError().as<ServerException>();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->message(), s().internalServerError() + QStringLiteral(" -1"));
    EXPECT_EQ(api->sendCalls.size(), 1);
}

TEST_F(FaxRepositoryTest, CleanCacheEmptiesTheCopyAndAnAnswerInFlightIsNotWritten)
{
    dao->insertFaxes(true, faxes(QStringLiteral("previous"), 3));
    dao->insertFaxConfigurations({FaxConfiguration{QStringLiteral("l"), QStringLiteral("L"), {}, {}, QStringLiteral("+1")}});
    network->set(NetworkStatus::wifi);

    api->faxes.hold = true;
    api->faxes.push(faxes(QStringLiteral("previous-account"), 2));
    std::optional<Result<QList<FaxModel>>> late;
    repo->getFaxes(true, 1, 15, QString(), [&](Result<QList<FaxModel>> r) { late.emplace(std::move(r)); });
    ASSERT_TRUE(waitUntil([&] { return !api->faxes.held.empty(); }));

    EXPECT_TRUE(repo->cleanCache());
    api->faxes.release();
    ASSERT_TRUE(waitUntil([&] { return late.has_value(); }));
    EXPECT_TRUE(dao->getFaxes(true, 1, 15).isEmpty());
    EXPECT_TRUE(dao->getFaxConfigurations(1, 50).isEmpty());

    // Later answers fill the copy again.
    api->faxes.hold = false;
    api->faxes.push(faxes(QStringLiteral("next"), 1));
    getFaxes(true, 1);
    EXPECT_EQ(ids(dao->getFaxes(true, 1, 15)), QStringList{"next-1"});
}

} // namespace
