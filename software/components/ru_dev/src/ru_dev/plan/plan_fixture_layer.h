#pragma once

#include <cstddef>
#include <vector>

#include <QtCore/QRectF>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsItem>

#include "ru_dev/plan/plan_fixture_renderer.h"

class PlanFixture;

// Paints many fixture items of a plan in one pass. The scene's painting of each fixture as
// an item of its own (its culling, transformation, style option and painter state) costs
// more than the fixture's few shapes, and a large plan shows thousands of them on every
// live-colour tick. A fixture given to the layer stays in the scene, so hit testing,
// selection, hover, tool tips and menus work on it as before, but draws nothing itself: the
// layer draws every shown, exposed fixture of its scene with the fixture's own
// transformation, opacity and selected look, in the order the fixtures were given, and
// repaints a fixture's old and new area whenever the fixture reports a change.
//
// The layer stands in the stacking order where its fixtures would: give it their z value,
// and give it only top-level fixtures of one z value. GUI thread only.
class PlanFixtureLayer : public QGraphicsItem
{
public:
    static constexpr int Type = UserType + 20;

    explicit PlanFixtureLayer(QGraphicsItem* parent = nullptr);
    ~PlanFixtureLayer() override;
    PlanFixtureLayer(const PlanFixtureLayer&) = delete;
    PlanFixtureLayer& operator=(const PlanFixtureLayer&) = delete;

    int type() const override { return Type; }

    // The fixture's place, size, look or visibility changed: repaints where it was and
    // where it is now.
    void fixtureChanged(PlanFixture* fixture);
    // Only the fixture's look changed: repaints where it is.
    void fixtureRepainted(PlanFixture* fixture);
    // The fixture is about to leave its scene: repaints where it was.
    void fixtureLeaving(PlanFixture* fixture);
    size_t fixtureCount() const { return m_entries.size() - m_holes; }
    // Between these, the areas fixtures report are gathered, then repainted each on its own,
    // or, when there are more than MANY_AREAS of them (a tick that changed most of a plan's
    // live colours), as the one rectangle around them: a view paints thousands of small
    // areas at a far greater cost than the whole.
    static constexpr size_t MANY_AREAS = 1500;
    void beginRepaints();
    void endRepaints();

    // The union of the areas its fixtures have shown in; it never shrinks while fixtures
    // come and go, so that a change of one fixture never repaints the whole plan.
    QRectF boundingRect() const override;
    // Never under the pointer itself: its fixtures are.
    QPainterPath shape() const override { return QPainterPath(); }
    bool contains(const QPointF&) const override { return false; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    // Reached through PlanFixture::setLayer and the fixture's destructor.
    friend class PlanFixture;
    void add(PlanFixture* fixture);
    void remove(PlanFixture* fixture);

    struct Entry
    {
        PlanFixture* fixture;
        // The scene area the fixture was last shown in; null while it showed nowhere.
        QRectF shown;
        // How it is drawn straight into an image's pixels, taken again at the first paint after
        // the fixture reported a change.
        PlanPixelLook look;
        bool lookStale = true;
    };

    QRectF shownArea(const PlanFixture* fixture) const;
    void repaintArea(const QRectF& area);
    void compact();

    // In the order the fixtures were given; a removed fixture leaves a hole until the next
    // paint, so that clearing a plan of thousands of fixtures stays linear.
    std::vector<Entry> m_entries;
    size_t m_holes = 0;
    QRectF m_bounds;
    int m_gathering = 0;
    std::vector<QRectF> m_gathered;
};
