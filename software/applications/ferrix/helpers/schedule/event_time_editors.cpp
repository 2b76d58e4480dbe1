/*
 * Builds the two editors that change when a scheduled event starts and ends, on a shared base that
 * lays out rows, segmented choices and their pages. Data flows in through refresh, which reads the
 * current extent, fills the fields with their signals blocked and stores values in remembered
 * members. It flows out through the on...Changed handlers, which turn an edit into an undoable
 * command handed to push. Where an edit lands depends on generatingKind: an event of its own is
 * changed directly, for one occurrence if instanceDate is valid, while a generated event is
 * changed through the tag or tag set it came from. Switching a segment stores the remembered value
 * of the new kind at once.
 */
#include "helpers/schedule/event_time_editors.h"

#include <climits>

#include <QtGui/QPalette>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTimeEdit>

#include "appengine/style/zelvo_style.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "core/calendar.h"
#include "helpers/configure_tags/configure_tag_widgets.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "ru_dev/commands/event_property_commands.h"
#include "ru_dev/commands/open_period_commands.h"
#include "ru_dev/commands/tag_commands.h"
#include "ru_dev/operations/schedule_builder.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"
#include "widgets/schedule_values/astro_time_edit.h"
#include "widgets/schedule_values/duration_edit.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"
#include "widgets/negative_text.h"

namespace event_time_editors_detail {

using Scheduling::AstroTime;
using Scheduling::AstroType;
using Scheduling::EventEndType;

// The generating kinds (tag-set types) whose events these editors treat apart.
constexpr uint8_t DAY_OR_NIGHT = 1;
constexpr uint8_t RHYTHM = 2;
constexpr uint8_t TYPE_OF_DAY = 3;
constexpr uint8_t OPENING_TIMES = 4;
constexpr uint8_t SEASON = 6;

// Events of these two kinds may start and end at either a clock time or an astronomical event, so
// the kind and end type controls stay visible for them and the handlers write to tags instead of
// the event.
bool isTimeOfDayKind(uint8_t kind)
{
    return kind == DAY_OR_NIGHT || kind == RHYTHM;
}

// The weekday (Sunday 0) of the lowest of the event's weekly days; -1 without any.
int firstWeekday(const Zelvo::SchedulingEvent& event)
{
    // The expression days & -days keeps only the lowest set bit: 0b0110 becomes 0b0010. The empty
    // set is returned as -1 before that, because it has no bit to convert into a weekday.
    const Scheduling::DayFlags days = event.rule.weeklyDays();
    if (!days)
        return -1;
    return Scheduling::dayOfWeekFromFlag(Scheduling::DayFlags(days & -days));
}

// The date of the day and month (0-11) in the year; invalid for a day that the
// month cannot have in that year.
QDate dateIn(int year, int day, Korvel::Month month)
{
    // Korvel::Month counts from 0 and QDate from 1, hence the added 1. Day 29 with month 1 gives
    // 29 February in 2024 but an invalid date in 2023, so callers test isValid before using the
    // result.
    return QDate(year, int(month) + 1, day);
}

// Blocks the signals of the objects for as long as it lives, then restores them.
class QuietScope
{
public:
    explicit QuietScope(std::initializer_list<QObject*> objects)
    {
        // blockSignals returns the earlier state, which is kept so that an object already blocked
        // by a caller stays blocked afterwards. List each object once: a second entry would record
        // the block made by the first and leave the object silent.
        for (QObject* object : objects)
            m_entries.emplace_back(object, object->blockSignals(true));
    }
    ~QuietScope()
    {
        for (auto& [object, was] : m_entries)
            object->blockSignals(was);
    }

private:
    std::vector<std::pair<QObject*, bool>> m_entries;
};

} // namespace event_time_editors_detail

using namespace event_time_editors_detail;

// ---------------------------------------------------------------------------------------

EventTimeEditor::EventTimeEditor(UndoManager* undoManager, QWidget* parent)
    : TranslatableWidget(parent), ScheduledEventEditor(undoManager), m_subtitle(new ZelvoSubtitleLabel(this)),
      m_rows(new QVBoxLayout(this))
{
    // The subtitle is the first row; subclasses append theirs through rows() and addChoice, so the
    // order of those calls in their constructors is the order on screen.
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->addWidget(m_subtitle);
}

EventTimeEditor::~EventTimeEditor() = default;

// Builds one page for each entry of choicePages and ties it to the segment with the same index, so
// the entries must be given in segment order. The fields are moved into their page, which then
// owns them. A page may have a null focus widget when it holds nothing to type in.
void EventTimeEditor::addChoice(ZelvoSegmentedControl* choice, ShrinkWrappedStackedWidget* pages,
                                const std::vector<ChoicePage>& choicePages, QWidget* besideChoice)
{
    std::vector<QWidget*> focusTargets;
    for (const ChoicePage& page : choicePages) {
        auto* shown = new QWidget(pages);
        auto* layout = new QVBoxLayout(shown);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget* field : page.fields) {
            field->setParent(shown);
            layout->addWidget(field);
        }
        // The stretch takes up spare height, so the fields of a short page stay at the top when a
        // taller page sets the size of the stack.
        layout->addStretch(1);
        pages->addWidget(shown);
        focusTargets.push_back(page.focus);
    }
    pages->setFlexibleOrientations(Qt::Horizontal);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(choice);
    row->addStretch(1);
    if (besideChoice)
        row->addWidget(besideChoice);
    m_rows->addLayout(row);
    m_rows->addWidget(pages);

    // Connected before the subclass's own handler, so that the page is shown before the
    // choice is stored.
    connect(choice, &SegmentedControl::currentIndexChanged, pages, &ShrinkWrappedStackedWidget::setCurrentIndex);
    // Focus follows clicked rather than currentIndexChanged, so the index that refresh sets does
    // not pull the focus into a field. The targets are captured by value because the local vector
    // is gone by the time a click arrives.
    connect(choice, &SegmentedControl::clicked, this, [focusTargets](int index) {
        if (index >= 0 && size_t(index) < focusTargets.size() && focusTargets[size_t(index)])
            focusTargets[size_t(index)]->setFocus(Qt::OtherFocusReason);
    });
}

void EventTimeEditor::setUpErrorLabel(QLabel* label)
{
    label->setWordWrap(true);
    label->hide();
    useNegativeColour(label);
}

// Takes over the command in both cases: the undo manager receives it, or it is deleted when there
// is none. Callers can therefore pass a new command or a released pointer without checking, and
// must not touch it afterwards.
void EventTimeEditor::push(ArchiveCommand* command)
{
    if (undoManager)
        undoManager->push(command);
    else
        delete command;
}

// ---------------------------------------------------------------------------------------

EditStartTimeWidget::EditStartTimeWidget(UndoManager* undoManager, QWidget* parent)
    : EventTimeEditor(undoManager, parent), m_generatedNotice(new QLabel(this)), m_tagChangeLabel(new QLabel(this)),
      m_updateTime(new QTimeEdit(this)), m_startDateLabel(new QLabel(this)), m_startError(new QLabel(this)),
      m_startDate(new QDateEdit(this)), m_startDayMonth(new DayMonthWidget(this)),
      m_startKind(new ZelvoSegmentedControl(this)), m_startPages(new ShrinkWrappedStackedWidget(this)),
      m_startTimeLabel(new QLabel(this)), m_startTime(new QTimeEdit(this)), m_astroStart(new AstroTimeEdit(this))
{
    m_generatedNotice->setWordWrap(true);
    setUpErrorLabel(m_startError);
    m_startDate->setCalendarPopup(true);
    // Segments are created without text, which retranslateUi fills in, so that a language change
    // takes the same path as construction. Index 0 is the clock time and index 1 the astronomical
    // event, the numbering that refresh and onStartKindChanged rely on.
    m_startKind->addSegment(QString(), 0);
    m_startKind->addSegment(QString(), 1);
    m_startKind->setCurrentIndex(0);

    QVBoxLayout* layout = rows();
    layout->addWidget(m_generatedNotice);
    layout->addWidget(m_tagChangeLabel);
    layout->addWidget(m_updateTime);
    auto* dateRow = new QHBoxLayout;
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(m_startDateLabel);
    dateRow->addStretch(1);
    dateRow->addWidget(m_startError);
    layout->addLayout(dateRow);
    layout->addWidget(m_startDate);
    layout->addWidget(m_startDayMonth);
    layout->addSpacing(int(Korvel::dpiScaled(10)));
    layout->addWidget(m_startTimeLabel);
    // The pages follow the segment order: the clock time first, the astronomical event second.
    addChoice(m_startKind, m_startPages, {{{m_startTime}, m_startTime}, {{m_astroStart}, m_astroStart}});
    setFocusProxy(m_startDate);

    connect(m_startKind, &SegmentedControl::currentIndexChanged, this, &EditStartTimeWidget::onStartKindChanged);
    connect(m_updateTime, &QTimeEdit::userTimeChanged, this, &EditStartTimeWidget::onTagSetUpdateTimeChanged);
    connect(m_startDate, &QDateEdit::userDateChanged, this, &EditStartTimeWidget::onStartDateChanged);
    connect(m_startDayMonth, &DayMonthWidget::dateChanged, this, &EditStartTimeWidget::onStartDayMonthChanged);
    connect(m_startTime, &QTimeEdit::userTimeChanged, this, &EditStartTimeWidget::onStartTimeChanged);
    connect(m_astroStart, &AstroTimeEdit::timeChanged, this, &EditStartTimeWidget::onStartAstroTimeChanged);
    // Comes last because it writes to widgets and segments that must already exist.
    retranslateUi();
}

EditStartTimeWidget::~EditStartTimeWidget() = default;

// Sets what the kind not used by the event will offer. An event that starts at sunrise, for
// instance, gets noon when the user switches to a clock time, unless refresh has read another
// clock time since the reset.
void EditStartTimeWidget::resetRememberedValues()
{
    m_rememberedStartTime = QTime(12, 0);
    m_rememberedAstroStart = {AstroType::Sunrise, 0};
}

void EditStartTimeWidget::retranslateUi()
{
    subtitle()->setText(tr("Set when the event starts"));
    m_generatedNotice->setText(
        tr("This event has been generated from the tag settings. It will always be present on the schedule."));
    m_tagChangeLabel->setText(tr("Set the time of day at which tags should change"));
    m_startDateLabel->setText(tr("Set the start date"));
    m_startError->setText(tr("An event instance cannot begin on a recurrence exception for the event series."));
    m_startKind->setSegmentText(0, tr("Time"));
    m_startKind->setSegmentText(1, tr("Astronomical event"));
    m_startTimeLabel->setText(tr("Set the start time"));
}

// Shows the current extent and hides what the generating kind does not let the user choose.
// Without an extent it returns early and leaves the widgets as they were.
void EditStartTimeWidget::refresh(Archive::ObjectId)
{
    const auto extent = currentExtent();
    if (!extent)
        return;
    // Setting a value on these editors would otherwise run their handlers and push commands for
    // changes nobody made.
    QuietScope quiet{m_startKind, m_startDate, m_startDayMonth, m_startTime, m_astroStart};
    // Only the value of the kind in use is taken over; the other keeps what it held. With a start
    // of 18:30, switching to the astronomical event and back brings 18:30 back instead of a
    // default.
    const int kindIndex = extent->startIsAstro() ? 1 : 0;
    if (kindIndex == 1)
        m_rememberedAstroStart = extent->getStartAstroTime();
    else
        m_rememberedStartTime = extent->getStartTime();
    m_startKind->setCurrentIndex(kindIndex);
    // Set by hand because the blocked choice does not emit the signal that normally turns the
    // page.
    m_startPages->setCurrentIndex(kindIndex);

    const bool generated = generatingKind != NOT_GENERATED;
    const QDate start = extent->getStartDate();
    // A season shows only day and month, since its start is stored without a year. QDate months
    // count from 1 and Korvel::Month from 0, so March goes from 3 to 2. The remaining generated
    // kinds have no date to edit, and both date fields stay hidden for them.
    if (!generated)
        m_startDate->setDate(start);
    else if (generatingKind == SEASON) {
        m_startDayMonth->setDay(start.day());
        m_startDayMonth->setMonth(Korvel::Month(start.month() - 1));
    }
    m_generatedNotice->setVisible(generated);
    m_startDate->setVisible(!generated);
    m_startDayMonth->setVisible(generatingKind == SEASON);
    m_startDateLabel->setVisible(!generated || generatingKind == SEASON);

    // Three cases follow from these two flags. Type of day and season have no start time of their
    // own and show the update time of their tag set; day or night, rhythm and events that are not
    // generated offer both kinds of start; opening times allow only a clock time.
    const bool dayLevel = generatingKind == TYPE_OF_DAY || generatingKind == SEASON;
    const bool kindChoice = !generated || isTimeOfDayKind(generatingKind);
    m_startTimeLabel->setVisible(!dayLevel);
    m_startTime->setVisible(!dayLevel);
    if (!dayLevel)
        m_startTime->setTime(m_rememberedStartTime);
    m_startKind->setVisible(kindChoice);
    if (kindChoice)
        m_astroStart->setTime(m_rememberedAstroStart);
    else
        m_startKind->setCurrentIndex(0);
    m_tagChangeLabel->setVisible(dayLevel);
    m_updateTime->setVisible(dayLevel);
    if (dayLevel) {
        // Only the user's edits are reported, so showing the set's time pushes nothing.
        const int32_t tagSetId = UsageTracker::tagSetOfTag(targetTagId());
        // The update time belongs to the tag set, not to the event, so it is looked up through the
        // target tag. The two set types each hold their own updateTime, which is why the concrete
        // type is tested.
        if (const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(tagSetId))) {
            if (const auto* season = dynamic_cast<const SeasonTagSet*>(tagSet.get()))
                m_updateTime->setTime(season->updateTime);
            else if (const auto* typeOfDay = dynamic_cast<const TypeOfDayTagSet*>(tagSet.get()))
                m_updateTime->setTime(typeOfDay->updateTime);
        }
    }
}

// Choosing a kind is itself an edit: the remembered value of that kind is stored at once, by the
// same handler that serves typing in its field. Another index does nothing.
void EditStartTimeWidget::onStartKindChanged(int index)
{
    if (index == 0)
        onStartTimeChanged(m_rememberedStartTime);
    else if (index == 1)
        onStartAstroTimeChanged(m_rememberedAstroStart);
}

// Changes the tag set that contains the target tag, so the new time is not confined to the event
// being edited.
void EditStartTimeWidget::onTagSetUpdateTimeChanged(const QTime& time)
{
    push(new SetTagSetUpdateTimeCommand(UsageTracker::tagSetOfTag(targetTagId()), time));
}

// For a season the year is dropped and the month made zero-based: 15 March 2024 is stored on the
// tag as day 15, month 2. Other generated kinds push nothing, since their dates are not chosen
// here.
void EditStartTimeWidget::onStartDateChanged(const QDate& date)
{
    const int32_t id = int32_t(eventId);
    if (generatingKind == SEASON)
        push(new SetAnnualEventTagDateCommand(targetTagId(), date.day(), date.month() - 1));
    else if (generatingKind == NOT_GENERATED)
        push((instanceDate.isValid() ? createSetEventStartDateCommand(id, instanceDate, date)
                                     : createSetEventStartDateCommand(id, date))
                 .release());
}

// Completes day and month with the year of the current start, because onStartDateChanged takes a
// full date. A combination that does not exist in that year, such as 31 April, pushes nothing.
void EditStartTimeWidget::onStartDayMonthChanged(int day, Korvel::Month month)
{
    const auto extent = currentExtent();
    if (!extent)
        return;
    const QDate date = dateIn(extent->getStartDate().year(), day, month);
    if (date.isValid())
        onStartDateChanged(date);
}

// The time goes to the target tag for day or night and rhythm, to an open period for opening
// times, and to the event itself if it was not generated. Type of day and season are left out, as
// their time is edited through onTagSetUpdateTimeChanged.
void EditStartTimeWidget::onStartTimeChanged(const QTime& time)
{
    const int32_t id = int32_t(eventId);
    if (isTimeOfDayKind(generatingKind)) {
        push(new SetTagActualTimeCommand(targetTagId(), time));
    } else if (generatingKind == OPENING_TIMES) {
        // The open period is identified by a weekday, taken from the event's recurrence rule. If
        // the event is gone or its rule has no weekly day, there is no period to name and nothing
        // is pushed.
        const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
        const int weekday = event ? firstWeekday(*event) : -1;
        if (weekday >= 0)
            push(new SetOpenPeriodStartCommand(id, weekday, time, UsageTracker::tagSetOfTag(targetTagId())));
    } else if (generatingKind == NOT_GENERATED) {
        push((instanceDate.isValid() ? createSetEventStartTimeCommand(id, instanceDate, time)
                                     : createSetEventStartTimeCommand(id, time))
                 .release());
    }
}

// Opening times have no branch here, which matches refresh hiding the choice of kind for them.
void EditStartTimeWidget::onStartAstroTimeChanged(const Scheduling::AstroTime& value)
{
    const int32_t id = int32_t(eventId);
    if (isTimeOfDayKind(generatingKind))
        push(new SetTagAstroTimeCommand(targetTagId(), value));
    else if (generatingKind == NOT_GENERATED)
        push((instanceDate.isValid() ? createSetEventStartAstronomicalTimeCommand(id, instanceDate, value)
                                     : createSetEventStartAstronomicalTimeCommand(id, value))
                 .release());
}

// ---------------------------------------------------------------------------------------

EditEndTimeWidget::EditEndTimeWidget(UndoManager* undoManager, QWidget* parent)
    : EventTimeEditor(undoManager, parent), m_endType(new ZelvoSegmentedControl(this)),
      m_endPages(new ShrinkWrappedStackedWidget(this)), m_endError(new QLabel(this)),
      m_duration(new DurationEdit(this)), m_endDate(new QDateEdit(this)), m_endDayMonth(new DayMonthWidget(this)),
      m_endTime(new QTimeEdit(this)), m_astroEndDate(new QDateEdit(this)), m_astroEnd(new AstroTimeEdit(this)),
      m_autoText(new QLabel(this)), m_rememberedAstroEnd{AstroType::None, 0}
{
    // Segment and page indices must equal the integer values of EventEndType, because refresh
    // casts the end type straight to an index: 0 duration, 1 date and time, 2 astronomical event,
    // 3 auto.
    for (int segment = 0; segment < 4; ++segment)
        m_endType->addSegment(QString(), segment);
    setUpErrorLabel(m_endError);
    m_autoText->setWordWrap(true);
    m_endDate->setCalendarPopup(true);
    m_astroEndDate->setCalendarPopup(true);

    // Placed outside the pages, so a season's end day stays in view whichever page is current.
    rows()->addWidget(m_endDayMonth);
    addChoice(m_endType, m_endPages,
              {{{m_duration}, m_duration},
               {{m_endDate, m_endTime}, m_endDate},
               {{m_astroEndDate, m_astroEnd}, m_astroEndDate},
               {{m_autoText}, nullptr}});
    // Under the fields, as the refusals of the fields are, where the end is typed; its room
    // is kept while it is hidden, so that the fields under it stay where they are as it
    // comes and goes.
    rows()->addWidget(m_endError);
    retainSizeWhenHidden(m_endError);
    setFocusProxy(m_endType);

    connect(m_endType, &SegmentedControl::currentIndexChanged, this, &EditEndTimeWidget::onEndTypeChanged);
    connect(m_duration, &DurationEdit::valueChanged, this, &EditEndTimeWidget::onDurationChanged);
    connect(m_endDate, &QDateEdit::userDateChanged, this, &EditEndTimeWidget::onEndDateChanged);
    // Both date fields share one handler, since each changes just the end date. The pages keep
    // separate fields because their remembered dates can differ.
    connect(m_astroEndDate, &QDateEdit::userDateChanged, this, &EditEndTimeWidget::onEndDateChanged);
    connect(m_endDayMonth, &DayMonthWidget::dateChanged, this, &EditEndTimeWidget::onEndDayMonthChanged);
    connect(m_endTime, &QTimeEdit::userTimeChanged, this, &EditEndTimeWidget::onEndTimeChanged);
    connect(m_astroEnd, &AstroTimeEdit::timeChanged, this, &EditEndTimeWidget::onEndAstroTimeChanged);
    retranslateUi();
}

EditEndTimeWidget::~EditEndTimeWidget() = default;

// The defaults agree with those of the start editor: 3600 seconds after its noon is 13:00. The
// date is the current day at the time of the call.
void EditEndTimeWidget::resetRememberedValues()
{
    m_rememberedDuration = 3600;
    m_rememberedEndDate = QDate::currentDate();
    m_rememberedEndTime = QTime(13, 0);
    m_rememberedAstroEnd = {AstroType::Sunset, 0};
}

// Also runs from the constructor. Besides fixed texts it renews those that depend on the event,
// and autoEndText gives an empty string when eventId finds none.
void EditEndTimeWidget::retranslateUi()
{
    subtitle()->setText(tr("Set when the event ends"));
    m_endType->setSegmentText(0, tr("Duration"));
    m_endType->setSegmentText(2, tr("Astronomical event"));
    m_endType->setSegmentText(3, tr("Auto"));
    m_endError->setText(tr("The event's end must be later than its start"));
    updateDateAndTimeSegmentText();
    updateOffSegments();
    m_autoText->setText(autoEndText());
}

// Enables segments by what the event can express, with a tooltip giving the reason for a disabled
// one. The result depends on generatingKind and the target tag, so refresh calls it again each
// time; a negative tag id means the event sets no tag.
void EditEndTimeWidget::updateOffSegments()
{
    const bool generated = generatingKind != NOT_GENERATED;
    m_endType->setSegmentEnabled(0, !generated);
    m_endType->setSegmentToolTip(0, generated ? tr("An event made from the times of a tag set ends at a time of "
                                                   "day, not after a duration.")
                                              : QString());
    const bool tagEvent = targetTagId() >= 0;
    m_endType->setSegmentEnabled(3, tagEvent);
    m_endType->setSegmentToolTip(3, tagEvent ? QString()
                                             : tr("Only an event that sets a tag can end automatically, when the "
                                                  "tag is next scheduled to change."));
}

// The date field is hidden for a generated event, so the segment must not promise a date.
void EditEndTimeWidget::updateDateAndTimeSegmentText()
{
    const bool generated = generatingKind != NOT_GENERATED;
    m_endType->setSegmentText(1, generated ? tr("Time") : tr("Date and time"));
}

QString EditEndTimeWidget::autoEndText() const
{
    const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
    if (!event)
        return QString();
    // The count picks the singular or plural form of the translated sentence. A single occurrence
    // is 1; a whole series is counted below.
    int count = 1;
    if (!instanceDate.isValid()) {
        // A recurring series without an end cannot be counted, so INT_MAX stands in and selects a
        // plural. An event that happens once is counted even if its recurrence end says forever.
        if (event->recurrenceEnd.type() == Scheduling::RecurrenceEndType::RecurForever &&
            event->rule.type() != Scheduling::RecurrenceType::Once) {
            count = INT_MAX;
        } else {
            AstronomicalEventCalculator calculator;
            calculator.setLocationFromProject();
            count = event->occurrenceCount(calculator);
        }
    }
    if (event->targetArrayId == Zelvo::SchedulingEvent::TagArray)
        return tr("This/these event(s) will end when the active tag for this behaviour is next scheduled to change, "
                  "or when the behaviour's timeout is reached",
                  nullptr, count);
    return tr("This/these event(s) will end when the active scene for this space is next scheduled to change",
              nullptr, count);
}

// Proposes the astronomical end offered when the user leaves a duration or a fixed end: whichever
// of sunrise and sunset comes first after the current end. For an end at 22:00, with sunset at
// 21:00 and sunrise at 05:00, that is sunrise on the next day. If the end cannot be resolved or
// neither is found, the remembered values stay.
void EditEndTimeWidget::computeDefaultAstroEnd(const Scheduling::Extent& extent)
{
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject();
    const QDateTime end = Zelvo::SchedulingEvent::resolvedEndDateTime(extent, calculator);
    if (!end.isValid())
        return;
    // The first of each that falls strictly after the end.
    auto firstAfter = [&](AstroType type) {
        const AstroTime astro{type, 0};
        // The search starts on the end's own date, where the event may already have passed, and
        // covers the two days after it. Days without a valid time for the event are skipped.
        for (int day = 0; day < 3; ++day) {
            const QDateTime at = Zelvo::SchedulingEvent::astroDateTime(calculator, astro, end.date().addDays(day),
                                                                       QTime(0, 0), 0);
            if (at.isValid() && at > end)
                return at;
        }
        return QDateTime();
    };
    const QDateTime sunrise = firstAfter(AstroType::Sunrise);
    const QDateTime sunset = firstAfter(AstroType::Sunset);
    // Sunrise wins if it is earlier or if no sunset was found; a lone sunset is handled by the
    // next branch. Type and date are stored together, because the date belongs to that event.
    if (sunrise.isValid() && (!sunset.isValid() || sunrise < sunset)) {
        m_rememberedAstroEnd = {AstroType::Sunrise, 0};
        m_rememberedAstroEndDate = sunrise.date();
    } else if (sunset.isValid()) {
        m_rememberedAstroEnd = {AstroType::Sunset, 0};
        m_rememberedAstroEndDate = sunset.date();
    }
}

// First translates the stored end into the other forms, so that switching segments proposes an
// equivalent or nearby end, then shows everything with signals blocked. Without an extent nothing
// changes.
void EditEndTimeWidget::refresh(Archive::ObjectId)
{
    const auto extent = currentExtent();
    if (!extent)
        return;
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject();
    const EventEndType endType = extent->getEndType();
    switch (endType) {
    case EventEndType::Duration: {
        m_rememberedDuration = extent->getDuration();
        // The end is computed from the resolved start, so it can move to the next day: a start at
        // 22:30 with 7200 seconds gives 00:30 and the following date.
        const QDateTime start = Zelvo::SchedulingEvent::startDateTime(*extent, calculator);
        if (start.isValid()) {
            const QDateTime end = start.addSecs(m_rememberedDuration);
            m_rememberedEndDate = end.date();
            m_rememberedEndTime = end.time();
        }
        computeDefaultAstroEnd(*extent);
        break;
    }
    case EventEndType::DateAndTime:
        m_rememberedEndDate = extent->getEndDate();
        m_rememberedEndTime = extent->getEndTime();
        m_rememberedDuration = Zelvo::SchedulingEvent::extentDuration(*extent, calculator);
        computeDefaultAstroEnd(*extent);
        break;
    // The stored date serves both date fields, while the clock time comes from resolving the
    // astronomical event. If that fails, the last clock time is kept.
    case EventEndType::AstronomicalEvent: {
        m_rememberedAstroEndDate = extent->getEndDate();
        m_rememberedEndDate = extent->getEndDate();
        m_rememberedAstroEnd = extent->getEndAstroTime();
        m_rememberedDuration = Zelvo::SchedulingEvent::extentDuration(*extent, calculator);
        const QDateTime end = Zelvo::SchedulingEvent::resolvedEndDateTime(*extent, calculator);
        if (end.isValid())
            m_rememberedEndTime = end.time();
        break;
    }
    // Other end types carry no end to translate, so the remembered values stay as they were.
    default:
        break;
    }

    QuietScope quiet{m_endType, m_duration, m_endDate, m_astroEndDate, m_endTime, m_astroEnd};
    const bool generated = generatingKind != NOT_GENERATED;
    // Season, type of day and opening times leave no choice of end type, so the control is hidden
    // for them.
    m_endType->setVisible(!generated || isTimeOfDayKind(generatingKind));
    // isVisibleTo(this) asks whether the control would show along with this editor. isVisible
    // would be false while the editor itself is hidden, and the index would then not be set.
    if (m_endType->isVisibleTo(this))
        m_endType->setCurrentIndex(int(endType));
    updateOffSegments();
    m_endDate->setVisible(!generated);
    m_astroEndDate->setVisible(!generated);
    m_endDayMonth->setVisible(generatingKind == SEASON);
    m_duration->setDaysHidden(generated);
    m_endPages->setCurrentIndex(int(endType));
    m_duration->setValue(std::chrono::seconds(m_rememberedDuration));
    // An invalid date has day 0 and month 0, which would turn into Month(-1) below, so the fields
    // keep their contents instead.
    if (m_rememberedEndDate.isValid()) {
        m_endDayMonth->setDay(m_rememberedEndDate.day());
        m_endDayMonth->setMonth(Korvel::Month(m_rememberedEndDate.month() - 1));
        m_endDate->setDate(m_rememberedEndDate);
    }
    if (m_rememberedEndTime.isValid())
        m_endTime->setTime(m_rememberedEndTime);
    if (m_rememberedAstroEndDate.isValid())
        m_astroEndDate->setDate(m_rememberedAstroEndDate);
    m_astroEnd->setTime(m_rememberedAstroEnd);
    m_autoText->setText(autoEndText());
    updateDateAndTimeSegmentText();
}

// Shows or hides the message and, when showing it, puts the focus on the field that holds the
// event's end. The end type is read from the event's baseExtent; a type without a field to correct
// leaves the focus alone.
void EditEndTimeWidget::showEndError(bool show)
{
    m_endError->setVisible(show);
    if (!show)
        return;
    const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
    if (!event)
        return;
    switch (event->baseExtent.getEndType()) {
    case EventEndType::Duration: m_duration->setFocus(Qt::OtherFocusReason); break;
    case EventEndType::DateAndTime: m_endDate->setFocus(Qt::OtherFocusReason); break;
    case EventEndType::AstronomicalEvent: m_astroEndDate->setFocus(Qt::OtherFocusReason); break;
    default: break;
    }
}

// A generated event ends where the next tag of its set begins, so changing its end means changing
// that tag. If the next tag starts at 22:00 and the user types 23:00 as the end, it is the next
// tag that moves to 23:00. Returns -1 when the event has no target tag, the set is not found or no
// tag follows; callers then push nothing.
int32_t EditEndTimeWidget::followingTag() const
{
    const int32_t tagId = targetTagId();
    const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(UsageTracker::tagSetOfTag(tagId)));
    if (tagId < 0 || !tagSet)
        return -1;
    const ScheduleBuilder builder(Archive::CURRENT_DATABASE);
    // Seasons are ordered by date and the other kinds by time of day, hence the two lookups.
    const Archive::ObjectId next = generatingKind == SEASON ? builder.nextSeasonTag(*tagSet, Archive::ObjectId(tagId))
                                                            : builder.nextTimeTag(*tagSet, Archive::ObjectId(tagId));
    return next == Archive::INVALID_OBJECT ? -1 : int32_t(next);
}

// Stores the remembered end of the newly chosen type at once, so the values refresh prepared
// become the event's end without further typing.
void EditEndTimeWidget::onEndTypeChanged(int index)
{
    const int32_t id = int32_t(eventId);
    const bool instance = instanceDate.isValid();
    switch (index) {
    // The clamp keeps a negative remembered duration from being stored: -600 becomes 0.
    case 0: onDurationChanged(std::chrono::seconds(std::max<int64_t>(0, m_rememberedDuration))); break;
    case 1:
        if (isTimeOfDayKind(generatingKind))
            onEndTimeChanged(m_rememberedEndTime);
        else if (generatingKind == NOT_GENERATED)
            push((instance ? createSetEventEndDateAndTimeCommand(id, instanceDate, m_rememberedEndDate,
                                                                  m_rememberedEndTime)
                           : createSetEventEndDateAndTimeCommand(id, m_rememberedEndDate, m_rememberedEndTime))
                     .release());
        break;
    case 2:
        if (isTimeOfDayKind(generatingKind))
            onEndAstroTimeChanged(m_rememberedAstroEnd);
        else if (generatingKind == NOT_GENERATED)
            push((instance ? createSetEventEndDateAndAstronomicalTimeCommand(id, instanceDate, m_rememberedAstroEndDate,
                                                                              m_rememberedAstroEnd)
                           : createSetEventEndDateAndAstronomicalTimeCommand(id, m_rememberedAstroEndDate,
                                                                              m_rememberedAstroEnd))
                     .release());
        break;
    case 3:
        push((instance ? createSetEventEndTypeAutoCommand(id, instanceDate) : createSetEventEndTypeAutoCommand(id))
                 .release());
        break;
    default: break;
    }
}

// Writes to the event itself without looking at generatingKind; updateOffSegments disables the
// duration segment for generated events.
void EditEndTimeWidget::onDurationChanged(std::chrono::seconds value)
{
    const int32_t id = int32_t(eventId);
    push((instanceDate.isValid() ? createSetEventDurationCommand(id, instanceDate, value.count())
                                 : createSetEventDurationCommand(id, value.count()))
             .release());
}

// A season's end is stored as the start date of the following season tag, again without a year and
// with a zero-based month. Events that were not generated keep the full date, for one occurrence
// or for the series.
void EditEndTimeWidget::onEndDateChanged(const QDate& date)
{
    const int32_t id = int32_t(eventId);
    if (generatingKind == SEASON) {
        const int32_t next = followingTag();
        if (next >= 0)
            push(new SetAnnualEventTagDateCommand(next, date.day(), date.month() - 1));
    } else if (generatingKind == NOT_GENERATED) {
        push((instanceDate.isValid() ? createSetEventEndDateCommand(id, instanceDate, date)
                                     : createSetEventEndDateCommand(id, date))
                 .release());
    }
}

// Uses the year of the end in the event's baseExtent, so 29 February is accepted only if that year
// has it; an invalid combination pushes nothing.
void EditEndTimeWidget::onEndDayMonthChanged(int day, Korvel::Month month)
{
    const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
    if (!event)
        return;
    const QDate date = dateIn(event->baseExtent.getEndDate().year(), day, month);
    if (date.isValid())
        onEndDateChanged(date);
}

// Mirrors onStartTimeChanged, except that for day or night and rhythm the time goes to the
// following tag instead of the target tag.
void EditEndTimeWidget::onEndTimeChanged(const QTime& time)
{
    const int32_t id = int32_t(eventId);
    if (isTimeOfDayKind(generatingKind)) {
        const int32_t next = followingTag();
        if (next >= 0)
            push(new SetTagActualTimeCommand(next, time));
    } else if (generatingKind == OPENING_TIMES) {
        const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
        const int first = event ? firstWeekday(*event) : -1;
        if (first < 0)
            return;
        // An open period may run past midnight, so the closing weekday is the opening one moved on
        // by the days between start and end. A period that opens on Friday (5) and ends one day
        // later closes on Saturday (6).
        const int days = int(event->baseExtent.getStartDate().daysTo(event->baseExtent.getEndDate()));
        push(new SetOpenPeriodEndCommand(id, addDaysToWeekday(first, days), time,
                                         UsageTracker::tagSetOfTag(targetTagId())));
    } else if (generatingKind == NOT_GENERATED) {
        push((instanceDate.isValid() ? createSetEventEndTimeCommand(id, instanceDate, time)
                                     : createSetEventEndTimeCommand(id, time))
                 .release());
    }
}

// As with the clock time, the end of a day or night or rhythm event is written to the following
// tag. Opening times have no branch, because they end at a clock time only.
void EditEndTimeWidget::onEndAstroTimeChanged(const Scheduling::AstroTime& value)
{
    const int32_t id = int32_t(eventId);
    if (isTimeOfDayKind(generatingKind)) {
        const int32_t next = followingTag();
        if (next >= 0)
            push(new SetTagAstroTimeCommand(next, value));
    } else if (generatingKind == NOT_GENERATED) {
        push((instanceDate.isValid() ? createSetEventEndAstronomicalTimeCommand(id, instanceDate, value)
                                     : createSetEventEndAstronomicalTimeCommand(id, value))
                 .release());
    }
}
