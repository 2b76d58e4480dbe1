#pragma once

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>

namespace net_test {

// A certificate authority of the test's own and a server certificate it signed for the
// given DNS names, made with openssl in a temporary folder. The server presents them on
// loopback; a client trusts the authority through its own TLS configuration, with peer
// verification left on.
class TestCertificates
{
public:
    explicit TestCertificates(const QStringList& dnsNames)
    {
        if (!m_folder.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        const QString ecKey = QStringLiteral("ec");
        const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
        QStringList alternativeNames;
        for (const QString& name : dnsNames)
            alternativeNames << QStringLiteral("DNS:") + name;
        const bool made =
            run({"req", "-x509", "-newkey", ecKey, "-pkeyopt", curve, "-nodes", "-keyout", path("ca.key"), "-out",
                 path("ca.crt"), "-days", "2", "-subj", "/CN=Loopback Test CA", "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
            && run({"req", "-newkey", ecKey, "-pkeyopt", curve, "-nodes", "-keyout", path("server.key"), "-out",
                    path("server.csr"), "-subj", "/CN=" + dnsNames.value(0)})
            && writeText("server.ext", "subjectAltName=" + alternativeNames.join(',')
                                           + "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature"
                                             "\nextendedKeyUsage=serverAuth\n")
            && run({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.crt"), "-CAkey", path("ca.key"),
                    "-CAcreateserial", "-out", path("server.crt"), "-days", "2", "-extfile", path("server.ext")});
        if (!made)
            return;
        authority = QSslCertificate::fromPath(path("ca.crt")).value(0);
        certificate = QSslCertificate::fromPath(path("server.crt")).value(0);
        QFile keyFile(path("server.key"));
        if (keyFile.open(QIODevice::ReadOnly))
            key = QSslKey(&keyFile, QSsl::Ec);
        if (authority.isNull() || certificate.isNull() || key.isNull())
            m_error = QStringLiteral("openssl wrote files that Qt cannot read");
    }

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // What the server presents.
    QSslConfiguration serverConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        return configuration;
    }

    // The system's configuration that also trusts the test's authority.
    QSslConfiguration clientConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(authority);
        return configuration;
    }

    QSslCertificate authority;
    QSslCertificate certificate;
    QSslKey key;

private:
    QString path(const char* name) const { return m_folder.filePath(QLatin1String(name)); }

    bool writeText(const char* name, const QString& text)
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
            m_error = QStringLiteral("cannot write ") + QLatin1String(name);
            return false;
        }
        return true;
    }

    bool run(const QStringList& arguments)
    {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
            || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl ") + arguments.value(0) + QStringLiteral(" failed: ")
                + QString::fromLocal8Bit(openssl.readAll());
            return false;
        }
        return true;
    }

    QTemporaryDir m_folder;
    QString m_error;
};

} // namespace net_test
