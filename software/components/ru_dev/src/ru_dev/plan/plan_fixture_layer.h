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

    // While one lives, the repaints its layer's fixtures report are gathered: a few still
    // reach the scene one by one when the last batch ends, more as the one rectangle around
    // them all. A change of thousands of fixtures at once, as a selection makes, would
    // otherwise hand the views thousands of areas, and a view's dirty region costs more with
    // every area already in it. Batches may nest; the outermost one delivers, and its
    // separateAreas says how many areas still go one by one.
    class RepaintBatch
    {
    public:
        explicit RepaintBatch(PlanFixtureLayer& layer, size_t separateAreas = BATCH_SEPARATE_AREAS);
        ~RepaintBatch();
        RepaintBatch(const RepaintBatch&) = delete;
        RepaintBatch& operator=(const RepaintBatch&) = delete;

    private:
        PlanFixtureLayer& m_layer;
    };
    // Beyond this many areas, a batch repaints the rectangle around them instead.
    static constexpr size_t BATCH_SEPARATE_AREAS = 64;
    // A feedback tick's batch: the areas whose live colour moved go one by one up to this many
    // (a tick that changed most of a plan's live colours repaints the rectangle around them),
    // since the rectangle would repaint every unchanged fixture in it too.
    static constexpr size_t FEEDBACK_SEPARATE_AREAS = 1500;

    // The fixture's place, size, look or visibility changed: repaints where it was and
    // where it is now.
    void fixtureChanged(PlanFixture* fixture);
    // Only the fixture's look changed: repaints where it is.
    void fixtureRepainted(PlanFixture* fixture);
    // The fixture is about to leave its scene: repaints where it was.
    void fixtureLeaving(PlanFixture* fixture);
    size_t fixtureCount() const { return m_entries.size() - m_holes; }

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
    void deliverBatch();
    void compact();

    // In the order the fixtures were given; a removed fixture leaves a hole until the next
    // paint, so that clearing a plan of thousands of fixtures stays linear.
    std::vector<Entry> m_entries;
    size_t m_holes = 0;
    QRectF m_bounds;
    // The open batches, the outermost one's limit, the areas gathered (up to one more than the
    // limit) and the rectangle around all of them.
    int m_batchDepth = 0;
    size_t m_batchSeparateAreas = BATCH_SEPARATE_AREAS;
    std::vector<QRectF> m_batchAreas;
    QRectF m_batchBounds;
};
