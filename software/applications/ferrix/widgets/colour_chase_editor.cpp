/*
 * Keeps a list of steps, each with its colour, its button and the differing colours it may show,
 * and draws buttons and strip from that list. A click looks up the step of the button and has the
 * derived class open a picker for it; m_pickerStep then routes later colour changes of that step
 * to the picker. Calls with a step beyond the list change nothing or return a default value.
 */
#include "widgets/colour_chase_editor.h"

#include <algorithm>

#include <QPainter>

#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/painting/painting_utils.h"

namespace {

// Where new steps start: a fully transparent colour, unlike the opaque black of steps
// added later.
constexpr RGBData INITIAL_STEP_COLOUR(0, 0, 2, 0, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
constexpr RGBData ADDED_STEP_COLOUR(0, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);

// What the colours hold alike: each component they all hold at one value, the others left
// out (a temperature they share stays, so a picker opened on it shows it).
RGBData commonColour(const std::vector<RGBData>& colours)
{
    // No colours hold nothing in common: every component is left out.
    if (colours.empty())
        return RGBData(0, 0, 0, 0, 0, 0);
    // The first colour supplies the values and the loop only takes bits out of its mask. Complete
    // colours (255, 0, 0) and (255, 80, 0) with equal alpha and level keep every bit but green's.
    RGBData common = colours.front();
    for (const RGBData& colour : colours) {
        common.componentMask &= colour.componentMask;
        const struct
        {
            uint8_t mine;
            uint8_t theirs;
            uint8_t bit;
        } components[] = {{common.red, colour.red, RGBData::RED_BIT},
                          {common.green, colour.green, RGBData::GREEN_BIT},
                          {common.blue, colour.blue, RGBData::BLUE_BIT},
                          {common.alpha, colour.alpha, RGBData::ALPHA_BIT},
                          {common.level, colour.level, RGBData::LEVEL_BIT}};
        for (const auto& component : components)
            if (component.mine != component.theirs)
                common.componentMask &= uint8_t(~component.bit);
    }
    return common;
}

} // namespace

ColourChaseEditor::ColourChaseEditor(QWidget* parent)
    : QWidget(parent), m_undefinedBrush(Korvel::checkerboardBrush(4).brush())
{
    for (int i = 0; i < 2; ++i)
        m_steps.push_back({INITIAL_STEP_COLOUR, addButton(INITIAL_STEP_COLOUR), {}});
    layoutButtons();
}

ColourChaseEditor::~ColourChaseEditor() = default;

ColourButton* ColourChaseEditor::addButton(const RGBData& colour)
{
    auto* button = new ColourButton(this);
    button->setColour(colour);
    connect(button, &ColourButton::clicked, this, &ColourChaseEditor::onButtonClicked);
    return button;
}

RGBData ColourChaseEditor::stepColour(uint step) const
{
    return step < m_steps.size() ? m_steps[step].colour : RGBData();
}

ColourButton* ColourChaseEditor::stepButton(uint step) const
{
    return step < m_steps.size() ? m_steps[step].button : nullptr;
}

void ColourChaseEditor::onButtonClicked()
{
    // The buttons share this slot, so the sender tells which step was clicked; its position in the
    // list is the step number.
    const auto found = std::find_if(m_steps.begin(), m_steps.end(),
                                    [this](const Step& step) { return step.button == sender(); });
    if (found == m_steps.end())
        return;
    const uint index = uint(found - m_steps.begin());
    m_popover = createColourPicker(index, found->button);
    m_pickerStep = index;
}

std::vector<RGBData> ColourChaseEditor::stepSelectionColours(uint step) const
{
    return step < m_steps.size() ? m_steps[step].selection : std::vector<RGBData>();
}

void ColourChaseEditor::setStepColours(uint step, const std::vector<RGBData>& colours)
{
    if (step >= m_steps.size())
        return;
    Step& shown = m_steps[step];
    shown.colour = commonColour(colours);
    if (shown.colour.isComplete()) {
        // They differ in nothing the step shows.
        setStepColour(step, shown.colour);
        return;
    }
    shown.button->setColour(shown.colour);
    shown.button->setSelectionColours(colours);
    shown.selection = shown.button->selectionColours();
    // m_pickerStep starts at 0, so this also runs for step 0 before a picker was opened.
    // updateColourPicker must cope with a popover that holds none.
    if (step == m_pickerStep)
        updateColourPicker(m_popover, shown.colour);
    update();
}

void ColourChaseEditor::setStepColour(uint step, RGBData colour)
{
    if (step >= m_steps.size())
        return;
    m_steps[step].colour = colour;
    // Ends the display of differing colours: stepSelectionColours is empty again for this step.
    m_steps[step].selection.clear();
    m_steps[step].button->setColour(colour);
    if (step == m_pickerStep)
        updateColourPicker(m_popover, colour);
    // Emitted for each step in range, even when the colour is the one it had. A listener that
    // answers with setStepColour would call itself without end.
    emit colourChanged(step, colour);
    update();
}

void ColourChaseEditor::setStepCount(uint count)
{
    if (count == m_steps.size())
        return;
    if (count < m_steps.size()) {
        // The steps hold plain pointers, so the buttons are deleted before resize drops the
        // entries that lead to them.
        for (size_t i = count; i < m_steps.size(); ++i)
            delete m_steps[i].button;
        m_steps.resize(count);
    } else {
        while (m_steps.size() < count) {
            // A new step repeats the last one when that is complete: growing red, blue to four
            // steps gives red, blue, blue, blue. After an incomplete step, or with none, it starts
            // opaque black.
            const RGBData colour = !m_steps.empty() && m_steps.back().colour.isComplete() ? m_steps.back().colour
                                                                                             : ADDED_STEP_COLOUR;
            ColourButton* button = addButton(colour);
            // Qt keeps a child hidden when it is added to a parent already on screen, until it is
            // shown.
            button->show();
            m_steps.push_back({colour, button, {}});
        }
    }
    layoutButtons();
    update();
}

void ColourChaseEditor::layoutButtons()
{
    const size_t n = m_steps.size();
    if (n == 0) {
        update();
        return;
    }
    // Centres each button in its share of the width. At scale 1, a width of 200 and four steps
    // give shares of 50 and buttons 21 wide, at x = 15, 65, 115 and 165. With many steps the
    // buttons narrow to their share.
    const double stepWidth = double(width()) / double(n);
    const int side = int(std::min(stepWidth, Korvel::dpiScaled(21)));
    const int y = int(Korvel::dpiScaled(2));
    const int height = int(Korvel::dpiScaled(21));
    for (size_t i = 0; i < n; ++i) {
        const int x = int(stepWidth / 2 + double(i) * stepWidth - side / 2);
        m_steps[i].button->setGeometry(x, y, side, height);
    }
}

void ColourChaseEditor::resizeEvent(QResizeEvent* event)
{
    layoutButtons();
    QWidget::resizeEvent(event);
}

void ColourChaseEditor::paintEvent(QPaintEvent*)
{
    const size_t n = m_steps.size();
    if (n == 0)
        return;
    QPainter painter(this);
    const double cellWidth = double(width()) / double(n);
    const int y = int(Korvel::dpiScaled(27));
    const int height = int(Korvel::dpiScaled(18));
    int start = 0;
    for (size_t i = 0; i < n; ++i) {
        // Each cell starts where the one before ended, so rounding leaves no gap between them:
        // three steps in a width of 100 start at 0, 33 and 66.
        const int next = int(start + cellWidth);
        const RGBData& colour = m_steps[i].colour;
        const QRect cell(start, y, next - start, height);
        // A step whose chases differ is undefined here too: bands in the strip would read as
        // further steps, so its button alone shows the colours.
        if (colour.isComplete())
            painter.fillRect(cell, QColor(colour.red, colour.green, colour.blue, colour.alpha));
        else
            painter.fillRect(cell, m_undefinedBrush);
        start = next;
    }
}

QSize ColourChaseEditor::minimumSizeHint() const
{
    // Before scaling, the buttons take 2 to 23 and the strip 27 to 45, which fits in this height.
    return QSize(100, int(Korvel::dpiScaled(50)));
}
