/*
 * Drives the scene editor's context pane and properties pane as real widgets over a test engine,
 * and compares what they show with the editor, the property model and the archive. The fixture
 * opens a project and hands out shortcuts to the engine's scene editor, state machine and element
 * editor; a test builds a pane, switches scenes through the engine and reads the pane back. Two
 * links make this work without the full application: queued state machine calls are flushed by
 * hand, and archive transponders pass commits on to the property models. Window, focus and layout
 * state is awaited or pumped before it is read.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidgetAction>

#include "appengine/editable_fixture_selector.h"
#include "appengine/scene_editor.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/simulation_services.h"
#include "archive/array_transponder.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/plan/space_meta_data.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "models/zelvo_preset_library_models.h"
#include "property_models/engine_property_models.h"
#include "property_models/scene_property_model.h"
#include "ru_dev/operations/timeline_operations.h"
#include "scene_test_support.h"
#include "widgets/rebuild_progress_action.h"
#include "widgets/scene/presets/preset_template_editor_widget.h"
#include "widgets/scene/presets/preset_template_library_widget.h"
#include "widgets/scene/scene_editor_context_widget.h"
#include "widgets/scene/scene_editor_properties_widget.h"
#include "widgets/scene/scene_properties_widget.h"
#include "widgets/scene/timeline/static_scene_context_widget.h"
#include "widgets/scene/timeline/timeline_context_widget.h"

namespace scene_editor_panels_test {
namespace {

using scene_test::inContext;

// An opened project with the three spaces; scenes are opened in the scene editor as a
// double click on the canvas opens them, and leaving one discards its edits unasked. As
// everything stored while a scene is open belongs to that edit, tests make their scenes
// before they open any.
class SceneEditorPanelsTest : public scene_test::SceneTest
{
protected:
    // The card row's own selector, over the engine's selection and scene editor.
    std::unique_ptr<EditableFixtureSelector> newSelector() const
    {
        // Each call builds a new selector, since the pane receives it as a unique_ptr and so owns
        // it; two panes cannot share one.
        return std::make_unique<EditableFixtureSelector>(*engine->editingContext().selectionManager(),
                                                         *engine->editingContext().sceneEditor());
    }

    // The order matters: the base class comes first because the engine is used from the next line
    // on, and calls already queued are flushed before the project is opened, so that they do not
    // mix with the ones opening it queues.
    void SetUp() override
    {
        SceneTest::SetUp();
        engine->workspaceServices().spaceMetaData()->rebuild();
        ZelvoStateMachine::flushQueuedCalls(machine());
        machine()->postOpenProject();
        flush();
        scenes = engine->editingContext().sceneEditor();
        // The asker's argument is ignored and the answer is fixed, so switching scenes in a test
        // goes on without waiting for a user.
        scenes->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
        // The property models hear the commits of scenes and their contents, as the
        // application's change fan-out routes them.
        for (const Archive::ArrayId array : {6, 14, 48})
            transponders.push_back(std::make_unique<Archive::ArrayTransponder>(
                array, [this](const Archive::ArrayChangeSignal& signal) {
                    // The signal goes on unfiltered; the property models decide what it concerns.
                    // The callback captures the fixture and reaches the engine through it, which
                    // ties its lifetime to both.
                    engine->workspaceServices().propertyModels()->onArrayChanged(signal);
                }));
    }

    void TearDown() override
    {
        // Dropped before the base class tears down, because their callbacks reach through the
        // engine and must not run once it is going away.
        transponders.clear();
        SceneTest::TearDown();
    }

    ZelvoStateMachine* machine() const { return engine->editingContext().stateMachine(); }
    // Runs what the state machine has queued right now, so that a test can check the outcome on
    // its next line without spinning the event loop.
    void flush() const { ZelvoStateMachine::flushQueuedCalls(machine()); }
    ZelvoTimelineElEditor* elements() const { return scenes->elementEditor(); }
    ScenePropertyModel* model() const { return engine->workspaceServices().propertyModels()->scenePropertyModel(); }

    // Opening goes through the state machine, so the scene counts as open for the panes after the
    // flush; checks may follow this call directly.
    void open(int32_t sceneId)
    {
        scenes->editScene(sceneId);
        flush();
    }
    // A timeline scene with one element on space B's row.
    int32_t makeFilledTimeline()
    {
        // The element is added through the scene's id, not the timeline's. With a single element,
        // selecting all later gives a selection that lies within one space.
        const int32_t id = makeTimelineScene(root);
        addFrameArrayElement(id);
        return id;
    }
    // A scene the editor cannot open, as the project's Off scene is.
    static int32_t makeOffScene(int32_t space)
    {
        // Declared outside the lambda because the scene is created inside the editing context,
        // while its id is needed after that context has closed.
        Archive::ObjectId id = 0;
        inContext([&] {
            auto scene = Archive::create<Scene>();
            // The user number is taken from the count of scenes in the archive plus one, and the
            // empty string leaves the scene without a name of its own.
            scene->userId = UserObjectId(uint32_t(Archive::objectCount(48)) + 1, QString());
            scene->type = Scene::StaticContent;
            scene->location = SpaceLocation(Archive::ObjectId(space), QPointF(5, 5));
            id = scene->objectId();
        });
        return int32_t(id);
    }

    // The tool bar as a line: action texts, "|" for separators, "~" for the spacer.
    static QStringList toolsOf(const QToolBar& tools)
    {
        // The checks run from special to general: separators and widget actions are QActions too,
        // so asking for the text first would hide them. Play, a separator and Live Output give
        // {"Play", "|", "Live Output"}. A widget action without a default widget falls through to
        // its text.
        QStringList shown;
        for (QAction* action : tools.actions()) {
            if (action->isSeparator())
                shown << QStringLiteral("|");
            else if (auto* widget = qobject_cast<QWidgetAction*>(action); widget && widget->defaultWidget())
                shown << QStringLiteral("~");
            else
                shown << action->text();
        }
        return shown;
    }

    // Uses key events instead of setText, so the field goes through its own editing signals as it
    // would for a user. Select all and Backspace empty the field first, which also makes an empty
    // text meaningful: nothing is typed then, and Return is pressed on an emptied field.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Borrowed from the engine and set in SetUp, so it is valid within a test body but not before;
    // the fixture does not delete it.
    SceneEditor* scenes = nullptr;
    // Kept as members so that they listen for the whole test; a transponder local to SetUp would
    // be gone before the first commit.
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
};

// --- Context pane ---------------------------------------------------------------------------

TEST_F(SceneEditorPanelsTest, TheContextPaneShowsTheOpenScenesEditorAndItsTools)
{
    // The actions are children of the state machine, not of the pane, which lets the end of the
    // test delete one of them while the pane still shows it.
    QList<QAction*> transport;
    for (const char* text : {"Play", "Pause", "Backward", "Forward", "Stop"})
        transport << new QAction(QString::fromLatin1(text), machine());
    auto* live = new QAction(QStringLiteral("Live Output"), machine());
    SceneEditorContextWidget pane(engine->editingContext(), engine->simulationServices(),
                                  engine->workspaceServices().spaceMetaData(),
                                  engine->canvasServices().spaceGroupCache(), newSelector());
    pane.setPlaybackActions(transport, live);
    pane.resize(900, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_EQ(pane.pages()->currentIndex(), SceneEditorContextWidget::EmptyPage);
    EXPECT_TRUE(pane.toolBar()->actions().isEmpty());
    // Only the shown page claims room: without a scene the pane does not ask for the
    // timeline's height.
    EXPECT_LT(pane.minimumSizeHint().height(), pane.timelinePage()->minimumSizeHint().height());

    // One scene for each way the pane can react: two kinds that share the static page, one
    // timeline, and one that leads to the empty page.
    const int32_t staticScene = makeStatic(root);
    const int32_t dynamicScene = makeDynamic(childB);
    const int32_t timeline = makeTimelineScene(root);
    const int32_t off = makeOffScene(root);
    // The snap, add and delete texts are read from the actions themselves, so rewording them does
    // not break the test, while their places in the line stay fixed: snap before the spacer, add
    // and delete after it.
    const QStringList timelineTools{"Play", "Pause", "Backward", "Forward", "Stop", "|", "Live Output", "|",
                                    elements()->snapAction()->text(), "~",
                                    engine->simulationServices().timelineElementPainter()->addAction()->text(),
                                    elements()->deleteAction()->text()};
    // Minus one stands for "not counted yet". The first of the three timeline steps stores the
    // count and the other two compare with it.
    int toolBarChildren = -1;
    struct Step
    {
        int32_t scene;
        bool byEditor; // opened in the editor, else only made current
        int page;
        QStringList tools;
    };
    // The order is part of the test: each step starts from the page the one before left. The
    // timeline is reached from a static scene, from the empty page and from a static scene again,
    // so leftovers from either would show up in the tool line.
    const Step steps[] = {
        {staticScene, true, SceneEditorContextWidget::StaticScenePage, {"Live Output"}},
        {dynamicScene, true, SceneEditorContextWidget::StaticScenePage, {"Live Output"}},
        {timeline, true, SceneEditorContextWidget::TimelinePage, timelineTools},
        {off, false, SceneEditorContextWidget::EmptyPage, {}},
        {timeline, false, SceneEditorContextWidget::TimelinePage, timelineTools},
        {staticScene, true, SceneEditorContextWidget::StaticScenePage, {"Live Output"}},
        {timeline, true, SceneEditorContextWidget::TimelinePage, timelineTools},
        {-1, false, SceneEditorContextWidget::EmptyPage, {}},
    };
    for (const Step& step : steps) {
        // The second branch skips the editor and does not flush, so the pane has to follow a
        // change of the current scene at once, without any help from the state machine.
        if (step.byEditor)
            open(step.scene);
        else
            scenes->setCurrentScene(Archive::ObjectId(step.scene));
        EXPECT_EQ(pane.pages()->currentIndex(), step.page) << step.scene;
        EXPECT_EQ(toolsOf(*pane.toolBar()), step.tools) << step.scene;
        if (step.page == SceneEditorContextWidget::TimelinePage) {
            // QWidget::focusWidget gives the child that last asked for the focus inside this
            // window, so the check does not depend on the window being the active one.
            QWidget* focus = pane.focusWidget();
            EXPECT_TRUE(focus == pane.timelinePage() || pane.timelinePage()->isAncestorOf(focus))
                << "the timeline takes the keys";
            // Tool bar items are made once: switching back and forth adds nothing to it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Objects handed to deleteLater have just been destroyed, so the count covers live
            // children alone and a rise means that items were made again.
            const int children = int(pane.toolBar()->children().size());
            if (toolBarChildren >= 0) {
                EXPECT_EQ(children, toolBarChildren);
            }
            toolBarChildren = children;
        }
    }
    // The last step left the tool bar empty, yet the spacer must still be found below the pane: it
    // is taken out of the bar, not destroyed. Its expanding width is what pushes the add and
    // delete actions to the far end.
    auto* spacer = pane.findChild<QWidgetAction*>();
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->defaultWidget()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(spacer->defaultWidget()->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);

    // Actions the pane was given stay their owners'; one gone is left out.
    delete transport.takeLast();
    // Stop is now deleted. Going to no scene and back makes the pane fill its tool bar anew from
    // the list it was given, which would touch the dead action if the pane kept a plain pointer to
    // it.
    open(timeline);
    scenes->setCurrentScene(Archive::INVALID_OBJECT);
    scenes->setCurrentScene(Archive::ObjectId(timeline));
    EXPECT_EQ(toolsOf(*pane.toolBar()).first(4), (QStringList{"Play", "Pause", "Backward", "Forward"}));
    // The separator has moved up to index 4, where Stop was, so the deleted action leaves no gap
    // behind.
    EXPECT_EQ(toolsOf(*pane.toolBar()).at(4), QStringLiteral("|"));
    pane.resetScroll();
}

// --- Properties pane ------------------------------------------------------------------------

TEST_F(SceneEditorPanelsTest, ThePropertiesPanelOffersTheEditorsActionsAndLinesUpItsCaptions)
{
    SceneEditorPropertiesWidget panel(engine->editingContext(), engine->workspaceServices(),
                                      *engine->libraryServices().presetLibrary());
    SceneEditorState* state = machine()->sceneEditor();
    PresetTemplates::AbstractEditor* presets = elements()->presetEditor();
    // Actions are compared by pointer and in order: the panel must offer the editor state's own
    // objects, so that their enabled state and triggers are shared, not copies that look alike.
    EXPECT_EQ(panel.leadingActions(), (QList<QAction*>{state->commitAction(), state->cancelAction()}));
    EXPECT_EQ(panel.trailingActions(), (QList<QAction*>{presets->resetAction(), presets->randomiseAction(),
                                                        scenes->rebuildProgressAction()}));
    // Being listed is not enough: in Qt a widget-bound shortcut works through the widget's own
    // action list, so each action must be added to the panel as well.
    for (QAction* action : panel.leadingActions() + panel.trailingActions())
        EXPECT_TRUE(panel.actions().contains(action)) << action->text().toStdString();
    EXPECT_EQ(panel.cropButton()->defaultAction(), model()->action(ScenePropertyModel::CropToContent));
    EXPECT_EQ(panel.presetEditor()->parentWidget(), panel.pages());

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The search stays with direct children, so labels inside the nested fade widget or the preset
    // editor cannot stand in for a missing caption.
    QStringList captions;
    for (QLabel* label : panel.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        captions << label->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Name")) && captions.contains(QStringLiteral("Length"))) << captions.join(',').toStdString();
    auto* fadeGrid = qobject_cast<QGridLayout*>(panel.transitionWidget()->layout());
    ASSERT_NE(fadeGrid, nullptr);
    // A column's minimum width is 0 until it is set, so without this check two untouched grids
    // would pass the comparison below.
    EXPECT_GT(panel.grid()->columnMinimumWidth(0), 0);
    EXPECT_EQ(panel.grid()->columnMinimumWidth(0), fadeGrid->columnMinimumWidth(0));
    // The fields of both grids start at one x.
    const auto leftOf = [&](QWidget* field) { return field->mapTo(&panel, QPoint()).x(); };
    // The two fields have different parents, and a plain x() would be relative to each parent;
    // mapping both into the panel makes them comparable.
    EXPECT_EQ(leftOf(panel.nameEdit()), leftOf(panel.transitionWidget()->fadeEdit()));
}

// Walks one panel through static, dynamic, static again and timeline scenes, then out of the
// editing state. The steps build on each other: the height measured for the first static scene is
// the yardstick for the later ones.
TEST_F(SceneEditorPanelsTest, TheFadeRowLengthAndPresetPageFollowTheSceneAndItsSelection)
{
    SceneEditorPropertiesWidget panel(engine->editingContext(), engine->workspaceServices(),
                                      *engine->libraryServices().presetLibrary());
    panel.resize(320, 600);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    PresetTemplateLibraryWidget* picker = panel.presetEditor()->libraryWidget();
    // isVisibleTo asks whether a widget would show if the panel did, so the answer comes from what
    // the panel hid and not from the state of the window.
    const auto shown = [&](QWidget* widget) { return widget->isVisibleTo(&panel); };
    // Held as an int because it is used as a bit mask against the filter's kinds, both for the
    // static scene, where the bit is clear, and for the timeline, where it is set.
    const int sceneKinds = ZelvoPresetLibrarySortFilterModel::StaticSceneTemplates;

    // Each scene lies in a different space, so a filter that kept the space of the scene before
    // would be noticed.
    const int32_t staticScene = makeStatic(childB);
    const int32_t dynamicScene = makeDynamic(childC);
    const int32_t timeline = makeFilledTimeline();

    // A static scene: its fade, no length, never a preset page.
    open(staticScene);
    EXPECT_TRUE(shown(panel.transitionWidget()));
    EXPECT_FALSE(shown(panel.lengthEdit()));
    EXPECT_FALSE(shown(panel.lengthCaption()));
    EXPECT_EQ(panel.pages()->currentIndex(), SceneEditorPropertiesWidget::EmptyPage);
    EXPECT_FALSE(picker->filterModel()->kinds() & sceneKinds);
    EXPECT_EQ(picker->filterModel()->space(), childB);
    // Hiding and showing rows merely posts layout requests; they must be delivered before the size
    // hint is read, or it would describe the old layout.
    QCoreApplication::processEvents();
    const int staticLeast = panel.minimumSizeHint().height();

    // A dynamic scene: its fade, and the preset page, as its element opens selected.
    open(dynamicScene);
    EXPECT_TRUE(shown(panel.transitionWidget()));
    ASSERT_TRUE(elements()->hasSelection());
    EXPECT_EQ(panel.pages()->currentIndex(), SceneEditorPropertiesWidget::PresetPage);
    EXPECT_EQ(picker->filterModel()->space(), childC);
    // The preset editor lays out its template's editors once the events are delivered.
    QCoreApplication::processEvents();
    ASSERT_GT(panel.minimumSizeHint().height(), staticLeast) << "the preset editor needs room of its own";
    // The scene stays open here, so the page is shown to depend on the selection and not just on
    // the kind of scene.
    elements()->clearSelection();
    EXPECT_EQ(panel.pages()->currentIndex(), SceneEditorPropertiesWidget::EmptyPage);
    // The hidden preset editor keeps its template, but not its room: the static scene opened
    // again needs no more height than before, or the window would scroll.
    open(staticScene);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.minimumSizeHint().height(), staticLeast);

    // A timeline: no fade row, its length, scene presets, and the selection's restriction.
    open(timeline);
    EXPECT_EQ(panel.pages()->currentIndex(), SceneEditorPropertiesWidget::EmptyPage) << "nothing selected yet";
    EXPECT_FALSE(shown(panel.transitionWidget()));
    EXPECT_TRUE(shown(panel.lengthEdit()));
    EXPECT_TRUE(shown(panel.lengthCaption()));
    EXPECT_TRUE(panel.lengthEdit()->isEnabled());
    EXPECT_TRUE(picker->filterModel()->kinds() & sceneKinds);
    EXPECT_EQ(picker->filterModel()->space(), root);
    // The scene lies in the root space but its one element is on childB's row, so the two filters
    // differ: the space stays root while the restriction narrows to childB. The editor's own
    // answer is asserted first, which leaves the panel to blame if the filter disagrees.
    elements()->selectAll();
    EXPECT_EQ(panel.pages()->currentIndex(), SceneEditorPropertiesWidget::PresetPage);
    ASSERT_EQ(elements()->selectionSpace(), SpaceRestriction(WithinSpace{childB}));
    EXPECT_EQ(picker->filterModel()->spaceRestriction(), PresetSpaceRestriction::within(childB));

    // Leaving the editing state (for the element painter) empties the stack, although the
    // scene is still the open one.
    machine()->postEvent(new ActivateTimelineElementPainterEvent());
    // postEvent just queues the event; the flush lets the machine act on it before its state is
    // read.
    flush();
    ASSERT_FALSE(machine()->editScene()->active());
    EXPECT_EQ(scenes->currentSceneId(), Archive::ObjectId(timeline));
    EXPECT_EQ(panel.pages()->currentIndex(), SceneEditorPropertiesWidget::EmptyPage);
}

// Types into the fields as a user would and then reads the archive as well as the field, so both
// directions are covered: an accepted edit must be stored, and a refused one must put the stored
// value back on display.
TEST_F(SceneEditorPanelsTest, NameAndLengthEditsGoToTheModelAndRefusalsShowItsValue)
{
    SceneEditorPropertiesWidget panel(engine->editingContext(), engine->workspaceServices(),
                                      *engine->libraryServices().presetLibrary());
    panel.resize(320, 400);
    panel.show();
    panel.activateWindow();
    // Waits for an active window, not merely an exposed one, because the keyboard focus that the
    // typing and the focus changes rely on needs it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    const int32_t timeline = makeTimelineScene(root);
    // The length belongs to the timeline object, which the scene refers to by its content id, so
    // two ids are needed: the scene's to open it and the content's to read the length.
    const int32_t timelineId = Archive::get<Scene>(Archive::ObjectId(timeline))->contentId;
    inContext([&] {
        // Set before the scene is opened, so the length is part of the stored project and not of
        // the edit; 60000 is the known start for the cases below.
        PellixOperations::setTimelineLength(*Archive::edit<Timeline>(Archive::ObjectId(timelineId)), 60000);
    });
    open(timeline);
    // Looks the timeline up again on each call, so it reads the current value and holds no pointer
    // across edits.
    const auto storedLength = [&] { return Archive::get<Timeline>(Archive::ObjectId(timelineId))->getLength(); };
    NaturalTimeEditWidget* length = panel.lengthEdit();
    ASSERT_EQ(length->time(), 60000);

    // A scene without a name of its own shows the suggested one greyed, and typing starts
    // from an empty field.
    ASSERT_TRUE(model()->flags(ScenePropertyModel::Name).testFlag(AbstractPropertyModel::Placeholder));
    EXPECT_TRUE(panel.nameEdit()->text().isEmpty());
    EXPECT_EQ(panel.nameEdit()->placeholderText(), model()->value(ScenePropertyModel::Name).toString());
    EXPECT_FALSE(panel.nameEdit()->placeholderText().isEmpty());
    typeInto(panel.nameEdit(), QStringLiteral("Lobby"));
    EXPECT_EQ(Archive::get<Scene>(Archive::ObjectId(timeline))->userId.name(), QStringLiteral("Lobby"));
    EXPECT_EQ(panel.nameEdit()->text(), QStringLiteral("Lobby"));
    EXPECT_TRUE(panel.nameEdit()->placeholderText().isEmpty());

    struct Case
    {
        const char* typed;
        int stored;
        const char* why;
    };
    // Values are in milliseconds and the cases run in order on one field. 90s stores 90 * 1000 =
    // 90000; 0.5s would be 500, below the one second limit, so 90000 stays, as it does for the
    // empty and the unreadable text. 2m then stores 120000, which shows that refusals do not block
    // the field.
    const Case cases[] = {
        {"90s", 90000, "a length is an edit"},
        {"0.5s", 90000, "shorter than a second is refused and the field shows the length again"},
        {"", 90000, "an emptied field is no length"},
        {"soon", 90000, "text that is no time is no length"},
        {"2m", 120000, "a later edit still goes through"},
    };
    for (const Case& c : cases) {
        typeInto(length, QString::fromLatin1(c.typed));
        // The field loses the focus, which finishes an edit the Return key did not.
        panel.nameEdit()->setFocus();
        EXPECT_EQ(storedLength(), c.stored) << c.why;
        // The store alone would not prove a refusal: the field must also drop the refused text and
        // report the stored length.
        EXPECT_EQ(length->time(), c.stored) << c.why;
    }
}

// The engine's context pane gets the live output manager's switch apart from the transport:
// a static scene shows it alone, a timeline after the transport's separator.
TEST_F(SceneEditorPanelsTest, TheLiveOutputSwitchCanComeWithoutTheTransport)
{
    auto* live = new QAction(QStringLiteral("Live Output"), machine());
    SceneEditorContextWidget pane(engine->editingContext(), engine->simulationServices(),
                                  engine->workspaceServices().spaceMetaData(),
                                  engine->canvasServices().spaceGroupCache(), newSelector());
    pane.setLiveOutputAction(live);
    open(makeStatic(root));
    // Alone on the static page, the switch has no separator in front of it.
    EXPECT_EQ(toolsOf(*pane.toolBar()), QStringList{"Live Output"});
    open(makeTimelineScene(root));
    QStringList tools = toolsOf(*pane.toolBar());
    ASSERT_GE(tools.size(), 2);
    // The transport's separator is there even without a transport, so on a timeline the line
    // starts with "|".
    EXPECT_EQ(tools.mid(0, 2), (QStringList{"|", "Live Output"}));

    // The transport's owner gives no switch: the one set alone stays.
    pane.setPlaybackActions({new QAction(QStringLiteral("Play"), machine())}, nullptr);
    // Opening a static scene and then a timeline makes the pane change pages, so the line read
    // next was filled after the transport arrived.
    open(makeStatic(root));
    open(makeTimelineScene(root));
    tools = toolsOf(*pane.toolBar());
    ASSERT_GE(tools.size(), 3);
    // The null switch passed along with Play must not clear the one set earlier; a pane that
    // simply stored both arguments would lose Live Output here.
    EXPECT_EQ(tools.mid(0, 3), (QStringList{"Play", "|", "Live Output"}));
}

// --- Pictures -------------------------------------------------------------------------------

// The review pictures: both panels over a timeline with a selected element and over a
// static scene, written where KORVEL_WIDGET_SHOTS points.
TEST_F(SceneEditorPanelsTest, RendersBothPanelsForReviewPicture)
{
    QList<QAction*> transport;
    for (const char* text : {"Play", "Pause", "Backward", "Forward", "Stop"})
        transport << new QAction(QString::fromLatin1(text), machine());
    SceneEditorContextWidget context(engine->editingContext(), engine->simulationServices(),
                                     engine->workspaceServices().spaceMetaData(),
                                     engine->canvasServices().spaceGroupCache(), newSelector());
    context.setPlaybackActions(transport, new QAction(QStringLiteral("Live Output"), machine()));
    context.resize(1100, 280);
    SceneEditorPropertiesWidget properties(engine->editingContext(), engine->workspaceServices(),
                                           *engine->libraryServices().presetLibrary());
    properties.resize(320, 560);
    context.show();
    properties.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&properties));

    const int32_t timeline = makeFilledTimeline();
    const int32_t staticScene = makeStatic(root);
    open(timeline);
    elements()->selectAll();
    // Lets pending layout and update events run, so the pictures show the settled panels and not
    // the state before the selection.
    QApplication::processEvents();
    // Grabbing renders the widget into an image of its own, so opening the static scene afterwards
    // does not alter the timeline pictures.
    const QImage timelineContext = context.grab().toImage();
    const QImage timelineProperties = properties.grab().toImage();
    open(staticScene);
    QApplication::processEvents();
    const QImage staticContext = context.grab().toImage();
    const QImage staticProperties = properties.grab().toImage();
    for (const QImage* picture : {&timelineContext, &timelineProperties, &staticContext, &staticProperties})
        EXPECT_FALSE(picture->isNull());
    // With the variable unset or empty the test still opens, renders and checks for null images,
    // but writes nothing. The folder has to exist already, since saving an image does not create
    // directories.
    if (const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS"); !folder.isEmpty()) {
        const QDir shots(folder);
        timelineContext.save(shots.filePath(QStringLiteral("scene_editor_context_timeline.png")));
        timelineProperties.save(shots.filePath(QStringLiteral("scene_editor_properties_timeline.png")));
        staticContext.save(shots.filePath(QStringLiteral("scene_editor_context_static.png")));
        staticProperties.save(shots.filePath(QStringLiteral("scene_editor_properties_static.png")));
    }
}

} // namespace
} // namespace scene_editor_panels_test
