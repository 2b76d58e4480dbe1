// A scene placed on the plan with the scene painter opens in the scene editor, and undoing a
// scene lets the preset painter go of that scene's template. Both go through the hooks the
// scene commands ask of the engine, which the program's engine answers with its scene editor:
// nothing here hands it other hooks.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>

#include "appengine/scene_editor.h"
#include "event_loop_wait.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/zelvo_preset_library.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "scenes/scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/scene/scene_library_widget.h"

namespace scene_placing_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using comms_test::waitFor;

class ScenePlacingGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_space = main_window_test::placeTwoRgbFixtures().space;
        ASSERT_NE(m_space, Archive::INVALID_OBJECT);
    }

    // The last scene the project holds, or INVALID_OBJECT.
    static Archive::ObjectId lastScene() { return walkthrough_gui_driver::newestOf<Scene>(); }

    // The painter panel's Scenes card, the row of the kind in its list, then a click on the
    // plan inside the space, as the user places a scene.
    void placeWithThePainter(int32_t kind, const QPointF& at)
    {
        ASSERT_NO_FATAL_FAILURE(main_window_test::openAddPanelCard("scenePainterButton"));
        auto* library = window().painterWidget()->findChild<SceneLibraryWidget*>();
        ASSERT_NE(library, nullptr);
        ASSERT_NO_FATAL_FAILURE(
            main_window_test::clickRowWhere(library->view(), SceneLibraryProxyModel::SceneTypeRole, kind));
        settle();
        auto* canvas = window().findChild<PlanView*>();
        ASSERT_NE(canvas, nullptr);
        const QPoint point = canvas->mapFromScene(at);
        ASSERT_TRUE(canvas->viewport()->rect().contains(point));
        hover(canvas->viewport(), point);
        clickCentre(canvas->viewport(), point);
        settleEditor();
    }

    Archive::ObjectId m_space = Archive::INVALID_OBJECT;
};

// A scene placed with a plain click opened nothing: the scene commands found no hooks and
// the editor stayed shut. The editor opens on the new scene, of each kind the list offers.
TEST_F(ScenePlacingGuiTest, AScenePlacedOnThePlanOpensInTheEditor)
{
    const struct
    {
        const char* what;
        int32_t kind;
        QPointF at;
    } rows[] = {
        {"static", Scene::Static, QPointF(250, 420)},
        {"timeline", Scene::Timeline, QPointF(450, 420)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Archive::ObjectId before = lastScene();
        ASSERT_NO_FATAL_FAILURE(placeWithThePainter(row.kind, row.at));
        const Archive::ObjectId placed = lastScene();
        ASSERT_NE(placed, before) << "a scene is made";
        const auto stored = Archive::get<Scene>(placed);
        ASSERT_TRUE(stored);
        EXPECT_EQ(int32_t(stored->type), row.kind);
        EXPECT_EQ(stored->location.spaceId, m_space);
        ASSERT_TRUE(waitFor([&] { return editor()->currentSceneId() == placed; }, 10000))
            << "the editor opens on the placed scene";
        EXPECT_TRUE(editor()->hasEditedScene());
        saveForReview(QStringLiteral("scene_placed_opens_editor_%1").arg(QLatin1String(row.what)));
        // Escape leaves the editor for the plan, where the next scene is placed.
        QTest::keyClick(&window(), Qt::Key_Escape);
        settleEditor();
        ASSERT_TRUE(waitFor([] { return engine().editingContext().stateMachine()->select()->active(); }));
    }
}

// Undoing a scene's creation while the preset painter painted with that scene's template
// (a static scene serves as a preset) left the painter on a template that no longer exists;
// it returns to the default template.
TEST_F(ScenePlacingGuiTest, UndoingASceneLetsThePresetPainterGoOfItsTemplate)
{
    const Archive::ObjectId scene = makeScene(Scene::Static, QPointF(300, 400));
    ASSERT_NE(scene, Archive::INVALID_OBJECT);
    TimelineElementPainterParameters* parameters = engine().simulationServices().timelineElementPainter()->parameters();
    const QUuid own = scenePresetTemplateId(int32_t(scene));
    // As the preset picker chooses the scene's own template among the project's presets.
    ZelvoPresetLibrary* library = engine().libraryServices().presetLibrary();
    parameters->setPresetTemplateId(library->numberOf(own));
    ASSERT_EQ(parameters->templateUuid(), own);
    engine().editingContext().undoManager()->activeStack()->undo();
    settleEditor();
    EXPECT_FALSE(Archive::get<Scene>(scene));
    EXPECT_NE(parameters->templateUuid(), own);
}

} // namespace
} // namespace scene_placing_gui_test
