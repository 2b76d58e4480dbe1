#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QDataStream;

// Readers of Qt's data-stream forms that treat the stream as outside input: every count
// is checked against the bytes left before anything is sized by it, and QVariant contents
// are limited to types whose readers are safe on damaged data. A count or type that
// cannot be right raises the stream's read error; a plain short read leaves the data
// stream failed, as Qt's own readers do.
namespace StreamDetail {

qint64 dataStreamBytesLeft(const QDataStream& stream);

QString readDataStreamString(QDataStream& stream);
QByteArray readDataStreamBytes(QDataStream& stream);
QStringList readDataStreamStringList(QDataStream& stream);
// The form of data-stream versions from Qt 5.2 on: date, time, a time-spec byte and then,
// for a fixed offset or a time zone, what identifies it.
QDateTime readDataStreamDateTime(QDataStream& stream);
QVariant readDataStreamVariant(QDataStream& stream);

} // namespace StreamDetail
