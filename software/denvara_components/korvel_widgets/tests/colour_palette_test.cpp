/*
 * Covers an ordered colour palette, the shared model that lists palettes, the grid editor for one
 * palette and the library that stacks an editor for each palette in the model. The editor is
 * driven by synthetic mouse events sent straight to the widget: outside edit mode a press and
 * release picks a colour, while in edit mode the same gestures reorder or delete. The model is a
 * single instance used by several tests, so a palette added to it must be removed or destroyed
 * before the test ends. Order is checked through the red values, which serve as labels for the
 * entries.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "korvel_widgets/colour/colour_palette.h"
#include "review_shots.h"
#include "signal_log.h"

namespace colour_palette_test {

using widgets_test::SignalLog;

// The value acts as the entry's identity, since reds() reads it back to show the order.
RGBData grey(uint8_t value)
{
    return RGBData(value, value, value, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

std::vector<int> reds(const ColourPalette& palette)
{
    std::vector<int> result;
    for (const RGBData& colour : palette.colours())
        result.push_back(colour.red);
    return result;
}

// On an empty palette entry i gets red i, so reds() starts as 0, 1, 2 and so on. The cast to
// uint8_t would repeat values from a count of 257 on.
void fill(ColourPalette& palette, int count)
{
    for (int i = 0; i < count; ++i)
        palette.addColour(grey(uint8_t(i)));
}

// Delivers the event synchronously, so its effects can be checked on the next line. For a move,
// the button argument means the button held down: the default makes it a drag and Qt::NoButton
// makes it a hover.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    // A release reports no held buttons, because Qt's buttons() describes the state after the
    // event. A move in turn names no button as its cause, which is why the constructor call below
    // passes Qt::NoButton for it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove         ? Qt::MouseButtons(button)
                                                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(ColourPalette, EditsAndAnnouncesChanges)
{
    ColourPalette palette;
    SignalLog<> changed(&palette, &ColourPalette::changed);
    // Clearing announces a change even when the palette is already empty.
    palette.clear();
    EXPECT_EQ(changed.count(), 1);
    fill(palette, 5);
    EXPECT_EQ(palette.colourAt(7), RGBData());
    EXPECT_EQ(palette.colourAt(-1), RGBData());
    changed.clear();
    // Four requests that change nothing and so stay silent: a colour that is not there, index 5
    // when the last is 4, a move onto itself and a move to a place past the end.
    palette.removeColour(grey(99));
    palette.removeAt(5);
    palette.moveColour(2, 2);
    palette.moveColour(0, 5);
    EXPECT_EQ(changed.count(), 0);

    // The second index is the position after the move: 0 is taken out, leaving 1, 2, 3, 4, and
    // goes back in at index 3, before the 4.
    palette.moveColour(0, 3);
    EXPECT_EQ(reds(palette), (std::vector<int>{1, 2, 3, 0, 4}));
    palette.moveColour(3, 0);
    EXPECT_EQ(reds(palette), (std::vector<int>{0, 1, 2, 3, 4}));
    // Adds a colour that is present already; a single removeColour must then leave no copy of it.
    palette.addColour(grey(2));
    palette.removeColour(grey(2));
    EXPECT_EQ(reds(palette), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_FALSE(palette.contains(grey(2)));
}

TEST(ColourPaletteModel, ListsPalettesUntilTheyAreDestroyed)
{
    ColourPaletteModel* model = ColourPaletteModel::instance();
    // Counted relative to the start, as the model is shared with other tests and may not be empty.
    const int before = model->rowCount();
    auto* palette = new ColourPalette;
    model->addPalette(palette);
    ASSERT_EQ(model->rowCount(), before + 1);
    const QModelIndex index = model->index(before, 0);
    EXPECT_EQ(model->paletteAt(index), palette);
    // The model has one column, and its rows carry the palette itself with no display text.
    EXPECT_FALSE(model->index(before, 1).isValid());
    EXPECT_FALSE(model->data(index, Qt::DisplayRole).isValid());
    SignalLog<QModelIndex, int, int> removing(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    // Destroying the palette is enough to take its row out, and the model announces that as an
    // ordinary row removal so that views stay in step.
    delete palette;
    EXPECT_EQ(removing.count(), 1);
    EXPECT_EQ(model->rowCount(), before);
}

// The palette is declared before the editor, so it is built first and destroyed last, and the
// editor never outlives the palette it was given here.
struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        fill(palette, 5);
        editor.setPalette(&palette);
        // Room for three columns.
        const int width = int(editor.cellRect(2).right() + 10);
        // Ten pixels past the third cell cannot hold a fourth, as a cell is 30 wide. Rows
        // therefore break after index 2, with colours 0 to 2 above and 3 and 4 below.
        editor.resize(width, 200);
        editor.show();
    }
    QPoint centreOf(int index) { return editor.cellRect(index).center(); }
    void hover(const QPoint& point) { sendMouse(&editor, QEvent::MouseMove, point, Qt::NoButton); }
    // Plays the order a real mouse gives: hover, press, move, release. The 5 pixel offset stays
    // inside the cell but differs from the press point, so even drag(1, 1) includes a real
    // movement.
    void drag(int from, int to)
    {
        hover(centreOf(from) + QPoint(-5, 5));
        sendMouse(&editor, QEvent::MouseButtonPress, centreOf(from));
        sendMouse(&editor, QEvent::MouseMove, centreOf(to) + QPoint(-5, 5));
        sendMouse(&editor, QEvent::MouseButtonRelease, centreOf(to));
    }

    ColourPalette palette;
    ColourPaletteEditorWidget editor;
};

TEST_F(EditorFixture, GeometryFollowsColourCount)
{
    EXPECT_EQ(editor.columnCount(), 3);
    EXPECT_EQ(editor.cellRect(0).size(), QSize(30, 30));
    // The gap between rows equals the margin above the first row. The 1 is there because
    // QRect::bottom() is the last row of pixels inside the rectangle.
    EXPECT_EQ(editor.cellRect(3).top(), editor.cellRect(0).bottom() + 1 + editor.cellRect(0).top());
    // Five colours in three columns: two rows of cells plus the spacing above the first.
    const int pitchY = editor.cellRect(3).top() - editor.cellRect(0).top();
    // With a spacing of s this is 2 * (30 + s) + s. An empty palette below gives 0, without even
    // the spacing.
    EXPECT_EQ(editor.heightForWidth(editor.width()), 2 * pitchY + editor.cellRect(0).top());
    ColourPalette empty;
    editor.setPalette(&empty);
    EXPECT_EQ(editor.heightForWidth(editor.width()), 0);
}

TEST_F(EditorFixture, HitTestingSkipsGapsAndClampsWhileDragging)
{
    EXPECT_EQ(editor.indexAt(centreOf(4), false), 4);
    const QPoint gap(editor.cellRect(0).right() + 1, editor.cellRect(0).center().y());
    // The check applies only if there is a gap; with no spacing the point would already lie in
    // cell 1.
    if (editor.cellRect(1).left() > gap.x()) {
        EXPECT_EQ(editor.indexAt(gap, false), -1);
    }
    // The point lies in cell 5, which has a place in the second row but no colour. A plain hit
    // test gives -1, while the dragging mode in the next check settles on the last colour, 4.
    EXPECT_EQ(editor.indexAt(centreOf(3) + QPoint(editor.cellRect(5).left() - editor.cellRect(3).left(), 0), false), -1);
    EXPECT_EQ(editor.indexAt(editor.cellRect(5).center(), true), 4);
}

TEST_F(EditorFixture, PressAndReleaseSelectsOutsideEditMode)
{
    SignalLog<RGBData> selected(&editor, &ColourPaletteEditorWidget::colourSelected);
    hover(centreOf(2));
    EXPECT_EQ(editor.hoverIndex(), 2);
    sendMouse(&editor, QEvent::MouseButtonPress, centreOf(2));
    // Leaves the cell before the release, so the colour reported is the one that was pressed and
    // not the one under the pointer at the end.
    hover(QPoint(1, 190));
    sendMouse(&editor, QEvent::MouseButtonRelease, QPoint(1, 190));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.lastValue(), grey(2));

    editor.setEditing(true);
    // In edit mode the same press and release picks nothing, so the count stays at 1.
    drag(1, 1);
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(EditorFixture, DraggingReordersInEditMode)
{
    editor.setEditing(true);
    SignalLog<> changed(&palette, &ColourPalette::changed);
    drag(1, 1);
    EXPECT_EQ(changed.count(), 0);
    drag(0, 3);
    EXPECT_EQ(reds(palette), (std::vector<int>{1, 2, 3, 0, 4}));
    // Index 2 holds the 3 after the first drag, so this brings 3 to the front.
    drag(2, 0);
    EXPECT_EQ(reds(palette), (std::vector<int>{3, 1, 2, 0, 4}));
}

TEST_F(EditorFixture, DeleteMarkRemovesAtOnce)
{
    editor.setEditing(true);
    const QPoint mark = editor.deleteMarkRect(4).center();
    hover(mark);
    EXPECT_EQ(editor.hoverIndex(), 4);
    EXPECT_TRUE(editor.hoverOnDelete());
    // The press alone deletes, with no release sent. Four colours remain, so index 4 no longer
    // exists and the hover is reset to -1.
    sendMouse(&editor, QEvent::MouseButtonPress, mark);
    EXPECT_EQ(reds(palette), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(editor.hoverIndex(), -1);
}

TEST_F(EditorFixture, PaintsSwatchesAndDeleteMarks)
{
    palette.clear();
    palette.addColour(RGBData(250, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE));
    QImage image = editor.grab().toImage();
    EXPECT_EQ(image.pixelColor(centreOf(0)), QColor(250, 0, 0));
    editor.setEditing(true);
    image = editor.grab().toImage();
    const QRect mark = editor.deleteMarkRect(0);
    EXPECT_LT(image.pixelColor(mark.left() + 3, mark.center().y()).lightness(), 40);
    EXPECT_EQ(image.pixelColor(centreOf(0)), QColor(250, 0, 0));
    // The mark sits beside the colour, never over it: the coloured area is a whole
    // rectangle, no corner of it covered.
    const QRect cell = editor.cellRect(0);
    // Grows into the bounding box of the pixels that have the exact colour. If a mark covered a
    // corner of the fill, that corner of the box would show another colour and fail below.
    QRect coloured;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixelColor(x, y) == QColor(250, 0, 0))
                coloured |= QRect(x, y, 1, 1);
    ASSERT_FALSE(coloured.isEmpty());
    for (const QPoint corner : {coloured.topLeft(), coloured.topRight(), coloured.bottomLeft(), coloured.bottomRight()})
        EXPECT_EQ(image.pixelColor(corner), QColor(250, 0, 0)) << corner.x() << "," << corner.y();
    EXPECT_GE(coloured.width(), cell.width() / 2);
}

TEST(ColourPaletteLibraryWidget, FollowsTheModelAndSavesIntoTheFirstPalette)
{
    ColourPaletteModel* model = ColourPaletteModel::instance();
    // The library shows what the shared model holds, so the counts below work only if earlier
    // tests took their palettes out again.
    ASSERT_EQ(model->rowCount(), 0);
    ColourPaletteLibraryWidget library;
    // With no palette to save into, the colour is dropped and no palette is created.
    library.saveColour(grey(1));
    EXPECT_EQ(library.editorCount(), 0);

    auto* first = new ColourPalette;
    auto* second = new ColourPalette;
    model->addPalette(first);
    model->addPalette(second);
    ASSERT_EQ(library.editorCount(), 2);
    EXPECT_EQ(library.editorAt(1)->colourPalette(), second);
    library.saveColour(grey(7));
    EXPECT_EQ(first->colourAt(0), grey(7));
    EXPECT_EQ(second->count(), 0);

    library.setEditable(true);
    EXPECT_TRUE(library.editorAt(0)->isEditing());
    SignalLog<RGBData> selected(&library, &ColourPaletteLibraryWidget::colourSelected);
    // Back to picking, because an editor in edit mode reports no selection.
    library.setEditable(false);
    ColourPaletteEditorWidget* editor = library.editorAt(0);
    library.resize(300, 200);
    library.show();
    // Lets the layout give the editor its size before cellRect is read for the click position.
    QApplication::processEvents();
    const QPoint point = editor->cellRect(0).center();
    sendMouse(editor, QEvent::MouseMove, point, Qt::NoButton);
    sendMouse(editor, QEvent::MouseButtonPress, point);
    sendMouse(editor, QEvent::MouseButtonRelease, point);
    EXPECT_EQ(selected.count(), 1);

    // Destroying a palette removes its editor, and the editor of the second palette moves up to
    // index 0.
    delete first;
    ASSERT_EQ(library.editorCount(), 1);
    EXPECT_EQ(library.editorAt(0)->colourPalette(), second);
    delete second;
    EXPECT_EQ(library.editorCount(), 0);
}

// The library for a person to look at, picking and editing (with a delete mark hovered).
TEST(ColourPaletteLibraryWidget, PicturesForReview)
{
    const QString folder = review_shots::folder();
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVEL_WIDGET_SHOTS not set";
    ColourPalette palette;
    // Both ramps stay within a byte: at i = 8 red is 240 and green is 40. Entry 4 gets alpha 100,
    // so one cell is see-through.
    for (int i = 0; i < 9; ++i)
        palette.addColour(RGBData(uint8_t(i * 30), uint8_t(200 - i * 20), 120, i == 4 ? 100 : 255,
                                  RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE));
    palette.addColour(RGBData(255, 255, 255, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE));
    palette.addColour(RGBData(0, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE));
    ColourPaletteModel::instance()->addPalette(&palette);
    {
        // The inner scope destroys the library before the palette is taken out of the shared
        // model, which must not keep a pointer to this local object.
        ColourPaletteLibraryWidget library;
        library.resize(int(Korvel::dpiScaled(220)), int(Korvel::dpiScaled(160)));
        library.show();
        QApplication::processEvents();
        EXPECT_TRUE(review_shots::saveLightAndDark(&library, QStringLiteral("palette_library")));
        library.setEditable(true);
        ColourPaletteEditorWidget* editor = library.editorAt(0);
        sendMouse(editor, QEvent::MouseMove, editor->deleteMarkRect(1).center(), Qt::NoButton);
        EXPECT_TRUE(review_shots::saveLightAndDark(&library, QStringLiteral("palette_library_editing")));
    }
    ColourPaletteModel::instance()->removePalette(&palette);
}

} // namespace colour_palette_test
