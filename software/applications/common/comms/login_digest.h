#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QSettings;

// The two SHA-256 digests of a controller login. The controller stores only the password
// digest; a login proves knowledge of it against a key that changes per session.

// The protocol's two fixed 15-byte salts. The controller firmware makes the same digests,
// so they are protocol constants, not secrets; they are kept as settings so that a site
// whose controllers use other values can say so. The defaults are the ones the
// application and its stand-in controller share.
struct LoginSalts
{
    static constexpr int SALT_SIZE = 15;

    QByteArray a;
    QByteArray b;

    // Salt A 5b17c4823e6fa901d0742ce8954a13, salt B b60861f32d9c47e01a857e33cb50d9.
    static LoginSalts defaults();
    // Keys "loginSaltA" and "loginSaltB" of the current group, 30 hexadecimal digits each;
    // a missing or malformed value keeps its default.
    static LoginSalts read(const QSettings& settings);

    bool operator==(const LoginSalts&) const = default;
};

// SHA-256 over salt A, the password's UTF-8 bytes and salt B (32 bytes).
QByteArray passwordDigest(const QString& password, const LoginSalts& salts = LoginSalts::defaults());
// SHA-256 over salt B, the password digest, the key in decimal ASCII digits and salt A.
QByteArray sessionDigest(const QString& password, uint32_t key, const LoginSalts& salts = LoginSalts::defaults());
// The same from a password digest already made.
QByteArray sessionDigestFromPasswordDigest(const QByteArray& passwordDigest, uint32_t key,
                                           const LoginSalts& salts = LoginSalts::defaults());
