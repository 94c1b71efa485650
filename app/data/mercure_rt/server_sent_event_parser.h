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
class ServerSentEventParser {
public:
    // The events completed by `bytes`, in order.
    std::vector<RealTimeEvent> feed(const QByteArray& bytes);

    // A new connection: forgets the partial line and event, keeps the last
    // event id and the reconnection time.
    void restart();

    // The last event id received on this stream ("" when none).
    const QString& lastEventId() const { return lastEventId_; }
    // The reconnection time the stream announced, in milliseconds.
    std::optional<int> reconnectionTime() const { return reconnectionTime_; }

private:
    void take(char c, std::vector<RealTimeEvent>& out);
    void processLine(const QByteArray& line, std::vector<RealTimeEvent>& out);
    void dispatch(std::vector<RealTimeEvent>& out);

    QByteArray line_;
    bool afterCr_ = false;    // the last byte seen was a CR: a LF next belongs to it
    bool streamStart_ = true; // a byte order mark may still come
    int bomMatched_ = 0;
    QString data_;
    bool hasData_ = false;
    QString type_;
    QString eventId_;         // the id field of the event being read
    std::optional<int> eventRetry_;
    QString lastEventId_;
    std::optional<int> reconnectionTime_;
};
