#pragma once

#include <cstdint>

#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QPen>
#include <QtGui/QRgb>
#include <QtWidgets/QGraphicsItem>

class FixtureInstance;
class FixtureModel;

// The graphics item of one fixture on the plan, centred on its position: a square or a
// circle of the fixture's plan size, tinted with the colour of its space. Bound to a
// placed instance it carries the instance and its fixture; bound to a fixture type alone
// it is the painters' preview of a fixture not placed yet (both ids -1).
//
// GUI thread only.
class PlanFixture : public QGraphicsItem
{
public:
    // The fixture-instance kind of the plan items (user type + 3).
    static constexpr int Type = UserType + 3;
    static constexpr int SQUARE = 0;
    static constexpr int CIRCULAR = 1;
    // The opacity of an item drawn as being moved.
    static constexpr qreal MOVING_OPACITY = 0.25;

    explicit PlanFixture(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }

    // Takes the instance's fixture, size, shape and angle, and its space's colour.
    void setFixtureInstance(const FixtureInstance& instance);
    // The preview form: the type's default size and shape, no fixture and no instance.
    void setFixtureModel(const FixtureModel& model);
    void setPlanSize(const QSize& size);
    // 0 square, 1 circular.
    void setShape(int shape);
    // 0 stands for no colour.
    void setSpaceColour(QRgb colour);
    // Drawn as being moved (faded) or normally.
    void setMoving(bool moving);

    int32_t fixtureId() const { return m_fixtureId; }
    int32_t instanceId() const { return m_instanceId; }
    QSize planSize() const { return m_size; }
    int shapeKind() const { return m_shape; }
    // The fill: the space colour at a quarter over white, plain white without a colour.
    QColor fillColour() const { return m_fill; }
    bool hasModel() const { return m_hasModel; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF bodyRect() const;

    int32_t m_fixtureId = -1;
    int32_t m_instanceId = -1;
    QSize m_size;
    int m_shape = SQUARE;
    QColor m_fill = Qt::white;
    QPen m_outline;
    bool m_hasModel = false;
};
