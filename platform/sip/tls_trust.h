#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

// TLS settings for every connection of ours (REST, SIP over WebSocket, the
// real-time hub, the TURN tunnel), built in this one place: the peer is
// always verified, against the system's authorities plus any extra ones a
// development or test set-up names.
//
// Without extra authorities the system's ones are left to the TLS library,
// which looks up only the root a peer's chain needs in the system's store.
// With extra ones the whole store is read (once per process) and listed
// beside them; prepare() starts that read on a worker thread at start-up, so
// that the first connection does not wait for the disk on the main thread.
class TlsTrust {
public:
    // Starts, on a worker thread, the set-up of the TLS library and, when
    // `systemAuthorities` is true, the read of the system's authorities.
    // Calling it again, or after the authorities were read, does nothing.
    static void prepare(bool systemAuthorities);

    static QSslConfiguration verifiedConfiguration(const QList<QSslCertificate>& extraAuthorities);

    // The system's authorities, read from disk once per process and shared by
    // every configuration with extra authorities. Waits for a read prepare()
    // started; reads them on the calling thread when none was started.
    static const QList<QSslCertificate>& systemAuthorities();

    // Makes the process's default configuration (used by a connection that
    // sets none of its own) trust `extraAuthorities` beside the system's. Set
    // as soon as the system's authorities are read, at once when they are
    // already; starts their read on a worker thread otherwise.
    static void trustByDefault(const QList<QSslCertificate>& extraAuthorities);
};
