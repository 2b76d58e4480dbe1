#include <gtest/gtest.h>

#include <vector>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_preferences.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/fixture_library_commands.h"
#include "fixture_library/fixture_library.h"
#include "appengine/zelvo_state_change_event.h"
#include "groups/group.h"
#include "groups/space.h"
#include "helper_gui_driver.h"
#include "helpers/upload_project/upload_project_helper.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/controller.h"
#include "output/layout.h"
#include "widgets/painter_widget.h"
#include "widgets/plan_item_visibility_mask_action.h"
#include "widgets/recent_file_menu.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"
#include "plan_tools/fixture_painter.h"
#include "property_models/canvas_property_model.h"
#include "property_models/controller_property_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "property_models/group_property_model.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/theme_test_support.h"

// The main window's entries that belong to other models: the main menu's "Upload
// project...", the canvas tool bar's "Show grid" and the grouping shortcuts of the project
// page, each used as a user uses it.
namespace main_window_entries_gui_test {
namespace {

using namespace walkthrough_gui_driver;

class MainWindowEntriesGuiTest : public WalkthroughWindowTest
{
protected:
    static QAction* uploadAction()
    {
        return engine().workspaceServices().controllerPropertyModel()->action(ControllerPropertyModel::UploadProject);
    }
    static QAction* showGridAction()
    {
        return engine().workspaceServices().canvasPropertyModel()->action(CanvasPropertyModel::ShowGridAction);
    }
    static bool layoutShowsGrid() { return Archive::get<Layout>(0)->properties().gridVisible; }

    // The tool tip the menu shows over the entry.
    static QString menuTipOver(QMenu* menu, QAction* action)
    {
        QToolTip::hideText();
        const QPoint at = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, at);
        QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
        QCoreApplication::sendEvent(menu, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // The canvas tool bar's menu button: a press opens the main menu and runs it until an
    // entry is chosen, so what the menu must see happens from within its own loop.
    static void inMainMenu(const std::function<void(QMenu*)>& steps)
    {
        auto* button = window().canvasToolBar()->findChild<QToolButton*>(QStringLiteral("mainMenuButton"));
        ASSERT_NE(button, nullptr);
        QMenu* menu = window().mainMenu();
        bool ran = false;
        QTimer::singleShot(0, menu, [&] {
            ran = true;
            if (!QTest::qWaitForWindowExposed(menu)) {
                ADD_FAILURE() << "the main menu did not open";
                menu->hide();
                return;
            }
            steps(menu);
            if (menu->isVisible())
                menu->hide();
        });
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        deliverPosted();
        EXPECT_TRUE(ran);
    }
};

// Between Open Recent and "Download Project...", the controller page's own action: it opens
// the upload helper for the project's controller, and says why it is off while no project
// is open.
TEST_F(MainWindowEntriesGuiTest, TheMainMenusUploadEntryOpensTheUploadHelperForTheProjectsController)
{
    QMenu* menu = window().mainMenu();
    const QList<QAction*> entries = menu->actions();
    ASSERT_TRUE(entries.contains(uploadAction()));
    EXPECT_EQ(entries.indexOf(uploadAction()), entries.indexOf(window().openRecentMenu()->menuAction()) + 1);
    EXPECT_EQ(entries.indexOf(window().downloadProjectAction()), entries.indexOf(uploadAction()) + 1);

    {
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setSerialNumber(QStringLiteral("UPL0042"), 0);
        UsageTracker::commitWithUsage(context);
    }
    deliverPosted();
    ASSERT_TRUE(uploadAction()->isEnabled());
    QString identifier;
    QString subtitle;
    const bool drove = driveModalHelper<UploadProjectHelper>(
        [&] {
            inMainMenu([](QMenu* open) {
                korvel::test::saveReviewPicture(open, kit_test::pictureName(QStringLiteral("main_menu"),
                                                                           QStringLiteral("project")));
                const QString tip = menuTipOver(open, uploadAction());
                EXPECT_TRUE(tip.contains(QStringLiteral("Upload current programming to the controller")))
                    << tip.toStdString();
                QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(uploadAction()).center());
            });
        },
        [&](UploadProjectHelper& helper) {
            identifier = helper.watcher().nodeKey().identifier();
            subtitle = helper.startPage()->header()->subtitleLabel()->text();
            EXPECT_FALSE(helper.nextButton()->isEnabled());
            EXPECT_EQ(helper.nextButton()->toolTip(), subtitle) << "the button off says why";
            clickCentre(helper.cancelButton());
        });
    EXPECT_TRUE(drove) << "the entry opened the upload helper";
    EXPECT_EQ(identifier, QStringLiteral("UPL0042"));
    EXPECT_EQ(subtitle, QStringLiteral("Vantix Control (UPL0042) is not online."));
    EXPECT_TRUE(uploadAction()->isEnabled()) << "on again once the helper closed";

    // Without a project the entry is off and says why; choosing it opens nothing.
    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    deliverPosted();
    ASSERT_TRUE(window().isLandingPageShown());
    EXPECT_FALSE(uploadAction()->isEnabled());
    menu->popup(window().mapToGlobal(QPoint(20, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QString tip = menuTipOver(menu, uploadAction());
    EXPECT_TRUE(tip.contains(QStringLiteral("Open a project first: the open project is what is uploaded")))
        << tip.toStdString();
    korvel::test::saveReviewPicture(menu, kit_test::pictureName(QStringLiteral("main_menu"), QStringLiteral("landing")));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(uploadAction()).center());
    deliverPosted();
    EXPECT_EQ(window().findChild<UploadProjectHelper*>(), nullptr);
    menu->hide();
    deliverPosted();
}

// After the canvas's zoom buttons and beside snap-to-grid, the canvas model's toggle shows
// and hides the project's grid, one undo step each; modes that edit on the canvas turn it
// off with the other painting entries.
TEST_F(MainWindowEntriesGuiTest, TheShowGridToggleShowsAndHidesTheGrid)
{
    QToolBar* bar = window().canvasToolBar();
    QAction* grid = showGridAction();
    const QList<QAction*> actions = bar->actions();
    auto* canvas = window().findChild<PlanView*>();
    ASSERT_NE(canvas, nullptr);
    const qsizetype at = actions.indexOf(grid);
    ASSERT_GE(at, 2);
    EXPECT_TRUE(actions.at(at - 1)->isSeparator());
    EXPECT_EQ(actions.at(at - 2), canvas->zoomToFitAction());
    EXPECT_EQ(actions.value(at + 1), engine().workspaceServices().preferences()->action(ZelvoPreferences::SnapToGrid));
    EXPECT_TRUE(actions.value(at + 2)->isSeparator());
    EXPECT_EQ(actions.value(at + 3), static_cast<QAction*>(window().canvasFilterAction()));

    QWidget* button = bar->widgetForAction(grid);
    ASSERT_NE(button, nullptr);
    ZelvoPlanScene* scene = engine().canvasServices().planScene();
    ASSERT_TRUE(layoutShowsGrid()) << "a new project shows its grid";
    EXPECT_TRUE(grid->isChecked());
    EXPECT_EQ(scene->gridStyle(), int(PlanScene::GridLines));
    // On, it draws like the snap toggle beside it.
    QAction* snap = engine().workspaceServices().preferences()->action(ZelvoPreferences::SnapToGrid);
    EXPECT_EQ(theme_test::inkOf(grid->icon(), QIcon::Normal, QIcon::On).rgb(),
              theme_test::inkOf(snap->icon(), QIcon::Normal, QIcon::On).rgb());
    EXPECT_NE(theme_test::inkOf(grid->icon(), QIcon::Normal, QIcon::On).rgb(),
              theme_test::inkOf(grid->icon(), QIcon::Normal, QIcon::Off).rgb());
    const int steps = engine().editingContext().undoManager()->activeStack()->count();

    clickCentre(button);
    EXPECT_FALSE(layoutShowsGrid());
    EXPECT_FALSE(grid->isChecked());
    EXPECT_EQ(scene->gridStyle(), int(PlanScene::NoGrid));
    EXPECT_EQ(engine().editingContext().undoManager()->activeStack()->count(), steps + 1);
    saveForReview(QStringLiteral("canvas_without_grid"));

    engine().editingContext().undoManager()->undoAction()->trigger();
    deliverPosted();
    EXPECT_TRUE(layoutShowsGrid());
    EXPECT_TRUE(grid->isChecked()) << "the toggle follows the project";
    EXPECT_EQ(scene->gridStyle(), int(PlanScene::GridLines));

    clickCentre(button);
    clickCentre(button);
    EXPECT_TRUE(layoutShowsGrid());
    EXPECT_EQ(scene->gridStyle(), int(PlanScene::GridLines));
    saveForReview(QStringLiteral("canvas_with_grid"));

    // Off while the scene editor works, on again after it.
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    machine->postEvent(new QEvent(ActivateSceneEditorEvent::type()));
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    machine->postEvent(new QEvent(DeactivateSceneEditorEvent::type()));
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_TRUE(grid->isEnabled());
}

// Ctrl+G on the project page: with fixtures selected it makes a group of them, with only a
// space selected an empty group in it, also while no page with the grouping buttons shows.
TEST_F(MainWindowEntriesGuiTest, CtrlGMakesGroupsOnTheProjectPage)
{
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    const QVariant propertiesWereVisible = preferences->value(ZelvoPreferences::PropertiesVisible);
    preferences->setValue(ZelvoPreferences::PropertiesVisible, QStringLiteral("false"));
    struct Restore
    {
        ZelvoPreferences* preferences;
        QVariant visible;
        ~Restore() { preferences->setValue(ZelvoPreferences::PropertiesVisible, visible); }
    } restore{preferences, propertiesWereVisible};
    ASSERT_FALSE(window().propertiesPane()->isVisibleTo(&window()));

    FixtureLibrary& library = *engine().libraryServices().fixtureLibrary();
    std::vector<FixtureModelKey> keys;
    for (const FixtureLibraryEntry* entry : library.entries()) {
        if (library.sourceOf(entry->key) == int(LibrarySource::SystemFolder) &&
            entry->current().model.spec.name == QLatin1String("Moving Head"))
            keys.push_back(entry->key);
    }
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_TRUE(engine().editingContext().undoManager()->push(new AddAndRemoveFixtureModelsCommand(
        keys, {}, engine().editingContext(), engine().libraryServices().fixtureLibrary())));
    deliverPosted();
    auto* canvas = window().findChild<PlanView*>();
    ASSERT_NE(canvas, nullptr);
    canvas->zoomToFit();
    QCoreApplication::processEvents();

    // One fixture placed with the painter, selected as placing leaves it.
    engine().canvasServices().fixturePainter()->startFromLibrary(keys.front(), false);
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    QWidget* port = canvas->viewport();
    const QPoint at = canvas->mapFromScene(QPointF(2000, 3000));
    hover(port, at);
    clickCentre(port, at);
    engine().canvasServices().fixturePainter()->finish();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    const Archive::ObjectId instance = newestFixtureInstance();
    ASSERT_NE(instance, Archive::INVALID_OBJECT);
    clickCentre(port, at);
    ASSERT_TRUE(engine().editingContext().selectionManager()->selection(FixtureInstance::ARRAY_ID).test(instance));

    const auto groups = [] {
        std::vector<size_t> sizes;
        for (auto it = Archive::iterate<Group>(Archive::currentDatabase()); it.advance();) {
            if (it->isSpaceGroup())
                sizes.push_back(it->keys.size());
        }
        return sizes;
    };
    const std::vector<size_t> before = groups();
    // The window a user types into; the shortcuts of a window work while it is active.
    QApplication::setActiveWindow(&window());
    const auto pressCtrlG = [&] {
        QTest::keyClick(port, Qt::Key_G, Qt::ControlModifier);
        deliverPosted();
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        deliverPosted();
    };
    QAction* fromSelection = engine().workspaceServices().propertyModels()->fixturePropertyModel()->action(
        FixturePropertyModel::CreateGroupAction);
    QAction* empty = engine().workspaceServices().propertyModels()->groupPropertyModel()->action(
        GroupPropertyModel::CreateEmptyGroupAction);
    ASSERT_TRUE(fromSelection->isEnabled());
    ASSERT_TRUE(empty->shortcut().isEmpty()) << "Ctrl+G is the selection's";
    ASSERT_EQ(QApplication::activeWindow(), &window());
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    pressCtrlG();
    std::vector<size_t> after = groups();
    ASSERT_EQ(after.size(), before.size() + 1) << "a group of the selection";
    EXPECT_EQ(after.back(), 1u);

    // A click on the bare canvas selects its space alone: an empty group in it.
    const Archive::ObjectId space = Archive::get<FixtureInstance>(instance)->location.spaceId;
    clickCentre(port, canvas->mapFromScene(QPointF(6000, 1500)));
    ASSERT_TRUE(engine().editingContext().selectionManager()->selection(Space::ARRAY_ID).test(space));
    ASSERT_FALSE(engine().editingContext().selectionManager()->selection(FixtureInstance::ARRAY_ID).any());
    ASSERT_TRUE(engine().workspaceServices().propertyModels()->groupPropertyModel()->action(
        GroupPropertyModel::CreateEmptyGroupAction)->isEnabled());
    pressCtrlG();
    after = groups();
    ASSERT_EQ(after.size(), before.size() + 2) << "an empty group";
    EXPECT_EQ(after.back(), 0u);
}

// The add panel's groups page: "Create empty group" makes a group in the selected space, and
// the group it made, selected in the space's place, lets it make the next one beside it.
// With nothing selected it is off, and its tool tip and a line under it say why.
TEST_F(MainWindowEntriesGuiTest, TheAddGroupPopupMakesOneEmptyGroupAfterAnotherAndSaysWhyWhenItCannot)
{
    auto* canvas = window().findChild<PlanView*>();
    ASSERT_NE(canvas, nullptr);
    canvas->zoomToFit();
    QCoreApplication::processEvents();
    ZelvoSelectionManager& selection = *engine().editingContext().selectionManager();
    const auto groupsIn = [](Archive::ObjectId space) {
        int count = 0;
        for (auto it = Archive::iterate<Group>(Archive::currentDatabase()); it.advance();)
            count += it->isSpaceGroup() && Archive::ObjectId(it->spaceId()) == space && it->keys.empty() ? 1 : 0;
        return count;
    };
    // The panel's groups page, opened from the canvas tool bar's add button.
    const auto openGroupsPage = [] {
        clickCentre(window().findChild<QToolButton*>(QStringLiteral("painterToolButton")));
        deliverPosted();
        PainterWidget* painter = window().painterWidget();
        // The panel opens again on the page it last showed.
        QWidget* groups = painter->page(PainterWidget::GroupsPage);
        if (!groups->isVisible())
            clickCentre(painter->findChild<QWidget*>(QStringLiteral("groupPainterButton")));
        deliverPosted();
        EXPECT_TRUE(groups->isVisible());
        return groups;
    };

    clickCentre(canvas->viewport(), canvas->mapFromScene(QPointF(6000, 1500)));
    deliverPosted();
    ASSERT_EQ(selection.selection(Space::ARRAY_ID).count(), 1u) << "a click on the bare canvas selects its space";
    const Archive::ObjectId space = Archive::ObjectId(selection.selection(Space::ARRAY_ID).find_first());
    QWidget* page = openGroupsPage();
    auto* create = page->findChild<CardButton*>(QStringLiteral("createEmptyGroupButton"));
    auto* note = page->findChild<QLabel*>(QStringLiteral("createEmptyGroupNote"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    const int before = groupsIn(space);
    for (int made = 1; made <= 2; ++made) {
        SCOPED_TRACE(made);
        ASSERT_TRUE(create->isEnabled());
        clickCentre(create);
        deliverPosted();
        EXPECT_EQ(groupsIn(space), before + made);
        EXPECT_TRUE(selection.selection(Group::ARRAY_ID).any()) << "the new group is selected";
        EXPECT_FALSE(selection.selection(Space::ARRAY_ID).any()) << "in its space's place";
    }
    PopoverWidget::closePopovers();

    selection.clearArray(-1);
    selection.publishChanges();
    deliverPosted();
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(screen.width());
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        QCoreApplication::processEvents();
        page = openGroupsPage();
        EXPECT_FALSE(create->isEnabled());
        EXPECT_TRUE(create->toolTip().contains(GroupPropertyModel::noSpaceText())) << create->toolTip().toStdString();
        ASSERT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), GroupPropertyModel::noSpaceText());
        EXPECT_TRUE(helper_gui_driver::shownWhole(note));
        saveForReview(QStringLiteral("add_group_no_space_%1").arg(screen.width()));
        PopoverWidget::closePopovers();
        deliverPosted();
    }
    window().resize(1024, 768);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace main_window_entries_gui_test
