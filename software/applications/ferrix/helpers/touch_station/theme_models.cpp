/*
 * Holds the theme choice for a set of touch stations: theme, default skin, tag set and a skin per
 * tag. loadFromStations reads what the stations have in common, the setters change the choice and
 * signal it, and applyToStations writes it to the stations. The theme's setter also writes the
 * property model at once. TaggedSkinsModel lists the tags with their skins and asks the
 * coordinator for the current theme and default skin, so it needs the coordinator for as long as
 * it is read.
 */
#include "helpers/touch_station/theme_models.h"

#include <utility>

#include <QtCore/QCoreApplication>

#include "appengine/theme_library.h"
#include "appengine/services/library_services.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/zelvo_application_models.h"
#include "property_models/touch_station_property_model.h"
#include "ru_dev/commands/set_property_command.h"
#include "ru_dev/commands/station_commands.h"
#include "ru_dev/models/tag_filter_models.h"
#include "stations/touch_station.h"
#include "tags/tag_set.h"

namespace theme_models_detail {

// These have to match the roles the tag models answer to. The object id is the key into m_skins,
// and the array id tells tag set rows from the others.
constexpr int OBJECT_ID_ROLE = Qt::UserRole;
constexpr int ARRAY_ID_ROLE = Qt::UserRole + 1;
constexpr uint32_t TAG_SET_ARRAY = 46;

using ThemeValue = std::pair<QUuid, unsigned int>;

// This function and the two below are passed to SetPropertyCommand, which works on the stations
// through them. Uuid and revision form one value, so that they change together.
ThemeValue themeOf(const TouchStation* station)
{
    return station->theme;
}

void setThemeOf(TouchStation* station, const ThemeValue& theme)
{
    station->theme.first = theme.first;
    station->theme.second = theme.second;
}

unsigned stationArray(const TouchStation*)
{
    return unsigned(TouchStation::ARRAY_ID);
}

} // namespace theme_models_detail

namespace tmd = theme_models_detail;

// --- Tagged skins -----------------------------------------------------------------------------

TaggedSkinsModel::TaggedSkinsModel(ZelvoApplicationModels* models, const ThemeLibrary* library,
                                   ThemeModelCoordinator* coordinator, QObject* parent)
    : QIdentityProxyModel(parent), m_library(library), m_coordinator(coordinator), m_tags(new TagSortFilterModel(this))
{
    // Without application models the tag filter has no source and this model has no rows.
    if (models)
        m_tags->setSourceModel(models->tags());
    setSourceModel(m_tags);
}

std::optional<Touch::SkinId> TaggedSkinsModel::tagSkin(const QModelIndex& index) const
{
    // A missing entry means that the tag has no skin of its own; data then falls back to the
    // default skin.
    const auto found = m_skins.find(uint32_t(index.data(tmd::OBJECT_ID_ROLE).toInt()));
    if (found == m_skins.end())
        return std::nullopt;
    return found->second;
}

QVariant TaggedSkinsModel::data(const QModelIndex& index, int role) const
{
    if (role != SkinRole && role != SkinTextRole)
        return QIdentityProxyModel::data(index, role);
    // With a default skin named "Night", a tag without an entry reads "Default (Night)" and a tag
    // set to that skin reads "Night". If there is no default skin either, the text is empty.
    const std::optional<Touch::SkinId> own = tagSkin(index);
    if (role == SkinRole)
        return own ? QVariant::fromValue(*own) : QVariant(int(m_coordinator->currentDefaultSkin()));
    const ThemeLibrary* library = m_library;
    const auto nameOf = [&](Touch::SkinId skin) {
        return library ? library->skinName(m_coordinator->currentThemeId(), skin) : QString();
    };
    if (own)
        return nameOf(*own);
    if (m_coordinator->currentDefaultSkin() == Touch::NO_SKIN_ID)
        return {};
    return tr("Default (%1)").arg(nameOf(m_coordinator->currentDefaultSkin()));
}

Qt::ItemFlags TaggedSkinsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QIdentityProxyModel::flags(index);
    if (!index.isValid() || index.data(tmd::ARRAY_ID_ROLE).toUInt() != tmd::TAG_SET_ARRAY)
        return result;
    // The flag is set or cleared explicitly, as the base model's flags may already hold either
    // state. A tag set that the archive does not return counts as disabled.
    const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(index.data(tmd::OBJECT_ID_ROLE).toInt()));
    if (tagSet && tagSet->enabled)
        result |= Qt::ItemIsEnabled;
    else
        result &= ~Qt::ItemIsEnabled;
    return result;
}

void TaggedSkinsModel::setSkinForTag(Archive::ObjectId tagId, Touch::SkinId skin)
{
    const QModelIndex row = indexOfTag(tagId);
    // Stored even when the tag has no row, so the entry still reaches applyToStations. The empty
    // role list in the signal stands for a change of every role.
    m_skins[tagId] = skin;
    if (row.isValid())
        emit dataChanged(row, row, {});
}

void TaggedSkinsModel::clearTaggedSkins()
{
    // The map is emptied before the signals go out: a view that reads a row during dataChanged
    // gets the default, and the loop runs over a map that no slot can alter.
    SkinMap cleared;
    std::swap(cleared, m_skins);
    for (const auto& [tagId, skin] : cleared) {
        const QModelIndex row = indexOfTag(tagId);
        if (row.isValid())
            emit dataChanged(row, row, {});
    }
}

QModelIndex TaggedSkinsModel::indexOfTag(Archive::ObjectId tagId) const
{
    return mapFromSource(m_tags->indexOfTag(int32_t(tagId)));
}

QModelIndex TaggedSkinsModel::indexOfTagSet(Archive::ObjectId tagSetId) const
{
    return mapFromSource(m_tags->indexOfTagSet(int32_t(tagSetId)));
}

// --- Coordinator ------------------------------------------------------------------------------

ThemeModelCoordinator::ThemeModelCoordinator(const bitvector& stations, TouchStationPropertyModel* propertyModel,
                                             UndoManager& undoManager, const LibraryServices& libraries,
                                             ZelvoApplicationModels* models, QObject* parent)
    : QObject(parent)
    , m_undoManager(undoManager)
    , m_libraries(libraries)
    , m_stations(stations)
    , m_propertyModel(propertyModel)
{
    // Has to exist before loadFromStations, which clears and fills it.
    m_taggedSkins = new TaggedSkinsModel(models, libraries.touchThemeLibrary(), this, this);
    loadFromStations();
}

ThemeLibraryModel* ThemeModelCoordinator::themeLibraryModel() const
{
    return m_libraries.themeLibraryModel();
}

const ThemeLibrary* ThemeModelCoordinator::themeLibrary() const
{
    return m_libraries.touchThemeLibrary();
}

void ThemeModelCoordinator::loadFromStations()
{
    // An invalid value is taken to mean that the stations differ. m_themesDiffer keeps that case
    // apart from a null uuid that they share.
    const QVariant theme = m_propertyModel->value(TouchStationPropertyModel::Theme);
    m_themeId = theme.isValid() ? theme.toUuid() : QUuid();
    m_themesDiffer = !theme.isValid();
    emit currentThemeIdChanged(m_themeId);

    const QVariant skin = m_propertyModel->value(TouchStationPropertyModel::DefaultSkin);
    m_defaultSkin = skin.isValid() ? skin.value<unsigned char>() : Touch::NO_SKIN_ID;
    emit currentDefaultSkinChanged(m_defaultSkin);

    const QVariant tagSet = m_propertyModel->value(TouchStationPropertyModel::SkinTagSet);
    if (tagSet.isValid()) {
        m_skinTagSet = Archive::ObjectId(tagSet.value<uint32_t>());
        emit currentSkinTagsetChanged(*m_skinTagSet);
    }

    // Only the entries every station holds alike: the same tag with the same skin.
    std::optional<TaggedSkinsModel::SkinMap> shared;
    // The first station found gives the starting map, and each further one removes what it does
    // not match: {10: 2, 11: 3} and {10: 2, 11: 4} leave {10: 2}. Ids without a station are passed
    // over, while a station with an empty map leaves nothing shared.
    for (size_t id = m_stations.find_first(); id != bitvector::npos; id = m_stations.find_next(id)) {
        const auto station = Archive::get<TouchStation>(Archive::ObjectId(id));
        if (!station)
            continue;
        if (!shared) {
            shared = station->taggedSkins;
            continue;
        }
        for (auto it = shared->begin(); it != shared->end();) {
            const auto other = station->taggedSkins.find(it->first);
            if (other == station->taggedSkins.end() || other->second != it->second)
                it = shared->erase(it);
            else
                ++it;
        }
    }
    // setSkinForTag adds or overwrites but does not remove, so earlier entries have to go first.
    m_taggedSkins->clearTaggedSkins();
    if (shared)
        for (const auto& [tag, skinId] : *shared)
            m_taggedSkins->setSkinForTag(tag, skinId);
}

void ThemeModelCoordinator::setCurrentThemeId(const QUuid& themeId)
{
    // While the themes differ m_themeId is null without having been chosen, so the flag lets the
    // next choice through whatever its id.
    if (themeId == m_themeId && !m_themesDiffer)
        return;
    // Both fields are set before setValue, so a listener that calls back with the same id ends at
    // the test above.
    m_themeId = themeId;
    m_themesDiffer = false;
    m_propertyModel->setValue(TouchStationPropertyModel::Theme, themeId);
    // A skin is looked up by theme and skin id together, so the tags' skins are dropped with the
    // old theme.
    m_taggedSkins->clearTaggedSkins();
    emit currentThemeIdChanged(m_themeId);
}

void ThemeModelCoordinator::setCurrentDefaultSkin(Touch::SkinId skin)
{
    if (skin == m_defaultSkin)
        return;
    // Kept here and signalled; the stations get it in applyToStations.
    m_defaultSkin = skin;
    emit currentDefaultSkinChanged(m_defaultSkin);
}

void ThemeModelCoordinator::setCurrentSkinTagset(Archive::ObjectId tagSetId)
{
    // Choosing the same set again keeps the tags' skins, while another set clears them. If no set
    // is known yet, the first choice passes this test.
    if (m_skinTagSet && *m_skinTagSet == tagSetId)
        return;
    m_skinTagSet = tagSetId;
    m_taggedSkins->clearTaggedSkins();
    emit currentSkinTagsetChanged(tagSetId);
}

void ThemeModelCoordinator::setCurrentTag(Archive::ObjectId tagId)
{
    if (tagId == m_tag)
        return;
    // Just the current selection; applyToStations does not write it.
    m_tag = tagId;
    emit currentTagChanged(m_tag);
}

void ThemeModelCoordinator::applyToStations()
{
    UndoManager* undo = &m_undoManager;
    const ThemeLibrary* library = m_libraries.touchThemeLibrary();
    // If the library is absent or does not find the theme, this command is left out and the steps
    // below still run. The revision is the one the library holds at this moment.
    if (const ThemeInfo* theme = library ? library->findByUuid(m_themeId) : nullptr) {
        using Command = SetPropertyCommand<TouchStation, tmd::ThemeValue, const tmd::ThemeValue&>;
        const tmd::ThemeValue value{m_themeId, unsigned(theme->revision)};
        auto* command = new Command(Archive::INVALID_OBJECT, value, &tmd::themeOf, &tmd::setThemeOf,
                                    tr("Set Theme"), &tmd::stationArray, true, -1);
        // The command is made without an object of its own; the stations are added here, each with
        // the same value.
        command->addTargets(m_stations, value);
        undo->push(command);
    }
    // No skin (the stations disagree and none was chosen) and an absent tag set (they link
    // different ones) leave each station its own instead of clearing them all.
    if (m_defaultSkin != Touch::NO_SKIN_ID)
        m_propertyModel->setValue(TouchStationPropertyModel::DefaultSkin, int(m_defaultSkin));
    if (m_skinTagSet)
        m_propertyModel->setValue(TouchStationPropertyModel::SkinTagSet, QVariant::fromValue(uint32_t(*m_skinTagSet)));
    // Pushed on each call, even with an empty map. The map holds what was loaded as shared or set
    // since the last clearing, without the loaded entries on which the stations differed.
    undo->push(new SetTouchStationTaggedSkinMapCommand(m_stations, m_taggedSkins->taggedSkins()));
}
