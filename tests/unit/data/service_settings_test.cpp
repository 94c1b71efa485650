/*
 * Checks how ServiceSettings combines the values built into the program with a JSON override file,
 * and what TLS and call media configuration results. Tests write files into a temporary directory
 * and pass the path to withOverride() together with the build's settings. An accepted file leaves
 * the error text empty and replaces just the members it names. A rejected one fills the error and
 * leaves the build's values in force. Later tests follow the extra authorities from the file into
 * sslConfiguration() and mediaConfig().
 */
#include "di/service_settings.h"
#include "platform/sip/tls_trust.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands for the extra authority (self-signed, parsed only).
constexpr const char* kExtraCa = R"(-----BEGIN CERTIFICATE-----
MIIBizCCATGgAwIBAgIUakiueqZeM3rLZp7mEfsXqONEMrIwCgYIKoZIzj0EAwIw
GzEZMBcGA1UEAwwQU2V0dGluZ3MgVGVzdCBDQTAeFw0yNjEyMTYwODI4MjVaFw0z
NjEyMTMwODI4MjVaMBsxGTAXBgNVBAMMEFNldHRpbmdzIFRlc3QgQ0EwWTATBgcq
hkjOPQIBBggqhkjOPQMBBwNCAATxnuGP3zQf/ToKgKTGKTCLI/bf2PDyAkHb7403
+URPfxIKf9jZ5bJ5oLIq1ZeiZM6gux3q/Gh3C8PT5ZfJXw+Io1MwUTAdBgNVHQ4E
FgQUHxvmEomCiv/UIAtmGgb3mmUQXPEwHwYDVR0jBBgwFoAUHxvmEomCiv/UIAtm
Ggb3mmUQXPEwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNIADBFAiEAqhs+
P7ruSRo25Q8RpjIeztkvMDwslZMWe+1L57m2OvkCIA6o/mNcoPMyEmsCPw0ykJCh
TNL22MeYSuPC3HBaLoHq
-----END CERTIFICATE-----
)";

class ServiceSettingsTest : public ::testing::Test {
protected:
    // Returns the full path for use with withOverride(). The file is flushed and closed when f
    // goes out of scope, so its content is complete before the caller reads it. EXPECT is used
    // because ASSERT needs a function returning void.
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QTemporaryDir dir;
    // The baseline that overrides are applied to and compared with. Tests compare against it
    // instead of spelling out the build's addresses.
    ServiceSettings build = ServiceSettings::fromBuild();
};

TEST_F(ServiceSettingsTest, BuildValuesAreHttpsBasesAndLists)
{
    // Bases carry no trailing slash, the same form an override is brought into when its slash is
    // dropped.
    for (const QString& base : {build.apiBaseUrl, build.authBaseUrl, build.callsBaseUrl, build.conversationsBaseUrl}) {
        EXPECT_TRUE(base.startsWith(QLatin1String("https://"))) << base.toStdString();
        EXPECT_FALSE(base.endsWith(QLatin1Char('/')));
    }
    EXPECT_FALSE(build.turnServers.isEmpty());
    EXPECT_EQ(build.connectivityCheckUrls.size(), 2);
    // Extra authorities and an override path can come only from a file, so the build's own
    // settings must have neither.
    EXPECT_TRUE(build.extraCaCertificates.isEmpty());
    EXPECT_TRUE(build.overrideFile.isEmpty());
}

TEST_F(ServiceSettingsTest, OverrideReplacesOnlyTheMembersItNames)
{
    QString error;
    // Sets two of the four base addresses and leaves out the TURN user name, so both replaced and
    // inherited members can be checked. The plain http address is accepted for the connectivity
    // check, though not for a base.
    const QString path = write(QStringLiteral("c.json"), R"({
        "api_base_url": "https://127.0.0.1:4443/main/",
        "auth_base_url": "https://127.0.0.1:4443/auth",
        "turn_servers": ["turn:127.0.0.1:3478?transport=udp"],
        "connectivity_check_urls": ["http://127.0.0.1:8080/generate_204"]
    })");
    const ServiceSettings s = ServiceSettings::withOverride(build, path, &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(s.apiBaseUrl, QStringLiteral("https://127.0.0.1:4443/main"));  // trailing slash dropped
    EXPECT_EQ(s.authBaseUrl, QStringLiteral("https://127.0.0.1:4443/auth"));
    EXPECT_EQ(s.callsBaseUrl, build.callsBaseUrl);
    EXPECT_EQ(s.conversationsBaseUrl, build.conversationsBaseUrl);
    EXPECT_EQ(s.turnServers, QStringList{QStringLiteral("turn:127.0.0.1:3478?transport=udp")});
    // Replacing the server list does not reset the credentials: a member the file leaves out keeps
    // the build's value even when a related one changes.
    EXPECT_EQ(s.turnUsername, build.turnUsername);
    // A list is replaced, not extended: the build has two check addresses and the file one, so the
    // result is 1 and not 3.
    EXPECT_EQ(s.connectivityCheckUrls.size(), 1);
    EXPECT_EQ(s.overrideFile, QFileInfo(path).absoluteFilePath());
}

TEST_F(ServiceSettingsTest, ExtraCaIsReadRelativeToTheFileAndTrustedBesideTheSystemAuthorities)
{
    // Has to exist before withOverride() runs. The file names it simply as ca.crt, which is looked
    // up beside c.json and not in the working directory.
    write(QStringLiteral("ca.crt"), kExtraCa);
    QString error;
    const ServiceSettings s = ServiceSettings::withOverride(
        build, write(QStringLiteral("c.json"), R"({"extra_ca_file": "ca.crt"})"), &error);
    EXPECT_EQ(error, QString());
    ASSERT_EQ(s.extraCaCertificates.size(), 1);
    EXPECT_EQ(s.extraCaCertificates[0].subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("Settings Test CA")});
    // Handshakes against it and against the system's roots are checked with
    // loopback servers in tls_trust_test.
    const QSslConfiguration tls = s.sslConfiguration();
    // Adding an authority must not loosen verification: the peer is still checked.
    EXPECT_EQ(tls.peerVerifyMode(), QSslSocket::VerifyPeer);
    EXPECT_TRUE(tls.caCertificates().contains(s.extraCaCertificates[0]));
    // The extra authority belongs to the overridden settings alone. A configuration made from the
    // build afterwards must not contain it, which would happen if it were added to a process-wide
    // default.
    const QSslConfiguration plain = build.sslConfiguration();
    EXPECT_EQ(plain.peerVerifyMode(), QSslSocket::VerifyPeer);
    EXPECT_FALSE(plain.caCertificates().contains(s.extraCaCertificates[0]));
}

// REST, SIP over WebSocket and the TURN tunnel take their trust from one
// place: the same extra authorities give them the same configuration (the
// same authorities, verification and lookup of the system's roots), also when
// read from the configuration file twice.
TEST_F(ServiceSettingsTest, EveryConnectionSharesOneTrust)
{
    const QSslConfiguration rest = build.sslConfiguration();
    EXPECT_EQ(rest.peerVerifyMode(), QSslSocket::VerifyPeer);
    // Compares whole configurations, so a difference in settings other than the authorities would
    // also be noticed.
    EXPECT_EQ(rest, TlsTrust::verifiedConfiguration(build.extraCaCertificates));

    write(QStringLiteral("ca.crt"), kExtraCa);
    const QString file = write(QStringLiteral("c.json"), R"({"extra_ca_file": "ca.crt"})");
    QString error;
    const ServiceSettings s = ServiceSettings::withOverride(build, file, &error);
    ASSERT_EQ(error, QString());
    // Reads the same file again, giving separately parsed certificates. The equality below must
    // therefore rest on content and not on shared objects.
    const ServiceSettings again = ServiceSettings::withOverride(build, file, &error);
    ASSERT_EQ(error, QString());
    const QSslConfiguration withExtra = s.sslConfiguration();
    EXPECT_TRUE(withExtra.caCertificates().contains(s.extraCaCertificates.first()));
    EXPECT_EQ(withExtra, TlsTrust::verifiedConfiguration(s.extraCaCertificates));
    // Built from the authorities that the media configuration carries, so the relay tunnel cannot
    // drift from the trust used for REST.
    EXPECT_EQ(withExtra, TlsTrust::verifiedConfiguration(s.mediaConfig().extraCaCertificates));
    EXPECT_EQ(withExtra, again.sslConfiguration());
    // Shows that the comparison can tell configurations apart; without this the equalities above
    // could hold for any two.
    EXPECT_NE(withExtra, rest);
}

TEST_F(ServiceSettingsTest, CallMediaUsesTheOverridesRelaysCredentialsAndAuthorities)
{
    write(QStringLiteral("ca.crt"), kExtraCa);
    QString error;
    // Names one relay over UDP and one over TLS with a single pair of credentials, which has to
    // reach both entries.
    const ServiceSettings s = ServiceSettings::withOverride(build, write(QStringLiteral("c.json"), R"({
        "turn_servers": ["turn:127.0.0.1:3478?transport=udp", "turns:localhost:5349?transport=tcp"],
        "turn_username": "relay-user", "turn_credential": "relay-secret",
        "extra_ca_file": "ca.crt"
    })"), &error);
    ASSERT_EQ(error, QString());
    const MediaConfig media = s.mediaConfig();
    ASSERT_EQ(media.iceServers.size(), 2);
    // The order of the file is kept, so the entries can be checked by index.
    EXPECT_EQ(media.iceServers[0].url, QStringLiteral("turn:127.0.0.1:3478?transport=udp"));
    EXPECT_EQ(media.iceServers[1].url, QStringLiteral("turns:localhost:5349?transport=tcp"));
    for (const IceServer& server : media.iceServers) {
        EXPECT_EQ(server.username, QStringLiteral("relay-user"));
        EXPECT_EQ(server.credential, QStringLiteral("relay-secret"));
    }
    // Media may use relayed candidates only.
    EXPECT_TRUE(media.relayOnly);
    // The tunnel of the turns: entry trusts the same extra authority as the REST client.
    ASSERT_EQ(media.extraCaCertificates.size(), 1);
    EXPECT_EQ(media.extraCaCertificates[0], s.extraCaCertificates[0]);
    // Without an override: the build's entries.
    EXPECT_EQ(build.mediaConfig().iceServers.size(), build.turnServers.size());
}

// One rejected file: its content and a piece of text the error must contain, usually the offending
// member's name, so that the user can find the mistake.
struct BadCase {
    const char* name;
    const char* json;
    const char* mentions;
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test. TestWithParam would bring in that base a second time.
class ServiceSettingsBadFileTest : public ServiceSettingsTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ServiceSettingsBadFileTest, IsIgnoredAsAWholeWithAClearError)
{
    QString error;
    const QString path = write(QStringLiteral("c.json"), GetParam().json);
    const ServiceSettings s = ServiceSettings::withOverride(build, path, &error);
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().mentions))) << error.toStdString();
    // The message begins with the path of the file, so it stands on its own in a log.
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    // Some rows hold a valid api_base_url before the bad member. Still seeing the build's address
    // shows that nothing is applied from a file that fails part way.
    EXPECT_EQ(s.apiBaseUrl, build.apiBaseUrl);
    EXPECT_TRUE(s.extraCaCertificates.isEmpty());
    EXPECT_TRUE(s.overrideFile.isEmpty());
}

// Bases and the SIP address must use the encrypted schemes and carry no query, and a base with
// user details is refused. An unknown member rejects the file instead of being skipped. CaNotPem
// names c.json itself, the very file the test has just written: it exists and can be read, but
// contains no certificate. MissingCa covers a file that is not there.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceSettingsBadFileTest,
    ::testing::Values(
        BadCase{"NotJson", "api_base_url=https://x", "not a JSON object"},
        BadCase{"PlainHttpBase", R"({"api_base_url": "https://ok.test", "auth_base_url": "http://127.0.0.1:1/auth"})", "auth_base_url"},
        BadCase{"BaseWithQuery", R"({"calls_base_url": "https://h.test/x?y=1"})", "calls_base_url"},
        BadCase{"BaseWithUser", R"({"api_base_url": "https://u:p@h.test"})", "api_base_url"},
        BadCase{"UnknownMember", R"({"api_base_url": "https://h.test", "ignore_tls": true})", "ignore_tls"},
        BadCase{"NotAText", R"({"turn_username": 5})", "turn_username"},
        BadCase{"BadTurnEntry", R"({"turn_servers": ["stun:h.test"]})", "turn_servers"},
        BadCase{"MissingCa", R"({"extra_ca_file": "nowhere.crt"})", "extra_ca_file"},
        BadCase{"CaNotPem", R"({"extra_ca_file": "c.json"})", "no PEM certificate"},
        BadCase{"SipOverPlainWebSocket", R"({"sip_websocket_url": "ws://127.0.0.1:5066"})", "sip_websocket_url"},
        BadCase{"SipAddressWithQuery", R"({"sip_websocket_url": "wss://127.0.0.1:5066/?x=1"})", "sip_websocket_url"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceSettingsTest, SipWebSocketAddressReplacesThePbxAddressOnlyWhenGiven)
{
    // Empty means that no address was given, so the PBX's own address stays in use.
    EXPECT_TRUE(build.sipWebSocketUrl.isEmpty());
    QString error;
    const ServiceSettings s = ServiceSettings::withOverride(
        build, write(QStringLiteral("c.json"), R"({"sip_websocket_url": "wss://127.0.0.1:5066"})"), &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(s.sipWebSocketUrl, QStringLiteral("wss://127.0.0.1:5066"));
    EXPECT_EQ(s.apiBaseUrl, build.apiBaseUrl);
}

TEST_F(ServiceSettingsTest, MissingFileIsIgnoredWithAnError)
{
    QString error;
    // The file is never created. The caller gets an error text and usable settings, so a wrong
    // path does not prevent a start with the build's values.
    const ServiceSettings s = ServiceSettings::withOverride(build, dir.filePath(QStringLiteral("none.json")), &error);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be read")));
    EXPECT_EQ(s.authBaseUrl, build.authBaseUrl);
}

} // namespace
