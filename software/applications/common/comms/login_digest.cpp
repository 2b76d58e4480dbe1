#include "comms/login_digest.h"

#include <cctype>

#include <QtCore/QCryptographicHash>
#include <QtCore/QSettings>

namespace login_digest_detail {

constexpr char DEFAULT_SALT_A[] = "5b17c4823e6fa901d0742ce8954a13";
constexpr char DEFAULT_SALT_B[] = "b60861f32d9c47e01a857e33cb50d9";

QByteArray saltFrom(const QVariant& value, const char* fallbackHex)
{
    const QByteArray text = value.toString().toLatin1().trimmed();
    if (text.size() == 2 * LoginSalts::SALT_SIZE) {
        bool hexOnly = true;
        for (const char c : text)
            hexOnly = hexOnly && std::isxdigit(static_cast<unsigned char>(c));
        if (hexOnly)
            return QByteArray::fromHex(text);
    }
    return QByteArray::fromHex(fallbackHex);
}

} // namespace login_digest_detail

LoginSalts LoginSalts::defaults()
{
    using namespace login_digest_detail;
    static const LoginSalts salts{QByteArray::fromHex(DEFAULT_SALT_A), QByteArray::fromHex(DEFAULT_SALT_B)};
    return salts;
}

LoginSalts LoginSalts::read(const QSettings& settings)
{
    using namespace login_digest_detail;
    return LoginSalts{saltFrom(settings.value(QStringLiteral("loginSaltA")), DEFAULT_SALT_A),
                      saltFrom(settings.value(QStringLiteral("loginSaltB")), DEFAULT_SALT_B)};
}

QByteArray passwordDigest(const QString& password, const LoginSalts& salts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salts.a);
    hash.addData(password.toUtf8());
    hash.addData(salts.b);
    return hash.result();
}

QByteArray sessionDigestFromPasswordDigest(const QByteArray& passwordDigest, uint32_t key, const LoginSalts& salts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salts.b);
    hash.addData(passwordDigest);
    hash.addData(QByteArray::number(key));
    hash.addData(salts.a);
    return hash.result();
}

QByteArray sessionDigest(const QString& password, uint32_t key, const LoginSalts& salts)
{
    return sessionDigestFromPasswordDigest(passwordDigest(password, salts), key, salts);
}
