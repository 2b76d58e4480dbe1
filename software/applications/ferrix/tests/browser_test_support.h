#pragma once

#include "app/zelvo_app_engine.h"
#include "widgets/browser.h"
#include "widgets/item_context_menus.h"

namespace browser_test_support {

// The menus the window hands its browser: the engine's own, as the canvas opens them.
inline BrowserItemView::ContextMenus engineMenus(ZelvoAppEngine& engine)
{
    return BrowserItemView::ContextMenus::of(engine.itemContextMenus());
}

} // namespace browser_test_support
