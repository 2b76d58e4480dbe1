/*
 * Streams the interface view's state, with nested values reading and writing themselves in a fixed
 * field order. Reading branches on the stream's version, while writing has a single layout, so a
 * new field needs a version test in the read and the same place in both.
 */
#include "view_states/interface_manager_state.h"

#include "stream/stream_containers.h"

namespace InterfaceManagerStateDetail {

constexpr uint16_t kPageDataVersion = 75;
constexpr uint16_t kInterfaceDataVersion = 107;
// Pages stored in the interface data before this version are not kept.
constexpr uint16_t kKeptPagesVersion = 350;
constexpr uint16_t kInterfaceSizeVersion = 373;
constexpr uint16_t kIdListVersion = 440;

} // namespace InterfaceManagerStateDetail

void NavigationButtonData::read(InStream& in)
{
    // The stream holds one byte but kind has 32 bits, so it is read through a byte; reading into
    // kind directly would take the wrong width.
    quint8 storedKind = 0;
    in >> storedKind >> targetId;
    kind = storedKind;
}

void NavigationButtonData::write(OutStream& out) const
{
    out << quint8(kind) << targetId;
}

void NewInterfacePageData::read(InStream& in)
{
    in >> name >> firstId >> firstData >> secondId >> flag >> text;
    gradient.read(in);
    in >> thirdId >> firstByte >> secondData >> secondText >> secondByte >> thirdByte >> value >> fourthId;
    if (in.version() >= InterfaceManagerStateDetail::kIdListVersion) {
        in >> ids;
    } else {
        // Older streams hold a set here, so it is read as one and then copied into the list.
        std::set<uint32_t> idSet;
        in >> idSet;
        ids.assign(idSet.begin(), idSet.end());
    }
    in >> navigationButtons;
}

void NewInterfacePageData::write(OutStream& out) const
{
    out << name << firstId << firstData << secondId << flag << text;
    gradient.write(out);
    out << thirdId << firstByte << secondData << secondText << secondByte << thirdByte << value << fourthId << ids
        << navigationButtons;
}

void NewInterfaceData::read(InStream& in)
{
    quint8 storedKind = 0;
    in >> name >> storedKind;
    kind = storedKind;
    if (in.version() >= InterfaceManagerStateDetail::kInterfaceSizeVersion)
        in >> width >> height;
    in >> firstText >> secondText >> thirdText >> pages >> ids;
}

void NewInterfaceData::write(OutStream& out) const
{
    // An empty list takes the place of pages, because the read expects one between the texts and
    // the ids.
    out << name << quint8(kind) << width << height << firstText << secondText << thirdText
        << std::vector<NewInterfacePageData>() << ids;
}

void InterfaceManagerState::read(InStream& in)
{
    using namespace InterfaceManagerStateDetail;
    readTabs(in);
    if (in.version() >= kInterfaceDataVersion) {
        Archive::readFramed(in, newInterface);
        if (in.version() < kKeptPagesVersion)
            newInterface.pages.clear();
        // The list was written empty or has just been cleared, so this leaves exactly one default
        // page.
        newInterface.pages.emplace_back();
    }
    // The lower version is tested last because the page data follows the interface data in the
    // stream. A version 80 stream has the tabs and then the pages, and newInterface keeps its
    // values.
    if (in.version() >= kPageDataVersion)
        in >> pages;
}

void InterfaceManagerState::write(OutStream& out) const
{
    writeTabs(out);
    Archive::writeFramed(out, newInterface);
    out << pages;
}

void InterfaceManagerState::setNewInterfaceData(const NewInterfaceData& data)
{
    newInterface.name = data.name;
    newInterface.kind = data.kind;
    newInterface.width = data.width;
    newInterface.height = data.height;
    newInterface.firstText = data.firstText;
    newInterface.secondText = data.secondText;
    newInterface.thirdText = data.thirdText;
    // The pages and ids of data are not taken over, and the state's own map of pages by id stays
    // as it is.
    newInterface.pages.assign(1, NewInterfacePageData());
    newInterface.ids.clear();
}
