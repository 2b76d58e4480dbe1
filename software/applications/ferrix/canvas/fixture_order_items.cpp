/*
 * Draws the effect order over the plan as dots and lines, and takes them away again. Showing marks
 * the editor's instances once, draws the path and then follows the editor's order signal; each
 * signal rebuilds the path alone. The scene owns the items while the lists here keep plain
 * pointers to them, so each removal first checks whether the scene still exists.
 */
#include "canvas/fixture_order_items.h"

#include <optional>

#include "appengine/usage_tracker.h"
#include "canvas/fixture_order_graphics_items.h"
#include "plan_tools/fixture_order_editor.h"

namespace {

// Removes the items from the scene and deletes them, unless the scene went first and took
// them with it.
template <class Item>
void deleteItems(std::vector<Item*>& items, bool sceneAlive)
{
    if (sceneAlive)
        qDeleteAll(items);
    items.clear();
}

} // namespace

FixtureOrderItems::FixtureOrderItems(QGraphicsScene* scene, InstanceItemLookup instanceItem,
                                     FixtureOrderEditor* editor)
    : m_scene(scene)
    , m_instanceItem(std::move(instanceItem))
    , m_editor(editor)
{
}

FixtureOrderItems::~FixtureOrderItems()
{
    hide();
}

void FixtureOrderItems::show()
{
    if (isShown() || !m_scene)
        return;
    markInstances();
    drawOrderPath();
    // The scene is the context object, so the connection also ends with the scene. The lambda
    // captures this, which is why hide() has to disconnect, and the destructor goes through
    // hide().
    m_connection = QObject::connect(m_editor, &FixtureOrderEditor::orderChanged, m_scene.data(), [this] { redraw(); });
    m_shown = true;
}

void FixtureOrderItems::hide()
{
    if (!isShown())
        return;
    QObject::disconnect(m_connection);
    m_connection = {};
    m_shown = false;
    deleteItems(m_instanceMarks, !m_scene.isNull());
    clearPath();
}

void FixtureOrderItems::redraw()
{
    clearPath();
    drawOrderPath();
}

void FixtureOrderItems::clearPath()
{
    deleteItems(m_orderMarks, !m_scene.isNull());
    deleteItems(m_orderLines, !m_scene.isNull());
}

void FixtureOrderItems::markInstances()
{
    const bitvector& instances = m_editor->instances();
    // An instance without an item on the plan gets no mark.
    for (size_t id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        const QGraphicsItem* item = m_instanceItem(uint32_t(id));
        if (!item)
            continue;
        auto* mark = new FixtureOrderNodeItem();
        setNodeStyle(mark, FixtureNode);
        mark->setPos(item->mapToScene(QPointF(0, 0)));
        m_scene->addItem(mark);
        m_instanceMarks.push_back(mark);
    }
}

void FixtureOrderItems::drawOrderPath()
{
    // The centre of the last step drawn, empty until there is one, so the first step gets no
    // incoming line.
    std::optional<QPointF> previous;
    bool gap = false;
    for (const int32_t order : m_editor->orderSequence()) {
        // For the sequence 3, -1, 5 the line from step 3 to step 5 is dotted. If step 5 has no
        // points, both the gap and the previous centre carry over, and the dotted line runs to the
        // next step that has some.
        if (order == -1) {
            gap = true;
            continue;
        }
        // Collecting into a bit set counts an instance once, even if it is added for several
        // fixtures.
        bitvector instances(FixtureOrderEditor::INSTANCE_BITS);
        const bitvector fixtures = m_editor->fixturesWithOrder(order);
        for (size_t fixture = fixtures.find_first(); fixture != bitvector::npos; fixture = fixtures.find_next(fixture))
            UsageTracker::addInstancesOfFixture(int32_t(fixture), instances);

        std::vector<QPointF> points;
        for (size_t id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
            if (const QGraphicsItem* item = m_instanceItem(uint32_t(id)))
                points.push_back(item->mapToScene(QPointF(0, 0)));
        }
        // A step with nothing on the plan has no centre: it is left out of the path.
        if (points.empty())
            continue;
        // The centre is the mean of the points: (0,0), (4,0) and (2,6) give (2,2). The check for
        // no points above keeps the division from being by zero.
        QPointF centre;
        for (const QPointF& point : points)
            centre += point;
        centre /= double(points.size());

        for (const QPointF& point : points) {
            auto* spoke = new FixtureOrderLineItem();
            setLineStyle(spoke, SpokeLine);
            spoke->setLine(QLineF(point, centre));
            m_scene->addItem(spoke);
            m_orderLines.push_back(spoke);
        }
        auto* mark = new FixtureOrderNodeItem();
        setNodeStyle(mark, StepNode);
        mark->setPos(centre);
        m_scene->addItem(mark);
        m_orderMarks.push_back(mark);
        if (previous) {
            auto* line = new FixtureOrderLineItem();
            setLineStyle(line, gap ? BreakLine : StepLine);
            line->setLine(QLineF(*previous, centre));
            m_scene->addItem(line);
            m_orderLines.push_back(line);
        }
        // Reached only by steps that were drawn, so a break affects just the next line.
        previous = centre;
        gap = false;
    }
}
