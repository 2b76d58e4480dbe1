/*
 * Walks the user through painting, tagging and scheduling, and tours the main window, one small
 * step object at a time. A step's constructor looks up the widget its tip points at and wires the
 * signal or event that shows the user has done what the text asks. From then on the step only
 * reacts: it emits completed when the action is seen and, in many steps, cancelled when the user
 * leaves the path. Steps share no state with each other; what they judge by is the live state of
 * the painters, the state machine and the helpers, reached through the host's bundles. Host,
 * window, bundles and services are checked for null on the way, so a missing one yields a step
 * without a target or connection.
 */
#include "app/walkthrough/library_steps.h"

#include <cstring>

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QAction>
#include <QtStateMachine/QAbstractState>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "app/zelvo_gui.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/service_bundles.h"
#include "appengine/services/simulation_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/array_transponder.h"
#include "archive/change_signal.h"
#include "canvas/scene_painter.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "plan_tools/fixture_painter.h"
#include "scenes/scene.h"
#include "widgets/browser.h"
#include "widgets/context_widget.h"
#include "widgets/home_widget.h"
#include "widgets/object_added_transponder.h"
#include "widgets/object_view_widget.h"
#include "widgets/painter_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/state_tool_bar.h"
#include "widgets/tags_view.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_tab_widget.h"

using namespace walkthrough_anchors;

namespace library_steps_detail {

// The add steps and SetSceneTags subscribe to changes by these numbers. They have to match the
// archive's own array ids; a wrong one still compiles and leaves a step listening to another
// array.
constexpr Archive::ArrayId FIXTURE_ARRAY = 2;
constexpr Archive::ArrayId SPACE_ARRAY = 45;
constexpr Archive::ArrayId SCENE_ARRAY = 48;

QWidget* windowOf(const WalkthroughHost& host)
{
    return host.mainWindow();
}

// The search goes by type alone through the whole widget tree, so it suits classes that occur once
// in the main window. For anything that occurs more than once, use named() with an object name.
template <class T>
T* first(const WalkthroughHost& host)
{
    QWidget* window = windowOf(host);
    return window ? window->findChild<T*>() : nullptr;
}

// A null root is accepted so that lookups can be nested, as in finishButton(), without a check
// between them.
template <class T = QWidget>
T* named(QWidget* root, const char* name)
{
    return root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
}

// A side pane that made way for a narrow window is shown again through its toggle, as the
// user would, so that the step points at something the user sees; the other side pane then
// makes way in its turn.
template <class T>
T* shownPane(const WalkthroughHost& host, uint preference)
{
    T* pane = first<T>(host);
    const ServiceBundles* bundles = host.bundles();
    ZelvoPreferences* preferences = bundles ? bundles->workspaceServices().preferences() : nullptr;
    QAction* toggle = preferences ? preferences->action(preference) : nullptr;
    // The toggle is touched only when the pane is hidden and the toggle agrees that it is off. The
    // pane is returned even when it could not be shown, for instance without preferences, so the
    // step still has its target.
    if (pane && toggle && !pane->isVisible() && !toggle->isChecked())
        toggle->setChecked(true);
    return pane;
}

// Some of the panes the steps point at are built apart from the walkthroughs; they are
// recognised by their class name, which is what they are found by in any case.
QWidget* firstOfClass(QWidget* root, const char* className, bool exact)
{
    if (!root)
        return nullptr;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // With exact set, only the widget's own class name counts, so a subclass is passed over;
        // otherwise a subclass matches too.
        if (exact ? std::strcmp(widget->metaObject()->className(), className) == 0 : widget->inherits(className))
            return widget;
    }
    return nullptr;
}

QWidget* configureTagsHelper(const WalkthroughHost& host)
{
    return firstOfClass(windowOf(host), "ConfigureTagsHelper", false);
}

// The first tool button under the window that shows the action.
QToolButton* buttonOf(QWidget* root, QAction* action)
{
    if (!root || !action)
        return nullptr;
    // A tool button counts only if the action is its default action, as it is for the buttons a
    // tool bar makes. A button that merely has the action in its menu is not found.
    for (QToolButton* button : root->findChildren<QToolButton*>()) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

// A policy alone does not mean that a type was picked: DragFixture sees one as well while existing
// fixtures are being dragged. The model key tells the two apart.
bool hasLibraryType(const FixturePainter* painter)
{
    return painter && painter->policy() && painter->fixtureModelKey();
}

bool hasPolicy(const FixturePainter* painter)
{
    return painter && painter->policy();
}

FixturePainter* fixturePainterOf(const WalkthroughHost& host)
{
    const ServiceBundles* bundles = host.bundles();
    return bundles ? bundles->canvasServices().fixturePainter() : nullptr;
}

ScenePainter* scenePainterOf(const WalkthroughHost& host)
{
    const ServiceBundles* bundles = host.bundles();
    return bundles ? bundles->canvasServices().scenePainter() : nullptr;
}

ZelvoStateMachine* stateMachineOf(const WalkthroughHost& host)
{
    const ServiceBundles* bundles = host.bundles();
    return bundles ? bundles->editingContext().stateMachine() : nullptr;
}

// Without bundles or a painter this answers the same as a painter with nothing chosen, so callers
// need no null case of their own.
uint8_t sceneTypeOf(const WalkthroughHost& host)
{
    ScenePainter* painter = scenePainterOf(host);
    return painter ? painter->sceneType() : ScenePainter::NO_SCENE_TYPE;
}

QWidget* finishButton(const WalkthroughHost& host)
{
    return named(first<StateToolBar>(host), "finishAction");
}

// The cast to QAbstractState gives callers the common entered, exited and active() without tying
// them to the concrete state class. The result is null when there is no state machine.
QAbstractState* spacePainterState(const WalkthroughHost& host)
{
    ZelvoStateMachine* machine = stateMachineOf(host);
    return machine ? static_cast<QAbstractState*>(machine->spacePainter()) : nullptr;
}

// The context and the source text together are the lookup key, so changing either loses an
// existing translation. Where none is found, Qt returns the source text and the tip appears in
// English.
QString translated(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace library_steps_detail

namespace ls = library_steps_detail;

TargetStep::TargetStep(QWidget* target, uint16_t tipAnchor, uint16_t targetAnchor)
    : m_target(target), m_tipAnchor(tipAnchor), m_targetAnchor(targetAnchor)
{
}

// False lets the event travel on to its receiver. Overrides that merely observe have to return
// false as well, or the widget would never see the event.
bool TargetStep::filterEvent(QObject*, QEvent*)
{
    return false;
}

// --- Painting -----------------------------------------------------------------------------------

ShowFixtureLibrary::ShowFixtureLibrary(const WalkthroughHost& host)
    : ShowPainterLibrary(host, "fixturePainterButton", "fixtureLibraryWidget")
{
}

QString ShowFixtureLibrary::text() const
{
    return ls::translated("ShowFixtureLibrary", "Click Fixtures.");
}

void ShowFixtureLibrary::onWatchedWidgetHidden()
{
    // The panel closed without a fixture gesture: the user left the walkthrough's path, and
    // without this the tip would wait for a library that is no longer on screen.
    if (!ls::hasPolicy(ls::fixturePainterOf(host())))
        emit cancelled();
}

ShowSceneLibrary::ShowSceneLibrary(const WalkthroughHost& host)
    : ShowPainterLibrary(host, "scenePainterButton", "sceneLibraryWidget")
{
}

QString ShowSceneLibrary::text() const
{
    return ls::translated("ShowSceneLibrary", "Click Scenes.");
}

void ShowSceneLibrary::onWatchedWidgetHidden()
{
    // A chosen scene type plays the part that the policy plays in ShowFixtureLibrary. If one is
    // set by the time the panel hides, the user is on the way to drawing a scene and the step
    // stays.
    if (ls::sceneTypeOf(host()) == ScenePainter::NO_SCENE_TYPE)
        emit cancelled();
}

SelectFixtureType::SelectFixtureType(const WalkthroughHost& host)
    : TargetStep(nullptr, LEFT_TOP_TIP, LEFT_TOP_TARGET), m_host(host), m_painterWidget(findPainterWidget(host))
{
    // The target is set here and not in the initialiser list because it is looked up inside
    // m_painterWidget, which is initialised only after the base class. The panel is kept besides
    // the library because filterEvent watches the panel for hiding.
    setTarget(ls::named(m_painterWidget.data(), "fixtureLibraryWidget"));
    if (FixturePainter* painter = ls::fixturePainterOf(host)) {
        // The signal also comes when the policy is cleared or belongs to a drag, hence the check
        // before completing. Passing this as context ends the connection when the step is
        // destroyed.
        connect(painter, &FixturePainter::policyChanged, this, [this, painter] {
            if (ls::hasLibraryType(painter))
                emit completed();
        });
    }
}

QString SelectFixtureType::text() const
{
    return ls::translated("SelectFixtureType", "Select a fixture type.");
}

bool SelectFixtureType::filterEvent(QObject* receiver, QEvent* event)
{
    // Hiding the panel is a way out only while no type is chosen. Once one is, the panel may close
    // as part of normal painting and must not end the walkthrough.
    if (m_painterWidget && receiver == m_painterWidget && event->type() == QEvent::Hide &&
        !ls::hasLibraryType(ls::fixturePainterOf(m_host)))
        emit cancelled();
    return false;
}

AddFixture::AddFixture(const WalkthroughHost& host)
    : TargetStep(ls::first<PlanView>(host), INSIDE_TIP, INSIDE_TARGET),
      m_added(std::make_unique<ObjectAddedTransponder>(ls::FIXTURE_ARRAY))
{
    connect(m_added.get(), &ObjectAddedTransponder::objectAdded, this, &WalkthroughStep::completed);
    if (FixturePainter* painter = ls::fixturePainterOf(host)) {
        // A policy that goes away before a fixture was added means that painting was ended early.
        // A change to another policy, such as picking a different type, leaves the step waiting.
        connect(painter, &FixturePainter::policyChanged, this, [this, painter] {
            if (!painter->policy())
                emit cancelled();
        });
    }
}

// Defined here because the header only forward-declares ObjectAddedTransponder, and unique_ptr
// needs the complete type to delete it. The same holds for the other defaulted destructors below.
AddFixture::~AddFixture() = default;

QString AddFixture::text() const
{
    return ls::translated("AddFixture", "Click on the canvas to add a fixture.");
}

FinishFixturePainter::FinishFixturePainter(const WalkthroughHost& host)
    : TargetStep(ls::finishButton(host), ABOVE_LEFT_TIP, ABOVE_LEFT_TARGET)
{
    if (FixturePainter* painter = ls::fixturePainterOf(host)) {
        // The very change that AddFixture takes as giving up is the goal here. It is the policy
        // that is watched, not the button, so ending the painter by any other route completes the
        // step too.
        connect(painter, &FixturePainter::policyChanged, this, [this, painter] {
            if (!painter->policy())
                emit completed();
        });
    }
}

QString FinishFixturePainter::text() const
{
    return ls::translated("FinishFixturePainter", "Click to finish.");
}

ActivateScenePainter::ActivateScenePainter(const WalkthroughHost& host)
    : TargetStep(nullptr, LEFT_TOP_TIP, LEFT_TOP_TARGET), m_host(host), m_painterWidget(findPainterWidget(host))
{
    setTarget(ls::named(m_painterWidget.data(), "sceneLibraryWidget"));
    if (ScenePainter* painter = ls::scenePainterOf(host)) {
        // The signal carries the new type, so the painter need not be asked. Going back to
        // NO_SCENE_TYPE is ignored here, while AddScene takes it as a cancel.
        connect(painter, &ScenePainter::sceneTypeChanged, this, [this](uint8_t type) {
            if (type != ScenePainter::NO_SCENE_TYPE)
                emit completed();
        });
    }
}

QString ActivateScenePainter::text() const
{
    return ls::translated("ActivateScenePainter", "Select a scene type.");
}

bool ActivateScenePainter::filterEvent(QObject* receiver, QEvent* event)
{
    // This is the same rule as in SelectFixtureType: the panel may hide without harm once a scene
    // type is set.
    if (m_painterWidget && receiver == m_painterWidget && event->type() == QEvent::Hide &&
        ls::sceneTypeOf(m_host) == ScenePainter::NO_SCENE_TYPE)
        emit cancelled();
    return false;
}

AddScene::AddScene(const WalkthroughHost& host)
    : TargetStep(ls::first<PlanView>(host), INSIDE_TIP, INSIDE_TARGET),
      m_added(std::make_unique<ObjectAddedTransponder>(ls::SCENE_ARRAY))
{
    connect(m_added.get(), &ObjectAddedTransponder::objectAdded, this, &WalkthroughStep::completed);
    if (ScenePainter* painter = ls::scenePainterOf(host)) {
        connect(painter, &ScenePainter::sceneTypeChanged, this, [this](uint8_t type) {
            if (type == ScenePainter::NO_SCENE_TYPE)
                emit cancelled();
        });
    }
}

AddScene::~AddScene() = default;

QString AddScene::text() const
{
    return ls::translated("AddScene", "Click on the canvas to add a scene.");
}

ActivateSpacePainter::ActivateSpacePainter(const WalkthroughHost& host)
    : TargetStep(nullptr, LEFT_MIDDLE_TIP, LEFT_MIDDLE_TARGET), m_host(host), m_painterWidget(findPainterWidget(host))
{
    // The cast is unchecked, so findPainterWidget has to return a PainterWidget or null. With null
    // the step has neither target nor connection.
    auto* painter = static_cast<PainterWidget*>(m_painterWidget.data());
    if (!painter)
        return;
    // The panel may still show another page from earlier work. It is turned back first so that the
    // tip does not point at a button on a hidden page.
    painter->showFirstPage();
    auto* button = ls::named<QToolButton>(painter, "spacePainterButton");
    setTarget(button);
    if (button)
        connect(button, &QToolButton::clicked, this, &WalkthroughStep::completed);
}

QString ActivateSpacePainter::text() const
{
    return ls::translated("ActivateSpacePainter", "Click Space.");
}

bool ActivateSpacePainter::filterEvent(QObject* receiver, QEvent* event)
{
    if (m_painterWidget && receiver == m_painterWidget && event->type() == QEvent::Hide) {
        // A hide while the space painter is active belongs to the painting that has begun and is
        // ignored. A missing state counts as inactive and so cancels.
        QAbstractState* state = ls::spacePainterState(m_host);
        if (!state || !state->active())
            emit cancelled();
    }
    return false;
}

AddRectangularSpace::AddRectangularSpace(const WalkthroughHost& host)
    : TargetStep(ls::first<PlanView>(host), INSIDE_TIP, INSIDE_TARGET),
      m_added(std::make_unique<ObjectAddedTransponder>(ls::SPACE_ARRAY))
{
    connect(m_added.get(), &ObjectAddedTransponder::objectAdded, this, &WalkthroughStep::completed);
    // Leaving the space painter before a space was added gives the step up. FinishSpacePainter
    // completes on this same signal, so this step has to be replaced as soon as a space is added.
    if (QAbstractState* state = ls::spacePainterState(host))
        connect(state, &QAbstractState::exited, this, &WalkthroughStep::cancelled);
    ZelvoStateMachine* machine = ls::stateMachineOf(host);
    // Freeform drawing is a different gesture from the click and drag that the text describes, so
    // switching to it ends the walkthrough.
    if (auto* freeform = machine ? static_cast<QAbstractState*>(machine->freeformSpacePainter()) : nullptr)
        connect(freeform, &QAbstractState::entered, this, &WalkthroughStep::cancelled);
}

AddRectangularSpace::~AddRectangularSpace() = default;

QString AddRectangularSpace::text() const
{
    // The translation context is AddSpace and not the class name; translations are found under
    // that key.
    return ls::translated("AddSpace", "Click and drag to add a rectangular space.");
}

FinishSpacePainter::FinishSpacePainter(const WalkthroughHost& host)
    : TargetStep(ls::finishButton(host), ABOVE_LEFT_TIP, ABOVE_LEFT_TARGET)
{
    if (QAbstractState* state = ls::spacePainterState(host))
        connect(state, &QAbstractState::exited, this, &WalkthroughStep::completed);
}

QString FinishSpacePainter::text() const
{
    return ls::translated("FinishSpacePainter", "Click to finish.");
}

DragFixture::DragFixture(const WalkthroughHost& host) : TargetStep(ls::first<PlanView>(host), INSIDE_TIP, INSIDE_TARGET)
{
    if (FixturePainter* painter = ls::fixturePainterOf(host)) {
        connect(painter, &FixturePainter::policyChanged, this, [this, painter] {
            // The ids are read only while there is a policy. A list such as {12, 13} means that
            // existing fixtures are being carried and completes the step; a null or empty list, as
            // when no fixture is dragged, keeps it waiting.
            const std::vector<int32_t>* dragged = painter->policy() ? painter->fixtureIds() : nullptr;
            if (dragged && !dragged->empty())
                emit completed();
        });
    }
}

QString DragFixture::text() const
{
    return ls::translated("DragFixture", "Click and drag the fixture(s) you want to patch.");
}

bool DragFixture::filterEvent(QObject* receiver, QEvent* event)
{
    // A release on the canvas itself, not on its viewport, ends a press that started no drag.
    if (event->type() == QEvent::MouseButtonRelease && targetWidget() && receiver == targetWidget())
        emit cancelled();
    return false;
}

DropFixturesOnPatch::DropFixturesOnPatch(const WalkthroughHost& host)
    : TargetStep(nullptr, ABOVE_LEFT_TIP, ABOVE_LEFT_TARGET)
{
    // A scroll area receives its drops on the viewport, so the viewport has to be the target. With
    // the area itself, the receiver check in filterEvent would never match and a correct drop
    // would cancel.
    if (auto* patch = ls::named<QAbstractScrollArea>(ls::windowOf(host), "patchView"))
        setTarget(patch->viewport());
    // Any policy change cancels, because the policy should hold still while the drag lasts. After
    // a correct drop the filter has already emitted completed before the patch handles the event,
    // so a change that follows comes second.
    if (FixturePainter* painter = ls::fixturePainterOf(host))
        connect(painter, &FixturePainter::policyChanged, this, &WalkthroughStep::cancelled);
}

QString DropFixturesOnPatch::text() const
{
    return ls::translated("DropFixturesOnPatch", "Drop the fixture(s) at the desired address.");
}

bool DropFixturesOnPatch::filterEvent(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::Drop)
        return false;
    // Returning false after completed lets the patch still receive the drop and do the actual
    // patching.
    if (targetWidget() && receiver == targetWidget()) {
        emit completed();
        return false;
    }
    // This is also reached when the patch view was not found, since then no receiver can be the
    // target.
    emit cancelled();
    return true;
}

// --- Helpers ------------------------------------------------------------------------------------

OpenHelperStep::OpenHelperStep(QWidget* target, const char* helperClass)
    : TargetStep(target, ABOVE_TIP, ABOVE_TARGET), m_helperClass(helperClass)
{
}

bool OpenHelperStep::filterEvent(QObject* receiver, QEvent* event)
{
    // The receiver is the helper itself, not this step's target, so the filter has to be given
    // events from beyond the target. The names are compared by content, and m_helperClass is kept
    // as a bare pointer, so it must be a literal or otherwise outlive the step.
    if (event->type() == QEvent::Show && receiver->isWidgetType() &&
        std::strcmp(receiver->metaObject()->className(), m_helperClass) == 0)
        emit completed();
    return false;
}

OpenConfigureTagsHelper::OpenConfigureTagsHelper(const WalkthroughHost& host)
    : OpenHelperStep(ls::named<QToolButton>(ls::windowOf(host), "configureTagsButton"), "ConfigureTagsHelper")
{
}

QString OpenConfigureTagsHelper::text() const
{
    return ls::translated("OpenConfigureTagsHelper", "Click Configure Tag Sets.");
}

AddTagSet::AddTagSet(const WalkthroughHost& host) : TargetStep(nullptr, BELOW_TIP, BELOW_TARGET)
{
    auto* list = ls::named<ObjectViewWidget>(ls::windowOf(host), "tagSetList");
    QAction* add = list ? list->action(ObjectViewWidget::AddAction) : nullptr;
    if (!add)
        return;
    // The button is searched for inside the list only, so that the Add button of another list
    // cannot be picked.
    setTarget(ls::buttonOf(list, add));
    // Listening to the action and not to its button also covers a shortcut or a menu entry.
    connect(add, &QAction::triggered, this, &WalkthroughStep::completed);
}

QString AddTagSet::text() const
{
    return ls::translated("AddTagSet", "Click Add.");
}

SelectBehaviour::SelectBehaviour(const WalkthroughHost& host) : TargetStep(nullptr, LEFT_TOP_TIP, LEFT_TOP_TARGET)
{
    m_helper = ls::configureTagsHelper(host);
    auto* helper = qobject_cast<HelperWidget*>(m_helper.data());
    if (!helper)
        return;
    setTarget(ls::firstOfClass(helper, "SelectBehaviourPage", false));
    // Any page change decides the step: it completes if the tag set page is now on screen and
    // cancels otherwise. This relies on the helper showing the new page before it emits
    // pageChanged.
    connect(helper, &HelperWidget::pageChanged, this, [this] {
        QWidget* tagSetPage = ls::firstOfClass(m_helper.data(), "ConfigureTagSetPage", false);
        if (tagSetPage && tagSetPage->isVisible())
            emit completed();
        else
            emit cancelled();
    });
}

QString SelectBehaviour::text() const
{
    return ls::translated("SelectBehaviour", "Select a behaviour for the tag set.");
}

QString SelectBehaviour::description() const
{
    return ls::translated("SelectBehaviour", "There are some predefined behaviours that determine which tag is active.");
}

ConfigureTagSet::ConfigureTagSet(const WalkthroughHost& host) : TargetStep(nullptr, LEFT_TOP_TIP, LEFT_TOP_TARGET)
{
    auto* helper = qobject_cast<HelperWidget*>(ls::configureTagsHelper(host));
    if (!helper)
        return;
    setTarget(ls::named(helper, "helperWidgetContent"));
    m_tagSetPage = ls::firstOfClass(helper, "ConfigureTagSetPage", false);
    // Whichever page comes next completes the step; unlike SelectBehaviour, it does not look at
    // the destination.
    connect(helper, &HelperWidget::pageChanged, this, &WalkthroughStep::completed);
}

QString ConfigureTagSet::text() const
{
    return ls::translated("ConfigureTagSet", "Configure the tag set.");
}

QString ConfigureTagSet::description() const
{
    // The button text is read from the page on each call, so the tip names the button as the page
    // does. With a text of "Save" the result is "Press Save to save the changes."; if the page is
    // gone, the placeholder becomes empty.
    const auto* page = qobject_cast<const HelperPage*>(m_tagSetPage.data());
    return ls::translated("ConfigureTagSet", "Press %1 to save the changes.")
        .arg(page ? page->finishButtonText() : QString(), 0, QLatin1Char(' '));
}

OpenScheduleHelper::OpenScheduleHelper(const WalkthroughHost& host)
    : OpenHelperStep(ls::named(ls::windowOf(host), "scheduleButton"), "ScheduleHelper")
{
}

QString OpenScheduleHelper::text() const
{
    return ls::translated("OpenScheduleHelper", "Click Configure Schedule.");
}

AddEvent::AddEvent(const WalkthroughHost& host) : TargetStep(nullptr, BELOW_TIP, BELOW_TARGET)
{
    QWidget* window = ls::windowOf(host);
    QAction* add = window ? window->findChild<QAction*>(QStringLiteral("newEventAction")) : nullptr;
    if (!add)
        return;
    // The target and the connection are independent: if no tool button shows the action, the tip
    // has no target, yet triggering the action still completes the step.
    setTarget(ls::buttonOf(window, add));
    connect(add, &QAction::triggered, this, &WalkthroughStep::completed);
}

QString AddEvent::text() const
{
    return ls::translated("AddEvent", "Click Add.");
}

OpenSceneTaggingHelper::OpenSceneTaggingHelper(const WalkthroughHost& host)
    : OpenHelperStep(ls::named<QToolButton>(ls::windowOf(host), "tagScenesButton"), "SceneTaggingHelper")
{
}

QString OpenSceneTaggingHelper::text() const
{
    return ls::translated("OpenSceneTaggingHelper", "Click Tag Scenes.");
}

SelectScene::SelectScene(const WalkthroughHost& host) : TargetStep(nullptr, ABOVE_TIP, ABOVE_TARGET)
{
    auto* list = ls::named<QListView>(ls::windowOf(host), "sceneView");
    setTarget(list);
    // The selection model is fetched once. The view must already have its model by now, because
    // setting a new model later gives the view another selection model that this connection does
    // not follow.
    if (QItemSelectionModel* selection = list ? list->selectionModel() : nullptr)
        connect(selection, &QItemSelectionModel::selectionChanged, this, &WalkthroughStep::completed);
}

QString SelectScene::text() const
{
    return ls::translated("SelectScene", "Select a scene.");
}

// The callback captures this, so the transponder must not outlive the step; holding it in a
// unique_ptr member ensures that.
SetSceneTags::SetSceneTags(const WalkthroughHost& host)
    : TargetStep(ls::named<TagsView>(ls::windowOf(host), "tagsView"), ABOVE_TIP, ABOVE_TARGET),
      m_transponder(std::make_unique<Archive::ArrayTransponder>(
          ls::SCENE_ARRAY, [this](const Archive::ArrayChangeSignal& signal) { onScenesChanged(signal); },
          Archive::CURRENT_DATABASE))
{
}

SetSceneTags::~SetSceneTags() = default;

QString SetSceneTags::text() const
{
    return ls::translated("SetSceneTags", "Select a tag for the scene.");
}

void SetSceneTags::onScenesChanged(const Archive::ArrayChangeSignal& signal)
{
    for (const Archive::ArrayObjectChange& change : signal.changeSet()) {
        // A change without an old object is an addition and one without a new object a removal;
        // neither is a user tagging an existing scene.
        if (!change.oldObject || !change.newObject)
            continue;
        const auto* before = dynamic_cast<const Scene*>(change.oldObject.get());
        const auto* after = dynamic_cast<const Scene*>(change.newObject.get());
        // Only a difference in the tags counts: going from {1} to {1, 4} completes the step, while
        // moving or renaming a scene does not.
        if (before && after && before->tags != after->tags) {
            emit completed();
            // One commit may change the tags of many scenes. Returning at the first keeps
            // completed to a single emission for each signal.
            return;
        }
    }
}

// --- The tour -----------------------------------------------------------------------------------

HighlightStep::HighlightStep(QWidget* target, uint16_t tipAnchor, uint16_t targetAnchor, const char* context,
                             const char* text, const char* description)
    : TargetStep(target, tipAnchor, targetAnchor), m_context(context), m_text(text), m_description(description)
{
}

// The literals are stored untranslated and looked up on each call. QT_TRANSLATE_NOOP only marks
// them for extraction, so its context has to equal the one passed as m_context.
QString HighlightStep::text() const
{
    return ls::translated(m_context, m_text);
}

QString HighlightStep::description() const
{
    return ls::translated(m_context, m_description);
}

HighlightCanvas::HighlightCanvas(const WalkthroughHost& host)
    : HighlightStep(ls::first<PlanView>(host), INSIDE_TIP, INSIDE_TARGET, "HighlightCanvas",
                    QT_TRANSLATE_NOOP("HighlightCanvas", "Canvas"),
                    QT_TRANSLATE_NOOP("HighlightCanvas",
                                      "Most items in a project are present on the canvas, the overview of a project."))
{
}

// Making this step can change the window: shownPane may open the browser while the base class
// arguments are evaluated, before the step exists.
HighlightBrowser::HighlightBrowser(const WalkthroughHost& host)
    : HighlightStep(ls::shownPane<Browser>(host, ZelvoPreferences::BrowserVisible), LEFT_MIDDLE_TIP,
                    LEFT_MIDDLE_TARGET, "HighlightBrowser",
                    QT_TRANSLATE_NOOP("HighlightBrowser", "Browser"),
                    QT_TRANSLATE_NOOP("HighlightBrowser", "A list view of the items in a project."))
{
}

HighlightProperties::HighlightProperties(const WalkthroughHost& host)
    : HighlightStep(ls::shownPane<PropertiesWidget>(host, ZelvoPreferences::PropertiesVisible),
                    LEFT_MIDDLE_TIP, LEFT_MIDDLE_TARGET, "HighlightProperties",
                    QT_TRANSLATE_NOOP("HighlightProperties", "Properties"),
                    QT_TRANSLATE_NOOP("HighlightProperties",
                                      "Adjust settings and perform actions for the selected item."))
{
}

HighlightTools::HighlightTools(const WalkthroughHost& host)
    : HighlightStep(ls::first<ContextWidget>(host), ABOVE_TIP, ABOVE_TARGET, "HighlightTools",
                    QT_TRANSLATE_NOOP("HighlightTools", "Tools"),
                    QT_TRANSLATE_NOOP("HighlightTools",
                                      "Patch fixtures, adjust control parameters and associate networked devices."))
{
}

HighlightSimulation::HighlightSimulation(const WalkthroughHost& host)
    : HighlightStep(ls::first<ContextWidget>(host), ABOVE_TIP, ABOVE_TARGET, "HighlightSimulation",
                    QT_TRANSLATE_NOOP("HighlightSimulation", "Simulation"),
                    QT_TRANSLATE_NOOP("HighlightSimulation", "Simulate your project."))
{
    // The transport, Play to Stop, on the selection context's tool bar; without it there the
    // whole tools panel is shown.
    const ServiceBundles* bundles = host.bundles();
    SimulationController* simulation = bundles ? bundles->simulationServices().simulationController() : nullptr;
    QAction* play = simulation ? simulation->actions().action(SimulatorActions::Play) : nullptr;
    QAction* stop = simulation ? simulation->actions().action(SimulatorActions::Stop) : nullptr;
    const auto [toolBar, rect] = spanOf(ls::named<ZelvoTabWidget>(ls::windowOf(host), "selectionContextTabWidget"), play, stop);
    // Target and rectangle are replaced together, since the rectangle is in the tool bar's
    // coordinates. Otherwise the tools panel stays the target and m_rect stays empty.
    if (toolBar) {
        setTarget(toolBar);
        m_rect = rect;
    }
}

std::pair<QWidget*, QRect> HighlightSimulation::spanOf(QWidget* toolBarArea, QAction* first, QAction* last)
{
    auto* toolBar = toolBarArea ? toolBarArea->findChild<QToolBar*>() : nullptr;
    if (!toolBar || !first || !last)
        return {nullptr, QRect()};
    // widgetForAction gives null for an action that is not on this tool bar, which is how a bar
    // without the transport is recognised.
    QWidget* from = toolBar->widgetForAction(first);
    QWidget* to = toolBar->widgetForAction(last);
    if (!from || !to)
        return {nullptr, QRect()};
    const QPoint topLeft = from->mapTo(toolBar, from->rect().topLeft());
    // Both corners are inclusive. With the first button at (40, 2) and the last at (88, 2), each
    // 24 by 24, the corners are (40, 2) and (111, 25), a span 72 wide and 24 high. The first
    // action has to lie left of the last for the rectangle to be valid, and the span is measured
    // once, so a later layout does not move it.
    const QPoint bottomRight = to->mapTo(toolBar, to->rect().bottomRight());
    return {toolBar, QRect(topLeft, bottomRight)};
}

HighlightHome::HighlightHome(const WalkthroughHost& host)
    : HighlightStep(ls::first<ContextWidget>(host), ABOVE_LEFT_TIP, ABOVE_LEFT_TARGET, "HighlightTools",
                    QT_TRANSLATE_NOOP("HighlightTools", "Walkthroughs and help"),
                    QT_TRANSLATE_NOOP("HighlightTools", "Access help, suggestions and walkthroughs. Try clicking a "
                                                        "suggestion to get started."))
{
    // The page is looked up inside the tools panel that serves as target. If it is not found, the
    // hide check below never matches and the step does not cancel itself.
    if (QWidget* context = targetWidget())
        m_home = context->findChild<HomeWidget*>();
    const ServiceBundles* bundles = host.bundles();
    // The switch happens during construction, so the Home page is brought up before the step can
    // be shown.
    if (ZelvoContextManager* contexts = bundles ? bundles->workspaceServices().contextManager() : nullptr)
        contexts->setContext(ZelvoContext::Home);
}

bool HighlightHome::filterEvent(QObject* receiver, QEvent* event)
{
    // Switching to another context hides the page, and the text about its suggestions would then
    // point at nothing relevant.
    if (m_home && receiver == m_home && event->type() == QEvent::Hide)
        emit cancelled();
    return false;
}
