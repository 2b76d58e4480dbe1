/*
 * Fixes the numbers that theme QML works with and declares the conversions from the engine's
 * values. Several conversions, here and for schedules, test a range by its first and last
 * enumerator and then cast or add an offset. Inserting or reordering enumerators therefore changes
 * their results, even where the code still compiles.
 */
#pragma once

#include <QtCore/QFlags>
#include <QtCore/QObject>

#include "stations/touch_types.h"

// The enumerations a theme's QML sees through the module "Touch" 1.0. Their values differ
// from the engine's own (0 is "none" here), so the wrappers convert on the way out.
namespace Touch::V1 {
// Gives the namespace a meta-object, which the Q_ENUM_NS and Q_FLAG_NS lines below need to
// register their enumerations.
Q_NAMESPACE

enum class Orientation
{
    Unspecified = 0,
    Landscape = 1,
    Portrait = 2,
};
Q_ENUM_NS(Orientation)

enum class GraphicsQuality
{
    Unspecified = 0,
    Low = 1,
    High = 2,
};
Q_ENUM_NS(GraphicsQuality)

enum class PageTemplateType
{
    Invalid = 0,
    SceneRecall = 1,
    IntensityMaster = 2,
    IntensityOverride = 3,
    ColourTemperatureOverride = 4,
    ColourOverride = 5,
    // The project templates start here; toV1PageTemplateType() counts up from this value, so the
    // ones after it must stay in the engine's order.
    Tags = 6,
    Schedule = 7,
    Spaces = 8,
    Welcome = 9,
    Groups = 10,
};
Q_ENUM_NS(PageTemplateType)

enum PageTemplateOption
{
    FirstOption = 1,
    SecondOption = 2,
    // The names from here on are aliases of the two bits above. What a bit means depends on the
    // page template: 2 is the off scene for scene recall but the master for intensity.
    SceneRecallShowIntensityMaster = 1,
    SceneRecallShowOffScene = 2,
    IntensityMasterIncludeChildSpaces = 1,
    IntensityMasterAlwaysShowMaster = 2,
    IntensityOverrideIncludeChildSpaces = 1,
    IntensityOverrideAlwaysShowMaster = 2,
    ColourOverrideIncludeChildSpaces = 1,
    ColourOverrideAlwaysShowMaster = 2,
    TunableWhiteOverrideIncludeChildSpaces = 1,
    TunableWhiteOverrideAlwaysShowMaster = 2,
};
Q_DECLARE_FLAGS(PageTemplateOptionFlags, PageTemplateOption)
Q_FLAG_NS(PageTemplateOptionFlags)

enum class SceneState
{
    Invalid = 0,
    Inactive = 1,
    Active = 2,
    Modified = 3,
    Overridden = 4,
    Disabled = 5,
};
Q_ENUM_NS(SceneState)

enum class TimeType
{
    // There is no "none" here, so 0 is a real choice, as it is in AstroType and RecurrenceEndType.
    Time = 0,
    Astronomical = 1,
};
Q_ENUM_NS(TimeType)

enum class AstroType
{
    NauticalDawn = 0,
    CivilDawn = 1,
    Sunrise = 2,
    Sunset = 3,
    CivilDusk = 4,
    NauticalDusk = 5,
};
Q_ENUM_NS(AstroType)

enum class EventEndType
{
    Invalid = 0,
    Duration = 1,
    DateTime = 2,
    AstronomicalEvent = 3,
};
Q_ENUM_NS(EventEndType)

enum class RecurrenceType
{
    None = 0,
    Daily = 1,
    Weekly = 2,
    MonthlyOnWeekDay = 3,
    MonthlyOnDate = 4,
    Yearly = 5,
    YearlyOnDateOfMonths = 6,
    YearlyOnWeekDaysOfMonths = 7,
};
Q_ENUM_NS(RecurrenceType)

enum class DayFlag
{
    None = 0,
    // Days are indexes, not bits: they cannot be combined with |, and dayFlagFromQml() turns one
    // into an engine flag.
    Mon = 1,
    Tue = 2,
    Wed = 3,
    Thu = 4,
    Fri = 5,
    Sat = 6,
    Sun = 7,
};
Q_ENUM_NS(DayFlag)

enum class WeekFlag
{
    Invalid = 0,
    First = 1,
    Second = 2,
    Third = 3,
    Fourth = 4,
    // Also the upper limit that the week conversions accept.
    Last = 5,
};
Q_ENUM_NS(WeekFlag)

enum class RecurrenceEndType
{
    Date = 0,
    Count = 1,
    Forever = 2,
};
Q_ENUM_NS(RecurrenceEndType)

enum class WelcomePageZoneMode
{
    Nothing = 0,
    Text = 1,
    TextAndTime = 2,
    Image = 3,
    ScenesPanel = 4,
    TagsPanel = 5,
};
Q_ENUM_NS(WelcomePageZoneMode)

// From the engine's values; anything unknown becomes the 0 of the QML enumeration.
PageTemplateType toV1PageTemplateType(int pageTemplate);
SceneState toV1SceneState(int state);
WelcomePageZoneMode toV1WelcomePageZoneMode(int mode);
PageTemplateOptionFlags toV1PageTemplateOptionFlags(Touch::PageTemplateOptionFlags flags);
Orientation toV1Orientation(int orientation);
GraphicsQuality toV1GraphicsQuality(int quality);

// Makes the enumerations known to Qt by name. Idempotent.
void registerV1Types();

} // namespace Touch::V1

// Makes | on two options give PageTemplateOptionFlags; the built-in operator would give a plain
// int.
Q_DECLARE_OPERATORS_FOR_FLAGS(Touch::V1::PageTemplateOptionFlags)
