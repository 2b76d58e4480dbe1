/*
 * Answers a group's roles from the object kept in the row's entry, and takes depth, outline and
 * order from the space metadata. The display text is computed beforehand by displayText, when the
 * list is filled or a commit's changes arrive. SpaceGroupFilterModel works on the row ids alone
 * and finds each group in the archive again.
 */
#include "models/zelvo_group_models.h"

#include <algorithm>
#include <vector>

#include <QtGui/QColor>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data_source.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "naming/object_names.h"
#include "ru_dev/commands/set_property_command.h"

namespace zelvo_group_models_detail {

using GroupNameCommand = SetPropertyCommand<Group, QString, const QString&>;

} // namespace zelvo_group_models_detail

namespace ZelvoItemModels {

Groups::Groups(const ObjectListServices& services) : ZelvoObjectListModel(Group::ARRAY_ID, services)
{
    // Has to run here and not in the base constructor: the virtual role getters answer with this
    // class's overrides only once construction has got this far.
    connectRefreshes();
}

QString Groups::displayText(Archive::ObjectId groupId)
{
    return ObjectNames::groupName(groupId, false);
}

void Groups::populate()
{
    populateObjects<Group>(&Groups::displayText);
}

void Groups::onGroupArrayChanged(const Archive::ArrayChange<Group>& change)
{
    applyTypedChange(change, &Groups::displayText);
}

QVariant Groups::objectData(const ObjectEntry& entry, int role) const
{
    const auto group = Archive::ConstObjectPtr<Group>::castFrom(entry.object);
    if (!group)
        return {};
    // These numbers overlap the base's space roles with other meanings: Qt::UserRole + 2 is the
    // group's colour here but SpaceDepthRole there, so spaceData cannot answer them.
    switch (role) {
    case Qt::EditRole:
        return group->userId.name();
    case ColourRole:
        return QColor::fromRgba(group->colour);
    case NumberRole:
        return uint(group->userId.number());
    case HoveredRole:
        return services().itemUnderMouse && services().itemUnderMouse->hoveredGroup() == entry.id;
    default:
        break;
    }
    if (role != DepthRole && role != OutlineRole && role != OrderRole)
        return {};
    if (!group->isSpaceGroup())
        return {};
    const SpaceMetaDataSource* spaces = services().spaceMetaData;
    const int32_t spaceId = group->spaceId();
    // A negative space id or absent metadata leaves the space unknown; the roles then answer depth
    // 1, an empty outline and UNKNOWN_ORDER.
    const bool known = spaces && spaceId >= 0;
    const auto id = Archive::ObjectId(spaceId);
    switch (role) {
    // A space of depth 2 gives 3; a negative depth counts as 0 and gives 1.
    case DepthRole:
        // One level below the space.
        return uint((known ? std::max(spaces->depth(id), 0) : 0) + 1);
    case OutlineRole: {
        std::vector<QColor> colours;
        if (known) {
            // The group lies inside its space, so that space's own colour closes the list of
            // enclosing colours.
            colours = spaces->parentColours(id);
            colours.push_back(spaces->colour(id));
        }
        return QVariant::fromValue(colours);
    }
    case OrderRole:
        return uint(known ? spaces->order(id) : SpaceMetaDataSource::UNKNOWN_ORDER);
    default:
        return {};
    }
}

QString Groups::storedName(const ObjectEntry& entry) const
{
    const auto group = Archive::ConstObjectPtr<Group>::castFrom(entry.object);
    return group ? group->userId.name() : QString();
}

StackableCommand* Groups::renameCommand(Archive::ObjectId objectId, const QString& name) const
{
    return new zelvo_group_models_detail::GroupNameCommand(
        objectId, name, [](const Group* group) { return group->userId.name(); },
        [](Group* group, const QString& text) { group->userId.setName(text); }, tr("Set Group Name"),
        [](const Group*) { return unsigned(Group::ARRAY_ID); }, false, -1);
}

} // namespace ZelvoItemModels

bool SpaceGroupFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QVariant id = source->index(sourceRow, 0, sourceParent).data(ObjectIdRole);
    // An invalid variant would turn into id 0 below and look up the wrong group.
    if (!id.isValid())
        return false;
    const auto group = Archive::get<Group>(id.toUInt());
    return group && group->isSpaceGroup();
}
