#pragma once

#include "archive/persistent_class.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

// The base of every project object that can carry tags: one bit per tag object id
// (array 47). Derived classes stream their own fields after (or, in older streams,
// around) the tags, so `tags` is open to their readers.
class TaggableObject : public Archive::PersistentClass<TaggableObject, 673, "TaggableObject">
{
public:
    TaggableObject() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // With on true, sets the tag's bit, growing the vector to reach it; otherwise clears
    // it. A bit beyond the vector's end is already clear and stays untouched, and
    // INVALID_OBJECT never sets anything.
    void setTagged(Archive::ObjectId tagId, bool on);
    // Sets the bit when clear and clears it when set, growing the vector as needed;
    // INVALID_OBJECT is ignored.
    void toggleTag(Archive::ObjectId tagId);

    bitvector tags;

private:
    void growToCover(Archive::ObjectId tagId);
};
