#pragma once

#include <cstdint>

#include <QtCore/QMetaType>

class QDate;
class QString;

// One daylight-saving transition of a time zone, as the geographic tables give it.
struct DstRule
{
    // In which clock the time of day is given.
    enum TimeReference : uint8_t {
        WallClockTime = 0,
        LocalStandardTime = 1,
        UniversalTime = 2,
    };

    uint8_t month = 0;         // 1-12; 0 = no rule
    uint8_t weekday = 0;       // 0 Sunday ... 6 Saturday
    uint8_t dayOfMonth = 0;    // the first such weekday on or after this day; 0 = the last one of the month
    uint8_t timeReference = WallClockTime;
    uint16_t timeOfDay = 0;    // minutes after midnight

    // The rule in plain words for the location pages, with the default locale's day and
    // month names; empty for no rule.
    static QString describe(const DstRule& rule);

    // The date of the transition in the year; a null date when the rule has none that
    // year (no month, a month or weekday out of range, or a day the month lacks).
    static QDate dateInYear(const DstRule& rule, int32_t year);

    friend bool operator==(const DstRule&, const DstRule&) = default;
};

// The two transitions of a daylight-saving rule: when it begins, then when it ends.
struct DstRules
{
    DstRule start;
    DstRule end;

    friend bool operator==(const DstRules&, const DstRules&) = default;
};

Q_DECLARE_METATYPE(DstRules)
