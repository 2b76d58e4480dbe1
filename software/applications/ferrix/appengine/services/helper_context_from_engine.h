/*
 * Builds the context a helper takes straight from the engine: the editing context, the flavour
 * and, when a bundle type is named, that bundle. helperContextOf passes a null pointer typed as
 * the bundle, and overload resolution on it picks the bundleOf that asks the engine for the
 * matching reference. The contexts keep pointers to the flavour and the bundle, so both must
 * outlive them.
 */
#pragma once

#include <type_traits>

#include "appengine/services/canvas_services.h"
#include "appengine/services/device_services.h"
#include "appengine/services/help_services.h"
#include "appengine/services/helper_context.h"
#include "appengine/services/integration_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/simulation_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_app_engine.h"

// The hubs that open helpers (the launch actions, the window, the commissioning entries)
// hand each the context it names; nothing else needs the engine to make one.
namespace helper_context_detail {
// The unnamed pointer is only a tag: its type selects the overload and its value is not read. A
// new kind of bundle needs its own overload here before helperContextOf compiles for it.
inline const DeviceServices& bundleOf(const ZelvoAppEngine& engine, const DeviceServices*)
{
    return engine.deviceServices();
}
inline const LibraryServices& bundleOf(const ZelvoAppEngine& engine, const LibraryServices*)
{
    return engine.libraryServices();
}
inline const CanvasServices& bundleOf(const ZelvoAppEngine& engine, const CanvasServices*)
{
    return engine.canvasServices();
}
inline const HelpServices& bundleOf(const ZelvoAppEngine& engine, const HelpServices*)
{
    return engine.helpServices();
}
inline const SimulationServices& bundleOf(const ZelvoAppEngine& engine, const SimulationServices*)
{
    return engine.simulationServices();
}
inline const WorkspaceServices& bundleOf(const ZelvoAppEngine& engine, const WorkspaceServices*)
{
    return engine.workspaceServices();
}
inline const IntegrationServices& bundleOf(const ZelvoAppEngine& engine, const IntegrationServices*)
{
    return engine.integrationServices();
}
} // namespace helper_context_detail

template <class Services = void>
HelperContext<Services> helperContextOf(const ZelvoAppEngine& engine)
{
    // The branch not taken is discarded at instantiation, so void, which has no bundleOf overload,
    // does not reach the call.
    if constexpr (std::is_void_v<Services>)
        return HelperContext<>(engine.editingContext(), engine.flavour());
    else
        return HelperContext<Services>(engine.editingContext(), engine.flavour(),
                                       helper_context_detail::bundleOf(engine, static_cast<const Services*>(nullptr)));
}
