#pragma once

#include <deque>
#include <map>

#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"
#include "widgets/top_level_tile_widget.h"

class FixtureOrderEditor;
class IdChangeSet;
class FixturePropertyWidget;
class FixtureSamplerPropertyWidget;
class QAbstractState;
class QToolBar;
class SemiScrollArea;
class TimelineElementPainter;
class WorkspaceServices;
class ZelvoContextManager;
class ZelvoPresetLibrary;

// The greyed text the properties panel shows while there is nothing to show.
class NoSelectionLabel : public TranslatableWidget<QLabel, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit NoSelectionLabel(QWidget* parent = nullptr);
    void retranslateUi() override;
};

// A page of the panel whose own content is not there yet: it holds the page's place, so
// that the modes and the selection still show "their" page, which is simply empty.
class EmptyPropertiesPage : public PropertiesView<QWidget>
{
public:
    explicit EmptyPropertiesPage(const QString& objectName, QWidget* parent = nullptr);
};

// One page with its tool bar (leading actions left, trailing actions right), its optional
// header and a vertical scroll area: a page taller than the pane scrolls inside it, and the
// window stays whole at any size.
class PropertiesContainerWidget : public QWidget
{
public:
    template <class Base>
    explicit PropertiesContainerWidget(PropertiesView<Base>* page, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        build(page, page->leadingActions(), page->trailingActions(), page->headerWidget());
    }

    QToolBar* toolBar() const { return m_toolBar; }
    SemiScrollArea* scrollArea() const { return m_scrollArea; }

private:
    void build(QWidget* page, const QList<QAction*>& leading, const QList<QAction*>& trailing, QWidget* header);

    QToolBar* m_toolBar = nullptr;
    SemiScrollArea* m_scrollArea = nullptr;
};

// The no-selection label and one container per page, with the pages that editing modes
// pushed over the page that was showing.
class PropertiesStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit PropertiesStackedWidget(QWidget* parent = nullptr);
    ~PropertiesStackedWidget() override;

    NoSelectionLabel* noSelectionLabel() const { return m_noSelectionLabel; }
    void addPage(QWidget* page, PropertiesContainerWidget* container);
    PropertiesContainerWidget* containerOf(QWidget* page) const;
    // The page whose container is current; null while the label is.
    QWidget* currentPage() const;
    size_t savedCount() const { return m_saved.size(); }

    // Forgets the saved pages and shows the page; an unknown page changes nothing.
    void showPage(QWidget* page);
    // Saves what is current, then shows the page if it is known.
    void pushPage(QWidget* page);
    // Back to the most recently saved widget, or to the label when none is saved.
    void popPage();

private:
    NoSelectionLabel* m_noSelectionLabel;
    std::map<QWidget*, PropertiesContainerWidget*> m_containers;
    std::deque<QWidget*> m_saved;
};

// The column right of the canvas that shows the properties page of what is selected in the
// current context, or the page of the editing mode that is active. Every page is made once
// and kept; only which one shows changes.
class PropertiesWidget : public TopLevelTileWidget
{
    Q_OBJECT

public:
    // The pages bind to the workspace's property models; the mode pages edit the fixtures'
    // effect order, the open scene with the preset templates, and the element painter's
    // choice.
    PropertiesWidget(const EditingContext& editing, const WorkspaceServices& workspace, FixtureOrderEditor* orderEditor,
                     ZelvoPresetLibrary& presets, TimelineElementPainter& elementPainter, QWidget* parent = nullptr);
    ~PropertiesWidget() override;

    // Shows the page of the current context's selection, unless a mode owns the panel. The
    // home context chooses none; it drops a page whose selection is gone.
    void updatePage();
    // The main window's word of a selection change: the page of the selection shows, from
    // its top when the selection is another one.
    void selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    // While the state is active the page shows over what showed before it.
    void followModeState(QAbstractState* state, QWidget* page);
    // Shows the fixtures' page once, unseen, with all its parts, so that the first selection
    // of fixtures does not pay for the page's first showing (polish, first resize, layout).
    // Only while the panel shows and the page does not; true once done (later calls do
    // nothing).
    bool prepareFixturePage();

    PropertiesStackedWidget* stack() const { return m_stack; }

    QWidget* arrayCreationPage() const { return m_arrayCreation; }
    QWidget* controllerPage() const { return m_controller; }
    QWidget* devicePage() const { return m_device; }
    QWidget* fixtureOrderPage() const { return m_fixtureOrder; }
    FixturePropertyWidget* fixturePage() const { return m_fixture; }
    FixtureSamplerPropertyWidget* fixtureSamplerPage() const { return m_fixtureSampler; }
    QWidget* groupPage() const { return m_group; }
    QWidget* mediaClipPage() const { return m_mediaClip; }
    QWidget* sceneEditorPage() const { return m_sceneEditor; }
    QWidget* scenePage() const { return m_scene; }
    QWidget* spacePage() const { return m_space; }
    QWidget* timelineElementPainterPage() const { return m_timelineElementPainter; }

    // The width that fits nine tool buttons in a page's tool bar.
    static int panelWidth(const QStyle* style);

protected:
    // Undo and Redo pressed in a field of the pane whose value is confirmed go to the
    // project's history; see the definition.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An editing mode's page owns the panel while the mode is active.
    bool modeOwnsPanel() const;
    // A field's value confirmed (Return, Tab or a click elsewhere): what was typed before
    // is no longer the field's own to undo.
    void onFieldCommitted();
    // A field of the pane that took the focus: its Undo and Redo are watched, and its
    // commits.
    void watchField(QWidget* field);

    template <class Page>
    Page* addPage(Page* page);

    EditingContext m_editing;
    ZelvoContextManager* m_contextManager;
    PropertiesStackedWidget* m_stack;
    QWidget* m_arrayCreation = nullptr;
    QWidget* m_controller = nullptr;
    QWidget* m_device = nullptr;
    QWidget* m_fixtureOrder = nullptr;
    FixturePropertyWidget* m_fixture = nullptr;
    FixtureSamplerPropertyWidget* m_fixtureSampler = nullptr;
    QWidget* m_group = nullptr;
    QWidget* m_mediaClip = nullptr;
    QWidget* m_sceneEditor = nullptr;
    QWidget* m_scene = nullptr;
    QWidget* m_space = nullptr;
    QWidget* m_timelineElementPainter = nullptr;
    bool m_fixturePagePrepared = false;
};
