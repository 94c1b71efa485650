#include "data/mercure_rt/server_sent_event_parser.h"

#include <cstdint>
#include <cstdlib>

// A stream of any bytes gives the same events, last id, reconnection time
// and overflow whether it arrives in one read or split at any point (the
// first byte picks the split).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const QByteArray stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    ServerSentEventParser whole;
    const std::vector<RealTimeEvent> once = whole.feed(stream);

    ServerSentEventParser split;
    const qsizetype at = stream.isEmpty() ? 0 : qsizetype(data[0]) % (stream.size() + 1);
    std::vector<RealTimeEvent> parts = split.feed(stream.left(at));
    for (RealTimeEvent& e : split.feed(stream.mid(at))) parts.push_back(std::move(e));

    if (once != parts || whole.lastEventId() != split.lastEventId() ||
        whole.reconnectionTime() != split.reconnectionTime() || whole.overflowed() != split.overflowed())
        std::abort();
    for (const RealTimeEvent& e : once)
        if (e.type.isEmpty() || e.id.contains(QChar(u'\0'))) std::abort();
    // A new connection keeps the last id and reads a stream afresh.
    whole.restart();
    (void)whole.feed(stream);
    return 0;
}
