// Detection over 10,000 message texts of mixed length: every text detected
// afresh (no cache), the same texts through the process's cache of 200 (each
// one new, so every look-up misses and evicts), a conversation of 200 texts
// rebuilt through the cache (every look-up hits), and the memory of a full
// cache of the longest texts detected. Then the styled pieces of the texts
// laid out at a bubble's width.

#include "ui/message/conversation/entity_detector.h"
#include "ui/message/conversation/parsed_text_layout.h"
#include "ui/message/conversation/parsed_text_span.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

constexpr int kTexts = 10000;

// Sentences a conversation holds; some carry what the patterns look for.
const char* const kPieces[] = {
    "Thanks, see you tomorrow at the office.",
    "Can you call me back at (305) 555-0100 when you are free?",
    "The invoice is on www.example.com/billing/invoices?id=4411 as usual.",
    "Send the signed copy to accounts.payable@example.org please.",
    "We moved to 1200 Brickell Bay Drive Miami, FL 33131 last week.",
    "[@Dana Ortiz:user-1182] can you take this one?",
    "ok",
    "Our hours are 9 to 5, Monday to Friday. Ask for extension 204.",
    "Tracking: 1Z999AA10123456784, expected 12.10.2024.",
    "Follow https://status.example.io/incidents/2024-10-01 for updates.",
    "Lunch? \xF0\x9F\x8D\x95",
    "Number is 786.555.0199 (dots) or +1 786 555 0199.",
};

// 10,000 distinct texts: half short (one or two sentences), a third medium,
// the rest long (up to about 1,000 units) with one in fifty over the limit.
const QStringList& texts()
{
    static const QStringList list = [] {
        QStringList out;
        out.reserve(kTexts);
        const int pieces = int(std::size(kPieces));
        for (int n = 0; n < kTexts; ++n) {
            int count = 1 + n % 2;
            if (n % 3 == 1) count = 4 + n % 3;
            if (n % 6 == 5) count = 12 + n % 4;
            QString text = QStringLiteral("#%1 ").arg(n);
            for (int k = 0; k < count; ++k) {
                if (k) text += QLatin1Char(' ');
                text += QString::fromUtf8(kPieces[(n * 7 + k * 5) % pieces]);
            }
            if (n % 50 == 0) {
                while (text.size() <= EntityDetector::kMaxLength) text += QStringLiteral(" and more words to read");
            } else if (text.size() > EntityDetector::kMaxLength) {
                text.truncate(EntityDetector::kMaxLength);
            }
            out << text;
        }
        return out;
    }();
    return list;
}

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) return value;
    }
    return 0;
}

void counters(benchmark::State& state, qint64 entities)
{
    state.counters["texts"] = kTexts;
    state.counters["entities"] = double(entities);
    state.counters["per_text"] = benchmark::Counter(double(kTexts), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}

// Every text detected afresh (texts over the limit included, as detection
// itself would do them).
void BM_ComputeEntities(benchmark::State& state)
{
    const QStringList& all = texts();
    EntityDetector::computeEntities(all.first());  // patterns compiled
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString& t : all) found += EntityDetector::computeEntities(t).size();
    }
    counters(state, found);
}

// A cold pass through the cache: every text is new, so each look-up misses,
// detects, stores and (past 200) evicts; long texts skip detection.
void BM_DetectThroughCacheCold(benchmark::State& state)
{
    const QStringList& all = texts();
    qint64 found = 0;
    for (auto _ : state) {
        EntityDetector::entityCache().clear();
        found = 0;
        for (const QString& t : all) found += EntityDetector::detectEntities(t).size();
    }
    counters(state, found);
}

// A conversation of 200 texts rebuilt 50 times (10,000 look-ups): all hits.
void BM_DetectThroughCacheWarm(benchmark::State& state)
{
    const QStringList all = texts().mid(0, EntityCache::kCapacity);
    EntityDetector::entityCache().clear();
    for (const QString& t : all) EntityDetector::detectEntities(t);
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        for (int round = 0; round < kTexts / EntityCache::kCapacity; ++round)
            for (const QString& t : all) found += EntityDetector::detectEntities(t).size();
    }
    counters(state, found);
}

// The memory of a full cache: 200 distinct texts of 1,000 units, each with
// its entities (about 20).
void BM_MemoryOfAFullCache(benchmark::State& state)
{
    QStringList longest;
    for (int n = 0; n < EntityCache::kCapacity; ++n) {
        QString t = QStringLiteral("#%1").arg(n);
        while (t.size() < EntityDetector::kMaxLength - 60)
            t += QStringLiteral(" call 305-555-0100 or www.example.com/x");
        longest << t.left(EntityDetector::kMaxLength);
    }
    long grown = 0;
    qint64 entities = 0;
    for (auto _ : state) {
        EntityDetector::entityCache().clear();
        // The patterns' own memory (and the JIT's) is in place before.
        EntityDetector::computeEntities(longest.first());
        const long before = residentKb();
        entities = 0;
        for (const QString& t : longest) entities += EntityDetector::detectEntities(t).size();
        grown = residentKb() - before;
    }
    state.counters["cache_KB"] = double(grown);
    state.counters["entities"] = double(entities);
}

// The memory the compiled patterns take (first use in the process).
void BM_MemoryOfThePatterns(benchmark::State& state)
{
    long grown = 0;
    for (auto _ : state) {
        const long before = residentKb();
        EntityDetector::computeEntities(QStringLiteral("www.example.com 305-555-0100 a@b.co [@x:y] 1 Main St"));
        grown = residentKb() - before;
    }
    state.counters["patterns_KB"] = double(grown);
}

// The styled pieces of 1,000 texts laid out 260 wide (a bubble's text).
void BM_LayoutAtBubbleWidth(benchmark::State& state)
{
    const QStringList all = texts().mid(0, 1000);
    QList<QList<ParsedTextSpan>> spans;
    for (const QString& t : all) spans << ParsedTextSpan::fromEntities(t, EntityDetector::detectEntities(t));
    ParsedTextLayout::Colors colors{Qt::black, Qt::darkGray, Qt::blue};
    qint64 lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const QList<ParsedTextSpan>& s : spans) {
            ParsedTextLayout layout;
            layout.setSpans(s);
            layout.setColors(colors);
            layout.layoutAt(260);
            lines += layout.lineCount();
        }
    }
    state.counters["texts"] = 1000;
    state.counters["lines"] = double(lines);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // In this order: the patterns' memory first, while nothing has compiled
    // them yet.
    benchmark::RegisterBenchmark("BM_MemoryOfThePatterns", BM_MemoryOfThePatterns)->Iterations(1);
    benchmark::RegisterBenchmark("BM_ComputeEntities", BM_ComputeEntities)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DetectThroughCacheCold", BM_DetectThroughCacheCold)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DetectThroughCacheWarm", BM_DetectThroughCacheWarm)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MemoryOfAFullCache", BM_MemoryOfAFullCache)->Iterations(1);
    benchmark::RegisterBenchmark("BM_LayoutAtBubbleWidth", BM_LayoutAtBubbleWidth)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
