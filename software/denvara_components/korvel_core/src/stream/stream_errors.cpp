/*
 * Throws the stream errors as exceptions; errno is read only when the write failure is built, so
 * calls made before that can change it.
 */
#include "stream/stream_errors.h"

#include <cerrno>
#include <stdexcept>

#include <QtCore/QString>

namespace StreamError {

void raise(const char* text)
{
    throw std::runtime_error(text);
}

void raiseWriteFailure(const char* text)
{
    throw WriteFailure(text, errno);
}

void raiseTagMismatch(const QString& expectedName)
{
    throw std::runtime_error(QString::fromLatin1(TagMismatch).arg(expectedName).toLatin1().toStdString());
}

} // namespace StreamError
