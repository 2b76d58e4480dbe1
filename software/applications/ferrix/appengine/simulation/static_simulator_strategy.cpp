/*
 * Keeps the playback engine running only between start and stop, and shows the edited look by
 * replacing the engine's preview on each refresh.
 */
#include "appengine/simulation/static_simulator_strategy.h"

#include <memory>

#include "editor/editor.h"
#include "playback/playback_api.h"
#include "programming/look.h"

void StaticSimulatorStrategy::start(bool)
{
    PlaybackAPI::resumeEngine();
    PlaybackAPI::pauseClock(false);
    PlaybackAPI::waitForEngine();
}

void StaticSimulatorStrategy::stop(bool)
{
    PlaybackAPI::suspendEngine();
}

void StaticSimulatorStrategy::refresh()
{
    previewEditedLook();
}

void StaticSimulatorStrategy::previewEditedLook()
{
    PlaybackAPI::clearPreview();
    PlaybackAPI::waitForEngine();
    auto look = std::make_shared<Look>();
    if (Editor* editor = Editor::instance())
        editor->saveToLook(*look);
    // The look is moved away here, so it has to be filled before this call.
    PlaybackAPI::previewLook(std::move(look), false);
}
