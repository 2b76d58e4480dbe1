/*
 * Presents the project's spaces as an object list and keeps one colour swatch icon per space. Role
 * values come from the stored space, from the base class's space data or from the shared services,
 * some of which may be absent. Swatches are built on first request and then reused without looking
 * at the space again, so the code that changes colours has to drop the matching icon.
 */
#include "models/space_model.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data_source.h"
#include "appengine/style/zelvo_style.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "naming/object_names.h"
#include "ru_dev/commands/set_property_command.h"

namespace space_model_detail {

using SpaceNameCommand = SetPropertyCommand<Space, QString, const QString&>;

} // namespace space_model_detail

SpaceModel::SpaceModel(const ObjectListServices& services) : ZelvoObjectListModel(Space::ARRAY_ID, services)
{
    connectRefreshes();
}

QString SpaceModel::displayText(Archive::ObjectId spaceId)
{
    return ObjectNames::spaceName(spaceId, false);
}

void SpaceModel::populate()
{
    populateObjects<Space>(&SpaceModel::displayText);
}

void SpaceModel::clear()
{
    rebuild();
    m_icons.clear();
}

// A cached icon has the resolved palette colour and the style's small icon size baked in, so a
// change of either shows only after the icons are dropped.
void SpaceModel::clearIconCache()
{
    m_icons.clear();
}

void SpaceModel::onSpaceArrayChanged(const Archive::ArrayChange<Space>& change)
{
    applyTypedChange(change, &SpaceModel::displayText);
    for (const auto& [before, after] : change.changed) {
        // Other edits, such as a new name, keep the icon; only a changed colour makes it stale.
        if (before->colour != after->colour)
            m_icons.erase(after.objectId());
    }
}

QIcon SpaceModel::swatch(Archive::ObjectId spaceId) const
{
    const auto found = m_icons.find(spaceId);
    if (found != m_icons.end())
        return found->second;
    const auto space = Archive::get<Space>(spaceId);
    // The empty icon for a missing space is not cached, so a later request looks the space up
    // again.
    if (!space)
        return {};
    // A space without a colour of its own is drawn in the palette's stand-in.
    const QColor colour = resolvePaletteColour(QColor::fromRgba(space->colour));
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    return m_icons.emplace(spaceId, ZelvoStyle::colourSwatchIcon(colour, size)).first->second;
}

QVariant SpaceModel::objectData(const ObjectEntry& entry, int role) const
{
    const auto space = Archive::ConstObjectPtr<Space>::castFrom(entry.object);
    if (!space)
        return {};
    switch (role) {
    case Qt::DecorationRole:
        return swatch(entry.id);
    case Qt::EditRole:
        // Editing starts from the stored name alone, not from the text that displayText builds for
        // the list.
        return space->userId.name();
    case DepthRole:
    case OutlineRole:
    case OrderRole:
        return spaceData(int32_t(entry.id), role);
    case ColourRole: {
        // This colour comes from the space meta data service, unlike the swatch, which resolves
        // the space's stored colour itself. Without the service the result is an invalid QColor.
        const SpaceMetaDataSource* spaces = services().spaceMetaData;
        return spaces ? spaces->colour(entry.id) : QColor();
    }
    case NumberRole:
        return uint(space->userId.number());
    case HoveredRole:
        // Without the pointer service a space reads as not hovered.
        return services().itemUnderMouse && services().itemUnderMouse->hoveredSpace() == entry.id;
    default:
        return {};
    }
}

QString SpaceModel::storedName(const ObjectEntry& entry) const
{
    const auto space = Archive::ConstObjectPtr<Space>::castFrom(entry.object);
    return space ? space->userId.name() : QString();
}

StackableCommand* SpaceModel::renameCommand(Archive::ObjectId objectId, const QString& name) const
{
    // Nothing keeps a pointer to the new command here, so the caller has to take ownership. The
    // callbacks read and write only the name within userId.
    return new space_model_detail::SpaceNameCommand(
        objectId, name, [](const Space* space) { return space->userId.name(); },
        [](Space* space, const QString& text) { space->userId.setName(text); }, tr("Set Space Name"),
        [](const Space*) { return unsigned(Space::ARRAY_ID); }, false, -1);
}
