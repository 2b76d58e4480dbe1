/*
 * Gives QSlider a default value that is marked with a line, catches the handle when it comes near
 * and returns on a double click. A press records what was hit in m_pressedControl, moves turn
 * pixels into values through valueFromPixel, and the release clears the record. The default's
 * pixel position is computed on demand and kept in m_defaultPosition, where -1 asks for a new
 * computation; whatever shifts it must reset it.
 */
#include "korvel_widgets/input/korvel_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "korvel_widgets/painting/painting_utils.h"

namespace {

// The lowest and highest pixel that the handle's left or top edge can take, along the slider's
// direction.
struct SliderSpan
{
    int sliderMin = 0;
    int sliderMax = 0;
};

SliderSpan sliderSpanOf(const QSlider& slider, const QStyleOptionSlider& option)
{
    const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    SliderSpan span;
    if (slider.orientation() == Qt::Horizontal) {
        span.sliderMin = groove.x();
        // QRect::right() is the last pixel inside, hence the + 1. A groove from 0 to 99 and a
        // handle 10 wide give 90, where the handle covers 90 to 99.
        span.sliderMax = groove.right() - handle.width() + 1;
    } else {
        span.sliderMin = groove.y();
        span.sliderMax = groove.bottom() - handle.height() + 1;
    }
    return span;
}

} // namespace

KorvelSlider::KorvelSlider(QWidget* parent) : QSlider(parent)
{
}

KorvelSlider::KorvelSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
}

void KorvelSlider::setDefaultValue(int value)
{
    m_defaultValue = value;
    m_defaultPosition = -1;
    updateStatusTip();
    update();
}

void KorvelSlider::updateStatusTip()
{
    setStatusTip(m_defaultValue == NoDefault
                     ? QString()
                     : tr("Double-click handle for default value. Hold Alt to disable snapping to default value."));
}

// Returns where the handle's edge stands at the default value, or -1 if there is no default or it
// is outside the range. Callers test for a negative result.
int KorvelSlider::defaultPosition()
{
    if (m_defaultPosition < 0 && m_defaultValue != NoDefault && m_defaultValue >= minimum() && m_defaultValue <= maximum()) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const SliderSpan span = sliderSpanOf(*this, option);
        const int length = span.sliderMax - span.sliderMin;
        const qint64 range = static_cast<qint64>(maximum()) - minimum();
        // The product is formed in 64 bits because a wide range times the length can overflow an
        // int. For a range of 0 to 200, a default of 50 and a span of 0 to 90, the offset is 50 *
        // 90 / 200 = 22; upside down, the position is 90 - 22 = 68.
        const int offset = range == 0 ? 0 : static_cast<int>((static_cast<qint64>(m_defaultValue) - minimum()) * length / range);
        m_defaultPosition = option.upsideDown ? span.sliderMax - offset : span.sliderMin + offset;
    }
    return m_defaultPosition;
}

// Takes the position of the handle's edge, not of the mouse; callers subtract the grip offset
// first.
int KorvelSlider::valueFromPixel(int position, bool snap)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const SliderSpan span = sliderSpanOf(*this, option);
    const int defaultAt = defaultPosition();
    if (snap && defaultAt >= 0) {
        const int tolerance = static_cast<int>(Korvel::dpiScaled(5.0));
        // Both bounds are exclusive: with the default at 22 and a tolerance of 5, positions 18 to
        // 26 give the default itself.
        if (defaultAt - tolerance < position && position < defaultAt + tolerance)
            return m_defaultValue;
    }
    return QStyle::sliderValueFromPosition(minimum(), maximum(), position - span.sliderMin, span.sliderMax - span.sliderMin,
                                           option.upsideDown);
}

void KorvelSlider::mousePressEvent(QMouseEvent* event)
{
    // buttons() includes the button just pressed, so the XOR is non-zero when another one is
    // already down. A second button therefore starts nothing during a drag.
    if (maximum() == minimum() || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    event->accept();
    const bool snap = !event->modifiers().testFlag(Qt::AltModifier);
    const QPoint position = event->position().toPoint();
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The style decides which buttons jump to the click and which move by pages.
    if ((event->button() & style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons)) == event->button()) {
        // The handle's centre lands under the mouse, then it is dragged from there.
        setSliderPosition(valueFromPixel(pick(position - (handle.center() - handle.topLeft())), snap));
        // Commits the position to value() even when tracking is off.
        triggerAction(SliderMove);
        setRepeatAction(SliderNoAction);
        m_pressedControl = PressedHandle;
        update();
    } else if ((event->button() & style()->styleHint(QStyle::SH_Slider_PageSetButtons)) == event->button()) {
        const QStyle::SubControl hit = style()->hitTestComplexControl(QStyle::CC_Slider, &option, position, this);
        m_pressedControl = hit == QStyle::SC_SliderHandle ? PressedHandle : hit == QStyle::SC_SliderGroove ? PressedGroove : PressedNone;
        if (m_pressedControl == PressedGroove) {
            // The value the handle would have if centred on the click; it only gives the direction
            // of the page step. If it equals the current value, nothing moves.
            const int pressValue = valueFromPixel(pick(position - handle.center() + handle.topLeft()), snap);
            SliderAction action = SliderNoAction;
            if (pressValue > value())
                action = SliderPageStepAdd;
            else if (pressValue < value())
                action = SliderPageStepSub;
            if (action != SliderNoAction) {
                triggerAction(action);
                // While the button is held, the step repeats after 500 ms and then every 50 ms.
                setRepeatAction(action, 500, 50);
            }
        }
    } else {
        event->ignore();
        return;
    }

    if (m_pressedControl == PressedHandle) {
        // The jump above may have moved the handle, so its rectangle is read again. An offset
        // taken from the old one would make the handle leap at the first move.
        initStyleOption(&option);
        setRepeatAction(SliderNoAction);
        const QRect moved = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        m_clickOffset = pick(position - moved.topLeft());
        update(moved);
        setSliderDown(true);
    }
}

void KorvelSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedControl != PressedHandle) {
        event->ignore();
        return;
    }
    event->accept();
    const bool snap = !event->modifiers().testFlag(Qt::AltModifier);
    // Taking off the grip offset gives the handle's edge: grabbed 4 pixels in, a mouse at 40 puts
    // the edge at 36.
    setSliderPosition(valueFromPixel(pick(event->position().toPoint()) - m_clickOffset, snap));
}

void KorvelSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // While another button is still down the press stays in force; it ends when the last one is
    // released.
    if (m_pressedControl == PressedNone || event->buttons()) {
        event->ignore();
        return;
    }
    event->accept();
    // Kept aside because m_pressedControl is cleared before setSliderDown(false) emits
    // sliderReleased, while the repaint below still needs the old part.
    const int released = m_pressedControl;
    m_pressedControl = PressedNone;
    setRepeatAction(SliderNoAction);
    if (released == PressedHandle)
        setSliderDown(false);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QStyle::SubControl part = released == PressedHandle ? QStyle::SC_SliderHandle : QStyle::SC_SliderGroove;
    option.subControls = part;
    update(style()->subControlRect(QStyle::CC_Slider, &option, part, this));
}

void KorvelSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_defaultValue != NoDefault) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        if (style()->hitTestComplexControl(QStyle::CC_Slider, &option, event->position().toPoint(), this)
            == QStyle::SC_SliderHandle) {
            setValue(m_defaultValue);
            event->accept();
            return;
        }
    }
    // Elsewhere the base class treats the double click as a press, so quick clicks on the groove
    // keep stepping.
    QSlider::mouseDoubleClickEvent(event);
}

void KorvelSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    if (m_pressedControl != PressedNone) {
        option.activeSubControls = m_pressedControl == PressedHandle ? QStyle::SC_SliderHandle : QStyle::SC_SliderGroove;
        option.state |= QStyle::State_Sunken;
    }

    // The call also fills m_defaultPosition, which the drawing below reads directly.
    if (m_defaultValue != NoDefault && defaultPosition() >= 0) {
        // Drawn first, so that the handle covers the mark when it stands at the default.
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        painter.save();
        painter.setPen(palette().color(QPalette::WindowText));
        if (orientation() == Qt::Horizontal) {
            // Moves from the handle's edge to its centre: an edge at 22 and a handle 10 wide put
            // the line at 26.
            const int x = m_defaultPosition + (handle.center().x() - handle.left());
            painter.drawLine(x, 0, x, height() - 1);
        } else {
            const int y = m_defaultPosition + (handle.center().y() - handle.top());
            painter.drawLine(0, y, width() - 1, y);
        }
        painter.restore();
    }
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void KorvelSlider::resizeEvent(QResizeEvent* event)
{
    if (m_defaultValue != NoDefault)
        m_defaultPosition = -1;
    QSlider::resizeEvent(event);
}

void KorvelSlider::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_defaultPosition = -1;
        // The tip was translated when it was set, so it has to be made again in the new language.
        updateStatusTip();
    }
    QSlider::changeEvent(event);
}

void KorvelSlider::sliderChange(SliderChange change)
{
    // These changes move the default's pixel; a change of value does not. The reset comes before
    // the base class gets the change, so that painting afterwards computes the position afresh.
    if (change == SliderRangeChange || change == SliderOrientationChange)
        m_defaultPosition = -1;
    QSlider::sliderChange(change);
}
