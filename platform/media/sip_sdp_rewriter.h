#pragma once

#include <QList>
#include <QString>

// Turns the SDP that webrtcbin leaves (port 9, 0.0.0.0, trickle ICE,
// candidates given one by one) into the full description a PBX expects:
// every gathered candidate inline, the connection line and media port on the
// default candidate (relay first, UDP before TCP), no trickle option and an
// end-of-candidates marker.
class SipSdpRewriter {
public:
    struct Candidate {
        int mlineIndex = 0;
        QString line;  // "candidate:..." as webrtcbin reports it
    };

    struct ParsedCandidate {
        bool valid = false;
        int component = 0;
        QString transport;  // lower case
        quint32 priority = 0;
        QString address;
        int port = 0;
        QString type;  // host, srflx, prflx, relay
    };

    static QString toFullSdp(const QString& sdp, const QList<Candidate>& gathered);
    static ParsedCandidate parseCandidate(const QString& line);
    // The audio port of the first audio media line, -1 when there is none.
    static int audioPort(const QString& sdp);
};
