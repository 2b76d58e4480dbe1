/*
 * Keeps the bubble's content and one cached layout for it, and uses the same rectangles for
 * drawing and for hit testing. The setters end in changed(), which invalidates the cached size;
 * the next sizeHint call then runs computeLayout, which measures the texts and fills the mutable
 * layout fields. Painting, mouse handling and the rectangle getters call sizeHint first for that
 * side effect, even where they ignore its result. Presses only become signals; the step shown
 * changes when setStepPosition is called.
 */
#include "widgets/walkthrough_tool_tip.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLine>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"

WalkthroughToolTip::WalkthroughToolTip(QWidget* parent)
    : QWidget(parent),
      m_textFont(ZelvoStyle::subtitleFont()),
      m_smallFont(ZelvoStyle::smallFont()),
      m_closeIcon(QStringLiteral("ovnr:/icons/close_tooltip.svg"))
{
    setObjectName(QStringLiteral("walkthroughToolTip"));
}

void WalkthroughToolTip::setTitle(const QString& title)
{
    m_walkthroughTitle = title;
    changed();
}

void WalkthroughToolTip::setStepText(const QString& text)
{
    m_stepText = text;
    changed();
}

void WalkthroughToolTip::setDescription(const QString& description)
{
    m_description = description;
    // computeLayout lays out only a non-empty description, so the old text's lines are dropped
    // here; otherwise they would outlive a description set to empty.
    m_descriptionLayout.clearLayout();
    changed();
}

void WalkthroughToolTip::setStepPosition(uint64_t current, uint64_t count)
{
    m_currentStep = current;
    m_stepCount = count;
    changed();
}

void WalkthroughToolTip::setNavigationEnabled(bool enabled)
{
    m_navigationEnabled = enabled;
    changed();
}

void WalkthroughToolTip::changed()
{
    // A default QSize is invalid, which is the mark sizeHint tests. updateGeometry then makes a
    // parent layout ask for the new size, and update repaints even if the size stays the same.
    m_cachedSize = QSize();
    updateGeometry();
    update();
}

QSize WalkthroughToolTip::sizeHint() const
{
    if (!m_cachedSize.isValid())
        computeLayout();
    return m_cachedSize;
}

// The rectangles are computed for exactly the hinted size, so a smaller widget would cut off the
// right and bottom parts.
QSize WalkthroughToolTip::minimumSizeHint() const
{
    return sizeHint();
}

void WalkthroughToolTip::computeLayout() const
{
    const QFontMetricsF small(m_smallFont);
    const QFontMetricsF text(m_textFont);
    const double m = Korvel::dpiScaled(20);
    const double s = Korvel::dpiScaled(9);
    const double c = Korvel::dpiScaled(16);
    m_margin = m;
    m_spacing = s;
    m_closeSize = c;
    m_buttonPaddingX = Korvel::dpiScaled(8);
    m_buttonPaddingY = Korvel::dpiScaled(4);
    m_buttonWidth = 2 * m_buttonPaddingX + std::max({small.horizontalAdvance(tr("Back")),
                                                     small.horizontalAdvance(tr("Next")),
                                                     small.horizontalAdvance(tr("Finish"))});
    m_buttonHeight = small.height() + 2 * m_buttonPaddingY;
    m_buttonGap = m;

    m_dotRadius = Korvel::dpiScaled(3);
    m_dotPitch = 3 * m_dotRadius;
    // The cached size is still invalid here. dotRowWidth therefore works out the radius itself: a
    // sizeHint call in it would come back into computeLayout without end.
    const double dots = dotRowWidth();

    double navigationWidth = dots;
    double navigationHeight = 2 * m_dotRadius;
    if (m_navigationEnabled) {
        navigationWidth = 2 * (m + m_buttonWidth) + dots;
        navigationHeight = m_buttonHeight;
    }

    // The content width is set by the one-line texts, with room for the close button, or by the
    // navigation row; the description never widens it. With unscaled lengths, a title of 100, a
    // step text of 180, buttons of 40 and five dots, the texts need 180 + 9 + 16 = 205 and the row
    // 2 * (20 + 40) + 42 = 162, so u is 205 and the bubble 245 wide.
    const double u = std::max(
        std::max(small.horizontalAdvance(m_walkthroughTitle), text.horizontalAdvance(m_stepText)) + s + c,
        navigationWidth);

    double descriptionHeight = 0;
    if (!m_description.isEmpty()) {
        m_descriptionLayout.setText(m_description);
        m_descriptionLayout.setFont(m_smallFont);
        // Keeps the shaped text after endLayout, so that repaints can draw it without shaping it
        // again.
        m_descriptionLayout.setCacheEnabled(true);
        m_descriptionLayout.beginLayout();
        double y = small.leading();
        // The description wraps at the content width; createLine returns an invalid line once the
        // text is used up.
        for (QTextLine line = m_descriptionLayout.createLine(); line.isValid();
             line = m_descriptionLayout.createLine()) {
            line.setLineWidth(u);
            line.setPosition(QPointF(0, y));
            y += line.height() + small.leading();
        }
        m_descriptionLayout.endLayout();
        if (m_descriptionLayout.lineCount() > 0)
            descriptionHeight = m_descriptionLayout.boundingRect().height() + s;
    }

    const double width = std::ceil(2 * m + u);
    // The first s is the gap below the step text. A description brings a second s in
    // descriptionHeight, which separates it from the navigation row.
    const double height = std::ceil(s + text.height() + small.height() + descriptionHeight + navigationHeight + 2 * m);

    // The width leaves out the close button and its gap, so neither the title nor the step text,
    // which shares this width, runs under the icon.
    m_titleRect = QRectF(m, m, width - 2 * m - c - s, small.height());
    m_stepRect = QRectF(m, m_titleRect.height() + m, m_titleRect.width(), text.height());
    m_descriptionOrigin = QPoint(int(m), int(m_stepRect.bottom() + s));
    m_closeRect = QRectF(width - m - c, m, c, c);
    m_backRect = QRectF(int(m), int(height - m - m_buttonHeight), int(m_buttonWidth), int(m_buttonHeight));
    m_nextRect = QRectF(int(width - m - m_buttonWidth), int(height - m - m_buttonHeight), int(m_buttonWidth),
                        int(m_buttonHeight));
    // Centres the row: at width 245 with five dots and a pitch of 9 the first centre is 122.5 - 18
    // = 104.5 and the last 140.5. The test for zero keeps the unsigned subtraction from wrapping.
    m_firstDotX = width / 2 - double(m_stepCount > 0 ? m_stepCount - 1 : 0) * m_dotPitch / 2;
    m_dotY = height - m - navigationHeight / 2;
    // Set last, because a valid size declares all the fields above current.
    m_cachedSize = QSize(int(width), int(height));
}

// Dots are one radius apart: five of radius 3 take 5 * 6 + 4 * 3 = 42. Zero steps return early,
// since the unsigned count less one would wrap to a huge number.
double WalkthroughToolTip::dotRowWidth() const
{
    const double r = Korvel::dpiScaled(3);
    if (m_stepCount == 0)
        return 0;
    return double(m_stepCount) * 2 * r + double(m_stepCount - 1) * r;
}

double WalkthroughToolTip::dotPitch() const
{
    sizeHint();
    return m_dotPitch;
}

QPointF WalkthroughToolTip::dotCentre(uint64_t step) const
{
    sizeHint();
    return QPointF(m_firstDotX + double(step) * m_dotPitch, m_dotY);
}

QRectF WalkthroughToolTip::closeRect() const
{
    sizeHint();
    return m_closeRect;
}

QRectF WalkthroughToolTip::backRect() const
{
    sizeHint();
    return m_backRect;
}

QRectF WalkthroughToolTip::nextRect() const
{
    sizeHint();
    return m_nextRect;
}

void WalkthroughToolTip::paintEvent(QPaintEvent*)
{
    sizeHint();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor button = colours.color(QPalette::Button);
    const QColor ink = colours.color(QPalette::ButtonText);

    // The bubble.
    const double penWidth = Korvel::dpiScaled(1);
    QPen outline(button.darker(114), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(outline);
    painter.setBrush(button);
    // The pen is centred on the path; moving the path in by half its width keeps the whole outline
    // inside the widget.
    const double inset = penWidth / 2;
    const double corner = Korvel::dpiScaled(6);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), corner, corner);

    // The texts.
    painter.setPen(ink);
    painter.setFont(m_smallFont);
    painter.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignBottom, m_walkthroughTitle);
    painter.setFont(m_textFont);
    painter.drawText(m_stepRect, Qt::AlignLeft | Qt::AlignTop, m_stepText);
    if (!m_description.isEmpty() && m_descriptionLayout.lineCount() > 0) {
        painter.setFont(m_smallFont);
        m_descriptionLayout.draw(&painter, m_descriptionOrigin);
    }

    // The close button.
    const int closeExtent = int(m_closeSize);
    painter.drawPixmap(m_closeRect.topLeft(), m_closeIcon.pixmap(QSize(closeExtent, closeExtent), devicePixelRatioF()));

    // One dot per step, the current one filled.
    painter.setPen(ink);
    for (uint64_t i = 0; i < m_stepCount; ++i) {
        painter.setBrush(i == m_currentStep ? QBrush(ink) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QPointF(m_firstDotX + double(i) * m_dotPitch, m_dotY), m_dotRadius, m_dotRadius);
    }

    // Back and Next (Finish on the last step).
    if (!m_navigationEnabled)
        return;
    painter.setPen(Qt::NoPen);
    // The dot loop may have left no brush set, so the buttons need the ink brush again. They
    // invert the bubble's colours: ink fill, label in the bubble's own colour.
    painter.setBrush(ink);
    painter.setFont(m_smallFont);
    const double radius = Korvel::dpiScaled(4);
    const auto drawButton = [&](const QRectF& area, const QString& label) {
        // Reset for each button, as the label's pen from the previous call would otherwise outline
        // the next one.
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(area, radius, radius);
        painter.setPen(button);
        painter.drawText(area, Qt::AlignCenter, label);
    };
    if (m_currentStep != 0)
        drawButton(m_backRect, tr("Back"));
    // Steps count from 0: of five steps, step 4 is the last. Adding to the step rather than
    // subtracting from the count avoids wrapping at zero steps.
    drawButton(m_nextRect, m_stepCount == m_currentStep + 1 ? tr("Finish") : tr("Next"));
}

void WalkthroughToolTip::mousePressEvent(QMouseEvent* event)
{
    sizeHint();
    const QPointF position = event->position();
    if (m_closeRect.contains(position)) {
        emit closeRequested();
        return;
    }
    // The button rectangles are computed even while navigation is off, so this test is what keeps
    // the undrawn buttons from reacting.
    if (!m_navigationEnabled)
        return;
    // On the first step Back is not drawn, and a press there does nothing: the layout width keeps
    // the two button areas apart, so the next test fails too.
    if (m_backRect.contains(position) && m_currentStep != 0)
        emit backRequested();
    else if (m_nextRect.contains(position))
        emit nextRequested();
}
