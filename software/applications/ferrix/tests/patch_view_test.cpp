/*
 * Drives a shown PatchView with synthetic Qt events and compares its layout, painting, selection
 * and drag state with expected values. The tests build a view of a given column count, select the
 * universe whose channels it shows, then send mouse, key, hover and drag events to the view or its
 * viewport. Channels are 0-based here, while the numbers painted in cells and shown in tool tips
 * are 1-based. Three fixtures derived from PatchViewTest prepare patched spots, a four-channel
 * type, or records to drag. Menus and drags go through replaceable runners, so a test runs its
 * script where a blocking loop would otherwise wait for the user.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include "appengine/plan/item_under_mouse.h"
#include "comms/channel_highlighter.h"
#include "models/live_output_manager.h"
#include "widgets/item_context_menus.h"
#include <QtTest/QSignalSpy>
#include "appengine/zelvo_mime_data.h"
#include "korvel_widgets/canvas/auto_scroll_controller.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "patch_view_test_support.h"

namespace patch_view_test {
namespace {

using fixture_commands_test::inContext;

TEST_F(PatchViewTest, TheGridLaysOutTheUniversesChannelsAndHitTestsItsCells)
{
    // The argument is the number of columns the view is made wide enough for.
    makeView(10);
    selectUniverse(Archive::ObjectId(universe));
    const PatchLayout& layout = view->layout();
    EXPECT_EQ(layout.cellHeight, int(Korvel::dpiScaled(44)));
    // Integer division cuts the width down: at a scale of 1 a height of 44 gives 176 / 3 = 58.
    EXPECT_EQ(layout.cellWidth, layout.cellHeight * 4 / 3);
    EXPECT_EQ(view->sizeHint(), QSize(layout.cellWidth * 4, layout.cellHeight * 4));
    EXPECT_EQ(view->minimumSizeHint(), view->sizeHint());
    EXPECT_EQ(view->font().pointSizeF(), 7.949999999999999);
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(view->acceptDrops());
    EXPECT_EQ(layout.channelCount, 512);
    // 52 rows: the last holds channels 511 and 512 (0-based 510 and 511).
    EXPECT_EQ(layout.contentSize, QSize(layout.cellWidth * 10, layout.cellHeight * 52));
    // With ten columns channel 511 is at row 51, column 1, hence an x of one cell and a y of 51
    // cells.
    EXPECT_EQ(view->cellRect(511), QRect(layout.cellWidth, layout.cellHeight * 51, layout.cellWidth, layout.cellHeight));

    const int w = layout.cellWidth;
    const int h = layout.cellHeight;
    // A point in content coordinates, which equal viewport coordinates while nothing is scrolled,
    // and the channel expected there; -1 stands for no channel.
    struct Row
    {
        QPoint content;
        int channel;
    };
    // The points sit on cell edges. The last pixel of row 1 still belongs to channel 10, and a
    // point past the tenth column hits nothing instead of wrapping to the next row. Column 2 of
    // row 51 would be channel 512, one beyond the last. Negative coordinates must not round
    // towards cell 0.
    const Row rows[] = {
        {{0, 0}, 0},           {{w * 9 + 1, 1}, 9},  {{0, h}, 10},          {{w - 1, h * 2 - 1}, 10},
        {{w + 1, h * 51}, 511}, {{w * 2, h * 51}, -1}, {{w * 10 + 1, 0}, -1}, {{-1, 5}, -1},
        {{5, -1}, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(view->channelAt(row.content), row.channel) << row.content.x() << "," << row.content.y();

    // Scrolled two rows down, the viewport's top left is channel 20.
    view->verticalScrollBar()->setValue(h * 2);
    EXPECT_EQ(view->viewContext().scrollOffset, QPoint(0, h * 2));
    // Viewport point (1, 1) is content point (1, 2h + 1), so row 2, column 0: 2 * 10 + 0 = 20.
    EXPECT_EQ(view->channelAt(QPoint(1, 1)), 20);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), layout.contentSize.height() - view->viewport()->height());
    EXPECT_EQ(view->verticalScrollBar()->singleStep(), h);
    EXPECT_EQ(view->horizontalScrollBar()->singleStep(), w);
    EXPECT_EQ(view->viewContext().autoScroll->interval(), 100);

    // Narrower than a cell: still one column.
    view->resize(w / 2, 200);
    QCoreApplication::processEvents();
    // Half a cell's width holds no whole cell, so the count is raised to its minimum of one.
    EXPECT_EQ(view->layout().columns, 1);
}

// A view paints the grid's rows as they come into view: scrolled through, it shows what a
// view whose grid was drawn whole shows, and its grid ends up the same pixels.
TEST_F(PatchViewTest, TheGridDrawnRowByRowAsItScrollsIsTheGridDrawnWhole)
{
    makeView(10);
    selectUniverse(Archive::ObjectId(universe));
    // Sized as makeView sizes a view, once shown.
    std::unique_ptr<PatchView> whole(newView());
    whole->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(whole.get()));
    whole->resize(view->size());
    QCoreApplication::processEvents();
    // The pictures can only be compared if both views have the same columns and scroll range;
    // otherwise they would differ because of layout, not drawing.
    ASSERT_EQ(whole->layout().columns, view->layout().columns);
    ASSERT_EQ(whole->verticalScrollBar()->maximum(), view->verticalScrollBar()->maximum());
    // Its first paint drew the rows in view: a palette change has the grid drawn anew, and
    // asked for before any paint, it is drawn whole.
    QEvent paletteChange(QEvent::PaletteChange);
    // sendEvent delivers at once, so no paint comes between the palette change and the request for
    // the grid image on the next line.
    QCoreApplication::sendEvent(whole.get(), &paletteChange);
    const QImage wholeGrid = whole->renderer().gridImage();

    const int h = view->layout().cellHeight;
    // The stops are the top, a place where rows are cut at the viewport's edges, the end, and the
    // top again, whose rows are then already drawn. The scroll bar clamps a value beyond its
    // maximum, so h * 51 means the end for any viewport taller than a row.
    for (const int scrolled : {0, h * 20 + h / 3, h * 51, 0}) {
        for (PatchView* each : {view, whole.get()})
            each->verticalScrollBar()->setValue(scrolled);
        EXPECT_EQ(view->viewport()->grab().toImage(), whole->viewport()->grab().toImage()) << scrolled;
    }
    // Rows between the stops need not have been on screen, so this also covers rows that are still
    // to be drawn when the image is asked for.
    EXPECT_EQ(view->renderer().gridImage(), wholeGrid);
}

// The grid's cells are one rounded rectangle copied where the pixel ratio is whole: the
// grid holds the pixels of every cell drawn in place, with its number, in the palette's
// colours; after a palette change too (the copied rectangle follows it).
TEST_F(PatchViewTest, TheGridHoldsEachCellAsDrawnInPlace)
{
    makeView(10);
    selectUniverse(Archive::ObjectId(universe));
    // Builds the reference picture with the size, format and pixel ratio of the image it is
    // compared with, because QImage's equality looks at size and format as well as pixels. It
    // reads the view's palette on each call, so it follows the palette change below.
    const auto drawnInPlace = [this](const QImage& like) {
        const PatchLayout& layout = view->layout();
        QImage image(like.size(), like.format());
        image.setDevicePixelRatio(like.devicePixelRatio());
        // A new QImage holds uninitialised pixels; the gaps between the cells are never painted
        // and would otherwise compare at random.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette palette = view->palette();
        const int inset = int(Korvel::dpiScaled(6));
        const qreal radius = Korvel::dpiScaled(4);
        for (int channel = 0; channel < layout.channelCount; ++channel) {
            // The rectangle shrinks by the inset on each side, which leaves a gap of twice the
            // inset, 12 pixels at a scale of 1, between neighbours. The number is centred in the
            // same reduced rectangle.
            const QRect cell = layout.cellRect(channel).adjusted(inset, inset, -inset, -inset);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette.brush(QPalette::AlternateBase));
            painter.drawRoundedRect(cell, radius, radius, Qt::AbsoluteSize);
            painter.setPen(palette.color(QPalette::WindowText));
            painter.drawText(cell, Qt::AlignCenter, QString::number(channel + 1));
        }
        return image;
    };
    const QImage grid = view->renderer().gridImage();
    EXPECT_EQ(grid, drawnInPlace(grid));

    QPalette palette = view->palette();
    palette.setColor(QPalette::AlternateBase, QColor(200, 40, 90));
    view->setPalette(palette);
    const QImage recoloured = view->renderer().gridImage();
    // Shows that the new colour reached the grid, so that the comparison after it is not made with
    // a stale image.
    EXPECT_NE(recoloured, grid);
    EXPECT_EQ(recoloured, drawnInPlace(recoloured));
}

// A column count that changes and comes back before the next paint (a page laid out anew on
// its way to where it shows) keeps the rows the grid has drawn; one that stays draws them anew.
TEST_F(PatchViewTest, ALayoutThatComesBackBeforeThePaintKeepsTheDrawnGrid)
{
    makeView(10);
    selectUniverse(Archive::ObjectId(universe));
    const int width = view->width();
    const int cell = view->layout().cellWidth;
    const QImage whole = view->renderer().gridImage();
    // QImage's cache key names the pixel data itself, not its content. An unchanged key proves
    // that the grid was kept, where equal pixels could also come from drawing it again.
    const qint64 drawn = whole.cacheKey();

    // No events are processed between the two resizes, so no paint can happen at nine columns. The
    // layout follows each resize at once, as the assertions on its columns show.
    view->resize(width - cell, view->height());
    ASSERT_EQ(view->layout().columns, 9);
    view->resize(width, view->height());
    ASSERT_EQ(view->layout().columns, 10);
    EXPECT_EQ(view->renderer().gridImage().cacheKey(), drawn);
    EXPECT_EQ(view->renderer().gridImage(), whole);

    view->resize(width - cell, view->height());
    // Asking for the image at nine columns settles the new layout, and this is the point where the
    // kept drawing is given up.
    const QImage narrower = view->renderer().gridImage();
    EXPECT_NE(narrower.cacheKey(), drawn);
    // The image is as wide as the columns together: ten cells of 58 pixels make 580, and nine make
    // 522.
    EXPECT_EQ(narrower.width(), whole.width() * 9 / 10);
}

// A resize that keeps the column count (only the height changes, or the width within a
// cell) still moves the scroll range to the rows that do not fit.
TEST_F(PatchViewTest, EveryResizeScrollsToTheLastRowAndNoFurther)
{
    makeView(10);
    selectUniverse(Archive::ObjectId(universe));
    // A reference, so it shows the layout after each resize in the loop below.
    const PatchLayout& layout = view->layout();
    const int width = view->width();
    const int h = layout.cellHeight;
    // The width change is counted from the view's first width, not from the row before, so the
    // changes do not add up.
    struct Row
    {
        int widthChange;
        int height;
    };
    // Taller, lower, taller than the whole grid, and back into scrolling at a width a few
    // pixels off that still holds ten cells.
    const Row rows[] = {{0, 500}, {0, 200}, {0, h * 60}, {-2, 300}, {0, h * 7 + h / 2}};
    for (const Row& row : rows) {
        // At h * 60 all 52 rows fit and the maximum must be 0, not negative. At seven and a half
        // rows the range ends in the middle of a cell, at 52h less the viewport's height.
        view->resize(width + row.widthChange, row.height);
        QCoreApplication::processEvents();
        ASSERT_EQ(layout.columns, 10) << row.height;
        const int port = view->viewport()->height();
        EXPECT_EQ(view->verticalScrollBar()->maximum(), std::max(0, layout.contentSize.height() - port)) << row.height;
        EXPECT_EQ(view->verticalScrollBar()->pageStep(), port) << row.height;
        // At the end of the range the last row (channels 510 and 511) ends at the viewport's bottom.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        // Where the whole grid fits, the viewport's bottom can lie below the last row, and there
        // would be no channel to find.
        if (layout.contentSize.height() > port) {
            EXPECT_EQ(view->channelAt(QPoint(1, port - 1)), 510) << row.height;
        }
    }
}

TEST_F(PatchViewTest, TheChannelCountFollowsTheUniverseKindAndNoUniverseHitsNothing)
{
    makeView(8);
    struct Row
    {
        uint16_t kind;
        int channels;
    };
    // The kind alone sets the number of channels. At eight columns these make 64, 192, 8 and 2
    // rows; the + 7 below rounds a partly filled row up, though none of these counts needs it.
    const Row rows[] = {{UniverseAddress::Sacn, 512},
                        {UniverseAddress::WykSdi, 1536},
                        {UniverseAddress::Dali, 64},
                        {UniverseAddress::KVessaQuibbet, 16}};
    for (const Row& row : rows) {
        selectUniverse(addUniverse(row.kind, 3));
        EXPECT_EQ(view->layout().channelCount, row.channels) << row.kind;
        EXPECT_EQ(view->layout().contentSize.height(),
                  view->layout().cellHeight * ((row.channels + 7) / 8))
            << row.kind;
    }
    // With no universe selected the layout has no channels, so even the place of the first cell
    // hits nothing.
    engine->editingContext().selectionManager()->clearSelection(Universe::ARRAY_ID);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->layout().channelCount, 0);
    for (const QPoint& at : {QPoint(0, 0), QPoint(10, 10), cell(0)})
        EXPECT_EQ(view->channelAt(at), -1);
}

// Spots (3 channels) at 0, 10, 20 and 30: fixtures in the order patched.
class PatchViewSelectionTest : public PatchViewTest
{
protected:
    // Spot i covers three channels from i * 10, so 0 to 2, 10 to 12, 20 to 22 and 30 to 32, and
    // the channels between are free for clicks on no record. The base SetUp runs first, since it
    // provides what the patching needs.
    void SetUp() override
    {
        PatchViewTest::SetUp();
        for (int i = 0; i < 4; ++i)
            spots[i] = addPatchedFixture(spotType, uint32_t(i + 1), uint16_t(i * 10));
        makeView(10);
        selectUniverse(Archive::ObjectId(universe));
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
        // partial patch.
        ASSERT_EQ(records().size(), 4);
    }
    // Sends press and release to the viewport, which is where a scroll area receives its mouse
    // events. Any channel of a record will do, not only its first.
    void click(int channel, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(port(), button, modifiers, cell(channel));
    }
    // The arguments are positions in spots, while the bits set are the fixtures' object ids, by
    // which the application's selection is kept.
    bitvector fixtureSet(std::initializer_list<int> indices) const
    {
        bitvector bits(2000);
        for (int i : indices)
            bits.set(spots[i]);
        return bits;
    }
    Archive::ObjectId spots[4] = {};
};

TEST_F(PatchViewSelectionTest, ClicksSelectRecordsAndTheApplicationSelectsTheirFixtures)
{
    EXPECT_TRUE(view->selectAllAction()->isEnabled()) << "records to select";
    EXPECT_FALSE(view->unpatchAction()->isEnabled());
    // The spy has to exist before the click, as it counts only signals sent after it was made.
    QSignalSpy lit(engine->deviceServices().liveOutputManager()->dmxHighlightBuffer(),
                   &DmxChannelHighlightBuffer::bufferChanged);
    click(11);
    EXPECT_EQ(lit.count(), 1) << "the selected record's channels are lit for highlighting";
    // Records are named by their first channel: the click on 11 falls into the spot at 10 to 12.
    EXPECT_EQ(selectedRecords(), QStringList{"10"});
    EXPECT_TRUE(view->unpatchAction()->isEnabled());
    EXPECT_EQ(selectedFixtures().count(), 1u);
    EXPECT_TRUE(selectedFixtures().test(spots[1]));
    // The anchor is the record's first channel, not the channel clicked.
    EXPECT_EQ(view->selectionHandler().anchor(), 10);

    click(21, Qt::ControlModifier);
    EXPECT_EQ(selectedRecords(), (QStringList{"10", "20"}));
    EXPECT_EQ(selectedFixtures().count(), 2u);

    // A plain click on one of the selected, released without moving: only that one.
    click(0, Qt::ControlModifier);
    // Three records must be selected here, or the plain click below would not show that it narrows
    // a group to one.
    ASSERT_EQ(selectedRecords().size(), 3);
    click(20);
    EXPECT_EQ(selectedRecords(), QStringList{"20"});

    // A click on no record deselects all, unless Ctrl or Shift is held.
    click(15, Qt::ControlModifier);
    // Channel 15 lies between the spots at 10 to 12 and 20 to 22, so it hits no record.
    EXPECT_EQ(selectedRecords(), QStringList{"20"});
    click(15);
    EXPECT_TRUE(selectedRecords().isEmpty());
    EXPECT_FALSE(view->unpatchAction()->isEnabled());
    EXPECT_EQ(selectedFixtures().count(), 0u);
}

TEST_F(PatchViewSelectionTest, ShiftClicksSelectFromTheAnchorAndCtrlClickReleasedInPlaceDeselects)
{
    // Shift without an anchor adds the record and makes it the anchor.
    click(12, Qt::ShiftModifier);
    EXPECT_EQ(selectedRecords(), QStringList{"10"});
    EXPECT_TRUE(view->selectionHandler().anchorValid());
    EXPECT_EQ(view->selectionHandler().anchor(), 10);
    // From the record holding the lower channel to those starting at the higher one.
    click(31, Qt::ShiftModifier);
    EXPECT_EQ(selectedRecords(), (QStringList{"10", "20", "30"}));
    // The range now runs from channel 1 to the anchor at 10. The record at 0 starts before 1 but
    // holds it, so it counts. The former range up to 30 is dropped, because Ctrl is not held.
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(selectedRecords(), (QStringList{"0", "10"})) << "the anchor stays";
    EXPECT_EQ(view->selectionHandler().anchor(), 10);
    // The range from 10 to 30 is added to the record at 0, which lies outside it and stays only
    // because of Ctrl.
    click(30, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(selectedRecords(), (QStringList{"0", "10", "20", "30"})) << "Ctrl keeps what was selected";

    // Ctrl on a selected record: released in place it is deselected ...
    click(20, Qt::ControlModifier);
    EXPECT_EQ(selectedRecords(), (QStringList{"0", "10", "30"}));
    // ... while a movement before the release keeps it.
    QTest::mousePress(port(), Qt::LeftButton, Qt::ControlModifier, cell(10));
    // One pixel is below the usual start distance of a drag, so no drag begins, yet it is enough
    // for the release not to count as in place.
    QTest::mouseMove(port(), cell(10) + QPoint(1, 0));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::ControlModifier, cell(10) + QPoint(1, 0));
    EXPECT_EQ(selectedRecords(), (QStringList{"0", "10", "30"}));
}

TEST_F(PatchViewSelectionTest, ARightClickSelectsTheRecordAloneAndOpensTheMenu)
{
    click(0);
    QStringList rows;
    QStringList selectedWhenOpen;
    // The runner stands in for showing the menu, which would wait for input. It reads the
    // selection while the menu is open, which proves that the record was selected before the menu
    // appeared.
    engine->itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
        selectedWhenOpen = selectedRecords();
        // Separators are noted as a dash, so the comparison covers the menu's order and grouping
        // too.
        for (QAction* action : menu.actions())
            rows << (action->isSeparator() ? QStringLiteral("-") : action->text());
    });
    click(21, {}, Qt::RightButton);
    EXPECT_EQ(selectedWhenOpen, QStringList{"20"});
    EXPECT_EQ(rows, (QStringList{"Select all", "-", "Unpatch"}));
    EXPECT_EQ(view->unpatchAction()->toolTip().contains(QStringLiteral("Unpatch the selected fixtures")), true);
}

TEST_F(PatchViewSelectionTest, TheApplicationsSelectionSelectsRecordsAndTheViewsOwnAnnouncementIsIgnored)
{
    engine->editingContext().selectionManager()->selectFixtures(fixtureSet({1, 3}), SelectionManager::SelectExclusive);
    EXPECT_EQ(selectedRecords(), (QStringList{"10", "30"}));
    EXPECT_TRUE(view->unpatchAction()->isEnabled());
    // Only fixture 3 is taken out; the record of fixture 1 has to remain, so the view must apply
    // the change and not start over from an empty selection.
    engine->editingContext().selectionManager()->selectFixtures(fixtureSet({3}), SelectionManager::Deselect);
    EXPECT_EQ(selectedRecords(), QStringList{"10"});

    // A change that names no fixture changes nothing.
    IdChangeSet none;
    IdChangeSet universes;
    universes.arrays()[Universe::ARRAY_ID] = bitvector(80);
    // One set is empty and the other has an entry for universes only. The false result says that
    // the record selection was not touched.
    EXPECT_FALSE(view->selectionHandler().onSelectionChanged(none, universes));

    // Select all selects every record and the application every fixture.
    view->selectAllAction()->trigger();
    EXPECT_EQ(selectedRecords().size(), 4);
    EXPECT_EQ(selectedFixtures().count(), 4u);

    // Another universe: its records, from the fixtures selected in the application.
    const Archive::ObjectId other = addUniverse(UniverseAddress::Sacn, 0);
    // The fixture gets a patch in the new universe while the view still shows the old one.
    patchFixture(spots[2], 40, int32_t(other));
    // The selection is made before the universe is switched. The view therefore cannot learn of
    // the record at 40 from this change, and has to look up the application's selection when it
    // shows the other universe.
    engine->editingContext().selectionManager()->selectFixtures(fixtureSet({2}), SelectionManager::SelectExclusive);
    selectUniverse(other);
    EXPECT_EQ(selectedRecords(), QStringList{"40"});
}

TEST_F(PatchViewSelectionTest, DeleteUnpatchesTheSelectionAsOneUndoStep)
{
    click(10);
    click(20, Qt::ControlModifier);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(records().size(), 2);
    // Keeps index() - 1 on the next line from reaching below the stack's first command.
    ASSERT_GE(stack()->count(), 1);
    EXPECT_EQ(stack()->text(stack()->index() - 1), QStringLiteral("Unpatch Fixtures"));
    EXPECT_TRUE(selectedRecords().isEmpty()) << "a patch change empties the selection";
    // Both records come back with a single undo, so the two removals were one command.
    stack()->undo();
    EXPECT_EQ(records().size(), 4);

    // Nothing selected: nothing pushed.
    const int count = stack()->count();
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(stack()->count(), count);
}

TEST_F(PatchViewSelectionTest, KeysTheViewTakesAndEscapeItLeavesAlone)
{
    view->setFocus();
    // Qt sends ShortcutOverride before it looks for a matching shortcut. A widget that accepts it
    // gets the key as an ordinary key press, and a shortcut for the same key elsewhere in the
    // window does not fire.
    QKeyEvent selectAll(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(view, &selectAll);
    EXPECT_TRUE(selectAll.isAccepted());
    QKeyEvent del(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &del);
    EXPECT_TRUE(del.isAccepted());
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_X, Qt::NoModifier);
    // A new event starts out accepted, so the flag is cleared first; a view that leaves this key
    // alone leaves the flag cleared.
    other.ignore();
    QCoreApplication::sendEvent(view, &other);
    EXPECT_FALSE(other.isAccepted());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &escape);
    // An ignored key press goes on to the parent widget, so Escape can still serve whatever
    // encloses the view.
    EXPECT_FALSE(escape.isAccepted()) << "no new-fixture drag to cancel";

    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedRecords().size(), 4);
}

TEST_F(PatchViewSelectionTest, HoveringARecordHoversItsFixtureAndLeavingClearsIt)
{
    hover(cell(21));
    EXPECT_TRUE(engine->canvasServices().itemUnderMouse()->isFixtureHovered(spots[2]));
    // Channel 25 belongs to no record. Moving there has to end the hover although the pointer is
    // still inside the view.
    hover(cell(25));
    EXPECT_FALSE(engine->canvasServices().itemUnderMouse()->isFixtureHovered(spots[2]));
    hover(cell(1));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(port(), &leave);
    // A kind of -1 means that nothing is under the mouse.
    EXPECT_EQ(engine->canvasServices().itemUnderMouse()->kind(), -1);
}

TEST_F(PatchViewSelectionTest, AToolTipNamesTheRecordOnceItsSegmentWasPainted)
{
    // Returns the text of the tip shown for a channel, or an empty string if none appears.
    // QToolTip hides with a delay, so the helper waits until the former tip is gone; its text
    // could otherwise be taken for the new one. The help event needs both the viewport position
    // and the screen position.
    const auto tipAt = [this](int channel) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000));
        QHelpEvent help(QEvent::ToolTip, cell(channel), port()->mapToGlobal(cell(channel)));
        QCoreApplication::sendEvent(port(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // A patch change resets the renderer's caches; nothing is painted before the tip.
    addPatchedFixture(spotType, 9, 200);
    // The fill path is asked for by the record's first channel and stays empty until the record is
    // painted.
    EXPECT_TRUE(view->renderer().fillPath(20).isEmpty());
    EXPECT_EQ(tipAt(21), QString()) << "not painted yet";
    // repaint() paints before it returns, while update() would only schedule a paint, and the tip
    // asked for next depends on it.
    port()->repaint();
    // Channel 20 is shown as address 21. The 3 is the number that SetUp gave to the third spot.
    EXPECT_EQ(tipAt(21), QStringLiteral("Address: 21\nName: 3: Spot\nType: Spot"));
    EXPECT_EQ(tipAt(25), QString()) << "no record";
    // The tool tip is shared by the whole application and would otherwise stay up for the next
    // test.
    QToolTip::hideText();
}

TEST_F(PatchViewSelectionTest, ResetForAClosedProjectForgetsTheAnchorAndDisablesSelectAll)
{
    click(11);
    ASSERT_TRUE(view->selectionHandler().anchorValid());
    ASSERT_TRUE(view->selectAllAction()->isEnabled());
    view->resetForClosedProject();
    EXPECT_FALSE(view->selectionHandler().anchorValid());
    EXPECT_FALSE(view->selectAllAction()->isEnabled());
    // A Shift-click then starts from the clicked record again.
    click(31, Qt::ShiftModifier);
    EXPECT_EQ(view->selectionHandler().anchor(), 30);
}

// --- Painters -------------------------------------------------------------------------------

class PatchViewPainterTest : public PatchViewTest
{
protected:
    void SetUp() override
    {
        PatchViewTest::SetUp();
        // A type of 4 channels, known to the library.
        inContext([this] { quadType = addType(QUAD_KEY, QStringLiteral("Quad"), ModelClassLed, {{{0, 4}}}); });
        addToLibrary(quadType);
        makeView(10);
        selectUniverse(Archive::ObjectId(universe));
    }
    // Starts the painter with a type from the library. The flush comes before anything is read, so
    // that the view has taken up the new policy.
    void arm(FixtureModelKey key)
    {
        painter->startFromLibrary(key, false);
        flush();
    }
    // The range is half open: (10, 14) covers channels 10 to 13.
    std::pair<int, int> range() const
    {
        const auto& p = view->newFixturePainter();
        return {p.start(), p.end()};
    }

    static constexpr FixtureModelKey QUAD_KEY{3, 9, 0};
    Archive::ObjectId quadType = 0;
};

TEST_F(PatchViewPainterTest, ANewFixtureDragGrowsInWholeFixturesAndCreatesThemOnRelease)
{
    arm(QUAD_KEY);
    auto& quad = view->newFixturePainter();
    EXPECT_EQ(view->activeHandler(), &quad);
    EXPECT_EQ(view->renderer().activePainter(), &quad);
    EXPECT_EQ(quad.footprint(), 4u);
    EXPECT_EQ(quad.state(), PatchView::NewFixturePainter::Ready);

    // Hovering alone already marks one whole fixture from the pointer's channel on.
    hover(cell(10));
    EXPECT_EQ(range(), std::make_pair(10, 14));
    QTest::mousePress(port(), Qt::LeftButton, {}, cell(10));
    EXPECT_EQ(quad.state(), PatchView::NewFixturePainter::Dragging);
    struct Row
    {
        int channel;
        int end;
    };
    // The channels from the press to the pointer are rounded up to whole fixtures. Up to 13 it is
    // 4 channels and one fixture, up to 14 it is 5 channels and two, up to 18 it is 9 and three.
    // Channels 5 and 9 lie before the start: the range does not grow backwards and stays at one
    // fixture.
    for (const Row& row : {Row{13, 14}, Row{14, 18}, Row{17, 18}, Row{18, 22}, Row{5, 14}, Row{9, 14}}) {
        QTest::mouseMove(port(), cell(row.channel));
        EXPECT_EQ(range(), std::make_pair(10, row.end)) << row.channel;
    }
    // Beyond the right edge: the last column of the row.
    QTest::mouseMove(port(), cell(13) + QPoint(view->layout().cellWidth * 20, 0));
    EXPECT_EQ(range(), std::make_pair(10, 22)) << "channel 19 takes three fixtures";
    QTest::mouseRelease(port(), Qt::LeftButton, {}, cell(19));

    // Each record reads as fixture id, first channel and number of channels. The three fixtures
    // adjoin and fill exactly the range from 10 to 22 shown before the release.
    EXPECT_EQ(records(), (QStringList{"0:10+4", "1:14+4", "2:18+4"}));
    EXPECT_EQ(stack()->text(stack()->index() - 1), QStringLiteral("Patch Fixtures"));
    EXPECT_EQ(selectedRecords(), (QStringList{"10", "14", "18"})) << "the created fixtures' records";
    // The painter stays armed after creating, so another drag can follow without choosing the type
    // again.
    EXPECT_EQ(quad.state(), PatchView::NewFixturePainter::Ready);
    EXPECT_FALSE(quad.highlightShown());
}

TEST_F(PatchViewPainterTest, TheHighlightStopsAtTheUniversesEndAndEscapeCancelsTheDrag)
{
    arm(QUAD_KEY);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    hover(cell(511));
    // Four channels from 511 would end at 515, so the highlight is moved back to 508 to 511 and
    // still covers a whole fixture.
    EXPECT_EQ(range(), std::make_pair(508, 512));

    // Scrolled back first, because mouse positions are relative to the viewport and channel 20 has
    // to be inside it.
    view->verticalScrollBar()->setValue(0);
    hover(cell(20));
    QTest::mousePress(port(), Qt::LeftButton, {}, cell(20));
    QTest::mouseMove(port(), cell(30));
    view->setFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &escape);
    EXPECT_TRUE(escape.isAccepted());
    // Cancelled is a state of its own that lasts until the button is released. That release must
    // neither create fixtures nor begin anything new; it only brings the painter back to Ready.
    EXPECT_EQ(view->newFixturePainter().state(), PatchView::NewFixturePainter::Cancelled);
    EXPECT_FALSE(view->newFixturePainter().highlightShown());
    QTest::mouseRelease(port(), Qt::LeftButton, {}, cell(30));
    EXPECT_TRUE(records().isEmpty()) << "nothing created";
    EXPECT_EQ(view->newFixturePainter().state(), PatchView::NewFixturePainter::Ready);
}

TEST_F(PatchViewPainterTest, ATypeThatDoesNotFitKeepsThePainterOffAndTheGridDimmed)
{
    constexpr FixtureModelKey hugeKey(3, 10, 0);
    Archive::ObjectId hugeType = 0;
    // 600 channels are more than the 512 of the universe, so no position exists where the type
    // fits.
    inContext([&] { hugeType = addType(hugeKey, QStringLiteral("Huge"), ModelClassLed, {{{0, 600}}}); });
    addToLibrary(hugeType);
    arm(hugeKey);
    auto& huge = view->newFixturePainter();
    EXPECT_EQ(huge.footprint(), 600u);
    EXPECT_FALSE(huge.fits());
    EXPECT_EQ(huge.state(), PatchView::NewFixturePainter::Off);
    QTest::mouseClick(port(), Qt::LeftButton, {}, cell(3));
    EXPECT_EQ(huge.state(), PatchView::NewFixturePainter::Off);
    EXPECT_TRUE(records().isEmpty());

    // A DALI type on a DMX universe: not supported.
    addToLibrary(daliType);
    arm(fixture_commands_test::DALI_KEY);
    // A second, separate reason for Off: here the kind of universe is wrong, whatever the number
    // of channels.
    EXPECT_FALSE(view->newFixturePainter().supportsUniverse());
    EXPECT_EQ(view->newFixturePainter().state(), PatchView::NewFixturePainter::Off);

    // Without a policy the selection handler is back.
    painter->finish();
    flush();
    EXPECT_EQ(view->activeHandler(), &view->selectionHandler());
    EXPECT_EQ(view->renderer().activePainter(), nullptr);
}

TEST_F(PatchViewPainterTest, ACreationRefusedForCapacityLeavesTheProjectAndSelectionAlone)
{
    // The drag below runs from 0 to 5, which rounds up to two quads with 8 channels together, more
    // than the capacity of 6.
    inContext([] { Archive::edit<Controller>(0)->setPatchCapacity(6); });
    arm(QUAD_KEY);
    hover(cell(0));
    QTest::mousePress(port(), Qt::LeftButton, {}, cell(0));
    QTest::mouseMove(port(), cell(5));
    // Read just before the release, the step that would push a command, so that the comparison
    // sees that step alone.
    const int pushed = stack()->count();
    QTest::mouseRelease(port(), Qt::LeftButton, {}, cell(5));
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(stack()->count(), pushed);
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("There is insufficient capacity to add this patch."))) << messages[0].toStdString();
    EXPECT_EQ(view->newFixturePainter().state(), PatchView::NewFixturePainter::Ready);
}

// Fixtures dragged in from elsewhere are placed where the pointer is and patched by the
// drop, replacing what they overlap.
TEST_F(PatchViewTest, DroppingADraggedFixturePatchesItAtThePointerThroughRealDragEvents)
{
    makeView(10);
    const Archive::ObjectId old = addPatchedFixture(spotType, 1, 20);
    const Archive::ObjectId bar = addPatchedFixture(barType, 2, 100);
    selectUniverse(Archive::ObjectId(universe));
    ASSERT_EQ(records(), (QStringList{QStringLiteral("%1:20+3").arg(old), QStringLiteral("%1:100+4").arg(bar)}));

    // What the script sees during the drag, checked once it is over. The flags start with the
    // opposite of the expected value and start with -1, so a script that never runs fails the
    // test.
    struct Seen
    {
        bool entered = false;
        bool acceptedOutside = true;
        bool acceptedOnGrid = false;
        bool dropped = false;
        int start = -1;
        int previews = 0;
    } seen;
    // The runner takes the place of the blocking drag loop. It receives the data as a bare pointer
    // and becomes its owner, so the data lives exactly as long as the script needs it.
    painter->setDragRunner([&](QMimeData* data, Qt::DropActions, Qt::DropAction, QObject*) {
        std::unique_ptr<QMimeData> owned(data);
        flush();
        seen.entered = sendEnter(data, cell(0));
        // Five pixels to the right of the tenth column: still over the view, but over no channel.
        // A refused move does not end the drag, and the next one is accepted.
        seen.acceptedOutside = sendMove(data, QPoint(view->layout().cellWidth * 10 + 5, 5)).first;
        seen.acceptedOnGrid = sendMove(data, cell(19)).first;
        seen.start = view->existingFixturePainter().start();
        seen.previews = int(view->existingFixturePainter().previewRecords().size());
        seen.dropped = sendDrop(data, cell(19));
        return false;
    });
    painter->dragFixture(int32_t(bar), port());
    flush();
    EXPECT_TRUE(seen.entered);
    EXPECT_FALSE(seen.acceptedOutside) << "no highlight beside the grid";
    EXPECT_TRUE(seen.acceptedOnGrid);
    EXPECT_EQ(seen.start, 19);
    EXPECT_EQ(seen.previews, 2) << "one per patch group";
    EXPECT_TRUE(seen.dropped);
    // The bar's two patch groups from 19 on; the spot it overlapped is gone.
    EXPECT_EQ(records(), (QStringList{QStringLiteral("%1:19+4").arg(bar), QStringLiteral("%1:23+2").arg(bar),
                                      QStringLiteral("%1:100+4").arg(bar)}));
    // Only the records made by the drop are selected, not the bar's older one at 100.
    EXPECT_EQ(selectedRecords(), (QStringList{"19", "23"}));
    EXPECT_EQ(view->activeHandler(), &view->selectionHandler()) << "the drag's end ends the painter";

    // Data the view does not take is refused at once.
    QMimeData text;
    text.setText(QStringLiteral("20"));
    EXPECT_FALSE(sendEnter(&text, cell(0)));
}

TEST_F(PatchViewPainterTest, DroppingAFixtureTypeFromTheLibraryCreatesItWhereItLands)
{
    const Archive::ObjectId spot = addPatchedFixture(spotType, 1, 40);
    selectUniverse(Archive::ObjectId(universe));
    bool accepted = false;
    painter->setDragRunner([&](QMimeData* data, Qt::DropActions, Qt::DropAction, QObject*) {
        std::unique_ptr<QMimeData> owned(data);
        flush();
        EXPECT_TRUE(sendEnter(data, cell(0)));
        accepted = sendMove(data, cell(39)).first;
        sendDrop(data, cell(39));
        return true;
    });
    painter->dragFromLibrary(QUAD_KEY, port());
    flush();
    EXPECT_TRUE(accepted);
    // One quad from 39 on, replacing the spot it overlaps.
    ASSERT_EQ(records().size(), 1) << records().join(' ').toStdString();
    // The id of the created fixture is not known beforehand, so only place and length are
    // compared; the next line makes sure that it is not the spot at a new place.
    EXPECT_TRUE(records()[0].endsWith(QStringLiteral(":39+4")));
    EXPECT_FALSE(records()[0].startsWith(QStringLiteral("%1:").arg(spot)));
    EXPECT_EQ(selectedRecords(), QStringList{"39"});
}

// --- Record drags ---------------------------------------------------------------------------

class PatchViewRecordDragTest : public PatchViewTest
{
protected:
    // The records cover 100 to 102, 137 to 139 and 508 to 510. The last one lies close to the
    // universe's end, where a moved group can run into it.
    void SetUp() override
    {
        PatchViewTest::SetUp();
        first = addPatchedFixture(spotType, 1, 100);
        second = addPatchedFixture(spotType, 2, 137);
        third = addPatchedFixture(spotType, 3, 508);
        makeView(10);
        selectUniverse(Archive::ObjectId(universe));
    }
    // Ctrl-clicks the records, then drags from the grab channel (pressed with Ctrl, so that a
    // press beside the records keeps them selected); the drag runs the script.
    void dragFrom(int grab, const std::function<void(QMimeData*)>& script, std::initializer_list<int> starts)
    {
        // Ctrl-clicks toggle, so the starts must be distinct and not selected beforehand; a second
        // click on a record would take it out again.
        for (int start : starts)
            QTest::mouseClick(port(), Qt::LeftButton, Qt::ControlModifier, cell(start));
        view->setDragRunner([&](QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction) {
            std::unique_ptr<QMimeData> owned(data);
            dragActions = actions;
            dragDefault = defaultAction;
            script(data);
        });
        QTest::mousePress(port(), Qt::LeftButton, Qt::ControlModifier, cell(grab));
        // One pixel more than the start distance, so the drag begins within this move and the
        // runner, with the script in it, has finished when the call returns.
        QTest::mouseMove(port(), cell(grab) + QPoint(QApplication::startDragDistance() + 1, 0));
        QTest::mouseRelease(port(), Qt::LeftButton, Qt::ControlModifier, cell(grab));
        // The runner refers to parameters of this function and must not stay in place after it
        // returns.
        view->setDragRunner({});
    }

    Archive::ObjectId first = 0;
    Archive::ObjectId second = 0;
    Archive::ObjectId third = 0;
    Qt::DropActions dragActions;
    Qt::DropAction dragDefault = Qt::IgnoreAction;
};

TEST_F(PatchViewRecordDragTest, DraggedRecordsMoveAsAGroupThatStaysInsideTheUniverse)
{
    int lowest = -1;
    int span = -1;
    int grabOffset = -1;
    std::pair<bool, Qt::DropAction> moved;
    int ghosts = 0;
    dragFrom(
        121,
        [&](QMimeData* data) {
            // A fatal failure here leaves only the lambda; the values noted below then keep their
            // -1 and fail the checks after the drag.
            ASSERT_TRUE(sendEnter(data, cell(121)));
            lowest = view->dragHandler().lowestStart();
            span = view->dragHandler().span();
            grabOffset = view->dragHandler().grabOffset();
            // Scrolling during the drag brings the target into the viewport. The drop position
            // must follow the new scroll offset, while lowest start, span and grab offset stay as
            // they were.
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            // Pointer 505 less the grab offset 21 would put the group at 484, ending at 524. It is
            // moved back to 512 - 40 = 472, and the second record keeps its distance of 37 and
            // lands at 509.
            moved = sendMove(data, cell(505));
            // Counted before the drop, while the drag is still under way: both dragged records are
            // marked, the third is not.
            for (const PatchModel::Record& record : engine->deviceServices().patchModel()->records())
                ghosts += view->dragHandler().isDragged(record) ? 1 : 0;
            sendDrop(data, cell(505));
        },
        {100, 137});
    EXPECT_EQ(dragActions, Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(dragDefault, Qt::MoveAction);
    EXPECT_EQ(lowest, 100);
    // From the lowest start to the end of the last record, gap included: 137 + 3 - 100 = 40.
    EXPECT_EQ(span, 40);
    // The grab was at 121, between the records, and the offset is counted from the group's lowest
    // channel: 121 - 100.
    EXPECT_EQ(grabOffset, 21);
    EXPECT_TRUE(moved.first);
    EXPECT_EQ(moved.second, Qt::MoveAction);
    EXPECT_EQ(ghosts, 2);
    // Placed at 472 to 511: the third spot (508), under the second's new place, is replaced.
    EXPECT_EQ(records(),
              (QStringList{QStringLiteral("%1:472+3").arg(first), QStringLiteral("%1:509+3").arg(second)}));
    EXPECT_EQ(selectedRecords(), (QStringList{"472", "509"}));
    EXPECT_EQ(view->activeHandler(), &view->selectionHandler());
}

TEST_F(PatchViewRecordDragTest, CtrlCopiesTheRecordsAndADragFromElsewhereIsRefused)
{
    dragFrom(
        100,
        [&](QMimeData* data) {
            ASSERT_TRUE(sendEnter(data, cell(100)));
            // The grab was on the first channel, so the offset is 0 and the copies start at 10 and
            // at 10 + 37 = 47.
            const auto copy = sendMove(data, cell(10), Qt::ControlModifier);
            EXPECT_EQ(copy.second, Qt::CopyAction);
            EXPECT_EQ(view->dragHandler().dropAction(), Qt::CopyAction);
            sendDrop(data, cell(10), Qt::ControlModifier);
        },
        {100, 137});
    EXPECT_EQ(records(), (QStringList{QStringLiteral("%1:10+3").arg(first), QStringLiteral("%1:47+3").arg(second),
                                      QStringLiteral("%1:100+3").arg(first), QStringLiteral("%1:137+3").arg(second),
                                      QStringLiteral("%1:508+3").arg(third)}));

    // Records dragged from another view: entered, refused, dropped without effect.
    const QStringList before = records();
    bitvector dragged(8);
    dragged.set(0);
    PatchRecordsMimeData foreign(dragged, 0);
    // Entering is accepted because the type of data is known; only the moves are refused, and so
    // the drop changes nothing.
    EXPECT_TRUE(sendEnter(&foreign, cell(300)));
    const auto refused = sendMove(&foreign, cell(300));
    EXPECT_FALSE(refused.first);
    EXPECT_EQ(refused.second, Qt::IgnoreAction);
    sendDrop(&foreign, cell(300));
    EXPECT_EQ(records(), before);
    EXPECT_EQ(view->activeHandler(), &view->selectionHandler());
}

TEST_F(PatchViewRecordDragTest, OneSelectedRecordIsDraggedByTheFixturePainter)
{
    int grabbed = -1;
    bool policyNamesIt = false;
    painter->setDragRunner([&](QMimeData* data, Qt::DropActions, Qt::DropAction, QObject* source) {
        std::unique_ptr<QMimeData> owned(data);
        EXPECT_EQ(source, view);
        // The painter's policy has to name the dragged fixture already while the drag runs, since
        // the view takes the drop by it.
        policyNamesIt = painter->fixtureIds() && painter->fixtureIds()->front() == int32_t(third);
        EXPECT_TRUE(sendEnter(data, cell(509)));
        grabbed = view->dragHandler().grabOffset();
        EXPECT_TRUE(sendMove(data, cell(201)).first);
        sendDrop(data, cell(201));
        return false;
    });
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QTest::mouseClick(port(), Qt::LeftButton, {}, cell(508));
    // Pressed on the second of the record's three channels, so the grab offset is 509 - 508 = 1.
    QTest::mousePress(port(), Qt::LeftButton, {}, cell(509));
    // Channel 509 is in the last column, so the pointer moves up, which stays on the grid; the
    // start distance counts in any direction.
    QTest::mouseMove(port(), cell(509) + QPoint(0, -QApplication::startDragDistance() - 1));
    QTest::mouseRelease(port(), Qt::LeftButton, {}, cell(509));
    flush();
    EXPECT_TRUE(policyNamesIt);
    EXPECT_EQ(grabbed, 1);
    // The pointer at 201 less the offset of 1 gives 200. With the record at 508 gone, this was a
    // move and not an added patch.
    EXPECT_TRUE(records().contains(QStringLiteral("%1:200+3").arg(third))) << records().join(' ').toStdString();
    EXPECT_FALSE(records().contains(QStringLiteral("%1:508+3").arg(third)));
}

} // namespace
} // namespace patch_view_test
