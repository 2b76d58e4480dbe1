/*
 * Edits extended functions, one card per function, in a strip that folds out behind a toggle
 * button. When the editor's set of editable functions changes, the strip sorts them and gives each
 * a card, which picks a slider or range buttons from the function's ranges. When values change, a
 * card folds the settings of the selection into one common value, several values or none, and
 * shows that with signals blocked. User input goes the other way, converted to the scale 0 to
 * 0x10000 within a range and written to the editor, with a new step opened before a separate
 * change.
 */
#include "widgets/scene/cards/function_editor_widgets.h"

#include <algorithm>
#include <bit>
#include <set>

#include <QtWidgets/QStyle>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtWidgets/QStyle>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/scene_editor.h"
#include "archive/typed_access.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "output/function.h"
#include "widgets/action_texts.h"
#include "widgets/vertical_label.h"

namespace function_editor_local {

constexpr uint32_t BUTTON_FLAG = 0x1;
constexpr uint32_t CENTRED_FLAG = 0x2;
constexpr uint32_t AS_BUTTONS_FLAG = 0x4;
// The value written when a centred range is clicked, just under half of 0x10000. In a range of
// width 101, shown as -50 to 51, refresh turns it into 0, where 0x8000 would round up to 1.
constexpr int32_t CENTRED_VALUE = 0x7FFF;

// Folds values one by one: nothing yet, all equal, or differing.
struct Fold
{
    void add(int64_t v)
    {
        // State 0 is nothing yet, 2 all equal and 1 differing. State 1 is final, and value then
        // still holds the first one added: 5, 5 gives state 2, while 5, 7 gives state 1 with value
        // 5.
        if (state == 0) {
            value = v;
            state = 2;
        } else if (state == 2 && v != value) {
            state = 1;
        }
    }

    int64_t value = 0;
    uint8_t state = 0;
};

} // namespace function_editor_local

using namespace function_editor_local;

// --- FunctionEditorWidget --------------------------------------------------------------------

FunctionEditorWidget::FunctionEditorWidget(ExtendedFunctionEditor* editor, QWidget* parent)
    : EditorCardWidget(parent)
    , m_editor(editor)
    , m_label(new VerticalLabel(content()))
    , m_slider(new FunctionSlider)
    , m_rangeButtons(new FunctionRangeButtons)
    , m_scrollArea(new SemiScrollArea(Qt::Vertical))
    , m_stack(new QStackedWidget(content()))
    , m_spinBox(new KorvelDoubleSpinBox(content()))
{
    m_scrollArea->setFrameStyle(QFrame::NoFrame);
    m_scrollArea->setFillViewport(true);
    m_scrollArea->setWidget(m_rangeButtons);
    // The order sets the page numbers that setFunction uses: 0 is the slider, 1 the range buttons.
    // Both were made without a parent and get one as they are put into the stack and the scroll
    // area.
    m_stack->addWidget(m_slider);
    m_stack->addWidget(m_scrollArea);
    m_spinBox->setDecimals(0);
    m_spinBox->setOption(KorvelDoubleSpinBox::DeltaStepsWhenCleared, true);
    m_spinBox->setRange(0, 0);

    auto* row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_stack, 1);
    auto* layout = new QVBoxLayout(content());
    layout->addLayout(row, 1);
    layout->addWidget(m_spinBox);

    if (m_editor)
        connect(m_editor, &ExtendedFunctionEditor::valuesChanged, this, &FunctionEditorWidget::refresh);
    connect(m_slider, &FunctionSlider::valueChanged, this, &FunctionEditorWidget::onSliderChanged);
    // A drag is one step, however far it goes.
    connect(m_slider, &FunctionSlider::pressed, this, &FunctionEditorWidget::startNewStep);
    connect(m_spinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &FunctionEditorWidget::onSpinBoxChanged);
    connect(m_spinBox, &KorvelDoubleSpinBox::valueStepped, this, &FunctionEditorWidget::onSpinBoxChanged);
    connect(m_rangeButtons, &FunctionRangeButtons::rangeClicked, this, &FunctionEditorWidget::onRangeClicked);
}

// Sets up the card for a function, or for none when the id is negative. It reads the name, ranges
// and derivation but no values; those are shown by refresh, which looks up its settings in the
// m_ranges stored here.
void FunctionEditorWidget::setFunction(int32_t functionId)
{
    m_functionId = functionId;
    QString name;
    if (functionId >= 0) {
        if (const auto function = Archive::get<Function>(functionId))
            name = function->name;
    }
    m_label->setText(name);
    m_ranges.clear();
    if (m_editor && functionId >= 0)
        m_editor->functionRanges(uint32_t(functionId), m_ranges);
    if (m_ranges.size() < 2)
        m_rangeButtons->clear();
    else
        m_rangeButtons->setRanges(m_ranges);
    // The slider needs exactly one range, and one not flagged for buttons. With no ranges the
    // button page is shown, empty.
    m_sliderMode = m_ranges.size() == 1 && !(m_ranges.front().flags & AS_BUTTONS_FLAG);
    m_stack->setCurrentIndex(m_sliderMode ? 0 : 1);
    m_derivation = m_editor && functionId >= 0 ? m_editor->derivation(uint32_t(functionId))
                                               : FixtureModelElement::Derivation::None;
    showDerivation();
}

void FunctionEditorWidget::showDerivation()
{
    using D = FixtureModelElement::Derivation;
    QString why;
    // The cases use m_functionId as well as m_derivation, so both have to be set before this runs.
    // Without a derivation the text stays empty, which enables the controls and removes the tip.
    if (m_derivation == D::FromIntensity)
        why = tr("The chosen fixtures take their white from their intensity: set the intensity instead.");
    else if (m_derivation == D::FromColour && m_functionId == ExtendedFunctionEditor::AMBER_FUNCTION)
        why = tr("The chosen fixtures take their amber from their colour: set the colour instead.");
    else if (m_derivation == D::FromColour)
        why = tr("The chosen fixtures take their white from their colour: set the colour instead.");
    // The Clear button stays: taking the unplayed level out of the look does what it says.
    content()->setEnabled(why.isEmpty());
    content()->setToolTip(why);
}

void FunctionEditorWidget::retranslateUi()
{
    EditorCardWidget::retranslateUi();
    // The tip is translated text held by the frame, so it is built again for the new language.
    showDerivation();
}

void FunctionEditorWidget::clear()
{
    if (m_editor && m_functionId >= 0)
        m_editor->knockOutFunction(uint32_t(m_functionId));
}

// Shows what the editor now holds for the function. The settings may come from several fixtures,
// so range, value, width and centring are folded separately, and each part of the card shows only
// what they agree on.
void FunctionEditorWidget::refresh()
{
    std::vector<EditValue> settings;
    if (m_editor && m_functionId >= 0)
        m_editor->distinctParameterValues(uint32_t(m_functionId), settings);
    m_currentRange = -1;
    m_currentRangeState = 0;

    Fold range, value, size, centred;
    std::vector<uires16> values;
    std::set<int32_t> used;
    for (const EditValue& setting : settings) {
        range.add(setting.rangeIndex);
        value.add(setting.value);
        values.push_back(uires16(std::max(setting.value, 0)));
        const bool known = setting.rangeIndex >= 0 && size_t(setting.rangeIndex) < m_ranges.size();
        // A range index outside m_ranges counts as width 0, which makes the spin box unusable
        // below.
        size.add(known ? int64_t(m_ranges[size_t(setting.rangeIndex)].width) : 0);
        centred.add(known && (m_ranges[size_t(setting.rangeIndex)].flags & CENTRED_FLAG));
        used.insert(setting.rangeIndex);
    }
    // The index means something only in state 2: it is 0 when there are no settings and the first
    // one met when they differ. onSpinBoxChanged therefore checks the state first.
    m_currentRange = int32_t(range.value);
    m_currentRangeState = range.state;

    // A number in the box makes sense only if the settings share a range, and so its width and
    // centring. In slider mode the box stays visible but disabled without that; beside buttons it
    // is hidden.
    const bool usable = range.state == 2 && size.state == 2 && centred.state == 2 && size.value != 0;
    m_spinBox->setEnabled(usable);
    m_spinBox->setVisible(usable || m_sliderMode);

    {
        // The slider announces values set by code too, and without the blocker showing a value
        // would write it back through onSliderChanged.
        const QSignalBlocker blocker(m_slider);
        if (m_sliderMode && range.state == 2 && range.value == 0) {
            if (value.state == 2)
                m_slider->setValue(uires16(std::max<int64_t>(value.value, 0)));
            else if (value.state == 1)
                m_slider->setValues(values);
            else
                m_slider->clear();
        } else {
            m_slider->clear();
        }
    }
    {
        const QSignalBlocker blocker(m_spinBox);
        int64_t minimum = 0;
        int64_t maximum = 0;
        if (usable) {
            if (centred.value) {
                // The two halves add up to the width even when it is odd: 101 gives -50 to 51, and
                // 100 gives -50 to 50.
                minimum = -size.value / 2;
                maximum = size.value - size.value / 2;
            } else {
                maximum = size.value;
            }
        }
        // The range goes first, because setValue limits the number to the range then in force.
        m_spinBox->setRange(double(minimum), double(maximum));
        if (value.state == 2 && usable) {
            // Scales 0 to 0x10000 onto the box's range; adding 0x8000 before the shift rounds to
            // the nearest number. In a range of width 255, 0x8000 gives 128; in a centred one of
            // width 100, 0x10000 gives 100 - 50 = 50.
            m_spinBox->setValue(double(((value.value * (maximum - minimum) + 0x8000) >> 16) + minimum));
        } else {
            m_spinBox->setValue(0);
            m_spinBox->clear();
        }
    }

    m_rangeButtons->setUsedRanges({used.begin(), used.end()});
    // Scrolls to the button only when the settings share one range. That range may have no button,
    // as setRanges skips some.
    if (range.state == 2) {
        if (FunctionRangeButton* button = m_rangeButtons->button(m_currentRange))
            m_scrollArea->ensureWidgetVisible(button, 0);
    }
    setActive(!settings.empty());
}

void FunctionEditorWidget::write(int32_t rangeIndex, int32_t value)
{
    if (!m_editor || m_functionId < 0)
        return;
    EditValue setting;
    setting.rangeIndex = rangeIndex;
    setting.value = value;
    m_editor->applyParameterValue(uint32_t(m_functionId), setting);
}

void FunctionEditorWidget::startNewStep()
{
    if (m_editor)
        m_editor->startNewStep();
}

void FunctionEditorWidget::onSliderChanged(std::optional<uires16> value)
{
    // The slider sends an empty value when it shows several values, and there is nothing to write
    // then. The range is 0 because the slider is used for a function with a single range.
    if (value)
        write(0, int32_t(*value));
}

void FunctionEditorWidget::onSpinBoxChanged()
{
    // Without one common range there is no scale to convert the number with.
    if (m_currentRangeState != 2)
        return;
    const auto minimum = int64_t(m_spinBox->minimum());
    const auto maximum = int64_t(m_spinBox->maximum());
    int64_t written = 0;
    if (minimum != maximum) {
        const int64_t s = m_spinBox->isCleared() || m_spinBox->cleanText().isEmpty() ? 0 : int64_t(m_spinBox->value());
        // The reverse of the scaling in refresh. The division drops the fraction, and the rounding
        // there makes up for it: 128 in 0 to 255 is written as 32896 and shown as 128 again. An
        // empty box counts as 0, which in -50 to 50 is the middle, 32768.
        written = (s - minimum) * 0x10000 / (maximum - minimum);
    }
    // Each number confirmed (or stepped) is the user's next change, not part of the last one.
    startNewStep();
    write(m_currentRange, int32_t(written));
}

void FunctionEditorWidget::onRangeClicked(int32_t index)
{
    // A centred range starts at its middle, shown as 0, and another at its lower end. The index is
    // checked against m_ranges before the flags are read.
    const bool centred = index >= 0 && size_t(index) < m_ranges.size() && (m_ranges[size_t(index)].flags & CENTRED_FLAG);
    startNewStep();
    write(index, centred ? CENTRED_VALUE : 0);
}

// --- ExtendedFunctionEditorWidget ------------------------------------------------------------

ExtendedFunctionEditorWidget::ExtendedFunctionEditorWidget(ExtendedFunctionEditor* editor, QWidget* parent)
    : TranslatableWidget<QWidget>(parent)
    , m_editor(editor)
    , m_action(new QAction(this))
    , m_button(new KorvelToolButton(this))
    , m_container(new QWidget(this))
    , m_containerLayout(new QHBoxLayout(m_container))
{
    m_action->setCheckable(true);
    m_action->setVisible(false);
    m_action->setIcon(ZelvoAppTheme::icon(QStringLiteral("show_more")));
    m_button->setDefaultAction(m_action);
    const int iconSize = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    m_button->setIconSize(QSize(iconSize, iconSize));
    m_containerLayout->setContentsMargins(0, 0, 0, 0);
    m_container->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button, 0, Qt::AlignTop);
    layout->addWidget(m_container);

    if (m_editor)
        connect(m_editor, &ExtendedFunctionEditor::editableFunctionsChanged, this,
                &ExtendedFunctionEditorWidget::rebuild);
    // The texts depend on whether the action is checked, so they are set again on each toggle.
    connect(m_action, &QAction::toggled, this, [this](bool checked) {
        m_container->setVisible(checked);
        retranslateUi();
    });
}

void ExtendedFunctionEditorWidget::retranslateUi()
{
    if (m_action->isChecked())
        setActionTextAndToolTip(m_action, tr("Show less"), tr("Hide extended controls for the selected fixtures"));
    else
        setActionTextAndToolTip(m_action, tr("Show more"), tr("Show extended controls for the selected fixtures"));
}

void ExtendedFunctionEditorWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        m_action->setIcon(ZelvoAppTheme::icon(QStringLiteral("show_more")));
    TranslatableWidget<QWidget>::changeEvent(event);
}

// Matches the cards to the editable functions, reusing those at hand, adding what is lacking and
// deleting what is left over. The strip stays folded in or out as it was; with no functions the
// toggle is hidden.
void ExtendedFunctionEditorWidget::rebuild()
{
    std::vector<std::pair<int, int32_t>> keyed;
    if (m_editor) {
        const bitvector& editable = m_editor->editableFunctions();
        for (size_t id = editable.find_first(); id != bitvector::npos; id = editable.find_next(id)) {
            const auto function = Archive::get<Function>(int32_t(id));
            const int32_t mask = function ? function->category : 0;
            // The sort key is the lowest set bit of the category, and the function id decides
            // between equals. A category of 12 gives 2 and one of 1 gives 0; a category of 0 or a
            // function that is not found gives -1 and comes first.
            const int lowest = mask == 0 ? -1 : std::countr_zero(uint32_t(mask));
            keyed.emplace_back(lowest, int32_t(id));
        }
    }
    std::sort(keyed.begin(), keyed.end());
    m_action->setVisible(!keyed.empty());
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i == m_cards.size()) {
            auto* card = new FunctionEditorWidget(m_editor, m_container);
            m_containerLayout->addWidget(card);
            m_cards.push_back(card);
        }
        m_cards[i]->setFunction(keyed[i].second);
    }
    while (m_cards.size() > keyed.size()) {
        // Deleting a card also takes it out of the container and its layout, so only the entry in
        // m_cards is left to remove.
        delete m_cards.back();
        m_cards.pop_back();
    }
}
