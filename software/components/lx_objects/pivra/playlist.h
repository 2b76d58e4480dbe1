#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/archive_directory.h"
#include "archive/persistent_class.h"
#include "output/user_object_id.h"
#include "pivra/play_actions.h"

namespace Pivra {

// A list of play actions of an edition's project, with settings this program does not
// interpret. A copy duplicates every action: two playlists never share one.
class Playlist : public Archive::PersistentClass<Playlist, 355, "Pivra">
{
public:
    Playlist() = default;
    Playlist(const Playlist& other);
    Playlist& operator=(const Playlist& other);

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    UserObjectId id;
    int8_t settingA = 0;
    uint32_t referenceA = Archive::INVALID_OBJECT;
    uint8_t settingB = 0;
    uint32_t valueA = 0;
    int32_t valueB = 2000;
    // An entry may be empty.
    std::vector<std::shared_ptr<PlayAction>> actions;
    std::vector<uint32_t> numbers;
    uint32_t valueC = 0;
    uint32_t valueD = 0;
    uint32_t referenceB = Archive::INVALID_OBJECT;
    QString text;
    QUuid uuid;
    // ARGB.
    uint32_t colour = 0xFF000000;
};

} // namespace Pivra

template <>
struct Archive::DirectoryTraits<Pivra::Playlist, 5>
{
    static constexpr int32_t TYPE_NUMBER = 404;
    static constexpr const char* TYPE_NAME = "Pivra";
};

namespace Pivra {
using PlaylistDirectory = Archive::ArchiveDirectory<Playlist, 5>;
}
