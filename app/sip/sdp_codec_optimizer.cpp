#include "sip/sdp_codec_optimizer.h"

#include <QRegularExpression>
#include <QStringList>

QString SdpCodecOptimizer::prioritizeG722(const QString& sdp)
{
    if (sdp.isEmpty()) return sdp;
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    static const QRegularExpression g722(QStringLiteral("^a=rtpmap:(\\d+)\\s+G722/8000"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = sdp.split(lineBreak);
    QString payloadType;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = g722.match(line);
        if (m.hasMatch()) {
            payloadType = m.captured(1);
            break;
        }
    }
    if (payloadType.isEmpty()) return sdp;

    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("m=audio "))) {
            out << line;
            continue;
        }
        QStringList tokens = line.split(QLatin1Char(' '));
        if (tokens.size() < 4) {
            out << line;
            continue;
        }
        QStringList formats = tokens.mid(3);
        formats.removeOne(payloadType);
        formats.prepend(payloadType);
        out << (tokens.mid(0, 3) + formats).join(QLatin1Char(' '));
    }
    return out.join(QStringLiteral("\r\n"));
}
