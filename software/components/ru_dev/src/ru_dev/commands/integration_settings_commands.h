#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "dali/dali_integration_settings.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "korvel_widgets/commands/archive_command.h"
#include "output/controller.h"

// The undoable edits of the project's controller and of the project-wide integration
// settings (array 0). Each holds one value; apply() and revert() are one swap: the held
// value goes into the object and the one it replaced is held in its place, so the command
// always holds what the next run stores. An edit that would change nothing, or whose
// object is missing, is refused.
template <class Object, class Value, Archive::ObjectId ObjectId = Object::OBJECT_ID>
class SettingSwapCommand : public ArchiveCommand
{
public:
    bool prepare() override
    {
        const auto object = Archive::get<Object>(ObjectId);
        return object && accepts(*object) && !(stored(*object) == m_value);
    }
    void apply() override { swap(); }
    void revert() override { swap(); }

protected:
    SettingSwapCommand(const QString& text, Value value, QUndoCommand* parent)
        : ArchiveCommand(text, parent), m_value(std::move(value))
    {
    }

    // What the object holds in the place the command changes, in the form of the held value.
    virtual Value stored(const Object& object) const = 0;
    virtual void store(Object& object, const Value& value) const = 0;
    // Whether the held value can be stored at all; checked on the committed object before
    // the first run, which is also where a command may work out the value it will store.
    virtual bool accepts(const Object&) { return true; }

    const Value& value() const { return m_value; }
    void setValue(Value value) { m_value = std::move(value); }

private:
    void swap()
    {
        auto object = Archive::edit<Object>(ObjectId);
        if (!object)
            throw Archive::archive_exception(Archive::ErrorCode::FindError, ObjectId, Archive::arrayOf<Object>());
        Value replaced = stored(*object);
        store(*object, m_value);
        // The held value changes only with the stored one.
        whenCommitted([this, replaced = std::move(replaced)]() mutable { m_value = std::move(replaced); });
    }

    Value m_value;
};

// The editable fields of the MQTT integration, in stream order; an absent field is left
// as stored.
struct MqttIntegrationValues
{
    std::optional<QString> brokerAddress;
    std::optional<uint16_t> brokerPort;
    std::optional<bool> useTls;
    std::optional<bool> validateCertificates;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> topicRoot;

    bool operator==(const MqttIntegrationValues&) const = default;
};

// Changes the present fields of the MQTT integration.
class ConfigureMqttIntegrationCommand : public SettingSwapCommand<MqttIntegrationSettings, MqttIntegrationValues>
{
public:
    explicit ConfigureMqttIntegrationCommand(const MqttIntegrationValues& values, QUndoCommand* parent = nullptr);

protected:
    MqttIntegrationValues stored(const MqttIntegrationSettings& settings) const override;
    void store(MqttIntegrationSettings& settings, const MqttIntegrationValues& values) const override;
};

// The VLAN tag of network port 0 of the project's controller (controller 0). Successive
// tags form one undo step that returns to the tag from before the first.
class SetControllerVlanTagCommand : public SettingSwapCommand<Controller, uint16_t, 0>
{
public:
    SetControllerVlanTagCommand(uint16_t tag, QUndoCommand* parent);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

protected:
    uint16_t stored(const Controller& controller) const override;
    void store(Controller& controller, const uint16_t& tag) const override;
};

// The DALI integration commands swap the whole entry of the interface (absent when the
// interface had none), so that undo also takes away an entry the first run created.
class DaliIntegrationChannelCommand
    : public SettingSwapCommand<DaliIntegrationSettings, std::optional<DaliIntegrationSettings::Channels>>
{
protected:
    DaliIntegrationChannelCommand(const QString& text, uint32_t interfaceId, uint32_t channel, QUndoCommand* parent);

    std::optional<DaliIntegrationSettings::Channels> stored(const DaliIntegrationSettings& settings) const override;
    void store(DaliIntegrationSettings& settings,
               const std::optional<DaliIntegrationSettings::Channels>& entry) const override;
    // Channels 0 to 15 only; holds the interface's entry with the channel changed.
    bool accepts(const DaliIntegrationSettings& settings) override;
    // Changes the command's channel in a copy of the interface's entry.
    virtual void change(DaliIntegrationSettings::ChannelMapping& mapping) const = 0;

private:
    uint32_t m_interfaceId;
    uint32_t m_channel;
};

// The space whose intensity one channel (0 to 15) of a DALI interface masters; -1 for none.
class SetDaliIntegrationIntensityMasterCommand : public DaliIntegrationChannelCommand
{
public:
    SetDaliIntegrationIntensityMasterCommand(uint32_t interfaceId, uint32_t channel, int32_t target,
                                             QUndoCommand* parent = nullptr);

protected:
    void change(DaliIntegrationSettings::ChannelMapping& mapping) const override;

private:
    int32_t m_target;
};

// The scenes one channel of a DALI interface recalls: the target's kind (a space or a tag
// set) and its id, -1 for none.
class SetDaliIntegrationSceneRecallCommand : public DaliIntegrationChannelCommand
{
public:
    SetDaliIntegrationSceneRecallCommand(uint32_t interfaceId, uint32_t channel, int32_t kind, int32_t targetId,
                                         QUndoCommand* parent = nullptr);

protected:
    void change(DaliIntegrationSettings::ChannelMapping& mapping) const override;

private:
    int32_t m_kind;
    int32_t m_targetId;
};

// The bytes the Ethernet output integration sends when a scene plays; empty bytes remove
// the scene's message. It has no title of its own: the scene mapping editor gathers it.
// The swap holds the whole message list, so that undoing a removal puts the scene's
// message back in its place among the others.
class SetEthernetOutputIntegrationMessageCommand
    : public SettingSwapCommand<EthernetOutputIntegrationSettings,
                                std::vector<EthernetOutputIntegrationSettings::MessageEntry>>
{
public:
    SetEthernetOutputIntegrationMessageCommand(uint32_t sceneId, const QByteArray& message,
                                               QUndoCommand* parent = nullptr);

protected:
    std::vector<EthernetOutputIntegrationSettings::MessageEntry>
    stored(const EthernetOutputIntegrationSettings& settings) const override;
    void store(EthernetOutputIntegrationSettings& settings,
               const std::vector<EthernetOutputIntegrationSettings::MessageEntry>& messages) const override;
    // Holds the list with the scene's message set.
    bool accepts(const EthernetOutputIntegrationSettings& settings) override;

private:
    uint32_t m_sceneId;
    QByteArray m_message;
};
