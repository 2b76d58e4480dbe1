#pragma once

#include <cstdint>

#include <QtCore/qcontainerfwd.h>
#include <QtCore/QtGlobal>

#include "stream/bitvector.h"

struct DateTime;
class QByteArray;
class QDate;
class QDateTime;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class QSizeF;
class QString;
class QTime;
class QUuid;
class QVariant;

// The object output stream that mirrors InStream. BinaryOutStream and TextOutStream
// implement it.
class OutStream
{
public:
    explicit OutStream(uint16_t version) : m_version(version) {}
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;

    virtual ~OutStream();
    virtual bool isOpen() const = 0;

    // The plain 64-bit aliases of this platform; same stream form as qint64 and quint64.
    virtual OutStream& operator<<(long value);
    virtual OutStream& operator<<(unsigned long value);
    virtual OutStream& operator<<(const DateTime& value);
    virtual OutStream& operator<<(const bitvector& value);
    virtual OutStream& operator<<(const QStringList& value) = 0;
    virtual OutStream& operator<<(const QVariant& value) = 0;
    virtual OutStream& operator<<(const QSizeF& value) = 0;
    virtual OutStream& operator<<(const QSize& value) = 0;
    virtual OutStream& operator<<(const QRectF& value) = 0;
    virtual OutStream& operator<<(const QRect& value) = 0;
    virtual OutStream& operator<<(const QTime& value) = 0;
    virtual OutStream& operator<<(const QDate& value) = 0;
    virtual OutStream& operator<<(const QDateTime& value) = 0;
    virtual OutStream& operator<<(const QUuid& value) = 0;
    virtual OutStream& operator<<(const QByteArray& value) = 0;
    virtual OutStream& operator<<(const QPointF& value) = 0;
    virtual OutStream& operator<<(const QPoint& value) = 0;
    virtual OutStream& operator<<(const QString& value) = 0;
    virtual OutStream& operator<<(bool value) = 0;
    virtual OutStream& operator<<(double value) = 0;
    virtual OutStream& operator<<(float value) = 0;
    virtual OutStream& operator<<(quint8 value) = 0;
    virtual OutStream& operator<<(quint16 value) = 0;
    virtual OutStream& operator<<(quint32 value) = 0;
    virtual OutStream& operator<<(quint64 value) = 0;
    virtual OutStream& operator<<(qint8 value) = 0;
    virtual OutStream& operator<<(qint16 value) = 0;
    virtual OutStream& operator<<(qint32 value) = 0;
    virtual OutStream& operator<<(qint64 value) = 0;

    // block is true for structured values and objects, false for a single value.
    virtual void openTag(int tag, bool block) = 0;
    virtual void closeTag(int tag) = 0;
    virtual void writeRaw(const char* data, qint64 count) = 0;

    // A pointer would otherwise turn into a bool silently; write a QString instead.
    template <typename T>
    OutStream& operator<<(const T*) = delete;

    uint16_t version() const { return m_version; }

private:
    uint16_t m_version;
};
