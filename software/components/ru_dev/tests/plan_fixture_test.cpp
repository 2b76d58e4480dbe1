#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <gtest/gtest.h>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"
#include "review_pictures.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_fixture.h"
#include "ru_dev/plan/plan_fixture_layer.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "scratch_project_database.h"

namespace plan_fixture_test {

// An element whose accessors answer what the test sets.
class StubElement : public FeedbackElement
{
public:
    StubElement() : FeedbackElement(0, nullptr, false, false) {}
    void refresh() override {}
    bool hasBeamColour() const override { return false; }
    uint8_t intensity() const override { return level; }
    std::pair<uint8_t, bool> colourTemperature() const override { return {temperature, temperatureValid}; }
    std::pair<QColor, bool> mixedColour() const override { return {colour, colour.isValid()}; }

    uint8_t level = 100;
    uint8_t temperature = 0;
    bool temperatureValid = false;
    QColor colour;
};

TEST(ElementColourStateTest, DisplayColourFollowsIntensityColourAndTemperature)
{
    struct Case
    {
        uint8_t level;
        QColor colour;
        bool temperatureValid;
        uint8_t temperature;
        QColor shown;
    } cases[] = {
        {50, QColor(200, 100, 0), false, 0, QColor(100, 50, 0)},
        {0, QColor(200, 100, 0), false, 0, QColor(Qt::black)},
        {100, QColor(), true, 0, QColor::fromRgbF(1, 0.5, 0)},
        {100, QColor(), true, 50, QColor(Qt::white)},
        {100, QColor(), false, 0, QColor(Qt::white)},
    };
    for (const Case& c : cases) {
        StubElement element;
        element.level = c.level;
        element.colour = c.colour;
        element.temperatureValid = c.temperatureValid;
        element.temperature = c.temperature;
        ElementColourState state;
        state.updateFrom(element);
        EXPECT_EQ(state.displayColour.rgb(), c.shown.rgb()) << int(c.level) << " " << int(c.temperature);
    }
}

TEST(ZelvoPlanFixtureTest, FillIsAQuarterOfTheSpaceColourOverWhite)
{
    ZelvoPlanFixture brush;
    brush.setColour(QColor());
    EXPECT_EQ(brush.fill(), QColor(Qt::white));
    brush.setColour(QColor(Qt::red));
    EXPECT_EQ(brush.fill().red(), 255);
    EXPECT_NEAR(brush.fill().green(), 191, 1);
    EXPECT_NEAR(brush.fill().blue(), 191, 1);
}

FixtureModelElement planTestElement()
{
    FixtureModelElement element;
    Parameter intensity;
    intensity.type = Ltp8Bit;
    element.parameters.emplace(uint32_t(FixtureFunctionId::Intensity), intensity);
    return element;
}

class PlanFixtureItem : public ::testing::Test
{
protected:
    // A type of the kind with cells laid out in a row; returns its id.
    Archive::ObjectId addType(int32_t kind, int cells, int32_t shape = FixtureModelSpec::Square)
    {
        Archive::EditContext context;
        auto type = Archive::create<FixtureModel>();
        type->spec.modelClass = kind;
        type->spec.shape = shape;
        type->spec.elementWidth = 10;
        type->spec.elementHeight = 10;
        type->spec.geometry.clear();
        for (int i = 0; i < cells; ++i) {
            type->elements.push_back(planTestElement());
            type->spec.geometry.emplace_back(i * 65536, 0);
        }
        const Archive::ObjectId id = type->objectId();
        context.commit();
        return id;
    }

    // A placed fixture of the type; returns the instance id.
    Archive::ObjectId place(Archive::ObjectId type, uint32_t spaceColour = 0, uint16_t angle = 0)
    {
        Archive::EditContext context;
        auto space = Archive::create<Space>();
        space->colour = spaceColour;
        auto fixture = Archive::create<Fixture>();
        fixture->fixtureType = type;
        const auto model = Archive::get<FixtureModel>(type);
        for (size_t i = 0; i < model->elements.size(); ++i) {
            auto element = Archive::create<FixtureElement>();
            element->set(fixture->objectId(), uint32_t(i));
            fixture->elementIds.push_back(element->objectId());
        }
        auto instance = Archive::create<FixtureInstance>();
        instance->fixtureId = fixture->objectId();
        instance->location.spaceId = space->objectId();
        instance->width = 10;
        instance->height = 10;
        instance->shape = uint8_t(model->spec.shape == FixtureModelSpec::Circular ? 1 : 0);
        instance->angle = angle;
        const Archive::ObjectId id = instance->objectId();
        context.commit();
        return id;
    }

    PlanFixture* item(Archive::ObjectId instance)
    {
        auto* result = new PlanFixture(&m_feedback);
        result->setFixtureInstance(*Archive::get<FixtureInstance>(instance));
        m_scene.addItem(result);
        return result;
    }

    // Device pixels of the item that are neither fully one colour nor another: the
    // antialiased edge.
    static int blendedPixels(PlanFixture* fixture, double scale = 4)
    {
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(40, 40);
        painter.scale(scale, scale);
        painter.rotate(fixture->rotation());
        QStyleOptionGraphicsItem option;
        fixture->paint(&painter, &option, nullptr);
        painter.end();
        int blended = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (p != qRgb(255, 255, 255) && p != qRgb(0, 0, 0))
                    ++blended;
            }
        return blended;
    }

    ScratchProjectDatabase m_project;
    PlanFeedback m_feedback{nullptr};
    QGraphicsScene m_scene;
};

TEST_F(PlanFixtureItem, RendererFollowsTheKindAndTheCellCount)
{
    struct Case
    {
        int32_t kind;
        int cells;
        bool renderer;
        bool composite;
    } cases[] = {
        {ModelClassSpot, 3, true, false},   {ModelClassKvessa, 2, true, false}, {ModelClassConventional, 1, true, false},
        {ModelClassLed, 4, true, true},     {ModelClassController, 2, true, true}, {ModelClassUnknown, 1, false, false},
    };
    for (const Case& c : cases) {
        PlanFixture* fixture = item(place(addType(c.kind, c.cells)));
        ASSERT_EQ(fixture->renderer() != nullptr, c.renderer) << c.kind;
        if (!c.renderer) {
            EXPECT_TRUE(fixture->boundingRect().isEmpty());
            EXPECT_TRUE(fixture->shape().isEmpty());
            continue;
        }
        EXPECT_EQ(fixture->renderer()->isComposite(), c.composite) << c.kind;
    }
}

TEST_F(PlanFixtureItem, SpaceColourTintsTheFillAndLiveGrowsTheBounds)
{
    PlanFixture* plain = item(place(addType(ModelClassSpot, 1)));
    EXPECT_EQ(plain->fillColour(), QColor(Qt::white));
    PlanFixture* red = item(place(addType(ModelClassSpot, 1), qRgba(255, 0, 0, 255)));
    EXPECT_NEAR(red->fillColour().green(), 191, 1);
    const QRectF before = red->boundingRect();
    EXPECT_EQ(before, QRectF(-5, -5, 10, 10));
    red->renderer()->setFeedbackEnabled(true);
    EXPECT_EQ(red->boundingRect(), before.adjusted(-1, -1, 1, 1));
}

TEST_F(PlanFixtureItem, CompositeHitTestingFindsCells)
{
    PlanFixture* strip = item(place(addType(ModelClassLed, 3)));
    auto* renderer = strip->renderer();
    ASSERT_TRUE(renderer->isComposite());
    const auto model = Archive::get<FixtureModel>(
        Archive::get<Fixture>(Archive::ObjectId(strip->fixtureId()))->fixtureType);
    const auto& ids = Archive::get<Fixture>(Archive::ObjectId(strip->fixtureId()))->elementIds;
    EXPECT_EQ(renderer->boundingRect(), QRectF(-15, -5, 30, 10));
    const QTransform identity;
    EXPECT_EQ(renderer->elementAt(QPointF(-12, 0), identity), int32_t(ids[0]));
    EXPECT_EQ(renderer->elementAt(QPointF(7, 2), identity), int32_t(ids[2]));
    EXPECT_EQ(renderer->elementAt(QPointF(0, 30), identity), -1);
    // The rectangle covers the middle cell whole, the last one in part, and only touches
    // the edge of the first.
    const QRectF area(-5, -6, 16, 12);
    const FeedbackElementBits contained = renderer->elementsInRect(area, identity, 0);
    const FeedbackElementBits touching = renderer->elementsInRect(area, identity, 1);
    EXPECT_EQ(contained.count(), 1u);
    EXPECT_TRUE(contained.test(ids[1]));
    EXPECT_EQ(touching.count(), 2u);
    EXPECT_TRUE(touching.test(ids[2]));
}

TEST_F(PlanFixtureItem, AntialiasingOnlyForCirclesAndSlantedSquares)
{
    const Archive::ObjectId square = addType(ModelClassSpot, 1);
    EXPECT_EQ(blendedPixels(item(place(square, 0, 90))), 0);
    EXPECT_GT(blendedPixels(item(place(square, 0, 45))), 0);
    EXPECT_GT(blendedPixels(item(place(addType(ModelClassSpot, 1, FixtureModelSpec::Circular)))), 0);
}

TEST_F(PlanFixtureItem, DimmedSelectedItemIsDrawnWithoutTheSelectedLook)
{
    PlanFixture* fixture = item(place(addType(ModelClassSpot, 1)));
    fixture->setDimmed(true);
    EXPECT_EQ(fixture->opacity(), 0.25);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.translate(20, 20);
    QStyleOptionGraphicsItem option;
    option.state |= QStyle::State_Selected;
    fixture->paint(&painter, &option, nullptr);
    painter.end();
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 255, 255)) << "filled with the white fill, not the highlight";
}

TEST_F(PlanFixtureItem, PreviewLeavesContextMenusToTheScene)
{
    PlanFixture preview(nullptr);
    preview.setFixtureModel(*Archive::get<FixtureModel>(addType(ModelClassSpot, 1)));
    EXPECT_EQ(preview.instanceId(), -1);
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setAccepted(true);
    m_scene.addItem(&preview);
    m_scene.sendEvent(&preview, &event);
    EXPECT_FALSE(event.isAccepted());
    m_scene.removeItem(&preview);
}

TEST_F(PlanFixtureItem, NewTypeKeepsLiveColoursShowing)
{
    PlanFixture* fixture = item(place(addType(ModelClassSpot, 1)));
    fixture->renderer()->setFeedbackEnabled(true);
    fixture->setHighlight(PlanFixtureRenderer::HIGHLIGHT_HOVERED);
    fixture->setFixtureModel(*Archive::get<FixtureModel>(addType(ModelClassLed, 3)));
    ASSERT_TRUE(fixture->renderer()->isComposite());
    EXPECT_TRUE(fixture->renderer()->feedbackEnabled());
    EXPECT_EQ(fixture->renderer()->highlightMode(), PlanFixtureRenderer::HIGHLIGHT_HOVERED);
}

// A square drawn with the painter's own stroke: a white fill and a one-device-pixel black
// outline, as the plan's fixtures look.
class OwnStrokeSquare : public QGraphicsItem
{
public:
    QRectF boundingRect() const override { return QRectF(-5, -5, 10, 10); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
        painter->fillRect(boundingRect(), Qt::white);
        m_pen.setWidthF(Korvel::dpiScaled(1) / lod);
        painter->setPen(m_pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect());
    }

private:
    QPen m_pen{QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin};
};

// A square's outline is the one the painter strokes for it, to the pixel, at zooms where the
// painter draws it as a one-pixel line and where it strokes it as a shape, on plain and
// double-density images, at many sub-pixel positions, in the first frame at a zoom (stroked
// by the painter), the second (which makes the kept outline) and the third (which paints it).
TEST_F(PlanFixtureItem, SquareOutlineIsThePaintersOwnStroke)
{
    const Archive::ObjectId square = addType(ModelClassSpot, 1);
    QGraphicsScene fixtures;
    QGraphicsScene own;
    for (int i = 0; i < 60; ++i) {
        const QPointF at(7.37 + (i % 10) * 19.13, 8.71 + (i / 10) * 17.97);
        auto* fixture = new PlanFixture(nullptr);
        fixture->setFixtureModel(*Archive::get<FixtureModel>(square));
        ASSERT_EQ(fixture->boundingRect(), QRectF(-5, -5, 10, 10));
        fixture->setPos(at);
        fixtures.addItem(fixture);
        auto* reference = new OwnStrokeSquare;
        reference->setPos(at);
        own.addItem(reference);
    }
    for (const int ratio : {1, 2}) {
        for (const double zoom : {0.24, 0.5, 1.0, 1.5, 3.0, 4.0, 7.5}) {
            const QRectF shown(0, 0, 200, 120);
            QImage expected((shown.size() * zoom * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(ratio);
            expected.fill(Qt::lightGray);
            const QImage blank = expected;
            const auto render = [&](QGraphicsScene& scene, QImage& image) {
                QPainter painter(&image);
                scene.render(&painter, QRectF(QPointF(0, 0), shown.size() * zoom), shown);
            };
            render(own, expected);
            for (int frame = 0; frame < 3; ++frame) {
                QImage image = blank;
                render(fixtures, image);
                EXPECT_EQ(image, expected) << "zoom " << zoom << " ratio " << ratio << " frame " << frame;
            }
            EXPECT_NE(expected, blank) << "the squares show at zoom " << zoom;
        }
    }
}

// The look of the plan's fixtures: plain, tinted, circular, a strip, selected, hovered,
// live, and a strip zoomed out until its cells are two device pixels wide.
TEST_F(PlanFixtureItem, ReviewPicture)
{
    const Archive::ObjectId square = addType(ModelClassSpot, 1);
    const Archive::ObjectId round = addType(ModelClassSpot, 1, FixtureModelSpec::Circular);
    const Archive::ObjectId strip = addType(ModelClassLed, 6, FixtureModelSpec::Circular);
    std::vector<PlanFixture*> items = {item(place(square)), item(place(square, qRgba(200, 30, 30, 255), 30)),
                                       item(place(round, qRgba(30, 120, 220, 255))), item(place(strip)),
                                       item(place(square)), item(place(round)), item(place(strip))};
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setPos(30.0 + 40.0 * double(i % 4), 30.0 + 40.0 * double(i / 4));
    items[3]->setPos(140, 70);
    items[4]->setSelected(true);
    items[5]->setHighlight(PlanFixtureRenderer::HIGHLIGHT_HOVERED);
    items[6]->setPos(60, 110);
    items[6]->setSelected(true);
    for (const double scale : {1.0, 2.0}) {
        const double zoom = 2.0 * scale;
        QImage image(int(180 * zoom), int(130 * zoom), QImage::Format_ARGB32_Premultiplied);
        image.fill(m_scene.palette().color(QPalette::Base));
        QPainter painter(&image);
        m_scene.render(&painter, QRectF(), QRectF(0, 0, 180, 130));
        // Zoomed far out: cells of two device pixels.
        painter.resetTransform();
        painter.translate(image.width() - 30.0 * scale, image.height() - 20.0 * scale);
        painter.scale(0.2, 0.2);
        QStyleOptionGraphicsItem option;
        items[3]->paint(&painter, &option, nullptr);
        painter.end();
        korvel::test::saveReviewPicture(image, QStringLiteral("plan_fixtures_x%1").arg(int(scale)));
    }
}

// --- The layer that paints fixtures in one pass ---------------------------------------

class PlanFixtureLayerTest : public PlanFixtureItem
{
protected:
    // The same fixtures in two scenes: one painted by the scene item by item, one by a layer.
    struct Pair
    {
        PlanFixture* own;
        PlanFixture* layered;
    };

    Pair placeBoth(Archive::ObjectId instance, const QPointF& at)
    {
        Pair pair{item(instance), new PlanFixture(&m_feedback)};
        pair.layered->setLayer(m_layer);
        pair.layered->setFixtureInstance(*Archive::get<FixtureInstance>(instance));
        m_layered.addItem(pair.layered);
        pair.own->setPos(at);
        pair.layered->setPos(at);
        return pair;
    }

    static QImage renderOf(QGraphicsScene& scene, const QRectF& shown, double zoom,
                           QImage::Format format = QImage::Format_ARGB32_Premultiplied)
    {
        QImage image((shown.size() * zoom).toSize(), format);
        image.fill(Qt::lightGray);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), shown);
        return image;
    }

    // The scene areas the scene was asked to repaint since the last call.
    QRectF repainted()
    {
        // The scene gathers the areas and announces them from the event loop, in two steps.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QRectF areas = m_repainted;
        m_repainted = QRectF();
        return areas;
    }

    void SetUp() override
    {
        m_layer = new PlanFixtureLayer();
        m_layered.addItem(m_layer);
        QObject::connect(&m_layered, &QGraphicsScene::changed, [this](const QList<QRectF>& areas) {
            for (const QRectF& area : areas)
                m_repainted = m_repainted.isNull() ? area : m_repainted.united(area);
        });
    }

    QGraphicsScene m_layered;
    PlanFixtureLayer* m_layer = nullptr;
    QRectF m_repainted;
};

// Whether the pictures are the same but where an edge of the one lies a device pixel from
// the edge of the other: unturned squares are filled and outlined by the layer as rectangles
// of pixels, whose rounding differs from the painter's stroke where an edge falls exactly on
// the middle of a pixel, and a faded outline is blended a unit differently; small circles are
// copied from pictures drawn in device pixels, up to a sixteenth of a pixel from where they
// lie, which blends their edges a little differently (by up to 40 units). Every differing pixel of each has its colour beside it in the
// other, or one close to it, and the outline colour covers about as many pixels in both, so a
// missing fixture, a wrong fill or a lost outline still shows.
bool sameButForEdgesShiftedByAPixel(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const auto within = [](QRgb p, QRgb q, int units) {
        return std::abs(qRed(p) - qRed(q)) <= units && std::abs(qGreen(p) - qGreen(q)) <= units &&
               std::abs(qBlue(p) - qBlue(q)) <= units && std::abs(qAlpha(p) - qAlpha(q)) <= units;
    };
    const auto alike = [&](QRgb p, QRgb q) { return within(p, q, 1); };
    const auto besideIn = [&](const QImage& image, int x, int y, QRgb colour) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.rect().contains(x + dx, y + dy) && alike(image.pixel(x + dx, y + dy), colour))
                    return true;
        return false;
    };
    int blackInA = 0;
    int blackInB = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            blackInA += alike(p, qRgb(0, 0, 0));
            blackInB += alike(q, qRgb(0, 0, 0));
            if (!alike(p, q) && !within(p, q, 40) && (!besideIn(b, x, y, p) || !besideIn(a, x, y, q)))
                return false;
        }
    }
    return std::abs(blackInA - blackInB) <= std::max(4, blackInB / 10);
}

// Square, turned, tinted, round, strip, selected, dimmed, hovered, live and hidden fixtures,
// and the hovered, live and dimmed of each shape, overlapping in places, look the same
// whether the scene paints them one by one or the layer paints them together (most of them
// straight into the image's pixels), at zooms from far out to close up, on an image with and
// without alpha: to the pixel but for edges of unturned squares a pixel apart. The layer was
// painted before the fixtures changed, so what it keeps of each must follow their changes.
TEST_F(PlanFixtureLayerTest, PaintsFixturesAsTheyPaintThemselves)
{
    const Archive::ObjectId square = addType(ModelClassSpot, 1);
    const Archive::ObjectId round = addType(ModelClassSpot, 1, FixtureModelSpec::Circular);
    const Archive::ObjectId strip = addType(ModelClassLed, 6, FixtureModelSpec::Circular);
    const Archive::ObjectId matrix = addType(ModelClassLed, 4);
    std::vector<Pair> pairs;
    const Archive::ObjectId placed[] = {place(square),
                                        place(square, qRgba(200, 30, 30, 255), 30),
                                        place(round, qRgba(30, 120, 220, 255)),
                                        place(strip),
                                        place(matrix, qRgba(30, 200, 30, 255), 90),
                                        place(square, 0, 45),
                                        place(round),
                                        place(strip, 0, 15),
                                        place(square),
                                        place(square),
                                        place(square, qRgba(30, 200, 30, 255)),
                                        place(round, qRgba(200, 30, 30, 255)),
                                        place(square, qRgba(30, 120, 220, 255)),
                                        place(round),
                                        place(square),
                                        place(round)};
    for (size_t i = 0; i < std::size(placed); ++i)
        pairs.push_back(placeBoth(placed[i], QPointF(13.3 + 23.7 * double(i % 4), 12.1 + 27.9 * double(i / 4))));
    // Overlapping: the later one lies on top.
    pairs[9].own->setPos(pairs[0].own->pos() + QPointF(4, 3));
    pairs[9].layered->setPos(pairs[0].layered->pos() + QPointF(4, 3));
    const QRectF shown(0, 0, 110, 120);
    renderOf(m_layered, shown, 0.45);
    const auto both = [&](size_t i, const std::function<void(PlanFixture*)>& change) {
        change(pairs[i].own);
        change(pairs[i].layered);
    };
    both(1, [](PlanFixture* f) { f->setSelected(true); });
    both(3, [](PlanFixture* f) { f->setSelected(true); });
    both(4, [](PlanFixture* f) {
        f->setSelected(true);
        f->setDimmed(true);
    });
    both(5, [](PlanFixture* f) { f->setHighlight(PlanFixtureRenderer::HIGHLIGHT_HOVERED); });
    both(6, [](PlanFixture* f) { f->renderer()->setFeedbackEnabled(true); });
    both(7, [](PlanFixture* f) {
        f->renderer()->setFeedbackEnabled(true);
        f->setSelected(true);
    });
    both(8, [](PlanFixture* f) { f->setVisible(false); });
    both(10, [](PlanFixture* f) {
        f->setSelected(true);
        f->setHighlight(PlanFixtureRenderer::HIGHLIGHT_HOVERED);
    });
    both(11, [](PlanFixture* f) { f->setDimmed(true); });
    both(12, [](PlanFixture* f) { f->setDimmed(true); });
    both(13, [](PlanFixture* f) { f->setHighlight(PlanFixtureRenderer::HIGHLIGHT_HOVERED); });
    both(14, [](PlanFixture* f) {
        f->renderer()->setFeedbackEnabled(true);
        f->setHighlight(PlanFixtureRenderer::HIGHLIGHT_HOVERED);
    });
    both(15, [](PlanFixture* f) {
        f->renderer()->setFeedbackEnabled(true);
        f->setHighlight(PlanFixtureRenderer::HIGHLIGHT_HOVERED);
    });

    for (const double zoom : {0.3, 0.45, 1.0, 2.5, 6.0}) {
        const QImage expected = renderOf(m_scene, shown, zoom);
        const QImage layered = renderOf(m_layered, shown, zoom);
        EXPECT_TRUE(sameButForEdgesShiftedByAPixel(layered, expected)) << "zoom " << zoom;
        // Only part of the plan exposed: the fixtures across its edge are cut where the
        // scene's would be.
        const QRectF part(20, 15, 50, 40);
        EXPECT_TRUE(sameButForEdgesShiftedByAPixel(renderOf(m_layered, part, zoom), renderOf(m_scene, part, zoom)))
            << "part at zoom " << zoom;
        if (zoom == 2.5)
            korvel::test::saveReviewPicture(layered, QStringLiteral("plan_fixture_layer"));
    }
    // A window's image without alpha.
    for (const double zoom : {0.45, 1.0}) {
        EXPECT_TRUE(sameButForEdgesShiftedByAPixel(renderOf(m_layered, shown, zoom, QImage::Format_RGB32),
                                                   renderOf(m_scene, shown, zoom, QImage::Format_RGB32)))
            << "without alpha at zoom " << zoom;
    }
    EXPECT_EQ(m_layer->fixtureCount(), std::size(placed));
}

// A window repainting some areas of the plan (the fixtures whose live colour moved) or a
// painter cut to a rectangle: the layer changes the pixels of those areas exactly as a full
// repaint does, and not one pixel outside them, at a device pixel ratio of 1 and 2.
TEST_F(PlanFixtureLayerTest, ChangesOnlyThePixelsThePaintMayChange)
{
    const Archive::ObjectId square = addType(ModelClassSpot, 1);
    const Archive::ObjectId round = addType(ModelClassSpot, 1, FixtureModelSpec::Circular);
    for (int i = 0; i < 24; ++i) {
        PlanFixture* fixture =
            placeBoth(place(i % 3 == 0 ? round : square, qRgba(30 + 4 * i, 120, 200, 255)),
                      QPointF(8 + 13.5 * (i % 8), 8 + 25.5 * (i / 8)))
                .layered;
        fixture->setSelected(i % 5 == 0);
        fixture->setDimmed(i % 7 == 3);
        if (i % 4 == 1)
            fixture->renderer()->setFeedbackEnabled(true);
    }
    QGraphicsView view(&m_layered);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSceneRect(0, 0, 120, 90);
    view.resize(60, 45);
    view.setTransform(QTransform::fromScale(0.5, 0.5));
    view.show();
    QCoreApplication::processEvents();
    const QRegion areas = QRegion(3, 3, 20, 17) + QRegion(30, 5, 7, 30) + QRegion(10, 28, 33, 4) + QRegion(44, 1, 9, 9);
    const QRgb untouched = qRgb(255, 0, 255);
    for (const int ratio : {1, 2}) {
        const QSize size = view.viewport()->size() * ratio;
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(ratio);
        whole.fill(untouched);
        view.viewport()->render(&whole);
        QImage some(size, QImage::Format_ARGB32_Premultiplied);
        some.setDevicePixelRatio(ratio);
        some.fill(untouched);
        // The areas keep their place: the corner of the rectangle around them goes there.
        view.viewport()->render(&some, areas.boundingRect().topLeft(), areas);
        // The scene rendered through a painter cut to a rectangle, against the scene rendered
        // whole.
        const QRect kept(10, 4, 28, 26);
        QImage cut[2];
        for (int clipped = 0; clipped < 2; ++clipped) {
            cut[clipped] = QImage(size, QImage::Format_ARGB32_Premultiplied);
            cut[clipped].setDevicePixelRatio(ratio);
            cut[clipped].fill(untouched);
            QPainter painter(&cut[clipped]);
            if (clipped)
                painter.setClipRect(kept);
            m_layered.render(&painter, QRectF(0, 0, 60, 45), QRectF(0, 0, 120, 90));
        }
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QPoint at(x / ratio, y / ratio);
                differing += some.pixel(x, y) != (areas.contains(at) ? whole.pixel(x, y) : untouched);
                differing += cut[1].pixel(x, y) != (kept.contains(at) ? cut[0].pixel(x, y) : untouched);
            }
        EXPECT_EQ(differing, 0) << "ratio " << ratio;
    }
}

// A fixture the layer paints is repainted where it was and where it is, after a move, a
// change of its look or its visibility, and after it goes.
TEST_F(PlanFixtureLayerTest, RepaintsWhereAFixtureWasAndIs)
{
    const Archive::ObjectId square = addType(ModelClassSpot, 1);
    PlanFixture* fixture = placeBoth(place(square), QPointF(50, 50)).layered;
    placeBoth(place(square), QPointF(300, 300));
    repainted();
    const QRectF at = fixture->sceneBoundingRect();
    ASSERT_EQ(at, QRectF(45, 45, 10, 10));

    fixture->setPos(80, 50);
    EXPECT_EQ(repainted(), at.united(fixture->sceneBoundingRect()));

    const QRectF now = fixture->sceneBoundingRect();
    const std::function<void()> changes[] = {
        [&] { fixture->setSelected(true); },
        [&] { fixture->setHighlight(PlanFixtureRenderer::HIGHLIGHT_HOVERED); },
        [&] { fixture->setSpaceColour(qRgba(0, 0, 255, 255)); },
        [&] { fixture->setDimmed(true); },
        [&] { fixture->repaintLook(); },
        [&] { fixture->setVisible(false); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        EXPECT_EQ(repainted(), now) << "change " << i;
    }
    // Hidden, a change of its look repaints nothing; shown again, its area is.
    fixture->setSpaceColour(qRgba(255, 0, 0, 255));
    EXPECT_TRUE(repainted().isNull());
    fixture->setVisible(true);
    EXPECT_EQ(repainted(), now);

    // Live colours grow the fixture by one unit. (The scene itself answers the change of the
    // item's geometry, with more than the item without a view.)
    fixture->renderer()->setFeedbackEnabled(true);
    EXPECT_TRUE(repainted().contains(now.adjusted(-1, -1, 1, 1)));

    delete fixture;
    EXPECT_TRUE(repainted().contains(now.adjusted(-1, -1, 1, 1)));
    EXPECT_EQ(m_layer->fixtureCount(), 1u);
    const QImage after = renderOf(m_layered, QRectF(0, 0, 120, 120), 1);
    EXPECT_EQ(after.pixel(80, 50), QColor(Qt::lightGray).rgb()) << "a deleted fixture is no longer painted";
}

// Inside a batch, the repaints of a few fixtures still reach the scene one by one once the
// batch ends, those of many as the one rectangle around them; nested batches deliver at the
// end of the outermost, and without a batch every fixture's area goes to the scene.
TEST_F(PlanFixtureLayerTest, ABatchRepaintsFewFixturesOneByOneAndManyAsOneArea)
{
    const Archive::ObjectId square = addType(ModelClassSpot, 1);
    constexpr size_t MANY = PlanFixtureLayer::BATCH_SEPARATE_AREAS + 1;
    // Items of one placed fixture, each at a place of its own.
    const Archive::ObjectId placed = place(square);
    std::vector<PlanFixture*> fixtures;
    for (size_t i = 0; i < MANY; ++i)
        fixtures.push_back(placeBoth(placed, QPointF(20 + 30 * double(i % 10), 20 + 30 * double(i / 10))).layered);
    QList<QRectF> areas;
    QObject::connect(&m_layered, &QGraphicsScene::changed, [&areas](const QList<QRectF>& changed) { areas += changed; });
    const auto repaintedAreas = [&] {
        repainted();
        return std::exchange(areas, {});
    };
    repaintedAreas();

    const auto areaOf = [&](size_t count) {
        QList<QRectF> each;
        QRectF around;
        for (size_t i = 0; i < count; ++i) {
            each.append(fixtures[i]->sceneBoundingRect());
            around = around.united(each.back());
        }
        return std::make_pair(each, around);
    };
    const QList<QRectF> three = areaOf(3).first;
    const auto [all, aroundAll] = areaOf(MANY);

    struct Case
    {
        const char* name;
        size_t count;
        int depth;
        QList<QRectF> expected;
    } cases[] = {
        {"a few in a batch", 3, 1, three},
        {"many in a batch", MANY, 1, {aroundAll}},
        {"many in nested batches", MANY, 2, {aroundAll}},
        {"many without a batch", MANY, 0, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::optional<PlanFixtureLayer::RepaintBatch> outer;
            if (c.depth > 0)
                outer.emplace(*m_layer);
            {
                std::optional<PlanFixtureLayer::RepaintBatch> inner;
                if (c.depth > 1)
                    inner.emplace(*m_layer);
                for (size_t i = 0; i < c.count; ++i)
                    fixtures[i]->repaintLook();
            }
            if (c.depth > 0) {
                EXPECT_TRUE(repaintedAreas().isEmpty()) << "nothing before the outermost batch ends";
            }
        }
        EXPECT_EQ(repaintedAreas(), c.expected);
    }
}

// The fixtures stay the scene's items: found under the pointer (the layer never is),
// selected by an area, and painting themselves again when they leave the layer or the layer
// goes first.
TEST_F(PlanFixtureLayerTest, FixturesStayItemsOfTheScene)
{
    const Archive::ObjectId square = addType(ModelClassSpot, 1);
    const Pair first = placeBoth(place(square), QPointF(50, 50));
    const Pair second = placeBoth(place(square), QPointF(80, 50));
    first.layered->setFlag(QGraphicsItem::ItemIsSelectable);
    EXPECT_EQ(m_layered.items(QPointF(50, 50)), QList<QGraphicsItem*>{first.layered});
    EXPECT_EQ(m_layered.itemAt(QPointF(50, 50), QTransform()), first.layered);
    EXPECT_TRUE(m_layered.items(QPointF(65, 50)).isEmpty()) << "between the fixtures lies nothing";
    QPainterPath area;
    area.addRect(QRectF(40, 40, 60, 20));
    m_layered.setSelectionArea(area);
    EXPECT_TRUE(first.layered->isSelected());
    EXPECT_TRUE(second.layered->isSelected());
    first.own->setSelected(true);
    second.own->setSelected(true);

    const QRectF shown(0, 0, 120, 100);
    second.layered->setLayer(nullptr);
    EXPECT_EQ(m_layer->fixtureCount(), 1u);
    EXPECT_EQ(renderOf(m_layered, shown, 2), renderOf(m_scene, shown, 2)) << "one painted by the layer, one by itself";
    delete m_layer;
    m_layer = nullptr;
    EXPECT_EQ(first.layered->layer(), nullptr);
    EXPECT_EQ(renderOf(m_layered, shown, 2), renderOf(m_scene, shown, 2)) << "both painted by themselves";
}

// --- Live colours at every level of detail -----------------------------------------

// The engine's output the live fixtures read: percentages by (element, parameter).
std::map<std::pair<int32_t, int32_t>, int32_t>& planLiveLevels()
{
    static std::map<std::pair<int32_t, int32_t>, int32_t> levels;
    return levels;
}

void readPlanLiveLevel(int32_t elementId, int32_t parameterId, ParameterDescription& output)
{
    output = ParameterDescription();
    const auto it = planLiveLevels().find({elementId, parameterId});
    output.percentage = it == planLiveLevels().end() ? INT_MAX : it->second << 16;
}

class PlanFixtureLiveTest : public PlanFixtureLayerTest
{
protected:
    void TearDown() override
    {
        m_feedback.stop();
        planLiveLevels().clear();
    }

    // A type of the kind whose cells mix their colour from cyan, magenta and yellow.
    Archive::ObjectId addColourType(int32_t kind, int cells, int32_t shape)
    {
        const Archive::ObjectId id = addType(kind, cells, shape);
        Archive::EditContext context;
        auto type = Archive::edit<FixtureModel>(id);
        for (FixtureModelElement& element : type->elements) {
            for (const uint32_t function : {FixtureFunctionId::Cyan, FixtureFunctionId::Magenta, FixtureFunctionId::Yellow}) {
                Parameter p;
                p.type = Ltp8Bit;
                element.parameters.emplace(function, p);
            }
            element.flags = FixtureModelElement::CmyMixing;
        }
        context.commit();
        return id;
    }

    // The engine puts out this colour at this level on the element.
    static void output(int32_t element, const QColor& colour, int32_t level = 100)
    {
        planLiveLevels()[{element, FixtureFunctionId::Intensity}] = level;
        planLiveLevels()[{element, FixtureFunctionId::Cyan}] = 100 - colour.red() * 100 / 255;
        planLiveLevels()[{element, FixtureFunctionId::Magenta}] = 100 - colour.green() * 100 / 255;
        planLiveLevels()[{element, FixtureFunctionId::Yellow}] = 100 - colour.blue() * 100 / 255;
    }

    static int32_t elementOf(Archive::ObjectId instance, size_t cell = 0)
    {
        const auto fixture = Archive::get<Fixture>(Archive::get<FixtureInstance>(instance)->fixtureId);
        return int32_t(fixture->elementIds.at(cell));
    }

    // The pixel of the picture at a scene point.
    static QRgb pixelAt(const QImage& image, const QPointF& scenePoint, double zoom)
    {
        return image.pixel(int(std::floor(scenePoint.x() * zoom)), int(std::floor(scenePoint.y() * zoom)));
    }

    FeedbackParameterReaderScope m_reader{&readPlanLiveLevel};
};

// What the plan shows of a live fixture is the engine's output colour and level, at its
// centre, whether the layer paints it (in whole pixels and from kept pictures when it is
// small, as a plan shown whole paints it) or it paints itself: square and round single cells,
// a moving head and each cell of a strip, from far out (cells three device pixels wide) to
// close up.
TEST_F(PlanFixtureLiveTest, CentresShowTheEnginesOutputAtEveryLevelOfDetail)
{
    const Archive::ObjectId square = addColourType(ModelClassLed, 1, FixtureModelSpec::Square);
    const Archive::ObjectId round = addColourType(ModelClassLed, 1, FixtureModelSpec::Circular);
    const Archive::ObjectId head = addColourType(ModelClassSpot, 1, FixtureModelSpec::Square);
    const Archive::ObjectId strip = addColourType(ModelClassLed, 4, FixtureModelSpec::Square);
    struct Placed
    {
        Archive::ObjectId instance;
        QPointF at;
    };
    const Placed placed[] = {{place(square), {20, 20}},  {place(round), {50, 20}},       {place(head), {80, 20}},
                             {place(square), {20, 50}},  {place(strip, 0, 0), {70, 50}}, {place(round, qRgba(30, 30, 200, 255)), {20, 80}}};
    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);
    const QColor blue(0, 0, 255);
    const QColor amber(255, 153, 0);
    output(elementOf(placed[0].instance), red);
    output(elementOf(placed[1].instance), green);
    output(elementOf(placed[2].instance), blue);
    // At 49 % the plan shows the level as the eye sees it (gamma corrected).
    output(elementOf(placed[3].instance), red, 49);
    const QColor cells[] = {red, green, blue, amber};
    for (size_t cell = 0; cell < 4; ++cell)
        output(elementOf(placed[4].instance, cell), cells[cell]);
    output(elementOf(placed[5].instance), amber, 0);
    const int dimmed = FeedbackElement::gammaTable()[49];
    struct Expected
    {
        QPointF at;
        QColor colour;
    };
    const std::vector<Expected> expected = {
        {placed[0].at, red},
        {placed[1].at, green},
        {placed[2].at, blue},
        {placed[3].at, QColor(255 * dimmed / 100, 0, 0)},
        {placed[4].at + QPointF(-15, 0), red},
        {placed[4].at + QPointF(-5, 0), green},
        {placed[4].at + QPointF(5, 0), blue},
        {placed[4].at + QPointF(15, 0), amber},
        {placed[5].at, QColor(Qt::black)},
    };

    m_feedback.start();
    for (const Placed& p : placed) {
        const Pair pair = placeBoth(p.instance, p.at);
        for (PlanFixture* fixture : {pair.own, pair.layered})
            fixture->renderer()->setFeedbackEnabled(true);
    }
    const QRectF shown(0, 0, 110, 100);
    for (const double zoom : {0.3, 0.45, 1.0, 6.0}) {
        const QImage layered = renderOf(m_layered, shown, zoom);
        const QImage own = renderOf(m_scene, shown, zoom);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(QColor(pixelAt(layered, expected[i].at, zoom)), expected[i].colour)
                << "painted by the layer, zoom " << zoom << ", point " << i;
            EXPECT_EQ(QColor(pixelAt(own, expected[i].at, zoom)), expected[i].colour)
                << "painted by itself, zoom " << zoom << ", point " << i;
        }
    }
}

// Far out, where a fixture is a few device pixels wide, a selected live fixture still shows
// its live colour inside a ring of the selection's colour (or, too small for a ring, an
// outline of it), a hovered one is outlined in the hover colour, a selected one that is not
// live is filled with the selection's colour; at a device pixel ratio of 2 as at 1.
TEST_F(PlanFixtureLiveTest, SelectionAndHoverShowAtLowDetail)
{
    const Archive::ObjectId square = addColourType(ModelClassLed, 1, FixtureModelSpec::Square);
    const Archive::ObjectId round = addColourType(ModelClassLed, 1, FixtureModelSpec::Circular);
    const QColor live(0, 255, 0);
    const QColor hover(255, 0, 255);
    const QColor previousHover = PlanFixtureBrush::highlightColour();
    PlanFixtureBrush::setHighlightColour(hover);
    const QColor selection = m_layered.palette().color(QPalette::Highlight);
    struct Case
    {
        Archive::ObjectId type;
        bool live;
        bool selected;
        bool hovered;
    } cases[] = {
        {square, true, true, false},  {round, true, true, false},   {square, true, false, true},
        {round, true, false, true},   {square, false, true, false}, {round, false, true, false},
        {square, true, false, false}, {round, true, false, false},
    };
    std::vector<PlanFixture*> fixtures;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Archive::ObjectId instance = place(cases[i].type);
        output(elementOf(instance), live);
        fixtures.push_back(placeBoth(instance, QPointF(15 + 20 * double(i % 4), 15 + 20 * double(i / 4))).layered);
    }
    m_feedback.start();
    for (size_t i = 0; i < std::size(cases); ++i) {
        fixtures[i]->renderer()->setFeedbackEnabled(cases[i].live);
        fixtures[i]->setSelected(cases[i].selected);
        fixtures[i]->setHighlight(cases[i].hovered ? PlanFixtureRenderer::HIGHLIGHT_HOVERED
                                                   : PlanFixtureRenderer::HIGHLIGHT_NONE);
    }
    const QRectF shown(0, 0, 90, 50);
    for (const int ratio : {1, 2}) {
        for (const double zoom : {0.6, 0.9}) {
            // Fixtures of 6 and 9 device pixels at ratio 1.
            QImage image((shown.size() * zoom * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                m_layered.render(&painter, QRectF(QPointF(0, 0), shown.size() * zoom), shown);
            }
            for (size_t i = 0; i < std::size(cases); ++i) {
                const QRectF area = fixtures[i]->sceneBoundingRect();
                const QRect pixels(QPoint(int(area.left() * zoom * ratio), int(area.top() * zoom * ratio)),
                                   QPoint(int(area.right() * zoom * ratio), int(area.bottom() * zoom * ratio)));
                // Circles are antialiased: a colour counts where a pixel comes close to it.
                const auto near = [](const QColor& a, const QColor& b, int units) {
                    return std::abs(a.red() - b.red()) <= units && std::abs(a.green() - b.green()) <= units &&
                           std::abs(a.blue() - b.blue()) <= units;
                };
                int selected = 0;
                int hovered = 0;
                for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                    for (int x = pixels.left(); x <= pixels.right(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        selected += near(c, selection, 40);
                        // The hover colour (magenta) over white, the fill or the outline.
                        hovered += c.red() - c.green() > 60 && c.blue() - c.green() > 60;
                    }
                const QPointF centre = fixtures[i]->scenePos() * zoom * ratio;
                const QColor middle = image.pixelColor(int(centre.x()), int(centre.y()));
                const std::string what = "case " + std::to_string(i) + " zoom " + std::to_string(zoom) + " ratio " +
                                         std::to_string(ratio);
                EXPECT_EQ(selected > 0, cases[i].selected) << what;
                EXPECT_EQ(hovered > 0, cases[i].hovered) << what;
                EXPECT_TRUE(near(middle, cases[i].live ? live : selection, 8))
                    << what << ": " << qPrintable(middle.name());
            }
            if (zoom == 0.9)
                korvel::test::saveReviewPicture(image, QStringLiteral("plan_fixtures_low_detail_x%1").arg(ratio));
        }
    }
    PlanFixtureBrush::setHighlightColour(previousHover);
}

// A tick of live feedback repaints the fixtures whose output changed, and only them.
TEST_F(PlanFixtureLiveTest, ATickRepaintsTheChangedFixtureAlone)
{
    const Archive::ObjectId square = addColourType(ModelClassLed, 1, FixtureModelSpec::Square);
    const Archive::ObjectId first = place(square);
    const Archive::ObjectId second = place(square);
    output(elementOf(first), QColor(255, 0, 0));
    output(elementOf(second), QColor(0, 0, 255));
    m_feedback.setClock([] { return int64_t(0); });
    m_feedback.start();
    PlanFixture* changing = placeBoth(first, QPointF(30, 30)).layered;
    PlanFixture* still = placeBoth(second, QPointF(80, 30)).layered;
    for (PlanFixture* fixture : {changing, still})
        fixture->renderer()->setFeedbackEnabled(true);
    // As the plan does on every announcement.
    QObject::connect(&m_feedback, &PlanFeedback::feedbackChanged, [&] {
        const PlanFixtureLayer::RepaintBatch batch(*m_layer, PlanFixtureLayer::FEEDBACK_SEPARATE_AREAS);
        changing->refreshFeedback();
        still->refreshFeedback();
    });
    repainted();
    const PlayParam::ChangeHook* hook = PlayParam::changeHook();
    ASSERT_NE(hook, nullptr);

    output(elementOf(first), QColor(0, 255, 0));
    hook->function(elementOf(first), FixtureFunctionId::Magenta, hook->context);
    hook->function(elementOf(first), FixtureFunctionId::Cyan, hook->context);
    m_feedback.forceFrameEvent();
    EXPECT_EQ(repainted(), changing->sceneBoundingRect());
    const QImage image = renderOf(m_layered, QRectF(0, 0, 110, 60), 1);
    EXPECT_EQ(QColor(image.pixel(30, 30)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(80, 30)), QColor(0, 0, 255));

    // Nothing changed: nothing is repainted.
    m_feedback.forceFrameEvent();
    m_feedback.forceTimerTick();
    EXPECT_TRUE(repainted().isNull());
}

} // namespace plan_fixture_test
