#pragma once

#include <bitset>
#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// One DALI group of a bus: its name and which short addresses belong to it.
struct DaliGroup : Archive::PersistentValue<132, "DaliGroup">
{
    static constexpr int SHORT_ADDRESS_COUNT = 64;

    // The name, then the members as a 64-bit bit set; framed by the caller.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DaliGroup&) const = default;

    // Empty when the user has not named the group.
    QString name;
    // Bit n: the device at short address n is a member.
    std::bitset<SHORT_ADDRESS_COUNT> members;
};
