#pragma once

#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

namespace Tagging {

// What the tagging panel and its views share about the objects being tagged: which array
// they belong to, which of them are selected, and which tag the mouse is over. The tags an
// object carries are read from the object itself (a TaggableObject in the current
// database), so they are always those of the last commit.
class DisplayDataCache : public QObject
{
    Q_OBJECT

public:
    explicit DisplayDataCache(Archive::ArrayId arrayId, QObject* parent = nullptr);

    Archive::ArrayId arrayId() const { return m_arrayId; }

    // One bit per object id of the array.
    const bitvector& selectedObjects() const { return m_selectedObjects; }
    void setSelectedObjects(const bitvector& selected);

    Archive::ObjectId hoveredTag() const { return m_hoveredTag; }
    // INVALID_OBJECT (-1) for none; announced only when it changes.
    void setHoveredTag(Archive::ObjectId tagId);

    // 0 when no selected object carries the tag (or nothing is selected), 1 when some do,
    // 2 when all do.
    int tagState(Archive::ObjectId tagId) const;
    // False for a missing object or one that cannot carry tags.
    bool objectHasTag(Archive::ObjectId objectId, Archive::ObjectId tagId) const;

signals:
    void hoveredTagChanged(Archive::ObjectId oldHoveredTag, Archive::ObjectId newHoveredTag);

private:
    Archive::ArrayId m_arrayId;
    bitvector m_selectedObjects;
    Archive::ObjectId m_hoveredTag = Archive::INVALID_OBJECT;
};

} // namespace Tagging
