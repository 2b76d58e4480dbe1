/*
 * Exercises the timeline editor's widgets with synthetic mouse, wheel and key events and checks
 * the models, the selection and the time cursor behind them. The fixture opens a 60000 ms timeline
 * with one element on the root space and one on B; the ruler, row headers, element area, painter
 * and time panel are then built over the same scene editor. What one widget does is therefore read
 * back through the shared row model, element editor, timescale or cursor. Most gestures need a
 * hover first, then a press and a release. Some tests render into an image to check colours or
 * save pictures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QtCore/QScopeGuard>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "appengine/editable_fixture_selector.h"
#include "appengine/scene_editor.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/simulation/simulator_state_machine.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "appengine/plan/space_meta_data.h"
#include "groups/group.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "appengine/plan/space_group_cache.h"
#include "ru_dev/operations/timeline_operations.h"
#include "ru_dev/timeline/time_cursor.h"
#include "ru_dev/timeline/timescale_model.h"
#include "scene_test_support.h"
#include "review_pictures.h"
#include "widgets/scene/timeline/timeline_element_time_widget.h"
#include "widgets/scene/timeline/timeline_rows_widget.h"
#include "widgets/scene/timeline/timeline_widget.h"
#include "widgets/scene/timeline/timescale_widget.h"

namespace timeline_widgets_test {

using scene_test::inContext;
using std::chrono::milliseconds;

constexpr int ROW_HEIGHT = 24;
// In milliseconds. The element times, the drag limits and the click positions below are worked out
// from this one minute.
constexpr int32_t LENGTH = 60000;

// A timeline scene open in the scene editor with elements on the root space and on B.
class TimelineWidgetsTest : public scene_test::SceneTest
{
protected:
    // The project is opened and its queued calls are run first, then the timeline gets its length
    // and its elements, and only then is the scene opened. The elements take 10000 to 20000 on the
    // root and 30000 to 45000 on B, so both lie inside the 60000 ms and each row keeps free room
    // on both sides.
    void SetUp() override
    {
        SceneTest::SetUp();
        engine->workspaceServices().spaceMetaData()->rebuild();
        machine = engine->editingContext().stateMachine();
        machine->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(machine);
        scenes = engine->editingContext().sceneEditor();
        scene = makeTimelineScene(root);
        timelineId = Archive::get<Scene>(Archive::ObjectId(scene))->contentId;
        inContext([&] { PellixOperations::setTimelineLength(*Archive::edit<Timeline>(Archive::ObjectId(timelineId)), LENGTH); });
        onRoot = add(FixOrGroupKey::space(uint16_t(root)), 10000, 20000);
        onB = add(FixOrGroupKey::space(uint16_t(childB)), 30000, 45000);
        scenes->editScene(scene);
        scenes->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    }
    void TearDown() override
    {
        engine->simulationServices().timeCursor()->clear();
        SceneTest::TearDown();
    }

    // Places an element with the default preset template's default values and returns its id. The
    // id is written inside the lambda through a reference and returned straight afterwards, so
    // inContext has to run the lambda before it returns.
    uint32_t add(const FixOrGroupKey& key, int32_t start, int32_t end)
    {
        uint32_t id = 0;
        auto preset = engine->libraryServices().presetLibrary()->createPresetTemplate(
            engine->libraryServices().presetLibrary()->numberOf(
                engine->libraryServices().presetLibrary()->defaultPresetTemplate()));
        inContext([&] {
            TimelineEl el;
            el.linkedRows = {key};
            preset->setDefaults(el.value);
            TimelineBuilder::Operations builds;
            id = PellixOperations::addTimelineElement(*Archive::edit<Timeline>(Archive::ObjectId(timelineId)), el,
                                                      start, end, 0, 0, -1, -1, QString(), builds);
        });
        return id;
    }
    // The index is dereferenced without a check, so the space must have a row in the open
    // timeline.
    int rowOf(int32_t space) const
    {
        return *scenes->rowModel()->rowIndex(FixOrGroupKey::space(uint16_t(space)));
    }
    std::unique_ptr<TimelineWidget> makeArea(int width = 600)
    {
        auto area = std::make_unique<TimelineWidget>(scenes->rowModel(), scenes->elementEditor(),
                                                     engine->simulationServices().timelineElementPainter(),
                                                     scenes->timescale(),
                                                     engine->simulationServices().timeCursor(), ROW_HEIGHT);
        area->resize(width, ROW_HEIGHT * 4);
        area->show();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. A test goes on with the area even if this fails.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        return area;
    }
    // The middle of the row: row 1 gives y = 24 + 12 = 36. The x comes from the range shown at the
    // time of the call, so a point has to be worked out again after a zoom or a scroll.
    QPoint at(const TimelineWidget& area, int64_t ms, int row) const
    {
        return QPoint(area.mapper().timeToPos(ms), row * ROW_HEIGHT + ROW_HEIGHT / 2);
    }

    // The pointers are borrowed from the engine. The ids are filled in by SetUp and mean nothing
    // before it.
    ZelvoStateMachine* machine = nullptr;
    SceneEditor* scenes = nullptr;
    int32_t scene = -1;
    int32_t timelineId = -1;
    uint32_t onRoot = 0;
    uint32_t onB = 0;
};

// --- Time-scale widget ---------------------------------------------------------------------

TEST(TimescaleWidgetSteps, TheFirstStepAtLeastOneLabelWideIsChosen)
{
    struct Case
    {
        int64_t labelMs;
        int64_t label;
        int64_t tick;
    };
    // A step exactly as long as the label is enough: 100 takes the 100 ms step, while 101 goes on
    // to 200. 43200000 ms is twelve hours, the longest step, with a tick every three hours.
    for (const Case& c : {Case{6000, 10000, 2000}, Case{100, 100, 100}, Case{101, 200, 100},
                          Case{43200000, 43200000, 10800000}}) {
        const auto step = TimescaleWidget::stepFor(c.labelMs);
        ASSERT_TRUE(step) << c.labelMs;
        EXPECT_EQ(step->first, c.label) << c.labelMs;
        EXPECT_EQ(step->second, c.tick) << c.labelMs;
    }
    // One millisecond more than the longest step gives an empty result, which a caller has to
    // check before it reads the pair.
    EXPECT_FALSE(TimescaleWidget::stepFor(43200001)) << "no ticks above the table";
}

TEST_F(TimelineWidgetsTest, TheTimeScaleHandlesScrollAndZoomTheWindow)
{
    TimescaleModel* model = scenes->timescale();
    TimescaleWidget ruler(model, scenes->elementEditor(), engine->simulationServices().timeCursor());
    ruler.resize(600, ruler.minimumSizeHint().height());
    ruler.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ruler));

    // Both handles overlap at the timeline's start: the end handle wins there.
    model->setRange(0, 1000);
    // At 96 dpi this is y = 8, inside the bar at the top, and the margin m is 7. A window of 1000
    // ms out of 60000 is about 10 px wide on a ruler of 600 px, so 5 px past the margin is its
    // middle, where both handles can be grabbed.
    const int barY = int(Korvel::dpiScaled(6) + 2);
    const int m = int(Korvel::dpiScaled(7));
    QTest::mouseMove(&ruler, QPoint(m + 5, barY));
    EXPECT_EQ(ruler.mode(), TimescaleWidget::EndHandle);
    // At the timeline's end the start handle does.
    model->setRange(LENGTH - 1000, LENGTH);
    QTest::mouseMove(&ruler, QPoint(ruler.width() - m - 5, barY));
    EXPECT_EQ(ruler.mode(), TimescaleWidget::StartHandle);

    // A notch without Ctrl scrolls by one window; the window stops at the end.
    model->setRange(10000, 20000);
    // One notch moves the window of 10000 to 20000 on by its own width, to 20000 to 30000. The
    // drag below starts from that range.
    QWheelEvent scroll(QPointF(300, 20), ruler.mapToGlobal(QPointF(300, 20)), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&ruler, &scroll);
    EXPECT_EQ(model->start().count(), 20000);
    EXPECT_EQ(model->end().count(), 30000);

    // Dragging the window past the end keeps its width.
    QTest::mouseMove(&ruler, QPoint(250, barY));
    // The window now covers the second third of the bar, about x = 202 to 300, so 250 is near its
    // middle and clear of both handles. A press on a handle would resize the window instead of
    // moving it.
    ASSERT_EQ(ruler.mode(), TimescaleWidget::Window);
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(250, barY));
    // Names the left button as held, which tells a drag from a hover. The pointer ends 200 px
    // beyond the widget, far more than the window has room to move.
    QMouseEvent drag(QEvent::MouseMove, QPointF(ruler.width() + 200, barY), ruler.mapToGlobal(QPointF(ruler.width() + 200, barY)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&ruler, &drag);
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(ruler.width() + 200, barY));
    EXPECT_EQ(model->end().count(), LENGTH);
    // The end stops at 60000, so the start has to stop at 50000. Limiting each end by itself would
    // squeeze the window.
    EXPECT_EQ(model->end().count() - model->start().count(), 10000);

    // Clicking the ruler moves the cursor; the release leaves the stored position only. The
    // edited timeline's simulation is stopped first: on a loaded machine its tick would
    // otherwise show the playback position, which wins over the selected time.
    engine->simulationServices().simulationController()->stateMachine().stop(true);
    engine->simulationServices().timeCursor()->clearTime(TimeCursor::PlaybackTime);
    model->setRange(0, LENGTH);
    // With snapping on, the clicked time would move to a grid line and the tolerance below would
    // no longer speak of the pixel.
    scenes->elementEditor()->snapAction()->setChecked(false);
    QTest::mouseClick(&ruler, Qt::LeftButton, {}, QPoint(300, ruler.height() - 2));
    ASSERT_TRUE(engine->simulationServices().timeCursor()->time());
    // x = 300 is the middle of 600 px, which is 30000 ms with equal margins on both sides. One
    // pixel is about 100 ms, so the tolerance is about two pixels.
    EXPECT_NEAR(double(engine->simulationServices().timeCursor()->time()->count()), 30000.0, 200.0);
    EXPECT_EQ(engine->simulationServices().timeCursor()->timeType(), TimeCursor::SelectedTime);

    // A fixed time for the picture only; the checks are done.
    engine->simulationServices().timeCursor()->setTime(milliseconds(12345), TimeCursor::SelectedTime);
    korvel::test::saveReviewPicture(&ruler, QStringLiteral("timescale_widget"));
}

// --- Row headers ---------------------------------------------------------------------------

// Rows of many spaces, to show that the headers never render more than the rows in view.
class ManyRowsModel : public TimelineRowModel
{
public:
    explicit ManyRowsModel(int rows) : m_rows(rows) {}

protected:
    // Three keys repeat, so 3000 rows need no 3000 spaces. A key stands for many rows here, so the
    // test has to speak of row numbers and not look a row up by its key.
    std::vector<FixOrGroupKey> rowKeys() override
    {
        std::vector<FixOrGroupKey> keys;
        for (int i = 0; i < m_rows; ++i)
            keys.push_back(FixOrGroupKey::space(uint16_t(i % 3)));
        return keys;
    }

private:
    int m_rows;
};

// The relative luminance of a colour as contrast ratios weigh it.
double luminance(const QColor& c)
{
    // Undoes the display curve before the channels are weighed: small values are divided, larger
    // ones go through the power. The weights add up to 1, so white gives 1 and black 0. Alpha is
    // not looked at.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter and the result is
// at least 1. Black against white gives 1.05 / 0.05 = 21; the 0.05 also keeps black from dividing
// by zero.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The time cursor's label in its box, at both scales, in the dark and the light theme: the
// strongest text pixel stands out from the box as readable text does (at least 3 : 1).
TEST_F(TimelineWidgetsTest, TheCursorTimeReadsInBothThemes)
{
    ZelvoPreferences* preferences = engine->workspaceServices().preferences();
    const QVariant theme = preferences->value(ZelvoPreferences::Theme);
    // Puts the old theme back however the test ends, as the preference would otherwise stay
    // changed for whatever reads it next. The value is copied before the loop first changes it.
    const auto asFound = qScopeGuard([&] { preferences->setValue(ZelvoPreferences::Theme, theme); });
    TimeCursor* cursor = engine->simulationServices().timeCursor();
    for (const QString& name : {QStringLiteral("dark"), QStringLiteral("light")}) {
        preferences->setValue(ZelvoPreferences::Theme, name);
        // Lets events posted by the change of theme be handled before a new ruler is built and its
        // palette read.
        QCoreApplication::processEvents();
        TimescaleWidget ruler(scenes->timescale(), scenes->elementEditor(), cursor);
        ruler.resize(600, ruler.minimumSizeHint().height());
        scenes->timescale()->setRange(0, LENGTH);
        cursor->setTime(milliseconds(LENGTH / 2), TimeCursor::SelectedTime);
        const QFontMetricsF metrics(ruler.font());
        const QColor fill = ruler.palette().color(QPalette::Window);
        for (const qreal scale : {1.0, 2.0}) {
            SCOPED_TRACE(name.toStdString() + " at " + std::to_string(int(scale)));
            // The image has scale times as many pixels each way, 1200 across for 600 at scale 2.
            // With the device pixel ratio set, the widget still draws in its own units and fills
            // it.
            QImage image((QSizeF(ruler.size()) * scale).toSize(), QImage::Format_ARGB32);
            image.setDevicePixelRatio(scale);
            // The same colour as the contrast is measured against, so a pixel that nothing is
            // drawn on counts as 1 : 1 and cannot pass for text.
            image.fill(fill);
            ruler.render(&image);
            // The box, as the widget lays it: centred on the cursor, above the major ticks.
            const double base = ruler.height() - Korvel::dpiScaled(5);
            // The cursor stands at half of the full range, so it is drawn in the middle, x = 300,
            // and the box runs from 260 to 340.
            const double x = ruler.width() / 2.0;
            const QRect box = QRectF(x - 40, base - metrics.height() + 1, 80, metrics.height() - 2).toRect();
            double strongest = 1;
            // The box is in widget units but pixelColor() takes image pixels, so the bounds are
            // scaled: left 260 starts at pixel 520 at scale 2. The strongest pixel is kept because
            // the edges of smoothed letters are paler than their strokes.
            for (int py = int(box.top() * scale); py < int(box.bottom() * scale); ++py)
                for (int px = int(box.left() * scale); px < int(box.right() * scale); ++px)
                    strongest = std::max(strongest, contrast(image.pixelColor(px, py), fill));
            EXPECT_GE(strongest, 3.0) << "the cursor's time against its box";
            korvel::test::saveReviewPicture(image,
                                            QStringLiteral("timeline_cursor_time_%1_x%2").arg(name).arg(int(scale)));
        }
    }
    cursor->clear();
}

TEST_F(TimelineWidgetsTest, RowHeadersRenderOnlyTheRowsInViewAndReuseThePixmapWhileScrolling)
{
    ManyRowsModel model(3000);
    model.setTimeline(timelineId);
    ASSERT_EQ(model.rowCount(), 3000);
    TimelineRowsWidget headers(&model, engine->workspaceServices().spaceMetaData(),
                               engine->canvasServices().spaceGroupCache(), ROW_HEIGHT);
    headers.resize(160, ROW_HEIGHT * 10);
    headers.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&headers));
    // repaint() paints before it returns, where update() would only ask for it, so the count can
    // be read on the next line.
    headers.repaint();
    // Showing the widget may already have rendered more than once, so later counts are compared
    // with this one and not with a fixed number.
    const int rendered = headers.renderCount();
    ASSERT_GE(rendered, 1);
    EXPECT_LT(headers.cachedPixmap().height(), 32768) << "3000 rows would be 72,000 pixels";

    // Ten rows fit the view, so rows 5 to 14 are in view now. The count can stay the same only if
    // the first rendering went some way past the visible rows.
    headers.setScrollOffset(ROW_HEIGHT * 5);
    headers.repaint();
    EXPECT_EQ(headers.renderCount(), rendered) << "a scroll inside the rendered rows reuses them";

    // Row 2000 lies at 48000 px, far outside what was rendered, so exactly one new rendering is
    // due. It has to start at or a little above that row, within 100 rows, so that scrolling back
    // a bit needs no other.
    headers.setScrollOffset(ROW_HEIGHT * 2000);
    headers.repaint();
    EXPECT_EQ(headers.renderCount(), rendered + 1);
    EXPECT_LE(headers.cachedFirstRow(), 2000);
    EXPECT_GT(headers.cachedFirstRow(), 1900);

    // Only the width changes and the offset stays, so the rendering is due to the width alone.
    headers.resize(200, ROW_HEIGHT * 10);
    headers.repaint();
    EXPECT_EQ(headers.renderCount(), rendered + 2) << "a new width renders again";
}

// A row for a space and one for a space group in it: the group takes its level and
// space from the engine's group cache, and a space that holds a group shows the start of
// its own bar as a space with nested spaces does.
class KeysModel : public ZelvoTimelineRowModel
{
public:
    // The base constructor cannot reach this class's rowKeys(), and m_keys is set only after the
    // base is built, so the rows exist once setTimeline() is called on the finished model.
    KeysModel(ZelvoAppEngine* engine, std::vector<FixOrGroupKey> keys)
        : ZelvoTimelineRowModel(engine->workspaceServices().spaceMetaData(),
                                *engine->libraryServices().presetLibrary()), m_keys(std::move(keys))
    {
    }

protected:
    std::vector<FixOrGroupKey> rowKeys() override { return m_keys; }

private:
    std::vector<FixOrGroupKey> m_keys;
};

TEST_F(TimelineWidgetsTest, RowHeadersTakeGroupsFromTheGroupCache)
{
    constexpr uint16_t GROUP = 600;
    KeysModel model(engine.get(), {FixOrGroupKey::space(uint16_t(childC)), FixOrGroupKey::group(GROUP)});
    model.setTimeline(timelineId);
    ASSERT_EQ(model.rowCount(), 2);
    // Builds new headers on each call, so that no pixmap rendered before the group existed can be
    // read. Returns the level of row 1, the group, and one pixel out of row 0, the space.
    const auto barPixel = [&] {
        TimelineRowsWidget headers(&model, engine->workspaceServices().spaceMetaData(),
                                   engine->canvasServices().spaceGroupCache(), ROW_HEIGHT);
        headers.resize(160, ROW_HEIGHT * 2);
        QImage image(headers.size(), QImage::Format_ARGB32);
        // The qualified name picks QWidget's own render, whatever TimelineRowsWidget itself has
        // under that name.
        headers.QWidget::render(&image);
        const int k = int(engine->workspaceServices().spaceMetaData()->parentColours(Archive::ObjectId(childC)).size());
        // Each parent colour takes a strip 6 px wide, so the space's own bar begins at 6 * k. With
        // one parent the pixel read is x = 7, one inside the bar, near the top of the row.
        return std::make_pair(headers.levelOf(1), image.pixel(6 * k + 1, 3));
    };
    const auto [levelBefore, pixelBefore] = barPixel();
    EXPECT_EQ(levelBefore, 0) << "a group the cache does not know";

    inContext([&] {
        auto* group = new Group();
        group->makeSpaceGroup(childC);
        group->colour = 0xFF00FF00u;
        addNewObject(GROUP, group);
    });
    // The model and its keys stay as they were; only the new group and this rebuild lie between
    // the two looks, so a changed level or pixel has to come from them.
    engine->canvasServices().spaceGroupCache()->rebuild();
    const auto [levelAfter, pixelAfter] = barPixel();
    EXPECT_EQ(levelAfter, engine->canvasServices().spaceGroupCache()->depth(GROUP));
    EXPECT_GT(levelAfter, 0);
    // A QColor made from a pixel value is opaque whatever alpha the pixel has, so the colours
    // alone are compared.
    EXPECT_EQ(QColor(pixelAfter), engine->workspaceServices().spaceMetaData()->colour(Archive::ObjectId(childC)))
        << "the space's own bar starts";
    EXPECT_NE(pixelAfter, pixelBefore);
}

TEST_F(TimelineWidgetsTest, RowHeadersIndentNestedSpaces)
{
    TimelineRowsWidget headers(scenes->rowModel(), engine->workspaceServices().spaceMetaData(),
                               engine->canvasServices().spaceGroupCache(), ROW_HEIGHT);
    // The level comes from the row's key and the space metadata, so the headers need not be shown
    // or painted.
    EXPECT_EQ(headers.levelOf(rowOf(root)), 0);
    EXPECT_EQ(headers.levelOf(rowOf(childB)), 1);
}

// --- Element area --------------------------------------------------------------------------

TEST_F(TimelineWidgetsTest, CtrlClicksAddAndRemoveAndAPressOnASelectionKeepsItUntilTheRelease)
{
    auto area = makeArea();
    ZelvoTimelineElEditor* editor = scenes->elementEditor();
    // Starts from a known state, as opening the scene or showing the area might have left
    // something selected.
    editor->clearSelection();
    // Well inside the elements, 10000 to 20000 and 30000 to 45000, so that the clicks hit the
    // bodies and not the grab zones at the edges.
    const QPoint rootBody = at(*area, 15000, rowOf(root));
    const QPoint bBody = at(*area, 37000, rowOf(childB));

    QTest::mouseMove(area.get(), rootBody);
    QTest::mouseClick(area.get(), Qt::LeftButton, {}, rootBody);
    EXPECT_TRUE(editor->isSelected(onRoot));
    QTest::mouseMove(area.get(), bBody);
    QTest::mouseClick(area.get(), Qt::LeftButton, Qt::ControlModifier, bBody);
    EXPECT_TRUE(editor->isSelected(onRoot));
    EXPECT_TRUE(editor->isSelected(onB));

    // Pressing a selected element and releasing without moving leaves it alone selected.
    QTest::mousePress(area.get(), Qt::LeftButton, {}, bBody);
    EXPECT_TRUE(editor->isSelected(onRoot)) << "the change waits for the release";
    QTest::mouseRelease(area.get(), Qt::LeftButton, {}, bBody);
    EXPECT_FALSE(editor->isSelected(onRoot));
    EXPECT_TRUE(editor->isSelected(onB));

    // Only the element on B is left by now, so taking it out empties the selection and the cursor
    // has to lose its time as well.
    QTest::mouseClick(area.get(), Qt::LeftButton, Qt::ControlModifier, bBody);
    EXPECT_FALSE(editor->hasSelection()) << "Ctrl on a selected element removes it";
    EXPECT_FALSE(engine->simulationServices().timeCursor()->time()) << "no selection, no stored cursor";
}

// A press beside an element's edge, where no element lies, clears the selection on release;
// the cursor then keeps the time that was clicked.
TEST_F(TimelineWidgetsTest, ADeferredClearInAnEdgeZoneKeepsTheClickedTime)
{
    auto area = makeArea();
    ZelvoTimelineElEditor* editor = scenes->elementEditor();
    editor->snapAction()->setChecked(false);
    editor->select(onB, 5);
    // Two pixels past the end of the element on B: near enough to grab the edge, yet over no
    // element, so a click counts as one on empty ground.
    const QPoint beside = at(*area, 45000, rowOf(childB)) + QPoint(2, 0);
    QTest::mouseMove(area.get(), beside);
    ASSERT_EQ(area->cursor().shape(), Qt::SplitHCursor) << "the pointer is in the end edge's grab zone";
    // Worked out from the pixel and not written as 45000: a position is a whole pixel and covers
    // many milliseconds, and the two pixels beside the edge add to the time.
    const int64_t clicked = editor->snapTime(milliseconds(area->mapper().posToTime(beside.x())),
                                             area->mapper().pixelsPerMs())
                                .count();
    QTest::mousePress(area.get(), Qt::LeftButton, {}, beside);
    EXPECT_TRUE(editor->isSelected(onB)) << "the clear waits for the release";
    QTest::mouseRelease(area.get(), Qt::LeftButton, {}, beside);
    EXPECT_FALSE(editor->hasSelection());
    ASSERT_TRUE(engine->simulationServices().timeCursor()->time());
    EXPECT_EQ(engine->simulationServices().timeCursor()->time()->count(), clicked);
    // Guards against a match at 0, where a cursor that was merely reset would look like the
    // clicked one.
    EXPECT_GT(clicked, 0);
}

TEST_F(TimelineWidgetsTest, TheWheelZoomsOnlyWithCtrl)
{
    auto area = makeArea();
    TimescaleModel* model = scenes->timescale();
    model->setRange(0, LENGTH);
    const QPointF middle(300, ROW_HEIGHT / 2);
    QWheelEvent plain(middle, area->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area.get(), &plain);
    // Left unaccepted, the event goes on to the parent, which can use the notch for scrolling. The
    // ruler differs: there a notch without Ctrl moves the time window.
    EXPECT_FALSE(plain.isAccepted());
    EXPECT_EQ(model->end().count(), LENGTH);
    QWheelEvent zoom(middle, area->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area.get(), &zoom);
    EXPECT_TRUE(zoom.isAccepted());
    // Only asks for a narrower window; how much one notch zooms is left open.
    EXPECT_LT(model->end().count() - model->start().count(), LENGTH);
}

TEST_F(TimelineWidgetsTest, EscapeDuringADragRestoresTheElements)
{
    auto area = makeArea();
    ZelvoTimelineElEditor* editor = scenes->elementEditor();
    editor->snapAction()->setChecked(false);
    editor->select(onRoot, 5);
    const QPoint body = at(*area, 15000, rowOf(root));
    QTest::mouseMove(area.get(), body);
    QTest::mousePress(area.get(), Qt::LeftButton, {}, body);
    // The moves carry the held button and go out in steps, since a drag may need some distance
    // before it begins. By the last, 80 px out, it has to be running, or Escape would have nothing
    // to undo.
    for (int dx : {5, 40, 80}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(body + QPoint(dx, 0)), area->mapToGlobal(QPointF(body + QPoint(dx, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.get(), &move);
    }
    ASSERT_TRUE(editor->hasDragOperation());
    QTest::keyClick(area.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->hasDragOperation());
    // The button is still down when Escape is pressed. The release that follows must not put the
    // dropped move into effect, so the start is read only after it.
    QTest::mouseRelease(area.get(), Qt::LeftButton, {}, body + QPoint(80, 0));
    EXPECT_EQ(scenes->rowModel()->elementStart(onRoot).count(), 10000);
    EXPECT_EQ(engine->simulationServices().timeCursor()->time()->count(),
              10000) << "back on the earliest selected start";
}

// Select all is on while an element is left unselected, however the selection was made, and
// off once every element is, saying so; a timeline emptied has nothing to select, and says that.
TEST_F(TimelineWidgetsTest, SelectAllIsOffWhileEveryElementIsSelected)
{
    auto area = makeArea();
    ZelvoTimelineElEditor* editor = scenes->elementEditor();
    QAction* selectAll = area->selectAllAction();
    const QPoint rootBody = at(*area, 15000, rowOf(root));
    const QPoint bBody = at(*area, 37000, rowOf(childB));
    // Compared by address further down, so a case that expects this text has to name the variable
    // and not repeat the words.
    const char* everything = "Everything on the timeline is selected already.";
    struct Case
    {
        const char* selection;
        std::function<void()> select;
        // Null where the action is to stay on; otherwise the reason its tooltip has to give.
        const char* whyOff;
    };
    // Each step builds on the selection the one before it left, so the order counts: Ctrl+click on
    // B first completes the selection and, repeated, takes B out again. The timeline is emptied
    // last, as nothing could be selected after that.
    const Case cases[] = {
        {"nothing", [&] { editor->clearSelection(); }, nullptr},
        {"one of two, clicked", [&] { QTest::mouseClick(area.get(), Qt::LeftButton, {}, rootBody); }, nullptr},
        {"both, the second Ctrl+clicked",
         [&] { QTest::mouseClick(area.get(), Qt::LeftButton, Qt::ControlModifier, bBody); }, everything},
        {"one again, the second Ctrl+clicked off",
         [&] { QTest::mouseClick(area.get(), Qt::LeftButton, Qt::ControlModifier, bBody); }, nullptr},
        {"both, by Ctrl+A", [&] { QTest::keyClick(area.get(), Qt::Key_A, Qt::ControlModifier); }, everything},
        {"none, the timeline emptied", [&] { scenes->rowModel()->clear(); },
         "There is nothing on the timeline to select."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        c.select();
        EXPECT_EQ(selectAll->isEnabled(), !c.whyOff);
        if (c.whyOff)
            EXPECT_TRUE(selectAll->toolTip().contains(QLatin1String(c.whyOff))) << selectAll->toolTip().toStdString();
        else
            EXPECT_FALSE(selectAll->toolTip().contains(QLatin1String(everything)));
        // Both cases that end with everything selected come here, and the later picture is saved
        // under the same name.
        if (c.whyOff == everything) {
            // The widget's menu, as a right click shows it.
            QMenu menu;
            // The menu does not take ownership of the action, so the area can go on using it after
            // the menu is gone.
            menu.addAction(selectAll);
            // popup() returns at once, where exec() would wait for a choice. The events are then
            // handled so that the menu is painted before its picture is taken.
            menu.popup(QPoint(0, 0));
            QCoreApplication::processEvents();
            korvel::test::saveReviewPicture(&menu, QStringLiteral("timeline_menu_all_selected"));
            menu.close();
        }
    }
}

TEST_F(TimelineWidgetsTest, WithoutATimelineNothingButTheBackgroundIsPainted)
{
    auto area = makeArea();
    // Cleared with the area already on the screen, so leftovers of the elements it has shown would
    // be found too.
    scenes->rowModel()->clear();
    QImage image(area->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The default flags would also draw the window background and the children; with none set,
    // only the widget's own painting reaches the image.
    area->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    bool onlyBackground = true;
    // The first pixel stands for the background, and the search ends at the first one that
    // differs.
    for (int y = 0; y < image.height() && onlyBackground; ++y)
        for (int x = 0; x < image.width() && onlyBackground; ++x)
            onlyBackground = image.pixel(x, y) == image.pixel(0, 0);
    EXPECT_TRUE(onlyBackground);
}

// --- Painter -------------------------------------------------------------------------------

TEST_F(TimelineWidgetsTest, APaintedElementShorterThanTheMinimumIsNotPlaced)
{
    // The painter asks the application for Ctrl, which keeps the modifiers of the last input
    // event: an earlier test's Ctrl click would still count as held.
    {
        QWidget elsewhere;
        elsewhere.resize(20, 20);
        elsewhere.show();
        QTest::mouseClick(&elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_FALSE(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    }
    TimelineElementPainter* painter = engine->simulationServices().timelineElementPainter();
    scenes->elementEditor()->snapAction()->setChecked(false);
    painter->addAction()->setChecked(true);
    // Checking the action only asks for the mode. The queued calls have to run before the painter
    // is ready, and a placement before that would prove nothing.
    ZelvoStateMachine::flushQueuedCalls(machine);
    ASSERT_EQ(painter->state(), TimelineElementPainter::Ready);
    // C's row has no elements, so only the end of the timeline can cut the placement short.
    painter->setHoverRow(FixOrGroupKey::space(uint16_t(childC)));
    const uint32_t before = Archive::get<Timeline>(Archive::ObjectId(timelineId))->elementCount();

    // 50 ms before the end: the 100 ms minimum is cut at the end and nothing is placed.
    painter->placeAt(milliseconds(LENGTH - 50), 1.0);
    EXPECT_EQ(Archive::get<Timeline>(Archive::ObjectId(timelineId))->elementCount(), before);

    // A click with room places 10 seconds, shortened to the next element of the row.
    painter->setHoverRow(FixOrGroupKey::space(uint16_t(childB)));
    // The mode is asked for again, so this part does not depend on whether the failed placement
    // ended it.
    painter->addAction()->setChecked(true);
    ZelvoStateMachine::flushQueuedCalls(machine);
    ASSERT_EQ(painter->state(), TimelineElementPainter::Ready);
    // Ten seconds would reach 37000, but the element on B starts at 30000, so the new one has to
    // end there and runs for 3000 ms.
    painter->placeAt(milliseconds(27000), 1.0);
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    ASSERT_EQ(timeline->elementCount(), before + 1);
    EXPECT_EQ(painter->state(), TimelineElementPainter::Inactive) << "without Ctrl one placement ends the mode";
    bool found = false;
    // placeAt() returns no id here, so the first few ids are tried and the two known elements left
    // out. The new element has to have an id below 4 to be found.
    for (const uint32_t id : {0u, 1u, 2u, 3u}) {
        if (timeline->hasElement(id) && id != onRoot && id != onB) {
            EXPECT_EQ(timeline->elementTimes(id), (std::pair<int32_t, int32_t>{27000, 30000}));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

// --- Fixture selector ----------------------------------------------------------------------

TEST(EditableFixtureSelectorRandom, ExactlyHalfIsRemovedRoundedDown)
{
    // An odd count keeps the larger part: of 5 bits 2 go and 3 stay, and a single bit stays. Which
    // bits go is random, so only their number is checked.
    for (const auto& [n, left] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {5, 3}, {100, 50}}) {
        bitvector bits(200);
        // Every second bit is set, so the set bits have gaps as a real selection may. The last for
        // n = 100 is bit 198, inside the 200.
        for (int i = 0; i < n; ++i)
            bits.set(size_t(i * 2));
        EditableFixtureSelector::removeRandomHalf(bits);
        EXPECT_EQ(int(bits.count()), left) << n;
    }
}

TEST_F(TimelineWidgetsTest, TheSelectorActionsCarryTheirTexts)
{
    EditableFixtureSelector* selector = engine->simulationServices().editableFixtureSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->action(EditableFixtureSelector::SelectColourTemperature)->text(), QStringLiteral("CCT"));
    // Looks for a part of the tooltip, so it may say more than this.
    EXPECT_TRUE(selector->action(EditableFixtureSelector::InvertSelection)
                    ->toolTip()
                    .contains(QStringLiteral("Invert the current fixture selection within the space")));
}

// --- Element time panel --------------------------------------------------------------------

TEST_F(TimelineWidgetsTest, TheTimePanelShowsTheSelectionAndHidesRowsTheModelHides)
{
    TimelineElementTimeWidget panel(scenes);
    panel.resize(300, 240);
    panel.show();
    // isVisible() is true only when the parents are shown too, so the checks below need the panel
    // on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    scenes->elementEditor()->select(onB, 5);
    EXPECT_EQ(panel.timeEditor(0)->time(), 30000);
    EXPECT_TRUE(panel.timeEditor(0)->isVisible());
    EXPECT_FALSE(panel.skewTypeCombo()->isVisible()) << "the model never shows the skew rows";
    EXPECT_FALSE(panel.label(5)->isVisible());

    scenes->elementEditor()->clearSelection();
    EXPECT_FALSE(panel.timeEditor(0)->isVisible()) << "nothing selected hides the times";
    EXPECT_FALSE(panel.label(0)->isVisible());

    // Selecting again after the clear shows that hiding is undone and not left for good.
    scenes->elementEditor()->select(onB, 5);
    EXPECT_TRUE(panel.timeEditor(0)->isVisible());

    // The lists are filled even though the model hides their rows.
    EXPECT_EQ(panel.skewTypeCombo()->count(), 7);
    EXPECT_EQ(panel.skewDirectionCombo()->count(), 5);
}

// Text that is no time, typed into Start and left with Return or by leaving the field, moves
// nothing: the field shows the stored time again and the line under the times says why, as
// text left there as typed looked taken. A time moves the element, and a time longer than any
// timeline is refused and the stored time shown again.
TEST_F(TimelineWidgetsTest, TextThatIsNoTimeLeavesTheElementWhereItIs)
{
    // Owns the panel and the second field, which are its children. The window has to become
    // active, as a field in an inactive window does not get the focus and leaving it would then go
    // unnoticed.
    QWidget window;
    auto* panel = new TimelineElementTimeWidget(scenes, &window);
    auto* other = new QLineEdit(&window);
    panel->setGeometry(0, 0, 300, 240);
    other->setGeometry(0, 250, 100, 20);
    window.resize(300, 280);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    scenes->elementEditor()->select(onB, 5);
    NaturalTimeEditWidget* start = panel->timeEditor(0);
    ASSERT_EQ(start->time(), 30000);

    struct Row
    {
        const char* typed;
        bool byFocus;
    };
    // The last two rows leave by moving the focus and the others by Return, as both ways have to
    // end in the same refusal. "ms" and "hm" are units without a number.
    for (const Row& row : {Row{"", false}, Row{"h", false}, Row{".", false}, Row{"ms", true}, Row{"hm", true}}) {
        // The focus is taken back for each row, since a row that leaves by focus ends in the other
        // field.
        start->setFocus();
        start->selectAll();
        // Typing over the selection would replace it, but the first row types nothing, so the old
        // text has to be deleted on its own.
        QTest::keyClick(start, Qt::Key_Backspace);
        QTest::keyClicks(start, QString::fromLatin1(row.typed));
        if (row.byFocus)
            other->setFocus();
        else
            QTest::keyClick(start, Qt::Key_Return);
        EXPECT_EQ(scenes->rowModel()->elementStart(onB).count(), 30000) << row.typed;
        // The stored 30000 ms written out as the field shows it, so what was typed is really gone
        // and not only refused.
        EXPECT_EQ(start->text(), QStringLiteral("30.00")) << row.typed;
        EXPECT_EQ(start->time(), 30000) << row.typed;
        EXPECT_FALSE(panel->refusal()->isHidden()) << row.typed;
        EXPECT_EQ(panel->refusal()->text(), QStringLiteral("Type a time on the timeline, such as 1:30 or 45s."));
    }

    // Elements that start apart show no start: left empty, the field says nothing; text that
    // is no time there is taken back to the empty field, and said.
    scenes->elementEditor()->selectAll();
    ASSERT_TRUE(start->text().isEmpty());
    EXPECT_TRUE(panel->refusal()->isHidden()) << "what was said of the one element goes";
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
    // An empty field is accepted here but refused above: there it replaced a shown time, here it
    // is what the field showed already.
    EXPECT_TRUE(start->text().isEmpty());
    EXPECT_TRUE(panel->refusal()->isHidden()) << "nothing typed, nothing to say";
    QTest::keyClicks(start, QStringLiteral("h"));
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_TRUE(start->text().isEmpty());
    EXPECT_FALSE(panel->refusal()->isHidden());
    // Both selected elements are checked, since a time taken from this field could move either of
    // them.
    EXPECT_EQ(scenes->rowModel()->elementStart(onRoot).count(), 10000);
    EXPECT_EQ(scenes->rowModel()->elementStart(onB).count(), 30000);
    scenes->elementEditor()->select(onB, 5);

    // 1000 hours do not fit an element's time.
    start->setFocus();
    start->selectAll();
    // 1000 hours are 3,600,000,000 ms, above the 2,147,483,647 that a signed 32-bit time can hold.
    // Cut down to 32 bits it would come out as some other time, so it has to be refused before
    // that.
    QTest::keyClicks(start, QStringLiteral("1000h"));
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(scenes->rowModel()->elementStart(onB).count(), 30000);
    EXPECT_EQ(start->time(), 30000);

    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, QStringLiteral("28s"));
    QTest::keyClick(start, Qt::Key_Return);
    // Shows that the refusals before did not leave the field unable to take an edit; 28000 keeps
    // the element inside the timeline.
    EXPECT_EQ(scenes->rowModel()->elementStart(onB).count(), 28000) << "a time is an edit";
}

// --- Pictures ------------------------------------------------------------------------------

TEST_F(TimelineWidgetsTest, ReviewPicturesOfTheTimelineEditor)
{
    if (korvel::test::reviewPictureFolder().isEmpty())
        GTEST_SKIP() << "no pictures asked for";
    QWidget frame;
    auto* layout = new QGridLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // These three are made without a parent; adding them to the layout makes them children of the
    // frame, which deletes them.
    auto* ruler = new TimescaleWidget(scenes->timescale(), scenes->elementEditor(),
                                      engine->simulationServices().timeCursor());
    auto* headers =
        new TimelineRowsWidget(scenes->rowModel(), engine->workspaceServices().spaceMetaData(),
                               engine->canvasServices().spaceGroupCache(), ROW_HEIGHT);
    auto* area = new TimelineWidget(scenes->rowModel(), scenes->elementEditor(),
                                    engine->simulationServices().timelineElementPainter(),
                                    scenes->timescale(), engine->simulationServices().timeCursor(), ROW_HEIGHT);
    // The ruler sits above the element area in the same column, so both get the same width and
    // their times can line up. The corner above the headers stays empty, and extra width goes to
    // the second column.
    layout->addWidget(ruler, 0, 1);
    layout->addWidget(headers, 1, 0);
    layout->addWidget(area, 1, 1);
    layout->setColumnStretch(1, 1);
    headers->setMinimumWidth(140);
    // Room for three rows, 72 px, under the ruler at its smallest height, with 4 px to spare.
    frame.resize(720, ROW_HEIGHT * 3 + ruler->minimumSizeHint().height() + 4);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    scenes->elementEditor()->select(onB, 5);
    for (const qreal scale : {1.0, 2.0}) {
        // Rendered anew at each scale and not enlarged, so the larger picture shows the lines and
        // text as a screen of that density would.
        QImage image((QSizeF(frame.size()) * scale).toSize(), QImage::Format_ARGB32);
        image.setDevicePixelRatio(scale);
        image.fill(frame.palette().window().color());
        frame.render(&image);
        korvel::test::saveReviewPicture(image, QStringLiteral("timeline_editor_x%1").arg(int(scale)));
    }
    TimelineElementTimeWidget panel(scenes);
    panel.setFixedWidth(int(Korvel::dpiScaled(300)));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    korvel::test::saveReviewPicture(&panel, QStringLiteral("timeline_element_time_widget"));
}

} // namespace timeline_widgets_test
