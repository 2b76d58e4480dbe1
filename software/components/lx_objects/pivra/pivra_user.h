#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "archive/persistent_class.h"

namespace Pivra {

// A user of an edition's project. The credential is derived from the user's password and
// is as secret as the password: it is kept and streamed, never logged or shown.
class User : public Archive::PersistentClass<User, 405, "Pivra">
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    QString name;
    uint8_t byteA = 255;
    uint8_t byteB = 0;
    QByteArray credential;
};

} // namespace Pivra
