/*
 * Draws a quarter arc placed by the last animation frame, and answers tool-tip events itself so
 * that the text holds the pending count of that moment.
 */
#include "widgets/rebuild_progress_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QToolTip>

#include "framebuilding/timeline_builder.h"

namespace {

constexpr int arcFullTurn = 5760;
// 90 degrees past a full turn, so that frame 0 starts at 12 o'clock.
constexpr int arcStartOffset = 7200;
// Positive spans run counter-clockwise, so the arc trails behind its clockwise-moving start.
constexpr int arcSpan = 1440;

} // namespace

int rebuildProgressArcStart(int angle)
{
    // Qt measures arc angles counter-clockwise from 3 o'clock, so subtracting moves clockwise.
    // Frame 0 gives 7200 % 5760 = 1440, frame 1440 gives 0, and frame 5760 gives 1440 again, so
    // the loop closes without a jump.
    return (arcStartOffset - angle) % arcFullTurn;
}

RebuildProgressWidget::RebuildProgressWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(tr("Rebuilding programming..."));
}

void RebuildProgressWidget::setAngle(int angle)
{
    m_angle = angle;
    update();
}

QSize RebuildProgressWidget::sizeHint() const
{
    // A default QSize is invalid, which marks the hint as not yet computed.
    if (!m_sizeHint.isValid()) {
        QStyleOptionToolButton option;
        m_sizeHint = style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(24, 24), this);
    }
    return m_sizeHint;
}

bool RebuildProgressWidget::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), rebuildProgressToolTip(TimelineBuilder::pendingCount()), this, rect());
    return true;
}

void RebuildProgressWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Link), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawArc(QRect(4, 4, 24, 24), rebuildProgressArcStart(m_angle), arcSpan);
}
