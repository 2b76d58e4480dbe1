/*
 * Builds the row list of a scene's timeline and supplies icons, names and selection for its
 * elements. The row list is computed afresh on each call: the timeline leads to its scene, the
 * scene to its space, and a walk down the child spaces plus one pass over the groups fill a single
 * sorted map that is read backwards. Icons and names are looked up in the preset library by the
 * element's template number.
 */
#include "appengine/zelvo_timeline_row_model.h"

#include <functional>
#include <tuple>

#include "appengine/plan/space_meta_data.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_preset_library.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "programming/timeline.h"
#include "ru_dev/timeline/timeline_el_editor.h"
#include "scenes/scene.h"
#include "spaces/space_geometry.h"

ZelvoTimelineRowModel::ZelvoTimelineRowModel(const SpaceMetaData* spaceMetaData,
                                             const ZelvoPresetLibrary& presetLibrary, QObject* parent)
    : TimelineRowModel(parent), m_spaceMetaData(spaceMetaData), m_presetLibrary(presetLibrary)
{
}

ZelvoTimelineRowModel::~ZelvoTimelineRowModel() = default;

std::vector<FixOrGroupKey> ZelvoTimelineRowModel::rowKeys()
{
    if (timelineId() == -1)
        return {};
    const auto scene = Archive::get<Scene>(Archive::ObjectId(UsageTracker::sceneOfTimeline(timelineId())));
    if (!scene)
        return {};
    const int32_t sceneSpace = int32_t(scene->location.spaceId);
    const SpaceMetaData* spaces = m_spaceMetaData;
    auto orderOf = [spaces](int32_t spaceId) {
        return spaces && spaceId >= 0 ? spaces->order(Archive::ObjectId(spaceId)) : SpaceMetaData::UNKNOWN_ORDER;
    };
    // {space order, 0 space or 1 group, number}: shown in descending order.
    std::map<std::tuple<int32_t, int32_t, uint32_t>, FixOrGroupKey> rows;
    // Only dependent children are entered, so a child of another type cuts off its whole subtree.
    // The scene's own space gets its row without a type check. The order of the visits does not
    // matter, as the map key decides the position.
    std::function<void(int32_t)> visit = [&](int32_t spaceId) {
        const bitvector children = UsageTracker::childSpaces(spaceId, 0, false);
        for (size_t child = children.find_first(); child != bitvector::npos; child = children.find_next(child)) {
            const auto space = Archive::get<Space>(Archive::ObjectId(child));
            if (space && space->spaceType == uint8_t(SpaceType::Dependent))
                visit(int32_t(child));
        }
        rows.emplace(std::make_tuple(orderOf(spaceId), 0, 0u), FixOrGroupKey::space(uint16_t(spaceId)));
    };
    visit(sceneSpace);
    auto groups = Archive::iterate<Group>();
    while (groups.advance()) {
        if (!groups->isSpaceGroup() || !isSpaceWithin(sceneSpace, groups->spaceId(), 0))
            continue;
        // With a space of order 2 and its groups 1 and 5, the keys are (2,0,0), (2,1,1) and
        // (2,1,5); read backwards they give group 5, group 1, then the space.
        rows.emplace(std::make_tuple(orderOf(groups->spaceId()), 1, uint32_t(groups->userId.number())),
                     FixOrGroupKey::group(uint16_t(groups.current().objectId())));
    }
    std::vector<FixOrGroupKey> keys;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        keys.push_back(it->second);
    return keys;
}

QIcon ZelvoTimelineRowModel::createElementIcon(uint32_t elementId)
{
    const ParameterValue& value = elementData(elementId).value;
    const ZelvoPresetLibrary& library = m_presetLibrary;
    // The index is negative for an unknown template, so it must be tested before the cast to
    // size_t.
    const auto index = library.indexOf(value.templateNumber);
    // A template reads only values of its own kind.
    if (index < 0 || library.factory(size_t(index)).kind() != value.kind())
        return QIcon();
    const auto instance = library.createPresetTemplate(value.templateNumber);
    if (!instance)
        return QIcon();
    instance->prepare(value);
    return instance->icon(value, QSize(ICON_SIZE, ICON_SIZE));
}

QString ZelvoTimelineRowModel::createElementName(uint32_t elementId)
{
    // The value's kind is not compared here, so an element can have a name while its icon is
    // empty.
    const ZelvoPresetLibrary& library = m_presetLibrary;
    const auto index = library.indexOf(elementData(elementId).value.templateNumber);
    return index < 0 ? QString() : library.factory(size_t(index)).name();
}

void ZelvoTimelineRowModel::selectElements(const bitvector& elementIds)
{
    if (m_elementEditor)
        m_elementEditor->setSelection(elementIds);
}
