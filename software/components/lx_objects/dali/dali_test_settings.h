#pragma once

#include <cstdint>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// When the emergency ballasts of a DALI bus run one kind of test. The controller that
// runs the tests gives the values their meaning; the project only keeps and streams
// them. Which payload values a schedule carries depends on its kind:
//
//   kind 0: word
//   kind 1: first, second
//   kind 2: first, subKind; subKind 0: subFirst, subSecond; subKind 1: subWord
//   kind 3: first, word, subKind; subKind 0: subFirst; subKind 1: subFirst, subSecond
//
// A kind above 3 has no payload; a sub-kind other than 0 and 1 has nothing after it.
struct DaliTestSchedule : Archive::PersistentValue<188, "DaliTestSchedule">
{
    // The fields inside the schedule's frame. Payload values the kind does not carry
    // read as a new schedule holds them.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DaliTestSchedule&) const = default;

    uint8_t leadA = 0;
    uint8_t leadB = 0;
    uint8_t kind = 2;

    uint8_t first = 1;
    uint8_t second = 0;
    uint16_t word = 0;
    uint8_t subKind = 0;
    uint8_t subFirst = 1;
    uint8_t subSecond = 0;
    uint32_t subWord = 0;
};

// The emergency-test settings of the whole project or of one DALI interface.
struct DaliTestSettings : Archive::PersistentValue<206, "DaliTestSettings">
{
    // Both switches, then both schedules each framed by its type number; the settings'
    // own frame is the holder's.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DaliTestSettings&) const = default;

    bool testSwitchA = false;
    bool testSwitchB = false;
    DaliTestSchedule scheduleA;
    DaliTestSchedule scheduleB;
};
