#pragma once

#include <cstdint>
#include <set>

#include "archive/persistent_class.h"

// The plan items whose visibility mask is switched. Kept with the project at ObjectId 14
// of array 35.
class PlanItemMaskState : public Archive::PersistentClass<PlanItemMaskState, 520, "PlanItemMaskState", 35>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 14;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::set<uint32_t> maskedItems;
};
