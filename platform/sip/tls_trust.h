#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

// TLS settings for every connection of ours (REST, SIP over WebSocket, the
// real-time hub, the TURN tunnel), built in this one place: the peer is
// always verified, against the system's authorities plus any extra ones a
// development or test set-up names.
//
// The system's authorities are left to the TLS library, which looks up in the
// system's store only the root a peer's chain needs: the store (some 290
// certificates, 150 ms and more to read) is never read as a whole. Extra
// authorities are added from a file, because adding certificates as a list
// turns the library's own lookup off (the configuration would then trust only
// what it lists, and the system's roots would have to be read and listed
// too); adding them from a file keeps it on. So each distinct list of extra
// authorities is written once to a private temporary file, added from there
// (the file is removed at once), and the configuration is kept for the
// process. Should the library not take them that way, the system's store is
// read and listed beside them, with a warning on the console.
class TlsTrust {
public:
    // Sets the TLS library up on a worker thread, so that the first
    // connection does not wait for it on the main thread. Calling it again
    // does nothing.
    static void prepare();

    // A configuration that verifies the peer against the system's authorities
    // and `extraAuthorities`. Built once per distinct list; safe to ask from
    // any thread.
    static QSslConfiguration verifiedConfiguration(const QList<QSslCertificate>& extraAuthorities);

    // Makes the process's default configuration (used by a connection that
    // sets none of its own) the one verifiedConfiguration() gives for
    // `extraAuthorities`.
    static void trustByDefault(const QList<QSslCertificate>& extraAuthorities);
};
