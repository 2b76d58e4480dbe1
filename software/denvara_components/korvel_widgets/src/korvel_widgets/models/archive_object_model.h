#pragma once

#include <functional>
#include <vector>

#include <QAbstractListModel>
#include <QEvent>
#include <QVariant>

#include <boost/dynamic_bitset.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include "archive/archive_ids.h"
#include "archive/array_change.h"
#include "archive/object_ptr.h"
#include "stream/bitvector.h"

namespace Archive {
class ArrayChangeSignal;
}

// Item role of the object id in every archive object list model.
constexpr int ObjectIdRole = Qt::UserRole + 1;

// Base of the list models whose rows are the objects of one array: each row caches the
// object's id, display name and read handle; derived models fill the rows and hand each
// commit's change signal to applyArrayChange.
class ArchiveObjectModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct ObjectEntry
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        QString name;
        Archive::ConstObjectPtr<Archive::ObjectBase> object;
    };

    using NameFunction = std::function<QString(Archive::ObjectId)>;
    using RelevanceTest = std::function<bool(const Archive::ConstObjectPtr<Archive::ObjectBase>& oldObject,
                                             const Archive::ConstObjectPtr<Archive::ObjectBase>& newObject)>;

    explicit ArchiveObjectModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // -1 when the object has no row.
    int rowOfObject(Archive::ObjectId id) const;
    // The object's index in `model`, following any chain of proxy models down to an
    // ArchiveObjectModel; invalid when it is not shown.
    static QModelIndex indexForObject(const QAbstractItemModel* model, Archive::ObjectId id);

    // Within one model reset, empties the rows.
    void rebuild();

    const ObjectEntry* entryAt(int row) const;

protected:
    // Brings the rows in step with one commit of the array: renames and announces
    // modified rows, removes deleted ones in blocks, appends new ones.
    void applyArrayChange(const Archive::ArrayChangeSignal& change, const NameFunction& nameOf,
                          const RelevanceTest& isRelevant = RelevanceTest());
    // The same steps for the typed changes of one commit, in the order of its lists:
    // every listed modified object is renamed and announced over all columns, the rows of
    // removed objects go in blocks, added objects not listed yet are appended.
    template <class T>
    void applyTypedChange(const Archive::ArrayChange<T>& change, const NameFunction& nameOf)
    {
        auto& byId = m_entries.template get<ById>();
        for (const auto& pair : change.changed) {
            // A named reference, not a structured binding: lambdas may capture only the former
            // in the compilers we support.
            const auto& after = pair.second;
            const Archive::ObjectId id = after.objectId();
            const auto found = byId.find(id);
            if (found == byId.end())
                continue;
            const int row = int(m_entries.template project<0>(found) - m_entries.begin());
            byId.modify(found, [&](ObjectEntry& entry) {
                entry.name = nameOf(id);
                entry.object = after;
            });
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {});
        }
        if (!change.removed.empty()) {
            boost::dynamic_bitset<> rows(m_entries.size());
            for (const auto& removed : change.removed) {
                const int row = rowOfObject(removed.objectId());
                if (row >= 0)
                    rows.set(size_t(row));
            }
            removeRowBlocks(rows);
        }
        if (change.added.empty())
            return;
        std::vector<ObjectEntry> created;
        created.reserve(change.added.size());
        for (const auto& added : change.added)
            created.push_back({added.objectId(), nameOf(added.objectId()), added});
        insertObjects(created);
    }
    // Appends the entries not present yet as one block of rows.
    void insertObjects(const std::vector<ObjectEntry>& entries);
    // Adds entries without announcing them: for use inside a model reset.
    void appendEntry(ObjectEntry entry);
    void clearEntries();
    // Replaces the cached display text of a row without announcing it; false outside the
    // rows or when the text stays the same.
    bool setEntryName(int row, const QString& name);

private:
    // Removes the set rows, in blocks of adjacent rows (not the item-model removeRows).
    void removeRowBlocks(const boost::dynamic_bitset<>& rows);

    struct ById
    {
    };
    using Entries = boost::multi_index_container<
        ObjectEntry,
        boost::multi_index::indexed_by<boost::multi_index::random_access<>,
                                       boost::multi_index::ordered_unique<
                                           boost::multi_index::tag<ById>,
                                           boost::multi_index::member<ObjectEntry, Archive::ObjectId, &ObjectEntry::id>>>>;
    Entries m_entries;
};

// The event with which commands tell the user interface which objects they touched.
class ArchiveObjectEvent : public QEvent
{
public:
    ArchiveObjectEvent(QEvent::Type type, Archive::ArrayId arrayId, Archive::ObjectId objectId);
    // Several objects of the array at once.
    ArchiveObjectEvent(QEvent::Type type, Archive::ArrayId arrayId, const bitvector& objectIds);

    QVariant data;
    Archive::ArrayId arrayId;
    boost::dynamic_bitset<> objectIds;
};
