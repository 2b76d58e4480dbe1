/*
 * Provides the spin box, preview and disc markers that surround the colour picker. The spin box
 * keeps the number last shown or sent in m_lastValue, with -1 for blank, and emitColour() reports
 * only a number that differs from it. Text that is given up passes from fixup() to refused(),
 * whose message stays in m_refusal until typing resumes. The preview and the overlay hold copies
 * of colours and draw from them.
 */
#include "korvel_widgets/colour/colour_picker_parts.h"

#include <algorithm>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/util/widget_utils.h"

ColourSpinBox::ColourSpinBox(ColourSlider::Component component, QWidget* parent)
    : MixedValueBox(parent), m_component(component)
{
    // Typed digits report when editing finishes, so the number kept for text given up is the
    // one before the typing.
    setKeyboardTracking(false);
    if (component == ColourSlider::Hue) {
        setRange(0, 359);
        // Hue is an angle: a step up from 359 arrives at 0.
        setWrapping(true);
    } else {
        setRange(0, 255);
    }
    connect(this, &QSpinBox::editingFinished, this, &ColourSpinBox::emitColour);
    // Typing again takes back what a refusal said.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (m_refusal.isEmpty())
            return;
        // Only the refusal's own tip is replaced; one set by showValue() or clear() since then
        // stays.
        if (toolTip() == m_refusal)
            setToolTip(isCleared() ? tr("The colours differ in this channel") : QString());
        m_refusal.clear();
        QToolTip::hideText();
    });
    // A blank box stands for values that differ; an empty field would read as missing.
    showMixedValuesMark(lineEdit());
}

void ColourSpinBox::showValue(int value)
{
    // The earlier state is put back afterwards, so a box its caller had already blocked stays
    // blocked.
    const bool blocked = blockSignals(true);
    setValue(value);
    blockSignals(blocked);
    m_lastValue = value;
    setToolTip(QString());
}

void ColourSpinBox::stepBy(int steps)
{
    // The value has to move before emitColour() compares it. At 255 a step up leaves 255, which
    // was already reported, so nothing is sent.
    QSpinBox::stepBy(steps);
    if (steps != 0)
        emitColour();
}

void ColourSpinBox::fixup(QString& input) const
{
    QSpinBox::fixup(input);
    // Qt declares fixup() const, but a refusal stores text and sets the tip, hence the cast.
    if (!takingBackMixed())
        const_cast<ColourSpinBox*>(this)->refused();
}

QString ColourSpinBox::refusedText() const
{
    if (showsMixedValues() || isCleared())
        return tr("This channel is from %1 to %2: each colour keeps its own.").arg(minimum()).arg(maximum());
    // A hue box at 120 says it is from 0 to 359 and stays 120; a blank box has no single number to
    // name.
    return tr("This channel is from %1 to %2: it stays %3.").arg(minimum()).arg(maximum()).arg(value());
}

void ColourSpinBox::refused()
{
    // Kept on the box for a look later, and shown once the focus has gone where Tab took it,
    // which would hide a tip shown before.
    const QString text = refusedText();
    m_refusal = text;
    setToolTip(text);
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            // A new value or more typing may have replaced the tip before this queued call runs,
            // and the message would then be stale.
            if (toolTip() == text)
                QToolTip::showText(mapToGlobal(QPoint(0, height())), text, this);
        },
        Qt::QueuedConnection);
}

void ColourSpinBox::clear()
{
    MixedValueBox::clear();
    // Below both ranges, so even a 0 typed into the blank box counts as a change.
    m_lastValue = -1;
    setToolTip(tr("The colours differ in this channel"));
}

void ColourSpinBox::emitColour()
{
    // value() returns a number even while the field is empty, so without this test leaving a blank
    // box could report one.
    if (m_lastValue == -1 && cleanText().isEmpty())
        return;
    // Steps and finished editing both end here: once a step from 10 to 11 is sent, leaving the box
    // finds 11 again and stays silent.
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
    m_selection.clear();
    update();
}

void ColourLabel::setSelectionColours(const std::vector<RGBData>& colours)
{
    m_selection = distinctColours(colours);
    update();
}

void ColourLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int frame = frameWidth();
    const QRect inside = rect().adjusted(frame, frame, -frame, -frame);
    painter.setBrushOrigin(inside.topLeft());
    // An opaque colour would cover the squares, so they are skipped for it. An incomplete colour
    // without a selection shows the squares alone.
    if (!m_colour.isComplete() || m_colour.alpha != 255)
        painter.fillRect(inside, m_checkerboard.brush());
    if (m_colour.isComplete())
        painter.fillRect(inside, drawnColour(m_colour));
    else if (!m_selection.empty())
        paintColourBands(painter, inside, m_selection);
}

void ColourLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Letting go outside the label abandons the click.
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
    for (const RGBData& colour : m_colours) {
        const QColor drawn = drawnColour(colour);
        const QPoint point = picker.pointFor(drawn.hueF(), drawn.saturationF());
        // Four pixels on either side of the point plus the point itself: x = 50 covers 46 to 54.
        HSPicker::drawMarker(painter, QRectF(QRect(point.x() - 4, point.y() - 4, 9, 9)), picker.isEnabled());
    }
}
