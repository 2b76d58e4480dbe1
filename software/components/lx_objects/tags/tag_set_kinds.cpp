/*
 * Gives each kind of tag set its starting values and streams the fields it adds. Constructors run
 * after the TagSet defaults and overwrite some of them; a later read() replaces these with stored
 * values. Each override calls the TagSet version first, so the added fields follow the common
 * form. Opening-times sets also manage their periods, looked up by event id.
 */
#include "tags/tag_set_kinds.h"

#include <algorithm>
#include <utility>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace TagSetKindsDetail {

// Day-or-night sets of streams before this version let their default tag be scheduled
// whatever they stored.
constexpr uint16_t kDayNightStoredSchedulableVersion = 736;

// Fades in hundredths of a second.
constexpr uint32_t kFiveMinuteFade = 30000;
constexpr uint32_t kOneSecondFade = 100;

} // namespace TagSetKindsDetail

OccupancyTagSet::OccupancyTagSet()
{
    // 15 minutes until the return to the default tag, with a fade of 2 seconds.
    timeout = 900;
    fadeTime = 200;
    // Effective for this kind, whose table row defers to the stored flag.
    allowScheduleEdits = false;
}

void OccupancyTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> blinkWarning;
}

void OccupancyTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << blinkWarning;
}

DayNightTagSet::DayNightTagSet()
{
    fadeTime = TagSetKindsDetail::kFiveMinuteFade;
    allowDefaultTagScheduling = true;
}

void DayNightTagSet::read(InStream& in)
{
    TagSet::read(in);
    // Has to follow TagSet::read(), which loads the flag from version 735 on: a 735 stream's value
    // is replaced here, a 736 stream's is kept.
    if (in.version() < TagSetKindsDetail::kDayNightStoredSchedulableVersion)
        allowDefaultTagScheduling = true;
}

TwentyFourHourRhythmTagSet::TwentyFourHourRhythmTagSet()
{
    fadeTime = TagSetKindsDetail::kFiveMinuteFade;
    setClass = 1;
    // The table answers Always for this kind, so allowsScheduling() is true despite this flag.
    allowScheduleEdits = false;
}

TypeOfDayTagSet::TypeOfDayTagSet()
{
    fadeTime = TagSetKindsDetail::kFiveMinuteFade;
}

void TypeOfDayTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> updateTime;
}

void TypeOfDayTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << updateTime;
}

OpeningTimesTagSet::OpeningTimesTagSet()
{
    fadeTime = TagSetKindsDetail::kFiveMinuteFade;
}

void OpeningTimesTagSet::read(InStream& in)
{
    TagSet::read(in);
    readOpenPeriods(in, periods);
}

void OpeningTimesTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    writeOpenPeriods(out, periods);
}

void OpeningTimesTagSet::addPeriod(uint8_t startDay, const QTime& start, uint8_t endDay, const QTime& end)
{
    // The new period has eventId NO_EVENT until the caller sets it. Growing the vector may
    // invalidate pointers obtained from findPeriod().
    periods.emplace_back(startDay, start, endDay, end);
}

const OpenPeriod* OpeningTimesTagSet::findPeriod(uint32_t eventId) const
{
    // Searching for NO_EVENT finds the first period still without an event.
    const auto found = std::find_if(periods.begin(), periods.end(),
                                    [eventId](const OpenPeriod& period) { return period.eventId == eventId; });
    return found != periods.end() ? &*found : nullptr;
}

OpenPeriod* OpeningTimesTagSet::findPeriod(uint32_t eventId)
{
    // Casting const away is valid because this overload runs on a non-const object.
    return const_cast<OpenPeriod*>(std::as_const(*this).findPeriod(eventId));
}

void OpeningTimesTagSet::removePeriod(uint32_t eventId)
{
    // The pointer's distance from data() is the index to erase. Pointers to this period and later
    // ones become invalid.
    if (const OpenPeriod* period = findPeriod(eventId))
        periods.erase(periods.begin() + (period - periods.data()));
}

EmergencyTagSet::EmergencyTagSet()
{
    // In hundredths, unlike exitFadeSeconds: by default 1 second in and 5 seconds out.
    fadeTime = TagSetKindsDetail::kOneSecondFade;
    setClass = 2;
    allowScheduleEdits = false;
}

void EmergencyTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> exitFadeSeconds;
}

void EmergencyTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << exitFadeSeconds;
}

SeasonTagSet::SeasonTagSet()
{
    fadeTime = TagSetKindsDetail::kFiveMinuteFade;
}

void SeasonTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> updateTime;
}

void SeasonTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << updateTime;
}

RotaryDialTagSet::RotaryDialTagSet()
{
    fadeTime = TagSetKindsDetail::kOneSecondFade;
    // With both flags off, neither control panels nor schedules may change the active tag by
    // default.
    allowManualOverride = false;
    allowScheduleEdits = false;
}

void HardwareInputTagSet::read(InStream& in)
{
    TagSet::read(in);
    // Read only to move the stream past the word.
    quint32 dropped = 0;
    in >> dropped;
}

void HardwareInputTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << quint32(0);
}

void CustomTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> description;
}

void CustomTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << description;
}
