/*
 * Turns mouse, key and wheel input on the timeline rows into calls on the element editor, the
 * element painter, the time scale and the time cursor, and paints the rows. While painterActive()
 * holds, mouse input goes to the painter, otherwise to the editor. With no button down, hover()
 * keeps the hit in m_hoverHit. A press uses that hit to change the selection at once or to park
 * the change in m_pending, which a release applies and a starting drag drops. m_mapper converts
 * between pixels and times, so it needs both the time range of the time scale and the pixel range
 * set in resizeEvent().
 */
#include "widgets/scene/timeline/timeline_widget.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "appengine/style/zelvo_style.h"
#include "appengine/timeline_element_painter.h"
#include "ru_dev/timeline/time_cursor.h"
#include "ru_dev/timeline/timeline_el_editor.h"
#include "ru_dev/timeline/timeline_row_model.h"
#include "widgets/action_texts.h"
#include "widgets/scene/timeline/timeline_row_renderer.h"

using std::chrono::milliseconds;

namespace timeline_widget_detail {
constexpr int SELECT_ADD = 1;
constexpr int SELECT_REMOVE = 2;
constexpr int SELECT_CLEAR = 4;
// The bits of SELECT_ADD and SELECT_CLEAR together, 1 + 4.
constexpr int SELECT_ONLY = 5;
} // namespace timeline_widget_detail

using namespace timeline_widget_detail;

// The row height is kept at 1 or more because rowAt() and paintEvent() divide by it and the paint
// loop steps by it.
TimelineWidget::TimelineWidget(TimelineRowModel* rowModel, TimelineElEditor* editor, TimelineElementPainter* painter,
                               TimescaleModel* timescaleModel, TimeCursor* timeCursor, int rowHeight, QWidget* parent)
    : TranslatableWidget<QWidget>(parent),
      m_rowModel(rowModel),
      m_editor(editor),
      m_painter(painter),
      m_timescale(timescaleModel),
      m_timeCursor(timeCursor),
      m_selectAllAction(new QAction(this)),
      m_rowHeight(std::max(1, rowHeight))
{
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    connect(m_selectAllAction, &QAction::triggered, m_editor, &TimelineElEditor::selectAll);
    sayWhyWhenOff(m_selectAllAction, [this] {
        return m_rowModel->elementCount() == 0 ? tr("There is nothing on the timeline to select.")
                                               : tr("Everything on the timeline is selected already.");
    });
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // scaleChanged reports later changes only, so the range in force now is read here.
    m_mapper.setTimeRange(m_timescale->start().count(), m_timescale->end().count());

    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu lives as long as exec() runs. The action belongs to this widget, and
        // addAction() does not take it over, so it outlives the menu.
        QMenu menu;
        // The entry off says why.
        menu.setToolTipsVisible(true);
        menu.addAction(m_selectAllAction);
        menu.exec(mapToGlobal(pos));
    });
    // The painter may be null; painterActive() covers that for the mouse handlers.
    if (m_painter) {
        connect(m_painter, &TimelineElementPainter::presetTemplateIdChanged, this, qOverload<>(&QWidget::update));
        connect(m_painter, &TimelineElementPainter::activeChanged, this, qOverload<>(&QWidget::update));
    }
    connect(m_editor, &TimelineElEditor::selectionChanged, this, [this] {
        cursorFollowsSelection();
        updateSelectAllAction();
        update();
    });
    // A drag sets PointerTime as it moves. While that is the kind of time shown, a model change
    // must not pull the cursor from the pointer back to the selection.
    auto modelChanged = [this] {
        const auto type = m_timeCursor->timeType();
        if (!type || *type != TimeCursor::PointerTime)
            cursorFollowsSelection();
        updateSelectAllAction();
        update();
    };
    connect(m_rowModel, &TimelineRowModel::modelReset, this, modelChanged);
    connect(m_rowModel, qOverload<bitvector>(&TimelineRowModel::elementsAdded), this, modelChanged);
    connect(m_rowModel, &TimelineRowModel::elementsChanged, this, modelChanged);
    connect(m_rowModel, qOverload<bitvector>(&TimelineRowModel::elementsDeleted), this, modelChanged);
    connect(m_timescale, &TimescaleModel::scaleChanged, this, [this](milliseconds start, milliseconds end) {
        if (m_mapper.setTimeRange(start.count(), end.count()))
            update();
    });
    connect(m_timeCursor, &TimeCursor::timeChanged, this, qOverload<>(&QWidget::update));
    updateSelectAllAction();
}

// Stops at the first element that is not selected. An empty timeline never enters the loop, so the
// action goes off there too.
void TimelineWidget::updateSelectAllAction()
{
    bool unselected = false;
    const bitvector ids = m_rowModel->elementIds();
    for (size_t id = ids.find_first(); !unselected && id != bitvector::npos; id = ids.find_next(id))
        unselected = !m_editor->isSelected(uint32_t(id));
    // Off already, it may be off for the other reason now.
    if (!unselected && !m_selectAllAction->isEnabled())
        sayWhyAgain(m_selectAllAction);
    m_selectAllAction->setEnabled(unselected);
}

void TimelineWidget::retranslateUi()
{
    setActionTextAndToolTip(m_selectAllAction, tr("Select all"), tr("Select everything on the timeline"));
    sayWhyAgain(m_selectAllAction);
}

void TimelineWidget::setScrollOffset(int px)
{
    m_scrollOffset = px;
    update();
}

bool TimelineWidget::event(QEvent* event)
{
    // Accepting the override makes Qt deliver the key as a normal press to keyPressEvent() instead
    // of firing a shortcut that uses the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return TranslatableWidget<QWidget>::event(event);
}

void TimelineWidget::resizeEvent(QResizeEvent* event)
{
    m_mapper.setPixelRange(0, width());
    QWidget::resizeEvent(event);
}

// Returns -1 above the first row and below the last, which callers must test before they
// dereference rowKey(). With a height of 20 and an offset of 30, y = 45 gives 75 / 20 and so row
// 3. The floor matters for negative values: -5 / 20 becomes -1, where plain truncation would give
// row 0.
int TimelineWidget::rowAt(double y) const
{
    const int row = int(std::floor((m_scrollOffset + y) / m_rowHeight));
    return row >= 0 && row < m_rowModel->rowCount() ? row : -1;
}

// Cancelled counts as active, so the release after a cancelled placing still goes to the painter
// and reaches resumeAfterCancel().
bool TimelineWidget::painterActive() const
{
    return m_painter && m_painter->state() != TimelineElementPainter::Inactive;
}

// Answers true once per press, because success uses up m_pressed. While the painter is active only
// movement to the right counts, otherwise both directions do. A drag distance of 10 makes 5 pixels
// enough.
bool TimelineWidget::passedDragThreshold(double x)
{
    if (!(QApplication::mouseButtons() & Qt::LeftButton) || !m_pressed)
        return false;
    const double d = painterActive() ? std::max(x - m_pressPos.x(), 0.0) : std::abs(x - m_pressPos.x());
    if (d < QApplication::startDragDistance() / 2)
        return false;
    m_pressed = false;
    return true;
}

// Puts SelectedTime on the earliest start in the selection: starts of 500, 200 and 900 give 200.
// With nothing selected that time is cleared, so code that clears the selection and wants a time
// of its own must set it afterwards.
void TimelineWidget::cursorFollowsSelection()
{
    if (!m_editor->hasSelection()) {
        m_timeCursor->clearTime(TimeCursor::SelectedTime);
        return;
    }
    int64_t earliest = 0;
    bool found = false;
    const bitvector& selection = m_editor->selection();
    for (size_t id = selection.find_first(); id != bitvector::npos; id = selection.find_next(id)) {
        const int64_t start = m_editor->elementStart(uint32_t(id)).count();
        // Ascending ids: among equal starts the lowest id is kept.
        if (!found || start < earliest) {
            earliest = start;
            found = true;
        }
    }
    m_timeCursor->setTime(milliseconds(earliest), TimeCursor::SelectedTime);
}

// Needs a painter, so callers check painterActive() first. During Placing the row stays the one
// the placing began in and only the time follows the pointer, even outside the rows.
void TimelineWidget::updatePainterHover(const QPointF& pos)
{
    if (m_painter->state() != TimelineElementPainter::Placing) {
        const int row = rowAt(pos.y());
        if (row < 0) {
            m_timeCursor->clear();
            return;
        }
        m_painter->setHoverRow(*m_rowModel->rowKey(row));
    }
    m_painter->hoverAt(milliseconds(m_mapper.posToTime(int(pos.x()))), m_mapper.pixelsPerMs());
}

// Runs while no mouse button is down and after a finished drag. Between press and release
// m_hoverHit therefore stays as it was, and the press and drag code rely on that.
void TimelineWidget::hover(const QPointF& pos)
{
    const int row = rowAt(pos.y());
    if (row < 0) {
        m_hoverHit = Hit();
    } else {
        m_hoverHit = m_rowModel->hitTest(*m_rowModel->rowKey(row), milliseconds(m_mapper.posToTime(int(pos.x()))),
                                         m_mapper.pixelsPerMs());
    }
    if (m_hoverHit.valid && (m_hoverHit.part == Hit::StartEdge || m_hoverHit.part == Hit::EndEdge))
        setCursor(Qt::SplitHCursor);
    else if (m_hoverHit.valid && m_hoverHit.part == Hit::Body)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TimelineWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    const int row = rowAt(pos.y());
    if (row < 0)
        return;
    if (event->button() == Qt::LeftButton) {
        // Kept for the drag threshold and for placeAt(). A press outside the rows has returned
        // above and so can start neither a drag nor a placement.
        m_pressPos = pos;
        m_pressed = true;
    }
    if (painterActive()) {
        // The painter places where the press is: a pen or a touch, or a pointer that has not
        // moved since Add preset, gives no move before it to tell the row and time.
        updatePainterHover(pos);
        return;
    }
    const milliseconds t(m_mapper.posToTime(int(pos.x())));
    const int32_t element = m_rowModel->elementAt(*m_rowModel->rowKey(row), t);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (element < 0) {
        const milliseconds ts = m_editor->snapTime(t, m_mapper.pixelsPerMs());
        if (event->button() == Qt::LeftButton) {
            if (m_hoverHit.valid) {
                // A drag of the edge may start here; the clear waits for the release and
                // keeps the clicked time for the cursor.
                m_pending = PendingSelection{-1, SELECT_CLEAR, ts.count(), true};
            } else {
                m_editor->clearSelection();
            }
            // Set after clearSelection(), since the selectionChanged handler clears SelectedTime
            // when the selection is empty.
            m_timeCursor->setTime(ts, TimeCursor::PointerTime);
            m_timeCursor->setTime(ts, TimeCursor::SelectedTime);
        } else if (event->button() == Qt::RightButton) {
            m_timeCursor->setTime(ts, TimeCursor::SelectedTime);
        }
    } else if (m_editor->isSelected(uint32_t(element))) {
        // The change waits for the release so that a drag can still move the whole selection. A
        // right press leaves the selection alone, which keeps it for the context menu.
        if (event->button() == Qt::LeftButton)
            m_pending = PendingSelection{element, ctrl ? SELECT_REMOVE : SELECT_ONLY, 0, true};
    } else {
        const int flags = ctrl ? SELECT_ADD : SELECT_ONLY;
        // Without a hit no drag can start from here, so nothing is gained by waiting and the
        // element is selected at once.
        if (!m_hoverHit.valid)
            m_editor->select(uint32_t(element), flags);
        else
            m_pending = PendingSelection{element, flags, 0, true};
    }
    update();
}

void TimelineWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    const bool left = event->buttons() & Qt::LeftButton;
    if (painterActive()) {
        if (left && m_painter->state() != TimelineElementPainter::Placing) {
            // The row is checked before the threshold: passedDragThreshold() uses up the press,
            // which must not happen over a row that takes no element.
            if (m_painter->state() == TimelineElementPainter::Ready && m_painter->canPlaceInCurrentRow() &&
                passedDragThreshold(pos.x()))
                m_painter->beginPlacing();
        }
        updatePainterHover(pos);
        update();
        return;
    }
    if (m_editor->hasDragOperation()) {
        // The editor is given the distance from the grabbed time, not the time under the pointer:
        // a hit at 2000 ms and a pointer now at 2600 ms give 600. The time it returns is what the
        // cursor shows.
        const milliseconds td = m_editor->updateDrag(
            milliseconds(m_mapper.posToTime(int(pos.x())) - m_hoverHit.time), m_mapper.pixelsPerMs());
        m_timeCursor->setTime(td, TimeCursor::SelectedTime);
        m_timeCursor->setTime(td, TimeCursor::PointerTime);
        update();
        return;
    }
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))) {
        hover(pos);
        return;
    }
    if (!left)
        return;
    // The press hit nothing that can be dragged, so moving drags the time cursor, snapped like a
    // click.
    if (!m_hoverHit.valid) {
        const milliseconds ts =
            m_editor->snapTime(milliseconds(m_mapper.posToTime(int(pos.x()))), m_mapper.pixelsPerMs());
        m_timeCursor->setTime(ts, TimeCursor::SelectedTime);
        m_timeCursor->setTime(ts, TimeCursor::PointerTime);
    } else if (passedDragThreshold(pos.x())) {
        m_editor->beginDrag(m_hoverHit);
        // If this were kept, releasing the button after Escape had cancelled the drag would still
        // change the selection.
        m_pending = PendingSelection();
        update();
    }
}

// Finishes whatever the press began: a placement, a drag or a parked selection change. In every
// case PointerTime, the press and the parked change are dropped at the end, so nothing carries
// over to the next press.
void TimelineWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (!painterActive()) {
        if (m_editor->hasDragOperation()) {
            if (event->button() == Qt::LeftButton) {
                m_editor->finishDrag();
                hover(pos);
            }
        } else if (m_pending.pending) {
            if (m_pending.elementId < 0)
                m_editor->clearSelection();
            else
                m_editor->select(uint32_t(m_pending.elementId), m_pending.flags);
            // Compared as a whole, not as a bit, because SELECT_ONLY contains the same bit but
            // carries no time. The time is set after clearSelection(), whose signal would
            // otherwise clear it.
            if (m_pending.flags == SELECT_CLEAR)
                m_timeCursor->setTime(milliseconds(m_pending.cursorTime), TimeCursor::SelectedTime);
        }
    } else if (event->button() == Qt::LeftButton) {
        switch (m_painter->state()) {
        case TimelineElementPainter::Placing:
            m_painter->finishPlacing();
            break;
        case TimelineElementPainter::Cancelled:
            m_painter->resumeAfterCancel();
            break;
        case TimelineElementPainter::Ready:
            // m_pressed still set means that no drag used up the press, so this is a click. The
            // element goes where the button went down, not where it came up.
            if (m_painter->canPlaceInCurrentRow() && m_pressed)
                m_painter->placeAt(milliseconds(m_mapper.posToTime(int(m_pressPos.x()))), m_mapper.pixelsPerMs());
            break;
        default:
            break;
        }
        // Asked again because the calls above may have changed the painter's state.
        if (painterActive())
            updatePainterHover(pos);
        update();
    }
    m_timeCursor->clearTime(TimeCursor::PointerTime);
    m_pressed = false;
    m_pending = PendingSelection();
}

void TimelineWidget::keyPressEvent(QKeyEvent* event)
{
    // Key events arrive accepted. Ignoring first lets keys without a use here, such as Escape with
    // nothing to cancel, go on to the parent.
    event->ignore();
    if (event->matches(QKeySequence::SelectAll)) {
        m_editor->selectAll();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (m_painter && m_painter->state() == TimelineElementPainter::Placing) {
            m_painter->cancelPlacing();
            event->accept();
            update();
        } else if (m_editor->hasDragOperation()) {
            m_editor->cancelDrag();
            // The drag had moved both cursor times, so SelectedTime goes back to the selection and
            // PointerTime is removed.
            cursorFollowsSelection();
            m_timeCursor->clearTime(TimeCursor::PointerTime);
            event->accept();
            update();
        }
    }
}

void TimelineWidget::leaveEvent(QEvent* event)
{
    if (painterActive())
        m_timeCursor->clearTime(TimeCursor::PointerTime);
    QWidget::leaveEvent(event);
}

void TimelineWidget::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Without Ctrl the wheel is left to the parent widget.
        event->ignore();
        return;
    }
    const QPointF pos = event->position();
    // The time under the pointer is passed as the point to zoom about. One wheel step of 120
    // becomes -1.
    m_timescale->zoom(m_mapper.posToTime(int(pos.x())), double(event->angleDelta().y() / -120));
    // The pointer has not moved, but the scale under it has, so the painter needs the new pixels
    // per millisecond.
    if (painterActive())
        updatePainterHover(QPointF(std::round(pos.x()), std::round(pos.y())));
    event->accept();
}

void TimelineWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_rowModel->timelineId() == -1)
        return;
    const QPalette& pal = palette();
    const QPen gridPen(pal.color(QPalette::AlternateBase));
    QColor hatch1 = pal.color(QPalette::AlternateBase);
    hatch1.setAlphaF(0.25f);
    QColor hatch2 = pal.color(QPalette::Text);
    hatch2.setAlphaF(0.25f);
    const QBrush hatch = ZelvoStyle::hatchBrush(8, devicePixelRatioF(), hatch1, hatch2);
    const double penWidth = gridPen.widthF() > 0 ? gridPen.widthF() : 1.0;
    const int w = width();
    const bool active = painterActive();

    // Starts at the first row that is at least partly visible: an offset of 50 with a height of 20
    // gives row 2 at y = -10.
    int row = m_scrollOffset / m_rowHeight;
    double y = row * m_rowHeight - m_scrollOffset;
    for (; row < m_rowModel->rowCount() && y < height(); ++row, y += m_rowHeight) {
        // Set for each row because the row renderer draws with the same QPainter and may leave
        // another pen.
        painter.setPen(gridPen);
        painter.drawLine(QPointF(0, y + penWidth / 2), QPointF(w, y + penWidth / 2));
        const FixOrGroupKey& key = *m_rowModel->rowKey(row);
        if (m_rowModel->rowSegments(key)) {
            TimelineRowRenderer renderer(painter, *m_rowModel, m_mapper, *m_editor, int(y), m_rowHeight);
            renderer.draw(key);
        }
        // Starts one pixel lower so that the row's grid line stays visible.
        if (active && !m_painter->canPlaceInRow(key))
            painter.fillRect(QRectF(0, y + 1, w, m_rowHeight - 1), hatch);
    }
    // After the loop y is the lower edge of the last row drawn, and this line closes it.
    painter.setPen(gridPen);
    painter.drawLine(QPointF(0, y + penWidth / 2), QPointF(w, y + penWidth / 2));

    if (m_painter && m_painter->state() == TimelineElementPainter::Placing) {
        if (const auto index = m_rowModel->rowIndex(m_painter->previewRowKey())) {
            const int x0 = m_mapper.timeToPos(m_painter->previewStart().count());
            const int x1 = m_mapper.timeToPos(m_painter->previewEnd().count());
            // The preview is drawn only if both of its ends lie in the visible range; it is not
            // cut off at the edge.
            if (m_mapper.containsPixel(x0) && m_mapper.containsPixel(x1)) {
                QColor colour = m_painter->previewValid() ? pal.color(QPalette::AlternateBase)
                                                          : ZelvoStyle::colour(ZelvoStyle::Negative);
                colour.setAlphaF(0.5f);
                painter.fillRect(QRectF(x0, m_rowHeight * *index - m_scrollOffset, x1 - x0, m_rowHeight), colour);
            }
        }
    }
    // Drawn last so that the cursor line lies over the rows and the preview.
    if (const auto time = m_timeCursor->time()) {
        const int x = m_mapper.timeToPos(time->count());
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}
