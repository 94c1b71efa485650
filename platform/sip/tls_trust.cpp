#include "platform/sip/tls_trust.h"

#include <QSslSocket>

#include <future>
#include <mutex>
#include <optional>

namespace {

using Authorities = QList<QSslCertificate>;

struct Trust {
    std::mutex mutex;
    bool read = false;                          // the system's authorities are in
    std::optional<Authorities> defaultExtras;   // for the default configuration
    std::once_flag pristineOnce;
    QSslConfiguration pristine;
    // Last, so that they go first at exit: a worker still running is waited
    // for while the rest is alive.
    std::shared_future<void> library;
    std::shared_future<Authorities> system;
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
    return t.pristine;
}

QSslConfiguration listing(const Authorities& system, const Authorities& extra)
{
    QSslConfiguration config = pristineDefault();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setCaCertificates(system + extra);
    return config;
}

Authorities readSystem()
{
    pristineDefault();
    const Authorities system = QSslConfiguration::systemCaCertificates();
    std::optional<Authorities> extra;
    {
        std::lock_guard lock(trust().mutex);
        trust().read = true;
        extra = trust().defaultExtras;
    }
    if (extra) QSslConfiguration::setDefaultConfiguration(listing(system, *extra));
    return system;
}

} // namespace

void TlsTrust::prepare(bool systemAuthorities)
{
    Trust& t = trust();
    std::lock_guard lock(t.mutex);
    if (systemAuthorities && !t.system.valid()) {
        // The read sets up the TLS library first.
        t.system = std::async(std::launch::async, readSystem).share();
    } else if (!t.system.valid() && !t.library.valid()) {
        t.library = std::async(std::launch::async, [] { pristineDefault(); }).share();
    }
}

const QList<QSslCertificate>& TlsTrust::systemAuthorities()
{
    Trust& t = trust();
    std::shared_future<Authorities> system;
    {
        std::lock_guard lock(t.mutex);
        if (!t.system.valid()) t.system = std::async(std::launch::deferred, readSystem).share();
        system = t.system;
    }
    // The list lives in the shared state, which trust() keeps.
    return system.get();
}

QSslConfiguration TlsTrust::verifiedConfiguration(const QList<QSslCertificate>& extraAuthorities)
{
    if (!extraAuthorities.isEmpty()) return listing(systemAuthorities(), extraAuthorities);
    // Listing the authorities would turn the library's own lookup off; left
    // alone, the system's store is searched for the root a chain needs.
    QSslConfiguration config = pristineDefault();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

void TlsTrust::trustByDefault(const QList<QSslCertificate>& extraAuthorities)
{
    Trust& t = trust();
    bool read = false;
    {
        std::lock_guard lock(t.mutex);
        t.defaultExtras = extraAuthorities;
        read = t.read;
    }
    // Otherwise the read applies it when it ends (one already running saw
    // the list above, or the one started here will).
    if (read) QSslConfiguration::setDefaultConfiguration(listing(systemAuthorities(), extraAuthorities));
    else prepare(true);
}
