#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One message of the processor proxy protocol: a compact JSON object with an integer "id"
// and at most one payload key, ended by CR LF. The application sends ids 0 to 6 and acts on
// ids 7 to 13; the codec reads and writes all of them.
struct NarvProxyMessage
{
    enum Id : int32_t
    {
        None = -1,
        Enable = 0,
        Opening1 = 1,
        Opening2 = 2,
        SetPairingInfo = 3,
        PairingRequest = 4,
        ImportRequest = 5,
        CancelImport = 6,
        Processors = 7,
        PairingResult = 8,
        NarvObjects = 9,
        State = 10,
        PairingInfo = 11,
        ImportProgress = 12,
        ImportResult = 13,
    };

    struct ProcessorPairingInfo
    {
        QByteArray serial;
        // Null when the processor pairs without a password.
        QString otp;
    };

    int32_t id = None;
    QVariant payload;

    // Takes at most one message off the front of the buffer. Id -1: no whole message yet
    // (nothing taken), or a message that was no JSON or lacked its id or payload (taken).
    static NarvProxyMessage parse(QByteArray& buffer);
    // Replaces `out` with the message's bytes, CR LF included.
    bool serialise(QByteArray& out) const;
};

Q_DECLARE_METATYPE(NarvProxyMessage::ProcessorPairingInfo)
