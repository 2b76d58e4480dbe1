#include "commands/project_setting_commands.h"

#include <QtCore/QCoreApplication>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "commands/operations/integration_operations.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "output/controller.h"
#include "output/universe_address.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/universe_operations.h"

namespace device_setting_commands_detail {

// The project's own controller, and the address of its second DMX output.
constexpr uint32_t CONTROLLER_ID = 0;
constexpr UniverseAddress SECOND_DMX_OUTPUT(UniverseAddress::Dmx, 1);
// Ports up to 1023 are the operating system's.
constexpr uint16_t FIRST_USER_PORT = 1024;

template <class T>
bool differs(const std::optional<T>& given, const T& stored)
{
    return given && *given != stored;
}

} // namespace device_setting_commands_detail

using namespace device_setting_commands_detail;

// --- Remote-site connection -------------------------------------------------------------------

SetCloudConnectionCommand::SetCloudConnectionCommand(std::shared_ptr<CloudConnection> connection,
                                                     const EditingContext& editing)
    : ZelvoUndoCommand(
          QCoreApplication::translate("SetCloudConnectionCommand", "Configure Remote Site Connection"), editing),
      m_connection(std::move(connection))
{
}

bool SetCloudConnectionCommand::prepare()
{
    return ZelvoOperations::cloudConnectionDiffers(m_connection);
}

void SetCloudConnectionCommand::apply()
{
    m_snapshot.run(*this, [this] { ZelvoOperations::setProjectCloudConnection(m_connection); });
}

void SetCloudConnectionCommand::afterEdit()
{
    // The project holds the connection now; every later step replays the snapshot.
    m_connection.reset();
}

// --- DMX mirroring ----------------------------------------------------------------------------

SetDmxMirroredCommand::SetDmxMirroredCommand(bool mirrored, const EditingContext& editing)
    : ZelvoUndoCommand(QCoreApplication::translate("SetDmxMirroredCommand", "Set DMX Mirrored"), editing),
      m_mirrored(mirrored)
{
}

bool SetDmxMirroredCommand::prepare()
{
    const auto controller = Archive::get<Controller>(Archive::ObjectId(CONTROLLER_ID));
    if (!controller || controller->dmxMirrored() == m_mirrored)
        return false;
    // A controller without mirrored outputs ignores the flag: its universes stay as they are.
    Controller probe(*controller);
    probe.setDmxMirrored(m_mirrored);
    if (probe.dmxMirrored() != m_mirrored)
        return false;
    // The request decides: a mirrored output loses the universe it has, an unmirrored one
    // gains one only when it has none.
    const int32_t existing = UsageTracker::findUniverse(int32_t(CONTROLLER_ID), SECOND_DMX_OUTPUT);
    m_universeToDelete = m_mirrored ? existing : -1;
    m_createUniverse = !m_mirrored && existing < 0;
    return true;
}

void SetDmxMirroredCommand::apply()
{
    m_snapshot.run(*this, [this] {
        PellixOperations::editExisting<Controller>(CONTROLLER_ID)->setDmxMirrored(m_mirrored);
        if (m_universeToDelete >= 0)
            PellixOperations::removeUniverse(m_universeToDelete);
        else if (m_createUniverse)
            m_universeCreated = PellixOperations::createUniverse(int32_t(CONTROLLER_ID), SECOND_DMX_OUTPUT);
    });
}

void SetDmxMirroredCommand::beforeEdit()
{
    if (m_universeToDelete < 0)
        return;
    if (ZelvoSelectionManager* selection = editing().selectionManager())
        selection->selectUniverse(Archive::ObjectId(m_universeToDelete), SelectionManager::Deselect);
}

void SetDmxMirroredCommand::afterEdit()
{
    // The next step undoes this one: it removes what this one created and brings back
    // what this one removed.
    std::swap(m_universeToDelete, m_universeCreated);
}

// --- Integration protocol ---------------------------------------------------------------------

SetIntegrationProtocolCommand::SetIntegrationProtocolCommand(int32_t protocol)
    : ArchiveCommand(QCoreApplication::translate("SetIntegrationProtocolCommand", "Set Integration Protocol")),
      m_protocol(protocol)
{
}

bool SetIntegrationProtocolCommand::prepare()
{
    return m_protocol != UsageTracker::integrationValue();
}

void SetIntegrationProtocolCommand::apply()
{
    m_snapshot.run(*this, [this] { ZelvoOperations::setIntegrationProtocol(m_protocol); });
}

// --- Simple Ethernet API ----------------------------------------------------------------------

ConfigureSimpleEthernetApiCommand::ConfigureSimpleEthernetApiCommand(const EditingContext& editing)
    : ZelvoUndoCommand(QCoreApplication::translate("ConfigureSimpleEthernetApiCommand", "Configure Simple Ethernet API"),
                       editing)
{
}

bool ConfigureSimpleEthernetApiCommand::prepare()
{
    const auto settings = Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID);
    if (!settings)
        return false;
    if ((m_listenPort && *m_listenPort < FIRST_USER_PORT) || (m_feedbackPort && *m_feedbackPort < FIRST_USER_PORT))
        return false;
    return differs(m_listenPort, settings->listenPort) || differs(m_sendFeedback, settings->sendFeedback)
           || differs(m_feedbackPort, settings->feedbackPort) || differs(m_feedbackAddress, settings->feedbackAddress);
}

void ConfigureSimpleEthernetApiCommand::apply()
{
    m_snapshot.run(*this, [this] {
        auto settings = PellixOperations::editExisting<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID);
        settings->listenPort = m_listenPort.value_or(settings->listenPort);
        settings->sendFeedback = m_sendFeedback.value_or(settings->sendFeedback);
        settings->feedbackPort = m_feedbackPort.value_or(settings->feedbackPort);
        settings->feedbackAddress = m_feedbackAddress.value_or(settings->feedbackAddress);
    });
}
