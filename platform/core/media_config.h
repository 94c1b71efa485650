#pragma once

#include "platform/core/ice_server.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

// What a media session is built with. The relay entries come from the service
// settings; the rest is chosen per call (sample rate, devices) or by the
// environment of a development or test run.
struct MediaConfig {
    QList<IceServer> iceServers;
    // Relay-only ICE (the product always runs this way).
    bool relayOnly = true;
    // libnice skips loopback interfaces; on a machine whose only network is
    // loopback (the tests) 127.0.0.1 has to be added to the agent by hand.
    bool addLoopbackAddress = false;
    // Generated tone instead of the microphone, level meter instead of the
    // speaker: for machines without sound hardware.
    bool testMode = false;
    double testToneHz = 440.0;
    // Capture rate: 16000 on a good network, else 8000.
    int sampleRate = 16000;
    // Device ids of the audio device monitor; empty or "default" is the
    // system default.
    QString inputDeviceId;
    QString outputDeviceId;
    // A full offer or answer is handed over once gathering completes or
    // this much time has passed.
    int gatheringTimeoutMs = 2000;
    // No incoming RTP for this long while the call is up and held by
    // neither side is reported as disconnected; for the longer bound, as
    // failed.
    int rtpSilenceMs = 3000;
    int rtpFailMs = 20000;
    // Extra trust anchors for the TLS tunnel of turns: entries (tests use
    // their own CA); the system's roots are always trusted.
    QList<QSslCertificate> extraCaCertificates;

    // Defaults with the environment switches of development and test runs:
    // QUORVIX_MEDIA_LOOPBACK=1 (addLoopbackAddress) and
    // QUORVIX_MEDIA_TEST_MODE=1 (testMode). The relay entries are left empty.
    static MediaConfig fromEnvironment();
    // Parses "url;url" with one user name and credential for all of them.
    static QList<IceServer> parseIceServers(const QString& urls, const QString& username, const QString& credential);
};
