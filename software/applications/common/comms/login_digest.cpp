#include "comms/login_digest.h"

#include <QtCore/QCryptographicHash>

namespace login_digest_detail {

// The protocol's two fixed 15-byte salts, used as raw bytes. The controller firmware
// makes the same digests, so these are part of the wire protocol, not secrets.
constexpr char SALT_A[15] = {'\x5b', '\x17', '\xc4', '\x82', '\x3e', '\x6f', '\xa9', '\x01',
                             '\xd0', '\x74', '\x2c', '\xe8', '\x95', '\x4a', '\x13'};
constexpr char SALT_B[15] = {'\xb6', '\x08', '\x61', '\xf3', '\x2d', '\x9c', '\x47', '\xe0',
                             '\x1a', '\x85', '\x7e', '\x33', '\xcb', '\x50', '\xd9'};

QByteArrayView saltA()
{
    return QByteArrayView(SALT_A, sizeof SALT_A);
}

QByteArrayView saltB()
{
    return QByteArrayView(SALT_B, sizeof SALT_B);
}

} // namespace login_digest_detail

QByteArray passwordDigest(const QString& password)
{
    using namespace login_digest_detail;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(saltA());
    hash.addData(password.toUtf8());
    hash.addData(saltB());
    return hash.result();
}

QByteArray sessionDigestFromPasswordDigest(const QByteArray& passwordDigest, uint32_t key)
{
    using namespace login_digest_detail;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(saltB());
    hash.addData(passwordDigest);
    hash.addData(QByteArray::number(key));
    hash.addData(saltA());
    return hash.result();
}

QByteArray sessionDigest(const QString& password, uint32_t key)
{
    return sessionDigestFromPasswordDigest(passwordDigest(password), key);
}
