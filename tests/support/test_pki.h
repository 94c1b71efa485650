#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Certificate authorities and server certificates made at test time with the
// openssl command (P-256 keys, valid two days), in a private folder removed
// with the object. A child process can read its parent's through folder().
class TestPki {
public:
    // In a new temporary folder.
    TestPki();
    // Reads what another TestPki made in `folder` (which stays).
    explicit TestPki(const QString& folder);

    QString folder() const { return m_folder; }
    // Why the last make…() failed.
    QString error() const { return m_error; }

    // A self-signed authority named `name` (its common name too).
    bool makeAuthority(const QString& name);
    // A certificate for `addresses` (IP addresses) signed by the authority
    // `authority`.
    bool makeServer(const QString& name, const QString& authority,
                    const QStringList& addresses = {QStringLiteral("127.0.0.1")});

    QString certificatePath(const QString& name) const;
    QSslCertificate certificate(const QString& name) const;
    QSslKey key(const QString& name) const;
    // The name OpenSSL looks the certificate up by in a folder of hashed
    // links ("<subject hash>.0"); empty when openssl fails.
    QString hashLinkName(const QString& name);

private:
    bool openssl(const QStringList& arguments, QByteArray* output = nullptr);
    QString path(const QString& name, const char* suffix) const;

    std::unique_ptr<QTemporaryDir> m_owned;
    QString m_folder;
    QString m_error;
    int m_serial = 1;
};
