#pragma once

#include "platform/core/media_config.h"
#include "platform/sip/media_session.h"

#include <QString>

// The loopback TURN relay the test peers started (tests/peers/coturn.peer.sh).
struct MediaTestEnv {
    QString host;
    int udpPort = 0;
    int tlsPort = 0;
    QString user;
    QString password;
    QString caFile;
    QString missing;  // names of the variables that are not set

    // With `kamailioToo`, the variables of the Kamailio peer are required as
    // well (calls through the SIP proxy).
    static MediaTestEnv read(bool kamailioToo = false);
    // Relay-only, loopback address added, test mode with the given tone.
    MediaConfig config(const QString& turnUrl, double toneHz) const;
    // The test CA from `caFile`, to trust beside the system's.
    QList<QSslCertificate> caCertificates() const;
    QString udpUrl() const;
    QString tlsUrl() const;
};

// The number of entries in a folder (hidden and system ones too).
int countEntries(const QString& path);

// Whether a session's ICE state carries media.
inline bool isUp(MediaSession::IceState s)
{
    return s == MediaSession::IceState::Connected || s == MediaSession::IceState::Completed;
}
