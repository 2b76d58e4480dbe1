/*
 * Shows the editor page that fits the current scene's type and refills the tool bar above it to
 * match. The constructor builds the pages, separators and spacer once; after that
 * currentSceneChanged drives updateForScene(), which reads the type, switches the page through
 * showPage() and adds the actions in display order. The playback and live-output actions are held
 * as guarded pointers and read during that refill, so calling a setter changes nothing on screen
 * until the scene changes.
 */
#include "widgets/scene/scene_editor_context_widget.h"

#include <utility>

#include <QtGui/QAction>
#include <QtWidgets/QWidgetAction>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "appengine/editable_fixture_selector.h"
#include "appengine/scene_editor.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/simulation_services.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "scenes/scene.h"
#include "widgets/scene/timeline/static_scene_context_widget.h"
#include "widgets/scene/timeline/timeline_context_widget.h"

SceneEditorContextWidget::SceneEditorContextWidget(const EditingContext& editing, const SimulationServices& simulation,
                                                   SpaceMetaData* spaces, SpaceGroupCache* spaceGroups,
                                                   std::unique_ptr<EditableFixtureSelector> cardSelector,
                                                   QWidget* parent)
    : QWidget(parent), m_sceneEditor(editing.sceneEditor()), m_elementPainter(simulation.timelineElementPainter())
{
    setObjectName(QStringLiteral("sceneEditorContextWidget"));
    m_toolBar = new QToolBar(this);
    m_pages = new QStackedWidget(this);
    m_empty = new QWidget(m_pages);
    m_static = new StaticSceneContextWidget(*m_sceneEditor, std::move(cardSelector), m_pages);
    m_timeline = new TimelineContextWidget(editing, simulation, spaces, spaceGroups, m_pages);
    // The order must match enum Page, whose values showPage() uses as stack indexes: empty 0,
    // static 1, timeline 2.
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_static);
    m_pages->addWidget(m_timeline);
    // Made once and put back at every change: a tool bar keeps what clear() takes off it.
    m_transportSeparator = new QAction(this);
    m_transportSeparator->setSeparator(true);
    m_editingSeparator = new QAction(this);
    m_editingSeparator->setSeparator(true);
    // Made without a parent because setDefaultWidget() hands it to the widget action, which then
    // owns it.
    auto* spacer = new QWidget();
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_spacer = new QWidgetAction(this);
    m_spacer->setDefaultWidget(spacer);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_pages, 1);

    if (SceneEditor* editor = m_sceneEditor)
        connect(editor, &SceneEditor::currentSceneChanged, this, &SceneEditorContextWidget::updateForScene);
    // The signal tells of changes only, so a scene that is already current is shown by this first
    // call.
    updateForScene();
}

void SceneEditorContextWidget::setPlaybackActions(const QList<QAction*>& simulation, QAction* liveOutput)
{
    // The new list replaces the old one. An action its owner deletes later turns null in the list,
    // and updateForScene() skips it.
    m_simulation.clear();
    for (QAction* action : simulation)
        m_simulation.append(action);
    // The owner of the transport may have no switch to give; the one set alone stays.
    if (liveOutput)
        m_liveOutput = liveOutput;
}

void SceneEditorContextWidget::setLiveOutputAction(QAction* liveOutput)
{
    // Null is taken here, unlike in setPlaybackActions(): the next refill then shows no switch.
    m_liveOutput = liveOutput;
}

void SceneEditorContextWidget::resetScroll()
{
    m_static->resetView();
}

void SceneEditorContextWidget::addLiveOutput()
{
    if (m_liveOutput)
        m_toolBar->addAction(m_liveOutput);
}

void SceneEditorContextWidget::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    // Only the shown page claims room: the pane under the canvas is no taller than the
    // open scene's editor needs, and no timeline makes it tall while a card row shows.
    for (int i = 0; i < m_pages->count(); ++i) {
        // The stack's size hint is the largest over its pages, and an Ignored page counts as zero
        // in it. With page 1 shown, pages 0 and 2 are Ignored and page 1 alone sets the size.
        const QSizePolicy::Policy policy = i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_pages->widget(i)->setSizePolicy(policy, policy);
    }
}

void SceneEditorContextWidget::updateForScene()
{
    SceneEditor* editor = m_sceneEditor;
    const uint8_t type = editor ? editor->currentSceneType() : SceneEditor::NO_SCENE_TYPE;
    // Takes the actions off without deleting them. It runs before the switch, so the default
    // branch leaves the bar empty.
    m_toolBar->clear();
    switch (type) {
    case Scene::Static:
    case Scene::Dynamic:
        showPage(StaticScenePage);
        addLiveOutput();
        break;
    case Scene::Timeline: {
        showPage(TimelinePage);
        m_timeline->setFocus(Qt::OtherFocusReason);
        for (const QPointer<QAction>& action : m_simulation)
            if (action)
                m_toolBar->addAction(action);
        m_toolBar->addAction(m_transportSeparator);
        addLiveOutput();
        m_toolBar->addAction(m_editingSeparator);
        ZelvoTimelineElEditor* elements = editor->elementEditor();
        if (elements)
            m_toolBar->addAction(elements->snapAction());
        // The expanding spacer pushes what is added after it, the painter's add action and the
        // delete action, to the far end of the bar.
        m_toolBar->addAction(m_spacer);
        if (TimelineElementPainter* painter = m_elementPainter)
            m_toolBar->addAction(painter->addAction());
        if (elements)
            m_toolBar->addAction(elements->deleteAction());
        break;
    }
    default:
        showPage(EmptyPage);
        break;
    }
}
