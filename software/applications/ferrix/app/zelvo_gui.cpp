#include "app/zelvo_gui.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QResizeEvent>
#include <QShowEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "appengine/developer_mode.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/help_center.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/help_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/service_bundles.h"
#include "appengine/services/simulation_services.h"
#include "appengine/services/workspace_services.h"
#include "helpers/about/about_helper.h"
#include "helpers/style/style_helper.h"
#include "widgets/util/compact_tool_bar.h"
#include "widgets/zelvo_tab_widget.h"
#include "widgets/util/page_scrolling.h"
#include "app/zelvo_app.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_state_machine.h"
#include "helpers/touch_station/configure_touch_station_helper.h"
#include "core/progress_handler.h"
#include "io/archive_project.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "korvel_widgets/settings/recent_files.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "korvel_widgets/state/tool_button_without_menu_arrow.h"
#include "korvel_widgets/util/widget_utils.h"
#include "widgets/action_texts.h"
#include "canvas/plan_item_masks.h"
#include "commands/object_created_event.h"
#include "widgets/context_widget.h"
#include "widgets/landing/landing_widget.h"
#include "widgets/plan_item_visibility_mask_widget.h"
#include "canvas/scene_painter.h"
#include "canvas/station_painter.h"
#include "plan_tools/fixture_painter.h"
#include "property_models/canvas_property_model.h"
#include "property_models/controller_property_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "property_models/group_property_model.h"
#include "widgets/painter_widget.h"
#include "widgets/patch/patch_widget.h"
#include "widgets/scene/scene_editor_context_widget.h"
#include "widgets/scene/timeline/timeline_context_widget.h"
#include "widgets/plan_item_visibility_mask_action.h"
#include "appengine/scene_editor.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "widgets/browser.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "widgets/properties/array_creation_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/pane_placeholder.h"
#include "widgets/zelvo_plan_view.h"
#include "widgets/overlay/zelvo_progress_overlay_widget.h"
#include "widgets/recent_file_menu.h"
#include "widgets/splitter_geometry_manager.h"
#include "widgets/state_tool_bar.h"
#include "widgets/style/zelvo_popover_widget_delegate.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/walkthrough_overlay.h"
#include "appengine/style/zelvo_app_theme.h"
#include "os/log_message.h"


namespace {

// Writes one debug-level log line once the landing page's first paint is over: how long
// the start took is measured up to it. The line is queued, so that it follows the paint of
// the whole window, not only of the landing page's own background.
class FirstLandingPaintLog : public QObject
{
public:
    // The callback runs right after the line.
    FirstLandingPaintLog(QWidget* page, std::function<void()> then) : QObject(page), m_then(std::move(then))
    {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    logMessage(ApplicationLogCategory, DebugLogSeverity, "Landing page painted");
                    if (m_then)
                        m_then();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr unsigned ApplicationLogCategory = 7;
    // The lowest: a developer's note, no warning.
    static constexpr int DebugLogSeverity = 0;

    std::function<void()> m_then;
};

} // namespace

namespace {

// The side panes' preference ids under the names they are kept by between runs.
constexpr std::array<std::pair<const char*, uint>, 2> SIDE_PANE_NAMES{
    {{"Browser", ZelvoPreferences::BrowserVisible}, {"Properties", ZelvoPreferences::PropertiesVisible}}};

// The side pane kept under the name; 0 for another name.
uint sidePaneOfName(const QString& name)
{
    for (const auto& [known, id] : SIDE_PANE_NAMES) {
        if (name == QLatin1String(known))
            return id;
    }
    return 0;
}

int scaled(double length)
{
    return qRound(Korvel::dpiScaled(length));
}

// One of the helper-launch actions; null without the application's services.
QAction* helperAction(const ServiceBundles* services, int index)
{
    HelperLaunchActions* actions = services ? services->helpServices().helperLaunchActions() : nullptr;
    return actions ? actions->action(index) : nullptr;
}

// The canvas model's "Show grid" toggle; null without the application's services.
QAction* showGridAction(const ServiceBundles* services)
{
    ProjectCanvasPropertyModel* canvas = services ? services->workspaceServices().canvasPropertyModel() : nullptr;
    return canvas ? canvas->action(CanvasPropertyModel::ShowGridAction) : nullptr;
}

void progressReport(uint64_t done, uint64_t total, void* userData)
{
    if (auto* overlay = static_cast<QPointer<ZelvoProgressOverlayWidget>*>(userData); overlay && *overlay)
        (*overlay)->setProgress(done, total);
}

void textReport(const QString& text, const QString& detail, void* userData)
{
    if (auto* overlay = static_cast<QPointer<ZelvoProgressOverlayWidget>*>(userData); overlay && *overlay)
        (*overlay)->setText(text, detail);
}

// A handler that keeps the guarded overlay pointer its callbacks read, so a report that
// arrives after the window went reaches nothing.
class OverlayProgressHandler : public ProgressHandler
{
public:
    explicit OverlayProgressHandler(ZelvoProgressOverlayWidget* overlay)
        : ProgressHandler(&progressReport, &textReport, &m_overlay), m_overlay(overlay)
    {
    }

private:
    QPointer<ZelvoProgressOverlayWidget> m_overlay;
};

// Made once and never deleted, like the framework's own plain look.
ZelvoPopoverWidgetDelegate*& installedPopoverDelegate()
{
    static ZelvoPopoverWidgetDelegate* delegate = nullptr;
    return delegate;
}

QString productName()
{
    return QString::fromLatin1(ZelvoApp::APPLICATION_NAME);
}

} // namespace

ZelvoGui::ZelvoGui(ZelvoApp* application, const ServiceBundles* services)
    : MainWindowHost(this), m_application(application), m_services(services)
{
    setObjectName(QStringLiteral("ZelvoGui"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    createActions();
    connectStates();
    if (m_services)
        installConfigureTouchStationHelper(*m_services, this);
    if (m_application)
        connect(m_application, &KorvelApp::projectPathChanged, this, [this] { updateTitle(); });
    if (m_services && m_services->workspaceServices().preferences())
        connect(m_services->workspaceServices().preferences(), &Preferences::valueChanged, this,
                &ZelvoGui::onPreferenceChanged);
    // Exit ends the event loop with the window still shown, and the end of the desktop
    // session may end the process without closing it: neither hides the window first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ZelvoGui::storeGeometry);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this] { storeGeometry(); });
    updateTitle();
}

ZelvoGui::~ZelvoGui()
{
    // From here on the tool bar's filter button may already be gone while the action lives.
    disconnect(m_canvasFilterFollowsMasks);
    if (m_services)
        uninstallConfigureTouchStationHelper(*m_services, this);
    if (m_built)
        SplitterGeometryManager::instance().saveGeometry();
    // The painter pane may be inside an open popover rather than our child.
    PopoverWidget::closePopovers();
    delete m_painterWidget.data();
}

ZelvoPopoverWidgetDelegate* ZelvoGui::popoverDelegate()
{
    return installedPopoverDelegate();
}

// --- Actions and menus ------------------------------------------------------------------------

void ZelvoGui::createActions()
{
    if (KorvelApp::aboutAction) {
        connect(KorvelApp::aboutAction, &QAction::triggered, this, [this] {
            if (!m_services)
                return;
            AboutHelper helper(helperContextOf<AboutHelper::Services>(*m_services), nullptr);
            helper.exec();
        });
    }

    // The helper framework hands the window the download helper (setDownloadProjectRunner);
    // until then the entry stays off.
    m_downloadProjectAction = new QAction(this);
    m_downloadProjectAction->setEnabled(false);
    connect(m_downloadProjectAction, &QAction::triggered, this, [this] {
        if (m_downloadProjectRunner)
            m_downloadProjectRunner();
    });

    m_saveForControllerAction = new QAction(this);
    m_saveForControllerAction->setEnabled(false);
    sayWhyWhenOff(m_saveForControllerAction, [] { return tr("Open a project first."); });
    connect(m_saveForControllerAction, &QAction::triggered, this, [this] {
        if (m_application)
            m_application->saveProjectForController();
    });

    m_themeToggleAction = new QAction(this);
    connect(m_themeToggleAction, &QAction::triggered, this, &ZelvoGui::toggleTheme);

    // The list of item kinds over the engine's visibility masks; the icon tells whether
    // the masks hide some kind at the moment.
    PlanItemVisibilityMasks* masks = m_services ? m_services->canvasServices().planItemVisibilityMasks() : nullptr;
    m_canvasFilterAction = new PlanItemVisibilityMaskAction(
        masks ? new PlanItemVisibilityMaskWidget(masks) : nullptr,
        [masks] { return masks && masks->anyKindHidden(); }, this);
    if (masks)
        m_canvasFilterFollowsMasks = connect(masks, &PlanItemVisibilityMasks::itemMaskChanged, m_canvasFilterAction,
                                             &PlanItemVisibilityMaskAction::onItemMaskChanged);

    // The help centre is offered once its documents are installed.
    if (m_services && m_services->helpServices().helpCenter() && !HelpCenter::homeUrl().isEmpty()) {
        m_services->helpServices().helpCenter()->action()->setEnabled(true);
        m_services->helpServices().helpCenter()->action()->setVisible(true);
    }

    if (developerMode) {
        m_styleHelperAction = new QAction(this);
        m_styleHelperAction->setObjectName(QStringLiteral("styleHelperAction"));
        connect(m_styleHelperAction, &QAction::triggered, this, [] {
            StyleHelper gallery(nullptr);
            gallery.exec();
        });
        auto* themeShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+T")), this);
        connect(themeShortcut, &QShortcut::activated, this, &ZelvoGui::toggleTheme);
        // Proves crash reporting end to end: a deliberate abort, which the crash handler
        // turns into a report.
        auto* crashShortcut =
            new QShortcut(QKeySequence(QStringLiteral("Alt+K, Alt+I, Alt+L, Alt+L")), this);
        connect(crashShortcut, &QShortcut::activated, this, [] { std::abort(); });
        // The project-features helper's window shortcut.
        if (QAction* features = helperAction(m_services, HelperLaunchActions::ProjectFeatures)) {
            features->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+G")));
            features->setShortcutContext(Qt::WindowShortcut);
            QWidget::addAction(features);
        }
    }
    // The project-features helper is offered only while the Select mode is active.
    if (QAction* features = helperAction(m_services, HelperLaunchActions::ProjectFeatures)) {
        features->setEnabled(false);
        if (ZelvoStateMachine* machine = m_services->editingContext().stateMachine())
            connect(machine->select(), &QAbstractState::activeChanged, features, &QAction::setEnabled);
    }

    // The file actions' keys work in the window, not only while the main menu is open.
    for (QAction* file : {KorvelApp::saveAction, KorvelApp::saveAsNewAction}) {
        if (file)
            QWidget::addAction(file);
    }
}

void ZelvoGui::connectStates()
{
    ZelvoStateMachine* machine = m_services ? m_services->editingContext().stateMachine() : nullptr;
    if (!machine)
        return;
    const auto paintingOffWhileActive = [this](QAbstractState* state) {
        connect(state, &QAbstractState::entered, this, [this] { setPaintingEnabled(false); });
        connect(state, &QAbstractState::exited, this, [this] { setPaintingEnabled(true); });
    };
    paintingOffWhileActive(machine->fixtureArrayPainter());
    paintingOffWhileActive(machine->editFixtureOrder());
    paintingOffWhileActive(machine->editSpaceFixtureSampler());
    paintingOffWhileActive(machine->sceneEditor());
    // The scene editor works in the properties and tools panes.
    showPanesWhileActive(machine->sceneEditor(), {ZelvoPreferences::PropertiesVisible, ZelvoPreferences::ToolsVisible});
    // An array's counts, spacing and angle are set in the properties pane while it is
    // painted: a window too narrow for both side panes had the pane make way for the
    // browser, and the settings out of sight. Shown as the user shows it, the browser makes
    // way instead.
    showPanesWhileActive(machine->fixtureArrayPainter(), {ZelvoPreferences::PropertiesVisible});
    connect(machine->fixtureArrayPainter(), &QAbstractState::entered, this, [this] {
        // Once the pane shows the array's page.
        QMetaObject::invokeMethod(this, &ZelvoGui::showArraySettings, Qt::QueuedConnection);
    });
    connect(machine->fixtureArrayPainter(), &QAbstractState::exited, this, [this] {
        if (!std::exchange(m_panelMadeWayForArray, false) || !m_contextSplitter)
            return;
        updatePanelFreedom();
        SplitterGeometryManager::instance().applyKeptSize(m_contextSplitter);
    });
    connect(machine->spacePainter(), &QAbstractState::entered, this, [this] {
        if (m_painterWidget)
            PopoverWidget::closePopovers(m_painterWidget.data());
    });
    // A painter turns the context to its own, and the scene editor the selection, before
    // their modes begin: what the user had is noted then.
    if (ZelvoContextManager* contexts = m_services->workspaceServices().contextManager()) {
        connect(contexts, &ZelvoContextManager::toolStarting, this, [this, machine] {
            if (machine->select()->active())
                noteBeforeMode();
        });
    }
    if (SceneEditor* scenes = m_services->editingContext().sceneEditor()) {
        connect(scenes, &SceneEditor::editAboutToBegin, this, [this, machine] {
            if (machine->select()->active()) {
                noteBeforeMode();
                m_beforeMode.bySceneEditor = true;
            }
        });
    }
    // Any other mode (the fixture order, a sampler) as the Select mode ends.
    connect(machine->select(), &QAbstractState::exited, this, [this] {
        if (!m_beforeMode.held)
            noteBeforeMode();
    });
    // The scene editor selects the scene it edited only after its mode has ended: what the user
    // had is given back once that has run.
    connect(machine->select(), &QAbstractState::entered, this, [this, machine] {
        if (!m_beforeMode.held || !m_beforeMode.bySceneEditor) {
            giveBackBeforeMode();
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, machine] {
                // Another mode began meanwhile: what the user had is given back as that one ends.
                if (machine->select()->active())
                    giveBackBeforeMode();
            },
            Qt::QueuedConnection);
    });
}

void ZelvoGui::noteBeforeMode()
{
    ZelvoContextManager* contexts = m_services->workspaceServices().contextManager();
    ZelvoSelectionManager* selection = m_services->editingContext().selectionManager();
    UndoManager* undo = m_services->editingContext().undoManager();
    if (!contexts || !selection || !undo || !m_projectOpen)
        return;
    m_beforeMode.held = true;
    m_beforeMode.bySceneEditor = false;
    m_beforeMode.context = int(contexts->context());
    m_beforeMode.browserPage = m_browser ? m_browser->shownPageContext() : -1;
    m_beforeMode.selection.clear();
    for (const auto& [array, bits] : selection->selections()) {
        if (bits.any())
            m_beforeMode.selection.emplace(array, bits);
    }
    m_beforeMode.activeSpace = selection->activeSpace();
    m_beforeMode.historyIndex = undo->baseStack()->index();
}

void ZelvoGui::giveBackBeforeMode()
{
    if (!m_projectOpen || !std::exchange(m_beforeMode.held, false))
        return;
    ZelvoContextManager* contexts = m_services->workspaceServices().contextManager();
    ZelvoSelectionManager* selection = m_services->editingContext().selectionManager();
    UndoManager* undo = m_services->editingContext().undoManager();
    if (!contexts || !selection || !undo || undo->baseStack()->index() != m_beforeMode.historyIndex)
        return;
    const std::map<int32_t, bitvector> kept = std::exchange(m_beforeMode.selection, {});
    std::map<int32_t, bitvector> now;
    for (const auto& [array, bits] : selection->selections()) {
        if (bits.any())
            now.emplace(array, bits);
    }
    if (now != kept || selection->activeSpace() != m_beforeMode.activeSpace) {
        selection->clearArray(-1);
        // The space the user works in first: making it active clears the spaces' selection.
        selection->setActiveSpace(m_beforeMode.activeSpace);
        for (const auto& [array, bits] : kept)
            selection->select(array, bits, SelectionManager::Select);
        selection->publishChanges();
    }
    // The context last: the selection's own announcement may have turned it.
    contexts->setContext(ZelvoContext(m_beforeMode.context));
    if (m_browser && m_beforeMode.browserPage >= 0 && m_browser->shownPageContext() != m_beforeMode.browserPage)
        m_browser->showPageForContext(m_beforeMode.browserPage);
}

void ZelvoGui::showPanesWhileActive(QAbstractState* state, std::vector<uint> ids)
{
    ZelvoPreferences* preferences = m_services ? m_services->workspaceServices().preferences() : nullptr;
    if (!state || !preferences)
        return;
    struct Before
    {
        // The panes the mode turned on, that the user had off.
        std::vector<uint> turnedOn;
        // Which side pane the user showed last, so the last to make way for room.
        uint shownLast = 0;
        // The pane the user held in sight; the mode's own turning on holds none.
        uint heldByUser = 0;
    };
    auto before = std::make_shared<Before>();
    connect(state, &QAbstractState::entered, this, [this, preferences, ids, before] {
        before->turnedOn.clear();
        before->shownLast = m_paneShownLast;
        before->heldByUser = m_paneHeldByUser;
        // The mode's work is in these panes: none of them makes way for room while it runs.
        m_panesHeldByModes.insert(m_panesHeldByModes.end(), ids.begin(), ids.end());
        for (uint id : ids) {
            if (!preferences->value(id).toBool())
                before->turnedOn.push_back(id);
            if (QAction* toggle = preferences->action(id))
                toggle->setChecked(true);
        }
    });
    // As the mode ends the user's own choice holds again: what it turned on goes, and the
    // side panes share the room as they did before it began.
    connect(state, &QAbstractState::exited, this, [this, preferences, ids = std::move(ids), before] {
        for (uint id : ids) {
            if (const auto held = std::find(m_panesHeldByModes.begin(), m_panesHeldByModes.end(), id);
                held != m_panesHeldByModes.end())
                m_panesHeldByModes.erase(held);
        }
        for (uint id : std::exchange(before->turnedOn, {})) {
            if (QAction* toggle = preferences->action(id))
                toggle->setChecked(false);
        }
        const uint shownLast = before->shownLast;
        m_paneHeldByUser = before->heldByUser;
        // Once the mode's pages have given way to the selection's.
        QTimer::singleShot(0, this, [this, shownLast] { refitSidePanes(shownLast); });
    });
}

void ZelvoGui::refitSidePanes(uint shownLast)
{
    ZelvoPreferences* preferences = m_services ? m_services->workspaceServices().preferences() : nullptr;
    if (!preferences || !m_built || !m_projectPage)
        return;
    m_paneShownLast = shownLast;
    m_panesMadeWay.clear();
    for (uint id : {ZelvoPreferences::BrowserVisible, ZelvoPreferences::PropertiesVisible}) {
        const bool chosen = preferences->value(id).toBool();
        QWidget* pane = paneOfPreference(id);
        pane->setVisible(chosen);
        relayoutAround(pane);
        if (QAction* toggle = preferences->action(id)) {
            const QSignalBlocker blocker(toggle);
            toggle->setChecked(chosen);
        }
    }
    // The pane shown last stays longest, as before.
    fitPanesToWidth(false);
}

void ZelvoGui::createPainterWidget()
{
    m_painterWidget = new PainterWidget(m_services->editingContext(), m_services->workspaceServices(),
                                        m_services->canvasServices(), m_services->libraryServices().stationLibrary(),
                                        m_services->helpServices().helperLaunchActions());
    m_addAction = new PopoverWidgetAction(m_painterWidget.data(), this);
    // Once a painter is armed the next click belongs on the canvas: the panel makes way.
    const auto closePanel = [this] {
        if (m_painterWidget)
            PopoverWidget::closePopovers(m_painterWidget.data());
    };
    if (FixturePainter* fixtures = m_services->canvasServices().fixturePainter()) {
        connect(fixtures, &FixturePainter::policyChanged, this, [fixtures, closePanel] {
            if (fixtures->policy())
                closePanel();
        });
    }
    if (StationPainter* stations = m_services->canvasServices().stationPainter()) {
        connect(stations, &StationPainter::stationModelKeyChanged, this, [closePanel](const QUuid& key) {
            if (!key.isNull())
                closePanel();
        });
    }
    if (ScenePainter* scenes = m_services->canvasServices().scenePainter()) {
        connect(scenes, &ScenePainter::sceneTypeChanged, this, [closePanel](uint8_t type) {
            if (type != ScenePainter::NO_SCENE_TYPE)
                closePanel();
        });
    }
}

void ZelvoGui::createMainMenu()
{
    m_mainMenu = std::make_unique<QMenu>();
    // Disabled entries say why in their tool tips.
    m_mainMenu->setToolTipsVisible(true);
    m_mainMenu->setObjectName(QStringLiteral("mainMenu"));
    auto addIfMade = [this](QAction* action) {
        if (action)
            m_mainMenu->addAction(action);
    };
    addIfMade(KorvelApp::newAction);
    addIfMade(KorvelApp::openAction);
    m_openRecentMenu = new RecentFileMenu(m_application ? m_application->recentFiles() : nullptr, m_mainMenu.get());
    m_openRecentMenu->setObjectName(QStringLiteral("openRecentMenu"));
    m_mainMenu->addMenu(m_openRecentMenu);
    sayWhyWhenOff(m_openRecentMenu->menuAction(), [] { return tr("There are no recent projects."); });
    connect(m_openRecentMenu, &RecentFileMenu::triggered, this, [this](const QString& path) {
        if (m_application)
            m_application->onOpenRecentProject(path);
    });
    if (m_services && m_services->workspaceServices().controllerPropertyModel())
        addIfMade(m_services->workspaceServices().controllerPropertyModel()->action(
            ControllerPropertyModel::UploadProject));
    m_mainMenu->addAction(m_downloadProjectAction);
    addIfMade(KorvelApp::saveAction);
    addIfMade(KorvelApp::saveAsNewAction);
    m_mainMenu->addAction(m_saveForControllerAction);
    addIfMade(KorvelApp::closeAction);
    m_mainMenu->addSeparator();
    addIfMade(helperAction(m_services, HelperLaunchActions::ProjectProperties));
    addIfMade(helperAction(m_services, HelperLaunchActions::ConfigureIntegration));
    m_mainMenu->addSeparator();
    m_mainMenu->addAction(m_themeToggleAction);
    addIfMade(KorvelApp::preferencesAction);
    m_mainMenu->addSeparator();
    for (QAction* action : guidanceActions())
        m_mainMenu->addAction(action);
    addIfMade(KorvelApp::aboutAction);
    m_mainMenu->addSeparator();
    addIfMade(KorvelApp::exitAction);
}

QList<QAction*> ZelvoGui::guidanceActions() const
{
    QList<QAction*> actions;
    if (m_services && m_services->helpServices().notificationMonitor())
        actions << m_services->helpServices().notificationMonitor()->action();
    if (m_services && m_services->helpServices().helpCenter())
        actions << m_services->helpServices().helpCenter()->action();
    if (m_styleHelperAction)
        actions << m_styleHelperAction;
    return actions;
}

QToolButton* ZelvoGui::createMenuButton(QWidget* parent)
{
    auto* button = new ToolButtonWithoutMenuArrow(parent);
    button->setObjectName(QStringLiteral("mainMenuButton"));
    button->setDefaultAction(m_mainMenu->menuAction());
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

QAction* ZelvoGui::mainMenuAction() const
{
    return m_mainMenu ? m_mainMenu->menuAction() : nullptr;
}

void ZelvoGui::createToolBar()
{
    m_canvasToolBar = new CompactToolBar(this);
    m_canvasToolBar->setObjectName(QStringLiteral("canvasToolBar"));
    m_canvasToolBar->addWidget(createMenuButton(m_canvasToolBar));
    m_canvasToolBar->addSeparator();
    ZelvoPreferences* preferences = m_services ? m_services->workspaceServices().preferences() : nullptr;
    if (preferences) {
        for (uint id : {ZelvoPreferences::BrowserVisible, ZelvoPreferences::PropertiesVisible,
                        ZelvoPreferences::ToolsVisible}) {
            if (QAction* toggle = preferences->action(id))
                m_canvasToolBar->addAction(toggle);
        }
    }
    m_canvasToolBar->addSeparator();
    if (m_services && m_services->editingContext().undoManager()) {
        m_canvasToolBar->addAction(m_services->editingContext().undoManager()->undoAction());
        m_canvasToolBar->addAction(m_services->editingContext().undoManager()->redoAction());
    }
    if (m_canvasView) {
        m_canvasToolBar->addSeparator();
        m_canvasView->addZoomActions(m_canvasToolBar);
    }
    m_canvasToolBar->addSeparator();
    if (QAction* grid = showGridAction(m_services))
        m_canvasToolBar->addAction(grid);
    if (preferences) {
        if (QAction* snap = preferences->action(ZelvoPreferences::SnapToGrid))
            m_canvasToolBar->addAction(snap);
    }
    m_canvasToolBar->addSeparator();
    m_canvasToolBar->addAction(m_canvasFilterAction);
    if (QWidget* button = m_canvasToolBar->widgetForAction(m_canvasFilterAction))
        button->setObjectName(QStringLiteral("planItemVisibilityMaskToolButton"));
    auto* spacer = new QWidget(m_canvasToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_canvasToolBar->addWidget(spacer);
    m_canvasToolBar->addAction(m_addAction);
    if (QWidget* button = m_canvasToolBar->widgetForAction(m_addAction))
        button->setObjectName(QStringLiteral("painterToolButton"));
    if (QAction* configure = helperAction(m_services, HelperLaunchActions::ConfigureCanvas)) {
        m_canvasToolBar->addSeparator();
        m_canvasToolBar->addAction(configure);
    }
}

// --- Content ----------------------------------------------------------------------------------

void ZelvoGui::buildContent()
{
    if (m_built)
        return;
    m_built = true;

    // 1. The landing page and the stack of pages. The project page follows once the landing
    // page has painted (or when first asked for), so that the start shows the landing page
    // without waiting for the panes it does not show.
    m_landingPage = new QWidget(this);
    m_landingPage->setObjectName(QStringLiteral("landingPage"));
    m_landingWidget = new LandingWidget(m_application ? m_application->recentFiles() : nullptr,
                                        m_services ? m_services->helpServices().notificationMonitor() : nullptr,
                                        m_services ? m_services->helpServices().announcementDatabase() : nullptr,
                                        m_landingPage);
    m_pages = new PageScrolling::CurrentPageStack(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addWidget(m_landingPage);

    // 2. The main menu, which both pages' tool bars open.
    createMainMenu();

    // 3. The landing tool bar.
    m_landingToolBar = new QToolBar(m_landingPage);
    m_landingToolBar->setObjectName(QStringLiteral("landingToolBar"));
    m_landingToolBar->addWidget(createMenuButton(m_landingToolBar));
    auto* landingSpacer = new QWidget(m_landingToolBar);
    landingSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_landingToolBar->addWidget(landingSpacer);
    for (QAction* action : guidanceActions())
        m_landingToolBar->addAction(action);

    // 4. Layout.
    auto* landingLayout = new QVBoxLayout(m_landingPage);
    landingLayout->setContentsMargins(0, 0, 0, 0);
    landingLayout->setSpacing(0);
    landingLayout->addWidget(m_landingToolBar);
    landingLayout->addWidget(m_landingWidget, 1);

    // A screen smaller than the pages' least size (a high scale on a small screen) scrolls
    // them, so that the window itself always fits the screen.
    m_pagesScroller = PageScrolling::scrollerFor(m_pages, "pagesScroller", this);
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(m_pagesScroller, 1);
    showPage(m_landingPage);
    new FirstLandingPaintLog(m_landingWidget, [this] {
        // Made while the user looks at the landing page, so that New and Open find it ready.
        QTimer::singleShot(0, this, [this] { ensureProjectPage(); });
    });

    // 5. The overlays.
    m_progressOverlay = new ZelvoProgressOverlayWidget(this);

    // 6. Texts and style.
    retranslateUi();
    updateStyle();

    // 7. Geometry: 1024 x 768 at 96 dpi at most, centred on the primary screen, unless the
    // user's own is stored.
    QRect defaultRect(0, 0, scaled(1024), scaled(768));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        defaultRect.setSize(defaultRect.size().boundedTo(available.size()));
        defaultRect.moveTopLeft(available.topLeft() + QPoint((available.width() - defaultRect.width()) / 2,
                                                             (available.height() - defaultRect.height()) / 2));
    }
    VersionedSettings::instance().restoreWindowGeometry(this, QString::fromLatin1(GEOMETRY_NAME), defaultRect);

    // Over everything else: the running walkthrough's step.
    if (m_services && m_services->helpServices().walkthroughExecutor())
        m_walkthroughOverlay = new WalkthroughOverlay(m_services->helpServices().walkthroughExecutor(), this);
}

void ZelvoGui::ensureProjectPage()
{
    if (!m_built || m_projectPage)
        return;

    // 1. Pages and panes.
    m_projectPage = new QWidget(this);
    m_projectPage->setObjectName(QStringLiteral("projectPage"));
    m_projectPage->setEnabled(m_contentEnabled);
    m_backdrop = new QWidget(m_projectPage);
    m_backdrop->setObjectName(QStringLiteral("backdrop"));
    m_backdrop->setAutoFillBackground(true);
    if (m_services && m_services->canvasServices().planScene()) {
        m_canvasView = new ZelvoPlanView(m_services->editingContext(), m_services->canvasServices().planScene(),
                                         m_services->simulationServices().simulationController());
        m_planView = m_canvasView;
    } else {
        auto* placeholder = new PanePlaceholder(QStringLiteral("planView"), QString());
        placeholder->setPreferredSize(QSize(scaled(480), scaled(360)));
        m_planView = placeholder;
    }
    m_browser = new Browser(
        m_services->editingContext(), m_services->workspaceServices(), m_services->canvasServices(),
        BrowserItemView::ContextMenus::of(m_services->itemContextMenus()));
    m_browser->setMinimumWidth(scaled(260));
    connect(m_services->editingContext().selectionManager(), &SelectionManager::selectionChanged, m_browser,
            &Browser::selectionChanged);
    m_propertiesPane = new PropertiesWidget(m_services->editingContext(), m_services->workspaceServices(),
                                            m_services->canvasServices().fixtureOrderEditor(),
                                            *m_services->libraryServices().presetLibrary(),
                                            *m_services->simulationServices().timelineElementPainter());
    m_stateToolBar = new StateToolBar(m_services->editingContext().stateMachine()->stateStack());
    m_contextPane = new ContextWidget(*m_services);
    // Each pane's stack asks only for the page it shows, so that on a small screen (a high
    // scale) a hidden page's size does not make the project page scroll.
    PageScrolling::followCurrentPage(m_propertiesPane->stack());
    PageScrolling::followCurrentPage(m_contextPane->selectionContext()->tabWidget()->stack());
    if (m_patchWidgetHook)
        m_patchWidgetHook(*m_contextPane->selectionContext()->patchWidget());
    // The tab a project shows is the one kept for the next run. Only a project's tab is the
    // user's: Exit closes the project first, which turns the panel to Home on its way, and
    // is over (the project no longer open) by the time a tab noted once the change is
    // delivered would be taken.
    connect(m_contextPane->selectionContext()->tabWidget(), &ZelvoTabWidget::currentChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_projectOpen)
                m_lastProjectTab = contextTabName();
        });
    });

    // 2. The painter pane with its popover action.
    createPainterWidget();

    // 3. The canvas tool bar.
    createToolBar();

    // 4. Layout.
    const QStyle* style = this->style();
    auto* canvasColumn = new QWidget();
    auto* canvasLayout = new QVBoxLayout(canvasColumn);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    canvasLayout->setSpacing(0);
    canvasLayout->addWidget(m_canvasToolBar);
    canvasLayout->addWidget(m_planView, 1);
    canvasLayout->addWidget(m_stateToolBar);

    m_browserSplitter = new QSplitter(Qt::Horizontal);
    m_browserSplitter->setObjectName(QStringLiteral("browserSplitter"));
    m_browserSplitter->setChildrenCollapsible(false);
    m_browserSplitter->addWidget(canvasColumn);
    m_browserSplitter->addWidget(m_browser);
    m_browserSplitter->setStretchFactor(0, 1);
    m_browserSplitter->setStretchFactor(1, 0);

    auto* row = new QWidget();
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    rowLayout->addWidget(m_browserSplitter);
    rowLayout->addWidget(m_propertiesPane);

    m_contextSplitter = new QSplitter(Qt::Vertical);
    m_contextSplitter->setObjectName(QStringLiteral("contextSplitter"));
    m_contextSplitter->setChildrenCollapsible(false);
    m_contextSplitter->addWidget(row);
    m_contextSplitter->addWidget(m_contextPane);
    m_contextSplitter->setStretchFactor(0, 1);
    m_contextSplitter->setStretchFactor(1, 0);

    auto* projectArea = new QWidget();
    projectArea->setObjectName(QStringLiteral("projectArea"));
    auto* areaLayout = new QVBoxLayout(projectArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(style->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    areaLayout->addWidget(m_contextSplitter);

    auto* projectLayout = new QGridLayout(m_projectPage);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    projectLayout->setSpacing(0);
    projectLayout->addWidget(m_backdrop, 0, 0);
    projectLayout->addWidget(projectArea, 0, 0);

    // Behind the page shown; only the shown page's least size counts.
    m_pages->addWidget(m_projectPage);
    showPage(m_pages->currentWidget());
    // A pane that grows wider (another page of properties) may leave the window short.
    m_projectPage->installEventFilter(this);

    // 5. Splitter sizes kept from run to run, each of its second pane.
    SplitterGeometryManager& splitters = SplitterGeometryManager::instance();
    splitters.addSplitter(m_browserSplitter, 1, QString::fromLatin1(BROWSER_SPLITTER_KEY), 0);
    splitters.addSplitter(m_contextSplitter, 1, QString::fromLatin1(CONTEXT_SPLITTER_KEY), 0);
    // The Patch tab's universe list and the timeline editor's track names size themselves to
    // their names until the user drags their edge.
    PatchWidget* patch = m_contextPane->selectionContext()->patchWidget();
    splitters.addSplitter(patch->splitter(), 0, QString::fromLatin1(PATCH_SPLITTER_KEY), SplitterGeometryManager::NOT_KEPT);
    auto* scenes = qobject_cast<SceneEditorContextWidget*>(m_contextPane->sceneEditorContext());
    TimelineContextWidget* timeline = scenes ? scenes->timelinePage() : nullptr;
    if (timeline)
        splitters.addSplitter(timeline->splitter(), 0, QString::fromLatin1(TIMELINE_SPLITTER_KEY),
                              SplitterGeometryManager::NOT_KEPT);
    splitters.restoreGeometry();
    const auto keptFromADrag = [&splitters](QSplitter* splitter) {
        const SplitterGeometryManager::Entry* kept = splitters.entry(splitter);
        return kept && kept->size >= 0;
    };
    if (keptFromADrag(patch->splitter()))
        patch->keepUniverseColumnAsSized();
    if (timeline && keptFromADrag(timeline->splitter()))
        timeline->keepHeadersAsSized();
    // The bottom panel asks for at most two fifths of the height it shares with the canvas
    // row, so that a tall page of it (at a high scale) leaves the plan its room; a page that
    // grew it for a while gives the room back as it goes. The user's drag of the boundary
    // gives the plan more, down to the panel's tabs and play controls.
    m_contextSplitter->installEventFilter(this);
    m_contextPane->installEventFilter(this);
    m_contextSplitter->handle(1)->installEventFilter(this);
    updatePanelFreedom();

    // 6. Texts, style and the painting state the modes set so far.
    retranslateUi();
    updateStyle();
    setPaintingEnabled(m_paintingEnabled);

    // 7. The panes the user chose to see, as far as the window has room for them; the one he
    // showed last in the last run is the last to make way in this one too.
    applyPaneVisibility();
    {
        const QString kept =
            VersionedSettings::instance().value(QString::fromLatin1(SIDE_PANE_KEY), QString(), true).toString();
        if (const uint id = sidePaneOfName(kept))
            m_paneShownLast = id;
    }
    if (ZelvoPreferences* preferences = m_services ? m_services->workspaceServices().preferences() : nullptr) {
        for (uint id : {ZelvoPreferences::BrowserVisible, ZelvoPreferences::PropertiesVisible}) {
            if (QAction* toggle = preferences->action(id))
                connect(toggle, &QAction::toggled, this, [this, id](bool checked) { onPaneToggled(id, checked); });
        }
    }
    fitPanesToWidth(true);

    // The least width the window is given follows from the panes it now holds.
    updateMinimumSize();

    // 8. Ctrl+G makes a group wherever the user is on the project page, not only while a
    // page that shows the grouping buttons is open.
    if (EnginePropertyModels* models = m_services ? m_services->workspaceServices().propertyModels() : nullptr) {
        if (QAction* fromSelection = models->fixturePropertyModel()->action(FixturePropertyModel::CreateGroupAction))
            m_projectPage->addAction(fromSelection);
        if (QAction* empty = models->groupPropertyModel()->action(GroupPropertyModel::CreateEmptyGroupAction))
            m_projectPage->addAction(empty);
    }
}

ZelvoGui* ZelvoGui::madeProjectPage() const
{
    // The project page's parts are made on first use: whoever asks for one gets it.
    auto* self = const_cast<ZelvoGui*>(this);
    self->ensureProjectPage();
    return self;
}

QWidget* ZelvoGui::paneOfPreference(uint id) const
{
    switch (id) {
    case ZelvoPreferences::BrowserVisible: return m_browser;
    case ZelvoPreferences::PropertiesVisible: return m_propertiesPane;
    case ZelvoPreferences::ToolsVisible: return m_contextPane;
    default: return nullptr;
    }
}

void ZelvoGui::applyPaneVisibility()
{
    ZelvoPreferences* preferences = m_services ? m_services->workspaceServices().preferences() : nullptr;
    if (!preferences || !m_built)
        return;
    const QScopedValueRollback<bool> applying(m_applyingPanes, true);
    for (uint id : {ZelvoPreferences::BrowserVisible, ZelvoPreferences::PropertiesVisible,
                    ZelvoPreferences::ToolsVisible})
        onPreferenceChanged(id, preferences->value(id));
}

bool ZelvoGui::madeWay(uint id) const
{
    return std::find(m_panesMadeWay.begin(), m_panesMadeWay.end(), id) != m_panesMadeWay.end();
}

bool ZelvoGui::isHeld(uint id) const
{
    return id == m_paneHeldByUser
           || std::find(m_panesHeldByModes.begin(), m_panesHeldByModes.end(), id) != m_panesHeldByModes.end();
}

void ZelvoGui::relayoutAround(QWidget* pane)
{
    // Each layout keeps its items' sizes until the item's widget says its geometry changed,
    // and a splitter between them passes no such word on: without this the page would go
    // on reporting the least width it had before the pane came or went.
    for (QWidget* up = pane->parentWidget(); up && m_projectPage; up = up->parentWidget()) {
        up->updateGeometry();
        if (up->layout())
            up->layout()->invalidate();
        if (up == m_projectPage)
            break;
    }
}

void ZelvoGui::fitPanesToWidth(bool giveBack)
{
    ZelvoPreferences* preferences = m_services ? m_services->workspaceServices().preferences() : nullptr;
    // A window not yet shown has no room of its own to judge: its layouts are not set.
    if (!preferences || !m_built || m_fittingPanes || !m_pagesScroller || !isVisible() ||
        m_pages->currentWidget() != m_projectPage)
        return;
    const QScopedValueRollback<bool> fitting(m_fittingPanes, true);
    const int room = m_pagesScroller->maximumViewportSize().width();
    const auto relayout = [this](QWidget* pane) { relayoutAround(pane); };
    const auto leastWidth = [this] { return m_projectPage->minimumSizeHint().width(); };
    // The toggle shows what the window shows; the stored choice is the user's and stays.
    const auto showToggle = [preferences](uint id, bool shown) {
        if (QAction* toggle = preferences->action(id)) {
            const QSignalBlocker blocker(toggle);
            toggle->setChecked(shown);
        }
    };

    // With room again the last pane to go comes back first. Only a change of the window's
    // room brings one back: a pane that grew (another page of properties) does not make
    // the other one come and go.
    while (giveBack && !m_panesMadeWay.empty()) {
        const uint id = m_panesMadeWay.back();
        QWidget* pane = paneOfPreference(id);
        pane->setVisible(true);
        relayout(pane);
        if (leastWidth() > room) {
            pane->setVisible(false);
            relayout(pane);
            break;
        }
        m_panesMadeWay.pop_back();
        showToggle(id, true);
    }
    // The pane the user showed last is the last to go.
    std::vector<uint> order{ZelvoPreferences::BrowserVisible, ZelvoPreferences::PropertiesVisible};
    if (order.front() == m_paneShownLast)
        std::swap(order.front(), order.back());
    for (uint id : order) {
        if (leastWidth() <= room)
            break;
        QWidget* pane = paneOfPreference(id);
        if (!pane || !pane->isVisibleTo(m_projectPage) || isHeld(id))
            continue;
        m_panesMadeWay.push_back(id);
        pane->setVisible(false);
        showToggle(id, false);
        relayout(pane);
    }
}

void ZelvoGui::updatePanelFreedom()
{
    if (!m_contextPane || !m_contextSplitter)
        return;
    const SplitterGeometryManager::Entry* kept = SplitterGeometryManager::instance().entry(m_contextSplitter);
    m_contextPane->setHeightFree(m_panelHeldByHand || m_panelMadeWayForArray || (kept && kept->size > 0));
}

void ZelvoGui::showArraySettings()
{
    ZelvoStateMachine* machine = m_services ? m_services->editingContext().stateMachine() : nullptr;
    if (!machine || !machine->fixtureArrayPainter()->active() || !m_propertiesPane || !m_contextSplitter)
        return;
    auto* page = qobject_cast<ArrayCreationWidget*>(m_propertiesPane->arrayCreationPage());
    PropertiesContainerWidget* container = m_propertiesPane->stack()->containerOf(page);
    SemiScrollArea* area = container ? container->scrollArea() : nullptr;
    if (!area || m_propertiesPane->stack()->currentWidget() != container || !m_propertiesPane->isVisible())
        return;
    // The pane is judged as it is shown: the browser may just have made way for it.
    fitPanesToWidth(false);
    PageScrolling::settlePendingLayouts();
    const QList<QWidget*> fields = page->paintingSettings();
    if (fields.isEmpty())
        return;
    // From the page's top (its heading and the space) down to the last of the settings.
    QRect span;
    for (const QWidget* field : fields)
        span |= QRect(field->mapTo(area->widget(), QPoint()), field->size());
    span.setTop(0);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    const int lack = span.height() + margin - area->viewport()->height();
    QList<int> sizes = m_contextSplitter->sizes();
    if (lack > 0 && sizes.size() == 2) {
        m_panelMadeWayForArray = true;
        updatePanelFreedom();
        const int panel = std::max(m_contextPane->minimumSizeHint().height(), sizes[1] - lack);
        if (panel < sizes[1]) {
            sizes[0] += sizes[1] - panel;
            sizes[1] = panel;
            m_contextSplitter->setSizes(sizes);
            PageScrolling::settlePendingLayouts();
        } else {
            m_panelMadeWayForArray = false;
            updatePanelFreedom();
        }
    }
    // The page opens at its top, as every page of the pane does.
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->minimum());
}

void ZelvoGui::fitPanesSoon(bool giveBack)
{
    m_fitGivesBack = m_fitGivesBack || giveBack;
    if (m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fitPending = false;
        fitPanesToWidth(std::exchange(m_fitGivesBack, false));
    });
}

void ZelvoGui::onPaneToggled(uint id, bool checked)
{
    if (!checked || !madeWay(id))
        return;
    // The user wants the pane he sees hidden for room: it stays, and the other one goes; where
    // even that leaves too little room the page scrolls to it, rather than the toggle doing
    // nothing.
    m_panesMadeWay.erase(std::remove(m_panesMadeWay.begin(), m_panesMadeWay.end(), id), m_panesMadeWay.end());
    m_paneShownLast = id;
    m_paneHeldByUser = id;
    if (QWidget* pane = paneOfPreference(id)) {
        pane->setVisible(true);
        relayoutAround(pane);
    }
    fitPanesToWidth(false);
}

void ZelvoGui::showEvent(QShowEvent* event)
{
    TranslatableWidget<QWidget>::showEvent(event);
    updateMinimumSize();
    fitFrameIntoScreen();
    fitPanesToWidth(true);
}

void ZelvoGui::fitFrameIntoScreen()
{
    // The stored place was fitted to the screen before the window had a frame: with its
    // title bar and borders known, the frame is fitted once more, so that the window's
    // bottom and right edges stay on the screen too. A window manager adds the frame only
    // after the window is shown, so until the frame is known each move or resize asks again.
    if (m_frameFitted || !isVisible() || isMaximized() || isFullScreen())
        return;
    const QRect frame = frameGeometry();
    if (frame.size() == size() && frame.topLeft() == geometry().topLeft())
        return;
    m_frameFitted = true;
    QRect fitted = frame;
    fitRectIntoScreen(fitted);
    if (fitted != frame) {
        // Still the program's place: a window fitted to this screen keeps the user's own.
        VersionedSettings::adjustPlacedWindow(this, [&] {
            resize(fitted.size() - (frame.size() - size()));
            move(fitted.topLeft());
        });
    }
}

void ZelvoGui::updateMinimumSize()
{
    if (!m_projectPage || !m_browserSplitter || !m_propertiesPane)
        return;
    // The plan's column (its tool bar keeps every button) beside the properties pane, where
    // the editors work: the browser may make way for room, the pane they work in does not.
    const int least = m_browserSplitter->widget(0)->minimumSizeHint().width()
                      + style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) + m_propertiesPane->minimumWidth()
                      + 2 * m_pagesScroller->frameWidth();
    // Never wider than the screen's room, frame and all: on a smaller screen (a high scale)
    // the window fits the screen and the page scrolls sideways to the pane.
    const QScreen* screen = this->screen();
    const int frame = frameGeometry().width() - width();
    // A window this grows is still where the program placed it, or where the user had it.
    VersionedSettings::adjustPlacedWindow(this, [&] {
        setMinimumWidth(screen ? std::min(least, screen->availableGeometry().width() - frame) : least);
    });
}

void ZelvoGui::resizeEvent(QResizeEvent* event)
{
    TranslatableWidget<QWidget>::resizeEvent(event);
    fitPanesToWidth(true);
}

bool ZelvoGui::eventFilter(QObject* watched, QEvent* event)
{
    // By the time the request reaches the page the least widths below it are current.
    if (watched == m_projectPage && event->type() == QEvent::LayoutRequest)
        fitPanesToWidth(false);
    if (watched == m_contextSplitter && event->type() == QEvent::Resize)
        m_contextPane->setLeastHeightLimit((m_contextSplitter->height() - m_contextSplitter->handleWidth()) * 2 / 5);
    // The user's hand on the boundary frees the panel's height down to its tabs and play
    // controls, and a size kept from the drag keeps it free.
    if (m_contextSplitter && watched == m_contextSplitter->handle(1)) {
        // Only the press and the release change it; the handle's other events (hover,
        // paint, moves) do not.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            m_panelHeldByHand = event->type() == QEvent::MouseButtonPress;
            updatePanelFreedom();
        }
    }
    // A page of the panel that needs another height reaches the splitter as a layout
    // request, and the least heights are current once the splitter has taken it.
    if ((watched == m_contextPane || watched == m_contextSplitter) && event->type() == QEvent::LayoutRequest) {
        updatePanelFreedom();
        if (!m_panelSizePending && !m_panelMadeWayForArray) {
            m_panelSizePending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_panelSizePending = false;
                    if (!m_panelMadeWayForArray)
                        SplitterGeometryManager::instance().applyKeptSize(m_contextSplitter);
                },
                Qt::QueuedConnection);
        }
    }
    return TranslatableWidget<QWidget>::eventFilter(watched, event);
}

void ZelvoGui::onPreferenceChanged(uint id, const QVariant& value)
{
    if (id == ZelvoPreferences::Theme) {
        updateThemeActionText();
    } else if (QWidget* pane = paneOfPreference(id)) {
        // The user's choice, made anywhere, ends what was done for room. A side pane the
        // user shows stays in sight (the other makes way, or the page scrolls to it), so that
        // its toggle never does nothing; one the user hides holds nothing. The choices the
        // window starts with hold none.
        m_panesMadeWay.erase(std::remove(m_panesMadeWay.begin(), m_panesMadeWay.end(), id), m_panesMadeWay.end());
        if (!m_fittingPanes && id != ZelvoPreferences::ToolsVisible) {
            if (value.toBool())
                m_paneHeldByUser = m_applyingPanes ? 0 : id;
            else if (id == m_paneHeldByUser)
                m_paneHeldByUser = 0;
        }
        // Only the side panes make way; the tools pane shown says nothing of which goes.
        if (value.toBool() && !m_fittingPanes && id != ZelvoPreferences::ToolsVisible)
            m_paneShownLast = id;
        pane->setVisible(value.toBool());
        relayoutAround(pane);
        // A pane the user hides leaves room for those that made way for it.
        fitPanesSoon(!value.toBool());
    }
}

QWidget* ZelvoGui::planView() const
{
    return madeProjectPage()->m_planView;
}

QWidget* ZelvoGui::browser() const
{
    return madeProjectPage()->m_browser;
}

QWidget* ZelvoGui::propertiesPane() const
{
    return madeProjectPage()->m_propertiesPane;
}

QWidget* ZelvoGui::contextPane() const
{
    return madeProjectPage()->m_contextPane;
}

PainterWidget* ZelvoGui::painterWidget() const
{
    return madeProjectPage()->m_painterWidget.data();
}

QWidget* ZelvoGui::stateToolBar() const
{
    return madeProjectPage()->m_stateToolBar;
}

void ZelvoGui::showPage(QWidget* page)
{
    if (!m_pages)
        return;
    // The landing page does not scroll for the project page's panes.
    PageScrolling::showOnly(m_pages, page);
}

bool ZelvoGui::isLandingPageShown() const
{
    return m_pages && m_pages->currentWidget() == m_landingPage;
}

// --- Project, selection, objects ----------------------------------------------------------------

void ZelvoGui::setPatchWidgetHook(std::function<void(PatchWidget&)> hook)
{
    m_patchWidgetHook = std::move(hook);
    if (m_contextPane && m_patchWidgetHook)
        m_patchWidgetHook(*m_contextPane->selectionContext()->patchWidget());
}

void ZelvoGui::setDownloadProjectRunner(std::function<void()> runner)
{
    m_downloadProjectRunner = std::move(runner);
    m_downloadProjectAction->setEnabled(bool(m_downloadProjectRunner) && !m_projectOpen);
    updateDownloadProjectTexts();
}

// The entry's tip says what it does while it can be chosen, and why not while it is off.
void ZelvoGui::updateDownloadProjectTexts()
{
    QString tip;
    if (m_downloadProjectAction->isEnabled())
        tip = tr("Download the project of a controller on the network and open it");
    else if (!m_downloadProjectRunner)
        tip = tr("Downloading a project needs the controller connection, which is not set up");
    else
        tip = tr("Close the open project first: a downloaded project opens in its place");
    setActionTextAndToolTip(m_downloadProjectAction, tr("Download Project..."), tip);
}

void ZelvoGui::onProjectActivated()
{
    // A downloaded project opens in place of the open one, so the entry waits for it to close.
    m_projectOpen = true;
    m_downloadProjectAction->setEnabled(false);
    updateDownloadProjectTexts();
    m_saveForControllerAction->setEnabled(true);
    ensureProjectPage();
    showPage(m_projectPage);
    fitPanesToWidth(true);
    if (m_contextPane)
        m_contextPane->showContextTab();
    if (m_canvasView)
        m_canvasView->zoomToFit();
    if (m_browser)
        m_browser->activateFixturesPage();
    // The first project of a run opens on the tab the last run ended on, chosen as the user
    // chooses it, so that the context (and the panes that follow it) go with it.
    if (m_contextPane && !std::exchange(m_keptContextTabShown, true)) {
        const QString kept = VersionedSettings::instance().value(QString::fromLatin1(CONTEXT_TAB_KEY), QString(), true).toString();
        if (QWidget* tab = contextTabOfName(kept))
            m_contextPane->selectionContext()->tabWidget()->setCurrentWidget(tab);
    }
    if (m_painterWidget)
        m_painterWidget->scrollLibrariesToTop();
    updateTitle();
    // Once the opened project shows, while the user looks at it: the first selection of
    // fixtures then finds the properties page ready.
    QTimer::singleShot(0, this, [this] {
        if (m_projectOpen && m_propertiesPane)
            m_propertiesPane->prepareFixturePage();
    });
}

void ZelvoGui::showOpenedProject()
{
    if (!m_projectOpen || !isVisible())
        return;
    // The activation's layout changes first: the fixtures' page takes the geometry they
    // give, and the paint shows the page where it ends up.
    PageScrolling::settlePendingLayouts();
    // Fitted again on the page as it ends up: the activation fitted the plan to the view as
    // it was then, before the panes below took their height or its scroll bars showed.
    if (m_canvasView)
        m_canvasView->zoomToFit();
    if (m_propertiesPane)
        m_propertiesPane->prepareFixturePage();
    if (m_contextPane)
        m_contextPane->selectionContext()->preparePatchPage();
    repaint();
}

void ZelvoGui::onProjectDeactivated()
{
    m_projectOpen = false;
    // The ids belong to the project that went.
    m_beforeMode = {};
    m_downloadProjectAction->setEnabled(bool(m_downloadProjectRunner));
    updateDownloadProjectTexts();
    m_saveForControllerAction->setEnabled(false);
    if (m_contextPane)
        m_contextPane->projectClosed();
    showPage(m_landingPage);
    updateTitle();
}

void ZelvoGui::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    // The browser takes the selection once it exists.
    if (m_propertiesPane)
        m_propertiesPane->selectionChanged(deselected, selected);
    if (m_contextPane)
        m_contextPane->selectionChanged(deselected, selected);
    // While a task's progress shows (an open selects its defaults), the task's end lays
    // out and paints the window once.
    if (!isVisible() || (m_progressOverlay && m_progressOverlay->isVisible()))
        return;
    // What the selection changed reaches the next paint whole, so that it is one paint:
    // the page a selection shows (with the parts it brings) takes its room now, where left
    // to the event loop the next paint would show it squeezed into the room it had; and
    // the plan's items mark what they repaint now, where the scene's queued pass over its
    // dirty items would come after a paint that a tab or page change has asked for already,
    // and have most of the window painted a second time.
    PageScrolling::settlePendingLayouts();
    if (m_canvasView && m_canvasView->scene())
        QCoreApplication::sendPostedEvents(m_canvasView->scene(), QEvent::MetaCall);
}

void ZelvoGui::onArchiveObjectEvent(const ArchiveObjectEvent& event)
{
    // Only creations are shown: other object events tell of edits the user sees where
    // they were made. Before the project page is made there is no list to scroll.
    if (event.type() != ObjectCreatedEvent::eventType())
        return;
    const size_t first = event.objectIds.find_first();
    if (m_browser && first != boost::dynamic_bitset<>::npos)
        m_browser->revealObject(int(event.arrayId), int(first));
    if (m_contextPane)
        m_contextPane->objectCreated(event);
}

bool ZelvoGui::filterEvent(QObject* receiver, QEvent* event)
{
    return m_walkthroughOverlay && m_walkthroughOverlay->handleEvent(receiver, event);
}

void ZelvoGui::setContentEnabled(bool enabled)
{
    m_contentEnabled = enabled;
    if (m_projectPage)
        m_projectPage->setEnabled(enabled);
}

std::unique_ptr<ProgressHandler> ZelvoGui::createProgressHandler()
{
    return std::make_unique<OverlayProgressHandler>(m_progressOverlay);
}

void ZelvoGui::setPaintingEnabled(bool enabled)
{
    m_paintingEnabled = enabled;
    // Off while a mode that waits for Commit or Cancel works on the plan.
    const QString why = tr("Commit or cancel the open edit first.");
    if (m_addAction)
        setEnabledOrSayWhy(m_addAction, enabled, why);
    if (QAction* configure = helperAction(m_services, HelperLaunchActions::ConfigureCanvas))
        setEnabledOrSayWhy(configure, enabled, why);
    if (QAction* grid = showGridAction(m_services))
        setEnabledOrSayWhy(grid, enabled, why);
}

// --- Title, texts, style ------------------------------------------------------------------------

QString ZelvoGui::windowTitle() const
{
    const QString product = productName();
    if (!m_application)
        return product;
    const QString path = m_application->projectFilePath();
    if (!path.isEmpty()) {
        // Said when the project opens rather than at its first save: Save will not be able
        // to write the file where it is.
        const QFileInfo file(path);
        const QFileInfo folder(file.absolutePath());
        const bool readOnly =
            (file.exists() && (!file.isWritable()
                               || !(file.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther))))
            || (folder.exists() && !folder.isWritable());
        const QString name = readOnly ? tr("%1 (read-only)").arg(file.fileName()) : file.fileName();
        return name + QStringLiteral("[*] - ") + product;
    }
    const ArchiveProject* project = m_application->project();
    if (project && project->databaseId() != Archive::NO_DATABASE)
        return tr("Unsaved") + QStringLiteral("[*] - ") + product;
    return product;
}

void ZelvoGui::updateTitle()
{
    setWindowTitle(windowTitle());
}

void ZelvoGui::retranslateUi()
{
    // Through the menu's action, so that its reason when off is said under the new title.
    if (m_openRecentMenu)
        setActionTextAndToolTip(m_openRecentMenu->menuAction(), tr("Open Recent"), QString());
    if (QAction* menu = mainMenuAction())
        setActionTextAndToolTip(menu, tr("Main menu"), tr("File management and project preferences"));
    updateDownloadProjectTexts();
    setActionTextAndToolTip(m_saveForControllerAction,
                            tr("Save Project for %1...").arg(QString::fromLatin1(CONTROLLER_PRODUCT_NAME)), QString());
    if (m_styleHelperAction)
        setActionTextAndToolTip(m_styleHelperAction, tr("Style Helper"), tr("Show every styled widget"));
    setActionTextAndToolTip(m_canvasFilterAction, tr("Filter..."),
                            tr("Select which item types to display on the canvas"));
    if (m_addAction)
        setActionTextAndToolTip(m_addAction, tr("Add..."), tr("Add new items to the project"));
    if (auto* placeholder = qobject_cast<PanePlaceholder*>(m_planView)) {
        placeholder->setTitle(tr("Canvas"));
    }
    updateThemeActionText();
    updateTitle();
}

void ZelvoGui::updateStyle()
{
    if (m_backdrop) {
        // The application palette: a theme change reaches this window's own palette only
        // through a posted event, after the style change that runs this.
        QPalette palette = m_backdrop->palette();
        palette.setColor(QPalette::All, QPalette::Window, QApplication::palette(this).color(QPalette::Base));
        m_backdrop->setPalette(palette);
    }
    if (m_themeToggleAction)
        m_themeToggleAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("toggle_theme")));
    // The theme's own drawings: the resource scheme now resolves to the other theme's files.
    if (m_canvasFilterAction)
        m_canvasFilterAction->updateIcon();
    if (ZelvoPopoverWidgetDelegate*& delegate = installedPopoverDelegate(); !delegate) {
        delegate = new ZelvoPopoverWidgetDelegate;
        Popover::setWidgetDelegate(delegate);
    } else {
        delegate->loadCloseIcon();
    }
    if (m_addAction)
        m_addAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("add")));
    if (QAction* menu = mainMenuAction())
        menu->setIcon(ZelvoAppTheme::icon(QStringLiteral("hamburger_menu")));
    updateThemeActionText();
}

void ZelvoGui::updateThemeActionText()
{
    ZelvoPreferences* preferences = m_services ? m_services->workspaceServices().preferences() : nullptr;
    const bool dark = !preferences || preferences->value(ZelvoPreferences::Theme).toString() == QLatin1String("dark");
    setActionTextAndToolTip(m_themeToggleAction, dark ? tr("Switch to Light Theme") : tr("Switch to Dark Theme"), QString());
}

void ZelvoGui::toggleTheme()
{
    ZelvoPreferences* preferences = m_services ? m_services->workspaceServices().preferences() : nullptr;
    if (!preferences)
        return;
    const bool dark = preferences->value(ZelvoPreferences::Theme).toString() == QLatin1String("dark");
    preferences->setValue(ZelvoPreferences::Theme, dark ? QStringLiteral("light") : QStringLiteral("dark"));
}

// --- Events -------------------------------------------------------------------------------------

bool ZelvoGui::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        updateStyle();
        updateMinimumSize();
        return true;
    }
    // Another screen has another room, and perhaps another scale.
    if (event->type() == QEvent::ScreenChangeInternal)
        updateMinimumSize();
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        fitFrameIntoScreen();
    return TranslatableWidget<QWidget>::event(event);
}

void ZelvoGui::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the innermost editor mode, one level a press, and goes no further.
    if (event->key() == Qt::Key_Escape && m_services && m_services->editingContext().stateMachine()) {
        m_services->editingContext().stateMachine()->postExitCurrentMode();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZelvoGui::closeEvent(QCloseEvent* event)
{
    if (m_application && !m_application->canCloseProject()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void ZelvoGui::hideEvent(QHideEvent* event)
{
    storeGeometry();
    QWidget::hideEvent(event);
}

void ZelvoGui::storeGeometry()
{
    if (!m_built)
        return;
    SplitterGeometryManager::instance().saveGeometry();
    VersionedSettings::saveWindowGeometry(VersionedSettings::instance(), this, QString::fromLatin1(GEOMETRY_NAME));
    if (!m_lastProjectTab.isEmpty())
        VersionedSettings::instance().setValue(QString::fromLatin1(CONTEXT_TAB_KEY), m_lastProjectTab);
    for (const auto& [name, id] : SIDE_PANE_NAMES) {
        if (id == m_paneShownLast)
            VersionedSettings::instance().setValue(QString::fromLatin1(SIDE_PANE_KEY), QString::fromLatin1(name));
    }
    // The store lives as long as the process and writes itself out only from the event
    // loop, which may already have ended.
    VersionedSettings::instance().settings().sync();
}

std::vector<std::pair<QString, QWidget*>> ZelvoGui::namedContextTabs() const
{
    SelectionContextWidget* tabs = m_contextPane ? m_contextPane->selectionContext() : nullptr;
    if (!tabs)
        return {};
    return {{QStringLiteral("Home"), tabs->homePage()},
            {QStringLiteral("Patch"), tabs->patchPage()},
            {QStringLiteral("Control"), tabs->controlPage()},
            {QStringLiteral("Network"), tabs->networkPage()}};
}

QString ZelvoGui::contextTabName() const
{
    const QWidget* current = m_contextPane ? m_contextPane->selectionContext()->tabWidget()->currentWidget() : nullptr;
    for (const auto& [name, page] : namedContextTabs()) {
        if (page == current)
            return name;
    }
    return QString();
}

QWidget* ZelvoGui::contextTabOfName(const QString& name) const
{
    for (const auto& [tabName, page] : namedContextTabs()) {
        if (name == tabName)
            return page;
    }
    return nullptr;
}
