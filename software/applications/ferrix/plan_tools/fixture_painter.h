#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtGui/QRgb>

#include "appengine/services/editing_context.h"
#include "appengine/zelvo_state.h"
#include "archive/array_change.h"
#include "output/fixture_model_key.h"

class Fixture;
class FixtureInstance;
class FixtureModel;
class FixturePainter;
class GeometryCache;
class ItemUnderMouse;
class PatchModel;
class PlanFixture;
class PlanScene;
class QGraphicsItem;
class QMimeData;
class ZelvoContextManager;
class ZelvoPlanItemProvider;
class ZelvoSelectionManager;
class ZelvoStateMachine;

// What one fixture gesture means: which space a pointer position targets, which fixture
// instance it hovers, what the ghost previews show, what the mode's texts say and which
// undo command a drop pushes. The painter holds at most one.
//
// GUI thread only.
class FixturePainterPolicy
{
public:
    FixturePainterPolicy(const EditingContext& editing, ZelvoStateText& text, const FixturePainter& painter);
    virtual ~FixturePainterPolicy();

    FixturePainterPolicy(const FixturePainterPolicy&) = delete;
    FixturePainterPolicy& operator=(const FixturePainterPolicy&) = delete;

    // Recomputes the drop mode from the hovered instance and the target space.
    virtual void updateMode() = 0;
    // 0 ignore, 1 copy, 2 move.
    virtual int dropAction() const = 0;
    virtual void drop(const QPointF& position) = 0;
    // Leaves the mode, by an event to the state machine.
    virtual void cancel() = 0;
    virtual const FixtureModelKey* fixtureModelKey() const = 0;
    virtual const std::vector<int32_t>* fixtureIds() const = 0;
    // Whether the carried fixtures may be patched to a universe of that address kind.
    virtual bool canPatchTo(uint16_t kind) const;
    virtual void createPreviews() = 0;
    // Enters the matching mode.
    virtual void activated() = 0;
    virtual void updateTexts() = 0;
    // The space whose colour the previews take; -1 to follow the target space.
    virtual int32_t fixedSpace() const;
    // The position to use for the pointer position; sets the hovered instance, the target
    // space and whether the previews are inside the scene.
    virtual QPointF track(const QPointF& position, Qt::KeyboardModifiers modifiers) = 0;
    virtual bool canReplace(int32_t instanceId) const;
    virtual bool endsOnFixtureModelChange(const Archive::ArrayChange<FixtureModel>& change) const;
    virtual bool endsOnInstanceChange(const Archive::ArrayChange<FixtureInstance>& change) const;
    virtual bool endsOnFixtureChange(const Archive::ArrayChange<Fixture>& change) const;
    virtual void insideSceneChanged(bool inside);

    // createPreviews, colourPreviews, activated.
    void activate();
    void setInsideScene(bool inside);

    const QPointF& trackedPosition() const { return m_trackedPosition; }
    void setTrackedPosition(const QPointF& position) { m_trackedPosition = position; }
    // Every preview at the tracked position plus its offset.
    void placePreviews();
    bool isPreview(const QGraphicsItem* item) const;
    size_t previewCount() const { return m_previews.size(); }
    PlanFixture* preview(size_t index) const { return m_previews.at(index).item; }
    QPointF previewOffset(size_t index) const { return m_previews.at(index).offset; }
    int32_t hoveredInstance() const { return m_hoveredInstance; }
    int32_t targetSpace() const { return m_targetSpace; }

    // The patch rule for one fixture type: a DALI type only to DALI universes, a kVessa
    // type only to kVessa Quibbet universes, any other type to any other kind.
    static bool modelFitsKind(const FixtureModel* model, uint16_t kind);
    // Every fixture's type fits the kind (an empty list does).
    static bool fixturesFitKind(const std::vector<int32_t>& fixtureIds, uint16_t kind);
    // The project's fixture type of a fixture, or of a key; null when there is none.
    static const FixtureModel* modelOfFixture(int32_t fixtureId);
    static const FixtureModel* modelOfKey(FixtureModelKey key);

protected:
    const EditingContext& editing() const { return m_editing; }
    ZelvoStateText& text() const { return m_text; }
    const FixturePainter& painter() const { return m_painter; }
    PlanScene* scene() const;
    ZelvoPlanItemProvider* items() const;

    PlanFixture* addPreview();
    void setPreviewOffset(PlanFixture* preview, const QPointF& offset);
    void setPreviewModel(PlanFixture* preview, FixtureModelKey key);
    void applyInstanceLook(PlanFixture* preview, const FixtureInstance& instance);
    void colourPreviews();
    void setHoveredInstance(int32_t instanceId);
    void setTargetSpace(int32_t spaceId);
    // The fixture instance under the position as the target: its item's origin.
    std::optional<QPointF> snapToInstance(const QPointF& position);
    // Pushes the reassignment of the instance to the fixture; true when accepted.
    bool reassign(int32_t instanceId, int32_t fixtureId);

    // The position on the canvas grid, unchanged while Shift is held.
    QPointF snapPoint(const QPointF& position, Qt::KeyboardModifiers modifiers) const;
    bool isInsideScene(const QPointF& position) const;
    // Whether the position lies in the shape of the space's canvas item.
    bool isInSpaceItem(const QPointF& position, int32_t spaceId) const;
    // The position located in the space, rounded to whole units (halves away from zero),
    // as the one position the creating commands take.
    std::vector<QPoint> locatedPosition(const QPointF& position, int32_t spaceId) const;
    // The space of an instance; -1 when there is no such instance.
    static int32_t spaceOfInstance(int32_t instanceId);
    static int32_t fixtureOfInstance(int32_t instanceId);
    static QRgb spaceColour(int32_t spaceId);

private:
    struct Preview
    {
        PlanFixture* item;
        QPointF offset;
        // The scene the item was added to: when it went first, it took the item with it.
        QPointer<QObject> scene;
        bool added;
    };

    EditingContext m_editing;
    ZelvoStateText& m_text;
    const FixturePainter& m_painter;
    QPointF m_trackedPosition;
    std::vector<Preview> m_previews;
    int32_t m_hoveredInstance = -1;
    int32_t m_targetSpace = -1;
};

// The one tool through which fixtures are put on the canvas, moved, copied, re-typed,
// cloned and dragged onto the patch. Starting a gesture installs the matching policy;
// the canvas forwards its pointer and drag events here, and the policy turns them into
// previews, texts and one undo command. The application engine owns one painter.
//
// GUI thread only.
class FixturePainter : public QObject
{
    Q_OBJECT

public:
    // Runs a drag of the data (taken over) from the source with the allowed and the
    // default action; true when the drag lasted half a second or more.
    using DragRunner = std::function<bool(QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction,
                                          QObject* source)>;

    // What the painter works through. The editing context is made after the painter: the
    // getter is asked only when a gesture starts, for its policy.
    struct Members
    {
        ZelvoStateMachine* stateMachine = nullptr;
        ZelvoContextManager* contextManager = nullptr;
        ZelvoSelectionManager* selectionManager = nullptr;
        ItemUnderMouse* itemUnderMouse = nullptr;
        GeometryCache* geometryCache = nullptr;
        PatchModel* patchModel = nullptr;
        std::function<const EditingContext&()> editing;
    };

    explicit FixturePainter(Members members, QObject* parent = nullptr);
    ~FixturePainter() override;

    FixturePainter(const FixturePainter&) = delete;
    FixturePainter& operator=(const FixturePainter&) = delete;

    const ZelvoStateText& stateText() const { return m_stateText; }
    // What the policies read of the plan.
    GeometryCache* geometryCache() const { return m.geometryCache; }
    ItemUnderMouse* itemUnderMouse() const { return m.itemUnderMouse; }
    FixturePainterPolicy* policy() const { return m_policy.get(); }

    // The canvas the previews are drawn on and whose items the policies hit-test; either
    // may be null while there is no canvas.
    void setCanvas(PlanScene* scene, ZelvoPlanItemProvider* items);
    PlanScene* scene() const;
    ZelvoPlanItemProvider* itemProvider() const { return m_items; }
    // Replaces the modal drag (tests drive the drop events themselves); empty restores it.
    void setDragRunner(DragRunner runner);

    // --- Starting ------------------------------------------------------------------------
    void startFromLibrary(FixtureModelKey key, bool dragging);
    void startFromPatch(int32_t fixtureId);
    void startClone(int32_t instanceId);
    void dragFromLibrary(FixtureModelKey key, QObject* source);
    void dragFixture(int32_t fixtureId, QObject* source);
    void dragFromBrowser(QObject* source);
    void dragFromCanvas(const QPointF& origin, QObject* source);
    void dragFromPatch(int32_t recordKey, int32_t passThrough, QObject* source);

    // Ends the gesture: the policy's cancel, then it goes.
    void finish();

    // --- What the canvas forwards ----------------------------------------------------------
    void moveTo(const QPointF& position, Qt::KeyboardModifiers modifiers);
    void setInsideScene(bool inside);
    // At the tracked position, whatever position the event carries.
    void drop();
    int dropAction() const;
    const FixtureModelKey* fixtureModelKey() const;
    const std::vector<int32_t>* fixtureIds() const;
    bool canPatchTo(uint16_t kind) const;
    std::optional<QPointF> trackedPosition() const;
    bool isPreviewItem(const QGraphicsItem* item) const;

    // --- What the engine forwards ----------------------------------------------------------
    void onFixturesChanged(const Archive::ArrayChange<Fixture>& change);
    void onFixtureInstancesChanged(const Archive::ArrayChange<FixtureInstance>& change);
    void onFixtureModelsChanged(const Archive::ArrayChange<FixtureModel>& change);
    void retranslate();

signals:
    void policyChanged();

private:
    void install(std::unique_ptr<FixturePainterPolicy> policy);
    // The drag, then, when a policy is still there and the drag asks it, its end.
    void runDrag(QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction, QObject* source,
                 bool endOnlyAfterLongDrag);
    void endPolicy();

    Members m;
    std::unique_ptr<FixturePainterPolicy> m_policy;
    ZelvoStateText m_stateText;
    QPointer<PlanScene> m_scene;
    ZelvoPlanItemProvider* m_items = nullptr;
    DragRunner m_dragRunner;
};
