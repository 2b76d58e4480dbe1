/*
 * Sets up the wrapped QFrame as a plain line and answers the layout's size questions itself. The
 * constructor and minimumSizeHint() work out the same scaled thickness, and sizeHint() takes it
 * from minimumSizeHint(), so the line drawn and the room kept for it agree.
 */
#include "widgets/line_widget.h"

#include "korvel_widgets/painting/painting_utils.h"

LineWidget::LineWidget(QWidget* parent) : LineWidget(Qt::Horizontal, parent) {}

LineWidget::LineWidget(Qt::Orientation orientation, QWidget* parent)
    : ProxyWidget<QFrame>(parent), m_vertical(orientation == Qt::Vertical)
{
    QFrame* line = widget();
    line->setLineWidth(int(Korvel::dpiScaled(2)));
    line->setMidLineWidth(0);
    line->setFrameStyle((m_vertical ? QFrame::VLine : QFrame::HLine) | QFrame::Plain);
    // Fixed across the line and growing along it: a vertical line keeps its width and takes spare
    // height.
    QSizePolicy policy = m_vertical ? QSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding, QSizePolicy::Line)
                                    : QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed, QSizePolicy::Line);
    setSizePolicy(policy);
}

QSize LineWidget::minimumSizeHint() const
{
    const int thickness = int(Korvel::dpiScaled(2));
    return m_vertical ? QSize(thickness, 0) : QSize(0, thickness);
}

QSize LineWidget::sizeHint() const
{
    const QSize inner = widget()->sizeHint();
    const QSize thickness = minimumSizeHint();
    return m_vertical ? QSize(thickness.width(), inner.height()) : QSize(inner.width(), thickness.height());
}
