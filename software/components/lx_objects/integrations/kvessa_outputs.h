#pragma once

#include <cstdint>
#include <vector>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The outputs of the kVessa lighting system of one edition's brand, each with what it
// drives. Registered in every edition so that projects holding it load and save
// anywhere; it is created only by the type registry when a stream holds it.
class KVessaOutputs : public Archive::PersistentClass<KVessaOutputs, 650, "KVessaOutputs", 0>
{
public:
    // Nothing in the program creates it, but a project keeps at most one, here.
    static constexpr Archive::ObjectId OBJECT_ID = 20;
    // The fixed table of older streams.
    static constexpr unsigned LEGACY_OUTPUT_COUNT = 16;

    struct OutputTarget : Archive::PersistentValue<651, "KVessaOutputs">
    {
        void read(InStream& in);
        void write(OutStream& out) const;
        bool operator==(const OutputTarget&) const = default;

        // The target kind of an output that drives nothing.
        static constexpr uint8_t NO_TARGET = 0;

        uint8_t targetKind = NO_TARGET;
        // ObjectId of the target; -1 for none.
        int32_t targetId = -1;
    };

    struct Output
    {
        bool operator==(const Output&) const = default;

        uint8_t outputNumber = 0;
        OutputTarget target;
    };

    KVessaOutputs() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // In output order.
    std::vector<Output> outputs;

private:
    void readLegacyTable(InStream& in);
};
