/*
 * Keeps editable lists of colours, registers them in one shared item model and shows each list as
 * a grid of swatches that can be picked, deleted or dragged to a new place. An editor changes its
 * palette and never its own copy: the palette emits changed, and the editor lays itself out and
 * repaints. Mouse moves set the hovered cell, a press acts on that cell, and a release finishes
 * the drag or reports the colour. The library widget keeps one editor per model row, in the same
 * order, by following the model's row signals.
 */
#include "korvel_widgets/colour/colour_palette.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "korvel_widgets/colour/colour_button.h"

namespace colour_palette_detail {

int scaledInt(double length)
{
    return int(Korvel::dpiScaled(length));
}

} // namespace colour_palette_detail

using colour_palette_detail::scaledInt;

// ---- ColourPalette ----

ColourPalette::ColourPalette(QObject* parent) : QObject(parent)
{
}

ColourPalette::~ColourPalette()
{
    // A palette leaves the model before it is gone, which also makes the library widgets delete
    // their editors for it while it still exists.
    ColourPaletteModel::instance()->removePalette(this);
}

RGBData ColourPalette::colourAt(int index) const
{
    if (index < 0 || index >= count())
        return RGBData();
    return m_colours[index];
}

void ColourPalette::addColour(const RGBData& colour)
{
    m_colours.append(colour);
    emit changed();
}

void ColourPalette::removeColour(const RGBData& colour)
{
    // Equal colours may occur more than once, as addColour does not check for them; all of them go
    // here, with a single signal. Nothing is emitted when none was found.
    if (m_colours.removeAll(colour) > 0)
        emit changed();
}

void ColourPalette::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    m_colours.removeAt(index);
    emit changed();
}

void ColourPalette::moveColour(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count())
        return;
    // The target is the index the colour has after the move: with A, B, C, D, moving 0 to 2 gives
    // B, C, A, D. The preview in paintEvent shifts the cells by the same rule.
    m_colours.move(from, to);
    emit changed();
}

void ColourPalette::clear()
{
    m_colours.clear();
    emit changed();
}

// ---- ColourPaletteModel ----

ColourPaletteModel* ColourPaletteModel::instance()
{
    // Held by a pointer, so the end of the program does not destroy the model, and a palette that
    // dies late can still take itself out of it.
    static ColourPaletteModel* model = new ColourPaletteModel;
    return model;
}

void ColourPaletteModel::addPalette(ColourPalette* palette)
{
    // A palette listed twice would keep a row after its destructor, since removePalette takes out
    // just one.
    if (!palette || m_palettes.contains(palette))
        return;
    const int row = int(m_palettes.size());
    beginInsertRows(QModelIndex(), row, row);
    // The list must grow before endInsertRows, which emits rowsInserted: the library widgets look
    // the new palette up by its row in that signal.
    m_palettes.append(palette);
    endInsertRows();
}

void ColourPaletteModel::removePalette(ColourPalette* palette)
{
    const int row = int(m_palettes.indexOf(palette));
    if (row < 0)
        return;
    // Emits rowsAboutToBeRemoved while the palette is still listed; the library widgets drop the
    // matching editors at this point.
    beginRemoveRows(QModelIndex(), row, row);
    m_palettes.removeAt(row);
    endRemoveRows();
}

ColourPalette* ColourPaletteModel::paletteAt(const QModelIndex& index) const
{
    // The pointer was put into the index by index(), so an index of another model must not be
    // passed in.
    return index.isValid() ? static_cast<ColourPalette*>(index.internalPointer()) : nullptr;
}

QModelIndex ColourPaletteModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= int(m_palettes.size()))
        return QModelIndex();
    return createIndex(row, column, m_palettes[row]);
}

QModelIndex ColourPaletteModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int ColourPaletteModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_palettes.size());
}

int ColourPaletteModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ColourPaletteModel::data(const QModelIndex&, int) const
{
    // No role gives any data; the palettes are reached through paletteAt.
    return QVariant();
}

// ---- ColourPaletteEditorWidget ----

ColourPaletteEditorWidget::ColourPaletteEditorWidget(QWidget* parent)
    : QWidget(parent), m_checkerboard(Korvel::checkerboardBrush(10))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The number of rows depends on the width, so the layout has to ask heightForWidth for the
    // height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Hovering needs move events without a button held, and a press relies on the hovered cell
    // they recorded.
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    // A style may answer -1 when it has no single spacing for layouts; that would pull the cells
    // together, so it counts as 0.
    m_hSpacing = std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this));
    m_vSpacing = std::max(0, style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
    // The pitch is the distance from one cell's start to the next, the spacing included. cellRect,
    // indexAt and the height are all worked out from it and must agree.
    m_pitchX = Korvel::dpiScaled(30) + m_hSpacing;
    m_pitchY = Korvel::dpiScaled(30) + m_vSpacing;
}

int ColourPaletteEditorWidget::scaled30() const
{
    return scaledInt(30);
}

void ColourPaletteEditorWidget::setPalette(ColourPalette* palette)
{
    if (palette == m_palette)
        return;
    if (m_palette)
        disconnect(m_palette, &ColourPalette::changed, this, &ColourPaletteEditorWidget::onPaletteChanged);
    m_palette = palette;
    if (m_palette)
        connect(m_palette, &ColourPalette::changed, this, &ColourPaletteEditorWidget::onPaletteChanged);
    updateGeometry();
    update();
}

void ColourPaletteEditorWidget::resetCursor()
{
    if (m_dragIndex != -1)
        setCursor(Qt::ClosedHandCursor);
    else
        unsetCursor();
}

void ColourPaletteEditorWidget::onPaletteChanged()
{
    // A removal can leave the hovered index past the end, so the hover is dropped until the mouse
    // moves again. This runs inside the palette's own call, before a press or release handler that
    // changed the palette has finished.
    if (!m_palette || m_hoverIndex >= m_palette->count()) {
        m_hoverIndex = -1;
        m_hoverOnDelete = false;
        resetCursor();
    }
    updateGeometry();
    update();
}

void ColourPaletteEditorWidget::setEditing(bool on)
{
    if (on == m_editing)
        return;
    m_editing = on;
    if (on)
        updateCursor();
    else
        resetCursor();
    update();
}

int ColourPaletteEditorWidget::columnsFor(int width) const
{
    // One spacing is taken off for the left edge; each cell brings its right-hand spacing in the
    // pitch. With spacing 6 and pitch 36, a width of 222 holds 6 columns. A narrow widget still
    // gets one, which keeps the divisions by the column count valid.
    return std::max(1, int((width - m_hSpacing) / m_pitchX));
}

int ColourPaletteEditorWidget::columnCount() const
{
    return columnsFor(width());
}

QRect ColourPaletteEditorWidget::cellRect(int index) const
{
    const int columns = columnCount();
    // Cells fill row by row. With three columns, spacing 6 and pitch 36, index 7 is in column 1 of
    // row 2, at x 42 and y 78.
    return QRect(int((index % columns) * m_pitchX + m_hSpacing), int((index / columns) * m_pitchY + m_vSpacing),
                 scaled30(), scaled30());
}

QRect ColourPaletteEditorWidget::deleteMarkRect(int index) const
{
    const QRect cell = cellRect(index);
    const int side = scaledInt(12);
    // QRect::right() is the last pixel inside the cell, hence the + 1 that makes the mark end
    // flush with the cell.
    return QRect(cell.right() - side + 1, cell.top(), side, side);
}

int ColourPaletteEditorWidget::heightForWidth(int width) const
{
    if (!m_palette || m_palette->count() == 0)
        return 0;
    const int columns = columnsFor(width);
    // Rounds up, so a part-filled row counts: 7 colours in 3 columns need 3 rows. With pitch 36
    // and spacing 6 that is 114 high.
    const int rows = (m_palette->count() + columns - 1) / columns;
    return int(rows * m_pitchY + m_vSpacing);
}

QSize ColourPaletteEditorWidget::sizeHint() const
{
    // Wide enough for exactly six columns by the reckoning of columnsFor.
    const int w = int(m_hSpacing + 6 * m_pitchX);
    return QSize(w, heightForWidth(w));
}

int ColourPaletteEditorWidget::indexAt(const QPoint& point, bool clampToLast) const
{
    if (!m_palette || m_palette->count() == 0)
        return -1;
    const int n = m_palette->count();
    const int columns = columnCount();
    const int dx = point.x() - m_hSpacing;
    if (dx < 0)
        return -1;
    const int c = int(dx / m_pitchX);
    // The spacing after a cell belongs to no cell. With cells of 30, pitch 36 and spacing 6, x 75
    // gives dx 69 and column 1, whose cell ends at 66, so the result is -1.
    if (c >= columns || dx >= scaled30() + c * m_pitchX)
        return -1;
    const int dy = point.y() - m_vSpacing;
    if (dy < 0)
        return -1;
    const int r = int(dy / m_pitchY);
    if (dy >= scaled30() + r * m_pitchY)
        return -1;
    const int i = c + columns * r;
    if (i < n)
        return i;
    // Lets a drag be dropped in the free places after the last colour: with 7 colours in 3
    // columns, place 8 counts as index 6. Points between cells still give -1.
    return clampToLast ? n - 1 : -1;
}

void ColourPaletteEditorWidget::updateCursor()
{
    if (m_dragIndex != -1)
        setCursor(Qt::ClosedHandCursor);
    else if (m_editing && m_hoverIndex != -1 && !m_hoverOnDelete)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void ColourPaletteEditorWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_dragIndex == -1) {
        if (m_editing) {
            // The delete mark sits in the top right corner of a cell, so find the cell
            // whose mark the point would be in.
            const int offset = scaledInt(18);
            const int n = m_palette ? m_palette->count() : 0;
            const int dx = point.x() - m_hSpacing - offset;
            const int dy = point.y() - m_vSpacing;
            if (n > 0 && dx >= 0 && dy >= 0) {
                const int c = int(dx / m_pitchX);
                const int r = int(dy / m_pitchY);
                const int i = c + columnCount() * r;
                if (c < columnCount() && i < n && deleteMarkRect(i).contains(point)) {
                    m_hoverIndex = i;
                    m_hoverOnDelete = true;
                    unsetCursor();
                    update();
                    return;
                }
            }
        }
        const int i = indexAt(point, false);
        // Leaving the mark for the swatch of the same cell keeps the index but still has to
        // repaint and change the cursor.
        if (i == m_hoverIndex && !m_hoverOnDelete)
            return;
        m_hoverIndex = i;
        m_hoverOnDelete = false;
        updateCursor();
        update();
        return;
    }
    const int i = indexAt(point, true);
    // Between cells and outside the grid the last drop place stays, so the preview does not jump
    // back.
    if (i == -1 || i == m_dropIndex)
        return;
    m_dropIndex = i;
    update();
}

void ColourPaletteEditorWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_hoverIndex == -1 || !m_palette)
        return;
    if (m_hoverOnDelete) {
        // Deletes on the press itself, without waiting for the release. The palette's signal
        // updates the hover before this call returns.
        m_palette->removeAt(m_hoverIndex);
    } else if (m_editing) {
        m_dragIndex = m_hoverIndex;
        // The drop place starts at the dragged cell, so a press and release without a move changes
        // nothing: moveColour ignores equal indexes.
        m_dropIndex = m_hoverIndex;
        updateCursor();
    } else {
        m_pressedIndex = m_hoverIndex;
    }
    update();
}

void ColourPaletteEditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragIndex != -1) {
        if (m_dropIndex != -1) {
            // The palette reports the move while the drag indexes are still set, so they are
            // cleared only afterwards.
            if (m_palette)
                m_palette->moveColour(m_dragIndex, m_dropIndex);
            m_dropIndex = -1;
        }
        m_dragIndex = -1;
        if (m_editing && m_hoverIndex != -1 && !m_hoverOnDelete)
            setCursor(Qt::OpenHandCursor);
        else
            unsetCursor();
        update();
    }
    if (m_pressedIndex != -1) {
        const RGBData colour = m_palette ? m_palette->colourAt(m_pressedIndex) : RGBData();
        // Cleared before the signal, so a receiver finds the editor with no press pending. The
        // colour is the one of the cell that was pressed, wherever the button is let go.
        m_pressedIndex = -1;
        update();
        emit colourSelected(colour);
    }
}

void ColourPaletteEditorWidget::paintEvent(QPaintEvent*)
{
    if (!m_palette)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionButton option;
    // Takes the widget's palette, font metrics and direction once; drawSwatch sets the rectangle
    // and state anew for each cell.
    option.initFrom(this);
    const int inset = scaledInt(4);
    const int n = m_palette->count();

    // In edit mode the swatch steps back from the delete mark in its top right corner,
    // so that the mark sits over the corner of the button and hides none of the colour.
    const int markSide = scaledInt(12);
    auto swatchRect = [&](const QRect& cell) {
        return m_editing ? cell.adjusted(0, markSide / 2, -markSide / 2, 0) : cell;
    };
    auto drawSwatch = [&](int index, const QRect& cell, QStyle::State state) {
        option.rect = swatchRect(cell);
        option.state = state;
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        const RGBData colour = m_palette->colourAt(index);
        const QRect fill = option.rect.adjusted(inset, inset, -inset, -inset);
        painter.setBrushOrigin(fill.topLeft());
        if (colour.alpha != 255)
            painter.fillRect(fill, m_checkerboard.brush());
        painter.fillRect(fill, drawnColour(colour));
    };
    auto drawDeleteMark = [&](const QRect& mark, bool hovered) {
        // The mark under the pointer lights up, since a press on it deletes at once.
        const QColor badge = palette().color(hovered ? QPalette::Highlight : QPalette::WindowText);
        const QColor cross = palette().color(hovered ? QPalette::HighlightedText : QPalette::Window);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // A ring of the background keeps the mark apart from the button under it.
        painter.setPen(QPen(palette().color(QPalette::Window), Korvel::dpiScaled(1)));
        painter.setBrush(badge);
        painter.drawEllipse(QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5));
        QPen pen(cross, 2);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::BevelJoin);
        painter.setPen(pen);
        // The cross runs from a quarter to three quarters of the mark: with a side of 12 and a
        // step of 3, from 3 to 9 both ways.
        const int g = scaledInt(3);
        const int left = mark.left();
        const int top = mark.top();
        painter.drawLine(QPoint(left + g, top + g), QPoint(left + 3 * g, top + 3 * g));
        painter.drawLine(QPoint(left + 3 * g, top + g), QPoint(left + g, top + 3 * g));
        painter.restore();
    };

    for (int i = 0; i < n; ++i) {
        if (i == m_dragIndex)
            continue;
        int shown = i;
        // Previews the order a drop would give. Dragging 1 to 3 shows colour 2 in cell 1 and
        // colour 3 in cell 2; dragging 3 to 1 shows colour 1 in cell 2 and colour 2 in cell 3. The
        // drop cell stays free.
        if (m_dragIndex != -1 && m_dropIndex != -1) {
            if (m_dragIndex < m_dropIndex && i > m_dragIndex && i <= m_dropIndex)
                shown = i - 1;
            else if (m_dragIndex > m_dropIndex && i >= m_dropIndex && i < m_dragIndex)
                shown = i + 1;
        }
        QStyle::State state = QStyle::State_Enabled;
        if (i == m_hoverIndex && !m_hoverOnDelete)
            state |= QStyle::State_MouseOver;
        state |= i == m_pressedIndex ? QStyle::State_Sunken : QStyle::State_Raised;
        if (i != m_pressedIndex) {
            if (m_hoverIndex != -1) {
                const QColor hovered = drawnColour(m_palette->colourAt(m_hoverIndex));
                setToolTip(tr("rgb(%1,%2,%3)").arg(hovered.red()).arg(hovered.green()).arg(hovered.blue()));
            } else {
                QToolTip::hideText();
            }
        }
        const QRect cell = cellRect(shown);
        drawSwatch(i, cell, state);
        if (m_editing)
            drawDeleteMark(deleteMarkRect(shown), i == m_hoverIndex && m_hoverOnDelete);
    }
    // Drawn last and slightly larger, so the dragged swatch lies over its neighbours.
    if (m_dragIndex != -1 && m_dropIndex != -1) {
        const int grow = scaledInt(2);
        drawSwatch(m_dragIndex, cellRect(m_dropIndex).adjusted(-grow, -grow, grow, grow),
                   QStyle::State_Enabled | QStyle::State_MouseOver);
    }
}

// ---- ColourPaletteLibraryWidget ----

ColourPaletteLibraryWidget::ColourPaletteLibraryWidget(QWidget* parent) : SemiScrollArea(Qt::Vertical, parent)
{
    auto* content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setWidget(content);
    setFillViewport(true);
    ColourPaletteModel* model = ColourPaletteModel::instance();
    // The model may already hold palettes, for which no signal will come, so their editors are
    // made here; later rows arrive through the connections below.
    for (int row = 0; row < model->rowCount(); ++row)
        if (ColourPalette* palette = model->paletteAt(model->index(row, 0)))
            m_layout->addWidget(makeEditor(palette));
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColourPaletteLibraryWidget::rowsInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ColourPaletteLibraryWidget::rowsAboutToBeRemoved);
}

ColourPaletteEditorWidget* ColourPaletteLibraryWidget::makeEditor(ColourPalette* palette)
{
    auto* editor = new ColourPaletteEditorWidget;
    editor->setPalette(palette);
    // Passes a pick in any editor on as the library's own signal, so receivers need not know the
    // editors.
    connect(editor, &ColourPaletteEditorWidget::colourSelected, this, &ColourPaletteLibraryWidget::colourSelected);
    return editor;
}

int ColourPaletteLibraryWidget::editorCount() const
{
    return m_layout->count();
}

ColourPaletteEditorWidget* ColourPaletteLibraryWidget::editorAt(int index) const
{
    QLayoutItem* item = m_layout->itemAt(index);
    return item ? qobject_cast<ColourPaletteEditorWidget*>(item->widget()) : nullptr;
}

void ColourPaletteLibraryWidget::rowsInserted(const QModelIndex& parent, int start, int end)
{
    ColourPaletteModel* model = ColourPaletteModel::instance();
    for (int row = start; row <= end; ++row)
        if (ColourPalette* palette = model->paletteAt(model->index(row, 0, parent)))
            m_layout->insertWidget(row, makeEditor(palette));
}

void ColourPaletteLibraryWidget::rowsAboutToBeRemoved(const QModelIndex&, int start, int end)
{
    for (int i = start; i <= end; ++i) {
        // Taken at start each time, because the later items move up: removing rows 1 to 2 takes
        // position 1 twice.
        QLayoutItem* item = m_layout->takeAt(start);
        if (!item)
            break;
        // Deleting a layout item does not delete its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
}

void ColourPaletteLibraryWidget::saveColour(RGBData colour)
{
    ColourPaletteModel* model = ColourPaletteModel::instance();
    if (model->rowCount() == 0)
        return;
    // New colours go to the palette in the first row; with no palette in the model the colour is
    // not kept.
    if (ColourPalette* palette = model->paletteAt(model->index(0, 0)))
        palette->addColour(colour);
}

void ColourPaletteLibraryWidget::setEditable(bool on)
{
    for (int i = 0; i < m_layout->count(); ++i)
        if (ColourPaletteEditorWidget* editor = editorAt(i))
            editor->setEditing(on);
}
