#include "helpers/schedule/edit_event_time_page.h"

#include <optional>

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolBar>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "helpers/schedule/date_move_actions.h"
#include "helpers/schedule/edit_recurrences_widget.h"
#include "helpers/schedule/event_time_editors.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "widgets/schedule_values/astro_time_edit.h"
#include "widgets/schedule_values/duration_edit.h"
#include "widgets/schedule_values/recurrence_edit.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "model/date_mapper.h"
#include "models/schedule_tag_set_model.h"
#include "scenes/scene.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"
#include "views/model_view_helper.h"
#include "widgets/schedule/schedule_colours.h"
#include "widgets/schedule/schedule_renderers.h"
#include "widgets/schedule/schedule_views.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/action_texts.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace edit_event_time_page_detail {

bool isZoomIn(const QKeyEvent* key)
{
    return key->matches(QKeySequence::ZoomIn)
        || (key->key() == Qt::Key_Equal && (key->modifiers() & Qt::ControlModifier));
}

bool isZoomOut(const QKeyEvent* key)
{
    return key->matches(QKeySequence::ZoomOut);
}

Archive::ConstObjectPtr<Zelvo::SchedulingEvent> eventOf(Archive::ObjectId id)
{
    return id == Archive::INVALID_OBJECT ? Archive::ConstObjectPtr<Zelvo::SchedulingEvent>()
                                         : Archive::get<Zelvo::SchedulingEvent>(id);
}

bool testBit(const bitvector& bits, int32_t id)
{
    return id >= 0 && size_t(id) < bits.size() && bits.test(size_t(id));
}

// A number typed on the page and put back: the field, and the words under it.
struct TypedRefusal
{
    QSpinBox* field = nullptr;
    QLabel* words = nullptr;
};

// The first such number in the page's order; none when every typed number was taken.
std::optional<TypedRefusal> typedRefusal(const EditStartTimeWidget& start, const EditEndTimeWidget& end)
{
    if (start.astroStartField()->isRefused())
        return TypedRefusal{start.astroStartField()->offsetSpin(), start.astroStartField()->refusalLabel()};
    if (end.durationField()->isRefused())
        return TypedRefusal{end.durationField()->daysSpin(), end.durationField()->refusalLabel()};
    if (end.astroEndField()->isRefused())
        return TypedRefusal{end.astroEndField()->offsetSpin(), end.astroEndField()->refusalLabel()};
    return std::nullopt;
}

} // namespace edit_event_time_page_detail

using edit_event_time_page_detail::eventOf;

EditEventTimePage::EditEventTimePage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context)
    : HelperPage(std::make_unique<HelperUndoManager>(*context.undoManager()), helper), m_context(context)
{
    setObjectName(QStringLiteral("editEventTimePage"));

    // 1. The date actions and the go-to actions.
    m_dateActions = std::make_unique<DateMoveActions>();
    m_dateActions->setStep(DateMoveActions::Day);
    connect(m_dateActions.get(), &DateMoveActions::dateSelected, this, &EditEventTimePage::goToDate);
    m_goToStart = new QAction(this);
    m_goToStart->setObjectName(QStringLiteral("goToEventStartAction"));
    connect(m_goToStart, &QAction::triggered, this, &EditEventTimePage::goToEventStart);
    m_goToEnd = new QAction(this);
    m_goToEnd->setObjectName(QStringLiteral("goToEventEndAction"));
    connect(m_goToEnd, &QAction::triggered, this, &EditEventTimePage::goToEventEnd);

    // 2. The title and the editors in a vertical scroll area whose content is at least as
    // tall as the viewport, so that the closing stretch takes the spare room.
    auto* content = new QWidget();
    m_title = new ZelvoTitleLabel(content);
    m_startEditor = new EditStartTimeWidget(context.undoManager(), content);
    m_startEditor->setObjectName(QStringLiteral("editStartTimeWidget"));
    m_endEditor = new EditEndTimeWidget(context.undoManager(), content);
    m_endEditor->setObjectName(QStringLiteral("editEndTimeWidget"));
    m_recurrenceEditor = new EditRecurrencesWidget(context.undoManager(), content);
    m_recurrenceEditor->setObjectName(QStringLiteral("editRecurrencesWidget"));
    auto* editors = new QVBoxLayout(content);
    editors->setContentsMargins(0, 0, 0, 0);
    const int gap = int(Korvel::dpiScaled(10));
    editors->addWidget(m_title);
    editors->addWidget(m_startEditor);
    editors->addSpacing(gap);
    editors->addWidget(m_endEditor);
    editors->addSpacing(gap);
    editors->addWidget(m_recurrenceEditor);
    editors->addStretch(1);
    m_scrollArea = new SemiScrollArea(Qt::Vertical);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFillViewport(true);
    m_scrollArea->setWidget(content);
    setFocusProxy(m_startEditor);
    // A refused number keeps a tried Finish off, and its taking back lets it on.
    connect(m_recurrenceEditor, &EditRecurrencesWidget::countRefusalChanged, this,
            &EditEventTimePage::onRefusalChanged);
    connect(m_recurrenceEditor->recurrenceField(), &RecurrenceEdit::refusalChanged, this,
            &EditEventTimePage::onRefusalChanged);
    connect(m_endEditor->durationField(), &DurationEdit::refusalChanged, this, &EditEventTimePage::onRefusalChanged);
    connect(m_startEditor->astroStartField(), &AstroTimeEdit::refusalChanged, this,
            &EditEventTimePage::onRefusalChanged);
    connect(m_endEditor->astroEndField(), &AstroTimeEdit::refusalChanged, this, &EditEventTimePage::onRefusalChanged);
    // Once a Finish was tried, the errors under the fields follow each change; asking the
    // page whether it is valid shows nothing and moves no focus.
    connect(this, &HelperPage::validityChanged, this, &EditEventTimePage::showTimeErrors);
    // The day beside the editors follows the start date as it is taken.
    connect(m_startEditor->startDateField(), &QDateEdit::userDateChanged, this, &EditEventTimePage::goToDate);
    // An end before the start, or a recurrence that ends before the first date, is refused
    // as the value is taken, under its field, and keeps Finish off: not only once Finish
    // is pressed. Each of these is connected after the editor's own handler, so the event
    // has the value when the page asks.
    for (QDateEdit* date : {m_startEditor->startDateField(), m_endEditor->endDateField(),
                            m_endEditor->astroEndDateField(), m_recurrenceEditor->endDateField()})
        connect(date, &QDateEdit::userDateChanged, this, &EditEventTimePage::onRangeTaken);
    for (QTimeEdit* time : {m_startEditor->startTimeField(), m_endEditor->endTimeField()})
        connect(time, &QTimeEdit::userTimeChanged, this, &EditEventTimePage::onRangeTaken);
    connect(m_endEditor->durationField(), &DurationEdit::valueChanged, this, &EditEventTimePage::onRangeTaken);
    for (AstroTimeEdit* astro : {m_startEditor->astroStartField(), m_endEditor->astroEndField()})
        connect(astro, &AstroTimeEdit::timeChanged, this, &EditEventTimePage::onRangeTaken);
    for (SegmentedControl* choice : {static_cast<SegmentedControl*>(m_startEditor->startKindChoice()),
                                     static_cast<SegmentedControl*>(m_endEditor->endTypeChoice()),
                                     static_cast<SegmentedControl*>(m_recurrenceEditor->endChoice())})
        connect(choice, &SegmentedControl::currentIndexChanged, this, &EditEventTimePage::onRangeTaken);

    // 3. The day of the schedule.
    createScheduleView();

    // 4. The tool bar over the view.
    m_toolBar = new QToolBar();
    m_toolBar->addAction(m_zoom->zoomInAction());
    m_toolBar->addAction(m_zoom->zoomOutAction());
    auto* spacer = new QWidget();
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_toolBar->addWidget(spacer);
    m_dateActions->addActionTo(m_toolBar, DateMoveActions::PreviousAction);
    m_toolBar->addAction(m_goToStart);
    m_toolBar->addAction(m_goToEnd);
    m_dateActions->addActionTo(m_toolBar, DateMoveActions::NextAction);
    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_toolBar);
    right->addWidget(m_view);

    // 5. The page.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea, 2);
    layout->addLayout(right, 1);

    // 6. Icons, and the selection kept over every reload of the schedule.
    updateIcons();
    connect(m_context.services().scheduleTagSetModel(), &Scheduling::AbstractModel::scheduleChanged, this,
            &EditEventTimePage::selectEventInView);
    retranslateUi();
}

EditEventTimePage::~EditEventTimePage()
{
    // The view goes before the colours it draws with and the helper that fills it.
    delete m_view;
    m_view = nullptr;
    m_modelViewHelper.reset();
    m_colours.reset();
    m_zoom.reset();
}

void EditEventTimePage::createScheduleView()
{
    m_zoom = std::make_unique<PlanTransformController>();
    m_zoom->setZoomRange(0, 400);
    m_zoom->setZoom(0);
    m_zoom->setZoomStep(25);
    // At either end of the zoom the button that goes further is off, and says why.
    sayWhyWhenOff(m_zoom->zoomInAction(), [] { return tr("The day is shown at its largest zoom."); });
    sayWhyWhenOff(m_zoom->zoomOutAction(), [] { return tr("The day is shown at its smallest zoom."); });
    m_colours = std::make_unique<ScheduleColours>(m_context.services().spaceMetaData());
    m_view = new ZelvoScheduleColumnView();
    m_view->setObjectName(QStringLiteral("eventTimeScheduleView"));
    m_view->setDateMapper(std::make_unique<Scheduling::DayDateMapper>(QDate::currentDate()));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setContentsMargins(0, 0, 0, 0);
    m_view->setRowHeight(2.0);
    m_view->useDayAndDateHeader();
    // Only a view of the event: nothing is drawn, moved or resized here.
    m_view->setInputIgnored(true);
    m_view->setZoomController(m_zoom.get());
    m_view->setRenderer(std::make_unique<ZelvoScheduleRenderer>(*m_colours));
    m_modelViewHelper = std::make_unique<Scheduling::ModelViewHelper>(m_context.services().scheduleTagSetModel());
    m_modelViewHelper->addView(m_view);
}

// --- The event ------------------------------------------------------------------------------

void EditEventTimePage::setEvent(Archive::ObjectId eventId, uint8_t generatingKind, const QDate& instanceDate)
{
    m_eventId = eventId;
    m_instanceDate = instanceDate;
    m_startEditor->setEvent(eventId, generatingKind, instanceDate);
    m_endEditor->setEvent(eventId, generatingKind, instanceDate);
    m_recurrenceEditor->setEvent(eventId, generatingKind, instanceDate);
    goToEventStart();
}

void EditEventTimePage::focusSection(int section)
{
    QWidget* editor = nullptr;
    switch (section) {
    case StartSection: editor = m_startEditor; break;
    case EndSection: editor = m_endEditor; break;
    case RecurrenceSection: editor = m_recurrenceEditor; break;
    default: return;
    }
    editor->setFocus(Qt::OtherFocusReason);
    m_scrollArea->ensureWidgetVisible(editor, -1);
}

void EditEventTimePage::refreshEditors()
{
    for (ScheduledEventEditor* editor : {static_cast<ScheduledEventEditor*>(m_startEditor),
                                         static_cast<ScheduledEventEditor*>(m_endEditor),
                                         static_cast<ScheduledEventEditor*>(m_recurrenceEditor)}) {
        if (editor->eventId != Archive::INVALID_OBJECT)
            editor->refresh(editor->eventId);
    }
    selectEventInView();
    emit validityChanged();
}

void EditEventTimePage::selectEventInView()
{
    if (m_instanceDate.isNull())
        m_modelViewHelper->selectEvent(int32_t(m_eventId));
    else
        m_modelViewHelper->selectInstance(int32_t(m_eventId), m_instanceDate);
}

void EditEventTimePage::goToDate(const QDate& date)
{
    {
        const QSignalBlocker blocker(m_dateActions.get());
        m_dateActions->setDate(date);
    }
    m_modelViewHelper->setCurrentDate(date);
    if (m_instanceDate.isValid())
        m_modelViewHelper->selectInstance(int32_t(m_eventId), m_instanceDate);
    else
        m_modelViewHelper->selectEvent(int32_t(m_eventId));
}

void EditEventTimePage::goToEventStart()
{
    const auto event = eventOf(m_eventId);
    if (!event)
        return;
    const Scheduling::Extent extent = m_instanceDate.isValid() ? event->extentOn(m_instanceDate) : event->baseExtent;
    // An occurrence on an excluded date has no start to go to: the view stays.
    if (extent.getStartDate().isValid())
        goToDate(extent.getStartDate());
}

void EditEventTimePage::goToEventEnd()
{
    const auto event = eventOf(m_eventId);
    if (!event)
        return;
    const Scheduling::Extent extent = m_instanceDate.isValid() ? event->extentOn(m_instanceDate) : event->baseExtent;
    // An automatic end has no date of its own.
    if (extent.getEndDate().isValid())
        goToDate(extent.getEndDate());
}

bool EditEventTimePage::isTargetVisible() const
{
    using edit_event_time_page_detail::testBit;
    const auto event = eventOf(m_eventId);
    if (!event)
        return false;
    ScheduleTagSetModel& model = *m_context.services().scheduleTagSetModel();
    if (event->targetArrayId == Zelvo::SchedulingEvent::TagArray)
        return testBit(model.visibleTagSets(), UsageTracker::tagSetOfTag(int32_t(event->targetObjectId)));
    if (event->targetArrayId == Zelvo::SchedulingEvent::SceneArray) {
        const auto scene = Archive::get<Scene>(event->targetObjectId);
        return scene && testBit(model.visibleSpaces(), int32_t(scene->location.spaceId));
    }
    return false;
}

void EditEventTimePage::setTargetVisible(bool visible)
{
    const auto event = eventOf(m_eventId);
    if (!event)
        return;
    ScheduleTagSetModel& model = *m_context.services().scheduleTagSetModel();
    if (event->targetArrayId == Zelvo::SchedulingEvent::TagArray) {
        const int32_t tagSetId = UsageTracker::tagSetOfTag(int32_t(event->targetObjectId));
        if (tagSetId >= 0)
            model.setTagSetVisible(tagSetId, visible);
    } else if (event->targetArrayId == Zelvo::SchedulingEvent::SceneArray) {
        if (const auto scene = Archive::get<Scene>(event->targetObjectId))
            model.setSpaceVisible(int32_t(scene->location.spaceId), visible);
    }
}

// --- Page --------------------------------------------------------------------------------

void EditEventTimePage::pageEntered()
{
    // A refused Finish of an earlier visit asks nothing of this one.
    m_validationRequested = false;
    m_rangesTaken = false;
    refreshEditors();
    m_targetWasVisible = isTargetVisible();
    setTargetVisible(true);
}

bool EditEventTimePage::pageLeft(HelperLeaveReason reason)
{
    if (reason == HelperLeaveReason::Finish) {
        m_validationRequested = true;
        emit validityChanged();
        if (!isValid()) {
            focusProblem();
            return false;
        }
    }
    setTargetVisible(m_targetWasVisible);
    m_startEditor->startError()->hide();
    m_endEditor->showEndError(false);
    m_recurrenceEditor->endDateError()->hide();
    return true;
}

bool EditEventTimePage::isValid() const
{
    return invalidReason().isEmpty();
}

void EditEventTimePage::onRangeTaken()
{
    m_rangesTaken = true;
    emit validityChanged();
}

void EditEventTimePage::showTimeErrors()
{
    if (!m_validationRequested && !m_rangesTaken)
        return;
    const auto event = eventOf(m_eventId);
    if (!event)
        return;
    const DateProblem problem = dateProblem(*event);
    // The start's error speaks of one occurrence's date; editing the whole series leaves it be.
    if (m_instanceDate.isValid())
        m_startEditor->startError()->setVisible(problem.excluded);
    m_endEditor->endError()->setVisible(problem.endUnresolvable);
    m_recurrenceEditor->endDateError()->setVisible(problem.recurrenceEndsEarly);
}

EditEventTimePage::DateProblem EditEventTimePage::dateProblem(const Scheduling::EventSeries& event) const
{
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject();
    if (m_instanceDate.isValid())
        return {event.isExcluded(m_instanceDate), !event.isOccurrenceResolvable(m_instanceDate, calculator)};
    const bool endUnresolvable = !event.isOccurrenceResolvable(event.firstDate(), calculator);
    return {false, endUnresolvable, !endUnresolvable && !event.isSeriesValid(calculator)};
}

void EditEventTimePage::onRefusalChanged()
{
    emit validityChanged();
    // Once a Finish was tried, a number refused as the focus leaves it for Finish turns
    // Finish off under the press, and the press does nothing: the focus goes back to what
    // keeps the page, as a refused Finish gives it.
    const QWidget* focus = QApplication::focusWidget();
    if (m_validationRequested && focus && focus->window() == window() && !isAncestorOf(focus) && !isValid())
        focusProblem();
}

void EditEventTimePage::focusProblem()
{
    // The field of the problem the refused Finish says first.
    if (const auto refusal = edit_event_time_page_detail::typedRefusal(*m_startEditor, *m_endEditor)) {
        refusal->field->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto event = eventOf(m_eventId);
    if (!event)
        return;
    const DateProblem problem = dateProblem(*event);
    if (problem.excluded) {
        m_startEditor->startDateField()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (problem.endUnresolvable) {
        m_endEditor->showEndError(true);
        return;
    }
    if (problem.recurrenceEndsEarly) {
        m_recurrenceEditor->endDateField()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // One occurrence has no recurrence of its own to refuse.
    if (m_instanceDate.isValid())
        return;
    RecurrenceEdit* rule = m_recurrenceEditor->recurrenceField();
    if (rule->isRefused()) {
        QSpinBox* refused = rule->pages()->currentIndex() == int(Scheduling::RecurrenceType::Daily)
                                ? rule->daysEdit()
                                : rule->monthlyDateEdit();
        refused->setFocus(Qt::OtherFocusReason);
    } else if (m_recurrenceEditor->isCountRefused()) {
        m_recurrenceEditor->countField()->setFocus(Qt::OtherFocusReason);
    }
}

QString EditEventTimePage::invalidReason() const
{
    if (!m_validationRequested && !m_rangesTaken)
        return QString();
    const auto event = eventOf(m_eventId);
    // An event gone from the project (a rollback elsewhere) has nothing left to refuse.
    if (!event)
        return QString();
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject();
    return m_validationRequested ? timeProblem(*event, calculator) : rangeProblem(*event, calculator);
}

QString EditEventTimePage::rangeProblem(const Scheduling::EventSeries& event,
                                        AstronomicalEventCalculator& calculator) const
{
    if (m_instanceDate.isValid())
        return event.isOccurrenceResolvable(m_instanceDate, calculator) ? QString() : m_endEditor->endError()->text();
    if (event.isSeriesValid(calculator))
        return QString();
    if (!Scheduling::EventSeries::isResolvable(event.baseExtent, calculator))
        return m_endEditor->endError()->text();
    return m_recurrenceEditor->endDateError()->text();
}

QString EditEventTimePage::timeProblem(const Scheduling::EventSeries& event,
                                       AstronomicalEventCalculator& calculator) const
{
    // A number put back is not the time typed, whatever else holds.
    if (const auto refusal = edit_event_time_page_detail::typedRefusal(*m_startEditor, *m_endEditor))
        return refusal->words->text();
    if (m_instanceDate.isValid()) {
        if (event.isExcluded(m_instanceDate))
            return m_startEditor->startError()->text();
        if (!event.isOccurrenceResolvable(m_instanceDate, calculator))
            return m_endEditor->endError()->text();
        return QString();
    }
    if (!event.isSeriesValid(calculator)) {
        if (!Scheduling::EventSeries::isResolvable(event.baseExtent, calculator))
            return m_endEditor->endError()->text();
        // The other way a series fails: its recurrence ends before its first date.
        return m_recurrenceEditor->endDateError()->text();
    }
    if (!event.rule.isValid())
        return tr("Choose when the event recurs.");
    if (m_recurrenceEditor->recurrenceField()->isRefused())
        return m_recurrenceEditor->recurrenceField()->refusalLabel()->text();
    if (m_recurrenceEditor->isCountRefused())
        return m_recurrenceEditor->countError()->text();
    return QString();
}

void EditEventTimePage::retranslateUi()
{
    m_title->setText(tr("Set the event's time"));
    m_goToStart->setToolTip(tr("Go to start of event"));
    m_goToStart->setText(tr("Go to start of event"));
    m_goToEnd->setToolTip(tr("Go to end of event"));
    m_goToEnd->setText(tr("Go to end of event"));
    m_dateActions->retranslate();
    // The plan's words for its zoom; set so, a button that is off keeps saying why.
    setActionTextAndToolTip(m_zoom->zoomInAction(), tr("Zoom in"), QString());
    setActionTextAndToolTip(m_zoom->zoomOutAction(), tr("Zoom out"), QString());
}

void EditEventTimePage::updateIcons()
{
    m_zoom->zoomInAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("zoom_in")));
    m_zoom->zoomOutAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("zoom_out")));
    m_goToStart->setIcon(ZelvoAppTheme::icon(QStringLiteral("go_to_schedule_start")));
    m_goToEnd->setIcon(ZelvoAppTheme::icon(QStringLiteral("go_to_schedule_end")));
    m_dateActions->updateIcons(devicePixelRatioF(), style());
}

bool EditEventTimePage::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (edit_event_time_page_detail::isZoomIn(key) || edit_event_time_page_detail::isZoomOut(key)) {
            event->accept();
            return true;
        }
    }
    return HelperPage::event(event);
}

void EditEventTimePage::keyPressEvent(QKeyEvent* event)
{
    if (edit_event_time_page_detail::isZoomIn(event)) {
        if (m_zoom->zoomInAction()->isEnabled())
            m_zoom->zoomInAction()->trigger();
        return;
    }
    if (edit_event_time_page_detail::isZoomOut(event)) {
        if (m_zoom->zoomOutAction()->isEnabled())
            m_zoom->zoomOutAction()->trigger();
        return;
    }
    HelperPage::keyPressEvent(event);
}

void EditEventTimePage::showEvent(QShowEvent* event)
{
    HelperPage::showEvent(event);
    selectEventInView();
}
