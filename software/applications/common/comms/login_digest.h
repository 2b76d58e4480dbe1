#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The two SHA-256 digests of a controller login. The controller stores only the password
// digest; a login proves knowledge of it against a key that changes per session.

// SHA-256 over salt A, the password's UTF-8 bytes and salt B (32 bytes).
QByteArray passwordDigest(const QString& password);
// SHA-256 over salt B, the password digest, the key in decimal ASCII digits and salt A.
QByteArray sessionDigest(const QString& password, uint32_t key);
// The same from a password digest already made.
QByteArray sessionDigestFromPasswordDigest(const QByteArray& passwordDigest, uint32_t key);
