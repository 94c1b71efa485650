/*
 * Builds the service settings from the compiled-in values and, when the environment names a file,
 * from a JSON file laid over them. The helpers check one member each and throw on a bad value;
 * withOverride fills a copy and catches the throw, so the result is either the whole file applied
 * or the base unchanged. current() does this once per process and keeps the outcome, from which
 * the TLS and media configurations are derived on request.
 */
#include "di/service_settings.h"

#include "build_settings.h"
#include "platform/sip/tls_trust.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <stdexcept>

namespace {

// Carries a problem from the helpers up to withOverride, which catches it and turns it into the
// error text. The message travels as UTF-8 in both directions, so non-ASCII paths and member names
// survive.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Empty parts are dropped: "a;;b;" gives "a" and "b", and an empty text gives an empty list.
QStringList splitList(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// A missing member is also not a string and would throw, so callers test contains() first to keep
// members optional.
QString text(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString()) throw SettingsError(QStringLiteral("\"%1\" must be a text").arg(key));
    return v.toString();
}

// An empty array is accepted and gives an empty list, which lets a file clear a list of the build;
// one item that is not a text rejects it all.
QStringList textList(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (!v.isArray()) throw SettingsError(QStringLiteral("\"%1\" must be a list of texts").arg(key));
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString()) throw SettingsError(QStringLiteral("\"%1\" must be a list of texts").arg(key));
        out << item.toString();
    }
    return out;
}

// QUrl is used only for checking; the caller gets its own text back without trailing slashes, so a
// value ending in "/v1//" comes back ending in "/v1".
QString address(const QString& value, const QString& key, bool httpsOnly)
{
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme();
    const bool schemeOk = scheme == QLatin1String("https") || (!httpsOnly && scheme == QLatin1String("http"));
    if (!url.isValid() || !schemeOk || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty()) {
        throw SettingsError(QStringLiteral("\"%1\" must be an %2 address without query, fragment or user")
                                .arg(key, httpsOnly ? QStringLiteral("https") : QStringLiteral("http(s)")));
    }
    QString out = value;
    while (out.endsWith(QLatin1Char('/'))) out.chop(1);
    return out;
}

// A secure WebSocket address: TLS is verified like every other connection.
QString webSocketAddress(const QString& value, const QString& key)
{
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("wss") || url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty()) {
        throw SettingsError(QStringLiteral("\"%1\" must be a wss address without query, fragment or user").arg(key));
    }
    return value;
}

} // namespace

ServiceSettings ServiceSettings::fromBuild()
{
    // The extra authorities, the SIP WebSocket address and the override file stay empty here; only
    // an override file can fill them.
    ServiceSettings s;
    s.apiBaseUrl = QStringLiteral(QUORVIX_API_BASE_URL);
    s.authBaseUrl = QStringLiteral(QUORVIX_AUTH_BASE_URL);
    s.callsBaseUrl = QStringLiteral(QUORVIX_CALLS_BASE_URL);
    s.conversationsBaseUrl = QStringLiteral(QUORVIX_CONVERSATIONS_BASE_URL);
    s.turnServers = splitList(QUORVIX_TURN_SERVERS);
    s.turnUsername = QStringLiteral(QUORVIX_TURN_USERNAME);
    s.turnCredential = QStringLiteral(QUORVIX_TURN_CREDENTIAL);
    s.connectivityCheckUrls = splitList(QUORVIX_CONNECTIVITY_CHECK_URLS);
    return s;
}

ServiceSettings ServiceSettings::withOverride(const ServiceSettings& base, const QString& path, QString* errorText)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw SettingsError(QStringLiteral("cannot be read"));
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
            throw SettingsError(QStringLiteral("is not a JSON object"));
        }
        const QJsonObject o = doc.object();
        // An unknown member rejects the file, so a misspelled name is reported instead of quietly
        // leaving the build's value in force.
        static const QStringList known = {
            QStringLiteral("api_base_url"),  QStringLiteral("auth_base_url"),
            QStringLiteral("calls_base_url"), QStringLiteral("conversations_base_url"),
            QStringLiteral("turn_servers"),  QStringLiteral("turn_username"),
            QStringLiteral("turn_credential"), QStringLiteral("connectivity_check_urls"),
            QStringLiteral("extra_ca_file"), QStringLiteral("sip_websocket_url")};
        for (const QString& key : o.keys()) {
            if (!known.contains(key)) throw SettingsError(QStringLiteral("unknown member \"%1\"").arg(key));
        }

        // All changes go into this copy, so a throw halfway through leaves nothing half applied.
        ServiceSettings s = base;
        // Pairs each JSON member with the field it fills; a further https base address needs a row
        // here and its name in the known list.
        const struct {
            const char* key;
            QString ServiceSettings::*field;
        } bases[] = {{"api_base_url", &ServiceSettings::apiBaseUrl},
                     {"auth_base_url", &ServiceSettings::authBaseUrl},
                     {"calls_base_url", &ServiceSettings::callsBaseUrl},
                     {"conversations_base_url", &ServiceSettings::conversationsBaseUrl}};
        for (const auto& b : bases) {
            const QString key = QString::fromLatin1(b.key);
            if (o.contains(key)) s.*(b.field) = address(text(o, key), key, true);
        }
        if (o.contains(QStringLiteral("turn_servers"))) {
            const QStringList entries = textList(o, QStringLiteral("turn_servers"));
            for (const QString& e : entries) {
                // Both prefixes are needed, because "turns:" does not begin with "turn:": its
                // fifth character is "s". The list is assigned only after every entry has passed.
                if (!e.startsWith(QLatin1String("turn:")) && !e.startsWith(QLatin1String("turns:"))) {
                    throw SettingsError(QStringLiteral("\"turn_servers\" entries must begin with turn: or turns:"));
                }
            }
            s.turnServers = entries;
        }
        if (o.contains(QStringLiteral("turn_username"))) s.turnUsername = text(o, QStringLiteral("turn_username"));
        if (o.contains(QStringLiteral("turn_credential")))
            s.turnCredential = text(o, QStringLiteral("turn_credential"));
        if (o.contains(QStringLiteral("connectivity_check_urls"))) {
            QStringList urls;
            // Plain http is allowed for these addresses, unlike the base addresses above.
            for (const QString& u : textList(o, QStringLiteral("connectivity_check_urls")))
                urls << address(u, QStringLiteral("connectivity_check_urls"), false);
            s.connectivityCheckUrls = urls;
        }
        if (o.contains(QStringLiteral("extra_ca_file"))) {
            QString caPath = text(o, QStringLiteral("extra_ca_file"));
            // Resolved against the configuration file's folder, not the working directory:
            // "ca.crt" named in /opt/conf/dev.json is read as /opt/conf/ca.crt.
            if (QFileInfo(caPath).isRelative()) caPath = QFileInfo(path).absoluteDir().filePath(caPath);
            QFile ca(caPath);
            if (!ca.open(QIODevice::ReadOnly))
                throw SettingsError(QStringLiteral("\"extra_ca_file\" %1 cannot be read").arg(caPath));
            const QList<QSslCertificate> certs = QSslCertificate::fromData(ca.readAll(), QSsl::Pem);
            // Text without a PEM certificate yields an empty list and not an error, so it has to
            // be caught here.
            if (certs.isEmpty())
                throw SettingsError(QStringLiteral("\"extra_ca_file\" %1 holds no PEM certificate").arg(caPath));
            s.extraCaCertificates = certs;
        }
        if (o.contains(QStringLiteral("sip_websocket_url")))
            s.sipWebSocketUrl = webSocketAddress(text(o, QStringLiteral("sip_websocket_url")),
                                                 QStringLiteral("sip_websocket_url"));
        // Set last, once everything has passed, so a non-empty value means the file was applied.
        s.overrideFile = QFileInfo(path).absoluteFilePath();
        return s;
    } catch (const SettingsError& e) {
        // Both arguments are filled in one pass, so a "%1" inside the path or the message is not
        // replaced again.
        if (errorText) *errorText = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()));
        return base;
    }
}

const ServiceSettings& ServiceSettings::current()
{
    // A function-local static is initialised once, even when threads race to the first call;
    // changing the variable or the file later has no effect until a restart.
    static const ServiceSettings settings = [] {
        const ServiceSettings build = fromBuild();
        const QString path = qEnvironmentVariable(kOverrideVariable);
        // An unset variable and an empty one both mean the build's values.
        if (path.isEmpty()) return build;
        QString error;
        // On failure this is a copy of the build's settings, so s can be returned after either
        // branch below.
        ServiceSettings s = withOverride(build, path, &error);
        if (!error.isEmpty()) {
            qWarning().noquote() << "[Settings] configuration file ignored:" << error;
        } else {
            qInfo().noquote() << "[Settings] service addresses from" << s.overrideFile;
        }
        return s;
    }();
    return settings;
}

QSslConfiguration ServiceSettings::sslConfiguration() const
{
    return TlsTrust::verifiedConfiguration(extraCaCertificates);
}

MediaConfig ServiceSettings::mediaConfig() const
{
    MediaConfig config = MediaConfig::fromEnvironment();
    // Joined with the same separator that splitList cuts at. This assignment and the next come
    // after fromEnvironment(), so the service settings win for relay entries and extra
    // authorities, while its other values stay.
    config.iceServers = MediaConfig::parseIceServers(turnServers.join(QLatin1Char(';')), turnUsername, turnCredential);
    config.extraCaCertificates = extraCaCertificates;
    return config;
}
