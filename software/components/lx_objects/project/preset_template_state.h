#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <QtCore/QUuid>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The number shown for each preset template, by the template's uuid. The project singleton
// at ObjectId 18 of array 0.
class PresetTemplateState : public Archive::PersistentClass<PresetTemplateState, 502, "PresetTemplateState", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 18;

    // A map of uuid to uint16 number; reading replaces what the map held, and a uuid read
    // twice keeps the number read last.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The number after the largest one stored; 0 when none is stored. Numbers are 16 bits
    // wide: when 65535 is taken there is no number after it, and rather than wrap round
    // onto numbers in use this gives none.
    std::optional<uint16_t> nextTemplateNumber() const;

    std::map<QUuid, uint16_t> templateNumbers;
};
