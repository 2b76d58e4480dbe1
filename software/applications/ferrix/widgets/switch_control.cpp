/*
 * Paints the switch in layers, each over the last: track, focus ring, knob and the knob's grip
 * lines. Checked state, focus and clicks are QAbstractButton's, and painting only reads them. The
 * size hints and the drawing scale the same base lengths.
 */
#include "widgets/switch_control.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    // Layouts keep the switch at its size hint, which has the proportions the knob is laid out
    // for.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchControl::minimumSizeHint() const
{
    return QSize(int(Korvel::dpiScaled(trackWidth)), int(Korvel::dpiScaled(trackHeight)));
}

QSize SwitchControl::sizeHint() const
{
    return minimumSizeHint();
}

void SwitchControl::paintEvent(QPaintEvent*)
{
    using Korvel::dpiScaled;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QColor base = ZelvoStyle::colour(enabled ? QPalette::Active : QPalette::Disabled,
                                           isChecked() ? ZelvoStyle::Positive : ZelvoStyle::Negative);
    const int b = int(dpiScaled(2));

    // A pen straddles its path, so the track is pulled in by half the pen's width to keep the
    // outline inside the widget.
    const int half = b / 2;
    const QRectF track = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.setPen(ZelvoStyle::stylePen(enabled ? base.darker(114) : base, b));
    painter.setBrush(base);
    painter.drawPath(ZelvoStyle::pillPath(track));

    if (hasFocus()) {
        const int inset = int(dpiScaled(4));
        painter.setPen(ZelvoStyle::stylePen(base.darker(133), dpiScaled(1)));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ZelvoStyle::pillPath(QRectF(rect()).adjusted(inset, inset, -inset, -inset)));
    }

    const QPalette& pal = palette();
    painter.setPen(ZelvoStyle::stylePen(pal.color(QPalette::Disabled, QPalette::ButtonText), b));
    painter.setBrush(pal.color(QPalette::Active, QPalette::Base));
    // The knob's travel, 60 - 39 = 21 unscaled. It is taken off the side the knob is away from: in
    // a track from 1 to 59 the knob spans 3 to 36 when off and 24 to 57 when on.
    const int spare = width() - int(dpiScaled(knobWidth));
    const QRectF knob =
        isChecked() ? track.adjusted(b + spare, b, -b, -b) : track.adjusted(b, b, -b - spare, -b);
    painter.drawPath(ZelvoStyle::pillPath(knob));

    painter.setPen(ZelvoStyle::stylePen(
        pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::AlternateBase), b));
    const double x0 = knob.center().x() + 1;
    const double m = dpiScaled(gripMargin);
    const int top = int(m);
    const int bottom = int(height() - m);
    // With a pen of 2 the three lines stand 4 apart around the knob's middle, and in a height of
    // 30 they run from 8 to 22.
    for (const double x : {x0 - 2 * b, x0, x0 + 2 * b})
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
}
