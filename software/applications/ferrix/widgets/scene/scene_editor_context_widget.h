#pragma once

#include <memory>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class EditableFixtureSelector;
class EditingContext;
class QAction;
class QStackedWidget;
class QToolBar;
class QWidgetAction;
class SceneEditor;
class SimulationServices;
class SpaceGroupCache;
class SpaceMetaData;
class StaticSceneContextWidget;
class TimelineContextWidget;
class TimelineElementPainter;

// The context pane under the canvas while a scene is open in the scene editor: a tool bar
// over the editor of the open scene's kind, the card row for static and dynamic scenes or
// the timeline for timeline scenes, and nothing for any other scene or none. It holds no
// scene data of its own: it follows the scene editor's current scene.
class SceneEditorContextWidget : public QWidget
{
    Q_OBJECT

public:
    enum Page
    {
        EmptyPage = 0,
        StaticScenePage = 1,
        TimelinePage = 2,
    };

    // What the timeline reads, and the card row's fixture selector, which the card row
    // keeps; nothing else is owned.
    SceneEditorContextWidget(const EditingContext& editing, const SimulationServices& simulation, SpaceMetaData* spaces,
                             SpaceGroupCache* spaceGroups, std::unique_ptr<EditableFixtureSelector> cardSelector,
                             QWidget* parent = nullptr);

    // The transport of the simulation (play, pause, jump back, jump forward, stop, in that
    // order) and the live-output switch, which the tool bar offers beside the scene's own
    // tools; the actions stay their owners'. Taken from the next scene change on; a null
    // switch keeps the one given before.
    void setPlaybackActions(const QList<QAction*>& simulation, QAction* liveOutput);
    // The live-output switch alone, for an owner that has no transport to give.
    void setLiveOutputAction(QAction* liveOutput);
    // The card row back to its left end, as the pane is reset.
    void resetScroll();

    QToolBar* toolBar() const { return m_toolBar; }
    QStackedWidget* pages() const { return m_pages; }
    StaticSceneContextWidget* staticScenePage() const { return m_static; }
    TimelineContextWidget* timelinePage() const { return m_timeline; }

private:
    void showPage(int page);
    void updateForScene();
    void addLiveOutput();

    SceneEditor* m_sceneEditor;
    TimelineElementPainter* m_elementPainter;
    QToolBar* m_toolBar;
    QStackedWidget* m_pages;
    QWidget* m_empty;
    StaticSceneContextWidget* m_static;
    TimelineContextWidget* m_timeline;
    QAction* m_transportSeparator;
    QAction* m_editingSeparator;
    QWidgetAction* m_spacer;
    QList<QPointer<QAction>> m_simulation;
    QPointer<QAction> m_liveOutput;
};
