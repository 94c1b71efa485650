#include "data/mercure_rt/server_sent_event_parser.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const RealTimeEvent& e, std::ostream* os)
{
    *os << "{id:" << e.id.toStdString() << " type:" << e.type.toStdString() << " data:" << e.data.toStdString()
        << " retry:" << e.retry << "}";
}

namespace {

RealTimeEvent ev(const char* data, const char* type = "message", const char* id = "", int retry = 0)
{
    return RealTimeEvent{QString::fromUtf8(id), QString::fromUtf8(type), QString::fromUtf8(data), retry};
}

struct Case {
    const char* name;
    QByteArray stream;
    std::vector<RealTimeEvent> events;
    QString lastEventId;
    std::optional<int> reconnectionTime;
};

std::vector<Case> cases()
{
    static constexpr char kWithNul[] = "id: 1\ndata: a\n\nid: 2\0x\ndata: b\n\n";
    return {
        {"one event", "data: hello\n\n", {ev("hello")}, "", std::nullopt},
        {"multi-line data joined with line feeds", "data: {\"a\":\ndata: 1}\ndata:\n\n", {ev("{\"a\":\n1}\n")}, "",
         std::nullopt},
        {"comments and keep-alives are skipped", ":\n\n: ping\ndata: x\n: inside\n\n:\n\n", {ev("x")}, "", std::nullopt},
        {"event type", "event: conversation\ndata: {}\n\n", {ev("{}", "conversation")}, "", std::nullopt},
        {"id is the event's and the stream's", "id: 7\ndata: a\n\ndata: b\n\n", {ev("a", "message", "7"), ev("b")}, "7",
         std::nullopt},
        {"retry of digits only", "retry: 3000\ndata: a\n\nretry: 3s\ndata: b\n\n",
         {ev("a", "message", "", 3000), ev("b")}, "", 3000},
        {"CRLF and CR line ends", "data: a\r\n\r\ndata: b\r\rdata: c\n\r\n", {ev("a"), ev("b"), ev("c")}, "",
         std::nullopt},
        {"one leading space only is dropped", "data:x\n\ndata:  y\n\n", {ev("x"), ev(" y")}, "", std::nullopt},
        {"a field without colon has an empty value", "data\n\n", {ev("")}, "", std::nullopt},
        {"UTF-8 text", "data: N\xC3\xBA\xC3\xB1" "ez \xE2\x82\xAC \xF0\x9F\x93\x9E\n\n",
         {ev("N\xC3\xBA\xC3\xB1" "ez \xE2\x82\xAC \xF0\x9F\x93\x9E")}, "", std::nullopt},
        {"byte order mark at the start", "\xEF\xBB\xBF" "data: x\n\n", {ev("x")}, "", std::nullopt},
        {"a block without data dispatches nothing but keeps its id", "id: 9\n\nevent: x\n\ndata: y\n\n", {ev("y")}, "9",
         std::nullopt},
        {"an id with NUL is ignored", QByteArray(kWithNul, sizeof(kWithNul) - 1),
         {ev("a", "message", "1"), ev("b")}, "1", std::nullopt},
        {"an empty id clears the last id", "id: 5\ndata: a\n\nid\ndata: b\n\n", {ev("a", "message", "5"), ev("b")}, "",
         std::nullopt},
        {"unknown fields are ignored", "foo: bar\ndata: a\n\n", {ev("a")}, "", std::nullopt},
        {"an event the stream ends before its blank line is not dispatched", "data: a\n\ndata: b\n", {ev("a")}, "",
         std::nullopt},
    };
}

std::vector<RealTimeEvent> feedAll(ServerSentEventParser& p, const std::vector<QByteArray>& chunks)
{
    std::vector<RealTimeEvent> out;
    for (const QByteArray& c : chunks) {
        auto got = p.feed(c);
        out.insert(out.end(), got.begin(), got.end());
    }
    return out;
}

// Every case fed whole, byte by byte, and split in two at every position:
// an event, a line or a character cut between reads comes out the same.
TEST(ServerSentEventParserTest, StreamsGiveTheSameEventsHoweverTheyAreSplit)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<QByteArray>> splits;
        splits.push_back({c.stream});
        std::vector<QByteArray> bytes;
        for (char b : c.stream) bytes.push_back(QByteArray(1, b));
        splits.push_back(bytes);
        for (qsizetype at = 1; at < c.stream.size(); ++at) splits.push_back({c.stream.left(at), c.stream.mid(at)});
        for (const auto& chunks : splits) {
            ServerSentEventParser parser;
            EXPECT_EQ(feedAll(parser, chunks), c.events) << "in " << chunks.size() << " pieces";
            EXPECT_EQ(parser.lastEventId(), c.lastEventId);
            EXPECT_EQ(parser.reconnectionTime(), c.reconnectionTime);
        }
    }
}

TEST(ServerSentEventParserTest, EventsAreHandedOutAsSoonAsTheirBlankLineArrives)
{
    ServerSentEventParser parser;
    EXPECT_TRUE(parser.feed("data: a\n").empty());
    EXPECT_EQ(parser.feed("\ndata: b\n\ndata: c").size(), 2u);
    EXPECT_EQ(parser.feed("\n\n"), std::vector<RealTimeEvent>{ev("c")});
}

TEST(ServerSentEventParserTest, ACrAtTheEndOfAReadEndsTheLineAndItsLineFeedIsNotASecondOne)
{
    ServerSentEventParser parser;
    EXPECT_TRUE(parser.feed("data: a\r").empty());
    EXPECT_TRUE(parser.feed("\n").empty()) << "the LF belongs to the CR before it";
    EXPECT_EQ(parser.feed("\r\n"), std::vector<RealTimeEvent>{ev("a")});
}

TEST(ServerSentEventParserTest, RestartDropsThePartialEventAndKeepsTheLastIdAndRetry)
{
    ServerSentEventParser parser;
    parser.feed("id: 4\nretry: 250\ndata: a\n\ndata: cut off");
    parser.restart();
    EXPECT_EQ(parser.lastEventId(), QStringLiteral("4"));
    EXPECT_EQ(parser.reconnectionTime(), 250);
    EXPECT_EQ(parser.feed("\xEF\xBB\xBF" "data: b\n\n"), std::vector<RealTimeEvent>{ev("b")})
        << "a new connection may start with a byte order mark again";
}

// A line, or the data of an event, beyond the limits is not held: the
// stream is marked overflowed at the same byte however it is split, nothing
// after it is read, and a new connection reads afresh. Up to the limits,
// everything is read.
TEST(ServerSentEventParserTest, LinesAndEventsBeyondTheLimitsOverflowTheStream)
{
    const qsizetype kLine = ServerSentEventParser::kMaxLineBytes;
    const QByteArray dataLine = "data: " + QByteArray(1000, 'y') + "\n";
    const qsizetype linesInAnEvent = ServerSentEventParser::kMaxEventBytes / (dataLine.size());
    struct Case {
        const char* name;
        QByteArray stream;
        bool overflows;
        size_t events;
    };
    const Case cases[] = {
        {"a line of the limit", "data: a\n\n" + QByteArray(kLine, ':') + "\ndata: b\n\n", false, 2},
        {"a line over the limit, ended", "data: a\n\n" + QByteArray(kLine + 1, ':') + "\ndata: b\n\n", true, 1},
        {"a line without an end", "data: a\n\ndata: " + QByteArray(3 * kLine, 'x'), true, 1},
        {"an event of the limit", "data: a\n\n" + dataLine.repeated(linesInAnEvent) + "\n", false, 2},
        {"data lines without a blank line", "data: a\n\n" + dataLine.repeated(linesInAnEvent + 1) + "\ndata: b\n\n",
         true, 1},
        {"events that add up to more than one may hold", (dataLine.repeated(linesInAnEvent / 2 + 1) + "\n").repeated(3),
         false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qsizetype chunk : {c.stream.size(), qsizetype(4093)}) {
            ServerSentEventParser parser;
            size_t events = 0;
            for (qsizetype at = 0; at < c.stream.size(); at += chunk) events += parser.feed(c.stream.mid(at, chunk)).size();
            EXPECT_EQ(parser.overflowed(), c.overflows);
            EXPECT_EQ(events, c.events);
            EXPECT_TRUE(parser.feed("data: later\n\n").size() == (c.overflows ? 0u : 1u))
                << "nothing more is read of an overflowed stream";
            parser.restart();
            EXPECT_FALSE(parser.overflowed());
            EXPECT_EQ(parser.feed("data: next\n\n"), std::vector<RealTimeEvent>{ev("next")});
        }
    }
}

} // namespace
