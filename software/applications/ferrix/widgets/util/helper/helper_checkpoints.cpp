#include "widgets/util/helper/helper_checkpoints.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"

namespace helper_checkpoints_detail {

// Just below 7.95 points: the size the descriptions were designed at.
constexpr double DESCRIPTION_POINT_SIZE = 7.949999999999999;
constexpr int HOVER_RADIUS = 6;

} // namespace helper_checkpoints_detail

// --- Model ------------------------------------------------------------------------------------

HelperCheckpoints::HelperCheckpoints(QObject* parent) : QObject(parent) {}

void HelperCheckpoints::setCheckpoints(std::vector<HelperCheckpoint> checkpoints)
{
    m_entries.clear();
    m_entries.reserve(checkpoints.size());
    for (HelperCheckpoint& checkpoint : checkpoints)
        m_entries.emplace_back(std::move(checkpoint), Unreached);
    emit checkpointsReset();
}

void HelperCheckpoints::updateProgress(const std::vector<HelperPageHandle>& history)
{
    size_t cursor = 0;
    if (!history.empty()) {
        const HelperPageHandle last = history.back();
        for (size_t i = 0; i < history.size() && cursor < m_entries.size(); ++i) {
            if (history[i] != m_entries[cursor].first.page)
                continue;
            m_entries[cursor].second = history[i] == last ? Current : Passed;
            ++cursor;
        }
    }
    for (size_t i = cursor; i < m_entries.size(); ++i)
        m_entries[i].second = Unreached;
    emit progressChanged();
}

std::optional<HelperCheckpoints::State> HelperCheckpoints::stateOf(HelperPageHandle page) const
{
    for (const auto& [checkpoint, state] : m_entries) {
        if (checkpoint.page == page)
            return state;
    }
    return std::nullopt;
}

std::vector<HelperPageHandle> HelperCheckpoints::unreachedBefore(HelperPageHandle target) const
{
    const auto targetEntry = std::find_if(m_entries.begin(), m_entries.end(),
                                          [target](const auto& entry) { return entry.first.page == target; });
    if (targetEntry == m_entries.end())
        return {};
    const auto firstUnreached = std::find_if(m_entries.begin(), targetEntry,
                                             [](const auto& entry) { return entry.second == Unreached; });
    std::vector<HelperPageHandle> pages;
    for (auto it = firstUnreached; it != targetEntry; ++it)
        pages.push_back(it->first.page);
    return pages;
}

HelperPageHandle HelperCheckpoints::lastReached() const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->second != Unreached)
            return it->first.page;
    }
    return nullptr;
}

const HelperCheckpoint* HelperCheckpoints::checkpoint(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return &m_entries[size_t(index)].first;
}

HelperPageHandle HelperCheckpoints::pageAt(int index) const
{
    const HelperCheckpoint* entry = checkpoint(index);
    return entry ? entry->page : nullptr;
}

// --- Column -----------------------------------------------------------------------------------

HelperCheckpointWidget::HelperCheckpointWidget(HelperCheckpoints* model, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_model(model)
    , m_titleFont(ZelvoStyle::subtitleFont())
{
    m_descriptionFont.setPointSizeF(helper_checkpoints_detail::DESCRIPTION_POINT_SIZE);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    setMouseTracking(true);
    connect(m_model, &HelperCheckpoints::checkpointsReset, this, &HelperCheckpointWidget::rebuild);
    connect(m_model, &HelperCheckpoints::progressChanged, this, qOverload<>(&QWidget::update));
}

int HelperCheckpointWidget::scaled(double length) const
{
    return int(Korvel::dpiScaled(length));
}

void HelperCheckpointWidget::rebuild()
{
    m_labels.resize(size_t(m_model->count()));
    if (m_hovered && !m_model->stateOf(m_hovered))
        m_hovered = nullptr;
    retranslateUi();
}

void HelperCheckpointWidget::retranslateUi()
{
    m_labels.resize(size_t(m_model->count()));
    const QFontMetrics titleMetrics(m_titleFont);
    int width = scaled(100);
    for (int i = 0; i < m_model->count(); ++i) {
        const HelperCheckpoint* checkpoint = m_model->checkpoint(i);
        m_labels[size_t(i)].first = checkpoint->title ? checkpoint->title() : QString();
        width = std::max(width, titleMetrics.horizontalAdvance(m_labels[size_t(i)].first));
    }
    m_textWidth = width;
    for (int i = 0; i < m_model->count(); ++i) {
        const HelperCheckpoint* checkpoint = m_model->checkpoint(i);
        QStaticText text(checkpoint->description ? checkpoint->description() : QString());
        text.setTextWidth(m_textWidth);
        text.prepare(QTransform(), m_descriptionFont);
        m_labels[size_t(i)].second = text;
    }
    updateGeometry();
    update();
}

int HelperCheckpointWidget::titleLineHeight() const
{
    return QFontMetrics(m_titleFont).height();
}

int HelperCheckpointWidget::descriptionHeight() const
{
    int height = QFontMetrics(m_descriptionFont).height();
    for (const auto& label : m_labels)
        height = std::max(height, int(std::ceil(label.second.size().height())));
    return height;
}

int HelperCheckpointWidget::rowHeight() const
{
    return descriptionHeight() + titleLineHeight() + 2 * (scaled(m_rowMargin) + scaled(m_textInset));
}

int HelperCheckpointWidget::dotOffset() const
{
    return scaled(m_rowMargin) + scaled(m_textInset) + titleLineHeight() / 2;
}

double HelperCheckpointWidget::trackX() const
{
    return scaled(m_trackMargin) + scaled(m_trackWidth) / 2.0;
}

int HelperCheckpointWidget::textAreaLeft() const
{
    return 2 * scaled(m_trackMargin) + scaled(m_trackWidth);
}

QSize HelperCheckpointWidget::minimumSizeHint() const
{
    const int width = m_textWidth + 2 * scaled(m_textInset) + 2 * scaled(m_trackMargin) + scaled(m_trackWidth) +
                      scaled(m_rowMargin);
    const int height = m_model->count() * rowHeight();
    return QSize(width, height);
}

void HelperCheckpointWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor window = pal.color(QPalette::Window);
    const QColor alternate = pal.color(QPalette::AlternateBase);
    const QColor text = pal.color(QPalette::Text);
    const QColor link = pal.color(QPalette::Active, QPalette::Link);
    const HelperPageHandle lastReached = m_model->lastReached();
    const int row = rowHeight();
    const double x = trackX();
    const double radius = Korvel::dpiScaled(m_dotRadius);
    const int trackWidth = scaled(m_trackWidth);
    const int margin = scaled(m_rowMargin);
    const int inset = scaled(m_textInset);
    const int left = textAreaLeft();

    const auto drawDot = [&](double centreY) {
        painter.setPen(QPen(text, 2));
        painter.setBrush(window);
        painter.drawEllipse(QPointF(x, centreY), radius, radius);
    };
    const auto segment = [&](double from, double to, const QColor& colour) {
        painter.setPen(QPen(colour, trackWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(x, from), QPointF(x, to));
    };

    for (int i = 0; i < m_model->count(); ++i) {
        const HelperPageHandle page = m_model->pageAt(i);
        const HelperCheckpoints::State state = m_model->stateAt(i);
        const int top = i * row;
        const double dot = top + dotOffset();
        // 1. The track down to the next checkpoint. The last checkpoint ends the track: a dot
        // below it would read as one more step without a name.
        const bool last = i + 1 == m_model->count();
        if (last) {
            // Nothing below: a user past it is shown by its dot filled, further down.
        } else if (state != HelperCheckpoints::Passed) {
            segment(dot, dot + row, alternate);
        } else if (page == lastReached) {
            // The user is on a page after this checkpoint and before the next one.
            const double middle = dot + row / 2.0;
            segment(dot, middle, link);
            segment(middle, dot + row, alternate);
            painter.setPen(QPen(link, 2));
            painter.setBrush(link);
            painter.drawEllipse(QPointF(x, middle), radius - 2, radius - 2);
        } else {
            segment(dot, dot + row, link);
        }
        // 2. The checkpoint's dot.
        drawDot(dot);
        if (last && state == HelperCheckpoints::Passed) {
            painter.setPen(QPen(link, 2));
            painter.setBrush(link);
            painter.drawEllipse(QPointF(x, dot), radius - 2, radius - 2);
        }
        // 3. The hover highlight.
        if (page == m_hovered) {
            ZelvoStyle::drawFrame(&painter, QRect(left, top + margin, width() - left - margin, row - 2 * margin),
                                  Qt::NoPen, pal.brush(pal.currentColorGroup(), QPalette::AlternateBase),
                                  helper_checkpoints_detail::HOVER_RADIUS);
        }
        // 4. Title, 5. description.
        const QString& title = m_labels[size_t(i)].first;
        painter.setPen(page == lastReached ? link : text);
        painter.setFont(m_titleFont);
        const QRect titleRect(left + inset, top + inset + margin, width() - left - 2 * inset, titleLineHeight());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetrics(m_titleFont).elidedText(title, Qt::ElideRight, titleRect.width()));
        painter.setPen(text);
        painter.setFont(m_descriptionFont);
        painter.drawStaticText(QPointF(titleRect.left(), titleRect.bottom() + 1), m_labels[size_t(i)].second);
    }
}

void HelperCheckpointWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowHeight();
    const int index = row > 0 ? int(std::floor(event->position().y() / row)) : -1;
    const HelperPageHandle hovered = m_model->pageAt(index);
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    TranslatableWidget<QWidget, Ui::NoForm>::mouseMoveEvent(event);
}

void HelperCheckpointWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_hovered)
        emit checkpointClicked(m_hovered);
    event->accept();
}

void HelperCheckpointWidget::leaveEvent(QEvent* event)
{
    if (m_hovered) {
        m_hovered = nullptr;
        update();
    }
    TranslatableWidget<QWidget, Ui::NoForm>::leaveEvent(event);
}
