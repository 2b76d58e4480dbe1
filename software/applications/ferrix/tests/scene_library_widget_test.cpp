/*
 * Tests the list of scene kinds as a front end to the scene painter: feature settings choose which
 * rows are shown, and clicks or drags on a row arm, switch or disarm the painter. The tests send
 * mouse events to a real, shown widget and then read the painter's scene type, the state machine's
 * painting state and the style the delegate would draw with. The painter holds the armed kind, and
 * the list derives its selected look from it. Calls queued in the state machine have to be flushed
 * before a result is read.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/scene_painter.h"
#include "models/gui_features_manager.h"
#include "plan_scene_test_support.h"
#include "project/gui_features.h"
#include "scenes/scene.h"
#include "widgets/scene/scene_library_widget.h"

namespace scene_library_widget_test {
namespace {

// The shared project, opened, with a shown scene library of the engine.
class SceneLibraryWidgetTest : public plan_scene_test::PlanSceneTest
{
protected:
    void SetUp() override
    {
        PlanSceneTest::SetUp();
        engine->editingContext().stateMachine()->postOpenProject();
        flush();
        load();
        // The widget gets the engine's own feature manager and painter, so changes the tests make
        // through either of them reach the list.
        library = std::make_unique<SceneLibraryWidget>(engine->workspaceServices().guiFeaturesManager(),
                                                       engine->canvasServices().scenePainter());
        library->resize(220, 200);
        library->show();
        // Click positions come from the laid-out rows, so the window has to be exposed first. If
        // this assertion fails, gtest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(library.get()));
    }

    // The widget was built on objects of the engine, so it is destroyed before the base class
    // tears down.
    void TearDown() override
    {
        library.reset();
        PlanSceneTest::TearDown();
    }

    void flush() { ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine()); }
    ScenePainter& painter() { return *engine->canvasServices().scenePainter(); }
    // Asks the state machine and not the painter. The chosen type and the active mode are two
    // facts, and the click tests check that they change together.
    bool painting() const { return engine->editingContext().stateMachine()->scenePainter()->active(); }
    QAbstractItemModel& rows() { return *library->view()->model(); }

    // Starts from a fresh feature set, so a state given in an earlier call is not carried into the
    // next one.
    void setFeatures(GuiFeatures::State dynamic, GuiFeatures::State timeline)
    {
        GuiFeatures features;
        features.setState(int32_t(GuiFeature::DynamicScene), dynamic);
        features.setState(int32_t(GuiFeature::TimelineScene), timeline);
        engine->workspaceServices().guiFeaturesManager()->recompute(features);
    }
    QStringList texts()
    {
        QStringList shown;
        for (int row = 0; row < rows().rowCount(); ++row)
            shown << rows().index(row, 0).data().toString();
        return shown;
    }
    // Gives an invalid index when the text is not shown, so the mouse helpers need the name of a
    // visible row.
    QModelIndex rowOf(const QString& text)
    {
        for (int row = 0; row < rows().rowCount(); ++row)
            if (rows().index(row, 0).data().toString() == text)
                return rows().index(row, 0);
        return {};
    }
    // visualRect answers in viewport coordinates, which is why the mouse events are sent to the
    // viewport and not to the view.
    QPoint centreOf(const QString& text) { return library->view()->visualRect(rowOf(text)).center(); }
    void click(const QString& text)
    {
        QTest::mouseClick(library->view()->viewport(), Qt::LeftButton, {}, centreOf(text));
        flush();
    }
    bool drawnSelected(const QString& text)
    {
        // The library's delegate draws from the painter alone: a probe over the same painter
        // shows what it draws.
        EXPECT_NE(qobject_cast<SceneLibraryDelegate*>(library->view()->itemDelegate()), nullptr);
        // initStyleOption is protected in the delegate; the using declaration makes it callable
        // here without changing what it does.
        struct Probe : SceneLibraryDelegate
        {
            using SceneLibraryDelegate::SceneLibraryDelegate;
            using SceneLibraryDelegate::initStyleOption;
        };
        const Probe probe(engine->canvasServices().scenePainter());
        QStyleOptionViewItem option;
        // The focus flag is set beforehand so that the check below proves the delegate clears it,
        // and does not pass merely because it was never there.
        option.state |= QStyle::State_HasFocus;
        probe.initStyleOption(&option, rowOf(text));
        EXPECT_FALSE(option.state & QStyle::State_HasFocus) << "no row shows a focus frame";
        return option.state & QStyle::State_Selected;
    }

    std::unique_ptr<SceneLibraryWidget> library;
};

TEST_F(SceneLibraryWidgetTest, TheFeaturesChooseTheKindsWithoutARebuild)
{
    // In fatal mode the tester stops the run at the first inconsistent row signal, so each feature
    // change below is also checked for how it is announced.
    QAbstractItemModelTester tester(&rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(library->objectName(), QStringLiteral("sceneLibraryWidget"));
    EXPECT_EQ(library->view()->model(), library->proxy());
    EXPECT_EQ(library->proxy()->sortColumn(), -1) << "the rows keep their order";

    using State = GuiFeatures::State;
    struct Case
    {
        State dynamic;
        State timeline;
        QStringList shown;
    };
    const QStringList all{"Static Scene", "Dynamic Scene", "Timeline"};
    // The cases run in order on one widget, so each also tests the change from the one before: the
    // third brings the dynamic kind back after the second has hidden it. Auto shows a kind just as
    // Enabled does.
    const Case cases[] = {
        {GuiFeatures::Auto, GuiFeatures::Auto, all},
        {GuiFeatures::Disabled, GuiFeatures::Auto, {"Static Scene", "Timeline"}},
        {GuiFeatures::Auto, GuiFeatures::Auto, all},
        {GuiFeatures::Enabled, GuiFeatures::Disabled, {"Static Scene", "Dynamic Scene"}},
        {GuiFeatures::Disabled, GuiFeatures::Disabled, {"Static Scene"}},
        {GuiFeatures::Enabled, GuiFeatures::Enabled, all},
    };
    for (const Case& c : cases) {
        setFeatures(c.dynamic, c.timeline);
        EXPECT_EQ(texts(), c.shown) << int(c.dynamic) << " " << int(c.timeline);
    }

    // The rows carry their scene types; the kinds model itself keeps all three.
    ASSERT_EQ(library->kinds()->rowCount(), 3);
    // In the unfiltered model row and scene type agree, from 0 to 2. In the shown rows they need
    // not: with the dynamic kind hidden, the timeline sits in row 1 but still has type 2, so code
    // has to read the role and not the row.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(library->kinds()->index(row, 0).data(SceneLibraryProxyModel::SceneTypeRole).toInt(), row);
    EXPECT_TRUE(rows().flags(rowOf("Timeline")) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(rows().flags(rowOf("Timeline")) & Qt::ItemIsEditable) << "a kind is never renamed";
}

TEST_F(SceneLibraryWidgetTest, ClicksArmSwitchAndDisarmTheScenePainter)
{
    click("Timeline");
    EXPECT_EQ(painter().sceneType(), Scene::Timeline);
    EXPECT_TRUE(painting());
    EXPECT_TRUE(drawnSelected("Timeline"));
    EXPECT_FALSE(drawnSelected("Static Scene"));

    click("Dynamic Scene");
    EXPECT_EQ(painter().sceneType(), Scene::Dynamic) << "another kind switches the painter";
    EXPECT_TRUE(painting());
    EXPECT_TRUE(drawnSelected("Dynamic Scene"));
    EXPECT_FALSE(drawnSelected("Timeline"));

    click("Dynamic Scene");
    EXPECT_EQ(painter().sceneType(), ScenePainter::NO_SCENE_TYPE) << "the armed kind again disarms";
    EXPECT_FALSE(painting());
    for (const char* text : {"Static Scene", "Dynamic Scene", "Timeline"})
        EXPECT_FALSE(drawnSelected(text)) << text;

    // Arming from elsewhere shows in the list as well.
    painter().setSceneType(Scene::Static);
    flush();
    // No row was clicked for this, so the selected look can come only from the painter.
    EXPECT_TRUE(drawnSelected("Static Scene"));
    click("Static Scene");
    EXPECT_EQ(painter().sceneType(), ScenePainter::NO_SCENE_TYPE);

    // A click beside the rows changes nothing.
    library->resize(220, 400);
    // Lets the new height reach the view, so that the point two pixels above the lower edge lies
    // below the last row.
    QApplication::processEvents();
    QTest::mouseClick(library->view()->viewport(), Qt::LeftButton, {},
                      QPoint(10, library->view()->viewport()->height() - 2));
    flush();
    EXPECT_EQ(painter().sceneType(), ScenePainter::NO_SCENE_TYPE);
}

TEST_F(SceneLibraryWidgetTest, DraggingAKindHandsItToThePainter)
{
    QWidget* viewport = library->view()->viewport();
    const QPoint from = centreOf("Static Scene");
    // The button stays down while the pointer moves one, two and three start distances to the
    // right; without the held button the view would see no drag.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The offscreen platform ends the drag at once: a short drag, which leaves the painter
    // armed for clicks on the canvas.
    // The view takes the first move as the start of a drag and the next as its run.
    for (int step = 1; step <= 3; ++step)
        QTest::mouseMove(viewport, from + QPoint(step * QApplication::startDragDistance(), 0));
    flush();
    EXPECT_EQ(painter().sceneType(), Scene::Static);
    EXPECT_TRUE(painting());
    // The button comes up away from every row, as the drop would take it.
    library->resize(220, 400);
    QApplication::processEvents();
    // A release on the row itself could count as a click on the armed kind, and such a click
    // disarms the painter.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 2));
    flush();
    EXPECT_EQ(painter().sceneType(), Scene::Static);
}

// The review picture: the library with the timeline kind armed, written where
// KORVEL_WIDGET_SHOTS points.
TEST_F(SceneLibraryWidgetTest, RendersTheLibraryForReviewPicture)
{
    painter().setSceneType(Scene::Timeline);
    flush();
    QApplication::processEvents();
    // The picture is grabbed on every run, so rendering is tested even when no folder is given and
    // nothing is written.
    const QImage picture = library->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS"); !folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("scene_library.png")));
}

} // namespace
} // namespace scene_library_widget_test
