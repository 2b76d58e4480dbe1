/*
 * Carries the behaviour shared by the object lists. Reads go through data, which leaves text and
 * id to the base and passes other roles to the member's objectData; edits go through setData to
 * the undo manager and come back as a commit. Refreshes are wired by connectRefreshes, which a
 * member calls once from its constructor, and rewired whenever the space metadata is replaced. The
 * services are held as bare pointers, so a source has to be replaced before it is destroyed.
 */
#include "models/zelvo_object_list_model.h"

#include <algorithm>

#include <vector>

#include <QtGui/QColor>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data_source.h"
#include "korvel_widgets/commands/stackable_command.h"
#include "korvel_widgets/commands/undo_manager.h"

ZelvoObjectListModel::ZelvoObjectListModel(Archive::ArrayId arrayId, const ObjectListServices& services)
    : ArchiveObjectModel(nullptr)
    , m_arrayId(arrayId)
    , m_services(services)
{
}

bool ZelvoObjectListModel::isRowIndex(const QModelIndex& index) const
{
    // Asked first, so that the check does not warn of the invalid index views pass.
    return index.isValid() && checkIndex(index, CheckIndexOption::IndexIsValid);
}

QVariant ZelvoObjectListModel::data(const QModelIndex& index, int role) const
{
    if (!isRowIndex(index))
        return {};
    if (role == Qt::DisplayRole || role == ObjectIdRole)
        return ArchiveObjectModel::data(index, role);
    const ObjectEntry* entry = entryAt(index.row());
    // A role the member does not know ends in an invalid variant as well.
    return entry ? objectData(*entry, role) : QVariant();
}

QVariant ZelvoObjectListModel::objectData(const ObjectEntry&, int) const
{
    return {};
}

Qt::ItemFlags ZelvoObjectListModel::flags(const QModelIndex& index) const
{
    if (!isRowIndex(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | addedFlags();
}

QString ZelvoObjectListModel::storedName(const ObjectEntry&) const
{
    return {};
}

StackableCommand* ZelvoObjectListModel::renameCommand(Archive::ObjectId, const QString&) const
{
    return nullptr;
}

bool ZelvoObjectListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !isRowIndex(index))
        return false;
    const ObjectEntry* entry = entryAt(index.row());
    const QString name = value.toString();
    // An unchanged name is turned away here, so that closing an editor without typing leaves no
    // undo step.
    if (!entry || !m_services.undoManager || name == storedName(*entry))
        return false;
    StackableCommand* command = renameCommand(entry->id, name);
    // The undo manager owns the command from here, also when it refuses it.
    return command && m_services.undoManager->push(command);
}

void ZelvoObjectListModel::emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    emit dataChanged(topLeft, bottomRight);
}

QVariant ZelvoObjectListModel::spaceData(int32_t spaceId, int role) const
{
    // A negative id is handled like absent metadata, which keeps the converted id below from ever
    // being looked up.
    const SpaceMetaDataSource* spaces = spaceId < 0 ? nullptr : m_services.spaceMetaData;
    const auto id = static_cast<Archive::ObjectId>(spaceId);
    switch (role) {
    case SpaceDepthRole:
        return uint(spaces ? std::max(spaces->depth(id), 0) : 0);
    case SpaceOutlineRole:
        return QVariant::fromValue(spaces ? spaces->parentColours(id) : std::vector<QColor>());
    case SpaceColourRole: {
        const QColor colour = spaces ? spaces->colour(id) : QColor();
        // A space without a valid colour, or no space at all, falls back to the metadata's
        // default; only without metadata is the colour invalid.
        if (colour.isValid())
            return colour;
        return m_services.spaceMetaData ? m_services.spaceMetaData->defaultColour() : QColor();
    }
    case SpaceOrderRole:
        return uint(spaces ? spaces->order(id) : SpaceMetaDataSource::UNKNOWN_ORDER);
    default:
        return {};
    }
}

void ZelvoObjectListModel::connectRefreshes()
{
    // The roles are remembered so that setSpaceMetaData can connect a new source later. In a
    // member that never comes here they stay 0, and no space signal is connected.
    m_colourRole = spaceColourRefreshRole();
    m_orderRole = spaceOrderRefreshRole();
    connectSpaceRefreshes();
    const int role = hoverRole();
    // The whole column is refreshed, since the row that lost the pointer changes along with the
    // one that gained it.
    if (role != 0 && m_services.itemUnderMouse)
        connect(m_services.itemUnderMouse, &ItemUnderMouse::changed, this,
                [this, role] { emitDataChangedForRole(role); });
}

void ZelvoObjectListModel::setSpaceMetaData(SpaceMetaDataSource* source)
{
    m_services.spaceMetaData = source;
    connectSpaceRefreshes();
}

void ZelvoObjectListModel::connectSpaceRefreshes()
{
    // Without this the old source would go on refreshing the column, and setting the same source
    // again would refresh it twice. Disconnecting a connection that was never made does nothing.
    disconnect(m_colourRefresh);
    disconnect(m_orderRefresh);
    SpaceMetaDataSource* spaces = m_services.spaceMetaData;
    if (!spaces)
        return;
    if (const int role = m_colourRole)
        m_colourRefresh = connect(spaces, &SpaceMetaDataSource::coloursChanged, this,
                                  [this, role] { emitDataChangedForRole(role); });
    if (const int role = m_orderRole)
        m_orderRefresh = connect(spaces, &SpaceMetaDataSource::orderChanged, this,
                                 [this, role] { emitDataChangedForRole(role); });
}
