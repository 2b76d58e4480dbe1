/*
 * Checks the path an event's values take between a theme and the edit model. The ScheduleValues
 * tests cover the free conversion functions at the bottom, in both directions and with values out
 * of range. The QmlEventPropertyModel tests then put that presenter on top of an EventEditModel,
 * writing on one side and reading on the other, and follow the change signals back up. An edit has
 * to be started before writes take effect, which EditedEvent does and the last of those tests
 * leaves out. The final test reads the pick lists that supply the values and their texts.
 */
#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtTest/QSignalSpy>

#include "models/event_edit_model.h"
#include "v1/qml_edit_event_models_and_constants.h"
#include "v1/qml_event_property_model.h"
#include "v1/schedule_values.h"

namespace touch_engine_test {

namespace {

using std::chrono::minutes;
using namespace Touch::V1;

// The size is given apart from the positions because the tests need sets both shorter and longer
// than the ones the converters return. bits(10, {0, 3, 9}), for instance, has ten positions of
// which three are set.
bitvector bits(std::size_t size, std::initializer_list<std::size_t> set)
{
    bitvector result(size);
    for (std::size_t bit : set)
        result.set(bit);
    return result;
}

// A new event being edited, presented as a theme sees it.
struct EditedEvent
{
    // Both members exist by the time this body runs, so the presenter is already attached when the
    // edit starts. Without startNew() the setters used in the tests would have no effect.
    EditedEvent() { model.startNew(); }

    // Must stay declared before properties: members are built in this order and destroyed in
    // reverse, so the presenter never outlives the model it points to.
    Touch::EventEditModel model;
    QmlEventPropertyModel properties{&model};
};

} // namespace

TEST(ScheduleValues, EnumerationsConvertBothWays)
{
    struct TimeCase
    {
        // Plain numbers, so that a row can hold a value without an enumerator. The way back has
        // its own field because not every row makes a round trip: 5 is written as 255, and 255
        // reads back as Time.
        int qml;
        int model;
        TimeType back;
    };
    for (const TimeCase& c : {TimeCase{0, 0, TimeType::Time}, TimeCase{1, 1, TimeType::Astronomical},
                              TimeCase{5, 255, TimeType::Time}}) {
        SCOPED_TRACE(c.qml);
        EXPECT_EQ(int(timeTypeFromQml(TimeType(c.qml))), c.model);
        EXPECT_EQ(timeTypeToQml(Scheduling::TimeType(c.model)), c.back);
    }

    // The six events carry the same numbers on both sides.
    for (int value = 0; value <= 5; ++value) {
        EXPECT_EQ(astroTypeFromQml(AstroType(value)), Scheduling::AstroType(value));
        EXPECT_EQ(astroTypeToQml(Scheduling::AstroType(value)), AstroType(value));
    }
    // The theme's enumeration has no counterpart for None, so reading gives Sunrise. In the other
    // direction a number outside 0 to 5 yields no value at all, which lets a setter tell a refused
    // write from a real event.
    EXPECT_EQ(astroTypeToQml(Scheduling::AstroType::None), AstroType::Sunrise);
    EXPECT_EQ(astroTypeFromQml(AstroType(6)), std::nullopt);
    EXPECT_EQ(astroTypeFromQml(AstroType(-1)), std::nullopt);

    struct EndCase
    {
        EventEndType qml;
        Scheduling::EventEndType model;
    };
    // Writing direction, with a fallback at each end: Invalid is stored as Duration, and the
    // unknown 9 as AstronomicalEvent.
    for (const EndCase& c : {EndCase{EventEndType::Invalid, Scheduling::EventEndType::Duration},
                             EndCase{EventEndType::Duration, Scheduling::EventEndType::Duration},
                             EndCase{EventEndType::DateTime, Scheduling::EventEndType::DateAndTime},
                             EndCase{EventEndType::AstronomicalEvent, Scheduling::EventEndType::AstronomicalEvent},
                             EndCase{EventEndType(9), Scheduling::EventEndType::AstronomicalEvent}})
        EXPECT_EQ(eventEndTypeFromQml(c.qml), c.model) << int(c.qml);
    // Reading direction, kept as a separate table because the mapping is not symmetric: Auto and
    // the unknown 7 read as Invalid, yet writing Invalid gives Duration.
    for (const EndCase& c : {EndCase{EventEndType::Duration, Scheduling::EventEndType::Duration},
                             EndCase{EventEndType::DateTime, Scheduling::EventEndType::DateAndTime},
                             EndCase{EventEndType::AstronomicalEvent, Scheduling::EventEndType::AstronomicalEvent},
                             EndCase{EventEndType::Invalid, Scheduling::EventEndType::Auto},
                             EndCase{EventEndType::Invalid, Scheduling::EventEndType(7)}})
        EXPECT_EQ(eventEndTypeToQml(c.model), c.qml) << int(c.model);

    for (int value = 0; value <= 7; ++value) {
        EXPECT_EQ(recurrenceTypeFromQml(RecurrenceType(value)), Scheduling::RecurrenceType(value));
        EXPECT_EQ(recurrenceTypeToQml(Scheduling::RecurrenceType(value)), RecurrenceType(value));
    }
    // Unknown numbers do not fail but fall back, to Once when writing and to None when reading.
    EXPECT_EQ(recurrenceTypeFromQml(RecurrenceType(8)), Scheduling::RecurrenceType::Once);
    EXPECT_EQ(recurrenceTypeFromQml(RecurrenceType(-2)), Scheduling::RecurrenceType::Once);
    EXPECT_EQ(recurrenceTypeToQml(Scheduling::RecurrenceType(200)), RecurrenceType::None);

    struct RecurrenceEndCase
    {
        RecurrenceEndType qml;
        Scheduling::RecurrenceEndType model;
    };
    for (const RecurrenceEndCase& c :
         {RecurrenceEndCase{RecurrenceEndType::Date, Scheduling::RecurrenceEndType::Date},
          RecurrenceEndCase{RecurrenceEndType::Count, Scheduling::RecurrenceEndType::NumberOfTimes},
          RecurrenceEndCase{RecurrenceEndType::Forever, Scheduling::RecurrenceEndType::RecurForever}}) {
        EXPECT_EQ(recurrenceEndTypeFromQml(c.qml), c.model);
        EXPECT_EQ(recurrenceEndTypeToQml(c.model), c.qml);
    }
    // An unknown end falls back to recurring forever in both directions.
    EXPECT_EQ(recurrenceEndTypeFromQml(RecurrenceEndType(7)), Scheduling::RecurrenceEndType::RecurForever);
    EXPECT_EQ(recurrenceEndTypeToQml(Scheduling::RecurrenceEndType(9)), RecurrenceEndType::Forever);
}

TEST(ScheduleValues, DayAndWeekIndexesAreTheirFlagsBits)
{
    struct Case
    {
        int index;
        int dayFlag;
        int weekFlag;
    };
    // Indexes count from 1, and index n stands for bit n - 1: day 7 is 1 << 6 = 0x40, week 5 is 1
    // << 4 = 16. There are seven days but five weeks, so 6 and 7 have a day flag and no week flag.
    // Indexes outside the range, such as 0, 8 and -1, give 0.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0x01, 1}, Case{2, 0x02, 2}, Case{3, 0x04, 4}, Case{4, 0x08, 8},
                          Case{5, 0x10, 16}, Case{6, 0x20, 0}, Case{7, 0x40, 0}, Case{8, 0, 0}, Case{-1, 0, 0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(dayFlagFromQml(c.index), c.dayFlag);
        EXPECT_EQ(weekFlagFromQml(c.index), c.weekFlag);
        // The way back is checked only for a real flag, since 0 comes from several indexes and
        // could not return to each of them.
        if (c.dayFlag) {
            EXPECT_EQ(dayIndexToQml(Scheduling::DayFlags(c.dayFlag)), c.index);
        }
        if (c.weekFlag) {
            EXPECT_EQ(weekIndexToQml(Scheduling::WeekFlags(c.weekFlag)), c.index);
        }
    }
    EXPECT_EQ(dayIndexToQml(0), 0);
    // One index cannot express two days, so a combination reads as 0, the same as no day.
    EXPECT_EQ(dayIndexToQml(Scheduling::Monday | Scheduling::Sunday), 0);
    EXPECT_EQ(weekIndexToQml(0), 0);
}

TEST(ScheduleValues, SetsAreBitvectorsNumberedByTheQmlEnumerations)
{
    struct DayCase
    {
        const char* name;
        QVariant in;
        Scheduling::DayFlags days;
    };
    // Position n of the set is day n. In the first row 0 and 9 are no days and drop out, leaving
    // 3, Wednesday. A set shorter than a week is read as far as it goes, and a value that is no
    // set counts as no days.
    const DayCase dayCases[] = {
        {"Wednesday only of 0, 3 and 9", QVariant::fromValue(bits(10, {0, 3, 9})), Scheduling::Wednesday},
        {"Monday and Sunday", QVariant::fromValue(bits(8, {1, 7})), Scheduling::Monday | Scheduling::Sunday},
        {"short set", QVariant::fromValue(bits(3, {2})), Scheduling::Tuesday},
        {"empty", QVariant::fromValue(bitvector()), 0},
        {"not a set", QVariant(QStringLiteral("Monday")), 0},
        {"nothing", QVariant(), 0},
    };
    for (const DayCase& c : dayCases)
        EXPECT_EQ(daySetFromQml(c.in), c.days) << c.name;
    // A set handed to the theme has eight positions even when no day is chosen. Position 0 stays
    // unset, so that 1 to 7 match the day numbers.
    EXPECT_EQ(daySetToQml(Scheduling::Monday | Scheduling::Sunday), bits(8, {1, 7}));
    EXPECT_EQ(daySetToQml(0), bitvector(8));

    EXPECT_EQ(weekSetFromQml(QVariant::fromValue(bits(6, {0, 1, 5}))), Scheduling::FirstWeek | Scheduling::LastWeek);
    EXPECT_EQ(weekSetFromQml(QVariant::fromValue(bits(3, {2}))), Scheduling::SecondWeek);
    // An empty set is a valid choice of no weeks, whereas a value that is no set gives no result.
    // The day conversion does not make this distinction and returns 0 for both.
    EXPECT_EQ(weekSetFromQml(QVariant::fromValue(bitvector())), Scheduling::WeekFlags(0));
    EXPECT_EQ(weekSetFromQml(QVariant(QStringLiteral("First"))), std::nullopt);
    EXPECT_EQ(weekSetToQml(Scheduling::ThirdWeek | Scheduling::LastWeek), bits(6, {3, 5}));
}

TEST(ScheduleValues, DatesCrossAtMidnightUtcAndDurationsAsDaysHoursMinutes)
{
    EXPECT_EQ(dateToQml(QDate(2024, 3, 31)), QDateTime(QDate(2024, 3, 31), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(dateToQml(QDate(2024, 3, 31)).timeSpec(), Qt::UTC);
    EXPECT_FALSE(dateToQml(QDate()).isValid());
    // The date is taken after conversion to UTC, not in the value's own zone. 23:30 at two hours
    // ahead is 21:30 UTC on the same day, but 01:30 on 1 April is 23:30 UTC on 31 March.
    const QTimeZone plusTwo(2 * 3600);
    EXPECT_EQ(dateFromQml(QDateTime(QDate(2024, 3, 31), QTime(23, 30), plusTwo)), QDate(2024, 3, 31));
    EXPECT_EQ(dateFromQml(QDateTime(QDate(2024, 4, 1), QTime(1, 30), plusTwo)), QDate(2024, 3, 31));
    EXPECT_FALSE(dateFromQml(QDateTime()).isValid());

    // 1500 minutes are 1440 + 60, so one day, one hour and no minutes.
    EXPECT_EQ(durationToQml(minutes(1500)), QList<int>({1, 1, 0}));
    EXPECT_EQ(durationToQml(minutes(0)), QList<int>({0, 0, 0}));
    // The split rounds towards zero, so the parts of a negative duration carry the sign
    // themselves: -61 is no days, -1 hour and -1 minute.
    EXPECT_EQ(durationToQml(minutes(-61)), QList<int>({0, -1, -1}));
    // Hours may exceed a day, as 25 * 60 = 1500. A list without exactly three parts counts as
    // zero.
    EXPECT_EQ(durationFromQml({0, 25, 0}), minutes(1500));
    EXPECT_EQ(durationFromQml({1, 2}), minutes(0));
    EXPECT_EQ(durationFromQml({1, 2, 3, 4}), minutes(0));
}

// Most writes are checked twice, in the edit model and again through the presenter, so that an
// error in one direction cannot hide one in the other.
TEST(QmlEventPropertyModel, ReadsAndWritesThroughTheEditModel)
{
    EditedEvent event;
    QmlEventPropertyModel& properties = event.properties;
    properties.setStartDate(QDateTime(QDate(2024, 4, 1), QTime(1, 30), QTimeZone(2 * 3600)));
    EXPECT_EQ(event.model.startDate(), QDate(2024, 3, 31));
    EXPECT_EQ(properties.startDate(), QDateTime(QDate(2024, 3, 31), QTime(0, 0), Qt::UTC));

    properties.setEventEndType(EventEndType::Invalid);
    EXPECT_EQ(event.model.eventEndType(), Scheduling::EventEndType::Duration);
    EXPECT_EQ(properties.eventEndType(), EventEndType::Duration);
    // The list is not kept as written: 25 hours are stored as 1500 minutes and come back as one
    // day and one hour.
    properties.setEndDuration({0, 25, 0});
    EXPECT_EQ(event.model.endDuration(), minutes(1500));
    EXPECT_EQ(properties.endDuration(), QList<int>({1, 1, 0}));
    EXPECT_EQ(properties.endDurationString(), QStringLiteral("1 DAYS 1 HOURS 0 MINS"));
    // A malformed list replaces the held duration with zero; it is not ignored.
    properties.setEndDuration({1, 2});
    EXPECT_EQ(event.model.endDuration(), minutes(0));
    EXPECT_EQ(properties.endDurationString(), QStringLiteral("0 DAYS 0 HOURS 0 MINS"));
    properties.setEndDuration({0, 1, 1});
    EXPECT_EQ(properties.endDurationString(), QStringLiteral("0 DAYS 1 HOURS 1 MINS"));

    // The rule is picked before its days, because switching the rule can reset the sets.
    properties.setRecurrenceType(RecurrenceType::Weekly);
    properties.setWeeklyDays(QVariant::fromValue(bits(10, {0, 3, 9})));
    EXPECT_EQ(event.model.recurrenceWeeklyDays(), Scheduling::Wednesday);
    EXPECT_EQ(properties.weeklyDays().value<bitvector>(), bits(8, {3}));
    // Qt numbers weekdays from Monday as 1, so day 3 is the same Wednesday as position 3 of the
    // set.
    EXPECT_EQ(properties.weeklyDaysString(), QLocale().dayName(3));

    properties.setRecurrenceType(RecurrenceType::MonthlyOnWeekDay);
    properties.setMonthlyWeeksStatus(QVariant::fromValue(bits(6, {1, 5})));
    EXPECT_EQ(event.model.recurrenceMonthlyOnWeeks(), Scheduling::FirstWeek | Scheduling::LastWeek);
    // With several weeks chosen, the text names the first and only hints at the rest.
    EXPECT_EQ(properties.monthlyWeeks(), QStringLiteral("First + more"));
    // A value that is no set converts to nothing, so the weeks chosen before must survive. An
    // empty set would be a real choice instead.
    properties.setMonthlyWeeksStatus(QVariant(QStringLiteral("nonsense")));
    EXPECT_EQ(event.model.recurrenceMonthlyOnWeeks(), Scheduling::FirstWeek | Scheduling::LastWeek);

    properties.setStartTimeType(TimeType::Astronomical);
    properties.setStartAstro(AstroType::Sunset);
    EXPECT_EQ(event.model.startAstroType(), Scheduling::AstroType::Sunset);
    EXPECT_EQ(properties.startAstroString(), QStringLiteral("Sunset"));
    // An event a theme cannot pick is ignored.
    properties.setStartAstro(AstroType(6));
    EXPECT_EQ(event.model.startAstroType(), Scheduling::AstroType::Sunset);
    properties.setStartOffset(-30);
    EXPECT_EQ(properties.startOffset(), -30);
}

TEST(QmlEventPropertyModel, RelaysEveryChangeValueFirstThenText)
{
    EditedEvent event;
    QmlEventPropertyModel& properties = event.properties;
    std::vector<QString> log;
    // Makes a slot that appends one name to the shared log. All signals write to the same list,
    // because separate spies could not show their order relative to each other.
    auto record = [&log](const char* name) { return [&log, name] { log.push_back(QString::fromLatin1(name)); }; };
    QObject::connect(&properties, &QmlEventPropertyModel::startTimeTypeChanged, record("startTimeType"));
    QObject::connect(&properties, &QmlEventPropertyModel::startTimeTypeStringChanged, record("startTimeTypeString"));
    QObject::connect(&properties, &QmlEventPropertyModel::endDurationChanged, record("endDuration"));
    QObject::connect(&properties, &QmlEventPropertyModel::endDurationStringChanged, record("endDurationString"));
    QObject::connect(&properties, &QmlEventPropertyModel::weeklyDaysChanged, record("weeklyDays"));
    QObject::connect(&properties, &QmlEventPropertyModel::weeklyDaysStringChanged, record("weeklyDaysString"));
    QObject::connect(&properties, &QmlEventPropertyModel::monthlyWeeklyDaysChanged, record("monthlyWeeklyDays"));
    QObject::connect(&properties, &QmlEventPropertyModel::monthlyWeeklyDaysStringChanged,
                     record("monthlyWeeklyDaysString"));
    QObject::connect(&properties, &QmlEventPropertyModel::monthlyOnWeeksChanged, record("monthlyOnWeeks"));
    QObject::connect(&properties, &QmlEventPropertyModel::monthlyOnWeeksStringChanged, record("monthlyOnWeeksString"));
    // The spies keep the arguments, which the log does not.
    QSignalSpy durations(&properties, &QmlEventPropertyModel::endDurationChanged);
    QSignalSpy durationTexts(&properties, &QmlEventPropertyModel::endDurationStringChanged);
    QSignalSpy weeklyDays(&properties, &QmlEventPropertyModel::weeklyDaysChanged);
    QSignalSpy startDates(&properties, &QmlEventPropertyModel::startDateChanged);

    // Brings the event into a known state, so that the later switch back to Time is a real change.
    // The log is emptied afterwards, but the spies are not and may still hold signals from this
    // setup.
    properties.setStartTimeType(TimeType::Astronomical);
    event.model.setEventEndType(Scheduling::EventEndType::Duration);
    log.clear();
    // From here the changes are made mostly on the edit model itself, to show that the presenter
    // also announces what it did not write.
    event.model.setEndDuration(minutes(1500));
    event.model.setRecurrenceType(Scheduling::RecurrenceType::Weekly);
    event.model.setRecurrenceWeeklyDays(Scheduling::Monday | Scheduling::Sunday);
    event.model.setRecurrenceType(Scheduling::RecurrenceType::MonthlyByDay);
    event.model.setRecurrenceMonthlyOnWeekDays(Scheduling::Friday);
    event.model.setRecurrenceMonthlyOnWeeks(Scheduling::SecondWeek);
    properties.setStartTimeType(TimeType::Time);
    // Read in pairs: an even position holds a value signal, and the next one the signal of its
    // text.
    const std::vector<QString> expected = {
        "endDuration",       "endDurationString",       "weeklyDays",     "weeklyDaysString",
        "monthlyWeeklyDays", "monthlyWeeklyDaysString", "monthlyOnWeeks", "monthlyOnWeeksString",
        "startTimeType",     "startTimeTypeString"};
    // Other relays (such as a rule switch that resets the sets) may come in between.
    std::vector<QString> relevant;
    // Keeps only the expected names and folds direct repeats, so value, value, text becomes value,
    // text.
    for (const QString& name : log) {
        if (std::find(expected.begin(), expected.end(), name) != expected.end()
            && (relevant.empty() || relevant.back() != name))
            relevant.push_back(name);
    }
    // Looks at the first announcement of each value and requires its text to be the very next
    // entry. The assertions come first because the iterators are dereferenced below.
    for (std::size_t i = 0; i + 1 < expected.size(); i += 2) {
        const auto value = std::find(relevant.begin(), relevant.end(), expected[i]);
        ASSERT_NE(value, relevant.end()) << expected[i].toStdString();
        ASSERT_NE(value + 1, relevant.end());
        EXPECT_EQ(*(value + 1), expected[i + 1]);
    }

    // Guards last(), which needs at least one recorded signal. The last one counts, as the setup
    // may have produced earlier ones.
    ASSERT_GE(durations.count(), 1);
    EXPECT_EQ(durations.last().at(0).value<QList<int>>(), QList<int>({1, 1, 0}));
    EXPECT_EQ(durationTexts.last().at(0).toString(), QStringLiteral("1 DAYS 1 HOURS 0 MINS"));
    ASSERT_GE(weeklyDays.count(), 1);
    // Searches all announcements instead of taking the last, since the later switch to a monthly
    // rule may have announced the days once more.
    bool sawMondayAndSunday = false;
    for (const QList<QVariant>& arguments : weeklyDays)
        sawMondayAndSunday |= arguments.at(0).value<bitvector>() == bits(8, {1, 7});
    EXPECT_TRUE(sawMondayAndSunday);

    // A write of the value held announces nothing.
    startDates.clear();
    // The date read is midnight UTC and converts back to the same day, so the write changes
    // nothing.
    properties.setStartDate(properties.startDate());
    EXPECT_EQ(startDates.count(), 0);
    event.model.setStartDate(QDate(2024, 3, 31));
    ASSERT_EQ(startDates.count(), 1);
    // The signal carries the date in the theme's form, midnight UTC, and not the model's plain
    // date.
    EXPECT_EQ(startDates.at(0).at(0).toDateTime(), QDateTime(QDate(2024, 3, 31), QTime(0, 0), Qt::UTC));
}

TEST(QmlEventPropertyModel, WritesOutsideAnEditChangeNothing)
{
    // Built without EditedEvent on purpose: startNew() is not called, so no edit is open.
    Touch::EventEditModel model;
    QmlEventPropertyModel properties(&model);
    QSignalSpy any(&properties, &QmlEventPropertyModel::recurrenceTypeChanged);
    properties.setRecurrenceType(RecurrenceType::Daily);
    properties.setWeeklyDays(QVariant::fromValue(bits(8, {1})));
    EXPECT_EQ(properties.recurrenceType(), RecurrenceType::None);
    // Reading still works outside an edit and gives a set of full length with no day in it.
    EXPECT_EQ(properties.weeklyDays().value<bitvector>(), bitvector(8));
    EXPECT_EQ(any.count(), 0);
}

TEST(QmlEditEventModelsAndConstants, ListsEachEnumerationsPicksWithTheScheduleTexts)
{
    QmlEditEventModelsAndConstants constants;
    EXPECT_EQ(constants.property("maxAstroOffset").toInt(), 240);

    struct Case
    {
        const char* property;
        int rows;
        // Sample rows, mostly the first and last, which together with the row count reveal a
        // shifted or shortened list.
        std::vector<std::pair<int, QString>> shown; // row, text
        int firstValue;
    };
    // Day names depend on the locale, so the expected texts are asked from the default one instead
    // of being spelled out.
    const QLocale locale;
    // The last number is the value of row 0. Lists starting at 1 leave 0 out of the choice. The
    // recurrence list offers six rules, 0 to 5, although the conversions accept numbers up to 7.
    const Case cases[] = {
        {"astroTypeModel", 6, {{0, "Nautical dawn"}, {2, "Sunrise"}, {5, "Nautical dusk"}}, 0},
        {"eventEndTypeModel", 3, {{0, "Duration"}, {1, "Date and Time"}, {2, "Astronomical Event"}}, 1},
        {"recurrenceTypeModel", 6, {{0, "Once"}, {3, "Monthly (by day)"}, {5, "Yearly"}}, 0},
        {"recurrenceEndTypeModel", 3, {{0, "Date"}, {1, "Number of times"}, {2, "Recur forever"}}, 0},
        {"weeklyDaysTypeModel", 7, {{0, locale.dayName(1)}, {6, locale.dayName(7)}}, 1},
        {"monthlyWeeksTypeModel", 5, {{0, "First"}, {4, "Last"}}, 1},
        {"timeTypeModel", 2, {{0, "Time"}, {1, "Astronomical"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // The cast gives null for a misspelt property or an object that is no item model, and the
        // assertion then ends the test before the pointer is used.
        auto* model = qobject_cast<QAbstractItemModel*>(constants.property(c.property).value<QObject*>());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->rowCount(), c.rows);
        for (const auto& [row, text] : c.shown) {
            EXPECT_EQ(model->index(row, 0).data().toString(), text);
            // Role 256 is Qt::UserRole and carries the enumeration value. Values rise by one per
            // row: row 6 of the weekdays is 1 + 6 = 7, Sunday.
            EXPECT_EQ(model->index(row, 0).data(256).toInt(), c.firstValue + row);
        }
        // An unknown role, a row past the end and an invalid index must each give an empty
        // variant.
        EXPECT_FALSE(model->index(0, 0).data(257).isValid());
        EXPECT_FALSE(model->index(c.rows, 0).data().isValid());
        EXPECT_FALSE(model->data(QModelIndex()).isValid());
        // Delegates in QML reach the data by these role names, so renaming one breaks the bindings
        // that use it.
        EXPECT_EQ(model->roleNames().value(256), QByteArray("value"));
        EXPECT_EQ(model->roleNames().value(Qt::DisplayRole), QByteArray("display"));
    }
    // The toInt() comparison above would also pass for a plain number. This checks that the
    // variant holds the enumeration type itself, under its registered name.
    auto* recurrences = constants.property("recurrenceTypeModel").value<QObject*>();
    const QVariant yearly = qobject_cast<QAbstractItemModel*>(recurrences)->index(5, 0).data(256);
    EXPECT_EQ(yearly.metaType(), QMetaType::fromType<RecurrenceType>());
    EXPECT_EQ(QString::fromLatin1(yearly.metaType().name()), QStringLiteral("Touch::V1::RecurrenceType"));
}

} // namespace touch_engine_test
