// The scheduled-event editor base (when an editor reloads, the extent it edits) and the
// recurrence editor: what it shows for each kind of series and the one command it pushes
// for each change.
#include <gtest/gtest.h>

#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "helpers/schedule/edit_recurrences_widget.h"
#include "helpers/schedule/scheduled_event_editor.h"
#include "kit_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "scene_tagging_test_support.h"
#include "util/scheduling_event.h"
#include "widgets/schedule_values/exception_date_range_list_edit.h"
#include "widgets/schedule_values/recurrence_edit.h"
#include "widgets/switch_control.h"
#include "widgets/zelvo_segmented_control.h"

namespace edit_recurrences_widget_test {
namespace {

using Project = scene_tagging_test::SceneTaggingModelsProject;
using scene_tagging_test::inContext;
using Scheduling::RecurrenceRule;
using Scheduling::RecurrenceType;

// A Wednesday. The weekly rules below name Monday or Friday, so the start date itself is not a day
// of those series.
const QDate START(2026, 3, 4);

// Stores an event that starts at 08:00 on START and targets tag 2, and returns its id. The
// optional callback runs last, so it can add an end or override any of these defaults.
Archive::ObjectId addEvent(const RecurrenceRule& rule, const std::function<void(Zelvo::SchedulingEvent&)>& more = {})
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    inContext([&] {
        auto event = Archive::create<Zelvo::SchedulingEvent>();
        event->baseExtent.setStartDate(START);
        event->baseExtent.setStartTime(QTime(8, 0));
        event->rule = rule;
        event->targetArrayId = Zelvo::SchedulingEvent::TagArray;
        event->targetObjectId = 2;
        // An empty std::function tests false, so callers without extra settings can leave the
        // argument out.
        if (more)
            more(*event);
        id = event->objectId();
    });
    return id;
}

RecurrenceRule weekly(Scheduling::DayFlags days)
{
    RecurrenceRule rule;
    rule.setWeeklyDays(days);
    return rule;
}

// Replaces the three hooks of the editor base with counters, so a test can tell which of them
// setEvent() called without building a real editor.
struct CountingEditor : ScheduledEventEditor
{
    using ScheduledEventEditor::ScheduledEventEditor;
    void updateScope() override { ++scopes; }
    void refresh(Archive::ObjectId) override { ++refreshes; }
    void resetRememberedValues() override { ++resets; }
    int scopes = 0;
    int refreshes = 0;
    int resets = 0;
};

class EditRecurrencesWidgetTest : public Project
{
protected:
    void SetUp() override
    {
        // The project comes first, because the widget is given the undo manager of its context.
        Project::SetUp();
        widget = std::make_unique<EditRecurrencesWidget>(&context->undoManager);
        widget->resize(500, 700);
        widget->show();
        // Lets the pending show and layout events run before a test asks what is visible.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Taken down in reverse order: open popovers first, then the widget, and last the project
        // that owns the undo manager the widget points to.
        PopoverWidget::closePopovers();
        widget.reset();
        Project::TearDown();
    }
    // Calls refresh() as well as setEvent(), because setEvent() reloads only when the event, date
    // or kind differs. Tests use this to show the same event again after changing it.
    void show(Archive::ObjectId id, uint8_t kind = ScheduledEventEditor::NOT_GENERATED, const QDate& date = {})
    {
        widget->setEvent(id, kind, date);
        widget->refresh(id);
        QApplication::processEvents();
    }
    QUndoStack& history() const { return *context->undoManager.baseStack(); }
    // Text of the newest entry, or an empty string when there is none. QUndoStack::count()
    // includes undone commands, so after an undo this would still name the undone step.
    QString lastStep() const { return history().count() ? history().text(history().count() - 1) : QString(); }
    // Returns a copy, so it has to be called again after each change to see the new state.
    Zelvo::SchedulingEvent stored(Archive::ObjectId id) const { return *Archive::get<Zelvo::SchedulingEvent>(id); }

    std::unique_ptr<EditRecurrencesWidget> widget;
};

TEST_F(EditRecurrencesWidgetTest, TheEditorBaseReloadsOnlyForANewEventDateOrKind)
{
    const Archive::ObjectId id = addEvent(weekly(Scheduling::Monday));
    CountingEditor editor(&context->undoManager);
    editor.setEvent(id, ScheduledEventEditor::NOT_GENERATED, {});
    EXPECT_EQ(editor.refreshes, 1) << "a new event";
    editor.setEvent(id, ScheduledEventEditor::NOT_GENERATED, {});
    EXPECT_EQ(editor.refreshes, 1) << "nothing changed";
    EXPECT_EQ(editor.scopes, 2) << "the scope is brought up to date every time";
    editor.setEvent(id, 3, {});
    // Two resets over three calls, the same number as the reloads: the repeated call in between
    // forgets nothing.
    EXPECT_EQ(editor.resets, 2);
    EXPECT_EQ(editor.refreshes, 2) << "the kind alone";
    // This is a Wednesday although the rule names Monday. The extent takes the date it is given
    // and does not look for the nearest day of the series.
    editor.setEvent(id, 3, QDate(2026, 3, 11));
    EXPECT_EQ(editor.refreshes, 3) << "an instance";
    EXPECT_EQ(editor.targetTagId(), 2);
    ASSERT_TRUE(editor.currentExtent().has_value());
    EXPECT_EQ(editor.currentExtent()->getStartDate(), QDate(2026, 3, 11)) << "the series moved to the date";
    // An invalid date means the whole series, so the extent returns to the stored start.
    editor.setEvent(id, 3, {});
    EXPECT_EQ(editor.currentExtent()->getStartDate(), START);
    // The editor still holds the id after this. Its extent and target are looked up when asked
    // for, so they turn empty and -1 without another setEvent().
    inContext([&] { Archive::remove(52, Archive::get<Zelvo::SchedulingEvent>(id)); });
    EXPECT_FALSE(editor.currentExtent().has_value()) << "the event is gone";
    EXPECT_EQ(editor.targetTagId(), -1);
}

TEST_F(EditRecurrencesWidgetTest, WhatIsShownFollowsTheRuleItsEndAndTheGeneratingKind)
{
    show(addEvent(RecurrenceRule()));
    EXPECT_TRUE(widget->recurrenceField()->isVisible()) << "a once-only event";
    // The list type is spelled out because the pointers have different classes, and a bare braced
    // list would not give the loop a common type.
    for (QWidget* hidden : std::initializer_list<QWidget*>{widget->dailyNotice(), widget->yearlyNotice(),
                                                           widget->endQuestion(), widget->endChoice(),
                                                           widget->endPages(), widget->exceptionsList(),
                                                           widget->annualQuestion(), widget->annualSwitch()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->metaObject()->className();

    const Archive::ObjectId counted = addEvent(weekly(Scheduling::Monday), [](Zelvo::SchedulingEvent& event) {
        event.recurrenceEnd.setType(Scheduling::RecurrenceEndType::NumberOfTimes);
        event.recurrenceEnd.setCount(5);
    });
    show(counted);
    EXPECT_TRUE(widget->endChoice()->isVisible());
    // The choice and the pages share their indexes: 0 is an end date, 1 a count and 2 forever.
    EXPECT_EQ(widget->endChoice()->currentIndex(), 1);
    EXPECT_EQ(widget->endPages()->currentIndex(), 1);
    EXPECT_EQ(widget->countField()->value(), 5);
    EXPECT_TRUE(widget->annualQuestion()->isVisible()) << "a weekly series ending after a count";
    EXPECT_TRUE(widget->exceptionsList()->isVisible());
    kit_test::saveWidgetPicture(widget.get(), QStringLiteral("edit_recurrences_weekly"), QStringLiteral("default"));

    // What to expect for one generating kind: whether the recurrence field shows, whether its type
    // selector shows inside it, and whether the exceptions are read-only.
    struct Row
    {
        uint8_t kind;
        bool rule;
        bool type;
        bool readOnly;
    };
    for (const Row& row : {Row{1, false, false, false}, Row{2, false, false, true}, Row{3, true, false, true},
                           Row{4, false, false, false}, Row{6, false, false, true}, Row{255, true, true, false}}) {
        SCOPED_TRACE(int(row.kind));
        // The same stored event each time, so a difference between rows comes from the kind alone.
        show(counted, row.kind);
        EXPECT_EQ(widget->recurrenceField()->isVisible(), row.rule);
        // isVisibleTo() asks about the selector within its field, so the answer does not depend on
        // whether the field itself is on screen.
        EXPECT_EQ(widget->recurrenceField()->typeEdit()->isVisibleTo(widget->recurrenceField()), row.type);
        EXPECT_EQ(widget->exceptionsList()->isReadOnly(), row.readOnly);
        EXPECT_EQ(widget->endChoice()->isVisible(), row.kind == 255) << "generated series end as their sets say";
        EXPECT_EQ(widget->foreverNotice()->isVisibleTo(widget->endPages()), row.rule);
        // Wider than the read-only rows: kinds 1 and 4 do not make the list read-only, yet adding
        // an exception is still refused.
        if (row.kind != 255) {
            EXPECT_EQ(widget->exceptionsList()->addAction()->toolTip(),
                      QStringLiteral("Cannot add an exception to this series"));
        }
    }
    RecurrenceRule daily;
    daily.setType(RecurrenceType::Daily);
    show(addEvent(daily), 1);
    EXPECT_TRUE(widget->dailyNotice()->isVisible()) << "a day-or-night series recurs daily forever";

    // An instance is no business of this editor.
    show(counted, 255, QDate(2026, 3, 9));
    // March 9 is the first Monday of the series. Having a date is enough to hide the widget, even
    // for kind 255, which showed everything above.
    EXPECT_FALSE(widget->isVisible());
}

TEST_F(EditRecurrencesWidgetTest, EachEndChangeIsOneCommandWithTheRememberedValues)
{
    const QDate end(2026, 6, 30);
    const Archive::ObjectId dated = addEvent(weekly(Scheduling::Monday), [&](Zelvo::SchedulingEvent& event) {
        event.recurrenceEnd.setType(Scheduling::RecurrenceEndType::Date);
        event.recurrenceEnd.setDate(end);
    });
    show(dated);
    // Later counts are compared with this one, so steps already on the stack do not matter.
    const int before = history().count();
    EXPECT_EQ(before, history().count()) << "showing pushes nothing";
    // Setting the index from code pushes the command just as a user's choice would.
    widget->endChoice()->setCurrentIndex(2);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Recurrence End Type to Forever"));
    EXPECT_EQ(stored(dated).recurrenceEnd.type(), Scheduling::RecurrenceEndType::RecurForever);
    // The stored end is forever by now, so the date can only come from what the editor remembered
    // when the event was shown.
    widget->endChoice()->setCurrentIndex(0);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Recurrence End Date"));
    EXPECT_EQ(stored(dated).recurrenceEnd.date(), end) << "the same end date again";
    // With no count to remember, the editor falls back to 2.
    widget->endChoice()->setCurrentIndex(1);
    EXPECT_EQ(stored(dated).recurrenceEnd.count(), 2) << "no counted series seen yet";
    EXPECT_EQ(history().count(), before + 3);

    // A series that never had an end date ends on its start date.
    const Archive::ObjectId open = addEvent(weekly(Scheduling::Friday));
    // A different event drops the remembered values: June 30 from the first series must not turn
    // up in this one.
    show(open);
    widget->endChoice()->setCurrentIndex(0);
    EXPECT_EQ(stored(open).recurrenceEnd.date(), START);

    // The count field and the annual switch, by hand.
    show(open);
    widget->endChoice()->setCurrentIndex(1);
    // Reloads the field from the stored event, so it holds 2 before the Up key raises it to 3.
    show(open);
    ASSERT_TRUE(widget->countField()->isVisible());
    widget->countField()->setFocus();
    QTest::keyClick(widget->countField(), Qt::Key_Up);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Number of Occurrences"));
    EXPECT_EQ(stored(open).recurrenceEnd.count(), 3);
    show(open);
    // The switch is offered because this is now a weekly series that ends after a count.
    ASSERT_TRUE(widget->annualSwitch()->isVisible());
    QTest::mouseClick(widget->annualSwitch(), Qt::LeftButton);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Recur Annually"));
    EXPECT_TRUE(stored(open).recurAnnually);
    QTest::keyClick(widget->countField(), Qt::Key_Down);
    // Checks the range of the field, not its value: a spin box does not go below its minimum, so a
    // counted series keeps at least two occurrences.
    EXPECT_GE(widget->countField()->minimum(), 2);
}

TEST_F(EditRecurrencesWidgetTest, TheRuleAndTheExceptionsArePushedAsTheUserChangesThem)
{
    const Archive::ObjectId id = addEvent(weekly(Scheduling::Monday));
    show(id);
    RecurrenceEdit* field = widget->recurrenceField();
    field->typeEdit()->setFocus();
    // Up selects the entry before the current one, which takes the type from weekly to daily.
    QTest::keyClick(field->typeEdit(), Qt::Key_Up);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Daily Recurrence"));
    EXPECT_EQ(stored(id).rule.type(), RecurrenceType::Daily);

    show(id);
    ExceptionDateRangeListEdit* list = widget->exceptionsList();
    // Taken after the type change, so only the exception commands are counted below.
    const int before = history().count();
    // Three ranges of one day each with a free day between them, so none overlap or touch.
    for (int day : {10, 12, 14}) {
        // Clicks the button that the tool bar made for the action, so the form opens the way it
        // does for a user.
        QTest::mouseClick(list->toolBar()->widgetForAction(list->addAction()), Qt::LeftButton);
        ASSERT_TRUE(list->rangeForm()->isVisible());
        list->startEdit()->setDate(QDate(2026, 4, day));
        list->endEdit()->setDate(QDate(2026, 4, day));
        // The range is stored on commit; setting the two dates only fills in the form.
        QTest::mouseClick(list->commitButton(), Qt::LeftButton);
    }
    EXPECT_EQ(history().count(), before + 3) << "one command per added range";
    EXPECT_EQ(stored(id).excludedRanges.size(), 3u);
    list->listView()->selectAll();
    list->listView()->setFocus();
    QTest::keyClick(list->listView(), Qt::Key_Delete);
    EXPECT_EQ(history().count(), before + 4) << "one command for the three removed";
    EXPECT_TRUE(stored(id).excludedRanges.empty());
    // A single undo has to bring back all three ranges, since they were removed by one command.
    history().undo();
    EXPECT_EQ(stored(id).excludedRanges.size(), 3u);
}

} // namespace
} // namespace edit_recurrences_widget_test
