#include "data/api/call_api_impl.h"
#include "data/converters/call_converter.h"
#include "data/converters/call_page_reader.h"
#include "support/call_page_compare.h"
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

[[noreturn]] void differ(const char* what, qsizetype index = -1)
{
    std::fprintf(stderr, "call page readers differ: %s (entry %lld)\n", what, static_cast<long long>(index));
    std::abort();
}

// Both calls as text, for the report of a difference.
void show(const Call& a, const Call& b)
{
    for (const Call* c : {&a, &b})
        std::fprintf(stderr, "%s\n  start %s, end %s\n", qPrintable(CallConverter::callToJsonText(*c)),
                     qPrintable(callDateForm(c->startStamp)), qPrintable(callDateForm(c->endStamp)));
}

void expectSameCalls(const Calls& got, const Calls& want)
{
    if (got.size() != want.size()) differ("number of entries");
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (got[i].has_value() != want[i].has_value()) differ("empty entry", i);
        if (!want[i]) continue;
        const Call& a = *got[i];
        const Call& b = *want[i];
        if (const char* difference = callDifference(a, b)) {
            show(a, b);
            differ(difference, i);
        }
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
    const CallPageOutcome want = callPageOutcome([&] { return CallApiImpl::readCallPageThroughDocument(body); });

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

    const CallPageOutcome got = callPageOutcome([&] { return CallApiImpl::readCallPage(body); });
    if (got.error != want.error) differ("error");
    if (got.calls.has_value() != want.calls.has_value()) differ("outcome");
    if (want.calls) expectSameCalls(*got.calls, *want.calls);
    return 0;
}
