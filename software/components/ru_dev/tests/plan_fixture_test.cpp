#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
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
#include "review_pictures.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_fixture.h"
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

} // namespace plan_fixture_test
