#pragma once

#include "appengine/zelvo_app_engine.h"
#include "widgets/browser.h"

namespace browser_test_support {

// The menus the window hands its browser: the engine's own, as the canvas opens them.
inline BrowserItemView::ContextMenus engineMenus(ZelvoAppEngine& engine)
{
    ZelvoAppEngine* owner = &engine;
    return BrowserItemView::ContextMenus{
        .fixtures = [owner](const QPoint& at, int32_t fixture) { owner->showFixtureContextMenu(at, 1, fixture, -1); },
        .scene = [owner](const QPoint& at, int32_t sceneId) { owner->showSceneContextMenu(at, sceneId); },
        .stations = [owner](const QPoint& at) { owner->execContextMenu(at); },
        .mediaClips = [owner](const QPoint& at) { owner->showMediaClipContextMenu(at); },
        .groups = [owner](const QPoint& at) { owner->showGroupContextMenu(at); },
        .spaces = [owner](const QPoint& at) { owner->showCanvasMenu(at); },
    };
}

} // namespace browser_test_support
