#pragma once

#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"
#include "tagging/tagging_data.h"

namespace Tagging {

// What the tagging views of one run share about the objects being tagged: which of them
// are selected, which tag the pointer rests on, and (through its Data) which tags each
// object carries. From these it tells, for every tag and tag set, whether none, some or
// all of the selected objects carry it. Nothing of it is stored.
class DisplayDataCache : public QObject
{
    Q_OBJECT

public:
    // Fills the tag instances from the array's stored objects.
    explicit DisplayDataCache(Archive::ArrayId arrayId, QObject* parent = nullptr);
    ~DisplayDataCache() override;

    Archive::ArrayId arrayId() const { return m_arrayId; }
    Data& data() const { return *m_data; }

    // One bit per object id of the array, sized to its capacity.
    const bitvector& selectedObjects() const { return m_selection; }
    // Announced (with the object's tags) only when the object's bit changes.
    void setObjectSelected(Archive::ObjectId objectId, bool selected);
    bool isObjectSelected(Archive::ObjectId objectId) const;

    Archive::ObjectId hoveredTag() const { return m_hoveredTag; }
    // INVALID_OBJECT (-1) for none; announced only when it changes.
    void setHoveredTag(Archive::ObjectId tagId);
    bool isHoveredTag(Archive::ObjectId tagId) const { return tagId == m_hoveredTag; }
    bool isTaggedWithHoveredTag(Archive::ObjectId objectId) const;
    bool isTagged(Archive::ObjectId objectId, Archive::ObjectId tagId) const;

    // Unchecked when nothing selected carries it (or nothing is selected), partly checked
    // when some selected objects do, checked when all do. A tag set counts as carried by
    // an object that carries any of its tags.
    Qt::CheckState tagStateOfTag(Archive::ObjectId tagId) const;
    Qt::CheckState tagStateOfTagSet(Archive::ObjectId tagSetId) const;

    // The names of the object's tags in ascending id order, joined with ", ".
    QString tagNames(Archive::ObjectId objectId) const;

    // Reads the tags of the objects again, after their owner saw them change.
    void updateObjects(const bitvector& objectIds);

signals:
    void hoveredTagChanged(Archive::ObjectId oldHoveredTag, Archive::ObjectId newHoveredTag);
    void objectSelectionChanged(Archive::ObjectId objectId, bitvector taggedTags);
    void tagsChanged(TagInstance tag);

private:
    Qt::CheckState stateOf(const bitvector& carriers) const;
    static bool testBit(const bitvector& bits, Archive::ObjectId id);

    Archive::ArrayId m_arrayId;
    bitvector m_selection;
    Archive::ObjectId m_hoveredTag = Archive::INVALID_OBJECT;
    std::unique_ptr<Data> m_data;
};

} // namespace Tagging
