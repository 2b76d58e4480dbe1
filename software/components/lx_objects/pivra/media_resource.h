#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"

namespace Pivra {

// The key of a media resource: three ids, framed by its own number.
struct MediaResourceKey : Archive::PersistentValue<376, "Pivra">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const MediaResourceKey&) const = default;

    uint32_t first = Archive::INVALID_OBJECT;
    uint32_t second = Archive::INVALID_OBJECT;
    uint32_t third = Archive::INVALID_OBJECT;
};

// A media file used by an edition's project.
class MediaResource : public Archive::PersistentClass<MediaResource, 377, "Pivra">
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    MediaResourceKey key;
    uint32_t reference = Archive::INVALID_OBJECT;
    uint32_t setting = 254;
    // Only reading fills this and valueB; a new resource holds zeros.
    uint32_t valueA = 0;
    QUuid uuid;
    uint32_t valueB = 0;
    QString text;
};

} // namespace Pivra
