/*
 * Answers the output page from a cached copy of the controller's settings and the project's
 * password, and turns edits into commands on the undo manager. The two directions never meet
 * directly: setValue pushes a command and leaves the cache as it is, and the change handlers later
 * re-read the archive, compare it with the cache and announce what differs. The output driver is
 * the exception, being stored and announced on the spot. checkProblems must follow each refresh of
 * the controller's values, because the problem bits, the visibility of their row and the state of
 * the fix action are derived from them.
 */
#include "property_models/configure_outputs_property_model.h"

#include <optional>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtNetwork/QHostAddress>

#include "archive/typed_access.h"
#include "commands/project_setting_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "os/net/ipv4_config.h"
#include "project/project_properties.h"
#include "property_models/enum_variant.h"
#include "ru_dev/commands/integration_settings_commands.h"
#include "ru_dev/commands/set_property_command.h"

namespace configure_outputs_property_model_detail {

// Used by the commands and by readController alike, so that an edit and the refresh after it
// address the same object.
constexpr Archive::ObjectId CONTROLLER_ID = 0;

// These pairs of free functions supply the plain function pointers that pushSetting hands to its
// command. The value type of a pair must match the type named in the call exactly: a getter
// returning uint serves pushSetting<Controller, uint> and no other value type.
DmxRefreshRate refreshRateOf(const Controller* controller)
{
    return controller->dmxRefreshRate();
}
void setRefreshRateOf(Controller* controller, DmxRefreshRate rate)
{
    controller->setDmxRefreshRate(rate);
}
bool useAlternateIpOf(const Controller* controller)
{
    return controller->useAlternateIp();
}
void setUseAlternateIpOf(Controller* controller, bool use)
{
    controller->setUseAlternateIp(use);
}
uint alternateAddressOf(const Controller* controller)
{
    return controller->alternateIpAddress();
}
void setAlternateAddressOf(Controller* controller, uint address)
{
    controller->setAlternateIpAddress(address);
}
uint alternateMaskOf(const Controller* controller)
{
    return controller->alternateSubnetMask();
}
void setAlternateMaskOf(Controller* controller, uint mask)
{
    controller->setAlternateSubnetMask(mask);
}
bool artNetBroadcastDisabledOf(const Controller* controller)
{
    return controller->artNetBroadcastDisabled();
}
void setArtNetBroadcastDisabledOf(Controller* controller, bool disabled)
{
    controller->setArtNetBroadcastDisabled(disabled);
}
// Works in the stored sense, where true means off. The reversal to the page's "enabled" happens in
// setValue on the way in and in readController on the way out; changing one without the other
// would flip the switch on the page.
bool artPollDisabledOf(const Controller* controller)
{
    return controller->artPollDisabled();
}
void setArtPollDisabledOf(Controller* controller, bool disabled)
{
    controller->setArtPollDisabled(disabled);
}
bool artSyncEnabledOf(const Controller* controller)
{
    return controller->artSyncEnabled();
}
void setArtSyncEnabledOf(Controller* controller, bool enabled)
{
    controller->setArtSyncEnabled(enabled);
}
bool kinetSyncEnabledOf(const Controller* controller)
{
    return controller->kinetSyncEnabled();
}
void setKinetSyncEnabledOf(Controller* controller, bool enabled)
{
    controller->setKinetSyncEnabled(enabled);
}
QString passwordOf(const ProjectProperties* properties)
{
    return properties->sacnPassword();
}
// The password comes by value because the setter pointer takes the command's Value type itself,
// not a reference to it.
void setPasswordOf(ProjectProperties* properties, QString password)
{
    properties->setSacnPassword(password);
}

// A free function has no class context for translation, so the context is named here. It must stay
// equal to the one in the QT_TRANSLATE_NOOP marks, or the lookup falls back to the source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("ConfigureOutputsPropertyModel", text);
}

// One setting of one object, as one command.
template <class Object, class Value>
bool pushSetting(UndoManager& undo, Archive::ObjectId objectId, const Value& value, Value (*getter)(const Object*),
                 void (*setter)(Object*, Value), const char* title, bool mergeable = false)
{
    using Command = SetPropertyCommand<Object, Value, Value>;
    // The title is looked up at the moment of the edit, in the language then in use. What push
    // returns becomes the result of setValue.
    return undo.push(new Command(objectId, value, getter, setter, tr(title), &Command::classArray, mergeable));
}

// The IPv4 number of an address given as a QHostAddress or as its text; none for
// anything that is no IPv4 address.
std::optional<uint32_t> ipv4Of(const QVariant& value)
{
    // A variant that already holds a QHostAddress is taken as it is; anything else is parsed from
    // its text, and text that is no address yields a null address.
    const QHostAddress address =
        value.metaType() == QMetaType::fromType<QHostAddress>()
            ? value.value<QHostAddress>()
            : QHostAddress(value.toString());
    // The flag is needed because the number alone is ambiguous: the all-zero address is valid IPv4
    // and converts to 0, and so does a failed conversion.
    bool ok = false;
    const uint32_t number = address.toIPv4Address(&ok);
    return ok ? std::optional<uint32_t>(number) : std::nullopt;
}

} // namespace configure_outputs_property_model_detail

ConfigureOutputsPropertyModel::ConfigureOutputsPropertyModel(const EditingContext& editing, QObject* parent)
    : AbstractPropertyModel(parent), m_editing(editing)
{
    // The action belongs to the model through its parent. It starts disabled, in line with
    // m_problems being 0; from then on checkProblems switches it.
    m_fixAlternateIp = new QAction(this);
    m_fixAlternateIp->setEnabled(false);
    connect(m_fixAlternateIp, &QAction::triggered, this, &ConfigureOutputsPropertyModel::switchAlternateIpOff);
    // Has to come after the action is made, since it sets the text on it.
    retranslate();
}

// Reads the cache and never the archive, so during a notification a view sees the value just
// stored. An unknown id gives an invalid variant.
QVariant ConfigureOutputsPropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case OutputDriver:
        return QVariant::fromValue(m_driverType);
    case RefreshRate:
        return QVariant::fromValue(m_controller.refreshRate);
    case UseAlternateIp:
        return m_controller.useAlternateIp;
    case AlternateIpAddress:
        // The number is in host byte order, the form QHostAddress takes and ipv4Of returns.
        return QVariant::fromValue(QHostAddress(m_controller.alternateAddress));
    case AlternateSubnetMask:
        return QVariant::fromValue(QHostAddress(m_controller.alternateMask));
    case AlternateIpProblems:
        return uint(m_problems);
    case VlanTag:
        return int(m_controller.vlanTag);
    case DmxMirrored:
        return m_controller.dmxMirrored;
    case ArtNetBroadcastDisabled:
        return m_controller.artNetBroadcastDisabled;
    case ArtPollEnabled:
        return m_controller.artPollEnabled;
    case ArtSyncEnabled:
        return m_controller.artSyncEnabled;
    case KinetSyncEnabled:
        return m_controller.kinetSyncEnabled;
    case SecureSacnPassword:
        return m_password;
    default:
        return {};
    }
}

// Returns whether something was changed or pushed. For the settings kept in the project, a true
// result does not mean that value() already gives the new value: that waits for
// onControllerChanged or onProjectPropertiesChanged.
bool ConfigureOutputsPropertyModel::setValue(int propertyId, const QVariant& value)
{
    using namespace configure_outputs_property_model_detail;
    UndoManager& undo = *m_editing.undoManager();
    switch (propertyId) {
    case OutputDriver: {
        const auto type = enumFromVariant<OutputDriverType>(value);
        if (type == m_driverType)
            return false;
        // This choice belongs to the page and not to the project, so there is no command, no undo
        // step and no later handler to announce it.
        m_driverType = type;
        notifyValueChanged(OutputDriver);
        notifyFlagsChanged(SecureSacnPassword);
        return true;
    }
    case RefreshRate:
        return pushSetting<Controller, DmxRefreshRate>(
            undo, CONTROLLER_ID, enumFromVariant<DmxRefreshRate>(value), &refreshRateOf, &setRefreshRateOf,
            QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Set Refresh Rate"));
    case UseAlternateIp:
        return pushSetting<Controller, bool>(
            undo, CONTROLLER_ID, value.toBool(), &useAlternateIpOf, &setUseAlternateIpOf,
            QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Use Alternate IP Address"));
    case AlternateIpAddress:
    case AlternateSubnetMask: {
        // Input that is no IPv4 address ends here with false, before a command exists, so
        // half-typed text leaves no undo step.
        const std::optional<uint32_t> number = ipv4Of(value);
        if (!number)
            return false;
        // Address and mask share the parsing and differ in accessors and title. These two are the
        // settings pushed as mergeable.
        if (propertyId == AlternateIpAddress)
            return pushSetting<Controller, uint>(undo, CONTROLLER_ID, *number, &alternateAddressOf,
                                                 &setAlternateAddressOf,
                                                 QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Set IP Address"),
                                                 true);
        return pushSetting<Controller, uint>(undo, CONTROLLER_ID, *number, &alternateMaskOf, &setAlternateMaskOf,
                                             QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Set Subnet Mask"),
                                             true);
    }
    case VlanTag:
        // The tag is cut to the 16 bits of its field: 0x1000A becomes 0xA. Text that is no number
        // converts to 0.
        return undo.push(new SetControllerVlanTagCommand(uint16_t(value.toUInt() & 0xFFFFu), nullptr));
    case DmxMirrored:
        // Has a command of its own that works with the editing context, where the settings around
        // it need just a getter and a setter.
        return undo.push(new SetDmxMirroredCommand(value.toBool(), m_editing));
    case ArtNetBroadcastDisabled:
        return pushSetting<Controller, bool>(
            undo, CONTROLLER_ID, value.toBool(), &artNetBroadcastDisabledOf, &setArtNetBroadcastDisabledOf,
            QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Set Art-Net Broadcast Disabled"));
    case ArtPollEnabled:
        // The controller keeps the opposite switch.
        return pushSetting<Controller, bool>(undo, CONTROLLER_ID, !value.toBool(), &artPollDisabledOf,
                                             &setArtPollDisabledOf,
                                             QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Set ArtPoll Enabled"));
    case ArtSyncEnabled:
        return pushSetting<Controller, bool>(undo, CONTROLLER_ID, value.toBool(), &artSyncEnabledOf,
                                             &setArtSyncEnabledOf,
                                             QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Set ArtSync Enabled"));
    case KinetSyncEnabled:
        return pushSetting<Controller, bool>(
            undo, CONTROLLER_ID, value.toBool(), &kinetSyncEnabledOf, &setKinetSyncEnabledOf,
            QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Set KiNET Sync Enabled"));
    case SecureSacnPassword:
        // The password lives in the project properties, so its new value comes back through
        // onProjectPropertiesChanged and not with the controller's values.
        return pushSetting<ProjectProperties, QString>(
            undo, ProjectProperties::OBJECT_ID, value.toString(), &passwordOf, &setPasswordOf,
            QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Set Secure sACN Password"));
    default:
        // AlternateIpProblems ends here too: it is derived by checkProblems and cannot be set.
        return false;
    }
}

AbstractPropertyModel::Flags ConfigureOutputsPropertyModel::flags(int propertyId) const
{
    switch (propertyId) {
    case AlternateIpAddress:
    case AlternateSubnetMask:
    case VlanTag:
        // While the alternate address is off, these rows stay visible but cannot be edited. Since
        // the answer hangs on useAlternateIp, onControllerChanged has to announce the flags of the
        // same three ids when that switch flips; a fourth row added here must be added there as
        // well.
        return m_controller.useAlternateIp ? Flags(Enabled | Visible) : Flags(Visible);
    case AlternateIpProblems:
        // Without problems the row loses Visible and so disappears from the page.
        return m_problems != 0 ? Flags(Enabled | Visible) : Flags(Enabled);
    case SecureSacnPassword:
        // The page masks it.
        return Flags(Enabled | Visible | Secret);
    default:
        return Flags(Enabled | Visible);
    }
}

QAction* ConfigureOutputsPropertyModel::action(int actionId) const
{
    return actionId == FixAlternateIp ? m_fixAlternateIp : nullptr;
}

QList<int> ConfigureOutputsPropertyModel::propertyIds() const
{
    // Lists the twelve properties that can be edited. The derived AlternateIpProblems is not among
    // them, though value() and flags() answer for it by its id.
    return {OutputDriver,    RefreshRate,          UseAlternateIp,  AlternateIpAddress,
            AlternateSubnetMask, VlanTag,          DmxMirrored,     ArtNetBroadcastDisabled,
            ArtPollEnabled,  ArtSyncEnabled,       KinetSyncEnabled, SecureSacnPassword};
}

void ConfigureOutputsPropertyModel::retranslate()
{
    m_fixAlternateIp->setText(configure_outputs_property_model_detail::tr(
        QT_TRANSLATE_NOOP("ConfigureOutputsPropertyModel", "Fix the alternate IP")));
}

ConfigureOutputsPropertyModel::ControllerValues ConfigureOutputsPropertyModel::readController()
{
    // Without a controller object the defaults of the struct are returned, which spares the
    // callers a null case.
    ControllerValues values;
    const auto controller = Archive::get<Controller>(configure_outputs_property_model_detail::CONTROLLER_ID);
    if (!controller)
        return values;
    values.refreshRate = controller->dmxRefreshRate();
    values.useAlternateIp = controller->useAlternateIp();
    values.alternateAddress = controller->alternateIpAddress();
    values.alternateMask = controller->alternateSubnetMask();
    values.vlanTag = controller->vlanTag();
    values.dmxMirrored = controller->dmxMirrored();
    values.artNetBroadcastDisabled = controller->artNetBroadcastDisabled();
    // Stored as "disabled", cached as "enabled": a stored false becomes true here.
    values.artPollEnabled = !controller->artPollDisabled();
    values.artSyncEnabled = controller->artSyncEnabled();
    values.kinetSyncEnabled = controller->kinetSyncEnabled();
    return values;
}

QString ConfigureOutputsPropertyModel::readPassword()
{
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    // No properties object reads as a null string, the same as the cache holds at the start.
    return properties ? properties->sacnPassword() : QString();
}

// Replaces the cache as a whole without announcing the single values; a notification can come from
// checkProblems alone. m_driverType is not touched, which is how the page's choice outlives a
// change of project.
void ConfigureOutputsPropertyModel::onProjectActivated()
{
    m_controller = readController();
    m_password = readPassword();
    checkProblems();
}

void ConfigureOutputsPropertyModel::onControllerChanged()
{
    // One snapshot is taken before the first notification, so the comparisons below all work on
    // the same state, whatever a listener does meanwhile.
    const ControllerValues read = readController();
    ControllerValues& held = m_controller;
    // Stores before it notifies, so that a listener calling value() gets the fresh value, and
    // tells the caller whether there was a change.
    const auto update = [this](auto& member, const auto& fresh, int propertyId) {
        if (member == fresh)
            return false;
        member = fresh;
        notifyValueChanged(propertyId);
        return true;
    };
    update(held.refreshRate, read.refreshRate, RefreshRate);
    // The switch also decides whether the address, mask and VLAN rows can be edited, hence the
    // extra flag notifications.
    if (update(held.useAlternateIp, read.useAlternateIp, UseAlternateIp)) {
        for (const int id : {AlternateIpAddress, AlternateSubnetMask, VlanTag})
            notifyFlagsChanged(id);
    }
    update(held.alternateAddress, read.alternateAddress, AlternateIpAddress);
    update(held.alternateMask, read.alternateMask, AlternateSubnetMask);
    update(held.vlanTag, read.vlanTag, VlanTag);
    update(held.dmxMirrored, read.dmxMirrored, DmxMirrored);
    update(held.artNetBroadcastDisabled, read.artNetBroadcastDisabled, ArtNetBroadcastDisabled);
    update(held.artPollEnabled, read.artPollEnabled, ArtPollEnabled);
    update(held.artSyncEnabled, read.artSyncEnabled, ArtSyncEnabled);
    update(held.kinetSyncEnabled, read.kinetSyncEnabled, KinetSyncEnabled);
    // Comes last because it reads the switch, the address and the mask from the cache just
    // updated.
    checkProblems();
}

void ConfigureOutputsPropertyModel::onProjectPropertiesChanged()
{
    const QString password = readPassword();
    // The project properties hold more than the password, so a change that leaves it alone ends
    // here unannounced.
    if (password == m_password)
        return;
    m_password = password;
    notifyValueChanged(SecureSacnPassword);
}

void ConfigureOutputsPropertyModel::checkProblems()
{
    // Starting from 0 means that switching the alternate address off clears earlier problems
    // without a further step.
    uint32_t problems = 0;
    if (m_controller.useAlternateIp) {
        // The cached settings hold no gateway for the alternate address, so the check gets 0.
        uint32_t gateway = 0;
        checkIpv4Config(m_controller.alternateAddress, m_controller.alternateMask, gateway, &problems);
    }
    if (problems == m_problems)
        return;
    // Stored before the notifications, since value() and flags() both answer from it. The flags
    // are announced along with the value because the row appears with the first problem and goes
    // with the last.
    m_problems = problems;
    notifyValueChanged(AlternateIpProblems);
    notifyFlagsChanged(AlternateIpProblems);
    m_fixAlternateIp->setEnabled(m_problems != 0);
}

void ConfigureOutputsPropertyModel::switchAlternateIpOff()
{
    // Goes through setValue and is therefore an ordinary undoable edit. The action switches itself
    // off by the usual route: the controller changes, onControllerChanged refreshes the cache, and
    // checkProblems then finds 0.
    setValue(UseAlternateIp, false);
}
