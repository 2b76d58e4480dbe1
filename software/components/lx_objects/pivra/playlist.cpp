#include "pivra/playlist.h"

#include "stream/stream_containers.h"

namespace pivra_playlist_detail {

constexpr uint16_t kReferenceVersion = 191;
constexpr uint16_t kColourVersion = 196;

std::vector<std::shared_ptr<Pivra::PlayAction>> duplicated(const std::vector<std::shared_ptr<Pivra::PlayAction>>& actions)
{
    std::vector<std::shared_ptr<Pivra::PlayAction>> copies;
    copies.reserve(actions.size());
    for (const auto& action : actions)
        copies.emplace_back(action ? action->duplicate() : nullptr);
    return copies;
}

} // namespace pivra_playlist_detail

namespace Pivra {

Playlist::Playlist(const Playlist& other)
    : PersistentClass(other)
    , id(other.id)
    , settingA(other.settingA)
    , referenceA(other.referenceA)
    , settingB(other.settingB)
    , valueA(other.valueA)
    , valueB(other.valueB)
    , actions(pivra_playlist_detail::duplicated(other.actions))
    , numbers(other.numbers)
    , valueC(other.valueC)
    , valueD(other.valueD)
    , referenceB(other.referenceB)
    , text(other.text)
    , uuid(other.uuid)
    , colour(other.colour)
{
}

Playlist& Playlist::operator=(const Playlist& other)
{
    if (this != &other) {
        Playlist copy(other);
        id = std::move(copy.id);
        settingA = copy.settingA;
        referenceA = copy.referenceA;
        settingB = copy.settingB;
        valueA = copy.valueA;
        valueB = copy.valueB;
        actions = std::move(copy.actions);
        numbers = std::move(copy.numbers);
        valueC = copy.valueC;
        valueD = copy.valueD;
        referenceB = copy.referenceB;
        text = std::move(copy.text);
        uuid = copy.uuid;
        colour = copy.colour;
    }
    return *this;
}

void Playlist::read(InStream& in)
{
    using namespace pivra_playlist_detail;
    const uint16_t version = in.version();
    id = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::Number32ThenName);
    qint8 a = 0;
    in >> a >> referenceA >> settingB >> valueA >> valueB;
    settingA = a;
    // Empty entries are null frames; any other names the action's class.
    in >> actions >> numbers >> valueC >> valueD;
    if (version >= kReferenceVersion)
        in >> referenceB >> uuid >> text;
    if (version >= kColourVersion)
        in >> colour;
}

void Playlist::write(OutStream& out) const
{
    writeFramedUserObjectId(out, id);
    out << qint8(settingA) << quint32(referenceA) << quint8(settingB) << quint32(valueA) << qint32(valueB);
    out << actions << numbers << quint32(valueC) << quint32(valueD);
    out << quint32(referenceB) << uuid << text << quint32(colour);
}

} // namespace Pivra
