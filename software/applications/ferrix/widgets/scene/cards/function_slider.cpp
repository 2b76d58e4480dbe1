/*
 * Draws and handles the two controls of a function card: a vertical slider that can mark several
 * values at once, and a column of buttons, one per named or flagged range. The slider signals when
 * its value is set, by code as well as by mouse, so a caller that only wants to show a value
 * blocks its signals. The buttons keep no choice of their own: a press reports the index of the
 * range, and the highlight changes when the owner calls setUsedRanges.
 */
#include "widgets/scene/cards/function_slider.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_style.h"

namespace function_slider_local {

// The value at the top of the slider. It is reached, not just approached, so a value needs more
// than 16 bits.
constexpr uires16 FULL = 0x10000;

} // namespace function_slider_local

using namespace function_slider_local;

// --- FunctionSlider --------------------------------------------------------------------------

FunctionSlider::FunctionSlider(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding, QSizePolicy::Slider));
}

void FunctionSlider::setValue(uires16 value)
{
    // Only a single equal value counts as unchanged. With 10 and 20 shown, setting 10 is a change
    // and is announced.
    if (m_values.size() == 1 && m_values.front() == value)
        return;
    m_values = {value};
    emit valueChanged(value);
    // Blocked signals do not stop this repaint, so a value set silently still shows.
    update();
}

void FunctionSlider::setValues(const std::vector<uires16>& values)
{
    if (values == m_values)
        return;
    m_values = values;
    // Several values, or none, are announced as an empty optional, since there is no single number
    // to report.
    emit valueChanged(m_values.size() == 1 ? std::optional<uires16>(m_values.front()) : std::nullopt);
    update();
}

// Unlike the setters, this does not signal.
void FunctionSlider::clear()
{
    if (m_values.empty())
        return;
    m_values.clear();
    update();
}

QSize FunctionSlider::sizeHint() const
{
    return QSize(20, 100);
}

QSize FunctionSlider::minimumSizeHint() const
{
    return sizeHint();
}

std::vector<int> FunctionSlider::markerPositions() const
{
    const double h = height();
    std::set<int> positions;
    for (const uires16 a : m_values)
        positions.insert(int(std::lround(h - 2 - double(a) / double(FULL) * (h - 4))));
    return {positions.begin(), positions.end()};
}

void FunctionSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const QPalette& p = palette();
    // The background is drawn before the markers and the outline after them, so that the border
    // covers their ends.
    ZelvoStyle::drawFrame(&painter, rect(), QPen(Qt::NoPen), p.brush(QPalette::Base), 0);
    const QPen pen = ZelvoStyle::stylePen(p.color(QPalette::AlternateBase), 2);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const int y : markerPositions()) {
        painter.setPen(pen);
        painter.drawLine(QPointF(2, y), QPointF(w - 2, y));
        QPainterPath left;
        left.moveTo(7, y);
        left.lineTo(2, y + 5);
        left.lineTo(2, y - 5);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(w - 7, y);
        right.lineTo(w - 2, y + 5);
        right.lineTo(w - 2, y - 5);
        right.closeSubpath();
        painter.fillPath(left, p.brush(QPalette::Text));
        painter.fillPath(right, p.brush(QPalette::Text));
    }
    ZelvoStyle::drawFrame(&painter, rect(), pen, Qt::NoBrush, 0);
}

void FunctionSlider::setFromPointer(const QMouseEvent& event)
{
    const int h = height();
    // The height is divided by below.
    if (h <= 0)
        return;
    // A drag past either end stays at that end. In a height of 100, y 25 gives 0.75 of the scale,
    // 49152. The whole height counts here, so near the ends a marker can lie up to two pixels from
    // the pointer.
    const int y = std::clamp(int(event.position().y()), 0, h);
    setValue(uires16(std::lround(double(h - y) / double(h) * double(FULL))));
}

void FunctionSlider::mousePressEvent(QMouseEvent* event)
{
    // pressed comes before the first value, so that a receiver can open a step before that value
    // is written.
    emit pressed();
    setFromPointer(*event);
}

void FunctionSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton)
        setFromPointer(*event);
}

void FunctionSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press of a double click. As pressed is not emitted, the
    // value belongs to the step the first press opened.
    setFromPointer(*event);
}

// --- FunctionRangeButton ---------------------------------------------------------------------

FunctionRangeButton::FunctionRangeButton(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    QFont small = font();
    small.setPointSizeF(7.5);
    setFont(small);
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Makes the layout ask heightForWidth, so that a narrower column gives a taller button for
    // wrapped text.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FunctionRangeButton::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // A new text may wrap into another number of lines, so the layout has to ask for the height
    // again.
    updateGeometry();
    update();
}

// State 0 is a range not in use, 1 one of several in use and 2 the only one in use; paintEvent
// picks the colours by it.
void FunctionRangeButton::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

int FunctionRangeButton::heightForWidth(int width) const
{
    QStyleOptionButton option;
    option.initFrom(this);
    // Measured with empty contents, this is what the style adds around the text. The text wraps in
    // the width left over, at least 1: with a frame of 10 by 8 and a width of 80 it gets 70, and a
    // wrapped height of 26 makes the button 34 high.
    const QSize frame = style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), this);
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, std::max(width - frame.width(), 1), 0),
                                                    int(Qt::AlignCenter | Qt::TextWordWrap), m_text);
    return frame.height() + bounds.height();
}

QSize FunctionRangeButton::sizeHint() const
{
    return QSize(80, heightForWidth(80));
}

QSize FunctionRangeButton::minimumSizeHint() const
{
    return sizeHint();
}

void FunctionRangeButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit pressed();
}

void FunctionRangeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= QStyle::State_Raised;
    option.state &= ~QStyle::State_MouseOver;
    if (underMouse() && hasMouseTracking())
        option.state |= QStyle::State_MouseOver;
    const QPalette app = QApplication::palette();
    QPalette::ColorRole button = QPalette::Window;
    QPalette::ColorRole text = QPalette::WindowText;
    if (m_state == 1) {
        button = QPalette::AlternateBase;
    } else if (m_state == 2) {
        button = QPalette::Button;
        text = QPalette::ButtonText;
    }
    // The style paints a push button with these two roles, so replacing them in the option is
    // enough to show the state.
    option.palette.setBrush(QPalette::All, QPalette::Button, app.brush(button));
    option.palette.setBrush(QPalette::All, QPalette::ButtonText, app.brush(text));
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    style()->drawItemText(&painter, contents, int(Qt::AlignCenter | Qt::TextWordWrap), option.palette, isEnabled(),
                          m_text, QPalette::ButtonText);
}

// --- FunctionRangeButtons --------------------------------------------------------------------

FunctionRangeButtons::FunctionRangeButtons(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch();
}

FunctionRangeButtons::~FunctionRangeButtons() = default;

// Fits the buttons to the ranges, reusing existing ones from the top. A range with neither a name
// nor flag bit 0 gets no button, so button and range positions can differ: if range 1 of three is
// skipped, the second button stands for range 2.
void FunctionRangeButtons::setRanges(const std::vector<EditRangeInfo>& ranges)
{
    size_t p = 0;
    for (size_t r = 0; r < ranges.size(); ++r) {
        const EditRangeInfo& range = ranges[r];
        if (!(range.flags & 1u) && range.name.isEmpty())
            continue;
        if (p == m_buttons.size()) {
            auto* button = new FunctionRangeButton(this);
            m_layout->insertWidget(int(p), button);
            m_buttons.push_back({int32_t(r), button});
            // The index is looked up at the press, not captured, because a later setRanges can
            // give the same button another range.
            connect(button, &FunctionRangeButton::pressed, this, [this, button] {
                for (const Entry& entry : m_buttons) {
                    if (entry.button == button)
                        emit rangeClicked(entry.rangeIndex);
                }
            });
        }
        m_buttons[p].rangeIndex = int32_t(r);
        m_buttons[p].button->setText(range.name.isEmpty() ? QStringLiteral("%") : range.name);
        ++p;
    }
    while (m_buttons.size() > p) {
        delete m_buttons.back().button;
        m_buttons.pop_back();
    }
}

void FunctionRangeButtons::clear()
{
    for (const Entry& entry : m_buttons)
        delete entry.button;
    m_buttons.clear();
}

void FunctionRangeButtons::setUsedRanges(const std::vector<int32_t>& used)
{
    // The set counts the distinct ranges in use, including those without a button. For 3 alone
    // that button gets state 2; for 1 and 3 both get state 1.
    const std::set<int32_t> members(used.begin(), used.end());
    for (const Entry& entry : m_buttons) {
        const bool in = members.count(entry.rangeIndex) != 0;
        entry.button->setState(in ? (members.size() == 1 ? 2 : 1) : 0);
    }
}

FunctionRangeButton* FunctionRangeButtons::button(int32_t rangeIndex) const
{
    for (const Entry& entry : m_buttons) {
        if (entry.rangeIndex == rangeIndex)
            return entry.button;
    }
    // Reached for a range that setRanges skipped or an index it was not given, so callers have to
    // check for null.
    return nullptr;
}
