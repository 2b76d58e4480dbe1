/*
 * Shows colours on push buttons, keeps a short list of recent colours and lays that list out as a
 * row of buttons. A click goes through nextCheckState, which reports the button's colour; the row
 * listens to the plain clicked signal, finds the button that sent it and passes its colour on. In
 * the other direction addColour changes the list, and swatchChanged makes the row match its
 * buttons to it. A button paints its complete colour, the bands of a mixed selection, or an empty
 * outline.
 */
#include "korvel_widgets/colour/colour_button.h"

#include <algorithm>

#include <QPainter>

#include "korvel_widgets/painting/painting_utils.h"

namespace colour_button_detail {

ColourSwatch* g_activeSwatch = nullptr;

constexpr uint8_t DRAWN_BITS = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT | RGBData::ALPHA_BIT;

} // namespace colour_button_detail

QColor drawnColour(const RGBData& colour)
{
    if ((colour.componentMask & colour_button_detail::DRAWN_BITS) != colour_button_detail::DRAWN_BITS)
        return QColor();
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

std::vector<RGBData> distinctColours(const std::vector<RGBData>& colours)
{
    std::vector<RGBData> distinct;
    for (const RGBData& colour : colours)
        if (colour.isComplete() && std::find(distinct.begin(), distinct.end(), colour) == distinct.end())
            distinct.push_back(colour);
    return distinct;
}

void paintColourBands(QPainter& painter, const QRect& inside, const std::vector<RGBData>& colours)
{
    // Never more bands than pixels: five colours in a width of 2 give two bands. The lower bound
    // of 1 keeps the limit positive for a rectangle without width.
    const int count = std::min(int(colours.size()), std::max(1, inside.width()));
    for (int i = 0; i < count; ++i) {
        // Multiplying before dividing spreads the rounding, and each band ends where the next
        // begins, so no gap is left. Three colours in a width of 10 start at 0, 3 and 6 and are 3,
        // 3 and 4 wide.
        const int left = inside.left() + inside.width() * i / count;
        const int right = inside.left() + inside.width() * (i + 1) / count;
        painter.fillRect(QRect(left, inside.top(), right - left, inside.height()), drawnColour(colours[i]));
    }
}

ColourButton::ColourButton(QWidget* parent) : TranslatableWidget<QPushButton, Ui::NoForm>(parent)
{
    retranslateUi();
    update();
}

void ColourButton::retranslateUi()
{
    if (!m_colour.isComplete() && !m_selection.empty()) {
        setToolTip(tr("The colours differ"));
        return;
    }
    const QColor drawn = drawnColour(m_colour);
    setToolTip(tr("rgb(%1,%2,%3)").arg(drawn.red()).arg(drawn.green()).arg(drawn.blue()));
}

void ColourButton::setColour(RGBData colour)
{
    // The same colour still has work to do while a selection is held, since the selection must be
    // dropped.
    if (colour == m_colour && m_selection.empty())
        return;
    m_colour = colour;
    m_selection.clear();
    retranslateUi();
    update();
}

void ColourButton::setSelectionColours(const std::vector<RGBData>& colours)
{
    m_selection = distinctColours(colours);
    retranslateUi();
    update();
}

void ColourButton::nextCheckState()
{
    // QAbstractButton calls this during a click before it emits its own clicked signal, so
    // receivers of the colour are told first.
    emit clicked(m_colour);
    QPushButton::nextCheckState();
}

QSize ColourButton::sizeHint() const
{
    return QPushButton::sizeHint().expandedTo(QSize(int(Korvel::dpiScaled(40)), int(Korvel::dpiScaled(30))));
}

QSize ColourButton::minimumSizeHint() const
{
    return QPushButton::minimumSizeHint().expandedTo(QSize(int(Korvel::dpiScaled(30)), int(Korvel::dpiScaled(26))));
}

void ColourButton::paintEvent(QPaintEvent* event)
{
    // The style draws the button first; the colour then goes over it, inset by the margin so that
    // the frame stays visible.
    QPushButton::paintEvent(event);
    const int m = int(Korvel::dpiScaled(m_margin));
    const QRect fill(m, m, width() - 2 * m, height() - 2 * m);
    QPainter painter(this);
    if (!m_colour.isComplete() && !m_selection.empty()) {
        paintColourBands(painter, fill, m_selection);
        return;
    }
    if (!m_colour.isComplete()) {
        // An empty slot: an outline where a colour would go, so the slot reads as empty.
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::PlaceholderText),
                 Korvel::dpiScaled(1), Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Each side dashed from its own corner, so the corners look alike.
        const double half = pen.widthF() / 2;
        const QRectF outline = QRectF(fill).adjusted(half, half, -half, -half);
        painter.drawLine(outline.topLeft(), outline.topRight());
        painter.drawLine(outline.topLeft(), outline.bottomLeft());
        painter.drawLine(outline.bottomRight(), outline.topRight());
        painter.drawLine(outline.bottomRight(), outline.bottomLeft());
        return;
    }
    // Starts the checkerboard at the corner of the fill, so its squares do not depend on the
    // margin. The board shows through only where alpha is below 255.
    painter.setBrushOrigin(fill.topLeft());
    if (m_colour.alpha != 255)
        painter.fillRect(fill, Korvel::checkerboardBrush(10).brush());
    painter.fillRect(fill, drawnColour(m_colour));
}

ColourSwatch::ColourSwatch(QObject* parent) : QObject(parent), m_colours(3, RGBData())
{
}

ColourSwatch::~ColourSwatch()
{
    if (colour_button_detail::g_activeSwatch == this) {
        colour_button_detail::g_activeSwatch = nullptr;
        emit activeSwatchChanged();
    }
}

ColourSwatch* ColourSwatch::activeSwatch()
{
    return colour_button_detail::g_activeSwatch;
}

void ColourSwatch::setActiveSwatch(ColourSwatch* swatch)
{
    colour_button_detail::g_activeSwatch = swatch;
}

void ColourSwatch::addColour(const RGBData& colour)
{
    if (!m_colours.empty() && m_colours.front() == colour)
        return;
    // Taking out an equal entry before adding moves a known colour to the front instead of listing
    // it twice. With A, B, C held, adding C gives C, A, B, and adding D gives D, A, B.
    m_colours.remove(colour);
    m_colours.push_front(colour);
    while (int(m_colours.size()) > m_capacity)
        m_colours.pop_back();
    emit swatchChanged();
}

ColourSwatchWidget::ColourSwatchWidget(QWidget* parent) : WidgetArray<ColourButton, QHBoxLayout>(parent)
{
    // Must be set before the first button is made, because resize reads the connection as it
    // creates each one.
    setConnection(SIGNAL(clicked()), this, SLOT(onColourSelected()));
}

void ColourSwatchWidget::setSwatch(ColourSwatch* swatch)
{
    if (swatch == m_swatch)
        return;
    if (m_swatch)
        disconnect(m_swatch, &ColourSwatch::swatchChanged, this, &ColourSwatchWidget::onSwatchChanged);
    m_swatch = swatch;
    if (m_swatch)
        connect(m_swatch, &ColourSwatch::swatchChanged, this, &ColourSwatchWidget::onSwatchChanged);
    // Called directly to fill the row at once, or to empty it for a null swatch, without waiting
    // for the next change.
    onSwatchChanged();
}

void ColourSwatchWidget::onSwatchChanged()
{
    if (!m_swatch) {
        resize(0);
        return;
    }
    resize(int(m_swatch->colours().size()));
    int i = 0;
    for (const RGBData& colour : m_swatch->colours())
        widget(i++)->setColour(colour);
}

void ColourSwatchWidget::onColourSelected()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot emits
    // nothing.
    if (auto* button = qobject_cast<ColourButton*>(sender()))
        emit colourSelected(button->colour());
}
