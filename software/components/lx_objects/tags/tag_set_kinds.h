#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QTime>

#include <vector>

#include "tags/open_period.h"
#include "tags/tag_set.h"

class InStream;
class OutStream;

// The tag-set kinds that add at most one plain field to the TagSet form. Each starts
// from the TagSet defaults and sets its own; its constant answers come from TagSet's
// table of kinds through type(). Fields of a kind are streamed after the TagSet form.

class OccupancyTagSet : public Archive::PersistentClass<OccupancyTagSet, 501, "OccupancyTagSet", 46, TagSet>
{
public:
    OccupancyTagSet();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    Type type() const override { return Type::Occupancy; }

    // A blink warning is given before the space goes unoccupied.
    bool blinkWarning = true;
};

// Its tag at position 0 is the night tag and that at position 1 the day tag.
class DayNightTagSet : public Archive::PersistentClass<DayNightTagSet, 458, "DayNightTagSet", 46, TagSet>
{
public:
    DayNightTagSet();

    void read(InStream& in) override;
    Type type() const override { return Type::DayNight; }
};

class TwentyFourHourRhythmTagSet
    : public Archive::PersistentClass<TwentyFourHourRhythmTagSet, 463, "TwentyFourHourRhythmTagSet", 46, TagSet>
{
public:
    TwentyFourHourRhythmTagSet();

    Type type() const override { return Type::TwentyFourHourRhythm; }
};

class TypeOfDayTagSet : public Archive::PersistentClass<TypeOfDayTagSet, 506, "TypeOfDayTagSet", 46, TagSet>
{
public:
    TypeOfDayTagSet();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    Type type() const override { return Type::TypeOfDay; }

    // The time of day at which the current tag is updated.
    QTime updateTime{0, 0};
};

// Closed (its first tag, a plain tag and the default) or open (its second tag, a
// ComplexScheduleTag whose generated events are those of the periods).
class OpeningTimesTagSet
    : public Archive::PersistentClass<OpeningTimesTagSet, 512, "OpeningTimesTagSet", 46, TagSet>
{
public:
    OpeningTimesTagSet();

    // The TagSet form, then the periods.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    Type type() const override { return Type::OpeningTimes; }

    // Appends a period that has no generated event yet.
    void addPeriod(uint8_t startDay, const QTime& start, uint8_t endDay, const QTime& end);
    // The first period carried by the event; null when there is none.
    const OpenPeriod* findPeriod(uint32_t eventId) const;
    OpenPeriod* findPeriod(uint32_t eventId);
    // Removes the first period carried by the event; an unknown id changes nothing. The
    // caller deletes the event and takes its id from the "Open" tag.
    void removePeriod(uint32_t eventId);

    std::vector<OpenPeriod> periods;
};

// The set's own fadeTime is the fade into the emergency.
class EmergencyTagSet : public Archive::PersistentClass<EmergencyTagSet, 462, "EmergencyTagSet", 46, TagSet>
{
public:
    EmergencyTagSet();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    Type type() const override { return Type::Emergency; }

    // The fade when leaving the emergency, in seconds.
    uint32_t exitFadeSeconds = 5;
};

class SeasonTagSet : public Archive::PersistentClass<SeasonTagSet, 508, "SeasonTagSet", 46, TagSet>
{
public:
    SeasonTagSet();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    Type type() const override { return Type::Season; }

    // The time of day at which the current tag is updated.
    QTime updateTime{0, 0};
};

class RotaryDialTagSet : public Archive::PersistentClass<RotaryDialTagSet, 503, "RotaryDialTagSet", 46, TagSet>
{
public:
    RotaryDialTagSet();

    Type type() const override { return Type::RotaryDial; }
};

// Found only in projects saved by older versions; the project upgrade deletes every such
// set with its tags before the project can be saved. It starts in the TagSet state.
class HardwareInputTagSet
    : public Archive::PersistentClass<HardwareInputTagSet, 519, "HardwareInputTagSet", 46, TagSet>
{
public:
    HardwareInputTagSet() = default;

    // The TagSet form and one more 32-bit word, which is dropped.
    void read(InStream& in) override;
    // Writes the form it reads (with 0 for the dropped word), so that a set saved
    // before the upgrade removed it still loads.
    void write(OutStream& out) const override;
    Type type() const override { return Type::HardwareInput; }
};

class CustomTagSet : public Archive::PersistentClass<CustomTagSet, 457, "CustomTagSet", 46, TagSet>
{
public:
    CustomTagSet() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    Type type() const override { return Type::Custom; }

    QString description;
};
