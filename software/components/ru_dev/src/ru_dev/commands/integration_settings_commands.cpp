#include "ru_dev/commands/integration_settings_commands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include "ru_dev/commands/merge_ids.h"

namespace {

// Calls f(held field, stored field) for each editable field of the MQTT integration.
template <class Values, class Settings, class F>
void forEachMqttField(Values& values, Settings& settings, F&& f)
{
    f(values.brokerAddress, settings.brokerAddress);
    f(values.brokerPort, settings.brokerPort);
    f(values.useTls, settings.useTls);
    f(values.validateCertificates, settings.validateCertificates);
    f(values.username, settings.username);
    f(values.password, settings.password);
    f(values.topicRoot, settings.topicRoot);
}

} // namespace

// --- MQTT ---------------------------------------------------------------------------------

ConfigureMqttIntegrationCommand::ConfigureMqttIntegrationCommand(const MqttIntegrationValues& values,
                                                                 QUndoCommand* parent)
    : SettingSwapCommand(QCoreApplication::translate("ConfigureMqttIntegrationCommand", "Configure MQTT Integration"),
                         values, parent)
{
}

MqttIntegrationValues ConfigureMqttIntegrationCommand::stored(const MqttIntegrationSettings& settings) const
{
    // The stored fields where the command holds one, absent where it holds none, so that
    // the comparison and the swap see only the fields the command changes.
    MqttIntegrationValues current = value();
    forEachMqttField(current, settings, [](auto& held, const auto& field) {
        if (held)
            held = field;
    });
    return current;
}

void ConfigureMqttIntegrationCommand::store(MqttIntegrationSettings& settings,
                                            const MqttIntegrationValues& values) const
{
    forEachMqttField(values, settings, [](const auto& held, auto& field) {
        if (held)
            field = *held;
    });
}

// --- Controller VLAN tag ------------------------------------------------------------------

SetControllerVlanTagCommand::SetControllerVlanTagCommand(uint16_t tag, QUndoCommand* parent)
    : SettingSwapCommand(QObject::tr("Set VLAN Tag"), tag, parent)
{
}

int SetControllerVlanTagCommand::id() const
{
    return CommandIds::mergeIdOf<SetControllerVlanTagCommand>();
}

bool SetControllerVlanTagCommand::mergeWith(const QUndoCommand*)
{
    // Nothing is taken from the newer command: this one holds the tag from before the
    // first edit, and the newer one has stored its own.
    return true;
}

uint16_t SetControllerVlanTagCommand::stored(const Controller& controller) const
{
    return controller.vlanTag();
}

void SetControllerVlanTagCommand::store(Controller& controller, const uint16_t& tag) const
{
    controller.setVlanTag(tag);
}

// --- DALI integration ---------------------------------------------------------------------

DaliIntegrationChannelCommand::DaliIntegrationChannelCommand(const QString& text, uint32_t interfaceId,
                                                             uint32_t channel, QUndoCommand* parent)
    : SettingSwapCommand(text, std::nullopt, parent), m_interfaceId(interfaceId), m_channel(channel)
{
}

std::optional<DaliIntegrationSettings::Channels>
DaliIntegrationChannelCommand::stored(const DaliIntegrationSettings& settings) const
{
    const auto entry = settings.mappings.find(m_interfaceId);
    if (entry == settings.mappings.end())
        return std::nullopt;
    return entry->second;
}

void DaliIntegrationChannelCommand::store(DaliIntegrationSettings& settings,
                                          const std::optional<DaliIntegrationSettings::Channels>& entry) const
{
    if (entry)
        settings.mappings[m_interfaceId] = *entry;
    else
        settings.mappings.erase(m_interfaceId);
}

bool DaliIntegrationChannelCommand::accepts(const DaliIntegrationSettings& settings)
{
    if (m_channel >= DaliIntegrationSettings::CHANNEL_COUNT)
        return false;
    std::optional<DaliIntegrationSettings::Channels> entry = stored(settings);
    DaliIntegrationSettings::Channels changed = entry.value_or(DaliIntegrationSettings::Channels{});
    change(changed[m_channel]);
    // An unchanged channel keeps the stored entry, absent or not, so the command is refused.
    if (changed[m_channel] != (entry ? (*entry)[m_channel] : DaliIntegrationSettings::ChannelMapping{}))
        entry = changed;
    setValue(entry);
    return true;
}

SetDaliIntegrationIntensityMasterCommand::SetDaliIntegrationIntensityMasterCommand(uint32_t interfaceId,
                                                                                   uint32_t channel, int32_t target,
                                                                                   QUndoCommand* parent)
    : DaliIntegrationChannelCommand(QCoreApplication::translate("SetDaliIntegrationIntensityMasterCommand",
                                                                "Set DALI Integration Intensity Master"),
                                    interfaceId, channel, parent),
      m_target(target)
{
}

void SetDaliIntegrationIntensityMasterCommand::change(DaliIntegrationSettings::ChannelMapping& mapping) const
{
    mapping.intensityMasterSpace = m_target;
}

SetDaliIntegrationSceneRecallCommand::SetDaliIntegrationSceneRecallCommand(uint32_t interfaceId, uint32_t channel,
                                                                           int32_t kind, int32_t targetId,
                                                                           QUndoCommand* parent)
    : DaliIntegrationChannelCommand(QCoreApplication::translate("SetDaliIntegrationSceneRecallCommand",
                                                                "Set DALI Integration Scene Recall Target"),
                                    interfaceId, channel, parent),
      m_kind(kind),
      m_targetId(targetId)
{
}

void SetDaliIntegrationSceneRecallCommand::change(DaliIntegrationSettings::ChannelMapping& mapping) const
{
    mapping.sceneRecallKind = m_kind;
    mapping.sceneRecallId = m_targetId;
}

// --- Ethernet output integration ----------------------------------------------------------

SetEthernetOutputIntegrationMessageCommand::SetEthernetOutputIntegrationMessageCommand(uint32_t sceneId,
                                                                                       const QByteArray& message,
                                                                                       QUndoCommand* parent)
    : SettingSwapCommand(QString(), {}, parent), m_sceneId(sceneId), m_message(message)
{
}

std::vector<EthernetOutputIntegrationSettings::MessageEntry>
SetEthernetOutputIntegrationMessageCommand::stored(const EthernetOutputIntegrationSettings& settings) const
{
    return settings.messages;
}

void SetEthernetOutputIntegrationMessageCommand::store(
    EthernetOutputIntegrationSettings& settings,
    const std::vector<EthernetOutputIntegrationSettings::MessageEntry>& messages) const
{
    settings.messages = messages;
}

bool SetEthernetOutputIntegrationMessageCommand::accepts(const EthernetOutputIntegrationSettings& settings)
{
    // The stored message is read first; the same bytes leave the list as it is, and the
    // command is refused.
    EthernetOutputIntegrationSettings changed(settings);
    if (changed.message(m_sceneId) != m_message)
        changed.setMessage(m_sceneId, m_message);
    setValue(std::move(changed.messages));
    return true;
}
