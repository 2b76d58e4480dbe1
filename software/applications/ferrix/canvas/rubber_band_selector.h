#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

class QGraphicsItem;
class SceneEditor;
class ZelvoContextManager;
class ZelvoPlanItemProvider;
class ZelvoSelectionManager;
enum class ZelvoContext : uint8_t;

// What a rubber band selects: the array of its ids, what an item under the band
// contributes, and how a set of those ids is applied.
class RubberBandSelectionInterface
{
public:
    virtual ~RubberBandSelectionInterface() = default;
    virtual Archive::ArrayId arrayId() const = 0;
    virtual void collect(QGraphicsItem* item, const QRectF& sceneRect, bitvector& ids) const = 0;
    virtual void apply(ZelvoSelectionManager& selection, const bitvector& ids, unsigned flags) const = 0;
};

// Fixture instances: the band selects the instances of the fixture items it touches.
class FixtureInstanceSelectionInterface : public RubberBandSelectionInterface
{
public:
    Archive::ArrayId arrayId() const override { return 4; }
    void collect(QGraphicsItem* item, const QRectF& sceneRect, bitvector& ids) const override;
    void apply(ZelvoSelectionManager& selection, const bitvector& ids, unsigned flags) const override;
};

// While a look scene is edited: the cells the band touches of the fixtures in the scene's
// scope.
class StaticSceneFixtureSelectionInterface : public RubberBandSelectionInterface
{
public:
    explicit StaticSceneFixtureSelectionInterface(const SceneEditor* editor) : m_editor(editor) {}
    Archive::ArrayId arrayId() const override { return 3; }
    void collect(QGraphicsItem* item, const QRectF& sceneRect, bitvector& ids) const override;
    void apply(ZelvoSelectionManager& selection, const bitvector& ids, unsigned flags) const override;

private:
    const SceneEditor* m_editor;
};

// The state of one rubber-band gesture of one kind.
struct RubberBandContextData
{
    RubberBandContextData(ZelvoSelectionManager* selection, const RubberBandSelectionInterface* interface,
                          const ZelvoPlanItemProvider* provider);

    void reset();

    ZelvoSelectionManager* selectionManager;
    const RubberBandSelectionInterface* interface;
    size_t idCount;
    const ZelvoPlanItemProvider* itemProvider;
    bitvector idsInBand;
    std::optional<bitvector> initialSelection;
};

// Keeps the selection in step with the rubber band while it is dragged: without Ctrl the
// band replaces the selection with what it touches, with Ctrl it adds to the selection
// and never removes what was selected before; a cancelled band restores the selection.
class RubberBandSelector : public QObject
{
    Q_OBJECT

public:
    // Any of the three may be null.
    RubberBandSelector(ZelvoContextManager* contextManager, ZelvoSelectionManager* selectionManager,
                       SceneEditor* sceneEditor, const ZelvoPlanItemProvider* provider);
    ~RubberBandSelector() override;

    void onContextChanged(ZelvoContext context);
    void onCurrentSceneChanged(Archive::ObjectId sceneId);
    // Phase 0 moved, 1 released, 2 cancelled.
    void onRubberBand(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers, int phase);
    void dropFromGesture(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void resetGesture();

    // The kind the band selects now: 4, 3 or -1 for none.
    Archive::ArrayId currentArray() const;

private:
    bool isEditingLookScene() const;
    void makeCurrent(const std::shared_ptr<RubberBandContextData>& data);
    bitvector objectIdsInRect(const RubberBandContextData& data, const QPointF& from, const QPointF& to) const;
    void update(RubberBandContextData& data, const QPointF& from, const QPointF& to, bool addMode);

    ZelvoContextManager* m_contextManager;
    ZelvoSelectionManager* m_selectionManager;
    SceneEditor* m_sceneEditor;
    const ZelvoPlanItemProvider* m_itemProvider;
    std::unique_ptr<FixtureInstanceSelectionInterface> m_instanceInterface;
    std::unique_ptr<StaticSceneFixtureSelectionInterface> m_elementInterface;
    std::shared_ptr<RubberBandContextData> m_instanceData;
    std::shared_ptr<RubberBandContextData> m_elementData;
    std::shared_ptr<RubberBandContextData> m_current;
    bool m_addMode = false;
};
