/*
 * Converts between 8-bit values and slider levels, and ties a spin box, a slider and a column of
 * quick-level buttons to an editor's intensity. An edit in the spin box or the slider updates the
 * other control with its signals blocked, then goes to the editor. The buttons write to the editor
 * alone; the controls follow when its valuesChanged signal runs refresh. A new step has to be
 * started before the value that belongs to it is written.
 */
#include "widgets/scene/cards/intensity_widgets.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "editor/icmy_editor.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/level_spin_box.h"
#include "widgets/scene/cards/colour_swatch_widgets.h"

namespace IntensityScale {

constexpr float LEVEL_MINIMUM = 0.0f;
constexpr float LEVEL_MAXIMUM = 1.0f;

// 0 gives 0.0, 51 gives 0.2 and 255 gives 1.0. Nothing is clamped, so a value outside the range
// gives a level outside 0..1.
float levelOf(int value)
{
    if (MAXIMUM == MINIMUM)
        return LEVEL_MINIMUM;
    return float(value - MINIMUM) * (LEVEL_MAXIMUM - LEVEL_MINIMUM) / float(MAXIMUM - MINIMUM) + LEVEL_MINIMUM;
}

// Half the span is added before the cast drops the fraction: 0.25 gives 63.75 + 0.5 = 64.25, so
// 64. The level is not clamped either, so callers keep it within 0..1.
int valueOf(float level)
{
    const float span = LEVEL_MAXIMUM - LEVEL_MINIMUM;
    if (!(span > 0.0f))
        return MINIMUM;
    return MINIMUM + int(((level - LEVEL_MINIMUM) * float(MAXIMUM - MINIMUM) + span * 0.5f) / span);
}

} // namespace IntensityScale

// --- IntensityEditWidget ---------------------------------------------------------------------

IntensityEditWidget::IntensityEditWidget(QWidget* parent)
    : LevelEditWidget(ColourSlider::Intensity, {&IntensityScale::levelOf, &IntensityScale::valueOf}, parent)
{
    spinBox()->setObjectName(QStringLiteral("intensitySpinBox"));
    slider()->setColour(Qt::white);
    slider()->setObjectName(QStringLiteral("intensitySlider"));
}

// --- IntensityEditorCardWidget ---------------------------------------------------------------

IntensityEditorCardWidget::IntensityEditorCardWidget(IcmyEditor* editor, QWidget* parent)
    : EditorCardWidget(parent)
    , m_editor(editor)
    , m_spinBox(new LevelSpinBox(content()))
    , m_slider(new ColourSlider(ColourSlider::Intensity, Qt::Vertical, content()))
    , m_buttonColumn(new QWidget(content()))
{
    m_spinBox->setRange(IntensityScale::MINIMUM, IntensityScale::MAXIMUM);
    m_slider->setColour(Qt::white);
    m_slider->setObjectName(QStringLiteral("intensitySlider"));
    m_slider->setMinimumWidth(int(Korvel::dpiScaled(40)));

    auto* column = new QVBoxLayout(m_buttonColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order fixes the indexes of levelButton: 0 is the 100 % button, 4 the 0 % one.
    for (const int percent : {100, 75, 50, 25, 0}) {
        auto* button = new ColourSwatchButton(m_buttonColumn);
        const double p = percent / 100.0;
        button->setColour(QColor::fromRgbF(float(p), float(p), float(p)));
        // The cast drops the fraction: 75 % is 191.25 and is stored as 191.
        button->setData(QVariant(uint(p * 255)));
        button->setFocusPolicy(Qt::NoFocus);
        // Ignoring the height hint lets the buttons share whatever height the slider's row has.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        connect(button, &ColourSwatchButton::clicked, this, [this](const QVariant& data) {
            if (m_editor) {
                m_editor->startNewStep();
                m_editor->setIntensity(uint8_t(data.toUInt()));
            }
        });
        column->addWidget(button);
    }

    auto* layout = new QGridLayout(content());
    layout->addWidget(m_slider, 0, 0);
    layout->addWidget(m_buttonColumn, 0, 1);
    layout->addWidget(m_spinBox, 1, 0, 1, 2);
    layout->setRowStretch(0, 1);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_spinBox);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);

    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &IntensityEditorCardWidget::onSpinBoxChanged);
    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, &IntensityEditorCardWidget::onSliderChanged);
    // A drag is one step, however far it goes.
    connect(m_slider, &ColourSlider::pressed, this, [this] {
        if (m_editor)
            m_editor->startNewStep();
    });
    // Connected before the first refresh below, which fills the controls from the current
    // selection.
    if (m_editor)
        connect(m_editor, &IcmyEditor::valuesChanged, this, &IntensityEditorCardWidget::refresh);
    refresh();
}

// An index past the last button gives null, since itemAt does.
ColourSwatchButton* IntensityEditorCardWidget::levelButton(int index) const
{
    QLayoutItem* item = m_buttonColumn->layout()->itemAt(index);
    return item ? qobject_cast<ColourSwatchButton*>(item->widget()) : nullptr;
}

void IntensityEditorCardWidget::clear()
{
    if (m_editor)
        m_editor->releaseColourFunctions();
}

void IntensityEditorCardWidget::onSpinBoxChanged(int value)
{
    {
        // Unblocked, the slider's levelChanged would run onSliderChanged and write the value a
        // second time.
        const QSignalBlocker blocker(m_slider);
        m_slider->setLevel(IntensityScale::levelOf(value));
    }
    if (m_editor) {
        m_editor->startNewStep();
        m_editor->setIntensity(uint8_t(value));
    }
}

void IntensityEditorCardWidget::onSliderChanged(float level)
{
    // No step is started here: the slider's pressed signal has done it, so the moves of a drag
    // share one.
    const int value = IntensityScale::valueOf(level);
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
    if (m_editor)
        m_editor->setIntensity(uint8_t(value));
}

void IntensityEditorCardWidget::refresh()
{
    SelectionSets::CommonValue intensity;
    if (m_editor)
        intensity = m_editor->intensity();
    {
        const QSignalBlocker spinBlocker(m_spinBox);
        const QSignalBlocker sliderBlocker(m_slider);
        if (intensity.state == SelectionSets::CommonValue::Uniform) {
            m_spinBox->setValue(intensity.value);
            m_slider->setLevel(IntensityScale::levelOf(intensity.value));
        } else {
            // clear() empties only the text, so the value is set to 0 first; otherwise value()
            // would still report the last uniform intensity.
            m_spinBox->setValue(0);
            m_spinBox->clear();
            m_slider->clearLevel();
        }
    }
    // A selection with differing intensities keeps the card active, though its controls are empty.
    setActive(intensity.state != SelectionSets::CommonValue::NoneSeen);
}
