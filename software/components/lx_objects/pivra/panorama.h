#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"
#include "output/user_object_id.h"

namespace Pivra {

// A panorama of an edition's project: a canvas with content instances.
class Panorama : public Archive::PersistentClass<Panorama, 351, "Pivra">
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    UserObjectId id;
    QSize size{1920, 1080};
    uint32_t reference = Archive::INVALID_OBJECT;
    QUuid uuid;
    QString text;
    // A byte, held in a 32-bit field.
    uint32_t setting = 0;
    bool flag = true;
    // ARGB.
    uint32_t colour = 0xFFA0A0A4;
    // Never 0: a stored 0 reads as 1.
    uint32_t valueA = 24;
    uint32_t valueB = 4;
};

// One piece of content placed on a panorama.
class PanoramaContentInstance : public Archive::PersistentClass<PanoramaContentInstance, 363, "Pivra">
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::array<uint32_t, 4> references{Archive::INVALID_OBJECT, Archive::INVALID_OBJECT, Archive::INVALID_OBJECT,
                                       Archive::INVALID_OBJECT};
    QUuid uuid;
    uint8_t setting = 254;
    QPoint position{0, 0};
    // Only reading fills these; a new instance holds zeros.
    std::array<uint16_t, 4> values{};
    int32_t value = 0;
    bool flag = false;
};

} // namespace Pivra
