#pragma once

#include <cstdint>

#include <QtCore/QMetaType>

// A property value of an IO-module condition or action that is taken at run time from
// the captured variables of the trigger event: which variable, and the type the property
// expects (1 integer, 2 number, 3 IP address, 4 text, 5 boolean; any other code matches
// nothing). A property map entry holding one is a variable placeholder.
struct IoMVariable
{
    static constexpr uint16_t NO_VARIABLE = 0xFFFF;
    // The type codes.
    static constexpr int32_t INTEGER = 1;
    static constexpr int32_t NUMBER = 2;
    static constexpr int32_t IP_ADDRESS = 3;
    static constexpr int32_t TEXT = 4;
    static constexpr int32_t BOOLEAN = 5;

    // Counted from 0; NO_VARIABLE names none.
    uint16_t variableNumber = NO_VARIABLE;
    int32_t typeCode = 0;

    bool operator==(const IoMVariable&) const = default;
};

Q_DECLARE_METATYPE(IoMVariable)
