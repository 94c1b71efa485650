#include "data/mercure_rt/server_sent_event_parser.h"

std::vector<RealTimeEvent> ServerSentEventParser::feed(const QByteArray& bytes)
{
    std::vector<RealTimeEvent> out;
    for (const char c : bytes) {
        if (overflowed_) break;
        take(c, out);
    }
    return out;
}

void ServerSentEventParser::take(char c, std::vector<RealTimeEvent>& out)
{
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    if (streamStart_) {
        // A UTF-8 byte order mark at the very start of the stream is skipped.
        if (c == kBom[bomMatched_]) {
            if (++bomMatched_ == 3) streamStart_ = false;
            return;
        }
        streamStart_ = false;
        const int matched = bomMatched_;
        for (int k = 0; k < matched; ++k) take(kBom[k], out);
    }
    if (c == '\n') {
        if (afterCr_) {
            afterCr_ = false;
            return;
        }
        processLine(line_, out);
        line_.clear();
    } else if (c == '\r') {
        afterCr_ = true;
        processLine(line_, out);
        line_.clear();
    } else {
        afterCr_ = false;
        if (line_.size() >= kMaxLineBytes) {
            overflow();
            return;
        }
        line_ += c;
    }
}

void ServerSentEventParser::restart()
{
    line_.clear();
    afterCr_ = false;
    streamStart_ = true;
    bomMatched_ = 0;
    data_.clear();
    eventBytes_ = 0;
    hasData_ = false;
    overflowed_ = false;
    type_.clear();
    eventId_.clear();
    eventRetry_.reset();
}

void ServerSentEventParser::overflow()
{
    // Nothing of the stream is kept: it is dropped and read afresh.
    overflowed_ = true;
    line_ = QByteArray();
    data_ = QString();
    eventBytes_ = 0;
    hasData_ = false;
}

void ServerSentEventParser::processLine(const QByteArray& raw, std::vector<RealTimeEvent>& out)
{
    if (raw.isEmpty()) {
        dispatch(out);
        return;
    }
    if (raw.startsWith(':')) return;
    const QString line = QString::fromUtf8(raw);
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QString field = colon < 0 ? line : line.left(colon);
    QString value = colon < 0 ? QString() : line.mid(colon + 1);
    if (value.startsWith(QLatin1Char(' '))) value.remove(0, 1);

    if (field == QLatin1String("event")) {
        type_ = value;
    } else if (field == QLatin1String("data")) {
        eventBytes_ += raw.size() + 1;
        if (eventBytes_ > kMaxEventBytes) {
            overflow();
            return;
        }
        data_ += value;
        data_ += QLatin1Char('\n');
        hasData_ = true;
    } else if (field == QLatin1String("id")) {
        if (!value.contains(QChar(u'\0'))) {
            lastEventId_ = value;
            eventId_ = value;
        }
    } else if (field == QLatin1String("retry")) {
        bool digits = !value.isEmpty();
        for (QChar ch : value) digits = digits && ch >= u'0' && ch <= u'9';
        bool ok = false;
        const int ms = value.toInt(&ok);
        if (digits && ok) {
            reconnectionTime_ = ms;
            eventRetry_ = ms;
        }
    }
    // Any other field is ignored.
}

void ServerSentEventParser::dispatch(std::vector<RealTimeEvent>& out)
{
    if (hasData_) {
        RealTimeEvent event;
        event.id = eventId_;
        event.type = type_.isEmpty() ? QStringLiteral("message") : type_;
        event.data = data_.endsWith(QLatin1Char('\n')) ? data_.chopped(1) : data_;
        event.retry = eventRetry_.value_or(0);
        out.push_back(std::move(event));
    }
    data_.clear();
    eventBytes_ = 0;
    hasData_ = false;
    type_.clear();
    eventId_.clear();
    eventRetry_.reset();
}
