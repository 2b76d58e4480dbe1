/*
 * Edits the settings of a given set of touch stations in two steps, so that changes can be
 * gathered before they reach the project. The constructor folds the stations' settings into
 * CommonValue members, setValue() replaces members without touching the stations, and value() and
 * flags() answer from them, so they show staged values at once. commit() then pushes an undo
 * command for each setting it handles whose member holds one common value. Mixed settings are
 * passed over, which keeps the stations' differing values.
 */
#include "property_models/touch_station_property_model.h"

#include <algorithm>

#include <QtCore/QCoreApplication>

#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "property_models/enum_variant.h"
#include "ru_dev/commands/set_property_command.h"
#include "stations/touch_station.h"

namespace touch_station_property_model_detail {

// pushStaged() deduces one Value type from the staged member, the getter and the setter together,
// so the types in each pair of accessors must match the member exactly; a mere convertible type
// would not compile.
unsigned char defaultSkinOf(const TouchStation* station)
{
    return station->defaultSkin;
}
void setDefaultSkinOf(TouchStation* station, unsigned char skin)
{
    station->defaultSkin = skin;
}
unsigned int skinTagSetOf(const TouchStation* station)
{
    return station->skinTagSet;
}
void setSkinTagSetOf(TouchStation* station, unsigned int tagSet)
{
    station->skinTagSet = tagSet;
}
bool wakeOnProximityOf(const TouchStation* station)
{
    return station->wakeOnProximity;
}
void setWakeOnProximityOf(TouchStation* station, bool wake)
{
    station->wakeOnProximity = wake;
}
bool accessCodeRequiredOf(const TouchStation* station)
{
    return station->accessCodeRequired;
}
void setAccessCodeRequiredOf(TouchStation* station, bool required)
{
    station->accessCodeRequired = required;
}
QString accessCodeOf(const TouchStation* station)
{
    return station->accessCode();
}
// Takes the code by value, not by const reference, because the setter type in pushStaged() is
// written with plain Value.
void setAccessCodeOf(TouchStation* station, QString code)
{
    station->setAccessCode(code);
}
bool settingsShortcutVisibleOf(const TouchStation* station)
{
    return station->settingsShortcutVisible;
}
void setSettingsShortcutVisibleOf(TouchStation* station, bool visible)
{
    station->settingsShortcutVisible = visible;
}
// The station holds the mode as an integer, so this pair converts in both directions and lets the
// command work with the enumeration.
Touch::TagSetDisplayMode tagSetDisplayModeOf(const TouchStation* station)
{
    return Touch::TagSetDisplayMode(station->tagSetDisplayMode);
}
void setTagSetDisplayModeOf(TouchStation* station, Touch::TagSetDisplayMode mode)
{
    station->tagSetDisplayMode = int32_t(mode);
}

// Stages a value: true when it was not already the common one.
template <class T>
bool stage(CommonValue<T>& entry, const T& value)
{
    // A mixed entry always counts as changed, even if some station already has the value. With
    // skins 2 and 5, staging 5 returns true, and staging 5 again returns false.
    if (entry.isCommon() && entry.value() == value)
        return false;
    // The entry is replaced, not added to: adding a value to a mixed entry would leave it mixed,
    // and commit() would skip it.
    entry = CommonValue<T>(value);
    return true;
}

// One mergeable command over the stations for a staged setting; nothing for a setting
// that is not common. True when the push stored an edit.
template <class Value>
bool pushStaged(UndoManager& undo, const bitvector& stations, const CommonValue<Value>& staged,
                Value (*getter)(const TouchStation*), void (*setter)(TouchStation*, Value), const char* title)
{
    // Stations that differ in a setting the user left alone must keep their own values, and an
    // entry with no value at all has nothing to write.
    if (!staged.isCommon())
        return false;
    using Command = SetPropertyCommand<TouchStation, Value, Value>;
    // The title arrives as a marked but untranslated literal and is translated here, so the
    // context must be the same as in the QT_TRANSLATE_NOOP calls in commit().
    auto* command = new Command(Archive::INVALID_OBJECT, staged.value(), getter, setter,
                                QCoreApplication::translate("TouchStationPropertyModel", title),
                                &Command::classArray, true);
    command->addTargets(stations, staged.value());
    return undo.push(command);
}

} // namespace touch_station_property_model_detail

// The stations are read here once; setValue() and commit() work on the members from then on. The
// undo manager is used later by commit() and must still exist then.
TouchStationPropertyModel::TouchStationPropertyModel(const bitvector& stationIds, UndoManager& undoManager,
                                                     QObject* parent)
    : AbstractPropertyModel(parent), m_undoManager(undoManager), m_stations(stationIds)
{
    for (size_t id = m_stations.find_first(); id != bitvector::npos; id = m_stations.find_next(id)) {
        const auto station = Archive::get<TouchStation>(Archive::ObjectId(id));
        // Ids that yield no touch station add nothing to the values. If only one of two ids yields
        // one, its settings count as common.
        if (!station)
            continue;
        m_modelClass.add(StationModel::ModelClass(station->model.modelClass));
        m_theme.add(station->theme.first);
        m_themeVersion.add(station->theme.second);
        m_defaultSkin.add(station->defaultSkin);
        m_skinTagSet.add(station->skinTagSet);
        m_wakeOnProximity.add(station->wakeOnProximity);
        m_accessCodeRequired.add(station->accessCodeRequired);
        m_accessCode.add(station->accessCode());
        m_settingsShortcutVisible.add(station->settingsShortcutVisible);
        m_tagSetDisplayMode.add(Touch::TagSetDisplayMode(station->tagSetDisplayMode));
    }
    // Empty is not the same as mixed: a mixed setting was loaded and is announced, while an empty
    // one means that no touch station was found.
    const std::pair<int, bool> loaded[] = {
        {ModelClass, !m_modelClass.isEmpty()},
        {Theme, !m_theme.isEmpty()},
        {ThemeVersion, !m_themeVersion.isEmpty()},
        {DefaultSkin, !m_defaultSkin.isEmpty()},
        {SkinTagSet, !m_skinTagSet.isEmpty()},
        {WakeOnProximity, !m_wakeOnProximity.isEmpty()},
        {AccessCodeRequired, !m_accessCodeRequired.isEmpty()},
        {AccessCode, !m_accessCode.isEmpty()},
        {SettingsShortcutVisible, !m_settingsShortcutVisible.isEmpty()},
        {TagSetDisplayMode, !m_tagSetDisplayMode.isEmpty()},
    };
    for (const auto& [propertyId, filled] : loaded) {
        if (filled)
            announce(propertyId);
    }
}

QVariant TouchStationPropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case ModelClass:
        return m_modelClass.toVariant();
    case Theme:
        return m_theme.toVariant();
    case ThemeVersion:
        return m_themeVersion.toVariant();
    case DefaultSkin:
        return m_defaultSkin.toVariant();
    case SkinTagSet:
        return m_skinTagSet.toVariant();
    case WakeOnProximity:
        return m_wakeOnProximity.toVariant();
    case AccessCodeRequired:
        return m_accessCodeRequired.toVariant();
    case AccessCode:
        return m_accessCode.toVariant();
    case SettingsShortcutVisible:
        return m_settingsShortcutVisible.toVariant();
    case TagSetDisplayMode:
        return m_tagSetDisplayMode.toVariant();
    default:
        return {};
    }
}

// Checks the length first, then each character. With limits of 4 and 8, "0123" passes, while "123"
// is too short and "12a4" holds a letter.
bool TouchStationPropertyModel::isValidAccessCode(const QString& text)
{
    if (text.size() < MIN_ACCESS_CODE_DIGITS || text.size() > MAX_ACCESS_CODE_DIGITS)
        return false;
    // Compares with the range 0 to 9 because QChar::isDigit() would also accept the decimal digits
    // of other scripts.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Only stages the value; the stations change in commit(). False means that the id cannot be set,
// the access code was refused or the value was already the common one.
bool TouchStationPropertyModel::setValue(int propertyId, const QVariant& value)
{
    using touch_station_property_model_detail::stage;
    bool changed = false;
    switch (propertyId) {
    case Theme:
        changed = stage(m_theme, value.toUuid());
        break;
    case DefaultSkin:
        changed = stage(m_defaultSkin, value.value<unsigned char>());
        break;
    case SkinTagSet:
        changed = stage(m_skinTagSet, value.value<uint32_t>());
        break;
    case WakeOnProximity:
        changed = stage(m_wakeOnProximity, value.toBool());
        break;
    case AccessCodeRequired:
        changed = stage(m_accessCodeRequired, value.toBool());
        break;
    case AccessCode:
        // The devices take 4 to 8 digits; anything else would be stored as a code no one
        // can enter, or be refused by the station when committed.
        if (!isValidAccessCode(value.toString()))
            return false;
        changed = stage(m_accessCode, value.toString());
        break;
    case SettingsShortcutVisible:
        changed = stage(m_settingsShortcutVisible, value.toBool());
        break;
    case TagSetDisplayMode:
        changed = stage(m_tagSetDisplayMode, enumFromVariant<Touch::TagSetDisplayMode>(value));
        break;
    // ModelClass and ThemeVersion end here as well: value() reports them, but they cannot be set.
    default:
        return false;
    }
    if (changed)
        announce(propertyId);
    return changed;
}

AbstractPropertyModel::Flags TouchStationPropertyModel::flags(int propertyId) const
{
    // The code is shown only when every loaded station requires one, so a mixed requirement hides
    // it too. The staged requirement is what counts, so the field appears as soon as it is
    // switched on, before any commit.
    if (propertyId == AccessCode && !(m_accessCodeRequired.isCommon() && m_accessCodeRequired.value()))
        return Enabled;
    return Flags(Enabled | Visible);
}

QList<int> TouchStationPropertyModel::propertyIds() const
{
    return {ModelClass,         Theme,      ThemeVersion,            DefaultSkin,      SkinTagSet, WakeOnProximity,
            AccessCodeRequired, AccessCode, SettingsShortcutVisible, TagSetDisplayMode};
}

void TouchStationPropertyModel::announce(int propertyId)
{
    notifyValueChanged(propertyId);
    // flags() derives the visibility of the access code from this setting; without this notice the
    // field would stay hidden or shown as before.
    if (propertyId == AccessCodeRequired)
        notifyFlagsChanged(AccessCode);
}

// Pushes a separate command for each common setting, whether or not it was edited, so one call can
// add several undo steps. Returns true if at least one push stored an edit.
bool TouchStationPropertyModel::commit()
{
    using namespace touch_station_property_model_detail;
    UndoManager& undo = m_undoManager;
    bool pushed = false;
    // The |= operator evaluates its right side every time. Joining the calls with || would stop at
    // the first successful push and leave the later settings unwritten.
    pushed |= pushStaged(undo, m_stations, m_defaultSkin, &defaultSkinOf, &setDefaultSkinOf,
                         QT_TRANSLATE_NOOP("TouchStationPropertyModel", "Set Default Skin"));
    pushed |= pushStaged(undo, m_stations, m_skinTagSet, &skinTagSetOf, &setSkinTagSetOf,
                         QT_TRANSLATE_NOOP("TouchStationPropertyModel", "Set Skin Tag Set"));
    pushed |= pushStaged(undo, m_stations, m_wakeOnProximity, &wakeOnProximityOf, &setWakeOnProximityOf,
                         QT_TRANSLATE_NOOP("TouchStationPropertyModel", "Set 'Wake on Proximity' on Device"));
    pushed |= pushStaged(undo, m_stations, m_accessCodeRequired, &accessCodeRequiredOf, &setAccessCodeRequiredOf,
                         QT_TRANSLATE_NOOP("TouchStationPropertyModel", "Set Device Access Code Required"));
    pushed |= pushStaged(undo, m_stations, m_accessCode, &accessCodeOf, &setAccessCodeOf,
                         QT_TRANSLATE_NOOP("TouchStationPropertyModel", "Set Device Access Code"));
    pushed |= pushStaged(undo, m_stations, m_settingsShortcutVisible, &settingsShortcutVisibleOf,
                         &setSettingsShortcutVisibleOf,
                         QT_TRANSLATE_NOOP("TouchStationPropertyModel", "Set Device Settings Shortcut Visible"));
    pushed |= pushStaged(undo, m_stations, m_tagSetDisplayMode, &tagSetDisplayModeOf, &setTagSetDisplayModeOf,
                         QT_TRANSLATE_NOOP("TouchStationPropertyModel", "Set Tag Set Display Mode"));
    return pushed;
}
