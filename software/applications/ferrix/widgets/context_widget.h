#pragma once

#include <functional>

#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties/network_context_widget.h"

class ArchiveObjectEvent;
class IdChangeSet;
class NetworkContextWidget;
class PatchWidget;
class QAction;
class QMenu;
class QStackedWidget;
class ServiceBundles;
class ZelvoContextManager;
class ZelvoSelectionManager;
class ZelvoTabWidget;
enum class ZelvoContext : uint8_t;
namespace PageScrolling {
class CappedScroller;
}

// The Home, Patch, Control and Network tabs below the canvas, whose tool bar carries the
// simulation and upload tools. The selected tab and the application's context follow each
// other: choosing a tab sets the context, a context set elsewhere raises its tab.
//
// The tabs read every bundle; the menus of the network list and of the channel grid are
// handed in (the main window hands over the engine's). Once made, it follows only the
// context and the selection.
class SelectionContextWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // The channel grid builds its own menu and runs it the way every context menu runs
    // (which tests answer without blocking); the Network tab opens the menus of the
    // selected devices and of the controller, as the canvas does.
    explicit SelectionContextWidget(const ServiceBundles& bundles, QWidget* parent = nullptr);
    ~SelectionContextWidget() override;

    void onTabChanged();
    void onContextChanged();
    void selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    // Objects a command has just created: the Network tab shows a new device.
    void objectCreated(const ArchiveObjectEvent& event);
    void projectClosed();
    // Shows the Patch tab's page once, unseen (see PageScrolling::showOnceUnseen): the
    // first selection of fixtures turns to it. Only while another tab shows.
    bool preparePatchPage();
    void retranslateUi() override;

    ZelvoTabWidget* tabWidget() const { return m_tabs; }
    QWidget* homePage() const { return m_home; }
    QWidget* patchPage() const { return m_patch; }
    PatchWidget* patchWidget() const { return m_patchWidget; }
    QWidget* controlPage() const { return m_control; }
    QWidget* networkPage() const { return m_network; }
    NetworkContextWidget* networkContext() const { return m_networkContext; }
    // Shown only while the project is simulated.
    QAction* clockSeparator() const { return m_clockSeparator; }
    QAction* clockAction() const { return m_clockAction; }

    // The tab that shows the context; null for an unknown value.
    QWidget* pageOfContext(ZelvoContext context) const;

private:
    ZelvoContextManager* m_contextManager;
    ZelvoSelectionManager* m_selectionManager;
    ZelvoTabWidget* m_tabs;
    QWidget* m_home = nullptr;
    QWidget* m_patch = nullptr;
    QWidget* m_control = nullptr;
    QWidget* m_network = nullptr;
    NetworkContextWidget* m_networkContext = nullptr;
    PatchWidget* m_patchWidget = nullptr;
    QAction* m_clockSeparator = nullptr;
    QAction* m_clockAction = nullptr;
};

// The strip below the canvas row: the selection context in ordinary work and while an
// array is painted (its tabs and play controls stay), the context tools of the
// effect-order and scene editors while they are active, nothing while a space's fixture
// sampler is painted.
//
// Only the page it shows counts for its size. Its natural height is what that page needs up
// to a limit that the window sets (a share of its height): on a low window (a high scale) a
// taller page scrolls inside the strip rather than taking the plan's room. While the window
// frees its height (the user drags it), its least height is that of the page's parts that
// stay, the tabs and play controls of the selection context: the user can give the plan all
// the rest.
class ContextWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ContextWidget(const ServiceBundles& bundles, QWidget* parent = nullptr);
    ~ContextWidget() override;

    // The most of its page's height that the strip asks for as its natural height.
    void setLeastHeightLimit(int height);
    // Free, its least height is that of its tabs and play controls; otherwise its natural
    // height.
    void setHeightFree(bool free);
    int naturalHeight() const;

    // Raises the tab of the current context (after a project has opened).
    void showContextTab();
    void projectClosed();
    void selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    // Objects a command has just created, for the selection context.
    void objectCreated(const ArchiveObjectEvent& event);

    QStackedWidget* stack() const { return m_stack; }
    QWidget* emptyPage() const { return m_empty; }
    SelectionContextWidget* selectionContext() const { return m_selectionContext; }
    QWidget* fixtureOrderContext() const { return m_fixtureOrderContext; }
    QWidget* sceneEditorContext() const { return m_sceneEditorContext; }

private:
    QWidget* m_fixtureOrderContext;
    QWidget* m_sceneEditorContext;
    SelectionContextWidget* m_selectionContext;
    QWidget* m_empty;
    QStackedWidget* m_stack;
    PageScrolling::CappedScroller* m_scroller;
};
