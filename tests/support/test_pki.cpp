#include "support/test_pki.h"

#include <QFile>
#include <QProcess>

TestPki::TestPki()
    : m_owned(std::make_unique<QTemporaryDir>())
    , m_folder(m_owned->path())
{
}

TestPki::TestPki(const QString& folder)
    : m_folder(folder)
{
}

QString TestPki::path(const QString& name, const char* suffix) const
{
    return m_folder + QLatin1Char('/') + name + QLatin1String(suffix);
}

QString TestPki::certificatePath(const QString& name) const
{
    return path(name, ".pem");
}

bool TestPki::openssl(const QStringList& arguments, QByteArray* output)
{
    QProcess p;
    p.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForStarted()) {
        m_error = QStringLiteral("openssl did not start");
        return false;
    }
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll() + p.readAllStandardError()));
        return false;
    }
    if (output) *output = p.readAllStandardOutput();
    return true;
}

bool TestPki::makeAuthority(const QString& name)
{
    if (m_folder.isEmpty()) {
        m_error = QStringLiteral("no folder");
        return false;
    }
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                    QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"),
                    QStringLiteral("-keyout"), path(name, ".key"), QStringLiteral("-out"), certificatePath(name)});
}

bool TestPki::makeServer(const QString& name, const QString& authority, const QStringList& addresses)
{
    if (m_folder.isEmpty()) {
        m_error = QStringLiteral("no folder");
        return false;
    }
    QFile extensions(path(name, ".ext"));
    if (!extensions.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + extensions.fileName();
        return false;
    }
    QStringList names;
    for (const QString& address : addresses) names << QStringLiteral("IP:") + address;
    extensions.write("basicConstraints=CA:FALSE\nsubjectAltName=" + names.join(QLatin1Char(',')).toLatin1() +
                     "\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    return openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=") + addresses.value(0), QStringLiteral("-keyout"), path(name, ".key"),
                    QStringLiteral("-out"), path(name, ".csr")}) &&
           openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path(name, ".csr"),
                    QStringLiteral("-CA"), certificatePath(authority), QStringLiteral("-CAkey"), path(authority, ".key"),
                    QStringLiteral("-set_serial"), QString::number(++m_serial), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), extensions.fileName(), QStringLiteral("-out"), certificatePath(name)});
}

QSslCertificate TestPki::certificate(const QString& name) const
{
    return QSslCertificate::fromPath(certificatePath(name), QSsl::Pem, QSslCertificate::PatternSyntax::FixedString).value(0);
}

QSslKey TestPki::key(const QString& name) const
{
    QFile f(path(name, ".key"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QSslKey(f.readAll(), QSsl::Ec, QSsl::Pem);
}

QString TestPki::hashLinkName(const QString& name)
{
    QByteArray hash;
    if (!openssl({QStringLiteral("x509"), QStringLiteral("-hash"), QStringLiteral("-noout"), QStringLiteral("-in"),
                  certificatePath(name)},
                 &hash))
        return {};
    return QString::fromLatin1(hash.trimmed()) + QStringLiteral(".0");
}
