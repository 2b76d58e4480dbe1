#include "appengine/simulation/static_simulator_strategy.h"

#include <memory>

#include "appengine/zelvo_app_engine.h"
#include "editor/editor.h"
#include "playback/playback_api.h"
#include "programming/look.h"

StaticSimulatorStrategy::StaticSimulatorStrategy(ZelvoAppEngine& engine)
    : m_engine(engine)
{
}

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
    if (Editor* editor = m_engine.lookEditor())
        editor->saveToLook(*look);
    PlaybackAPI::previewLook(std::move(look), false);
}
