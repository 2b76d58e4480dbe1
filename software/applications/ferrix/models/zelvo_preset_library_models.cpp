/*
 * Adds the facts of a scene's space to the preset library's rows, and filters and sorts by them.
 * The source model finds the space through the library's sceneSpaceOf and then asks the space
 * metadata for order, colour and depth. The proxy asks the library for the same space when it
 * filters, but sorts by the source model's roles, so it has to stand on a ZelvoPresetLibraryModel.
 * In both, a negative space means that the preset has no scene space.
 */
#include "models/zelvo_preset_library_models.h"

#include <algorithm>
#include <vector>

#include "appengine/plan/space_meta_data_source.h"
#include "appengine/zelvo_preset_library.h"
#include "spaces/space_geometry.h"

using PresetTemplates::LibraryModel;

ZelvoPresetLibraryModel::ZelvoPresetLibraryModel(const ZelvoPresetLibrary& library, const SpaceMetaDataSource& spaces,
                                                 QObject* parent)
    : LibraryModel(library, parent), m_zelvoLibrary(library), m_spaces(spaces)
{
    // The space roles follow the space tree and its colours.
    auto refresh = [this] {
        // An empty model has no last row to name, so it emits nothing. SpaceRole is left out
        // because the space id comes from the library and not from the metadata.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0),
                             {SpaceOrderRole, SpaceColourRole, SpaceDepthRole, SpaceEnclosingColoursRole});
    };
    connect(&spaces, &SpaceMetaDataSource::orderChanged, this, refresh);
    connect(&spaces, &SpaceMetaDataSource::coloursChanged, this, refresh);
}

QVariant ZelvoPresetLibraryModel::data(const QModelIndex& index, int role) const
{
    // The range test needs the space roles to stay consecutive, with SpaceOrderRole first and
    // SpaceEnclosingColoursRole last; a role added outside them goes to the base.
    if (role < SpaceOrderRole || role > SpaceEnclosingColoursRole)
        return LibraryModel::data(index, role);
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() >= rowCount())
        return {};
    const auto number = PresetTemplates::PresetTemplateId(LibraryModel::data(index, PresetTemplateIdRole).toInt());
    const int32_t space = m_zelvoLibrary.sceneSpaceOf(number);
    // -1 is no space id the metadata knows, so rows without a scene answer as unknown.
    const auto id = Archive::ObjectId(space);
    switch (role) {
    case SpaceOrderRole:
        return space < 0 ? uint(SpaceMetaDataSource::UNKNOWN_ORDER) : uint(m_spaces.order(id));
    case SpaceRole:
        return space < 0 ? QVariant(0) : QVariant(uint(space));
    case SpaceColourRole: {
        const QColor colour = space < 0 ? QColor() : m_spaces.colour(id);
        return colour.isValid() ? colour : m_spaces.defaultColour();
    }
    // A depth of 3 gives 2; the project space's 1 gives 0, and anything lower is held at 0 before
    // the conversion to unsigned.
    case SpaceDepthRole:
        // The metadata counts the project space itself as 1.
        return space < 0 ? 0u : uint(std::max(m_spaces.depth(id) - 1, 0));
    case SpaceEnclosingColoursRole:
        return QVariant::fromValue(space < 0 ? std::vector<QColor>() : m_spaces.parentColours(id));
    default:
        return {};
    }
}

ZelvoPresetLibrarySortFilterModel::ZelvoPresetLibrarySortFilterModel(const ZelvoPresetLibrary& library,
                                                                     QObject* parent)
    : LibrarySortFilterModel(parent), m_library(library)
{
}

void ZelvoPresetLibrarySortFilterModel::setKinds(int mask)
{
    // Setting the same value again must not filter all rows anew; the two setters below do the
    // same.
    if (mask == m_kinds)
        return;
    m_kinds = mask;
    invalidateFilter();
}

void ZelvoPresetLibrarySortFilterModel::setSpace(int32_t spaceId)
{
    if (spaceId == m_space)
        return;
    m_space = spaceId;
    invalidateFilter();
}

void ZelvoPresetLibrarySortFilterModel::setSpaceRestriction(const PresetSpaceRestriction& restriction)
{
    if (restriction == m_restriction)
        return;
    m_restriction = restriction;
    invalidateFilter();
}

bool ZelvoPresetLibrarySortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    const int kind = row.data(LibraryModel::KindRole).toInt();
    // Scenes are decided by acceptsScene alone, so the base's filter has no say in them.
    if (kind == LibraryModel::STATIC_SCENE_KIND)
        return acceptsScene(row);
    // Every kind other than scenes and media counts as an effect.
    const int bit = kind == LibraryModel::MEDIA_KIND ? MediaTemplates : EffectTemplates;
    if (!(m_kinds & bit))
        return false;
    return LibrarySortFilterModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool ZelvoPresetLibrarySortFilterModel::acceptsScene(const QModelIndex& row) const
{
    // While no space is chosen (-1) all scenes are hidden, whatever the mask says.
    if (!(m_kinds & StaticSceneTemplates) || m_space == -1)
        return false;
    if (m_restriction.state == PresetSpaceRestriction::ExcludeScenes)
        return false;
    const bool restricted = m_restriction.state == PresetSpaceRestriction::WithinSpace;
    // A restriction to a space that is not set lets no scene through.
    if (restricted && m_restriction.spaceId == -1)
        return false;
    const auto number = PresetTemplates::PresetTemplateId(row.data(LibraryModel::PresetTemplateIdRole).toInt());
    const int32_t sceneSpace = m_library.sceneSpaceOf(number);
    if (sceneSpace == -1)
        return false;
    // The scene's space may lie inside the chosen one or enclose it. With a floor chosen, scenes
    // of its rooms and of its building pass, but those of a neighbouring floor do not.
    if (!isSpaceWithin(m_space, sceneSpace, 0) && !isSpaceWithin(sceneSpace, m_space, 0))
        return false;
    // The restriction works in one direction only: the building's scene from above is dropped when
    // the restriction names the floor.
    return !restricted || isSpaceWithin(sceneSpace, m_restriction.spaceId, 0);
}

bool ZelvoPresetLibrarySortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const bool leftScene = left.data(LibraryModel::KindRole).toInt() == LibraryModel::STATIC_SCENE_KIND;
    const bool rightScene = right.data(LibraryModel::KindRole).toInt() == LibraryModel::STATIC_SCENE_KIND;
    if (leftScene && rightScene) {
        // Scenes are sorted by their space's order first. Spaces of equal order, such as two
        // unknown ones, are told apart by id, which keeps each space's scenes together before the
        // base compares within it.
        for (int role : {int(ZelvoPresetLibraryModel::SpaceOrderRole), int(ZelvoPresetLibraryModel::SpaceRole)}) {
            const uint l = left.data(role).toUInt();
            const uint r = right.data(role).toUInt();
            if (l != r)
                return l < r;
        }
        return LibrarySortFilterModel::lessThan(left, right);
    }
    if (leftScene != rightScene)
        return rightScene; // scene presets come after every other preset
    // Neither row is a scene here, so the space roles have nothing to tell and the base's order
    // holds.
    return LibrarySortFilterModel::lessThan(left, right);
}
