#pragma once

#include <cstdint>

#include "tags/tag_set.h"

class InStream;
class OutStream;

// The tag-set kind "kVessa Output" of the integration of one edition's brand, registered
// in every edition so that projects holding it load and save anywhere. Its tags are
// never scheduled and never overridden by hand.
class KVessaOutputTagSet
    : public Archive::PersistentClass<KVessaOutputTagSet, 656, "KVessaOutputTagSet", 46, TagSet>
{
public:
    KVessaOutputTagSet();

    // The TagSet form, then `value`.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    Type type() const override { return Type::KVessaOutput; }

    // Kept, copied and streamed for the integration; nothing here reads it.
    uint8_t value = 16;
};
