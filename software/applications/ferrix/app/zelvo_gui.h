#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "appengine/main_window_host.h"
#include "archive/archive_ids.h"
#include "stream/bitvector.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class ArchiveObjectEvent;
class ContextWidget;
class IdChangeSet;
class LandingWidget;
class PainterWidget;
class PatchWidget;
class Browser;
class PanePlaceholder;
class ZelvoPlanView;
class PlanItemVisibilityMaskAction;
class PopoverWidgetAction;
class PropertiesWidget;
class ProgressHandler;
class ZelvoProgressOverlayWidget;
class QAbstractState;
class QAction;
class QMenu;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class RecentFileMenu;
class StateToolBar;
class WalkthroughOverlay;
class ZelvoApp;
class ServiceBundles;
class ZelvoPopoverWidgetDelegate;

// The application's one top-level window. It shows a landing page while no project is
// open and the project page (canvas, browser, properties and context panes) while one is.
// It owns the main menu, the canvas tool bar and a few actions of its own, keeps its
// title, geometry and splitter sizes, and hands selection and object events from the
// engine to its panes. Made empty by the engine, filled once by buildContent at launch with
// the landing page; the project page follows once the landing page has painted, or when
// one of its parts is first asked for.
class ZelvoGui : public TranslatableWidget<QWidget>, public MainWindowHost
{
    Q_OBJECT

public:
    // The versioned-settings name of the window's geometry and the keys of its splitters.
    static constexpr const char* GEOMETRY_NAME = "ZelvoGui";
    static constexpr const char* BROWSER_SPLITTER_KEY = "Geometry/BrowserSplitterWidth";
    static constexpr const char* CONTEXT_SPLITTER_KEY = "Geometry/ContextTabSplitterHeight";
    // The width of the Patch tab's universe list, kept once the user has dragged it.
    static constexpr const char* PATCH_SPLITTER_KEY = "Geometry/PatchUniverseListWidth";
    // The width of the timeline editor's track names, kept once the user has dragged it.
    static constexpr const char* TIMELINE_SPLITTER_KEY = "Geometry/TimelineTrackNameWidth";
    // The bottom panel's tab shown at the end of the last run with a project open: "Home",
    // "Patch", "Control" or "Network".
    static constexpr const char* CONTEXT_TAB_KEY = "Geometry/ContextTab";
    // The side pane the user showed last, the last to make way where the window has room
    // for the plan beside one only: "Browser" or "Properties".
    static constexpr const char* SIDE_PANE_KEY = "Geometry/SidePaneShownLast";

    // Without services (tests of the window alone) the canvas is a placeholder and the
    // actions that open helpers are not made.
    ZelvoGui(ZelvoApp* application, const ServiceBundles* services);
    ~ZelvoGui() override;

    // The main window; null before it is made and after it is gone.
    static ZelvoGui* mainWindow() { return static_cast<ZelvoGui*>(hostWindow()); }

    void buildContent();
    QString windowTitle() const;

    void onProjectActivated();
    // At the end of an open, its progress gone: the project page laid out, the pages the
    // first selection of fixtures shows (the fixtures' properties, the Patch tab) made
    // ready unseen and the window painted, before the open returns; a key the
    // user presses at once then waits for none of it. Nothing while the window is hidden.
    void showOpenedProject();
    void onProjectDeactivated();
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onArchiveObjectEvent(const ArchiveObjectEvent& event);
    // The walkthrough overlay's verdict on an event before it is delivered.
    bool filterEvent(QObject* receiver, QEvent* event);
    // Disabled while a helper window is open.
    void setContentEnabled(bool enabled);
    // A handler whose reports drive the window's progress overlay.
    std::unique_ptr<ProgressHandler> createProgressHandler();
    // Off while a mode that paints or edits on the canvas runs.
    void setPaintingEnabled(bool enabled);
    void toggleTheme();
    void updateStyle();
    void retranslateUi() override;

    // --- Parts, for the engine and for tests ----------------------------------------------
    bool isLandingPageShown() const;
    QWidget* landingPage() const { return m_landingPage; }
    // The project page and its parts are made when first asked for (or once the landing
    // page has painted): null only before buildContent.
    QWidget* projectPage() const { return madeProjectPage()->m_projectPage; }
    QMenu* mainMenu() const { return m_mainMenu.get(); }
    RecentFileMenu* openRecentMenu() const { return m_openRecentMenu; }
    QToolBar* canvasToolBar() const { return madeProjectPage()->m_canvasToolBar; }
    QToolBar* landingToolBar() const { return m_landingToolBar; }
    QSplitter* browserSplitter() const { return madeProjectPage()->m_browserSplitter; }
    QSplitter* contextSplitter() const { return madeProjectPage()->m_contextSplitter; }
    QWidget* planView() const;
    QWidget* browser() const;
    QWidget* propertiesPane() const;
    QWidget* contextPane() const;
    PropertiesWidget* propertiesWidget() const { return madeProjectPage()->m_propertiesPane; }
    ContextWidget* contextWidget() const { return madeProjectPage()->m_contextPane; }
    QWidget* stateToolBar() const;
    StateToolBar* stateToolBarWidget() const { return madeProjectPage()->m_stateToolBar; }
    ZelvoProgressOverlayWidget* progressOverlay() const { return m_progressOverlay; }
    QAction* themeToggleAction() const { return m_themeToggleAction; }
    QAction* downloadProjectAction() const { return m_downloadProjectAction; }
    void setDownloadProjectRunner(std::function<void()> runner) override;
    void setPatchWidgetHook(std::function<void(PatchWidget&)> hook) override;
    QAction* saveForControllerAction() const { return m_saveForControllerAction; }
    // In developer mode only: opens the widget gallery; null otherwise.
    QAction* styleHelperAction() const { return m_styleHelperAction; }
    QAction* mainMenuAction() const;
    PopoverWidgetAction* addAction() const { return madeProjectPage()->m_addAction; }
    PlanItemVisibilityMaskAction* canvasFilterAction() const { return m_canvasFilterAction; }
    // The popover look installed for the whole application by the first window's style
    // update; null before it. It lives as long as the process, as popovers closed by a
    // window that goes may still be laid out once before they are deleted.
    static ZelvoPopoverWidgetDelegate* popoverDelegate();
    // The painter panel the Add button opens; kept aside by the window while it is closed.
    PainterWidget* painterWidget() const;
    WalkthroughOverlay* walkthroughOverlay() const { return m_walkthroughOverlay; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateDownloadProjectTexts();
    void createActions();
    void showPage(QWidget* page);
    // Follows the editor's modes: painting is off while a mode edits on the canvas.
    void connectStates();
    void createPainterWidget();
    // Makes the project page with its panes and tool bar once, after buildContent.
    void ensureProjectPage();
    // This window with its project page made, for the accessors of its parts.
    ZelvoGui* madeProjectPage() const;
    void createMainMenu();
    // The release notice, the help centre and, in developer mode, the widget gallery.
    QList<QAction*> guidanceActions() const;
    QToolButton* createMenuButton(QWidget* parent);
    void createToolBar();
    void updateThemeActionText();
    void updateTitle();
    void onPreferenceChanged(uint id, const QVariant& value);
    void applyPaneVisibility();
    // The pane a visibility preference shows or hides; null for other preferences.
    QWidget* paneOfPreference(uint id) const;
    void storeGeometry();
    // The bottom panel's tabs by the names they are kept under; the current tab's name, and
    // the tab of a kept name (null for a name of none).
    std::vector<std::pair<QString, QWidget*>> namedContextTabs() const;
    QString contextTabName() const;
    QWidget* contextTabOfName(const QString& name) const;
    // While the mode is active the panes show (their toggles on, as the user turns them on);
    // as it ends, those the user had off go again and the side panes share the room as they
    // did before.
    void showPanesWhileActive(QAbstractState* state, std::vector<uint> ids);
    // The side panes the user chose shown again, and as many made way, the one shown last
    // going last, as the window's room needs.
    void refitSidePanes(uint shownLast);
    // On a window narrower than the project page's least width the browser and then the
    // properties pane are hidden for room, their toggles showing them hidden while the
    // user's own choice stays stored; with room again (giveBack) they come back.
    void fitPanesToWidth(bool giveBack);
    // A pane shown or hidden changes the least widths of the widgets round it at once, not
    // at their next layout request, so that what is left is judged on what it now needs.
    void relayoutAround(QWidget* pane);
    // Judged once a pane's new least size has reached the layouts; with giveBack the panes
    // that made way come back where they now fit.
    void fitPanesSoon(bool giveBack = false);
    bool madeWay(uint id) const;
    // A pane that never makes way for room: one a running mode works in, or the one the
    // user showed last (with its toggle, also after it had made way). Where the window is too narrow for it
    // even alone beside the plan, the page scrolls sideways to it.
    bool isHeld(uint id) const;
    // The window is never narrower than the plan beside the properties pane, as far as its
    // screen has room.
    void updateMinimumSize();
    void fitFrameIntoScreen();
    // While an array is painted its settings show in the properties pane: the bottom panel
    // gives the pane the height they need from the page's top (down to its tabs and play
    // controls), and the page shows from its top.
    void showArraySettings();
    // The bottom panel's height is free (down to its tabs and play controls) while the user
    // holds the boundary or has dragged it, and while an array's settings need the room;
    // otherwise it is what its page needs.
    void updatePanelFreedom();
    // A pane hidden for room that the user shows with its toggle.
    void onPaneToggled(uint id, bool checked);
    // As a painter or an editor starts from the Select mode: the context (and with it the
    // browser's page and the bottom panel's tab) and the selection the user had.
    void noteBeforeMode();
    // Back in the Select mode with the project as the mode found it (Cancel, or nothing
    // made): that context and selection are given back. What a commit made stays selected.
    void giveBackBeforeMode();

    ZelvoApp* m_application;
    const ServiceBundles* m_services;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_landingPage = nullptr;
    QWidget* m_projectPage = nullptr;
    QWidget* m_backdrop = nullptr;
    ZelvoProgressOverlayWidget* m_progressOverlay = nullptr;
    QAction* m_themeToggleAction = nullptr;
    QAction* m_downloadProjectAction = nullptr;
    bool m_projectOpen = false;
    std::function<void()> m_downloadProjectRunner;
    std::function<void(PatchWidget&)> m_patchWidgetHook;
    QAction* m_saveForControllerAction = nullptr;
    QAction* m_styleHelperAction = nullptr;
    PlanItemVisibilityMaskAction* m_canvasFilterAction = nullptr;
    // The engine's visibility masks to the filter action: cut first when the window goes,
    // since the masks outlive it and may change while its parts are being deleted.
    QMetaObject::Connection m_canvasFilterFollowsMasks;
    PopoverWidgetAction* m_addAction = nullptr;
    std::unique_ptr<QMenu> m_mainMenu;
    RecentFileMenu* m_openRecentMenu = nullptr;
    QToolBar* m_landingToolBar = nullptr;
    QToolBar* m_canvasToolBar = nullptr;
    LandingWidget* m_landingWidget = nullptr;
    ContextWidget* m_contextPane = nullptr;
    StateToolBar* m_stateToolBar = nullptr;
    // The canvas view; a placeholder without an engine.
    QWidget* m_planView = nullptr;
    ZelvoPlanView* m_canvasView = nullptr;
    Browser* m_browser = nullptr;
    PropertiesWidget* m_propertiesPane = nullptr;
    QSplitter* m_browserSplitter = nullptr;
    QSplitter* m_contextSplitter = nullptr;
    // Owned; shown inside the Add popover, so not always our child. The pane stands on its
    // first page.
    QPointer<PainterWidget> m_painterWidget;
    WalkthroughOverlay* m_walkthroughOverlay = nullptr;
    QScrollArea* m_pagesScroller = nullptr;
    // The visibility preferences of the panes hidden for room, the last hidden last.
    std::vector<uint> m_panesMadeWay;
    // The visibility preference of the pane the user showed last; 0 for none.
    uint m_paneShownLast = 0;
    // The visibility preferences of the panes the running modes work in, one entry a mode.
    std::vector<uint> m_panesHeldByModes;
    // The side pane the user showed last, held in sight until hidden; 0 for none.
    uint m_paneHeldByUser = 0;
    bool m_fittingPanes = false;
    // The panes are being shown as the stored choices say, which holds none in sight.
    bool m_applyingPanes = false;
    // A pane was hidden since the fit was asked for: the fit gives room back.
    bool m_fitGivesBack = false;
    bool m_fitPending = false;
    bool m_panelSizePending = false;
    // The bottom panel is lower than the user has it while an array's settings need the room.
    bool m_panelMadeWayForArray = false;
    bool m_panelHeldByHand = false;
    // The first project of the run opens on the tab kept from the last run.
    bool m_keptContextTabShown = false;
    // The bottom panel's tab while a project was last open, by its kept name; empty before.
    QString m_lastProjectTab;
    // The first show fits the window's frame to the screen.
    bool m_frameFitted = false;
    struct BeforeMode
    {
        bool held = false;
        // Noted as the scene editor opened a scene.
        bool bySceneEditor = false;
        int context = 0;
        // The browser's page, which a context without a page of its own (Home) leaves alone.
        int browserPage = -1;
        std::map<int32_t, bitvector> selection;
        Archive::ObjectId activeSpace = Archive::INVALID_OBJECT;
        int historyIndex = -1;
    };
    BeforeMode m_beforeMode;
    bool m_built = false;
    // What setContentEnabled and setPaintingEnabled last said, for a project page made later.
    bool m_contentEnabled = true;
    bool m_paintingEnabled = true;
};
