#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QtCore/QPointF>

#include "appengine/plan/zelvo_plan_item_provider.h"
#include "appengine/services/editing_context.h"
#include "archive/array_change.h"
#include "canvas/canvas_helpers.h"
#include "canvas/plan_item_index.h"
#include "canvas/plan_item_stores.h"
#include "canvas/zelvo_plan_selection_handler.h"
#include "korvel_widgets/canvas/plan_scene.h"

class ArrayCreationTool;
class ArrayCreationToolPropertyModel;
class BackgroundElement;
class Fixture;
class FixtureInstance;
class FixtureOrderEditor;
class FixtureOrderItems;
class FixturePainter;
class FixtureSamplerEditor;
class IdChangeSet;
class ImageLayer;
class Layout;
class LayerCompositor;
class PlanFixtureLayer;
class PlanItemVisibilityMasks;
class QAction;
class ResourceManager;
class Scene;
class ScenePainter;
class SceneStateMonitor;
class Space;
class SpaceEditor;
class SpaceMetaData;
class SpacePainter;
class Station;
class StationPainter;
class WorkspaceServices;
class ZelvoContextManager;
class ZelvoLengthStrategy;
class ZelvoPreferences;

// The one graphics scene on which the project's plan is drawn and edited: one item per
// space, fixture instance, playable scene and station, kept in step with every committed
// change, the layout's size, colours, grid and background images, and the interaction
// modes that the editor states select. The application engine owns it for its whole life; a
// project fills it when it is activated and empties it when it goes.
//
// GUI thread only.
class ZelvoPlanScene : public PlanScene, public ZelvoPlanItemProvider
{
    Q_OBJECT

public:
    enum Mode : int
    {
        Idle = 0,
        FixturePainting = 128,
        FixturePressed = 129,
        FixtureDragging = 130,
        ArrayPainting = 131,
        ArrayEnding = 132,
        ScenePainting = 133,
        SpacePainterIdle = 134,
        SpacePainterPressed = 135,
        SpacePainting = 136,
        StationPainting = 137,
        FixtureSamplerEditing = 138,
        SpacePressed = 139,
        SpaceMoving = 140,
        HandleDragging = 141,
        VertexInsertHover = 142,
        ScenePressed = 143,
        SceneMoving = 144,
        StationPressed = 145,
        StationMoving = 146,
    };

    // What the canvas works through, and what its items read. Made after the canvas, and
    // reached through the getters only once it is built: the space painter, the workspace
    // services the array tool takes, the fixture properties' "Remove from canvas" action
    // and the simulation window a double click on a station opens.
    struct Members
    {
        EditingContext editing;
        // Shared by every item of the canvas.
        ZelvoPlanItemMembers items;
        ZelvoContextManager* contextManager = nullptr;
        FixtureOrderEditor* fixtureOrderEditor = nullptr;
        SceneStateMonitor* sceneStateMonitor = nullptr;
        SpaceMetaData* spaceMetaData = nullptr;
        ZelvoPreferences* preferences = nullptr;
        const ZelvoLengthStrategy* lengthStrategy = nullptr;
        PlanItemVisibilityMasks* planItemVisibilityMasks = nullptr;
        FixturePainter* fixturePainter = nullptr;
        ScenePainter* scenePainter = nullptr;
        StationPainter* stationPainter = nullptr;
        SpaceEditor* spaceEditor = nullptr;
        FixtureSamplerEditor* fixtureSamplerEditor = nullptr;
        // The one array model the array creation tool binds to; without it there is no tool.
        ArrayCreationToolPropertyModel* arrayCreationToolPropertyModel = nullptr;
        std::function<SpacePainter*()> spacePainter;
        std::function<const WorkspaceServices&()> workspace;
        std::function<QAction*()> removeFixturesFromCanvas;
        std::function<void(int32_t stationId)> openStation;
    };

    explicit ZelvoPlanScene(Members members, QObject* parent = nullptr);
    ~ZelvoPlanScene() override;

    // --- Project ----------------------------------------------------------------------
    void loadProject();
    void clear();

    // --- Committed changes ------------------------------------------------------------
    void onFixturesChanged(const Archive::ArrayChange<Fixture>& change);
    void onFixtureInstancesChanged(const Archive::ArrayChange<FixtureInstance>& change);
    void onLayoutChanged(const Archive::ArrayChange<Layout>& change);
    void onSpacesChanged(const Archive::ArrayChange<Space>& change);
    void onScenesChanged(const Archive::ArrayChange<Scene>& change);
    void onStationsChanged(const Archive::ArrayChange<Station>& change);
    void onBackgroundElementsChanged(const Archive::ArrayChange<BackgroundElement>& change);
    // After every change of a commit.
    void afterEdit();
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);

    // --- Layout and theme -------------------------------------------------------------
    void applyLayout(const Layout* oldLayout, const Layout& newLayout);
    void rebuildBackgroundLayers(const std::vector<uint32_t>& elementIds);
    void loadBackgroundLayer(ImageLayer& layer, const BackgroundElement& element, const ResourceManager* resources);
    void applyBackgroundColour();
    void applyGridColour();
    void updateTheme();
    void updateItemMask(Archive::ArrayId arrayId);

    // --- Tools ------------------------------------------------------------------------
    void refreshSpaces(const SpaceSet& spaces);
    void refreshItemsInSpaces(const SpaceSet& spaces);
    void fitItemInView(QGraphicsItem* item);
    void fitSpaceInView(int32_t spaceId);
    bool cancelInteraction();
    void updateCursor();
    void onCurrentSceneChanged();
    void onHoveredItemChanged();

    // --- ZelvoPlanItemProvider --------------------------------------------------------
    PlanFixture* fixtureItem(int32_t instanceId) const override;
    std::vector<PlanFixture*> fixtureItems(const bitvector& ids) const override;
    ZelvoPlanSceneItem* sceneItem(int32_t sceneId) const override;
    std::vector<ZelvoPlanSceneItem*> sceneItems(const bitvector& ids) const override;
    QGraphicsItem* spaceItem(int32_t spaceId) const override;
    std::vector<QGraphicsItem*> spaceItems(const bitvector& ids) const override;
    ZelvoPlanStationItem* stationItem(int32_t stationId) const override;
    std::vector<ZelvoPlanStationItem*> stationItems(const bitvector& ids) const override;
    std::vector<AbstractZelvoPlanItem*> query(const bitvector& spaces) const override;
    QGraphicsItem* itemAt(const QGraphicsSceneMouseEvent* event, int kinds) const override;
    QGraphicsItem* itemAt(const QPointF& canvasPosition, int kinds) const override;
    void itemsInRect(const QPointF& a, const QPointF& b, const ItemCallback& callback) const override;
    int32_t spaceItemAt(const QPointF& canvasPosition) const override;

    // The plan and whatever is placed on it, also beyond its outline, so that Fit shows
    // every fixture, scene and station whole.
    QRectF zoomToFitRect() const override;

    // --- Members for the tools and tests ------------------------------------------------
    ZelvoPlanSelectionHandler& selectionHandler() { return m_selectionHandler; }
    FixturePlanItemStore& fixtureStore() { return m_fixtureStore; }
    ScenePlanItemStore& sceneStore() { return m_sceneStore; }
    SpacePlanItemStore& spaceStore() { return m_spaceStore; }
    StationPlanItemStore& stationStore() { return m_stationStore; }
    FixtureOrderItems* fixtureOrderItems() const { return m_fixtureOrderItems.get(); }
    const std::map<uint32_t, std::shared_ptr<ImageLayer>>& backgroundLayers() const { return m_backgroundLayers; }
    uint32_t layoutBackgroundColour() const { return m_backgroundColour; }
    uint32_t layoutGridColour() const { return m_gridColour; }
    ZelvoPlanSpaceEditHandle* activeEditHandle() const { return m_activeEditHandle; }
    void setActiveEditHandle(ZelvoPlanSpaceEditHandle* handle) { m_activeEditHandle = handle; }
    // The tool that lays out fixture arrays while the array painter runs on this canvas;
    // null until the first array is started here.
    ArrayCreationTool* arrayCreationTool() const { return m_arrayTool.get(); }
    // What the canvas's items read; painters' previews and tests make their items with it too.
    const ZelvoPlanItemMembers& itemMembers() const { return m.items; }

    // The arrow keys' step in scene units: the grid spacing while the grid shows and Shift
    // is not held, else one unit of the project's length unit (an inch for feet and inches).
    double nudgeStep(Qt::KeyboardModifiers modifiers) const;
    // Moves the selected fixture instances, else scenes, else stations by the offset, as one
    // undo step; false when the Select state is not active or nothing of these is selected.
    bool nudgeSelection(const QPointF& offset);

    // The kind bit of a plan item; 0 for any other item.
    static int kindOf(const QGraphicsItem* item);
    // The items of the pickable kinds under the point, topmost first: what Qt's walk over
    // the scene finds there, through the canvas's grid of items.
    QList<QGraphicsItem*> pickableItemsAt(const QPointF& canvasPosition,
                                          const QTransform& viewTransform = QTransform()) const;
    // Told by the pickable items whenever they move, turn, restack, show, hide or go, and
    // by the canvas after each change of the project: the grid is made afresh when next asked.
    static void itemPlacementChanged(const QGraphicsItem* item);
    static bool changesPlacement(QGraphicsItem::GraphicsItemChange change);
    void invalidateItemIndex() { m_itemIndex.invalidate(); }

protected:
    void interactionModeChanged(int oldMode, int newMode) override;
    void mousePressed(QGraphicsSceneMouseEvent* event, int clickCount) override;
    bool event(QEvent* event) override;
    void mouseMoved(QGraphicsSceneMouseEvent* event) override;
    void mouseReleased(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void drawBackgroundAboveGrid(QPainter* painter, const QRectF& exposed) override;
    void drawForeground(QPainter* painter, const QRectF& exposed) override;
    bool nudge(const QPointF& offset) override { return nudgeSelection(offset); }
    double uniformStep(Qt::KeyboardModifiers modifiers) override { return nudgeStep(modifiers); }
    QPointF step(Qt::KeyboardModifiers modifiers) override;
    bool contextMenuRequested(QGraphicsSceneContextMenuEvent* event) override;
    void selectInRect(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers, int phase) override;
    void selectAll() override;

private:
    void leftButtonPressed(QGraphicsSceneMouseEvent* event, int clickCount);
    void idlePress(QGraphicsSceneMouseEvent* event);
    void tryAddSpaceVertex(QGraphicsSceneMouseEvent* event);
    bool hoverAddVertex(QGraphicsSceneMouseEvent* event);
    void hoverTracking(QGraphicsSceneMouseEvent* event);
    void flushMachine();
    // Posts the event (taken over) to the editor state machine and delivers it at once.
    void postToMachine(QEvent* event);
    void beginSceneMove(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    void beginStationMove(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    void followCopyModifier(const QKeyEvent* event);
    void fixtureDragMoved(QGraphicsSceneMouseEvent* event);
    void startArrayFromPainter();
    void fixtureDropMoved(QGraphicsSceneDragDropEvent* event);
    bool removeSelectedFixtures();
    static bool isDragging(const QGraphicsSceneMouseEvent* event);
    void wireEditorStates();
    void createSpaceTree(int32_t parentId, ZelvoPlanSpaceItem* parentItem);
    // Adds a fixture item, with the layer that paints the fixtures when it is not there yet.
    void addFixtureItem(ZelvoPlanFixtureItem* item);
    void updateSpaceItem(const Space& oldSpace, const Space& newSpace);
    bool isPreviewItem(const QGraphicsItem* item) const;
    QGraphicsItem* pick(const QList<QGraphicsItem*>& candidates, int kinds) const;
    void setMode(int mode) { setInteractionMode(mode); }
    SpacePainter* spacePainter() const { return m.spacePainter ? m.spacePainter() : nullptr; }

    // Before the stores, whose items read its item members until they go.
    Members m;
    // Before the stores: their items tell it when they go.
    mutable PlanItemIndex m_itemIndex{[](const QGraphicsItem* item) { return kindOf(item) != 0; }};
    ZelvoPlanSelectionHandler m_selectionHandler;
    FixturePlanItemStore m_fixtureStore;
    ScenePlanItemStore m_sceneStore;
    SpacePlanItemStore m_spaceStore;
    StationPlanItemStore m_stationStore;
    std::unique_ptr<FixtureOrderItems> m_fixtureOrderItems;
    std::unique_ptr<ArrayCreationTool> m_arrayTool;
    // In the scene while it holds fixtures, so that a cleared canvas holds no items.
    std::unique_ptr<PlanFixtureLayer> m_fixtureLayer;
    ZelvoPlanSceneItem* m_pressedSceneItem = nullptr;
    ZelvoPlanStationItem* m_pressedStationItem = nullptr;
    ZelvoPlanSpaceEditHandle* m_activeEditHandle = nullptr;
    uint32_t m_backgroundColour = 0;
    uint32_t m_gridColour = 0;
    std::shared_ptr<LayerCompositor> m_compositor;
    std::map<uint32_t, std::shared_ptr<ImageLayer>> m_backgroundLayers;
    int m_dragCursorShape = Qt::DragMoveCursor;
};
