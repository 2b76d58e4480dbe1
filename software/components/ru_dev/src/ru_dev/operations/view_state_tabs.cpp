#include "ru_dev/operations/view_state_tabs.h"

#include <algorithm>

#include "archive/archive_access.h"
#include "view_states/abstract_tab_bar_state.h"

namespace view_state_tabs_detail {

// The writable tab bar, or null without copying anything when the state is missing or
// is not a tab bar.
Archive::ObjectPtr<AbstractTabBarState> editTabBar(Archive::ObjectId viewStateId)
{
    if (!Archive::ConstObjectPtr<AbstractTabBarState>::castFrom(
            Archive::getCurrent(AbstractTabBarState::ARRAY_ID, viewStateId)))
        return {};
    return Archive::ObjectPtr<AbstractTabBarState>::castFrom(Archive::edit(AbstractTabBarState::ARRAY_ID, viewStateId));
}

} // namespace view_state_tabs_detail

namespace PellixOperations {

void addViewStateTab(Archive::ObjectId viewStateId, uint32_t tabId)
{
    using namespace view_state_tabs_detail;
    const auto state = editTabBar(viewStateId);
    if (!state)
        return;
    state->openIds.push_back(tabId);
    state->currentId = tabId;
}

void removeViewStateTab(Archive::ObjectId viewStateId, uint32_t tabId, int& position)
{
    using namespace view_state_tabs_detail;
    position = -1;
    // The position comes from the same view of the tabs that loses the tab, so that an
    // earlier step of this edit that opened or closed tabs cannot make the two disagree.
    const auto current = Archive::ConstObjectPtr<AbstractTabBarState>::castFrom(
        Archive::getCurrent(AbstractTabBarState::ARRAY_ID, viewStateId));
    if (!current)
        return;
    const auto& ids = current->openIds;
    const auto found = std::find(ids.begin(), ids.end(), tabId);
    if (found == ids.end())
        return;
    position = int(found - ids.begin());
    editTabBar(viewStateId)->closeTab(tabId);
}

} // namespace PellixOperations
