#include "platform/sip/tls_trust.h"

#include <QDebug>
#include <QDir>
#include <QSslSocket>
#include <QTemporaryFile>

#include <algorithm>
#include <future>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Authorities = QList<QSslCertificate>;

struct Trust {
    std::mutex mutex;
    // One configuration per distinct list of extra authorities.
    std::vector<std::pair<Authorities, QSslConfiguration>> built;
    // Read only when extra authorities cannot be added from a file.
    std::optional<Authorities> system;
    std::once_flag pristineOnce;
    // Made on first use: even an empty configuration sets the TLS library
    // up, which is the worker's job, not the thread that creates this.
    std::optional<QSslConfiguration> pristine;
    // Last, so that it goes first at exit: a worker still running is waited
    // for while the rest is alive.
    std::shared_future<void> library;
};

Trust& trust()
{
    static Trust t;
    return t;
}

// The process's default configuration as the TLS library set it up (the
// system's authorities left to its own lookup), taken before trustByDefault()
// replaces it. The first call sets up the TLS library.
const QSslConfiguration& pristineDefault()
{
    Trust& t = trust();
    std::call_once(t.pristineOnce, [&t] { t.pristine = QSslConfiguration::defaultConfiguration(); });
    return *t.pristine;
}

QSslConfiguration verifyingPeer()
{
    QSslConfiguration config = pristineDefault();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

// Whether the library looks up the system's roots itself for `config`. Not
// readable as such: a copy that lists the same authorities has the lookup
// off, and configurations compare that setting too.
bool looksUpSystemRoots(const QSslConfiguration& config)
{
    QSslConfiguration listed = config;
    listed.setCaCertificates(config.caCertificates());
    return config != listed;
}

bool holdsAll(const QSslConfiguration& config, const Authorities& extras)
{
    const Authorities held = config.caCertificates();
    return std::all_of(extras.cbegin(), extras.cend(), [&held](const QSslCertificate& c) { return held.contains(c); });
}

// Adds `extras` to `config` from a file, which keeps the library's lookup of
// the system's roots on. The file is private to this user and removed on
// return: the certificates are in the configuration by then.
bool addFromFile(QSslConfiguration& config, const Authorities& extras)
{
    const QString folder = QDir::tempPath();  // empty when TMPDIR names no folder
    if (folder.isEmpty()) return false;
    QTemporaryFile file(folder + QStringLiteral("/quorvix-authorities-XXXXXX.pem"));
    if (!file.open()) return false;
    for (const QSslCertificate& certificate : extras) file.write(certificate.toPem());
    if (!file.flush()) return false;
    return config.addCaCertificates(file.fileName(), QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
}

// Called with the mutex held.
QSslConfiguration build(const Authorities& extras)
{
    QSslConfiguration config = verifyingPeer();
    if (extras.isEmpty()) return config;
    const bool lookupWasOn = looksUpSystemRoots(config);
    if (addFromFile(config, extras) && holdsAll(config, extras) && (!lookupWasOn || looksUpSystemRoots(config)))
        return config;
    std::optional<Authorities>& system = trust().system;
    if (!system) {
        qWarning().noquote() << "[TLS] extra authorities not added from a file; the system's authorities are read"
                                " and listed beside them";
        system = QSslConfiguration::systemCaCertificates();
    }
    config = verifyingPeer();
    config.setCaCertificates(*system + extras);
    return config;
}

} // namespace

void TlsTrust::prepare()
{
    Trust& t = trust();
    std::lock_guard lock(t.mutex);
    if (!t.library.valid()) t.library = std::async(std::launch::async, [] { pristineDefault(); }).share();
}

QSslConfiguration TlsTrust::verifiedConfiguration(const QList<QSslCertificate>& extraAuthorities)
{
    if (extraAuthorities.isEmpty()) return verifyingPeer();
    Trust& t = trust();
    std::lock_guard lock(t.mutex);
    for (const auto& [extras, config] : t.built)
        if (extras == extraAuthorities) return config;
    t.built.emplace_back(extraAuthorities, build(extraAuthorities));
    return t.built.back().second;
}

void TlsTrust::trustByDefault(const QList<QSslCertificate>& extraAuthorities)
{
    QSslConfiguration::setDefaultConfiguration(verifiedConfiguration(extraAuthorities));
}
