#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"

namespace Pivra {

// Override settings of an edition's project. Fields an older stream lacks keep their
// defaults.
class OverrideProperties : public Archive::PersistentClass<OverrideProperties, 382, "Pivra">
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    uint8_t byteA = 3;
    uint8_t byteB = 4;
    uint8_t byteC = 10;
    uint32_t valueA = 15;
    uint32_t valueB = 18;
    bool flag = true;
    uint32_t reference = Archive::INVALID_OBJECT;
    QString text;
    QUuid uuid;
    // ARGB.
    uint32_t colour = 0xFF000000;
    uint8_t byteD = 0;
};

} // namespace Pivra
