// The browser, the properties pane and the bottom panel of the running main window follow
// the selection as a user makes it: a plain click on a row of a multi-selection selects that
// row alone (whose rename starts from F2 or from the row's menu), a painted array shows as
// the pane's selection, and the bottom panel stays drawn (and its tabs work) while the array
// is painted.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include <QtCore/QLineF>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "commands/space_commands.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/canvas/plan_tool_tip.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/state/korvel_state.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/fixture_painter.h"
#include "review_pictures.h"
#include "tests/app/date_time_edit_rows.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "widgets/browser.h"
#include "widgets/context_widget.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/item_context_menus.h"
#include "widgets/properties/array_creation_property_widget.h"
#include "widgets/properties/array_creation_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/zelvo_plan_view.h"

namespace selection_panes_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using helper_gui_driver::retypeAndConfirm;
using helper_gui_driver::typeOver;

// The plan's space, in plan coordinates.
const QRectF SPACE(100, 100, 1600, 1200);

class SelectionPanesGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        UndoManager* undo = engine().editingContext().undoManager();
        FixtureLibrary* library = engine().libraryServices().fixtureLibrary();
        rgb = main_window_test::libraryType(QStringLiteral("RGB"));
        ASSERT_NE(rgb, nullptr);
        ASSERT_TRUE(undo->push(new AddAndRemoveFixtureModelsCommand({rgb->key}, {}, engine().editingContext(), library)));
        auto* space = new CreateSpaceCommand(0, SPACE.topLeft(), QPolygonF(QRectF(QPointF(), SPACE.size())),
                                             engine().editingContext(), engine().nextSpaceColour(),
                                             engine().workspaceServices().preferences());
        ASSERT_TRUE(undo->push(space));
        spaceId = space->spaceId();
        deliverPosted();
        view = window().findChild<ZelvoPlanView*>();
        ASSERT_NE(view, nullptr);
        fitSpace();
    }
    void TearDown() override
    {
        // The browser's toggle as it was, and the menus run by QMenu again.
        if (m_browserWasShown)
            engine().workspaceServices().preferences()->action(ZelvoPreferences::BrowserVisible)->setChecked(*m_browserWasShown);
        engine().itemContextMenus().setMenuRunner({});
        engine().canvasServices().fixturePainter()->finish();
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        window().resize(1024, 768);
        deliverPosted();
        WalkthroughWindowTest::TearDown();
    }

    ZelvoSelectionManager& selection() const { return *engine().editingContext().selectionManager(); }
    static PropertiesWidget& properties() { return *window().propertiesWidget(); }
    // The fixtures' names as the browser lists them.
    static QStringList fixtureNames(const QAbstractItemView& list)
    {
        QStringList names;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            names << list.model()->index(row, 0).data().toString();
        return names;
    }
    QPoint onView(const QPointF& plan) const { return view->mapFromScene(plan); }
    // The space filling the plan view, as a double-click on its row shows it.
    void fitSpace() const
    {
        engine().canvasServices().planScene()->fitSpaceInView(spaceId);
        QCoreApplication::processEvents();
    }

    // Eight fixtures in a row across the space, all selected with Ctrl+A on the plan.
    void selectEightWithCtrlA()
    {
        std::vector<QPoint> positions;
        for (int i = 0; i < 8; ++i)
            positions.emplace_back(100 + 180 * i, 200);
        ASSERT_TRUE(engine().editingContext().undoManager()->push(
            new CreateFixtureCommand(rgb->key, spaceId, positions, engine().editingContext())));
        deliverPosted();
        engine().workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
        deliverPosted();
        QApplication::setActiveWindow(&window());
        view->setFocus();
        QTest::keyClick(view->viewport(), Qt::Key_A, Qt::ControlModifier);
        deliverPosted();
    }

    // The browser's fixture list, shown by the browser's tool bar toggle in a window of the
    // size (which leaves the properties pane room beside it at every scale), or as large as a
    // 1600 x 1000 screen allows (where the pane may make way for the browser).
    BrowserItemView* showTheFixtureList(const std::optional<QSize>& size = std::nullopt)
    {
        if (size)
            window().resize(*size);
        else
            helper_gui_driver::resizeToScreen(1600, 1000);
        QCoreApplication::processEvents();
        QAction* showBrowser = engine().workspaceServices().preferences()->action(ZelvoPreferences::BrowserVisible);
        if (!m_browserWasShown)
            m_browserWasShown = showBrowser->isChecked();
        if (!showBrowser->isChecked()) {
            QToolButton* toggle = nullptr;
            for (QToolButton* button : window().findChildren<QToolButton*>()) {
                if (button->defaultAction() == showBrowser && button->isVisible())
                    toggle = button;
            }
            EXPECT_NE(toggle, nullptr);
            if (!toggle)
                return nullptr;
            clickCentre(toggle);
            QCoreApplication::processEvents();
        }
        BrowserItemView* list = static_cast<Browser*>(window().browser())->list(BrowserItemView::FixtureList);
        EXPECT_TRUE(list->isVisible());
        return list->isVisible() ? list : nullptr;
    }

    // A right click on the row as the window system delivers it (the press opens the menu).
    static void rightClick(BrowserItemView* list, const QModelIndex& index)
    {
        const QPoint at = list->viewport()->mapTo(&window(), list->visualRect(index).center());
        QTest::mouseClick(window().windowHandle(), Qt::RightButton, {}, at);
        deliverPosted();
    }

    // The project saved and opened again by its path (the caller answers the file dialog),
    // the space filling the plan view and an array dragged on it: the array tool's pages,
    // or null with the failure recorded.
    ArrayCreationWidget* dragAnArrayInTheProjectOpenedAgain()
    {
        main_window_test::saveCloseAndOpenAgain();
        if (HasFatalFailure())
            return nullptr;
        deliverPosted();
        view = window().findChild<ZelvoPlanView*>();
        if (!view) {
            ADD_FAILURE() << "the reopened project shows no plan";
            return nullptr;
        }
        fitSpace();
        dragAnArray();
        if (HasFatalFailure())
            return nullptr;
        auto* arrays = qobject_cast<ArrayCreationWidget*>(properties().arrayCreationPage());
        EXPECT_NE(arrays, nullptr);
        return arrays;
    }

    // Arms the fixture painter with RGB and drags an array of four by three of them out of
    // the space's corner.
    void dragAnArray()
    {
        engine().canvasServices().fixturePainter()->startFromLibrary(rgb->key, false);
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        // A hand's drag: the window runs what each move posted before the next one comes.
        const QPoint from = onView(SPACE.topLeft() + QPointF(100, 100));
        const QPoint to = onView(SPACE.topLeft() + QPointF(1060, 820));
        hover(view->viewport(), from);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i) {
            QTest::mouseMove(view->viewport(), from + (to - from) * i / 8);
            deliverPosted();
            ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        }
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        deliverPosted();
        ASSERT_TRUE(engine().editingContext().stateMachine()->fixtureArrayPainter()->active());
    }

    std::optional<bool> m_browserWasShown;
    const FixtureLibraryEntry* rgb = nullptr;
    int32_t spaceId = -1;
    ZelvoPlanView* view = nullptr;
};

// Eight fixtures taken with Ctrl+A on the plan, a click on the browser's first row, a name
// typed into the pane: the click left that row alone selected, so only its fixture takes
// the name. F2 then renames that row in place.
TEST_F(SelectionPanesGuiTest, AClickOnARowOfEightSelectedSelectsItAloneForThePanesName)
{
    ASSERT_NO_FATAL_FAILURE(selectEightWithCtrlA());
    BrowserItemView* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(list = showTheFixtureList(QSize(1600, 1000)));
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 8);
    const QModelIndex first = list->model()->index(0, 0);
    const QString clicked = first.data().toString();
    QStringList expected = fixtureNames(*list);
    expected.removeOne(clicked);
    // A row shows the fixture's number before its name.
    expected << clicked.section(QStringLiteral(": "), 0, 0) + QStringLiteral(": Stage left");
    expected.sort();
    clickCentre(list->viewport(), list->visualRect(first).center());

    QLineEdit* name = properties().fixturePage()->nameEditor();
    ASSERT_TRUE(name->isVisible());
    clickCentre(name);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QStringLiteral("Stage left"));
    QTest::keyClick(name, Qt::Key_Return);
    deliverPosted();
    // The row clicked took the name, the other seven kept theirs.
    QStringList names = fixtureNames(*list);
    names.sort();
    EXPECT_EQ(names.join(QLatin1Char(',')).toStdString(), expected.join(QLatin1Char(',')).toStdString())
        << "clicked " << clicked.toStdString();
    saveForReview(QStringLiteral("browser_row_renamed_in_the_pane"));

    // F2 starts a rename of the row selected alone, in place.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    deliverPosted();
}

// The row's menu renames the row in place, as F2 does, when the row is the only one
// selected: with all eight selected its "Rename" is off and says why; after a click that
// leaves the row alone, "Rename" opens the row's editor and the name typed there is the
// fixture's.
TEST_F(SelectionPanesGuiTest, TheRowMenusRenameRenamesTheRowSelectedAlone)
{
    ASSERT_NO_FATAL_FAILURE(selectEightWithCtrlA());
    BrowserItemView* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(list = showTheFixtureList());
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 8);
    struct Shown
    {
        bool found = false;
        bool enabled = false;
        QString toolTip;
    };
    Shown shown;
    bool choose = false;
    engine().itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
        shown = {};
        for (QAction* action : menu.actions()) {
            if (action->text() != QLatin1String("Rename"))
                continue;
            shown = {true, action->isEnabled(), action->toolTip()};
            if (choose && action->isEnabled())
                action->trigger();
        }
    });
    const QModelIndex first = list->model()->index(0, 0);
    rightClick(list, first);
    EXPECT_TRUE(shown.found) << "the row's menu offers Rename";
    EXPECT_FALSE(shown.enabled) << "eight fixtures are selected";
    EXPECT_TRUE(shown.toolTip.contains(QLatin1String("Select only this fixture"))) << shown.toolTip.toStdString();
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 8) << "the right click keeps the selection";
    EXPECT_EQ(list->viewport()->findChild<QLineEdit*>(), nullptr);

    clickCentre(list->viewport(), list->visualRect(first).center());
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
    const QString number = first.data().toString().section(QStringLiteral(": "), 0, 0);
    choose = true;
    rightClick(list, first);
    EXPECT_TRUE(shown.enabled) << "the row is selected alone";
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "Rename opened the row's editor";
    ASSERT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->hasFocus());
    saveForReview(QStringLiteral("browser_row_rename_from_the_menu"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Stage left"));
    QTest::keyClick(editor, Qt::Key_Return);
    deliverPosted();
    const QStringList renamed = fixtureNames(*list).filter(QStringLiteral("Stage left"));
    EXPECT_EQ(renamed, QStringList{number + QStringLiteral(": Stage left")}) << "that fixture alone took the name";
}

// An array painted and committed is the selection, and the properties pane shows it.
TEST_F(SelectionPanesGuiTest, ACommittedArrayShowsInThePropertiesPane)
{
    dragAnArray();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(properties().stack()->currentPage(), properties().arrayCreationPage());
    // A press on the plan outside the array commits it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onView(SPACE.bottomRight() - QPointF(30, 30)));
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    deliverPosted();
    ASSERT_FALSE(engine().editingContext().stateMachine()->fixtureArrayPainter()->active());
    ASSERT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 12u);
    EXPECT_EQ(selection().selection(Fixture::ARRAY_ID).count(), 12u);
    EXPECT_EQ(properties().stack()->currentPage(), properties().fixturePage());
    EXPECT_NE(properties().stack()->currentWidget(), properties().stack()->noSelectionLabel());
    saveForReview(QStringLiteral("committed_array_in_the_pane"));
}

// The whole bottom panel, its tabs and play controls, stays drawn while an array is being
// painted, at every size of the window.
TEST_F(SelectionPanesGuiTest, TheBottomPanelStaysDrawnWhileAnArrayIsPainted)
{
    for (const QSize size : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        window().resize(size);
        QCoreApplication::processEvents();
        fitSpace();
        dragAnArray();
        ASSERT_FALSE(HasFatalFailure());
        ContextWidget* panel = window().contextWidget();
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->stack()->currentWidget(), panel->selectionContext());
        // The window's pixels where the panel lies, as the window draws them.
        const QImage shown = window().grab(QRect(panel->mapTo(&window(), QPoint()), panel->size())).toImage();
        ASSERT_FALSE(shown.isNull());
        // An empty area is one colour; the tabs, their pages and the play controls are many.
        std::set<QRgb> colours;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                colours.insert(shown.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 16u);
        korvel::test::saveReviewPicture(
            &window(), kit_test::pictureName(QStringLiteral("array_painting_%1x%2").arg(size.width()).arg(size.height()),
                                             QStringLiteral("window")));
        engine().editingContext().stateMachine()->postEvent(new EndingFixtureArrayPainterEvent());
        engine().canvasServices().fixturePainter()->finish();
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        deliverPosted();
    }
}

// The panel's tabs do what they say while an array is painted: a click on one leaves the
// painting, creating nothing, and shows that tab's page.
TEST_F(SelectionPanesGuiTest, ATabClickedWhileAnArrayIsPaintedLeavesThePaintingForItsPage)
{
    dragAnArray();
    ASSERT_FALSE(HasFatalFailure());
    clickControlTab();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    deliverPosted();
    EXPECT_FALSE(engine().editingContext().stateMachine()->fixtureArrayPainter()->active());
    EXPECT_TRUE(engine().editingContext().stateMachine()->select()->active());
    SelectionContextWidget* tabs = window().contextWidget()->selectionContext();
    EXPECT_EQ(tabs->tabWidget()->currentWidget(), tabs->controlPage());
    EXPECT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 0u);
    EXPECT_NE(properties().stack()->currentPage(), properties().arrayCreationPage());
}

// A count or length the grid page of a painted array could not take (emptied, 0, or below
// the fixture's smallest size), or an angle typed past its range, was put back as the field was left or confirmed, without a
// word. It is now said under the page until the box is typed in again, the array stays as it
// was, and counts typed and confirmed are the array committed and in the reopened project.
TEST_F(SelectionPanesGuiTest, ACountOrLengthTheArrayPageCannotTakeIsSaidAndTypedCountsAreCommitted)
{
    QTemporaryDir folder;
    main_window_test::FileDialogsAnswered answered(
        folder.filePath(QStringLiteral("Array.") + app().projectFileExtension()));
    ArrayCreationWidget* arrays = dragAnArrayInTheProjectOpenedAgain();
    ASSERT_NE(arrays, nullptr);
    RectangularArrayCreationPropertyWidget* page = arrays->gridPage();
    ASSERT_TRUE(page->isVisible());
    const auto grid = [page] { return std::pair(page->columnsEditor()->value(), page->rowsEditor()->value()); };
    ASSERT_EQ(grid(), std::pair(4, 3));
    struct Row
    {
        const char* field;
        const char* caption;
        const char* typed;
        Qt::Key confirm;
        // Said under the section of the box.
        QLabel* said;
    };
    const Row rows[] = {
        {"gridColumns", "Grid X", "", Qt::Key_Tab, page->arrayRefusal()},
        {"gridRows", "Grid Y", "0", Qt::Key_Return, page->arrayRefusal()},
        {"gridX", "X", "", Qt::Key_Tab, page->arrayRefusal()},
        {"gridXSpacing", "X spacing", "", Qt::Key_Return, page->fixtureRefusal()},
        {"arrayFixtureWidth", "Width", "", Qt::Key_Tab, page->fixtureRefusal()},
        {"arrayFixtureHeight", "Height", "1", Qt::Key_Return, page->fixtureRefusal()},
        // Past the range: the last key was refused unseen, and 40 went out.
        {"arrayAngle", "Angle", "400", Qt::Key_Tab, page->arrayRefusal()},
        {"arrayFixtureAngle", "Angle", "-500", Qt::Key_Return, page->fixtureRefusal()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " '" + row.typed + "'");
        QLabel* said = row.said;
        EXPECT_FALSE(said->isVisible()) << "nothing said before";
        auto* field = page->findChild<QWidget*>(QLatin1String(row.field));
        ASSERT_NE(field, nullptr);
        const QString held = field->findChild<QLineEdit*>()->text();
        QLineEdit* text = retypeAndConfirm(page, row.field, row.typed, row.confirm, deliverPosted);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(said->isVisible());
        EXPECT_TRUE(said->text().startsWith(QLatin1String(row.caption) + QStringLiteral(" is from")))
            << said->text().toStdString();
        EXPECT_TRUE(said->text().endsWith(QStringLiteral("it stays ") + held + QStringLiteral(".")))
            << said->text().toStdString();
        EXPECT_EQ(text->text(), held) << "the field shows what the array keeps";
        EXPECT_EQ(grid(), std::pair(4, 3));
        if (row.confirm == Qt::Key_Tab && std::string_view(row.field) == "gridColumns")
            saveForReview(QStringLiteral("array_page_refused_count"));
        // The whole page: the pane shows the fixture's section once scrolled to.
        if (row.confirm == Qt::Key_Tab && std::string_view(row.field) == "arrayFixtureWidth")
            korvel::test::saveReviewPicture(page, QStringLiteral("array_page_refused_width"));
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
        QTest::keyClick(text, Qt::Key_End);
        QTest::keyClick(text, Qt::Key_Backspace);
        EXPECT_FALSE(said->isVisible()) << "typing again takes it back";
        // Put back as it was.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, held);
        QTest::keyClick(text, Qt::Key_Return);
        deliverPosted();
    }
    ASSERT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 0u) << "the array is still being painted";

    ASSERT_NE(retypeAndConfirm(page, "gridColumns", "5", Qt::Key_Return, deliverPosted), nullptr);
    ASSERT_NE(retypeAndConfirm(page, "gridRows", "2", Qt::Key_Tab, deliverPosted), nullptr);
    EXPECT_EQ(grid(), std::pair(5, 2));
    EXPECT_FALSE(page->arrayRefusal()->isVisible());
    // A press on the plan outside the array commits it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onView(SPACE.bottomRight() - QPointF(30, 30)));
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    deliverPosted();
    ASSERT_FALSE(engine().editingContext().stateMachine()->fixtureArrayPainter()->active());
    EXPECT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 10u);
    main_window_test::FileDialogsAnswered reopened(
        folder.filePath(QStringLiteral("Array.") + app().projectFileExtension()));
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    deliverPosted();
    EXPECT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 10u) << "the reopened project holds the typed grid";
}

// The circle page of a painted array took a radius of 0 (its box ran from 0) and showed it,
// while the ring kept its own radius without a word, so that the page no longer showed the
// ring on the plan. A radius or a count the ring cannot have is now said under the page, the
// box showing what the ring keeps, and the ring typed and committed with the Commit button
// is the one in the project opened again by its path.
TEST_F(SelectionPanesGuiTest, TheCirclePageSaysARadiusOrCountTheRingCannotHaveAndCommitsTheTypedRing)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Ring.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ArrayCreationWidget* arrays = dragAnArrayInTheProjectOpenedAgain();
    ASSERT_NE(arrays, nullptr);
    date_time_edit_rows::clickSegment(arrays->shapeSwitch(), ArrayCreationWidget::CIRCLE_PAGE);
    settle();
    CircularArrayCreationPropertyWidget* page = arrays->circlePage();
    ASSERT_TRUE(page->isVisible());
    const ArrayCreationToolPropertyModel& tool = *engine().workspaceServices().arrayCreationToolPropertyModel();
    const FixtureArray::Parameters ring = tool.parameters();
    ASSERT_EQ(ring.shape, FixtureArray::Circle);
    ASSERT_GT(ring.radius, 0);
    struct Row
    {
        const char* field;
        const char* caption;
        const char* typed;
        Qt::Key confirm;
    };
    const Row rows[] = {
        {"circleRadius", "Radius", "0", Qt::Key_Return},
        {"circleRadius", "Radius", "0", Qt::Key_Tab},
        {"circleRadius", "Radius", "-3", Qt::Key_Return},
        {"circleFixtureCount", "Fixture count", "0", Qt::Key_Return},
    };
    QLabel* said = page->arrayRefusal();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " '" + row.typed + "'");
        const QString held = page->findChild<QWidget*>(QLatin1String(row.field))->findChild<QLineEdit*>()->text();
        QLineEdit* text = retypeAndConfirm(page, row.field, row.typed, row.confirm, settle);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(said->isVisible());
        EXPECT_TRUE(said->text().startsWith(QLatin1String(row.caption) + QStringLiteral(" is from")))
            << said->text().toStdString();
        EXPECT_TRUE(said->text().endsWith(QStringLiteral("it stays ") + held + QStringLiteral(".")))
            << said->text().toStdString();
        EXPECT_FALSE(said->text().contains(QStringLiteral(" from 0 "))) << "a ring of no radius is none";
        EXPECT_EQ(text->text(), held) << "the box shows the ring's";
        EXPECT_EQ(tool.parameters().radius, ring.radius);
        EXPECT_EQ(tool.parameters().size, ring.size);
        if (row.confirm == Qt::Key_Return && std::string_view(row.field) == "circleRadius")
            korvel::test::saveReviewPicture(page, QStringLiteral("array_circle_page_refused_radius"));
        // Typed in again, what was said goes.
        QTest::keyClick(text, Qt::Key_End);
        QTest::keyClick(text, Qt::Key_Backspace);
        EXPECT_FALSE(said->isVisible());
        typeOver(text, text, held);
        QTest::keyClick(text, Qt::Key_Return);
        settle();
    }

    ASSERT_NE(retypeAndConfirm(page, "circleRadius", "30", Qt::Key_Tab, settle), nullptr);
    ASSERT_NE(retypeAndConfirm(page, "circleFixtureCount", "6", Qt::Key_Return, settle), nullptr);
    EXPECT_FALSE(said->isVisible());
    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(engine().editingContext().stateMachine()->fixtureArrayPainter()->commitAction())));
    settle();
    ASSERT_FALSE(engine().editingContext().stateMachine()->fixtureArrayPainter()->active());
    const auto ringOf = [] {
        std::vector<QPointF> at;
        for (auto it = Archive::iterate<FixtureInstance>(Archive::currentDatabase()); it.advance();)
            at.push_back(it->location.position);
        return at;
    };
    answered.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    const std::vector<QPointF> placed = ringOf();
    ASSERT_EQ(placed.size(), 6u) << "the reopened project holds the typed ring";
    QPointF centre;
    for (const QPointF& at : placed)
        centre += at / double(placed.size());
    for (const QPointF& at : placed)
        EXPECT_NEAR(QLineF(centre, at).length(), 300, 1) << "30 cm from the ring's centre";

    // The tool keeps its last shape: the grid again, for the arrays painted after.
    fitSpace();
    dragAnArray();
    ASSERT_FALSE(HasFatalFailure());
    date_time_edit_rows::clickSegment(arrays->shapeSwitch(), ArrayCreationWidget::GRID_PAGE);
    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(engine().editingContext().stateMachine()->fixtureArrayPainter()->cancelAction())));
}

// The Commit button of a painted array went off while a fixture of the array lay outside its
// space, its tip saying only "Commit the array". It says why as it goes off, its own tip
// comes back once the array fits again, and its click then commits the array.
TEST_F(SelectionPanesGuiTest, TheArraysCommitSaysWhyItIsOff)
{
    dragAnArray();
    ASSERT_FALSE(HasFatalFailure());
    auto* arrays = qobject_cast<ArrayCreationWidget*>(properties().arrayCreationPage());
    ASSERT_NE(arrays, nullptr);
    date_time_edit_rows::clickSegment(arrays->shapeSwitch(), ArrayCreationWidget::GRID_PAGE);
    settle();
    RectangularArrayCreationPropertyWidget* page = arrays->gridPage();
    ASSERT_TRUE(page->isVisible());
    // Whatever the shape the tool began with, a grid that fits.
    ASSERT_NE(retypeAndConfirm(page, "gridColumns", "5", Qt::Key_Return, settle), nullptr);
    ASSERT_NE(retypeAndConfirm(page, "gridRows", "3", Qt::Key_Return, settle), nullptr);
    QAction* commit = engine().editingContext().stateMachine()->fixtureArrayPainter()->commitAction();
    QToolButton* button = visibleButtonOf(commit);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << plainTip(commit->toolTip()).toStdString();
    const QString own = plainTip(commit->toolTip());
    ASSERT_TRUE(own.contains(QStringLiteral("Commit the array"))) << own.toStdString();

    ASSERT_NE(retypeAndConfirm(page, "gridColumns", "40", Qt::Key_Return, settle), nullptr);
    EXPECT_FALSE(button->isEnabled()) << "forty columns leave the space";
    EXPECT_TRUE(plainTip(commit->toolTip()).contains(QStringLiteral("A fixture is outside the parent space.")))
        << plainTip(commit->toolTip()).toStdString();
    saveForReview(QStringLiteral("array_commit_off_outside_its_space"));
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(engine().editingContext().stateMachine()->fixtureArrayPainter()->active());
    EXPECT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 0u);

    ASSERT_NE(retypeAndConfirm(page, "gridColumns", "5", Qt::Key_Return, settle), nullptr);
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(plainTip(commit->toolTip()), own);
    ASSERT_NO_FATAL_FAILURE(clickCentre(button));
    settle();
    EXPECT_FALSE(engine().editingContext().stateMachine()->fixtureArrayPainter()->active());
    EXPECT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 15u);
}

// Escape in a field of a painted array's page, with a number typed there, discarded the whole
// array: the page did not give up the typing as the other pages do, and the key went on to
// the window. The first Escape now gives up the typing only, the field showing the array's
// again; leaving the field then changes nothing, and a second Escape discards the array.
TEST_F(SelectionPanesGuiTest, EscapeInAnArrayFieldGivesUpTheTypingAndASecondDiscardsTheArray)
{
    dragAnArray();
    ASSERT_FALSE(HasFatalFailure());
    auto* arrays = qobject_cast<ArrayCreationWidget*>(properties().arrayCreationPage());
    ASSERT_NE(arrays, nullptr);
    const ArrayCreationToolPropertyModel& tool = *engine().workspaceServices().arrayCreationToolPropertyModel();
    KorvelState* painting = engine().editingContext().stateMachine()->fixtureArrayPainter();
    const struct
    {
        int shape;
        const char* field;
    } fields[] = {
        {ArrayCreationWidget::CIRCLE_PAGE, "circleRadius"},
        {ArrayCreationWidget::CIRCLE_PAGE, "circleFixtureCount"},
        {ArrayCreationWidget::CIRCLE_PAGE, "arrayFixtureAngle"},
        // The grid last: the tool keeps its last shape for the arrays painted after.
        {ArrayCreationWidget::GRID_PAGE, "gridColumns"},
        {ArrayCreationWidget::GRID_PAGE, "gridXSpacing"},
        {ArrayCreationWidget::GRID_PAGE, "arrayFixtureWidth"},
        {ArrayCreationWidget::GRID_PAGE, "arrayAngle"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        date_time_edit_rows::clickSegment(arrays->shapeSwitch(), f.shape);
        settle();
        QWidget* page = arrays->pages()->currentWidget();
        auto* field = page->findChild<QWidget*>(QLatin1String(f.field));
        ASSERT_TRUE(field && field->isVisible());
        QLineEdit* text = field->findChild<QLineEdit*>();
        const QString held = text->text();
        const FixtureArray::Parameters before = tool.parameters();
        typeOver(text, text, QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        ASSERT_TRUE(painting->active()) << "the array is still being painted";
        EXPECT_EQ(text->text(), held);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        EXPECT_EQ(tool.parameters().size, before.size);
        EXPECT_EQ(tool.parameters().spacing, before.spacing);
        EXPECT_EQ(tool.parameters().elementSize, before.elementSize);
        EXPECT_EQ(tool.parameters().radius, before.radius);
        EXPECT_EQ(tool.parameters().angle, before.angle);
        EXPECT_EQ(tool.parameters().fixtureAngle, before.fixtureAngle);
    }
    QLineEdit* text = arrays->gridPage()->columnsEditor()->findChild<QLineEdit*>();
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
    QTest::keyClick(text, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(painting->active()) << "Escape with nothing typed discards the array";
    EXPECT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 0u);
}

// A grid whose first fixtures stand on its space's edge has its corner before the space's
// origin, as the plan's tip at the corner says: the grid page's boxes ran from 0, so that a
// corner typed there was refused, and one the plan gave (a grid painted at a space's edge)
// showed as 0, the next count typed moving the grid to the corner shown. The page takes and
// shows the plan's corner, keeps it as the grid is resized, and the committed fixtures stand
// there in the project opened again by its path.
TEST_F(SelectionPanesGuiTest, TheGridPageShowsTheCornerThePlanShowsAndKeepsItAsTheGridIsResized)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Corner.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ArrayCreationWidget* arrays = dragAnArrayInTheProjectOpenedAgain();
    ASSERT_NE(arrays, nullptr);
    RectangularArrayCreationPropertyWidget* page = arrays->gridPage();
    ASSERT_TRUE(page->isVisible());
    // The plan's tip at the grid's corner: "x, y".
    const auto planCorner = [] {
        for (QGraphicsItem* item : engine().canvasServices().planScene()->items()) {
            if (auto* tip = dynamic_cast<PlanToolTip*>(item); tip && tip->isVisible() && tip->textItem()->text().contains(QStringLiteral(", ")))
                return tip->textItem()->text();
        }
        return QString();
    };
    const auto pageCorner = [page] {
        return page->xEditor()->spinBox()->text() + QStringLiteral(", ") + page->yEditor()->spinBox()->text();
    };
    ASSERT_FALSE(planCorner().isEmpty());
    EXPECT_EQ(pageCorner(), planCorner());

    // The first column's fixtures half out of the space, their centres on its edge.
    ASSERT_NE(retypeAndConfirm(page, "gridX", "-12", Qt::Key_Tab, settle), nullptr);
    EXPECT_FALSE(page->arrayRefusal()->isVisible()) << page->arrayRefusal()->text().toStdString();
    EXPECT_TRUE(planCorner().startsWith(QStringLiteral("-12, "))) << planCorner().toStdString();
    EXPECT_EQ(pageCorner(), planCorner());
    const QString typed = pageCorner();
    korvel::test::saveReviewPicture(page, QStringLiteral("array_grid_page_corner_before_origin"));
    ASSERT_NE(retypeAndConfirm(page, "gridColumns", "3", Qt::Key_Return, settle), nullptr);
    EXPECT_EQ(pageCorner(), typed) << "resizing keeps the corner";
    EXPECT_EQ(planCorner(), typed);
    ASSERT_TRUE(visibleButtonOf(engine().editingContext().stateMachine()->fixtureArrayPainter()->commitAction())->isEnabled())
        << "the fixtures' centres are in the space";
    const double cornerY = page->yEditor()->value();
    const int rows = page->rowsEditor()->value();

    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(engine().editingContext().stateMachine()->fixtureArrayPainter()->commitAction())));
    settle();
    answered.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    std::vector<QPointF> placed;
    for (auto it = Archive::iterate<FixtureInstance>(Archive::currentDatabase()); it.advance();)
        placed.push_back(it->location.position);
    ASSERT_EQ(placed.size(), size_t(3 * rows));
    // The fixtures are 24 cm square: their centres half a fixture in from the corner.
    double left = placed.front().x();
    double top = placed.front().y();
    for (const QPointF& at : placed) {
        left = std::min(left, at.x());
        top = std::min(top, at.y());
    }
    EXPECT_EQ(left - 120, -120);
    EXPECT_EQ(top - 120, cornerY);
}

} // namespace
} // namespace selection_panes_gui_test
