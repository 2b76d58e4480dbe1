#pragma once

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/composite_key.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <QtCore/QMetaType>
#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

class TaggableObject;

// One object carrying one tag.
struct TagInstance
{
    Archive::ObjectId objectId = Archive::INVALID_OBJECT;
    Archive::ObjectId tagId = Archive::INVALID_OBJECT;

    friend bool operator==(const TagInstance& a, const TagInstance& b)
    {
        return a.objectId == b.objectId && a.tagId == b.tagId;
    }
};
Q_DECLARE_METATYPE(TagInstance)

namespace Tagging {

// Which objects of one array carry which tags, as the last read saw them, so that the
// tagging views can ask "who carries tag t" and "what does object o carry" on every paint
// without reading the archive. Filled once from the stored objects; afterwards only the
// objects its owner reports as changed are read again.
class Data : public QObject
{
    Q_OBJECT

public:
    struct ByPair
    {};
    struct ByTag
    {};
    struct ByObject
    {};

    using Instances = boost::multi_index_container<
        TagInstance,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<>,
            boost::multi_index::ordered_unique<
                boost::multi_index::tag<ByPair>,
                boost::multi_index::composite_key<
                    TagInstance, boost::multi_index::member<TagInstance, Archive::ObjectId, &TagInstance::objectId>,
                    boost::multi_index::member<TagInstance, Archive::ObjectId, &TagInstance::tagId>>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByTag>,
                boost::multi_index::member<TagInstance, Archive::ObjectId, &TagInstance::tagId>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByObject>,
                boost::multi_index::member<TagInstance, Archive::ObjectId, &TagInstance::objectId>>>>;

    // The tag array's capacity: every tag id fits a vector of this size.
    static constexpr size_t TAG_CAPACITY = 800;

    explicit Data(Archive::ArrayId arrayId, QObject* parent = nullptr);

    Archive::ArrayId arrayId() const { return m_arrayId; }
    const Instances& instances() const { return m_instances; }

    // Brings the object's pairs in line with the tags it carries now.
    void update(const TaggableObject& object);
    // Reads each object of the vector again; ids that name no taggable object are skipped.
    void updateObjects(const bitvector& objectIds);

    // Sized to the array's capacity.
    bitvector objectsWithTag(Archive::ObjectId tagId) const;
    // The objects carrying any tag of the set; empty (of that size) for a missing set.
    bitvector objectsWithTagSet(Archive::ObjectId tagSetId) const;
    // TAG_CAPACITY bits.
    bitvector tagsOf(Archive::ObjectId objectId) const;

    size_t objectCapacity() const { return m_capacity; }

signals:
    void tagAdded(TagInstance tag);
    void tagRemoved(TagInstance tag);

private:
    void add(Archive::ObjectId objectId, const bitvector& tags);

    Archive::ArrayId m_arrayId;
    size_t m_capacity = 0;
    Instances m_instances;
};

} // namespace Tagging
