#pragma once

#include <QString>

// Codec preference of our outgoing SDP offers.
class SdpCodecOptimizer {
public:
    // Moves the payload type of the first "a=rtpmap:<pt> G722/8000" line to
    // the front of the format list of every "m=audio " line, and joins the
    // lines with CR LF. Without such an rtpmap line the text comes back
    // unchanged. Pure; never fails.
    static QString prioritizeG722(const QString& sdp);
};
