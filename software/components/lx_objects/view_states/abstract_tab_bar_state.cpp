/*
 * Keeps the current tab valid as tabs close, and streams the tab list and the plan transforms in
 * one fixed field order that the read and write of each pair share.
 */
#include "view_states/abstract_tab_bar_state.h"

#include <algorithm>

#include "stream/stream_containers.h"

namespace AbstractTabBarStateDetail {

constexpr uint16_t kPlanTransformFlagVersion = 32;

} // namespace AbstractTabBarStateDetail

void AbstractTabBarState::closeTab(uint32_t id)
{
    const auto found = std::find(openIds.begin(), openIds.end(), id);
    if (found == openIds.end())
        return;
    // Taken before the erase, which invalidates found. With tabs 5, 7, 9 and 7 current, closing 7
    // leaves index 1 on 9; closing a current 9 instead falls back to 7.
    const std::size_t index = std::size_t(found - openIds.begin());
    openIds.erase(found);
    if (currentId != id)
        return;
    if (openIds.empty())
        currentId = Archive::INVALID_OBJECT;
    else if (index < openIds.size())
        currentId = openIds[index];
    else
        currentId = openIds.back();
}

void AbstractTabBarState::readTabs(InStream& in)
{
    in >> openIds >> currentId;
}

void AbstractTabBarState::writeTabs(OutStream& out) const
{
    out << openIds << currentId;
}

void PlanTransformData::read(InStream& in)
{
    in >> zoom >> offset;
    if (in.version() >= AbstractTabBarStateDetail::kPlanTransformFlagVersion)
        in >> flag;
    else
        flag = true;
}

void PlanTransformData::write(OutStream& out) const
{
    out << zoom << offset << flag;
}

void AbstractPlanState::read(InStream& in)
{
    // The tabs lead the stream, so they have to be read before the transforms.
    readTabs(in);
    in >> planTransforms;
}

void AbstractPlanState::write(OutStream& out) const
{
    writeTabs(out);
    out << planTransforms;
}
