#include "view_states/user_interface_state.h"

#include "stream/stream_containers.h"

namespace UserInterfaceStateDetail {

constexpr uint16_t kReportsVersion = 2;
constexpr uint16_t kExportChoicesVersion = 18;
constexpr uint16_t kLaterTabsVersion = 62;

InStream& operator>>(InStream& in, UserInterfaceState::Tabs& tabs)
{
    return in >> tabs.openIds >> tabs.currentId;
}

OutStream& operator<<(OutStream& out, const UserInterfaceState::Tabs& tabs)
{
    return out << tabs.openIds << tabs.currentId;
}

} // namespace UserInterfaceStateDetail

void UserInterfaceState::read(InStream& in)
{
    using namespace UserInterfaceStateDetail;
    in >> colours >> colourPalette >> browserItems >> layoutTabs >> layoutTransforms >> daliTabs >> pixelMatrixTabs
        >> pixelMatrixTransforms;
    if (in.version() >= kLaterTabsVersion)
        in >> laterTabs;
    in >> timelineTabs >> timelineTransforms >> interfaceTabs >> interfaceValues >> triggerTabs;
    if (in.version() >= kReportsVersion)
        in >> reports;
    if (in.version() >= kExportChoicesVersion)
        in >> exportChoices;
}

void UserInterfaceState::write(OutStream& out) const
{
    using namespace UserInterfaceStateDetail;
    out << colours << colourPalette << browserItems << layoutTabs << layoutTransforms << daliTabs << pixelMatrixTabs
        << pixelMatrixTransforms << laterTabs << timelineTabs << timelineTransforms << interfaceTabs << interfaceValues
        << triggerTabs << reports << exportChoices;
}
