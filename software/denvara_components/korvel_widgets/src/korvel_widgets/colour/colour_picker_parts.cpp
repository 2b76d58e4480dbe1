#include "korvel_widgets/colour/colour_picker_parts.h"

#include <QMouseEvent>
#include <QPainter>

#include "korvel_widgets/colour/colour_button.h"

ColourSpinBox::ColourSpinBox(ColourSlider::Component component, QWidget* parent)
    : QSpinBox(parent), m_component(component)
{
    if (component == ColourSlider::Hue) {
        setRange(0, 359);
        setWrapping(true);
    } else {
        setRange(0, 255);
    }
    connect(this, &QSpinBox::editingFinished, this, &ColourSpinBox::emitColour);
}

void ColourSpinBox::showValue(int value)
{
    const bool blocked = blockSignals(true);
    setValue(value);
    blockSignals(blocked);
    m_lastValue = value;
}

void ColourSpinBox::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    if (steps != 0)
        emitColour();
}

void ColourSpinBox::clear()
{
    QSpinBox::clear();
    m_lastValue = -1;
}

void ColourSpinBox::emitColour()
{
    if (m_lastValue == -1 && cleanText().isEmpty())
        return;
    if (value() == m_lastValue)
        return;
    m_lastValue = value();
    emit colourChanged(m_component, m_lastValue);
}

ColourLabel::ColourLabel(QWidget* parent) : QFrame(parent), m_checkerboard(Korvel::checkerboardBrush(10))
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

void ColourLabel::setColour(const RGBData& colour)
{
    m_colour = colour;
    update();
}

void ColourLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int frame = frameWidth();
    const QRect inside = rect().adjusted(frame, frame, -frame, -frame);
    if (!m_colour.isComplete() || m_colour.alpha != 255)
        painter.fillRect(inside, m_checkerboard.brush());
    if (m_colour.isComplete())
        painter.fillRect(inside, drawnColour(m_colour));
}

void ColourLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()) && m_colour.isComplete())
        emit clicked(m_colour);
}

void MultipleHSOverlay::setColours(std::vector<RGBData> colours)
{
    m_colours = std::move(colours);
    emit changed();
}

void MultipleHSOverlay::clear()
{
    if (m_colours.empty())
        return;
    m_colours.clear();
    emit changed();
}

void MultipleHSOverlay::paint(QPainter& painter, const HSPicker& picker)
{
    if (m_colours.empty())
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    for (const RGBData& colour : m_colours) {
        const QColor drawn = drawnColour(colour);
        const QPoint point = picker.pointFor(drawn.hueF(), drawn.saturationF());
        painter.drawEllipse(QRect(point.x() - 4, point.y() - 4, 9, 9));
    }
    painter.restore();
}
