#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QString>

// Whether a file is fit to become the controllers' web-server certificate: one PEM file
// that holds the server certificate (first) and its unencrypted private key, the key being
// the certificate's own, and the certificate in date. Checked before anything is copied
// into the project, so that a controller is never handed a pair its web server refuses.
class SslCertificateCheck
{
    Q_DECLARE_TR_FUNCTIONS(SslCertificateCheck)

public:
    enum Result
    {
        Valid = 0,
        Unreadable,
        TooLarge,
        NoCertificate,
        NoPrivateKey,
        KeyMismatch,
        NotYetValid,
        Expired,
    };

    // A certificate file is a few kilobytes; anything far larger is no certificate file
    // and is not read whole.
    static constexpr qint64 MAX_FILE_SIZE = 1024 * 1024;

    // The content of a PEM file, at the given time.
    static Result check(const QByteArray& pem, const QDateTime& now);
    // The file at the path, read once; the bytes read are what was checked.
    static Result checkFile(const QString& path, const QDateTime& now, QByteArray* content = nullptr);
    // What the user is told; empty for Valid.
    static QString message(Result result);
};
