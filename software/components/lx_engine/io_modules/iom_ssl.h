#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>

struct lua_State;

// The TLS values of the IO-module API: a certificate, a key and a configuration, each a
// thin wrapper of its Qt value. Scripts hold them through shared handles; every value
// read out of a configuration is a copy, so changing it never changes the configuration.
class IoMNetSslCertificate
{
public:
    enum Encoding : int32_t
    {
        PEM = 0,
        DER = 1,
    };

    IoMNetSslCertificate() = default;
    explicit IoMNetSslCertificate(QSslCertificate certificate) : m_certificate(std::move(certificate)) {}
    // Encoding 0 is PEM, any other value DER.
    static IoMNetSslCertificate parse(const QByteArray& data, int32_t encoding);

    bool isNull() const { return m_certificate.isNull(); }
    const QSslCertificate& certificate() const { return m_certificate; }

private:
    QSslCertificate m_certificate;
};

class IoMNetSslKey
{
public:
    enum Algorithm : int32_t
    {
        RSA = 0,
        DSA = 1,
        EC = 2,
    };
    enum KeyType : int32_t
    {
        PRIVATE = 0,
        PUBLIC = 1,
    };

    IoMNetSslKey() = default;
    explicit IoMNetSslKey(QSslKey key) : m_key(std::move(key)) {}
    // Algorithm 0 RSA, 1 DSA, any other value elliptic curve; encoding 0 PEM, otherwise
    // DER; type 0 private, otherwise public. Parsed with an empty pass phrase, so an
    // encrypted key gives a null key.
    static IoMNetSslKey parse(const QByteArray& data, int32_t algorithm, int32_t encoding, int32_t type);

    bool isNull() const { return m_key.isNull(); }
    KeyType type() const;
    // 0 RSA, 1 DSA, 2 any other algorithm.
    Algorithm algorithm() const;
    const QSslKey& key() const { return m_key; }

private:
    QSslKey m_key;
};

class IoMNetSslConfiguration
{
public:
    explicit IoMNetSslConfiguration(lua_State* L, QSslConfiguration configuration = QSslConfiguration())
        : m_configuration(std::move(configuration)), m_state(L)
    {
    }

    QSslConfiguration& configuration() { return m_configuration; }
    const QSslConfiguration& configuration() const { return m_configuration; }
    lua_State* luaState() const { return m_state; }

    IoMNetSslCertificate localCertificate() const { return IoMNetSslCertificate(m_configuration.localCertificate()); }
    void setLocalCertificate(const IoMNetSslCertificate& certificate);
    IoMNetSslKey privateKey() const { return IoMNetSslKey(m_configuration.privateKey()); }
    void setPrivateKey(const IoMNetSslKey& key);
    // The peer-verification modes: none 0, query peer 1, verify peer 2, auto verify peer
    // 3. Any other value leaves the mode unchanged.
    int32_t peerVerifyMode() const;
    void setPeerVerifyMode(int32_t mode);
    // Null certificates are left out of the chain.
    void setLocalCertificateChain(const QList<QSslCertificate>& chain);
    void addCaCertificate(const IoMNetSslCertificate& certificate);

private:
    QSslConfiguration m_configuration;
    lua_State* m_state;
};
