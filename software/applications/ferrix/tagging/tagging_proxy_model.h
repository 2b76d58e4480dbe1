#pragma once

#include <QtCore/QIdentityProxyModel>

#include "archive/archive_ids.h"

namespace Tagging {

class DisplayDataCache;

// The roles the tagging proxy model adds to its source model's, read by the delegate.
enum ProxyRole
{
    // The item's array id as an unsigned number: 46 a tag set, 47 a tag, else an object.
    ArrayIdRole = 512,
    // A tag: it is the hovered tag; an object: it carries the hovered tag.
    HoverRole = 513,
    // A Qt::CheckState: none, some or all of the selected objects carry the tag or set;
    // for an object, whether it is selected.
    TagStateRole = 514,
    // An object's tag names, joined with ", ".
    TagNamesRole = 515,
};

} // namespace Tagging

// Passes its source through and adds what the tagging cards paint: the row's array, its
// hover mark, its none/some/all state and an object's tag names, all answered by the
// cache from the row's array and object id.
class TaggingProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // The cache outlives the model.
    TaggingProxyModel(Tagging::DisplayDataCache* cache, int arrayIdRole, int objectIdRole, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The two source roles read as object ids; INVALID_OBJECT when the value is invalid.
    Archive::ObjectId arrayIdOf(const QModelIndex& index) const;
    Archive::ObjectId objectIdOf(const QModelIndex& index) const;

    Tagging::DisplayDataCache* displayDataCache() const { return m_cache; }

private:
    Tagging::DisplayDataCache* m_cache;
    int m_arrayIdRole;
    int m_objectIdRole;
};
