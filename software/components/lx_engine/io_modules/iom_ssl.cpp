#include "io_modules/iom_ssl.h"

#include <QtNetwork/QSslSocket>

IoMNetSslCertificate IoMNetSslCertificate::parse(const QByteArray& data, int32_t encoding)
{
    return IoMNetSslCertificate(QSslCertificate(data, encoding == PEM ? QSsl::Pem : QSsl::Der));
}

IoMNetSslKey IoMNetSslKey::parse(const QByteArray& data, int32_t algorithm, int32_t encoding, int32_t type)
{
    const QSsl::KeyAlgorithm keyAlgorithm = algorithm == RSA ? QSsl::Rsa : algorithm == DSA ? QSsl::Dsa : QSsl::Ec;
    return IoMNetSslKey(QSslKey(data, keyAlgorithm, encoding == 0 ? QSsl::Pem : QSsl::Der,
                                type == PRIVATE ? QSsl::PrivateKey : QSsl::PublicKey, QByteArray()));
}

IoMNetSslKey::KeyType IoMNetSslKey::type() const
{
    return m_key.type() == QSsl::PrivateKey ? PRIVATE : PUBLIC;
}

IoMNetSslKey::Algorithm IoMNetSslKey::algorithm() const
{
    switch (m_key.algorithm()) {
    case QSsl::Rsa:
        return RSA;
    case QSsl::Dsa:
        return DSA;
    default:
        return EC;
    }
}

void IoMNetSslConfiguration::setLocalCertificate(const IoMNetSslCertificate& certificate)
{
    m_configuration.setLocalCertificate(certificate.certificate());
}

void IoMNetSslConfiguration::setPrivateKey(const IoMNetSslKey& key)
{
    m_configuration.setPrivateKey(key.key());
}

int32_t IoMNetSslConfiguration::peerVerifyMode() const
{
    return int32_t(m_configuration.peerVerifyMode());
}

void IoMNetSslConfiguration::setPeerVerifyMode(int32_t mode)
{
    if (mode >= int32_t(QSslSocket::VerifyNone) && mode <= int32_t(QSslSocket::AutoVerifyPeer))
        m_configuration.setPeerVerifyMode(QSslSocket::PeerVerifyMode(mode));
}

void IoMNetSslConfiguration::setLocalCertificateChain(const QList<QSslCertificate>& chain)
{
    QList<QSslCertificate> usable;
    for (const QSslCertificate& certificate : chain) {
        if (!certificate.isNull())
            usable.append(certificate);
    }
    m_configuration.setLocalCertificateChain(usable);
}

void IoMNetSslConfiguration::addCaCertificate(const IoMNetSslCertificate& certificate)
{
    m_configuration.addCaCertificate(certificate.certificate());
}
