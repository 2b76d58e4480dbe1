/*
 * Derives size hints from content so that layouts can fit widgets to it. The list view measures
 * rows, the stacked widget asks its current page, the text edit follows its document's height and
 * the label measures its full text while painting an elided copy. List view, text edit and label
 * store their hint, so a change to what it depends on has to refresh or drop the stored value
 * before updateGeometry() makes the layout ask again. The free functions at the end work out
 * minimum sizes, which the stacked widget uses for its page, and adjust grid columns and size
 * policies.
 */
#include "korvel_widgets/widgets/shrink_wrapped_views.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ShrinkWrappedListView::ShrinkWrappedListView(QWidget* parent) : QListView(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ShrinkWrappedListView::invalidateHint()
{
    m_cachedSizeHint = QSize();
    updateGeometry();
}

void ShrinkWrappedListView::setFlexibleOrientations(int flags)
{
    if (flags == m_flexibleOrientations)
        return;
    m_flexibleOrientations = flags;
    setSizePolicy((flags & 1) ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                  (flags & 2) ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    invalidateHint();
}

void ShrinkWrappedListView::setModel(QAbstractItemModel* newModel)
{
    if (newModel == model())
        return;
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    QListView::setModel(newModel);
    if (newModel) {
        auto handler = [this] { invalidateHint(); };
        m_modelConnections = {
            connect(newModel, &QAbstractItemModel::modelReset, this, handler),
            connect(newModel, &QAbstractItemModel::dataChanged, this, handler),
            connect(newModel, &QAbstractItemModel::rowsInserted, this, handler),
            connect(newModel, &QAbstractItemModel::rowsRemoved, this, handler),
            connect(newModel, &QAbstractItemModel::layoutChanged, this, handler),
        };
    }
    invalidateHint();
}

void ShrinkWrappedListView::setRootIndex(const QModelIndex& index)
{
    QListView::setRootIndex(index);
    invalidateHint();
}

QSize ShrinkWrappedListView::sizeHint() const
{
    // A default QSize is invalid (-1 by -1) and so fails here; a stored hint with a zero extent is
    // measured again too.
    if (m_cachedSizeHint.width() >= 1 && m_cachedSizeHint.height() >= 1)
        return m_cachedSizeHint;
    int w = 0;
    int h = 0;
    int rows = 0;
    if (m_flexibleOrientations != 0 && model()) {
        const QModelIndex root = rootIndex();
        rows = model()->rowCount(root);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model()->index(row, 0, root);
            if (!index.isValid())
                continue;
            w = std::max(w, sizeHintForIndex(index).width());
            h += visualRect(index).height() + 2 * spacing();
        }
    }
    const int scrollBarExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (viewMode() == QListView::IconMode) {
        if (rows == 0) {
            h = 0;
        } else {
            // Without a grid size the cell is the widest row by the average row height: a sum of
            // 90 over 3 rows gives 30, spacing included. The division is why zero rows are handled
            // apart.
            const QSize cell = gridSize().isEmpty() ? QSize(w, h / rows) : gridSize();
            const int pitch = 2 * spacing() + cell.width();
            const int columns = pitch > 0 ? std::max(1, (width() - scrollBarExtent) / pitch) : 1;
            h = cell.height() * ((rows + columns - 1) / columns);
        }
    }
    QSize hint(w + scrollBarExtent + 2 * frameWidth() + 2 * spacing(), h + 2 * frameWidth());
    const QSize base = QAbstractScrollArea::sizeHint();
    if (!(m_flexibleOrientations & 1))
        hint.setWidth(base.width());
    if (!(m_flexibleOrientations & 2))
        hint.setHeight(base.height());
    m_cachedSizeHint = hint;
    return hint;
}

ShrinkWrappedStackedWidget::ShrinkWrappedStackedWidget(QWidget* parent) : QStackedWidget(parent)
{
    // Both hints depend on the current page, so a page switch must make the layout ask again.
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

void ShrinkWrappedStackedWidget::setFlexibleOrientations(int flags)
{
    if (flags == m_flexibleOrientations)
        return;
    m_flexibleOrientations = flags;
    updateGeometry();
}

bool ShrinkWrappedStackedWidget::event(QEvent* event)
{
    // Arrives when the layout inside has changed, for example because a page's own hint did;
    // updateGeometry() carries that on to the layout around this widget.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QStackedWidget::event(event);
}

QSize ShrinkWrappedStackedWidget::sizeHint() const
{
    QWidget* page = currentWidget();
    QSize hint = page ? page->sizeHint() : QSize(0, 0);
    if (m_flexibleOrientations & 3) {
        const QSize largest = QFrame::sizeHint();
        if (m_flexibleOrientations & 1)
            hint.setWidth(largest.width());
        if (m_flexibleOrientations & 2)
            hint.setHeight(largest.height());
    }
    return hint;
}

QSize ShrinkWrappedStackedWidget::minimumSizeHint() const
{
    QWidget* page = currentWidget();
    // effectiveMinimumSize() also respects a minimum size set on the page, which its
    // minimumSizeHint() alone would miss.
    QSize hint = page ? effectiveMinimumSize(page) : QSize(0, 0);
    if (m_flexibleOrientations & 3) {
        const QSize largest = QWidget::minimumSizeHint();
        if (m_flexibleOrientations & 1)
            hint.setWidth(largest.width());
        if (m_flexibleOrientations & 2)
            hint.setHeight(largest.height());
    }
    return hint;
}

ShrinkWrappedTextEdit::ShrinkWrappedTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    if (document() && document()->documentLayout())
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { recompute(); });
    recompute();
}

void ShrinkWrappedTextEdit::setMinimumLines(unsigned lines)
{
    if (lines == m_minimumLines)
        return;
    m_minimumLines = lines;
    // Keeps the minimum from exceeding a set maximum: raising it to 6 with a maximum of 4 lifts
    // both to 6. A maximum of 0 means no limit and stays.
    if (m_maximumLines != 0 && m_maximumLines < lines)
        m_maximumLines = lines;
    recompute();
}

void ShrinkWrappedTextEdit::setMaximumLines(unsigned lines)
{
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    if (m_minimumLines > lines)
        m_minimumLines = lines;
    recompute();
}

void ShrinkWrappedTextEdit::recompute()
{
    QSize hint;
    if (!document()) {
        hint = QSize(50, 50 + 2 * frameWidth());
    } else {
        const int lineSpacing = QFontMetrics(currentFont()).lineSpacing();
        const int documentHeight = int(document()->size().height());
        const int margins = int(2 * document()->documentMargin());
        const int minimum = m_minimumLines ? int(m_minimumLines) * lineSpacing : 50;
        int content = documentHeight > minimum ? documentHeight - margins : minimum;
        // For a document 100 high with margins of 8 in total, content is 92; four lines of 15 cap
        // it at 60, and the hint then adds the 8 and the frame back.
        if (m_maximumLines)
            content = std::min(content, int(m_maximumLines) * lineSpacing);
        hint = QSize(50, content + margins + 2 * frameWidth());
    }
    // Only a changed hint reaches the layout, so document updates that keep the height cause no
    // further relayout.
    if (hint != m_cachedSizeHint) {
        m_cachedSizeHint = hint;
        updateGeometry();
    }
}

QSize ShrinkWrappedTextEdit::sizeHint() const
{
    return m_cachedSizeHint;
}

QSize ShrinkWrappedTextEdit::minimumSizeHint() const
{
    return sizeHint();
}

ElidedLabel::ElidedLabel(QWidget* parent) : QFrame(parent)
{
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred, QSizePolicy::Label);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    elide();
    contentChanged();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_elideMode)
        return;
    // minimumSizeHint() differs only between ElideNone and the other modes, so a change from
    // middle to right needs no new geometry.
    const bool none = mode == Qt::ElideNone || m_elideMode == Qt::ElideNone;
    m_elideMode = mode;
    if (none)
        updateGeometry();
    elide();
    update();
}

void ElidedLabel::elide()
{
    m_elidedText = fontMetrics().elidedText(m_text, m_elideMode, contentsRect().width());
    m_elided = m_elidedText != m_text;
}

void ElidedLabel::contentChanged()
{
    m_cachedSizeHint = QSize();
    updateGeometry();
    update();
}

bool ElidedLabel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ContentsRectChange:
        elide();
        contentChanged();
        break;
    case QEvent::ToolTip:
        if (m_elided) {
            // Returning true ends the event here; a label showing its whole text goes on to the
            // base class and its ordinary tool tip.
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_text, this, rect());
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A label widened from 100 to 150 with a hint of 120 is no longer too narrow, but still holds
    // the shortened text; testing the flag as well lets elide() restore it.
    if (width() < sizeHint().width() || m_elided)
        elide();
}

QSize ElidedLabel::sizeHint() const
{
    if (!m_cachedSizeHint.isValid()) {
        const QFontMetricsF metrics(font());
        const QMargins margins = contentsMargins();
        m_cachedSizeHint = QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + margins.left() + margins.right(),
                                 int(std::ceil(metrics.height())) + margins.top() + margins.bottom());
    }
    return m_cachedSizeHint;
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Without elision the text cannot shrink, so the full hint is the minimum; otherwise the width
    // may go down to 0.
    if (m_elideMode == Qt::ElideNone)
        return sizeHint();
    return QSize(0, int(std::ceil(QFontMetricsF(font()).height())));
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Paints what elide() last stored and computes nothing, so a change to text, mode, font or
    // width has to run elide() first.
    style()->drawItemText(&painter, contentsRect(), int(m_alignment), palette(), isEnabled(), m_elidedText,
                          foregroundRole());
}

QSize effectiveMinimumSize(const QWidget* widget)
{
    QSize size = widget->minimumSize();
    const QSizePolicy policy = widget->sizePolicy();
    const QSize minimumHint = widget->minimumSizeHint();
    const QSize hint = widget->sizeHint();
    // A minimum set on the widget wins. Otherwise a policy that can shrink takes the minimum hint,
    // and one that cannot takes the larger of the two: with hints of 40 and 90, Preferred gives 40
    // and Fixed 90. Ignored also carries the shrink flag, so it is excluded first and the width
    // stays 0.
    if (size.width() < 1 && policy.horizontalPolicy() != QSizePolicy::Ignored)
        size.setWidth((policy.horizontalPolicy() & QSizePolicy::ShrinkFlag)
                          ? minimumHint.width()
                          : std::max(minimumHint.width(), hint.width()));
    if (size.height() < 1 && policy.verticalPolicy() != QSizePolicy::Ignored)
        size.setHeight((policy.verticalPolicy() & QSizePolicy::ShrinkFlag)
                           ? minimumHint.height()
                           : std::max(minimumHint.height(), hint.height()));
    // The maximum wins over the hints; the last step then turns the -1 of an invalid hint into 0.
    size = size.boundedTo(widget->maximumSize());
    return size.expandedTo(QSize(0, 0));
}

int alignFirstGridColumns(const std::vector<QGridLayout*>& layouts, int width)
{
    for (QGridLayout* layout : layouts) {
        for (int row = 0; row < layout->rowCount(); ++row) {
            QLayoutItem* first = layout->itemAtPosition(row, 0);
            // Skips rows with no first cell and items spanning into the second column, whose width
            // says nothing about the first. The break then makes the first row that qualifies
            // stand for its grid.
            if (!first || first == layout->itemAtPosition(row, 1))
                continue;
            width = std::max(width, first->minimumSize().width());
            break;
        }
    }
    // A second pass, because the common width is known only after all grids have been measured.
    for (QGridLayout* layout : layouts)
        layout->setColumnMinimumWidth(0, width);
    return width;
}

void retainSizeWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}
