#include "platform/media/sip_sdp_rewriter.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isCandidateLine(const QString& line)
{
    return line.startsWith(QLatin1String("a=candidate:"));
}

// Better default candidate first: relay, then server reflexive, then host;
// UDP before TCP; then by priority.
int rank(const SipSdpRewriter::ParsedCandidate& c)
{
    int typeRank = 3;
    if (c.type == QLatin1String("relay")) typeRank = 0;
    else if (c.type == QLatin1String("srflx") || c.type == QLatin1String("prflx")) typeRank = 1;
    else if (c.type == QLatin1String("host")) typeRank = 2;
    return typeRank * 2 + (c.transport == QLatin1String("udp") ? 0 : 1);
}

}  // namespace

SipSdpRewriter::ParsedCandidate SipSdpRewriter::parseCandidate(const QString& line)
{
    ParsedCandidate c;
    QString text = line.trimmed();
    if (text.startsWith(QLatin1String("a="))) text = text.mid(2);
    if (!text.startsWith(QLatin1String("candidate:"))) return c;
    const QStringList tokens = text.mid(10).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() < 8 || tokens.at(6) != QLatin1String("typ")) return c;
    bool okComponent = false, okPriority = false, okPort = false;
    c.component = tokens.at(1).toInt(&okComponent);
    c.transport = tokens.at(2).toLower();
    c.priority = tokens.at(3).toUInt(&okPriority);
    c.address = tokens.at(4);
    c.port = tokens.at(5).toInt(&okPort);
    c.type = tokens.at(7).toLower();
    c.valid = okComponent && okPriority && okPort && c.port > 0 && c.port < 65536 && !c.address.isEmpty();
    return c;
}

int SipSdpRewriter::audioPort(const QString& sdp)
{
    static const QRegularExpression re(QStringLiteral("^m=audio (\\d+) "), QRegularExpression::MultilineOption);
    const auto m = re.match(sdp);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString SipSdpRewriter::toFullSdp(const QString& sdp, const QList<Candidate>& gathered)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    QStringList lines = sdp.split(lineBreak);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

    // Session part, then one block per media section.
    QStringList session;
    QList<QStringList> media;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("m="))) media.append(QStringList{line});
        else if (media.isEmpty()) session.append(line);
        else media.last().append(line);
    }

    auto dropTrickle = [](QStringList& block) {
        for (int i = block.size() - 1; i >= 0; --i) {
            if (!block.at(i).startsWith(QLatin1String("a=ice-options:"))) continue;
            QStringList options = block.at(i).mid(14).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            options.removeAll(QStringLiteral("trickle"));
            if (options.isEmpty()) block.removeAt(i);
            else block[i] = QStringLiteral("a=ice-options:") + options.join(QLatin1Char(' '));
        }
    };
    dropTrickle(session);

    for (int index = 0; index < media.size(); ++index) {
        QStringList& block = media[index];
        dropTrickle(block);
        block.removeAll(QStringLiteral("a=end-of-candidates"));

        // Inline every gathered candidate of this section that is not there yet.
        for (const Candidate& cand : gathered) {
            if (cand.mlineIndex != index) continue;
            QString text = cand.line.trimmed();
            if (text.startsWith(QLatin1String("a="))) text = text.mid(2);
            const QString candidateLine = QStringLiteral("a=") + text;
            if (!block.contains(candidateLine)) block.append(candidateLine);
        }

        // Keep candidates together at the end of the section, then the marker.
        QStringList candidates;
        for (int i = block.size() - 1; i >= 1; --i) {
            if (isCandidateLine(block.at(i))) candidates.prepend(block.takeAt(i));
        }

        ParsedCandidate best;
        for (const QString& line : candidates) {
            const ParsedCandidate c = parseCandidate(line);
            if (!c.valid || c.component != 1) continue;
            if (!best.valid || rank(c) < rank(best) || (rank(c) == rank(best) && c.priority > best.priority)) best = c;
        }

        if (best.valid) {
            const QString family = best.address.contains(QLatin1Char(':')) ? QStringLiteral("IP6") : QStringLiteral("IP4");
            QStringList mTokens = block.first().split(QLatin1Char(' '));
            // A rejected section (port 0) stays rejected.
            if (mTokens.size() >= 2 && mTokens.at(1) != QLatin1String("0")) {
                mTokens[1] = QString::number(best.port);
                block[0] = mTokens.join(QLatin1Char(' '));
            }
            bool hasConnection = false;
            for (int i = 1; i < block.size(); ++i) {
                if (block.at(i).startsWith(QLatin1String("c="))) {
                    block[i] = QStringLiteral("c=IN %1 %2").arg(family, best.address);
                    hasConnection = true;
                } else if (block.at(i).startsWith(QLatin1String("a=rtcp:"))) {
                    block[i] = QStringLiteral("a=rtcp:%1 IN %2 %3").arg(QString::number(best.port), family, best.address);
                }
            }
            if (!hasConnection) block.insert(1, QStringLiteral("c=IN %1 %2").arg(family, best.address));
        }
        block.append(candidates);
        block.append(QStringLiteral("a=end-of-candidates"));
    }

    QStringList out = session;
    for (const QStringList& block : media) out.append(block);
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
