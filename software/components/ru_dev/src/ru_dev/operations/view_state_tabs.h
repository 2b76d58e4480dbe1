#pragma once

#include <cstdint>

#include "archive/archive_ids.h"

// The tabs of a tabbed view whose state is saved with the project (array 35, one state
// per view): the editing operations open a tab for an object they create and close it
// when they delete the object, keeping the position for undo. Inside the calling
// command's edit context; a view state that is missing or has no tab bar is left alone.
namespace PellixOperations {

// Appends the tab (also when it is open already) and makes it the current one.
void addViewStateTab(Archive::ObjectId viewStateId, uint32_t tabId);
// Closes the first tab of the id and gives its former index in position; -1 and nothing
// changed when it is not open. When it was current, the tab that takes its place becomes
// current, or the one before it when it was last, or none when no tab is left.
void removeViewStateTab(Archive::ObjectId viewStateId, uint32_t tabId, int& position);

// The same under the names that the device operations use.
inline void addTabToTabBarState(Archive::ObjectId viewStateId, uint32_t tabId)
{
    addViewStateTab(viewStateId, tabId);
}
inline void removeTabFromTabBarState(Archive::ObjectId viewStateId, uint32_t tabId, int& position)
{
    removeViewStateTab(viewStateId, tabId, position);
}

} // namespace PellixOperations
