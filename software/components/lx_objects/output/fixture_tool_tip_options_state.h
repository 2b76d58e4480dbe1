#pragma once

#include <cstdint>
#include <set>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The options of the fixtures' tool tips, saved with the project as the view state at
// ObjectId 15 of array 35.
class FixtureToolTipOptionsState
    : public Archive::PersistentClass<FixtureToolTipOptionsState, 674, "FixtureToolTipOptionsState", 35>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 15;

    // The switch, then the texts, then the codes.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    bool flag = false;
    // The chosen tool-tip items, by code and by text.
    std::set<uint8_t> itemCodes;
    std::set<QString> textKeys;
};
