// Scenes started by the schedule in the running main window: a scene event made in the
// schedule helper of the Control tab, the project saved and opened again, the simulation
// played and its clock run into the event; the space's current scene and the colour the plan
// shows for its fixtures are the event's scene's.
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>

#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/simulation/simulation_controller.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/edit_event_time_page.h"
#include "helpers/schedule/event_time_editors.h"
#include "helpers/schedule/schedule_helper.h"
#include "helpers/schedule/select_event_object_page.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "output/fixture_instance.h"
#include "playback/playback_api.h"
#include "project/project_properties.h"
#include "tests/app/date_time_edit_rows.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "util/scheduling_event.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/schedule_values/astro_time_edit.h"
#include "widgets/schedule_values/duration_edit.h"
#include "widgets/scene/cards/colour_cards.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/scene/timeline/static_scene_context_widget.h"
#include "widgets/zelvo_segmented_control.h"
#include "korvel_widgets/colour/colour_picker.h"
#include "korvel_widgets/colour/colour_picker_parts.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "widgets/simulation/simulated_absolute_time_widget.h"
#include "widgets/simulation/simulated_date_time_edit.h"

namespace scheduled_scenes_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// The row of the list whose object is `id`, clicked.
void clickObjectRow(QListView* list, int32_t id)
{
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::UserRole + 1).toInt() == id) {
            list->scrollTo(index);
            clickCentre(list->viewport(), list->visualRect(index).center());
            return;
        }
    }
    FAIL() << "no row for object " << id;
}

// A space "Lobby" of two RGB fixtures and the static scenes "Welcome" (red) and "Evening"
// (blue) in it, their colours set on the scene editor's cards, in a project located in
// London, saved and opened again.
class ScheduledScenesGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        const main_window_test::PlacedFixtures placed = main_window_test::placeTwoRgbFixtures();
        m_space = placed.space;
        m_instances = placed.instances;
        ASSERT_EQ(m_instances.size(), 2u);
        m_welcome = sceneInLobby(QPointF(250, 420));
        m_evening = sceneInLobby(QPointF(450, 420));
        ASSERT_NE(m_welcome, Archive::INVALID_OBJECT);
        ASSERT_NE(m_evening, Archive::INVALID_OBJECT);
        {
            // London, as the project properties' location page stores it.
            Archive::EditContext context;
            auto properties = Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID);
            ASSERT_TRUE(properties);
            properties->location.latitude = GeoCoord{0, 51, 30, 0};
            properties->location.longitude = GeoCoord{1, 0, 7, 0};
            context.commit();
        }
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(QStringLiteral("Lobby")));
        ASSERT_NO_FATAL_FAILURE(colourOnTheCards(m_welcome, m_instances, QColor(255, 0, 0)));
        ASSERT_NO_FATAL_FAILURE(colourOnTheCards(m_evening, m_instances, QColor(0, 0, 255)));
    }
    void TearDown() override
    {
        if (m_simulating) {
            time().setRate(1);
            main_window_test::clickSimulatorButton(SimulatorActions::Stop);
            time().setSteadyClock({});
        }
        SceneEditorWindowTest::TearDown();
    }

    Archive::ObjectId sceneInLobby(const QPointF& at)
    {
        auto* create = new CreateSceneCommand(Scene::Static, SpaceLocation(m_space, at), false,
                                              engine().editingContext(),
                                              scene_command_test::sceneCommandMembersOf(engine()));
        if (!engine().editingContext().undoManager()->push(create))
            return Archive::INVALID_OBJECT;
        return Archive::ObjectId(create->sceneId());
    }

    // A new scene event of the scene in the Lobby, made in the schedule helper from the
    // Control tab's card: its target chosen from the lists, `timing` on its time page, then
    // Add Event and Finish.
    void scheduleScene(Archive::ObjectId scene, const std::function<void(EditEventTimePage&)>& timing)
    {
        showSelectionHome();
        clickControlTab();
        auto* control = window().findChild<ControlContextWidget*>();
        ASSERT_NE(control, nullptr);
        const bool drove = driveModalHelper<ScheduleHelper>(
            control->card(ControlContextWidget::ScheduleCard), [&](ScheduleHelper& helper) {
                QToolButton* add = nullptr;
                for (auto* button : helper.findChildren<QToolButton*>()) {
                    if (button->defaultAction() == helper.calendarPage()->addAction() && button->isVisible())
                        add = button;
                }
                ASSERT_NE(add, nullptr);
                clickCentre(add);
                ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::SelectObject);
                SelectEventObjectPage& target = *helper.objectPage();
                if (target.spaceList()->isVisible()) {
                    ASSERT_NO_FATAL_FAILURE(clickObjectRow(target.spaceList(), int32_t(m_space)));
                }
                ASSERT_NO_FATAL_FAILURE(clickObjectRow(target.sceneList(), int32_t(scene)));
                ASSERT_EQ(target.selectedObject(), int32_t(scene));
                clickCentre(helper.nextButton());
                ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime);
                timing(*helper.timePage());
                clickCentre(helper.finishButton());
                ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::Calendar);
                clickCentre(helper.finishButton());
            });
        ASSERT_TRUE(drove);
    }

    static SimulatedAbsoluteTime& time()
    {
        return engine().simulationServices().simulationController()->simulatedTime();
    }
    // Play on the tool bar, the simulated clock measured on the test's own steady clock.
    void play()
    {
        time().setSteadyClock([this] { return m_steady; });
        main_window_test::clickSimulatorButton(SimulatorActions::Play);
        settle();
        ASSERT_TRUE(engine().simulationServices().simulationController()->projectSimulationInForce());
        m_simulating = true;
    }
    // The clock's popover opened, the time typed over its hour and Return.
    void typeClock(const QString& digits)
    {
        auto* clock = window().findChild<SimulatedAbsoluteTimeWidget*>();
        ASSERT_NE(clock, nullptr);
        clickCentre(clock->findChild<QToolButton*>());
        settle();
        ASSERT_TRUE(clock->editor()->isVisible());
        date_time_edit_rows::typeFromHour(clock->editor()->timeEdit(), digits);
        QTest::keyClick(clock->editor()->timeEdit(), Qt::Key_Return);
        settle();
    }
    // The clock run on for the seconds, a tick at each, and the engine caught up.
    void run(int seconds)
    {
        for (int s = 0; s < seconds; ++s) {
            m_steady += 1'000'000'000;
            time().tickNow();
        }
        for (int i = 0; i < 4; ++i)
            PlaybackAPI::waitForEngine();
        deliverPosted();
        settle();
    }
    int32_t currentScene() const { return PlaybackAPI::spaceState(int32_t(m_space)).currentScene; }
    ::testing::AssertionResult settlesOn(int red, int green, int blue) const
    {
        return SceneEditorWindowTest::settlesOn(m_instances, {QColor(red, green, blue), QColor(red, green, blue)});
    }

    Archive::ObjectId m_space = Archive::INVALID_OBJECT;
    std::vector<Archive::ObjectId> m_instances;
    Archive::ObjectId m_welcome = Archive::INVALID_OBJECT;
    Archive::ObjectId m_evening = Archive::INVALID_OBJECT;
    int64_t m_steady = 0;
    bool m_simulating = false;
};

TEST_F(ScheduledScenesGuiTest, TheScheduleStartsItsScenesAsTheSimulatedClockRunsIntoThem)
{
    QDate day;
    ASSERT_NO_FATAL_FAILURE(scheduleScene(m_welcome, [&](EditEventTimePage& page) {
        date_time_edit_rows::typeFromHour(page.startEditor()->startTimeField(), QStringLiteral("1500"));
        DurationEdit* duration = page.endEditor()->durationField();
        date_time_edit_rows::typeFromHour(duration->timeEdit(), QStringLiteral("0100"));
        day = page.startEditor()->startDateField()->date();
    }));
    ASSERT_NO_FATAL_FAILURE(scheduleScene(m_evening, [&](EditEventTimePage& page) {
        date_time_edit_rows::clickSegment(page.startEditor()->startKindChoice(), 1);
        helper_gui_driver::chooseByKeyboard(page.startEditor()->astroStartField()->typeCombo(),
                                            QStringLiteral("Sunset"));
        // Sunset in London falls between 15:50 and 21:30 on any day of the year: eight
        // hours from it run past 23:30 on every one.
        date_time_edit_rows::typeFromHour(page.endEditor()->durationField()->timeEdit(), QStringLiteral("0800"));
    }));
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain());
    ASSERT_EQ(Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID), 2u);

    ASSERT_NO_FATAL_FAILURE(play());
    time().setDateTime(day, QTime(12, 0));
    ASSERT_NO_FATAL_FAILURE(typeClock(QStringLiteral("145940")));
    ASSERT_EQ(time().currentDateTime().time(), QTime(14, 59, 40));
    run(5);
    const int32_t before = currentScene();
    EXPECT_NE(before, int32_t(m_welcome)) << "nothing of the schedule runs before the event";
    EXPECT_NE(before, int32_t(m_evening));
    EXPECT_TRUE(settlesOn(0, 0, 0)) << "the Lobby is dark";

    run(30);
    EXPECT_EQ(currentScene(), int32_t(m_welcome)) << "the event's scene starts at 15:00";
    EXPECT_TRUE(settlesOn(255, 0, 0));

    // Past sunset in London, whatever the day of the year.
    ASSERT_NO_FATAL_FAILURE(typeClock(QStringLiteral("233000")));
    run(5);
    EXPECT_EQ(currentScene(), int32_t(m_evening)) << "the sunset event's scene";
    EXPECT_TRUE(settlesOn(0, 0, 255));
}

} // namespace
} // namespace scheduled_scenes_gui_test
