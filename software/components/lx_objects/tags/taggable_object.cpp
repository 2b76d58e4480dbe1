#include "tags/taggable_object.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void TaggableObject::read(InStream& in)
{
    in >> tags;
}

void TaggableObject::write(OutStream& out) const
{
    out << tags;
}

void TaggableObject::growToCover(Archive::ObjectId tagId)
{
    if (tagId >= tags.size())
        tags.resize(bitvector::size_type(tagId) + 1);
}

void TaggableObject::setTagged(Archive::ObjectId tagId, bool on)
{
    if (on && tagId != Archive::INVALID_OBJECT) {
        growToCover(tagId);
        tags.set(tagId);
    } else if (tagId < tags.size()) {
        tags.reset(tagId);
    }
}

void TaggableObject::toggleTag(Archive::ObjectId tagId)
{
    if (tagId == Archive::INVALID_OBJECT)
        return;
    growToCover(tagId);
    tags.flip(tagId);
}
