#include "stream/stream_errors.h"

#include <QtCore/QString>
#include <stdexcept>

namespace StreamError {

void raise(const char* text)
{
    throw std::runtime_error(text);
}

void raiseTagMismatch(const QString& expectedName)
{
    throw std::runtime_error(QString::fromLatin1(TagMismatch).arg(expectedName).toLatin1().toStdString());
}

} // namespace StreamError
