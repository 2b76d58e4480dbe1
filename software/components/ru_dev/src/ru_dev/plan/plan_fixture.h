#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QRgb>
#include <QtWidgets/QGraphicsItem>

class FixtureInstance;
class FixtureModel;
class PlanFeedback;
class PlanFixtureLayer;
class PlanFixtureRenderer;
struct PlanPixelLook;

// The graphics item of one fixture instance on the plan, centred on its position. It
// chooses a renderer from the fixture type's kind and hands geometry, hit testing and
// painting to it; the renderer reads live output from the plan's feedback. Bound to a
// fixture type alone (both ids -1) it is the fixture painters' preview.
//
// GUI thread only.
class PlanFixture : public QGraphicsItem
{
public:
    // The fixture-instance kind of the plan items (user type + 3).
    static constexpr int Type = UserType + 3;
    static constexpr int SQUARE = 0;
    static constexpr int CIRCULAR = 1;
    static constexpr uint8_t STATE_DIMMED = 0x4;
    static constexpr qreal DIMMED_OPACITY = 0.25;

    explicit PlanFixture(PlanFeedback* feedback, QGraphicsItem* parent = nullptr);
    ~PlanFixture() override;

    int type() const override { return Type; }

    // What the canvas's fixture item fills in; the bare item does nothing.
    virtual void updatePosition() {}
    virtual bool elementsSelectable() const { return false; }
    virtual bool isElementSelected(int32_t elementId) const;
    virtual void showContextMenu(const QPointF& scenePosition, const QPoint& screenPosition);
    virtual void updateLiveState() {}
    virtual void updateInstanceInfo(const FixtureInstance& instance);

    // Binds the item to a placed fixture.
    void setFixtureInstance(const FixtureInstance& instance);
    // The preview form: the type's default size, no fixture and no instance.
    void setFixtureModel(const FixtureModel& model);
    // After an edit of the bound instance.
    void updateInstance(const FixtureInstance& instance);
    void setPlanSize(const QSize& size);
    // 0 square, 1 circular.
    void setShape(int shape);
    // 0 stands for no colour.
    void setSpaceColour(QRgb colour);
    // Faded to a quarter and never drawn selected.
    void setDimmed(bool dimmed);
    // 0 none, 3 hovered.
    void setHighlight(int mode);
    // Re-reads live state and repaints when it moved.
    void refreshFeedback();
    // Repaints the item after a change of its look alone (say, of what isElementSelected
    // answers). update() does not reach an item that its layer paints.
    void repaintLook();
    // Hands the item's painting to the layer (null: the item paints itself again). The item
    // keeps its place in the scene for hit testing, selection, tool tips and menus.
    void setLayer(PlanFixtureLayer* layer);
    PlanFixtureLayer* layer() const { return m_layer; }

    int32_t fixtureId() const { return m_fixtureId; }
    int32_t instanceId() const { return m_instanceId; }
    bool isDimmed() const { return m_state & STATE_DIMMED; }
    PlanFixtureRenderer* renderer() const { return m_renderer.get(); }
    PlanFeedback* feedback() const { return m_feedback; }
    bool hasModel() const { return m_renderer != nullptr; }
    QSize planSize() const { return m_size; }
    int shapeKind() const;
    // The fill: the space colour at a quarter over white, plain white without a colour.
    QColor fillColour() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // What paint draws, with the selected look given: the layer's painting of the item.
    void paintFixture(QPainter* painter, bool selected, const QPalette& palette);
    // The same on a painter without a transformation, for an item that toDevice maps to the
    // device without turning it; false (nothing painted) where only paintFixture can.
    bool paintFixtureAligned(QPainter* painter, const QTransform& toDevice, bool selected, const QPalette& palette);
    // The look the layer draws straight into an image's pixels, scene placed: not drawable for
    // a turned or scaled item, or one whose renderer cannot be drawn so.
    void pixelLook(PlanPixelLook& look) const;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    friend class PlanFixtureRenderer;
    friend class PlanFixtureLayer;

    // Schedules a repaint of the item where it is painted: by itself or by its layer.
    void repaint();

    void buildRenderer(const FixtureModel& model, const QSize& size, const std::vector<uint32_t>* elementIds);

    uint8_t m_state = 0;
    int32_t m_fixtureId = -1;
    int32_t m_instanceId = -1;
    std::unique_ptr<PlanFixtureRenderer> m_renderer;
    PlanFeedback* m_feedback = nullptr;
    QSize m_size;
    PlanFixtureLayer* m_layer = nullptr;
    // The item's entry in its layer.
    size_t m_layerSlot = 0;
};
