#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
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
// A variant may name its type (the user-type form). Only the program's own types
// registered here are read in that form: each must be a user type with data-stream
// operators that trust nothing they read. Every other name, Qt's containers and
// QVariant itself included, is refused, since Qt's readers would take the counts and
// the nesting of damaged data at face value. False when the type cannot qualify.
bool allowVariantUserType(QMetaType type);
template <class T>
bool allowVariantUserType()
{
    return allowVariantUserType(QMetaType::fromType<T>());
}

QVariant readDataStreamVariant(QDataStream& stream);

} // namespace StreamDetail
