/*
 * Streams test schedules whose kind and sub-kind bytes decide which fields follow, and the
 * settings that hold two of them. Reader and writer must branch alike, or the fields after a
 * schedule's kind would be misread.
 */
#include "dali/dali_test_settings.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void DaliTestSchedule::read(InStream& in)
{
    // Filling a fresh schedule resets the fields this kind does not carry, and leaves the object
    // unchanged if a read throws. Kind 2 with sub-kind 1, for example, ends with subFirst 1 and
    // subSecond 0.
    DaliTestSchedule schedule;
    in >> schedule.leadA >> schedule.leadB >> schedule.kind;
    switch (schedule.kind) {
    case 0:
        in >> schedule.word;
        break;
    case 1:
        in >> schedule.first >> schedule.second;
        break;
    case 2:
        in >> schedule.first >> schedule.subKind;
        if (schedule.subKind == 0)
            in >> schedule.subFirst >> schedule.subSecond;
        else if (schedule.subKind == 1)
            in >> schedule.subWord;
        break;
    case 3:
        in >> schedule.first >> schedule.word >> schedule.subKind;
        if (schedule.subKind == 0)
            in >> schedule.subFirst;
        else if (schedule.subKind == 1)
            in >> schedule.subFirst >> schedule.subSecond;
        break;
    // An unknown kind is kept as read, so it is written back as the same three values.
    default:
        break;
    }
    *this = schedule;
}

void DaliTestSchedule::write(OutStream& out) const
{
    out << leadA << leadB << kind;
    // Fields outside the kind are dropped: kind 0 with first 7 reads back with first 1, and so
    // compares unequal.
    switch (kind) {
    case 0:
        out << word;
        break;
    case 1:
        out << first << second;
        break;
    case 2:
        out << first << subKind;
        if (subKind == 0)
            out << subFirst << subSecond;
        else if (subKind == 1)
            out << subWord;
        break;
    case 3:
        out << first << word << subKind;
        if (subKind == 0)
            out << subFirst;
        else if (subKind == 1)
            out << subFirst << subSecond;
        break;
    default:
        break;
    }
}

void DaliTestSettings::read(InStream& in)
{
    in >> testSwitchA >> testSwitchB;
    Archive::readFramed(in, scheduleA);
    Archive::readFramed(in, scheduleB);
}

void DaliTestSettings::write(OutStream& out) const
{
    out << testSwitchA << testSwitchB;
    Archive::writeFramed(out, scheduleA);
    Archive::writeFramed(out, scheduleB);
}
