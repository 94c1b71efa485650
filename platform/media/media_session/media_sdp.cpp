/*
 * Reads and rewrites session descriptions as plain text, and converts directions and DTMF tones
 * between their forms. The functions keep no session state: each works on its arguments and
 * returns a new value, so the order of calls is the caller's matter. The rewriting functions
 * return the text unchanged where the line they look for is absent, and the reading ones fall back
 * to a default or an empty result.
 */
#include "platform/media/media_session/media_sdp.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace MediaSdp {

// The order is the order of preference. Telephone-event is listed at two clock rates because
// events share the timestamp clock of the audio they accompany: 48000 for Opus, 8000 for the
// others. G722 also has an RTP clock of 8000, although it samples at 16000.
const char* const kCodecPreferences =
    "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,payload=111,encoding-params=(string)2;"
    "application/x-rtp,media=audio,encoding-name=G722,clock-rate=8000,payload=9;"
    "application/x-rtp,media=audio,encoding-name=PCMU,clock-rate=8000,payload=0;"
    "application/x-rtp,media=audio,encoding-name=PCMA,clock-rate=8000,payload=8;"
    "application/x-rtp,media=audio,encoding-name=TELEPHONE-EVENT,clock-rate=8000,payload=101;"
    "application/x-rtp,media=audio,encoding-name=TELEPHONE-EVENT,clock-rate=48000,payload=110";

namespace {

// RFC 4733 event numbers 0..15, in order.
constexpr QLatin1String kDtmfTones("0123456789*#ABCD");

}  // namespace

// Lists the formats of the first audio section in the order of its m= line, which is the sender's
// preference; the rtpmap lines may come in another order and are looked up afterwards. Formats 0
// 101 with "a=rtpmap:101 telephone-event/8000" give PCMU/8000, then TELEPHONE-EVENT/8000.
QList<QPair<int, Rtpmap>> audioFormats(const QString& sdp)
{
    QList<QPair<int, Rtpmap>> out;
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    const QStringList lines = sdp.split(lineBreak);
    QList<int> order;
    QHash<int, Rtpmap> maps;
    bool inAudio = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("m="))) {
            // The next m= line ends the audio section; its rtpmap lines may reuse the same payload
            // numbers.
            if (inAudio) break;
            inAudio = line.startsWith(QLatin1String("m=audio "));
            if (!inAudio) continue;
            const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The first three tokens are the media type, the port and the transport.
            for (int i = 3; i < tokens.size(); ++i) order.append(tokens.at(i).toInt());
        } else if (inAudio && line.startsWith(QLatin1String("a=rtpmap:"))) {
            const int space = line.indexOf(QLatin1Char(' '));
            if (space < 0) continue;
            const int pt = line.mid(9, space - 9).toInt();
            const QStringList parts = line.mid(space + 1).trimmed().split(QLatin1Char('/'));
            // "opus/48000/2" is kept as OPUS and 48000; the channel count is not stored.
            maps.insert(pt, Rtpmap{parts.value(0).toUpper(), parts.value(1).toInt()});
        }
    }
    for (int pt : order) {
        Rtpmap map = maps.value(pt);
        // Static payload types may be listed without an rtpmap. Any other unmapped number stays in
        // the result with an empty name, and preferOfferOrder() skips it.
        if (map.name.isEmpty()) {
            if (pt == 0) map = {QStringLiteral("PCMU"), 8000};
            else if (pt == 8) map = {QStringLiteral("PCMA"), 8000};
            else if (pt == 9) map = {QStringLiteral("G722"), 8000};
        }
        out.append({pt, map});
    }
    return out;
}

// The first direction line found anywhere in the text counts; without one the SDP default,
// sendrecv, applies.
QString directionAttribute(const QString& sdp)
{
    static const QRegularExpression re(QStringLiteral("^a=(sendrecv|sendonly|recvonly|inactive)\\s*$"),
                                       QRegularExpression::MultilineOption);
    const auto match = re.match(sdp);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("sendrecv");
}

QString withDirection(const QString& sdp, const QString& direction)
{
    // The carriage return is captured and put back, so line endings survive. Every direction line
    // is replaced, but none is added.
    static const QRegularExpression re(QStringLiteral("^a=(sendrecv|sendonly|recvonly|inactive)(\r?)$"),
                                       QRegularExpression::MultilineOption);
    QString out = sdp;
    out.replace(re, QStringLiteral("a=") + direction + QStringLiteral("\\2"));
    return out;
}

// Adds telephone-event to the first audio section. With pt 101 and rate 8000, a format list of 0
// becomes 0 101, and an rtpmap and an fmtp line for 101 follow.
QString withTelephoneEvent(const QString& sdp, int pt, int clockRate)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    QStringList lines = sdp.split(lineBreak);
    int mIndex = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("m=audio "))) {
            mIndex = i;
            break;
        }
    }
    if (mIndex < 0) return sdp;
    QStringList tokens = lines.at(mIndex).split(QLatin1Char(' '));
    // Only the formats are searched, so a port with the same number is not mistaken for one.
    if (tokens.mid(3).contains(QString::number(pt))) return sdp;
    tokens.append(QString::number(pt));
    lines[mIndex] = tokens.join(QLatin1Char(' '));
    int insertAt = mIndex + 1;
    // Finds the place after the last codec attribute of this section, without running into the
    // next one.
    for (int i = mIndex + 1; i < lines.size() && !lines.at(i).startsWith(QLatin1String("m=")); ++i) {
        if (lines.at(i).startsWith(QLatin1String("a=rtpmap:")) || lines.at(i).startsWith(QLatin1String("a=fmtp:"))
            || lines.at(i).startsWith(QLatin1String("a=rtcp-fb:")))
            insertAt = i + 1;
    }
    // Both lines go in at the same index, so the one inserted second, the rtpmap, ends up first.
    lines.insert(insertAt, QStringLiteral("a=fmtp:%1 0-16").arg(pt));
    lines.insert(insertAt, QStringLiteral("a=rtpmap:%1 telephone-event/%2").arg(pt).arg(clockRate));
    return lines.join(QStringLiteral("\r\n"));
}

// The value ends at the first white space: "a=fingerprint:sha-256 AB" yields only "sha-256". The
// name goes into the pattern unescaped, so it must hold no regular expression characters.
QString sdpAttribute(const QString& sdp, const QString& name)
{
    const QRegularExpression re(QStringLiteral("^a=%1:(\\S+)").arg(name), QRegularExpression::MultilineOption);
    const auto match = re.match(sdp);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Prepares a description for another exchange: the version, third field of the o= line, goes up by
// one, as from "o=- 42 2" to "o=- 42 3", and every setup line gets the given DTLS role.
QString nextVersion(const QString& sdp, const QString& setup)
{
    static const QRegularExpression origin(QStringLiteral("^o=(\\S+) (\\S+) (\\d+) (.*)$"),
                                           QRegularExpression::MultilineOption);
    QString out = sdp;
    const auto match = origin.match(out);
    if (match.hasMatch()) {
        const QString line = QStringLiteral("o=%1 %2 %3 %4")
                                 .arg(match.captured(1), match.captured(2),
                                      QString::number(match.captured(3).toULongLong() + 1), match.captured(4));
        out.replace(match.capturedStart(0), match.capturedLength(0), line);
    }
    static const QRegularExpression role(QStringLiteral("^a=setup:\\w+"), QRegularExpression::MultilineOption);
    out.replace(role, QStringLiteral("a=setup:") + setup);
    return out;
}

// The inverse of dirSends() and dirReceives(). Directions are relative to the side that speaks: a
// peer's sendonly means receiving here, so (false, true) gives recvonly.
QString directionName(bool send, bool recv)
{
    if (send && recv) return QStringLiteral("sendrecv");
    if (send) return QStringLiteral("sendonly");
    if (recv) return QStringLiteral("recvonly");
    return QStringLiteral("inactive");
}

// Any unknown or empty name counts as not sending, and likewise as not receiving below.
bool dirSends(const QString& d)
{
    return d == QLatin1String("sendrecv") || d == QLatin1String("sendonly");
}

bool dirReceives(const QString& d)
{
    return d == QLatin1String("sendrecv") || d == QLatin1String("recvonly");
}

QString toName(MediaSession::Direction direction)
{
    switch (direction) {
    case MediaSession::Direction::SendRecv: return QStringLiteral("sendrecv");
    case MediaSession::Direction::SendOnly: return QStringLiteral("sendonly");
    case MediaSession::Direction::RecvOnly: return QStringLiteral("recvonly");
    case MediaSession::Direction::Inactive: return QStringLiteral("inactive");
    }
    return QStringLiteral("sendrecv");
}

// Event 10 is the star and 12 is A; 16 is past the table and gives a null character.
QChar dtmfChar(int event)
{
    return (event >= 0 && event < kDtmfTones.size()) ? QChar(kDtmfTones.at(event)) : QChar();
}

// Lower case is accepted, so 'a' gives 12; a character that is no tone gives -1.
int dtmfEvent(QChar tone)
{
    return int(kDtmfTones.indexOf(tone.toUpper()));
}

}  // namespace MediaSdp
