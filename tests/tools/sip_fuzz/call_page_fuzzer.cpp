#include "data/api/call_api_impl.h"
#include "data/converters/call_converter.h"
#include "data/converters/call_page_reader.h"
#include "utils/local_clock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

// A call-history answer of any bytes: whatever the direct reader accepts,
// the QJsonDocument reader accepts too and gives equal calls (every member,
// the cache text, the dates' kind and offset). The reading the client does
// (the answer decoded, then read) gives what the document reader gives, or
// the same error.
namespace {

using Calls = QList<std::optional<Call>>;

struct Outcome {
    std::optional<Calls> calls;
    QString error;
};

template <typename Read>
Outcome outcome(Read read)
{
    try {
        return {read(), QString()};
    } catch (const std::exception& e) {
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

[[noreturn]] void differ(const char* what, qsizetype index = -1)
{
    std::fprintf(stderr, "call page readers differ: %s (entry %lld)\n", what, static_cast<long long>(index));
    std::abort();
}

QString dateForm(const std::optional<QDateTime>& date)
{
    if (!date) return QStringLiteral("none");
    return QStringLiteral("%1 kind %2 offset %3")
        .arg(date->toString(Qt::ISODateWithMs))
        .arg(int(date->timeSpec()))
        .arg(date->offsetFromUtc());
}

// Both calls as text, for the report of a difference.
void show(const Call& a, const Call& b)
{
    for (const Call* c : {&a, &b})
        std::fprintf(stderr, "%s\n  start %s, end %s\n", qPrintable(CallConverter::callToJsonText(*c)),
                     qPrintable(dateForm(c->startStamp)), qPrintable(dateForm(c->endStamp)));
}

bool sameDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return *a == *b && dateForm(a) == dateForm(b);
}

void expectSameCalls(const Calls& got, const Calls& want)
{
    if (got.size() != want.size()) differ("number of entries");
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (got[i].has_value() != want[i].has_value()) differ("empty entry", i);
        if (!want[i]) continue;
        const Call& a = *got[i];
        const Call& b = *want[i];
        const auto check = [&](bool same, const char* what) {
            if (same) return;
            show(a, b);
            differ(what, i);
        };
        check(a == b, "members");
        check(CallConverter::callToJsonText(a) == CallConverter::callToJsonText(b), "cache text");
        check(sameDate(a.startStamp, b.startStamp), "start date");
        check(sameDate(a.endStamp, b.endStamp), "end date");
        check(std::signbit(a.duration) == std::signbit(b.duration), "duration sign");
        check(a.callBlock.has_value() == b.callBlock.has_value(), "call block");
        check(!a.callBlock || sameDate(a.callBlock->dateAdded, b.callBlock->dateAdded), "call block date");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A zone with clock changes, so dates carry offsets other than zero.
    if (!std::getenv("TZ")) setenv("TZ", "America/New_York", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString body = QString::fromUtf8(bytes);
    const Outcome want = outcome([&] { return CallApiImpl::readCallPageThroughDocument(body); });

    const std::optional<Calls> direct = CallPageReader::read(bytes, LocalClock());
    if (direct) {
        // What it accepts is well-formed UTF-8, which the decoding keeps.
        if (body.toUtf8() != bytes) differ("accepted text that decoding changes");
        if (!want.calls) {
            std::fprintf(stderr, "the document reader refuses it: %s\n", qPrintable(want.error));
            differ("accepted");
        }
        expectSameCalls(*direct, *want.calls);
    }

    const Outcome got = outcome([&] { return CallApiImpl::readCallPage(body); });
    if (got.error != want.error) differ("error");
    if (got.calls.has_value() != want.calls.has_value()) differ("outcome");
    if (want.calls) expectSameCalls(*got.calls, *want.calls);
    return 0;
}
