// The change routing of the application: which objects and arrays of the open project the
// application listens to, and which engine handler hears each change.

#include "app/engine_change_routes.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"

namespace {

using EngineChangeRoutes::ArrayHandler;
using EngineChangeRoutes::ArrayRoute;
using EngineChangeRoutes::ObjectHandler;
using EngineChangeRoutes::ObjectRoute;

// The watched objects, in registration order.
const ObjectRoute kObjectRoutes[] = {
    {19, 0, &ZelvoAppEngine::onControllerChanged},
    {0, 2, &ZelvoAppEngine::onGuiFeaturesChanged},
    {0, 13, &ZelvoAppEngine::onDirectConnectAddressesChanged},
    {0, 17, &ZelvoAppEngine::onBrevanConfigDataChanged},
    {0, 0, &ZelvoAppEngine::onProjectPropertiesChanged},
    {0, 15, &ZelvoAppEngine::onProjectProvenanceChanged},
    {0, 19, &ZelvoAppEngine::onSimpleEthernetApiSettingsChanged},
    {0, 23, &ZelvoAppEngine::onDaliIntegrationSettingsChanged},
    {0, 24, &ZelvoAppEngine::onMqttIntegrationSettingsChanged},
    {0, 25, &ZelvoAppEngine::onEthernetOutputIntegrationSettingsChanged},
    {35, 13, &ZelvoAppEngine::onOnboardingStateChanged},
    {35, 14, &ZelvoAppEngine::onPlanItemMaskStateChanged},
    {35, 12, &ZelvoAppEngine::onScheduleViewStateChanged},
    {37, 10, &ZelvoAppEngine::onGuiFeatureUsageChanged},
    {37, 34, &ZelvoAppEngine::onProjectCloudConnectionChanged},
};

// The watched arrays, in registration order. Cue lists (15), frame arrays (9) and pixel
// matrices (8) only queue the change for the playback engine, which any thread may do:
// the frame-array builder's workers commit frame arrays on their own threads.
const ArrayRoute kArrayRoutes[] = {
    {15, &ZelvoAppEngine::onCuelistArrayChanged},
    {51, &ZelvoAppEngine::onBackgroundElementArrayChanged},
    {2, &ZelvoAppEngine::onFixtureArrayChanged},
    {3, &ZelvoAppEngine::onFixtureElementArrayChanged},
    {4, &ZelvoAppEngine::onFixtureInstanceArrayChanged},
    {34, &ZelvoAppEngine::onFixtureModelArrayChanged},
    {49, &ZelvoAppEngine::onFixtureSamplerArrayChanged},
    {9, &ZelvoAppEngine::onFrameArrayArrayChanged},
    {5, &ZelvoAppEngine::onGroupArrayChanged},
    {53, &ZelvoAppEngine::onInteractionBindingArrayChanged},
    {21, &ZelvoAppEngine::onKinetPowerSupplyArrayChanged},
    {23, &ZelvoAppEngine::onLayoutArrayChanged},
    {7, &ZelvoAppEngine::onMediaClipArrayChanged},
    {20, &ZelvoAppEngine::onRemoteDeviceArrayChanged},
    {48, &ZelvoAppEngine::onSceneArrayChanged},
    {8, &ZelvoAppEngine::onPixelMatrixArrayChanged},
    {45, &ZelvoAppEngine::onSpaceArrayChanged},
    {6, &ZelvoAppEngine::onStaticSceneArrayChanged},
    {50, &ZelvoAppEngine::onStationArrayChanged},
    {14, &ZelvoAppEngine::onTimelineArrayChanged},
    {30, &ZelvoAppEngine::onUniverseArrayChanged},
    {47, &ZelvoAppEngine::onTagArrayChanged},
    {46, &ZelvoAppEngine::onTagSetArrayChanged},
    {52, &ZelvoAppEngine::onSchedulingEventArrayChanged},
};

} // namespace

namespace EngineChangeRoutes {

ArrayHandler arrayHandler(Archive::ArrayId array)
{
    for (const ArrayRoute& route : kArrayRoutes)
        if (route.array == array)
            return route.handler;
    return nullptr;
}

ObjectHandler objectHandler(Archive::ArrayId array, Archive::ObjectId object)
{
    for (const ObjectRoute& route : kObjectRoutes)
        if (route.array == array && route.object == object)
            return route.handler;
    return nullptr;
}

} // namespace EngineChangeRoutes

void ZelvoApp::initialiseTransponders()
{
    QList<TransponderRegistration> registrations;
    registrations.reserve(int(std::size(kObjectRoutes) + std::size(kArrayRoutes)));
    // Each handler holds only the application and asks it for its engine when the change
    // arrives, so a change after the engine is gone reaches nothing.
    for (const ObjectRoute& route : kObjectRoutes) {
        const ObjectHandler handler = route.handler;
        registrations.append(TransponderRegistration(
            route.array, route.object, [this, handler](const Archive::ObjectChangeSignal& signal) {
                if (ZelvoAppEngine* target = m_engine.get())
                    (target->*handler)(signal);
            }));
    }
    for (const ArrayRoute& route : kArrayRoutes) {
        const ArrayHandler handler = route.handler;
        registrations.append(
            TransponderRegistration(route.array, [this, handler](const Archive::ArrayChangeSignal& signal) {
                if (ZelvoAppEngine* target = m_engine.get())
                    (target->*handler)(signal);
            }));
    }
    m_transponders = std::move(registrations);
}
