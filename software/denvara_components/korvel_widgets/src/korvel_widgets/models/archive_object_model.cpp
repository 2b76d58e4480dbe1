/*
 * Presents named archive objects as a one-column Qt list model. The entries sit in one container
 * reached both by row and by object id, so a change reported by id can be turned into a row for
 * the views. applyArrayChange drives the updates: it edits changed entries in place, then removes
 * deleted rows in blocks and finally appends new objects. The small entry helpers change the data
 * without notifying views, which leaves the model signals to their callers.
 */
#include "korvel_widgets/models/archive_object_model.h"

#include <QAbstractProxyModel>

#include "archive/change_signal.h"
#include "korvel_widgets/models/model_rows.h"

ArchiveObjectModel::ArchiveObjectModel(QObject* parent) : QAbstractListModel(parent) {}

int ArchiveObjectModel::rowCount(const QModelIndex& parent) const
{
    // A list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ArchiveObjectModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

// The pointer refers into the container, so do not keep it across a removal or insertion.
const ArchiveObjectModel::ObjectEntry* ArchiveObjectModel::entryAt(int row) const
{
    if (row < 0 || size_t(row) >= m_entries.size())
        return nullptr;
    return &m_entries[size_t(row)];
}

QVariant ArchiveObjectModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return {};
    const ObjectEntry* entry = entryAt(index.row());
    if (!entry)
        return {};
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? QVariant(entry->name) : QVariant();
    if (role == ObjectIdRole)
        return QVariant::fromValue(uint(entry->id));
    return {};
}

QVariant ArchiveObjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Name");
    return {};
}

QHash<int, QByteArray> ArchiveObjectModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ObjectIdRole, QByteArrayLiteral("objectId"));
    return names;
}

// Finds the entry by id, then projects that position onto the row order; its distance from the
// beginning is the row. Returns -1 for an unknown id.
int ArchiveObjectModel::rowOfObject(Archive::ObjectId id) const
{
    const auto& byId = m_entries.get<ById>();
    const auto found = byId.find(id);
    if (found == byId.end())
        return -1;
    return int(m_entries.project<0>(found) - m_entries.begin());
}

// Unwinds a chain of proxies recursively down to the object model, then maps the index back up one
// proxy at a time. The result is invalid if the id is unknown, a proxy filters the row out, or the
// chain ends in null or another kind of model.
QModelIndex ArchiveObjectModel::indexForObject(const QAbstractItemModel* model, Archive::ObjectId id)
{
    if (const auto* objects = qobject_cast<const ArchiveObjectModel*>(model)) {
        const int row = objects->rowOfObject(id);
        return row < 0 ? QModelIndex() : objects->index(row, 0);
    }
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        const QModelIndex source = indexForObject(proxy->sourceModel(), id);
        return source.isValid() ? proxy->mapFromSource(source) : QModelIndex();
    }
    return {};
}

// Leaves the model empty; nothing is loaded here.
void ArchiveObjectModel::rebuild()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

// Emits no row signals, so call it inside a model reset or a matching row insertion.
void ArchiveObjectModel::appendEntry(ObjectEntry entry)
{
    m_entries.push_back(std::move(entry));
}

void ArchiveObjectModel::clearEntries()
{
    m_entries.clear();
}

// Returns true only if the name really changed. No dataChanged is emitted, so the caller has to
// announce the change.
bool ArchiveObjectModel::setEntryName(int row, const QString& name)
{
    if (row < 0 || size_t(row) >= m_entries.size() || m_entries[size_t(row)].name == name)
        return false;
    // The container's elements are read-only through its iterators, hence modify.
    m_entries.modify(m_entries.begin() + row, [&](ObjectEntry& entry) { entry.name = name; });
    return true;
}

void ArchiveObjectModel::applyArrayChange(const Archive::ArrayChangeSignal& change, const NameFunction& nameOf,
                                          const RelevanceTest& isRelevant)
{
    std::vector<ObjectEntry> created;
    // One bit per present row. Removals are only marked during the loop, so row numbers stay valid
    // for the remaining changes and the emitted signals.
    boost::dynamic_bitset<> removed(m_entries.size());
    auto& byId = m_entries.get<ById>();
    for (const Archive::ArrayObjectChange& object : change.changeSet()) {
        // No old object means a creation, unless the new one is missing too, in which case nothing
        // happened to the list.
        if (!object.oldObject.hasObject()) {
            if (object.newObject.hasObject())
                created.push_back({object.objectId, nameOf(object.objectId), object.newObject});
            continue;
        }
        const auto found = byId.find(object.objectId);
        // Changes to objects this list does not hold are ignored.
        if (found == byId.end())
            continue;
        const int row = int(m_entries.project<0>(found) - m_entries.begin());
        if (!object.newObject.hasObject()) {
            removed.set(size_t(row));
            continue;
        }
        // The id stays the same, so the entry keeps its place in the lookup and its row.
        byId.modify(found, [&](ObjectEntry& entry) {
            entry.name = nameOf(object.objectId);
            entry.object = object.newObject;
        });
        // Without a relevance test each update is announced. The entry is already updated when the
        // test says no; only the signal is left out. The empty role list means that any role may
        // have changed.
        if (!isRelevant || isRelevant(object.oldObject, object.newObject))
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {});
    }
    // Removal comes first, so that an id both deleted and created in one change set is no longer
    // present when insertObjects checks for it.
    removeRowBlocks(removed);
    insertObjects(created);
}

void ArchiveObjectModel::removeRowBlocks(const boost::dynamic_bitset<>& rows)
{
    Korvel::removeModelRows(rows, [this](uint32_t first, uint32_t last) {
        beginRemoveRows(QModelIndex(), int(first), int(last));
        // The last row is inclusive, hence the + 1: rows 3 to 5 erase the range from 3 up to but
        // excluding 6.
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
        endRemoveRows();
    });
}

// Skips ids already listed and repeats within the input, of which the first wins. The rows are
// counted beforehand because beginInsertRows needs the exact range: two fresh entries after five
// existing ones become rows 5 and 6.
void ArchiveObjectModel::insertObjects(const std::vector<ObjectEntry>& entries)
{
    std::vector<const ObjectEntry*> fresh;
    const auto& byId = m_entries.get<ById>();
    for (const ObjectEntry& entry : entries) {
        if (byId.count(entry.id) == 0
            && std::none_of(fresh.begin(), fresh.end(), [&](const ObjectEntry* e) { return e->id == entry.id; }))
            fresh.push_back(&entry);
    }
    // With nothing to insert, the range would end before it starts.
    if (fresh.empty())
        return;
    const int first = int(m_entries.size());
    beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
    for (const ObjectEntry* entry : fresh)
        m_entries.push_back(*entry);
    endInsertRows();
}

ArchiveObjectEvent::ArchiveObjectEvent(QEvent::Type type, Archive::ArrayId arrayId, Archive::ObjectId objectId)
    : QEvent(type)
    , arrayId(arrayId)
{
    // No object (INVALID_OBJECT) leaves the set empty rather than four billion bits long.
    if (objectId != Archive::INVALID_OBJECT) {
        // The set is indexed by object id, so id 7 needs eight bits.
        objectIds.resize(size_t(objectId) + 1);
        objectIds.set(objectId);
    }
}

ArchiveObjectEvent::ArchiveObjectEvent(QEvent::Type type, Archive::ArrayId arrayId, const bitvector& ids)
    : QEvent(type)
    , arrayId(arrayId)
    , objectIds(ids.size())
{
    // Visits just the set bits, ending when find_next reports npos; an empty set skips the loop.
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
        objectIds.set(id);
}
