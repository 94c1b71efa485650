#pragma once

#include <QString>

#include <functional>

struct MediaSessionSupport;

// The selected ICE candidate pair as the statistics report it.
struct MediaCandidatePair {
    bool valid = false;
    QString localType;
    QString remoteType;
    QString localAddress;
    QString remoteAddress;
};

// What the session measures: the levels of what is heard and captured and
// the RTP packets received (kept by the bus handler and the receiving path
// on the hub), and webrtcbin's statistics for the selected candidate pair.
class MediaStatistics {
public:
    explicit MediaStatistics(MediaSessionSupport& support);

    // Peak-free RMS level (0..1) of the audio last heard from the peer and
    // of the audio last captured (before mute and hold), over 100 ms.
    double receivedLevel() const;
    double sentLevel() const;
    quint64 receivedPackets() const;

    // Reads the selected candidate pair from the statistics; an invalid pair
    // when there is no pipeline (yet, or any more).
    void readSelectedPair(std::function<void(MediaCandidatePair)> done);

private:
    MediaSessionSupport& support_;
};
