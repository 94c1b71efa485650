#pragma once

#include "domain/models/real_time_event.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Reads a text/event-stream as the server-sent-events standard says: bytes
// are buffered until a line ends (CR LF, LF or CR, also when split between
// reads), each whole line is decoded as UTF-8, a blank line dispatches the
// event, lines starting with ":" are comments, "data" lines are joined with
// line feeds, "id" sets the last event id (kept across events and
// reconnections), "retry" the reconnection time when it is all digits. An
// event that the stream ends before its blank line is dropped.
//
// A line longer than kMaxLineBytes, or an event whose data lines add up to
// more than kMaxEventBytes, is not held: the stream is marked as overflowed
// and the parser reads nothing more of it until restart(); the events
// completed before stay handed out. Real events are a few kilobytes.
class ServerSentEventParser {
public:
    static constexpr qsizetype kMaxLineBytes = qsizetype(1) << 20;
    static constexpr qsizetype kMaxEventBytes = qsizetype(4) << 20;

    // The events completed by `bytes`, in order.
    std::vector<RealTimeEvent> feed(const QByteArray& bytes);

    // A new connection: forgets the partial line and event and an overflow,
    // keeps the last event id and the reconnection time.
    void restart();

    // The stream went over a limit: it should be dropped.
    bool overflowed() const { return overflowed_; }

    // The last event id received on this stream ("" when none).
    const QString& lastEventId() const { return lastEventId_; }
    // The reconnection time the stream announced, in milliseconds.
    std::optional<int> reconnectionTime() const { return reconnectionTime_; }

private:
    void take(char c, std::vector<RealTimeEvent>& out);
    void processLine(const QByteArray& line, std::vector<RealTimeEvent>& out);
    void dispatch(std::vector<RealTimeEvent>& out);
    void overflow();

    QByteArray line_;
    bool afterCr_ = false;    // the last byte seen was a CR: a LF next belongs to it
    bool streamStart_ = true; // a byte order mark may still come
    int bomMatched_ = 0;
    QString data_;
    qsizetype eventBytes_ = 0; // the bytes of the data lines of the event being read
    bool hasData_ = false;
    bool overflowed_ = false;
    QString type_;
    QString eventId_;         // the id field of the event being read
    std::optional<int> eventRetry_;
    QString lastEventId_;
    std::optional<int> reconnectionTime_;
};
