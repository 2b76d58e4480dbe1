/*
 * Puts the recurrence of one series into fields and turns what the user changes there into
 * commands. Data runs one way: refresh() copies the stored event into the fields, while the slots
 * never write to the event but hand a command to push(). refresh() blocks the signals of the end,
 * count, annual and exception fields while it fills them, since a slot would otherwise push a
 * command for a change nobody made. What is shown depends on the kind that generated the series,
 * looked up in KIND_ROWS. The last end date and count are remembered, so that changing the type of
 * end and back restores them.
 */
#include "helpers/schedule/edit_recurrences_widget.h"

#include <QtGui/QPalette>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include "appengine/style/zelvo_style.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "ru_dev/commands/event_property_commands.h"
#include "ru_dev/commands/schedule_commands.h"
#include "ru_dev/commands/tag_commands.h"
#include "util/scheduling_event.h"
#include "widgets/card_styled_widget.h"
#include "widgets/schedule_values/exception_date_range_list_edit.h"
#include "widgets/schedule_values/recurrence_edit.h"
#include "widgets/negative_text.h"
#include "widgets/schedule_values/refusing_spin_box.h"
#include "widgets/switch_control.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace edit_recurrences_widget_detail {

using Scheduling::RecurrenceEndType;
using Scheduling::RecurrenceType;

// The generating kinds (tag-set types) whose events this editor treats apart.
constexpr uint8_t DAY_OR_NIGHT = 1;
constexpr uint8_t RHYTHM = 2;
constexpr uint8_t TYPE_OF_DAY = 3;
constexpr uint8_t OPENING_TIMES = 4;
constexpr uint8_t SEASON = 6;

// How a generated series may be edited here: whether its rule is shown, whether the kind
// can be chosen, whether exceptions can be edited.
struct KindRow
{
    // Compared with the editor's generatingKind; NOT_GENERATED stands for the user's own series.
    uint8_t kind;
    // When false the rule field is hidden, and a notice takes its place if the rule is daily or
    // yearly.
    bool showRule;
    // Matters only where showRule is true, since it hides a part of the rule field.
    bool showType;
    bool exceptionsEditable;
};

// The first row must stay the one for NOT_GENERATED, because rowOf() falls back to it.
constexpr KindRow KIND_ROWS[] = {
    {ScheduledEventEditor::NOT_GENERATED, true, true, true},
    {DAY_OR_NIGHT, false, false, true},
    {RHYTHM, false, false, false},
    {TYPE_OF_DAY, true, false, false},
    {OPENING_TIMES, false, false, true},
    {SEASON, false, false, false},
};

// A kind without a row, such as 5, gets the first row, in which everything is shown and editable.
KindRow rowOf(uint8_t kind)
{
    for (const KindRow& row : KIND_ROWS)
        if (row.kind == kind)
            return row;
    return KIND_ROWS[0];
}

// Whether the hidden label keeps its place in the layout.
void keepRoomWhenHidden(QWidget* widget, bool keep)
{
    // sizePolicy() returns a copy, so the change counts only once it is set again below.
    QSizePolicy policy = widget->sizePolicy();
    if (policy.retainSizeWhenHidden() == keep)
        return;
    policy.setRetainSizeWhenHidden(keep);
    widget->setSizePolicy(policy);
}

} // namespace edit_recurrences_widget_detail

// The callback given to m_count ends in setCountRefused(), which uses m_countError. That label is
// created after m_count, so the callback must not run before the members are all initialised.
EditRecurrencesWidget::EditRecurrencesWidget(UndoManager* undoManager, QWidget* parent)
    : TranslatableWidget(parent), ScheduledEventEditor(undoManager), m_subtitle(new ZelvoSubtitleLabel(this)),
      m_recurrence(new RecurrenceEdit(this)), m_dailyNotice(new QLabel(this)), m_yearlyNotice(new QLabel(this)),
      m_endQuestion(new QLabel(this)), m_endChoice(new ZelvoSegmentedControl(this)),
      m_endPages(new ShrinkWrappedStackedWidget(this)), m_endDate(new QDateEdit(m_endPages)),
      m_count(new RefusingSpinBox([this](bool refused) { setCountRefused(refused); },
                                                               m_endPages)),
      m_countError(new QLabel(this)), m_endDateError(new QLabel(this)), m_foreverNotice(new QLabel(m_endPages)),
      m_exceptions(new ExceptionDateRangeListEdit(this)), m_annualQuestion(new QLabel(this)),
      m_annual(new SwitchControl(this))
{
    // The segment numbers double as the page numbers of m_endPages and as the values of
    // RecurrenceEndType, which refresh() casts to int: 0 is a date, 1 a number of times, 2
    // forever. The three orders must change together.
    for (int segment = 0; segment < 3; ++segment)
        m_endChoice->addSegment(QString(), segment);
    // Raises the spin box from its initial 0 to 2, the initial m_rememberedCount. It happens
    // before the signals are connected, so no command is pushed. The range is repeated in words in
    // the text of m_countError.
    m_count->setRange(2, 1000);
    m_endPages->addWidget(m_endDate);
    m_endPages->addWidget(m_count);
    m_endPages->addWidget(m_foreverNotice);
    // As tall as the current page, as wide as the widest.
    m_endPages->setFlexibleOrientations(Qt::Horizontal);
    for (QLabel* error : {m_countError, m_endDateError}) {
        error->setWordWrap(true);
        // An explicit hide() keeps the label hidden when its parent is shown. isCountRefused()
        // reads this very flag, so a label shown along with its parent would count as a refusal.
        error->hide();
        useNegativeColour(error);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_recurrence);
    layout->addWidget(m_dailyNotice);
    layout->addWidget(m_yearlyNotice);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_endQuestion);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->addWidget(m_endChoice);
    choiceRow->addStretch(1);
    layout->addLayout(choiceRow);
    layout->addWidget(m_endPages);
    layout->addWidget(m_countError);
    layout->addWidget(m_endDateError);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_annualQuestion);
    layout->addWidget(m_annual);
    layout->addWidget(m_exceptions);
    // Spare height stays below the rows, which keep their natural heights.
    layout->addStretch(1);
    setFocusProxy(m_recurrence);

    // The connections come last, so that setting up the fields above cannot reach the slots.
    connect(m_recurrence, &RecurrenceEdit::editingFinished, this, &EditRecurrencesWidget::onRecurrenceEdited);
    connect(m_endChoice, &SegmentedControl::currentIndexChanged, this,
            &EditRecurrencesWidget::onRecurrenceEndTypeChanged);
    // A click on a segment takes the user straight to the field it brings up; segment 2, forever,
    // has none.
    connect(m_endChoice, &SegmentedControl::clicked, this, [this](int index) {
        if (index == 0)
            m_endDate->setFocus(Qt::OtherFocusReason);
        else if (index == 1)
            m_count->setFocus(Qt::OtherFocusReason);
    });
    connect(m_endDate, &QDateEdit::userDateChanged, this, &EditRecurrencesWidget::onRecurrenceEndDateChanged);
    connect(m_count, &QSpinBox::valueChanged, this, &EditRecurrencesWidget::onOccurrenceCountChanged);
    connect(m_exceptions, &ExceptionDateRangeListEdit::rangeAdded, this, &EditRecurrencesWidget::onExceptionAdded);
    connect(m_exceptions, &ExceptionDateRangeListEdit::rangesRemoved, this,
            &EditRecurrencesWidget::onExceptionsRemoved);
    connect(m_annual, &QAbstractButton::toggled, this, &EditRecurrencesWidget::onRecurAnnuallyToggled);
}

EditRecurrencesWidget::~EditRecurrencesWidget() = default;

void EditRecurrencesWidget::updateScope()
{
    // For a single occurrence refresh() returns early as well, so the hidden fields simply keep
    // their old contents.
    setVisible(!instanceDate.isValid());
}

void EditRecurrencesWidget::resetRememberedValues()
{
    // With no valid date remembered, choosing an end by date starts from the event's own start
    // date instead.
    m_rememberedEndDate = QDate();
    setCountRefused(false);
    m_recurrence->takeBackRefusal();
}

void EditRecurrencesWidget::setCountRefused(bool refused)
{
    // The label's hidden flag is the only record of the refusal. Comparing first means that
    // countRefusalChanged() is emitted only when the state really turns.
    if (refused == isCountRefused())
        return;
    m_countError->setHidden(!refused);
    emit countRefusalChanged();
}

void EditRecurrencesWidget::retranslateUi()
{
    m_subtitle->setText(tr("Set when the event will recur"));
    m_dailyNotice->setText(tr("This event will recur daily forever."));
    m_yearlyNotice->setText(tr("This event will recur yearly forever."));
    m_endQuestion->setText(tr("When should the recurrence end?"));
    m_endChoice->setSegmentText(0, tr("Date"));
    m_endChoice->setSegmentText(1, tr("Number of times"));
    m_endChoice->setSegmentText(2, tr("Recur forever"));
    m_foreverNotice->setText(tr("This event will recur forever."));
    // The numbers must match the range set on m_count in the constructor.
    m_countError->setText(tr("The event can recur 2 to 1000 times: type a number of times in that range."));
    m_endDateError->setText(tr("The recurrence cannot end before the event's first date: choose a later end date."));
    m_exceptions->setTitle(tr("Exceptions"));
    m_annualQuestion->setText(tr("Do you want this recurrence to repeat annually?"));
    if (m_exceptions->isReadOnly())
        m_exceptions->setToolTip(tr("Cannot add an exception to this series"));
}

// Fills the fields from the stored event and decides which of them are shown. A missing event, or
// an edited occurrence, leaves everything as it was.
void EditRecurrencesWidget::refresh(Archive::ObjectId id)
{
    using namespace edit_recurrences_widget_detail;
    const auto event = Archive::get<Zelvo::SchedulingEvent>(id);
    if (!event || instanceDate.isValid())
        return;
    const Scheduling::RecurrenceRule& rule = event->rule;
    m_recurrence->setRule(rule, event->baseExtent.getStartDate());

    // A type-of-day series, for example, shows its rule without the choice of type and has
    // read-only exceptions, while an opening-times series hides the rule but lets exceptions be
    // edited.
    const KindRow row = rowOf(generatingKind);
    const bool generated = generatingKind != NOT_GENERATED;
    m_recurrence->setVisible(row.showRule);
    m_recurrence->setTypeHidden(!row.showType);
    m_exceptions->setReadOnly(!row.exceptionsEditable);
    if (generated)
        m_exceptions->setAddToolTip(tr("Cannot add an exception to this series"));
    else
        m_exceptions->resetAddToolTip();
    m_exceptions->setToolTip(row.exceptionsEditable ? QString() : tr("Cannot add an exception to this series"));

    const RecurrenceType type = rule.type();
    m_dailyNotice->setVisible(!row.showRule && type == RecurrenceType::Daily);
    m_yearlyNotice->setVisible(!row.showRule && type == RecurrenceType::Yearly);
    // Not needed where the rule is hidden, as the daily or yearly notice already says that the
    // event recurs forever.
    m_foreverNotice->setVisible(row.showRule);

    const bool recurring = type != RecurrenceType::Once;
    const RecurrenceEndType endType = event->recurrenceEnd.type();
    // Only the user's own series offers a choice of end. A generated one that recurs still shows
    // the page of its end, without the question above it.
    m_endQuestion->setVisible(recurring && !generated);
    m_endChoice->setVisible(recurring && !generated);
    m_endPages->setVisible(recurring);
    m_exceptions->setVisible(recurring);
    // The comparison relies on the order of the enumerators: the types from Daily to MonthlyByDate
    // must stay next to each other. A series that ends on a date or never is not offered the
    // annual repeat.
    const bool annual = type >= RecurrenceType::Daily && type <= RecurrenceType::MonthlyByDate &&
                        endType == RecurrenceEndType::NumberOfTimes;
    m_annualQuestion->setVisible(annual);
    m_annual->setVisible(annual);
    // The fields filled below are hidden for an event that happens once, so their old contents do
    // not show.
    if (!recurring)
        return;

    // Only the value of the current end type is updated; the other keeps what it had. If a series
    // ends after 10 times and the user turns to a date and back, the event then holds a date,
    // m_rememberedCount is still 10, and 10 is what gets pushed.
    if (endType == RecurrenceEndType::Date)
        m_rememberedEndDate = event->recurrenceEnd.date();
    else if (endType == RecurrenceEndType::NumberOfTimes)
        m_rememberedCount = event->recurrenceEnd.count();
    // These widgets also signal changes made in code. The former blocking state is kept and put
    // back, so that a caller who had blocked one of them finds it still blocked.
    QObject* quiet[] = {m_endChoice, m_endDate, m_count, m_annual, m_exceptions};
    bool wasBlocked[std::size(quiet)];
    for (size_t i = 0; i < std::size(quiet); ++i)
        wasBlocked[i] = quiet[i]->blockSignals(true);
    m_endChoice->setCurrentIndex(int(endType));
    m_endPages->setCurrentIndex(int(endType));
    // The refusal of the end shown keeps its room while it is hidden, so that the fields
    // under it stay where they are as it comes and goes.
    keepRoomWhenHidden(m_endDateError, endType == RecurrenceEndType::Date);
    keepRoomWhenHidden(m_countError, endType == RecurrenceEndType::NumberOfTimes);
    if (m_rememberedEndDate.isValid())
        m_endDate->setDate(m_rememberedEndDate);
    // Set even while another page is shown, so that the field already holds the number that
    // onRecurrenceEndTypeChanged() pushes when the user turns to it.
    m_count->setValue(m_rememberedCount);
    m_annual->setChecked(event->recurAnnually);
    m_exceptions->setRanges(std::vector<Scheduling::DateRange>(event->excludedRanges.begin(), event->excludedRanges.end()));
    for (size_t i = 0; i < std::size(quiet); ++i)
        quiet[i]->blockSignals(wasBlocked[i]);
}

// Takes ownership in either case: without an undo manager the command is deleted and the edit has
// no effect. Callers must not touch the command afterwards.
void EditRecurrencesWidget::push(ArchiveCommand* command)
{
    if (undoManager)
        undoManager->push(command);
    else
        delete command;
}

void EditRecurrencesWidget::onRecurrenceEdited(const Scheduling::RecurrenceRule& rule)
{
    using namespace edit_recurrences_widget_detail;
    // A series that happens once has no number of times to refuse.
    if (rule.type() == RecurrenceType::Once)
        setCountRefused(false);
    // The user's own series takes the new rule whole.
    if (generatingKind == NOT_GENERATED) {
        push(new SetEventRecurrenceCommand(int32_t(eventId), rule));
        return;
    }
    // The other generated kinds have no rule that could be edited here.
    if (generatingKind != TYPE_OF_DAY)
        return;
    // The weekly rule of a type-of-day event is a view of its tag's days: the lowest day
    // that changed moves to, or leaves, the tag.
    const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
    if (!event)
        return;
    const Scheduling::DayFlags before = event->rule.weeklyDays();
    const Scheduling::DayFlags after = rule.weeklyDays();
    // With before 0000101 and after 0000111, differing is 0000010; that bit is set in after, so
    // the day joins the tag. With after 0000001 instead, differing is 0000100, which after lacks,
    // so the day leaves it.
    const Scheduling::DayFlags differing = before ^ after;
    // x & -x keeps only the lowest set bit, 0000110 giving 0000010. The arithmetic is done in int,
    // hence the cast back.
    const Scheduling::DayFlags lowest = Scheduling::DayFlags(differing & -differing);
    // 7 stands for no day, when the two rules have the same days.
    const uint8_t weekday = lowest ? uint8_t(Scheduling::dayOfWeekFromFlag(lowest)) : 7;
    auto* command = new SetDayInDayOfWeekTagCommand(weekday, targetTagId(), (differing & after) != 0);
    command->setText(tr("Set Day"));
    push(command);
}

// Changing the type of end is itself an edit: the remembered or default value of the new type is
// pushed at once, without waiting for the user to touch its field.
void EditRecurrencesWidget::onRecurrenceEndTypeChanged(int index)
{
    // A refused number no longer matters once the end changes, and must not go on keeping the page
    // from finishing.
    setCountRefused(false);
    m_endPages->setCurrentIndex(index);
    switch (index) {
    case 0:
        if (m_rememberedEndDate.isValid()) {
            onRecurrenceEndDateChanged(m_rememberedEndDate);
        } else if (const auto extent = currentExtent()) {
            // Nothing is remembered yet, so the series ends on its first date, the earliest end
            // that does not fall before its start.
            push(createSetEventRecurrenceEndDateCommand(int32_t(eventId), extent->getStartDate()).release());
        }
        break;
    case 1:
        onOccurrenceCountChanged(m_rememberedCount);
        break;
    case 2:
        push(createSetEventRecurrenceForeverCommand(int32_t(eventId)).release());
        break;
    default:
        break;
    }
}

void EditRecurrencesWidget::onRecurrenceEndDateChanged(const QDate& date)
{
    // release() passes the command's ownership on to push().
    push(createSetEventRecurrenceEndDateCommand(int32_t(eventId), date).release());
}

void EditRecurrencesWidget::onOccurrenceCountChanged(int count)
{
    push(createSetEventOccurrencesCommand(int32_t(eventId), count).release());
}

void EditRecurrencesWidget::onRecurAnnuallyToggled(bool checked)
{
    push(createSetEventRecurAnnuallyCommand(int32_t(eventId), checked).release());
}

void EditRecurrencesWidget::onExceptionAdded(const Scheduling::DateRange& range)
{
    // The last argument chooses the direction: true adds the ranges, false removes them.
    push(new AddOrRemoveExceptionsCommand(int32_t(eventId), {range}, true));
}

void EditRecurrencesWidget::onExceptionsRemoved(const std::vector<Scheduling::DateRange>& ranges)
{
    // All removed ranges travel in one command, so they are undone together.
    push(new AddOrRemoveExceptionsCommand(int32_t(eventId), ranges, false));
}
