#include "commands/controller_commands.h"

#include <QtCore/QObject>

#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "interactions/interaction_property_library.h"
#include "output/controller.h"
#include "patch/patch_cache.h"
#include "ru_dev/operations/binding_operations.h"
#include "ru_dev/operations/patch_operations.h"

namespace {

constexpr Archive::ObjectId PROJECT_CONTROLLER = 0;

bool isAnalog(const GpioInputConfig& input)
{
    return input.type == GpioInputConfig::Analog;
}

Archive::ObjectPtr<Controller> editProjectController()
{
    auto controller = Archive::edit<Controller>(PROJECT_CONTROLLER);
    if (!controller)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, PROJECT_CONTROLLER,
                                         Archive::arrayOf<Controller>());
    return controller;
}

} // namespace

// --- Assigning a unit ---------------------------------------------------------------------

AssignDeviceToControllerCommand::AssignDeviceToControllerCommand(const QString& serial, uint32_t interfaceType,
                                                                 const bitvector& universes,
                                                                 const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Set Controller Serial Number"), editing),
      m_serial(serial),
      m_interfaceType(interfaceType),
      m_universes(universes)
{
}

bool AssignDeviceToControllerCommand::prepare()
{
    const auto controller = Archive::get<Controller>(PROJECT_CONTROLLER);
    return controller && controller->indexedName(Controller::PROJECT_REPLICATION) != m_serial;
}

void AssignDeviceToControllerCommand::apply()
{
    m_snapshot.run(*this, [this] { assign(); });
}

void AssignDeviceToControllerCommand::assign()
{
    {
        auto controller = editProjectController();
        controller->setSerialNumber(m_serial, Controller::PROJECT_REPLICATION);
        // What the project calls the controller's interface type is its patch capacity.
        controller->setPatchCapacity(m_interfaceType);
    }
    PellixOperations::removePatch(PatchCache::instance()->index().selectUniverses(m_universes), m_builds);
}

void AssignDeviceToControllerCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}

// --- Unpatching for the controller as it is ----------------------------------------------

UnpatchForControllerCommand::UnpatchForControllerCommand(uint32_t capacity, const bitvector& universes,
                                                         const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Unpatch Universes"), editing), m_capacity(capacity), m_universes(universes)
{
}

bool UnpatchForControllerCommand::prepare()
{
    return m_universes.any() && Archive::get<Controller>(PROJECT_CONTROLLER);
}

void UnpatchForControllerCommand::apply()
{
    m_snapshot.run(*this, [this] {
        editProjectController()->setPatchCapacity(m_capacity);
        PellixOperations::removePatch(PatchCache::instance()->index().selectUniverses(m_universes), m_builds);
    });
}

void UnpatchForControllerCommand::revert()
{
    // The replay puts the capacity from before back with the patch; the capacity is set
    // again in the same step, so the snapshot a redo replays holds it too.
    m_snapshot.run(*this, {});
    auto controller = editProjectController();
    if (controller->patchCapacity() != m_capacity)
        controller->setPatchCapacity(m_capacity);
}

void UnpatchForControllerCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}

// --- GPIO inputs --------------------------------------------------------------------------

ConfigureGpioInputPortsCommand::ConfigureGpioInputPortsCommand(const GpioInputConfig& input0,
                                                               const GpioInputConfig& input1,
                                                               const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Configure Controller Input Ports"), editing), m_inputs{input0, input1}
{
}

bool ConfigureGpioInputPortsCommand::prepare()
{
    for (const GpioInputConfig& input : m_inputs) {
        if (input.type > GpioInputConfig::ContactClosure || input.highThreshold > MAX_THRESHOLD)
            return false;
    }
    const auto controller = Archive::get<Controller>(PROJECT_CONTROLLER);
    if (!controller)
        return false;
    for (int index = 0; index < int(m_inputs.size()); ++index) {
        if (!(controller->gpioInputConfig(index) == m_inputs[std::size_t(index)]))
            return true;
    }
    return false;
}

void ConfigureGpioInputPortsCommand::apply()
{
    m_snapshot.run(*this, [this] { configure(); });
}

void ConfigureGpioInputPortsCommand::configure()
{
    auto controller = editProjectController();
    Archive::ObjectPtr<InteractionPropertyLibrary> library;
    for (int index = 0; index < int(m_inputs.size()); ++index) {
        const GpioInputConfig& input = m_inputs[std::size_t(index)];
        const bool wasAnalog = isAnalog(controller->gpioInputConfig(index));
        controller->setGpioInputType(index, input.type);
        controller->setGpioInputLowThreshold(index, input.lowThreshold);
        controller->setGpioInputHighThreshold(index, input.highThreshold);
        if (wasAnalog == isAnalog(input))
            continue;
        if (!library)
            library = InteractionPropertyLibrary::forEdit();
        if (library)
            library->changeGpioInput(int32_t(PROJECT_CONTROLLER), uint32_t(index), !wasAnalog, !isAnalog(input));
    }
    if (library)
        PellixOperations::resetDanglingBindingKeys(*library);
}
