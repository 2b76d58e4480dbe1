/*
 * Rebuilds the hardware part of the usage records from the stored project: controllers with their
 * eDMX buses, layouts, and the integration in force. The controller pass first empties the number
 * pools and then claims into them again, so that old claims do not linger. What a controller adds
 * beyond its number depends on its kind, and comes out as features, DALI interface providers,
 * layout ownership or an indexed value. Layouts and the integration are separate passes that write
 * to other records.
 */
#include "appengine/usage_rebuild_support.h"
#include "dali/dali_integration_settings.h"
#include "integrations/brevan_config_data.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "output/controller.h"
#include "output/edmx_pass_through_bus.h"
#include "output/layout.h"
#include "project/gui_features.h"

namespace UsageTracker {
namespace usage_hardware_recording {

using namespace usage_rebuild;

constexpr int32_t CONTROLLER_KIND = 19;
constexpr int32_t BUS_KIND = 57;
constexpr int32_t LAYOUT_KIND = 23;
constexpr uint32_t WIDE_INTERFACE = 512;

int32_t feature(GuiFeature f)
{
    return int32_t(f);
}

void note(std::initializer_list<int32_t> features)
{
    for (const int32_t f : features)
        noteGuiFeature(f);
}

// Turns the controller's NONE marker into -1, which recordKind1Value tests for before it stores
// anything.
int32_t asId(uint32_t value)
{
    return value == Controller::NONE ? -1 : int32_t(value);
}

// The buses of the controller that exist, ascending.
template <class F>
void forEachBus(const Controller& controller, F&& f)
{
    const bitvector& buses = controller.edmxBuses();
    // A set bit whose bus object is not stored is skipped, so neither a number nor a feature is
    // recorded for it.
    for (size_t bus = buses.find_first(); bus != bitvector::npos; bus = buses.find_next(bus))
        if (const auto stored = Archive::get<EdmxPassThroughBus>(Archive::ObjectId(bus)))
            f(*stored);
}

// The controller's bus pool, made or emptied.
void resetBusPool(int32_t controllerId)
{
    auto record = editRecord<ControllerUsage>();
    auto& pools = record->busNumberPools.write();
    const auto it = pools.find(uint32_t(controllerId));
    // Bus pools come into being here: numberPool refuses to create one for buses, so claimNumber
    // for a bus has no effect until this has run for its controller.
    if (it == pools.end())
        pools.emplace(uint32_t(controllerId), NumberPool(FreeUserNumbers(UsageRecordIds::POOL_CAPACITY)));
    else
        it->second.write().reset();
}

void recordKind1Value(int32_t controllerId, int32_t value)
{
    if (value == -1)
        return;
    {
        auto record = editRecord<ControllerUsage>();
        // Values beyond the set are still indexed and counted; only their bit is left out.
        if (idFits(value, record->kind1Values.size(), "Controller", controllerId))
            record->kind1Values.set(size_t(value));
        // The first controller to name a value keeps it. If two controllers both give 7, the index
        // holds the first one, while the feature below is added for both.
        if (!record->kind1ValueIndex->findSecond(value))
            record->kind1ValueIndex.write().insert(controllerId, value);
    }
    addGuiFeatureUse(feature(GuiFeature::DmxProxy));
}

void recordByKind(const Controller& controller, int32_t controllerId)
{
    switch (controller.kind()) {
    case Controller::Hvs:
        note({33, 39, 9, 10, 11, 21, 47});
        if (controller.patchCapacity() == WIDE_INTERFACE)
            noteGuiFeature(53);
        recordKind1Value(controllerId, asId(controller.secondDmxPortController()));
        break;
    case Controller::HvsX: note({33, 39, 10, 12, 29, 47}); break;
    case Controller::Kxr:
        note({33, 39});
        addGuiFeatureUse(feature(GuiFeature::TouchDevices));
        note({54, 47});
        addDaliInterfaceProvider(asId(controller.daliInterface()), DaliInterfaceProvider{CONTROLLER_KIND, controllerId, 0});
        if (controller.kind3Flag())
            note({9, 10, 21});
        break;
    case Controller::Zmv:
    case Controller::ZmvPlus:
        editRecord<ControllerUsage>()->layoutOwners.write()[asId(controller.pixtureContainerId())] = controllerId;
        // Both kinds own a pixture container in the same way and differ just in the features they
        // add.
        if (controller.kind() == Controller::Zmv) {
            addGuiFeatureUse(feature(GuiFeature::ControllerModel4));
        } else {
            addGuiFeatureUse(feature(GuiFeature::ControllerModel5));
            noteGuiFeature(feature(GuiFeature::AdditionalControllerModel5Targets));
        }
        note({10, 12, 29});
        break;
    case Controller::Vgk:
        addDaliInterfaceProvider(asId(controller.daliInterface()), DaliInterfaceProvider{CONTROLLER_KIND, controllerId, 0});
        break;
    // Kinds not listed add nothing here; recordControllers still gives them a number, a bus pool
    // and the common features.
    default: break;
    }
}

// The leading on/off flag of an integration's settings; off when the project has none.
template <class Settings>
bool isOn()
{
    const auto settings = Archive::get<Settings>(Settings::OBJECT_ID);
    return settings && settings->enabled;
}

} // namespace usage_hardware_recording

void recordControllers()
{
    using namespace usage_hardware_recording;
    resetPool<ControllerUsage>(&ControllerUsage::numberPool);
    int ordinal = 0;
    forEachStored<Controller>([&](const Controller& controller) {
        const int32_t id = idOf(controller);
        ++ordinal;
        // Controllers share one pool, so there is no scope; the buses below pass the controller's
        // id, which gives each controller its own bus numbering.
        claimChecked(CONTROLLER_KIND, uint32_t(controller.id().number()), true, -1, "Controller", id);
        resetBusPool(id);
        forEachBus(controller, [&](const EdmxPassThroughBus& bus) {
            claimChecked(BUS_KIND, uint32_t(bus.id().number()), true, id, "eDMX pass-through bus", idOf(bus));
        });
        recordByKind(controller, id);
        // The patching protocols that every controller offers.
        note({0, 1, 2, 3});
        // Added for each controller after the first: one controller adds no use, three add two.
        if (ordinal > 1)
            addGuiFeatureUse(feature(GuiFeature::MultiControllerProject));
        forEachBus(controller, [](const EdmxPassThroughBus& bus) {
            if (bus.receiveMode() != 0)
                addGuiFeatureUse(feature(GuiFeature::EdmxPassThrough));
        });
    });
}

void recordLayouts()
{
    using namespace usage_hardware_recording;
    forEachStored<Layout>([](const Layout& layout) {
        const int32_t id = idOf(layout);
        if (!isLayoutOfController(id)) {
            // Keyed by the layout's top-level space; a later layout with the same space replaces
            // the earlier one.
            editRecord<SpaceUsage>()->layoutOfTopLevelSpace.write()[layout.extraInt()] = id;
            addGuiFeatureUse(feature(GuiFeature::Layouts));
            noteGuiFeature(feature(GuiFeature::Scene));
        }
        // setBackgroundElementOwner keeps the first owner, so an element shared by two layouts
        // belongs to the one visited first.
        for (const uint32_t element : layout.properties().backgroundElements)
            setBackgroundElementOwner(element, LAYOUT_KIND, id);
    });
}

void recordIntegration()
{
    using namespace usage_hardware_recording;
    // The first integration switched on, in this order, is the one in force.
    const std::pair<bool, int32_t> integrations[] = {
        {isOn<SimpleEthernetApiSettings>(), 1},    {isOn<DaliIntegrationSettings>(), 2},
        {isOn<MqttIntegrationSettings>(), 4},      {isOn<BrevanConfigData>(), 3},
        {isOn<EthernetOutputIntegrationSettings>(), 5},
    };
    // Place in the array decides, not the value: with the third and fourth entries both on, 4 is
    // set although 3 is lower. With none on, the recorded value is left untouched.
    for (const auto& [on, value] : integrations)
        if (on) {
            setIntegrationValue(value);
            return;
        }
}

} // namespace UsageTracker
