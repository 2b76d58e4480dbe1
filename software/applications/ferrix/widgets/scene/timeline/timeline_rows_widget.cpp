/*
 * Paints the row headers from a pixmap that holds a band of rows. paintEvent works out the rows in
 * view from the scroll offset, calls render if the pixmap does not hold them all, and draws the
 * pixmap shifted. dropPixmap makes the next paint render afresh; it follows a model reset, a style
 * change or a new width. Name widths take a separate path: measureNames stores the widest and
 * sizeHint reports it to the layout. measureNames, textWidth and render have to agree on indent
 * and insets, or names are elided in a column sized to fit them.
 */
#include "widgets/scene/timeline/timeline_rows_widget.h"

#include <algorithm>

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

#include "appengine/plan/space_group_cache.h"
#include "appengine/plan/space_meta_data.h"
#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "naming/object_names.h"
#include "ru_dev/timeline/timeline_row_model.h"
#include "widgets/style/card_style.h"

namespace timeline_rows_widget_detail {

// A bar 4 wide in a step of 6 leaves 2 free between levels. These sizes are used unscaled, while
// the text insets go through dpiScaled.
constexpr int INDENT_PER_LEVEL = 6;
constexpr int CARD_LEFT = 4;
constexpr int CARD_OVERHANG = 10;
constexpr int BAR_WIDTH = 4;
constexpr int SECOND_FLAG_BIT = 0x1;

// The margin right of a row's name, and the inset left of it beyond the row's indent.
int textMargin()
{
    return int(Korvel::dpiScaled(4));
}
int textInset()
{
    return int(Korvel::dpiScaled(10) + textMargin());
}

// share is the weight of a, from 0 to 1: at 0.33, reds of 1.0 and 0.5 give 0.665. Alpha is not
// carried over, so the result is opaque.
QColor blend(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(float(a.redF() * share + b.redF() * (1 - share)),
                            float(a.greenF() * share + b.greenF() * (1 - share)),
                            float(a.blueF() * share + b.blueF() * (1 - share)));
}

} // namespace timeline_rows_widget_detail

using namespace timeline_rows_widget_detail;

// The row height is held at 1 or more because paintEvent divides by it.
TimelineRowsWidget::TimelineRowsWidget(TimelineRowModel* rowModel, SpaceMetaData* spaceMetaData,
                                       SpaceGroupCache* groups, int rowHeight, QWidget* parent)
    : QWidget(parent),
      m_rowModel(rowModel),
      m_spaceMetaData(spaceMetaData),
      m_groups(groups),
      m_rowHeight(std::max(1, rowHeight))
{
    connect(m_rowModel, &TimelineRowModel::modelReset, this, [this] {
        dropPixmap();
        measureNames();
        update();
    });
    setFont(ZelvoStyle::smallFont());
}

void TimelineRowsWidget::setScrollOffset(int px)
{
    m_scrollOffset = px;
    update();
}

QSize TimelineRowsWidget::minimumSizeHint() const
{
    // Three rows: the rows scroll under their bar, and a low window (a high scale) keeps
    // the transport and the time scale of the editor in sight above them.
    return QSize(int(Korvel::dpiScaled(100)), int(3 * m_rowHeight));
}

QSize TimelineRowsWidget::sizeHint() const
{
    // Measuring waits for the first request. measureNames stores the width before it calls
    // updateGeometry, so a sizeHint call arising from that does not measure again.
    if (m_wantedWidth < 0)
        const_cast<TimelineRowsWidget*>(this)->measureNames();
    const QSize least = minimumSizeHint();
    return QSize(std::max(least.width(), m_wantedWidth), least.height());
}

void TimelineRowsWidget::measureNames()
{
    const QFontMetrics metrics(font());
    // The text of a row runs from its indent and inset to the margin before the right edge.
    int wanted = 0;
    // At a scale of 1, a level 2 row with a name 50 wide wants 12 + 14 + 50 + 4 + 1 = 81.
    // textWidth then leaves 51, so the name is not elided.
    for (int row = 0; row < m_rowModel->rowCount(); ++row) {
        const QString name = nameOf(row);
        if (!name.isEmpty())
            wanted = std::max(wanted, levelOf(row) * INDENT_PER_LEVEL + textInset() + metrics.horizontalAdvance(name) +
                                          textMargin() + 1);
    }
    // An unchanged width needs no new layout. A model without names stores 0, which also ends the
    // unmeasured state of -1.
    if (wanted == m_wantedWidth)
        return;
    m_wantedWidth = wanted;
    updateGeometry();
}

QString TimelineRowsWidget::nameOf(int row) const
{
    const FixOrGroupKey* key = m_rowModel->rowKey(row);
    if (!key)
        return QString();
    if (key->kind() == FixOrGroupKey::Kind::Space)
        return ObjectNames::spaceName(Archive::ObjectId(key->objectId()));
    if (key->kind() == FixOrGroupKey::Kind::Group)
        return ObjectNames::groupName(Archive::ObjectId(key->objectId()));
    return QString();
}

int TimelineRowsWidget::textWidth(int row, int width) const
{
    return width - levelOf(row) * INDENT_PER_LEVEL - textInset() - textMargin();
}

QString TimelineRowsWidget::shownName(int row) const
{
    return QFontMetrics(font()).elidedText(nameOf(row), Qt::ElideMiddle, textWidth(row, width()));
}

bool TimelineRowsWidget::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        dropPixmap();
    // While nothing is measured there is nothing to refresh; the setFont call in the constructor
    // falls under this.
    if (event->type() == QEvent::FontChange && m_wantedWidth >= 0)
        measureNames();
    return QWidget::event(event);
}

void TimelineRowsWidget::resizeEvent(QResizeEvent* event)
{
    // A new height alone keeps the pixmap, since paintEvent checks whether it still reaches far
    // enough.
    if (event->oldSize().width() != event->size().width())
        dropPixmap();
    QWidget::resizeEvent(event);
}

void TimelineRowsWidget::dropPixmap()
{
    m_pixmap = QPixmap();
    m_rowsRendered = 0;
}

int32_t TimelineRowsWidget::groupSpace(uint16_t groupId) const
{
    return m_groups ? m_groups->spaceOf(groupId) : -1;
}

int TimelineRowsWidget::levelOf(int row) const
{
    const FixOrGroupKey* key = m_rowModel->rowKey(row);
    if (!key)
        return 0;
    if (key->kind() == FixOrGroupKey::Kind::Space)
        return std::max(0, m_spaceMetaData->depth(Archive::ObjectId(key->objectId())) - 1);
    if (key->kind() == FixOrGroupKey::Kind::Group)
        return m_groups ? std::max(0, m_groups->depth(key->objectId())) : 0;
    return 0;
}

void TimelineRowsWidget::paintEvent(QPaintEvent*)
{
    const int n = m_rowModel->rowCount();
    const int visibleFirst = std::clamp(m_scrollOffset / m_rowHeight, 0, std::max(0, n - 1));
    // One past the last row in view. A row height of 20, an offset of 50 and a widget height of
    // 100 give 2 and 8, so rows 2 to 7 show.
    const int visibleLast = std::min(n, (m_scrollOffset + height()) / m_rowHeight + 1);
    const bool covered = !m_pixmap.isNull() && visibleFirst >= m_firstRow &&
                         visibleLast <= m_firstRow + m_rowsRendered;
    if (!covered) {
        // With 100 rows, that example renders rows 0 to 39. They serve until the offset reaches
        // 700, where visibleLast becomes 41.
        const int first = std::max(0, visibleFirst - MARGIN_ROWS);
        const int last = std::min(n, visibleLast + MARGIN_ROWS);
        render(first, std::max(0, last - first));
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_pixmap.isNull())
        painter.drawPixmap(QPointF(0, m_firstRow * m_rowHeight - m_scrollOffset), m_pixmap);
}

void TimelineRowsWidget::render(int firstRow, int rowCount)
{
    ++m_renderCount;
    m_firstRow = firstRow;
    m_rowsRendered = rowCount;
    const int w = width();
    const qreal r = devicePixelRatioF();
    if (w <= 0 || rowCount <= 0) {
        m_pixmap = QPixmap();
        m_rowsRendered = 0;
        return;
    }
    // Allocated in device pixels, 150 for a width of 100 at a ratio of 1.5. Once the ratio is set,
    // the painting below works in widget coordinates.
    m_pixmap = QPixmap(int(w * r), int(r * rowCount * m_rowHeight));
    m_pixmap.setDevicePixelRatio(r);
    const QPalette& pal = palette();
    QPainter painter(&m_pixmap);
    painter.fillRect(QRectF(0, 0, w, rowCount * m_rowHeight), pal.window());
    painter.setPen(pal.color(QPalette::WindowText));
    painter.setFont(font());
    const int m = textMargin();
    const int inset = textInset();

    CardStyle card;
    card.kind = CardStyle::Row;
    card.flags = CardStyle::LeftColourTag;
    card.state = SECOND_FLAG_BIT;
    card.devicePixelRatio = r;
    // Null under a style of another class; the rows then get a plain fill with the card's left
    // brush.
    card.style = qobject_cast<const ZelvoStyle*>(style());
    card.palette = pal;

    for (int i = 0; i < rowCount; ++i) {
        const FixOrGroupKey* key = m_rowModel->rowKey(firstRow + i);
        if (!key)
            continue;
        const bool space = key->kind() == FixOrGroupKey::Kind::Space;
        if (!space && key->kind() != FixOrGroupKey::Kind::Group)
            continue;
        const uint16_t id = key->objectId();
        const int level = levelOf(firstRow + i);
        // Rows count from the top of the pixmap, not of the model, and leave one unit free above
        // them.
        const QRect row(0, int(i * m_rowHeight + 1), w, int(m_rowHeight - 1));
        const int32_t spaceId = space ? int32_t(id) : groupSpace(id);
        const QColor spaceColour = spaceId < 0 ? QColor() : m_spaceMetaData->colour(Archive::ObjectId(spaceId));
        const QColor own = spaceColour.isValid() ? spaceColour : pal.color(QPalette::Mid);

        // At level 2 the card starts at 8. At level 0 it starts at -4, and its right side lies 10
        // beyond the row, so the pixmap cuts off both ends.
        card.rect = QRectF(row.adjusted(level * INDENT_PER_LEVEL - CARD_LEFT, 0, CARD_OVERHANG, 0));
        if (space) {
            card.backgroundColour = own;
            card.leftBrush = QBrush(own);
        } else {
            // The group's own colour, hatched as everywhere else groups are shown.
            const QColor groupColour = m_groups ? m_groups->colour(id) : QColor();
            const QColor shown = groupColour.isValid() ? groupColour : own;
            card.backgroundColour = blend(shown, pal.color(QPalette::AlternateBase), 0.33);
            card.leftBrush = m_groups ? m_groups->spaceBrush(id, r, pal)
                                      : ZelvoStyle::hatchBrush(4, r, shown, card.backgroundColour);
        }
        if (card.style)
            ZelvoStyle::drawItemRow(&painter, card);
        else
            painter.fillRect(card.rect, card.leftBrush);

        // The bars of the enclosing spaces, outermost first, then the row's own.
        static const std::vector<QColor> none;
        const std::vector<QColor>& around =
            spaceId < 0 ? none : m_spaceMetaData->parentColours(Archive::ObjectId(spaceId));
        int k = 0;
        for (const QColor& colour : around) {
            // Starting one higher and reaching two further than the row, the bars bridge the gap
            // and join up from row to row.
            painter.fillRect(QRect(row.left() + INDENT_PER_LEVEL * k, row.top() - 1, BAR_WIDTH, row.height() + 2),
                             colour);
            ++k;
        }
        const int x = row.left() + INDENT_PER_LEVEL * k;
        // k now counts the enclosing bars, so x is the next free step. A group gets a full bar in
        // its space's colour; a space gets one over its upper half, and just when it holds spaces
        // or groups.
        if (!space) {
            painter.fillRect(QRect(x, row.top() - 1, BAR_WIDTH, row.height() + 2), own);
        } else if (m_spaceMetaData->hasNestedSpaces(Archive::ObjectId(id)) ||
                   (m_groups && m_groups->hasGroups(int32_t(id)))) {
            painter.fillRect(QRect(x, row.top() - 1, BAR_WIDTH, row.height() / 2), own);
        }

        // As wide as textWidth allows for when shownName elides, so the two must change together.
        const QRect textRect = row.adjusted(level * INDENT_PER_LEVEL + inset, 0, -m, 0);
        // The card drew its (empty) title in a font of its own: the name is in the widget's,
        // the one its width was measured in.
        painter.setFont(font());
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, shownName(firstRow + i));
    }
}
