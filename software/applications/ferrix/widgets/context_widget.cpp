/*
 * Shows one of four pages according to the state the state machine enters, and inside the
 * selection page keeps four tabs in step with the current context. ContextWidget owns the stack of
 * pages, wraps it in a scroller with height limits, and passes selection, object and project
 * events on. In SelectionContextWidget a tab change sets the context, while a context change picks
 * the tab; checks in onTabChanged keep a finer context, such as Groups, from being overwritten on
 * the way back.
 */
#include "widgets/context_widget.h"

#include <QtStateMachine/QAbstractState>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "appengine/editable_fixture_selector.h"
#include "models/live_output_manager.h"
#include "widgets/item_context_menus.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/device_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/help_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/service_bundles.h"
#include "appengine/services/simulation_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_ids.h"
#include "property_models/controller_property_model.h"
#include "korvel_widgets/state/korvel_state.h"
#include "widgets/action_texts.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/fixture_order_widgets.h"
#include "widgets/home_widget.h"
#include "widgets/patch/patch_view.h"
#include "widgets/patch/patch_widget.h"
#include "widgets/scene/scene_editor_context_widget.h"
#include "widgets/util/page_scrolling.h"
#include "widgets/simulation/simulated_absolute_time_widget.h"
#include "widgets/util/page_scrolling.h"
#include "widgets/properties/network_context_widget.h"
#include "widgets/zelvo_tab_widget.h"

namespace context_panel {

// Array ids that onTabChanged asks the selection about, to choose the context for the Control tab.
constexpr Archive::ArrayId MEDIA_CLIP_ARRAY = 7;
constexpr Archive::ArrayId SPACE_ARRAY = 45;

} // namespace context_panel

using namespace context_panel;

// Takes the managers it needs later out of the bundles, which it does not keep. The state machine,
// the context manager and the controller property model must exist, as they are used unchecked;
// the simulation controller and the live output manager may be null.
SelectionContextWidget::SelectionContextWidget(const ServiceBundles& bundles, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_contextManager(bundles.workspaceServices().contextManager())
    , m_selectionManager(bundles.editingContext().selectionManager())
    , m_tabs(new ZelvoTabWidget())
{
    setObjectName(QStringLiteral("selectionContextWidget"));
    // The patch view's callback keeps this pointer, so the menus must outlive the page.
    ItemContextMenus* menus = &bundles.itemContextMenus();
    m_tabs->setObjectName(QStringLiteral("selectionContextTabWidget"));

    m_home = new HomeWidget(HomeWidget::Members{
        .flavour = &bundles.flavour(),
        .suggestionLibrary = bundles.libraryServices().suggestionLibrary(),
        .helpServices = &bundles.helpServices(),
    });
    m_patchWidget = new PatchWidget(bundles.editingContext(), bundles.deviceServices(),
                                    bundles.canvasServices().fixturePainter(),
                                    bundles.helpServices().helperLaunchActions(),
                                    new PatchView(bundles.editingContext(), bundles.deviceServices(),
                                                  bundles.canvasServices(), bundles.libraryServices().fixtureLibrary(),
                                                  bundles.simulationServices().simulationController(),
                                                  [menus](QMenu& menu, const QPoint& at) {
                                                      menus->runContextMenu(menu, at);
                                                  }));
    // The same page under two members: one serves as a plain tab page, the other gives access to
    // the patch calls. m_network and m_networkContext are paired the same way.
    m_patch = m_patchWidget;
    m_control = new ControlContextWidget(bundles.workspaceServices(), bundles.helpServices().helperLaunchActions());
    ZelvoPreferences* preferences = bundles.workspaceServices().preferences();
    m_networkContext = new NetworkContextWidget(
        bundles.editingContext(), bundles.deviceServices(), bundles.canvasServices().itemUnderMouse(),
        NetworkItemView::ContextMenus::of(*menus), [preferences] {
            // A card's page is in the properties pane: a click on the card shows it, the pane
            // turned on as its tool bar button would.
            QAction* toggle = preferences ? preferences->action(ZelvoPreferences::PropertiesVisible) : nullptr;
            // Triggered only while unchecked: triggering a checkable action that is on would turn
            // the pane off.
            if (toggle && !toggle->isChecked())
                toggle->trigger();
        });
    m_network = m_networkContext;
    // Added without titles; retranslateUi, called at the end of the constructor, fills them in.
    for (QWidget* page : {m_home, m_patch, m_control, m_network})
        m_tabs->addTab(page, QString());

    // The simulation transport sets itself apart from the tabs; the backward jump belongs
    // to the scene editor's timelines only. The live output toggle follows on its own.
    m_tabs->addToolBarSeparator();
    // Without a simulation controller the tool bar simply has no transport buttons.
    if (SimulationController* simulation = bundles.simulationServices().simulationController()) {
        for (const int kind : {SimulatorActions::Play, SimulatorActions::Pause, SimulatorActions::Forward,
                               SimulatorActions::Stop})
            simulation->actions().addToWidget(kind, m_tabs);
    }
    m_tabs->addToolBarSeparator();
    if (LiveOutputManager* liveOutput = bundles.deviceServices().liveOutputManager())
        m_tabs->addAction(liveOutput->liveOutputAction);
    // Kept so that it can be hidden along with the clock; otherwise a separator with nothing
    // behind it would remain.
    m_clockSeparator = m_tabs->addToolBarSeparator();
    // An empty widget takes the clock's place when there is no controller, so m_clockAction exists
    // either way and the code below can show or hide it without a check.
    QWidget* clock = bundles.simulationServices().simulationController()
                         ? static_cast<QWidget*>(new SimulatedAbsoluteTimeWidget(
                             bundles.simulationServices().simulationController()->simulatedTime()))
                         : new QWidget();
    clock->setObjectName(QStringLiteral("simulatedAbsoluteTimeWidget"));
    m_clockAction = m_tabs->addToolBarWidget(clock);
    m_tabs->addToolBarSpacer();
    if (QAction* upload = bundles.workspaceServices().controllerPropertyModel()->action(
        ControllerPropertyModel::UploadProject))
        m_tabs->addAction(upload);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);

    QAbstractState* simulation = static_cast<QAbstractState*>(
        bundles.editingContext().stateMachine()->projectSimulationActive());
    if (simulation) {
        // The clock and its separator are visible only while the project simulation state is
        // active.
        connect(simulation, &QAbstractState::activeChanged, this, [this](bool active) {
            m_clockSeparator->setVisible(active);
            m_clockAction->setVisible(active);
        });
    }
    // activeChanged reports changes only, so the starting state is set by hand: hidden until the
    // simulation state becomes active.
    m_clockSeparator->setVisible(false);
    m_clockAction->setVisible(false);

    // Connected after the pages were added, so a tab that becomes current while the widget is
    // being built does not change the context.
    connect(m_tabs, &ZelvoTabWidget::currentChanged, this, &SelectionContextWidget::onTabChanged);
    connect(bundles.workspaceServices().contextManager(), &ZelvoContextManager::contextChanged, this,
            &SelectionContextWidget::onContextChanged);
    retranslateUi();
}

SelectionContextWidget::~SelectionContextWidget() = default;

void SelectionContextWidget::retranslateUi()
{
    struct Tab
    {
        QWidget* page;
        QString title;
        QString description;
    };
    const Tab tabs[] = {
        {m_home, tr("Home"), tr("Programming suggestions, walkthroughs and online help")},
        {m_patch, tr("Patch"), tr("Map fixtures on your canvas to physical fixtures")},
        {m_control, tr("Control"), tr("Tools to manage how your lighting is activated")},
        {m_network, tr("Network"), tr("Manage the lighting control hardware")},
    };
    for (const Tab& tab : tabs) {
        // Looked up by page, so the order of this table need not match the order of the tabs.
        const int index = m_tabs->indexOf(tab.page);
        m_tabs->setTabText(index, tab.title);
        m_tabs->setTabToolTip(index, formatToolTipTable(tab.title, QKeySequence(), tab.description));
    }
}

// Several contexts share a page, so the way back from page to context is not unique; onTabChanged
// settles it. A value outside the cases gives null, on which onContextChanged leaves the current
// tab alone.
QWidget* SelectionContextWidget::pageOfContext(ZelvoContext context) const
{
    switch (context) {
    case ZelvoContext::Home: return m_home;
    case ZelvoContext::Fixtures:
    case ZelvoContext::Groups: return m_patch;
    case ZelvoContext::Network: return m_network;
    case ZelvoContext::Scenes:
    case ZelvoContext::Spaces:
    case ZelvoContext::MediaClips: return m_control;
    }
    return nullptr;
}

// Runs for a tab the user picks and also when onContextChanged switches the tab, so it must not
// replace a context that already belongs to the page.
void SelectionContextWidget::onTabChanged()
{
    ZelvoContextManager* contexts = m_contextManager;
    const ZelvoContext current = contexts->context();
    QWidget* page = m_tabs->currentWidget();
    if (page == m_home) {
        contexts->setContext(ZelvoContext::Home);
    } else if (page == m_patch) {
        // If the context becomes Groups, onContextChanged shows the patch page and this slot may
        // run in turn. Without the check it would turn Groups into Fixtures.
        if (current != ZelvoContext::Fixtures && current != ZelvoContext::Groups)
            contexts->setContext(ZelvoContext::Fixtures);
    } else if (page == m_control) {
        if (current == ZelvoContext::Scenes || current == ZelvoContext::Spaces || current == ZelvoContext::MediaClips)
            return;
        const SelectionManager* selection = m_selectionManager;
        // Reached only when coming from a context of another page. The selection decides: Spaces
        // is asked first and wins if both match, and Scenes is the choice when neither does.
        if (selection->isSelected(SPACE_ARRAY, Archive::INVALID_OBJECT))
            contexts->setContext(ZelvoContext::Spaces);
        else if (selection->isSelected(MEDIA_CLIP_ARRAY, Archive::INVALID_OBJECT))
            contexts->setContext(ZelvoContext::MediaClips);
        else
            contexts->setContext(ZelvoContext::Scenes);
    } else if (page == m_network) {
        contexts->setContext(ZelvoContext::Network);
    }
}

void SelectionContextWidget::onContextChanged()
{
    if (QWidget* page = pageOfContext(m_contextManager->context()))
        m_tabs->setCurrentWidget(page);
}

void SelectionContextWidget::selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    m_patchWidget->onSelectionChanged(deselected, selected);
    // The network page first takes over the change, then scrolls to what was newly selected;
    // deselected items do not move it.
    m_networkContext->selectFromManager(deselected, selected);
    m_networkContext->scrollToSelection(selected);
}

void SelectionContextWidget::objectCreated(const ArchiveObjectEvent& event)
{
    // Of the four tab pages, only the network page is told of new objects here.
    m_networkContext->objectCreated(event);
}

bool SelectionContextWidget::preparePatchPage()
{
    return PageScrolling::showOnceUnseen(m_patch, m_tabs->currentWidget());
}

void SelectionContextWidget::projectClosed()
{
    m_patchWidget->patchView()->resetForClosedProject();
}

// Builds the four pages, stacks them in a scroller and ties them to the states of the state
// machine. The fixture order editor, the selection manager and the scene editor are dereferenced
// here, so they must exist by now.
ContextWidget::ContextWidget(const ServiceBundles& bundles, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contextWidget"));
    m_empty = new QWidget();
    m_selectionContext = new SelectionContextWidget(bundles);
    m_fixtureOrderContext = new FixtureOrderEditorContextWidget(*bundles.canvasServices().fixtureOrderEditor());
    // The card row's selector is its own, apart from the one the simulation services share.
    auto* sceneEditorContext = new SceneEditorContextWidget(
        bundles.editingContext(), bundles.simulationServices(), bundles.workspaceServices().spaceMetaData(),
        bundles.canvasServices().spaceGroupCache(),
        std::make_unique<EditableFixtureSelector>(*bundles.editingContext().selectionManager(),
                                                  *bundles.editingContext().sceneEditor()));
    // The member holds the page as a plain widget; the typed local serves the setup calls below,
    // and projectClosed casts back when it needs the type.
    m_sceneEditorContext = sceneEditorContext;
    if (SimulationController* simulation = bundles.simulationServices().simulationController()) {
        QList<QAction*> transport;
        // Takes every kind from 0 to KindCount - 1, so an action's place in the list equals its
        // kind. The tabs above take just four of them.
        for (int kind = 0; kind < SimulatorActions::KindCount; ++kind)
            transport.append(simulation->actions().action(kind));
        sceneEditorContext->setPlaybackActions(transport, nullptr);
    }
    if (LiveOutputManager* liveOutput = bundles.deviceServices().liveOutputManager())
        sceneEditorContext->setLiveOutputAction(liveOutput->liveOutputAction);

    // The pages were made without a parent; adding them to the stack gives them one, and with it
    // an owner.
    m_stack = new QStackedWidget();
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_selectionContext);
    m_stack->addWidget(m_fixtureOrderContext);
    m_stack->addWidget(m_sceneEditorContext);
    // Nothing is shown until one of the states connected below is entered.
    m_stack->setCurrentWidget(m_empty);
    PageScrolling::followCurrentPage(m_stack);
    m_scroller = new PageScrolling::CappedScroller(m_stack, "contextPageScroller",
                                                  PageScrolling::CappedScroller::Least::Natural);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout gets the scroller, not the stack, which was handed to the scroller above.
    layout->addWidget(m_scroller);

    ZelvoStateMachine* machine = bundles.editingContext().stateMachine();
    // Ties a page to a state and skips a state that is null. The signal fires on entry only, so
    // this widget has to exist before the machine enters a state for that entry to bring up its
    // page.
    const auto show = [this](QAbstractState* state, auto signal, QWidget* page) {
        if (state)
            connect(state, signal, this, [this, page] { m_stack->setCurrentWidget(page); });
    };
    show(machine->select(), &QAbstractState::entered, m_selectionContext);
    // A state without a connection here leaves the last page standing, so the sampler state has to
    // ask for the empty page itself.
    show(static_cast<QAbstractState*>(machine->editSpaceFixtureSampler()), &QAbstractState::entered, m_empty);
    show(static_cast<QAbstractState*>(machine->editFixtureOrder()), &QAbstractState::entered, m_fixtureOrderContext);
    show(machine->editScene(), &QAbstractState::entered, m_sceneEditorContext);
}

ContextWidget::~ContextWidget() = default;

// Passes one limit to two scrolling layers, the scroller around the whole stack and the tab widget
// inside the selection page.
void ContextWidget::setLeastHeightLimit(int height)
{
    m_scroller->setLeastHeightLimit(height);
    // The tabs stay in sight: the selection context's pages scroll below them.
    m_selectionContext->tabWidget()->setLeastHeightLimit(height);
}

void ContextWidget::setHeightFree(bool free)
{
    // Natural is also what the constructor starts with, so a widget on which this was never called
    // behaves as after setHeightFree(false).
    m_scroller->setLeast(free ? PageScrolling::CappedScroller::Least::PagesLeast
                              : PageScrolling::CappedScroller::Least::Natural);
}

int ContextWidget::naturalHeight() const
{
    return m_scroller->naturalHeight();
}

void ContextWidget::showContextTab()
{
    // Repeats by hand what a contextChanged signal would do, which brings back the right tab when
    // the context itself has not changed.
    m_selectionContext->onContextChanged();
}

void ContextWidget::projectClosed()
{
    // Resets the patch view, by way of the selection page.
    m_selectionContext->projectClosed();
    // The next project's scenes open with their card row at its start.
    if (auto* scenes = qobject_cast<SceneEditorContextWidget*>(m_sceneEditorContext))
        scenes->resetScroll();
}

void ContextWidget::selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    m_selectionContext->selectionChanged(deselected, selected);
}

void ContextWidget::objectCreated(const ArchiveObjectEvent& event)
{
    m_selectionContext->objectCreated(event);
}
