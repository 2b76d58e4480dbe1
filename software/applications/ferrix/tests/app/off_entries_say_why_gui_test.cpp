// What the running main window shows off says why, as the user meets it: the main menu on
// the landing page, then a project opened with File > Open, its tool bars and menu as they
// open, with every fixture selected, after an edit and its undo, and while simulating. Each
// entry or button that is off must be one the test knows, with the reason its tool tip
// gives; one off without a reason fails the test with its name.
#include <gtest/gtest.h>

#include <map>

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "appengine/simulation/simulation_controller.h"
#include "appengine/simulation/simulator_actions.h"
#include "appengine/zelvo_state_change_event.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "commands/group_commands.h"
#include "commands/scene_commands.h"
#include "commands/space_commands.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/controller.h"
#include "scenes/scene.h"
#include "tests/scene_command_members.h"
#include "review_pictures.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/properties_widget.h"

namespace off_entries_say_why_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// The action of a visible control: a tool button's, or a menu entry.
struct Shown
{
    QString where;
    const QAction* action;
};

// The visible tool buttons of the window and the entries of its main menu.
std::vector<Shown> shownControls()
{
    std::vector<Shown> shown;
    for (QToolButton* button : window().findChildren<QToolButton*>()) {
        if (button->isVisible() && !button->visibleRegion().isEmpty() && button->defaultAction())
            shown.push_back({QStringLiteral("button"), button->defaultAction()});
    }
    for (const QAction* entry : window().mainMenu()->actions()) {
        if (!entry->isSeparator() && entry->isVisible())
            shown.push_back({QStringLiteral("main menu entry"), entry});
    }
    return shown;
}

// Every control shown off is one of `whys` (by its text) and its tip says that reason.
::testing::AssertionResult offOnesSayWhy(const char* state, const std::map<QString, QString>& whys)
{
    QStringList faults;
    for (const Shown& control : shownControls()) {
        if (control.action->isEnabled())
            continue;
        const QString text = control.action->text();
        const auto why = whys.find(text);
        const QString tip = plainTip(control.action->toolTip());
        if (why == whys.end())
            faults << QStringLiteral("%1 \"%2\" is off, its tip saying only \"%3\"").arg(control.where, text, tip);
        else if (!tip.contains(why->second))
            faults << QStringLiteral("%1 \"%2\" says \"%3\", not \"%4\"").arg(control.where, text, tip, why->second);
    }
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << state << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

// What is off in any open project before an edit and a simulation, and why.
std::map<QString, QString> offInAnOpenProject()
{
    return {
        {QStringLiteral("Undo"), QStringLiteral("Nothing to undo")},
        {QStringLiteral("Redo"), QStringLiteral("Nothing to redo")},
        {QStringLiteral("Forward"), QStringLiteral("Start the simulation first.")},
        {QStringLiteral("Stop"), QStringLiteral("Start the simulation first.")},
        {QStringLiteral("Download Project..."),
         QStringLiteral("Close the open project first: a downloaded project opens in its place")},
        // Off only while no project was ever opened or saved.
        {QStringLiteral("Open Recent"), QStringLiteral("There are no recent projects.")},
    };
}

class OffEntriesSayWhyGuiTest : public WalkthroughWindowTest
{
protected:
    void TearDown() override
    {
        Korvel::setMessageBoxRunner({});
        WalkthroughWindowTest::TearDown();
    }

    // A project of two RGB fixtures on the plan, patched nowhere, saved and closed.
    QString savedProject()
    {
        EXPECT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60), QPoint(160, 60)}));
        deliverPosted();
        const QString file = m_folder.filePath(QStringLiteral("Lobby.") + app().projectFileExtension());
        main_window_test::FileDialogsAnswered answered(file);
        EXPECT_TRUE(app().saveProject());
        running_app::deselectAndCloseProject();
        deliverPosted();
        return file;
    }

    QTemporaryDir m_folder;
};

TEST_F(OffEntriesSayWhyGuiTest, WhatIsOffSaysWhyFromTheLandingPageThroughAnOpenedProjectAndItsSimulation)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString file = savedProject();
    ASSERT_FALSE(file.isEmpty());
    window().resize(1600, 1000);
    settle();
    ASSERT_EQ(app().project(), nullptr);
    EXPECT_TRUE(window().mainMenu()->toolTipsVisible()) << "the menu shows the reasons";

    const QString openFirst = QStringLiteral("Open a project first.");
    EXPECT_TRUE(offOnesSayWhy("the landing page",
                              {{QStringLiteral("Upload project..."),
                                QStringLiteral("Open a project first: the open project is what is uploaded")},
                               {QStringLiteral("Save Project"), openFirst},
                               {QStringLiteral("Save Project as New..."), openFirst},
                               {QStringLiteral("Save Project for Vantix Control..."), openFirst},
                               {QStringLiteral("Close Project"), openFirst},
                               {QStringLiteral("Open Recent"), QStringLiteral("There are no recent projects.")}}));

    {
        main_window_test::FileDialogsAnswered answered(file);
        KorvelApp::openAction->trigger();
        settle();
    }
    ASSERT_EQ(app().projectFilePath(), file);
    std::map<QString, QString> opened = offInAnOpenProject();
    opened[QStringLiteral("Save Project")] = QStringLiteral("There are no unsaved changes.");
    EXPECT_TRUE(offOnesSayWhy("the project opened", opened));

    // Every fixture selected raises the Patch tab; none of them is patched to its universe.
    auto* plan = window().findChild<PlanView*>();
    ASSERT_NE(plan, nullptr);
    QTest::keyClick(plan->viewport(), Qt::Key_A, Qt::ControlModifier);
    settle();
    std::map<QString, QString> selected = opened;
    selected[QStringLiteral("Unpatch")] = QStringLiteral("Nothing is patched to this universe.");
    selected[QStringLiteral("Edit...")] = QStringLiteral("Select one fixture."); // its RDM addresses
    EXPECT_TRUE(offOnesSayWhy("every fixture selected", selected));

    // An edit: Save and Undo are on, Undo with the group's text as its tip; undone, Save is
    // off again for its own reason and Redo on.
    QAction* undo = engine().editingContext().undoManager()->undoAction();
    QAction* redo = engine().editingContext().undoManager()->redoAction();
    QAction* showGrid = nullptr;
    for (QAction* action : window().canvasToolBar()->actions()) {
        if (action->text() == QLatin1String("Show grid"))
            showGrid = action;
    }
    ASSERT_NE(showGrid, nullptr);
    showGrid->trigger();
    settle();
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_TRUE(KorvelApp::saveAction->isEnabled());
    EXPECT_FALSE(plainTip(undo->toolTip()).contains(QStringLiteral("Nothing to undo")));
    EXPECT_TRUE(plainTip(undo->toolTip()).startsWith(QStringLiteral("Undo"))) << plainTip(undo->toolTip()).toStdString();
    EXPECT_FALSE(plainTip(KorvelApp::saveAction->toolTip()).contains(QStringLiteral("There are no unsaved changes.")));
    undo->trigger();
    settle();
    EXPECT_TRUE(redo->isEnabled());
    std::map<QString, QString> undone = selected;
    undone.erase(QStringLiteral("Redo"));
    EXPECT_TRUE(offOnesSayWhy("the edit undone", undone));

    // Playing, the transport is on with its own tips; stopped, off with the reason again.
    SimulatorActions& transport = engine().simulationServices().simulationController()->actions();
    main_window_test::clickSimulatorButton(SimulatorActions::Play);
    ASSERT_TRUE(engine().simulationServices().simulationController()->projectSimulationInForce());
    EXPECT_TRUE(transport.action(SimulatorActions::Forward)->isEnabled());
    EXPECT_TRUE(plainTip(transport.action(SimulatorActions::Forward)->toolTip())
                    .contains(QStringLiteral("Jump forward 10 seconds")));
    // The clock runs at the real rate: nothing lower to step down to, nothing to reset.
    std::map<QString, QString> simulating = undone;
    simulating[QStringLiteral("Decrease rate")] = QStringLiteral("The simulation runs at its lowest rate, 1×.");
    simulating[QStringLiteral("Reset rate")] = QStringLiteral("The simulation runs at the real rate, 1×.");
    EXPECT_TRUE(offOnesSayWhy("simulating", simulating));
    main_window_test::clickSimulatorButton(SimulatorActions::Stop);
    EXPECT_FALSE(transport.action(SimulatorActions::Forward)->isEnabled());
    EXPECT_TRUE(offOnesSayWhy("the simulation stopped", undone));
    engine().editingContext().stateMachine()->postEvent(new QEvent(DeactivateProjectSimulationEvent::type()));
    settle();

    // Zoom in at the plan's largest zoom and Zoom out at its smallest were off without a
    // word: clicked to the end of the range, each says so.
    const auto zoomToTheEnd = [&](const QString& text) {
        for (QToolButton* button : window().findChildren<QToolButton*>()) {
            if (!button->isVisible() || !button->defaultAction() || button->defaultAction()->text() != text)
                continue;
            for (int click = 0; click < 200 && button->isEnabled(); ++click)
                QTest::mouseClick(button, Qt::LeftButton);
            settle();
            return !button->isEnabled();
        }
        return false;
    };
    ASSERT_TRUE(zoomToTheEnd(QStringLiteral("Zoom in")));
    std::map<QString, QString> largest = undone;
    largest[QStringLiteral("Zoom in")] = QStringLiteral("The canvas is shown at its largest zoom.");
    EXPECT_TRUE(offOnesSayWhy("the plan at its largest zoom", largest));
    ASSERT_TRUE(zoomToTheEnd(QStringLiteral("Zoom out")));
    std::map<QString, QString> smallest = undone;
    smallest[QStringLiteral("Zoom out")] = QStringLiteral("The canvas is shown at its smallest zoom.");
    EXPECT_TRUE(offOnesSayWhy("the plan at its smallest zoom", smallest));
    for (QToolButton* button : window().findChildren<QToolButton*>()) {
        if (button->isVisible() && button->defaultAction() && button->defaultAction()->text() == QStringLiteral("Zoom in")) {
            EXPECT_FALSE(plainTip(button->defaultAction()->toolTip()).contains(QStringLiteral("largest")))
                << "back on, its own tip";
        }
    }
}

// The pages of what the user selects, on each tab: an empty group, the project's controller
// (none assigned), two scenes, two spaces. Each control off there says why; an empty
// group shows no selection entries at all, having no fixtures to select.
TEST_F(OffEntriesSayWhyGuiTest, ThePagesOfEachSelectionSayWhyOnEveryTab)
{
    window().resize(1600, 1000);
    UndoManager* undo = engine().editingContext().undoManager();
    auto* space = new CreateSpaceCommand(0, QPointF(100, 100), QPolygonF(QRectF(0, 0, 600, 500)),
                                         engine().editingContext(), engine().nextSpaceColour(),
                                         engine().workspaceServices().preferences());
    ASSERT_TRUE(undo->push(space));
    auto* group = new CreateGroupCommand(space->spaceId(), engine().editingContext(), engine().nextSpaceColour());
    ASSERT_TRUE(undo->push(group));
    // The commands go with the stack's clear below: only their objects' ids are kept.
    const auto groupId = Archive::ObjectId(group->groupId());
    const int32_t spaceId = space->spaceId();
    std::vector<Archive::ObjectId> scenes;
    for (int n = 0; n < 2; ++n) {
        auto* scene = new CreateSceneCommand(Scene::Static, SpaceLocation(0, QPointF(120 + 60 * n, 300)), false,
                                             engine().editingContext(),
                                             scene_command_test::sceneCommandMembersOf(engine()));
        ASSERT_TRUE(undo->push(scene));
        scenes.push_back(Archive::ObjectId(scene->sceneId()));
    }
    settle();

    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    std::map<QString, QString> always = offInAnOpenProject();
    always[QStringLiteral("Unpatch")] = QStringLiteral("Nothing is patched to this universe.");
    undo->activeStack()->clear();
    // The properties pane shows what is selected in the context of its kind, as the browser
    // and the canvas set it.
    struct Case
    {
        const char* name;
        ZelvoContext context;
        std::function<void()> select;
        std::map<QString, QString> off;
    };
    const std::vector<Case> cases{
        {"an empty group", ZelvoContext::Groups,
         [&] { selection->selectGroup(groupId, SelectionManager::SelectExclusive); },
         {}},
        {"the controller", ZelvoContext::Network,
         [&] { selection->selectController(0, SelectionManager::SelectExclusive); },
         {{QStringLiteral("View web interface"), QStringLiteral("No Vantix Control is assigned to the project.")},
          {QStringLiteral("Beacon"), QStringLiteral("No Vantix Control is assigned to the project.")}}},
        {"two scenes", ZelvoContext::Scenes,
         [&] {
             selection->selectScene(scenes[0], SelectionManager::Select);
             selection->selectScene(scenes[1], SelectionManager::Select);
         },
         {{QStringLiteral("Edit..."), QStringLiteral("Select one scene.")}}},
        // The grid and the effect order are each one space's.
        {"two spaces", ZelvoContext::Spaces,
         [&] {
             selection->selectSpace(0, SelectionManager::Select);
             selection->selectSpace(Archive::ObjectId(spaceId), SelectionManager::Select);
         },
         {{QStringLiteral("Edit pixel grid..."), QStringLiteral("Select one space.")},
          {QStringLiteral("Edit effect order..."), QStringLiteral("Select one space.")}}},
    };
    QTabBar* tabs = window().contextWidget()->selectionContext()->tabWidget()->tabBar();
    for (const Case& c : cases) {
        engine().workspaceServices().contextManager()->setContext(c.context);
        settle();
        selection->clearArray(Group::ARRAY_ID);
        selection->clearArray(Controller::ARRAY_ID);
        selection->clearArray(Scene::ARRAY_ID);
        selection->clearArray(Space::ARRAY_ID);
        c.select();
        selection->publishChanges();
        settle();
        EXPECT_NE(window().propertiesWidget()->stack()->currentWidget(),
                  window().propertiesWidget()->stack()->noSelectionLabel())
            << c.name << ": its page shows";
        // Pictured before the tabs are clicked: a tab raised by a click may set its own context.
        korvel::test::saveReviewPicture(
            &window(), QStringLiteral("window_selected_%1").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        std::map<QString, QString> off = always;
        off.insert(c.off.begin(), c.off.end());
        for (int tab = 0; tab < tabs->count(); ++tab) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            settle();
            const std::string state = std::string(c.name) + ", " + tabs->tabText(tab).toStdString() + " tab";
            EXPECT_TRUE(offOnesSayWhy(state.c_str(), off));
        }
    }
    for (const QAction* action : window().findChildren<QAction*>()) {
        if (action->text() == QLatin1String("Select fixtures")) {
            EXPECT_FALSE(action->isVisible() && !action->isEnabled()) << "shown off for an empty group";
        }
    }
}

} // namespace
} // namespace off_entries_say_why_gui_test
