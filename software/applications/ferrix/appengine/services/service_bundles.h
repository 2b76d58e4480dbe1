#pragma once

#include <type_traits>

#include "appengine/services/editing_context.h"
#include "appengine/services/helper_context.h"

class CanvasServices;
class DeviceServices;
class FlavourDefinition;
class HelpServices;
class IntegrationServices;
class ItemContextMenus;
class LibraryServices;
class SimulationServices;
class WorkspaceServices;

// What the hubs are handed: the window, the launch actions, the commissioning entries and
// the context panes open helpers of every kind and build panes that show every part of the
// application, so they see every bundle, but never the engine that owns what the bundles
// refer to. Made by the engine with its bundles; lives as long as they do.
class ServiceBundles
{
public:
    struct Members
    {
        const EditingContext* editing = nullptr;
        const FlavourDefinition* flavour = nullptr;
        const DeviceServices* devices = nullptr;
        const LibraryServices* libraries = nullptr;
        const CanvasServices* canvas = nullptr;
        const HelpServices* help = nullptr;
        const SimulationServices* simulation = nullptr;
        const WorkspaceServices* workspace = nullptr;
        const IntegrationServices* integration = nullptr;
        ItemContextMenus* itemContextMenus = nullptr;
    };

    explicit ServiceBundles(const Members& members)
        : m(members)
    {
    }

    const EditingContext& editingContext() const { return *m.editing; }
    const FlavourDefinition& flavour() const { return *m.flavour; }
    const DeviceServices& deviceServices() const { return *m.devices; }
    const LibraryServices& libraryServices() const { return *m.libraries; }
    const CanvasServices& canvasServices() const { return *m.canvas; }
    const HelpServices& helpServices() const { return *m.help; }
    const SimulationServices& simulationServices() const { return *m.simulation; }
    const WorkspaceServices& workspaceServices() const { return *m.workspace; }
    const IntegrationServices& integrationServices() const { return *m.integration; }
    // The context menus of the plan's, the browser's and the network list's items.
    ItemContextMenus& itemContextMenus() const { return *m.itemContextMenus; }

    // The context a helper names: the editing context, the flavour and its one bundle.
    template <class Services = void>
    HelperContext<Services> helperContext() const
    {
        if constexpr (std::is_void_v<Services>)
            return HelperContext<>(*m.editing, *m.flavour);
        else
            return HelperContext<Services>(*m.editing, *m.flavour, bundle(static_cast<const Services*>(nullptr)));
    }

private:
    const DeviceServices& bundle(const DeviceServices*) const { return *m.devices; }
    const LibraryServices& bundle(const LibraryServices*) const { return *m.libraries; }
    const CanvasServices& bundle(const CanvasServices*) const { return *m.canvas; }
    const HelpServices& bundle(const HelpServices*) const { return *m.help; }
    const SimulationServices& bundle(const SimulationServices*) const { return *m.simulation; }
    const WorkspaceServices& bundle(const WorkspaceServices*) const { return *m.workspace; }
    const IntegrationServices& bundle(const IntegrationServices*) const { return *m.integration; }

    Members m;
};

// The context a helper names, from the hub's bundles.
template <class Services = void>
HelperContext<Services> helperContextOf(const ServiceBundles& bundles)
{
    return bundles.template helperContext<Services>();
}
