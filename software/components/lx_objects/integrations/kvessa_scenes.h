#pragma once

#include <cstdint>
#include <map>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The scene numbers of the kVessa integration of one edition's brand, by id. Like
// KVessaOutputs it is registered in every edition and created only by the type registry.
class KVessaScenes : public Archive::PersistentClass<KVessaScenes, 655, "KVessaScenes", 0>
{
public:
    // Nothing in the program creates it, but a project keeps at most one, here.
    static constexpr Archive::ObjectId OBJECT_ID = 22;

    KVessaScenes() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::map<uint32_t, uint8_t> sceneNumbers;
};
