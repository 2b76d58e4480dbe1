#pragma once

#include <cstdint>
#include <memory>
#include <tuple>

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "appengine/scene_editor.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "archive/typed_access.h"
#include "commands/scene_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/space_location.h"
#include "programming/timeline.h"
#include "scenes/scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/scene_command_members.h"
#include "widgets/scene/timeline/timeline_widget.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/colour/colour_picker.h"
#include "korvel_widgets/colour/colour_picker_parts.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "playback/playback_api.h"
#include "ru_dev/plan/plan_feedback.h"
#include "tests/app/helper_gui_driver.h"
#include "widgets/scene/cards/colour_cards.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/scene/timeline/static_scene_context_widget.h"

// The scene editor as its window tests meet it: a test makes its project's fixtures and
// scenes, then saves the project to a file of its own and opens it again by its path with
// File > Open, as the user comes back to a project to edit its scenes. An edit left open is
// discarded unasked, whether the test leaves a scene or the project closes.
namespace scene_editor_test {

class SceneEditorWindowTest : public walkthrough_gui_driver::WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        // Before the new project: an edit that an earlier test's last queued events opened
        // again after its end is discarded unasked too, where the question would wait for
        // an answer no test gives.
        editor()->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
        WalkthroughWindowTest::SetUp();
        walkthrough_gui_driver::window().resize(1600, 1000);
    }
    void TearDown() override
    {
        // The edit left open is discarded unasked as the project closes.
        WalkthroughWindowTest::TearDown();
        editor()->setAsker({});
        m_answered.reset();
    }
    static SceneEditor* editor() { return walkthrough_gui_driver::engine().editingContext().sceneEditor(); }

    // A scene of the kind placed at the point of the first space, one undoable edit as the add
    // panel makes it; INVALID_OBJECT when the edit was refused.
    static Archive::ObjectId makeScene(int32_t kind, const QPointF& at)
    {
        using walkthrough_gui_driver::engine;
        auto* create = new CreateSceneCommand(kind, SpaceLocation(0, at), false, engine().editingContext(),
                                              scene_command_test::sceneCommandMembersOf(engine()));
        if (!engine().editingContext().undoManager()->push(create))
            return Archive::INVALID_OBJECT;
        return Archive::ObjectId(create->sceneId());
    }

    // The static scene opened in the editor, the fixtures chosen with a band drawn around them,
    // the colour card's red, green and blue and the intensity typed, and the edit committed.
    static void colourOnTheCards(Archive::ObjectId scene, const std::vector<Archive::ObjectId>& instances,
                                 const QColor& wanted)
    {
        using namespace walkthrough_gui_driver;
        editor()->editScene(int32_t(scene));
        settleEditor();
        ASSERT_EQ(editor()->currentSceneId(), scene);
        auto* canvas = window().findChild<PlanView*>();
        canvas->zoomToFit();
        settleEditor();
        QRect around;
        for (Archive::ObjectId instance : instances) {
            PlanFixture* item = engine().canvasServices().planScene()->fixtureItem(int32_t(instance));
            ASSERT_NE(item, nullptr);
            around |= QRect(canvas->mapFromScene(item->scenePos()), QSize(1, 1));
        }
        drag(canvas->viewport(), around.topLeft() - QPoint(30, 30), around.bottomRight() + QPoint(30, 30));
        settleEditor();
        auto* cards = window().findChild<StaticSceneContextWidget*>();
        ASSERT_NE(cards, nullptr);
        const std::pair<ColourSlider::Component, int> components[] = {
            {ColourSlider::Red, wanted.red()}, {ColourSlider::Green, wanted.green()}, {ColourSlider::Blue, wanted.blue()}};
        for (const auto& [component, value] : components) {
            for (ColourSpinBox* box : cards->icmyCard()->picker()->findChildren<ColourSpinBox*>()) {
                if (box->component() == component) {
                    ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(box, QString::number(value)));
                    QTest::keyClick(box, Qt::Key_Return);
                    settleEditor();
                }
            }
        }
        QSpinBox* intensity = cards->intensityCard()->spinBox();
        ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(intensity, QStringLiteral("255")));
        QTest::keyClick(intensity, Qt::Key_Return);
        settleEditor();
        ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->commitAction())));
        settleEditor();
        ASSERT_FALSE(editor()->hasEditedScene());
    }

    // Whether each fixture instance shows its colour on the plan, within a rounding step.
    static ::testing::AssertionResult planShows(const std::vector<Archive::ObjectId>& instances,
                                                const std::vector<QColor>& wanted)
    {
        using namespace walkthrough_gui_driver;
        PlanFeedback* feedback = engine().canvasServices().planFeedback();
        feedback->forceFrameEvent();
        feedback->forceTimerTick();
        deliverPosted();
        for (size_t i = 0; i < wanted.size() && i < instances.size(); ++i) {
            const QColor shown = main_window_test::planColourOf(instances[i]);
            const auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
            if (!shown.isValid() || !near(shown.red(), wanted[i].red()) || !near(shown.green(), wanted[i].green())
                || !near(shown.blue(), wanted[i].blue()))
                return ::testing::AssertionFailure()
                       << "fixture " << i << " shows " << main_window_test::describe(shown).toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    // The same once the playback has brought the colours there: a scene's fade runs on the
    // engine's own clock. The deadline is far beyond any fade of the project.
    static ::testing::AssertionResult settlesOn(const std::vector<Archive::ObjectId>& instances,
                                                const std::vector<QColor>& wanted)
    {
        QDeadlineTimer deadline(30000);
        ::testing::AssertionResult shown = planShows(instances, wanted);
        while (!shown && !deadline.hasExpired()) {
            PlaybackAPI::waitForEngine();
            shown = planShows(instances, wanted);
        }
        return shown;
    }

    // Two RGB fixtures side by side in a new space and, below them, the timeline scene that
    // the timeline tests edit.
    void placeFixturesAndATimeline()
    {
        ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60), QPoint(160, 60)}));
        m_scene = makeScene(Scene::Timeline, QPointF(220, 300));
        ASSERT_NE(m_scene, Archive::INVALID_OBJECT);
    }

    // What the edits made so far posted has run; then the project is saved as the name in the
    // test's folder, closed and opened again with File > Open. The file dialogs answer with
    // that file from then on.
    void saveAndOpenAgain(const QString& name)
    {
        walkthrough_gui_driver::settleEditor();
        m_file = m_folder.filePath(name + QLatin1Char('.') + walkthrough_gui_driver::app().projectFileExtension());
        m_answered = std::make_unique<main_window_test::FileDialogsAnswered>(m_file);
        ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
        walkthrough_gui_driver::settleEditor();
    }
    // The project saved to its file once more, closed and opened again the same way.
    void saveAndOpenAgain()
    {
        ASSERT_NE(m_answered, nullptr) << "the project was never saved to a file of the test's";
        m_answered->answerOnceMore(m_file);
        ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
        walkthrough_gui_driver::settleEditor();
    }
    // The edit committed by the editor's button, then the project saved, closed and opened
    // again.
    void commitSaveAndOpenAgain()
    {
        using walkthrough_gui_driver::visibleButtonOf;
        ASSERT_NO_FATAL_FAILURE(walkthrough_gui_driver::clickCentre(visibleButtonOf(editor()->commitAction())));
        walkthrough_gui_driver::settleEditor();
        ASSERT_FALSE(editor()->hasEditedScene());
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain());
    }

    // The visible element area of the timeline editor.
    static TimelineWidget* elementArea()
    {
        TimelineWidget* area = nullptr;
        for (TimelineWidget* shown : walkthrough_gui_driver::window().findChildren<TimelineWidget*>())
            if (shown->isVisible())
                area = shown;
        return area;
    }
    // The timeline scene opened in the editor, Add preset clicked, then the first row at 5 s:
    // one preset of 10 s, which comes chosen. Without moved, the click comes with no move
    // before it, as a pen's or a touch's does.
    void placeAPreset(bool moved = true)
    {
        using namespace walkthrough_gui_driver;
        editor()->editScene(int32_t(m_scene));
        settleEditor();
        ASSERT_EQ(editor()->currentSceneId(), m_scene);
        ASSERT_NO_FATAL_FAILURE(addTheFirstPresetAt(5000, 0, moved));
        ASSERT_EQ(editor()->elementEditor()->selection().count(), 1u) << "the placed preset comes chosen";
    }
    // In the timeline editor of an empty timeline scene: Add preset clicked, then the first
    // row at `ms`, `dx` pixels on, so that a click at the start lands inside the timeline.
    // Without moved, the click comes with no move before it.
    static void addTheFirstPresetAt(int32_t ms, int dx = 0, bool moved = true)
    {
        using namespace walkthrough_gui_driver;
        TimelineElementPainter* painter = engine().simulationServices().timelineElementPainter();
        ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(painter->addAction())));
        settleEditor();
        ASSERT_EQ(painter->state(), TimelineElementPainter::Ready);
        TimelineWidget* area = elementArea();
        ASSERT_NE(area, nullptr);
        const QPoint at(area->mapper().timeToPos(ms) + dx, area->rowHeight() / 2);
        if (moved)
            hover(area, at);
        QTest::mouseClick(area, Qt::LeftButton, {}, at);
        settleEditor();
        ASSERT_EQ(editor()->rowModel()->elementCount(), 1u);
    }
    // The placed preset chosen again as the user chooses it: a plain click on the row before
    // it lets it go, a plain click on its middle takes it.
    void chooseThePresetWithAClick()
    {
        using walkthrough_gui_driver::settleEditor;
        TimelineWidget* area = elementArea();
        ASSERT_NE(area, nullptr);
        const int row = area->rowHeight() / 2;
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->mapper().timeToPos(1000), row));
        settleEditor();
        ASSERT_EQ(editor()->elementEditor()->selection().count(), 0u);
        const auto [start, end, length] = storedTimes();
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->mapper().timeToPos((start + end) / 2), row));
        settleEditor();
        ASSERT_EQ(editor()->elementEditor()->selection().count(), 1u);
    }
    // The stored times of the timeline scene's one preset, and the timeline's length; all -1
    // unless the scene holds exactly one preset.
    std::tuple<int32_t, int32_t, int32_t> storedTimes() const
    {
        const auto scene = Archive::get<Scene>(m_scene);
        if (!scene)
            return {-1, -1, -1};
        const auto timeline = Archive::get<Timeline>(Archive::ObjectId(scene->contentId));
        if (!timeline || timeline->elementCount() != 1)
            return {-1, -1, -1};
        for (uint32_t id = 0;; ++id) {
            if (timeline->hasElement(id)) {
                const auto [start, end] = timeline->elementTimes(id);
                return {start, end, timeline->getLength()};
            }
        }
    }

    QTemporaryDir m_folder;
    // The project's file, once saveAndOpenAgain has named it.
    QString m_file;
    std::unique_ptr<main_window_test::FileDialogsAnswered> m_answered;
    // The test's timeline scene and static scene, those it makes.
    Archive::ObjectId m_scene = Archive::INVALID_OBJECT;
    Archive::ObjectId m_static = Archive::INVALID_OBJECT;
};

} // namespace scene_editor_test
