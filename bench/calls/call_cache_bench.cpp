// Decoding 10,000 calls of the service's JSON and writing them to the cache
// (goal: under 100 ms on one core), reading a page slice of the cached list
// (goal: under 1 ms) and a search; and a cold read, where the cached rows are
// decoded in the worker thread.

#include "data/api/call_api_impl.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao_impl.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

constexpr int kCalls = 10000;

// The service's call-history answer with `count` calls of every shape the
// list shows: contacts, extensions, block rules, recordings.
QString serviceJson(int count)
{
    QJsonArray items;
    const QDateTime newest(QDate(2024, 5, 2), QTime(16, 0), Qt::UTC);
    for (int n = 1; n <= count; ++n) {
        const QDateTime start = newest.addSecs(-90LL * n);
        QJsonObject call{
            {"xmlCdrUuid", QStringLiteral("c%1-0000-4000-8000-000000000000").arg(n, 7, 10, QLatin1Char('0'))},
            {"direction", n % 3 == 0 ? "outbound" : "inbound"},
            {"callerIdName", QStringLiteral("Caller %1").arg(n)},
            {"callerIdNumber", QString::number(2015550000LL + n)},
            {"callerDestination", "3055550100"},
            {"destinationNumber", "1001"},
            {"startStamp", start.toString(Qt::ISODate)},
            {"endStamp", start.addSecs(30 + n % 600).toString(Qt::ISODate)},
            {"duration", QString::number(30 + n % 600)},
            {"missedCall", n % 5 == 0},
            {"recordPath", n % 7 == 0 ? QJsonValue(QStringLiteral("/rec/%1.mp3").arg(n)) : QJsonValue()},
            {"recordName", n % 7 == 0 ? QJsonValue(QStringLiteral("%1.mp3").arg(n)) : QJsonValue()},
            {"disa", false},
        };
        if (n % 2 == 0)
            call["extension"] = QJsonObject{{"extension", "1001"}, {"extensionUuid", "e1000000-0000-4000-8000-000000001001"},
                                            {"destination", QJsonValue()}};
        if (n % 4 == 0)
            call["contact"] = QJsonObject{
                {"contactUuid", QStringLiteral("k%1").arg(n)}, {"contactNameGiven", QStringLiteral("given %1").arg(n)},
                {"contactNameFamily", "family"}, {"contactEmail", QJsonValue()},
                {"phones", QJsonArray{QJsonObject{{"contactPhoneUuid", "p"}, {"phoneLabel", "work"},
                                                  {"phoneNumber", QString::number(2015550000LL + n)}}}}};
        if (n % 50 == 0)
            call["callBlock"] = QJsonObject{{"callBlockUuid", "b"}, {"callBlockNumber", QString::number(2015550000LL + n)},
                                            {"callBlockEnabled", "1"}, {"dateAdded", "2024-04-30T09:00:00+00:00"}};
        items.append(call);
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact));
}

struct Cache {
    QTemporaryDir dir;
    std::shared_ptr<BaseDAOImpl> base = std::make_shared<BaseDAOImpl>(dir.path());
    std::shared_ptr<CallDaoImpl> dao = std::make_shared<CallDaoImpl>(base);
};

// Runs the event loop until the answer of getCalls arrives.
QList<Call> page(CallDaoImpl& dao, int number, const QString& text)
{
    std::optional<QList<Call>> out;
    dao.getCalls(number, 30, text, [&](QList<Call> calls) { out = std::move(calls); }, [&](const AppError&) { out.emplace(); });
    while (!out) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *out;
}

void BM_DecodeServiceJson(benchmark::State& state)
{
    const QString body = serviceJson(kCalls);
    for (auto _ : state) benchmark::DoNotOptimize(CallApiImpl::readCallPage(body));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DecodeServiceJson)->Unit(benchmark::kMillisecond);

void BM_WriteCache(benchmark::State& state)
{
    const QList<std::optional<Call>> calls = CallApiImpl::readCallPage(serviceJson(kCalls));
    Cache cache;
    for (auto _ : state) cache.dao->insertCalls(calls);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_WriteCache)->Unit(benchmark::kMillisecond);

// The goal: the service's answer decoded and written to the cache.
void BM_DecodeAndCache(benchmark::State& state)
{
    const QString body = serviceJson(kCalls);
    Cache cache;
    for (auto _ : state) cache.dao->insertCalls(CallApiImpl::readCallPage(body));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DecodeAndCache)->Unit(benchmark::kMillisecond);

// The goal: a page of the cached list once it has been read.
void BM_PageSlice(benchmark::State& state)
{
    Cache cache;
    cache.dao->insertCalls(CallApiImpl::readCallPage(serviceJson(kCalls)));
    page(*cache.dao, 1, QString());
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(page(*cache.dao, 1 + (n++ % 300), QString()));
}
BENCHMARK(BM_PageSlice)->Unit(benchmark::kMicrosecond);

void BM_Search(benchmark::State& state)
{
    Cache cache;
    cache.dao->insertCalls(CallApiImpl::readCallPage(serviceJson(kCalls)));
    page(*cache.dao, 1, QString());
    for (auto _ : state) benchmark::DoNotOptimize(page(*cache.dao, 1, QStringLiteral("GIVEN 99")));
}
BENCHMARK(BM_Search)->Unit(benchmark::kMicrosecond);

// A first read after a start: every row read and decoded in the worker.
void BM_ColdRead(benchmark::State& state)
{
    Cache cache;
    cache.dao->insertCalls(CallApiImpl::readCallPage(serviceJson(kCalls)));
    for (auto _ : state) {
        CallDaoImpl fresh(cache.base);
        benchmark::DoNotOptimize(page(fresh, 1, QString()));
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ColdRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
