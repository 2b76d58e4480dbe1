#include "widgets/scene/presets/preset_property_editors.h"

#include <algorithm>
#include <chrono>

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>

#include "ru_dev/presets/preset_building_blocks.h"
#include "widgets/scene/cards/zelvo_colour_picker_widget.h"

using PresetTemplates::PropertyKey;

namespace preset_property_editors_local {

// The property that says how many colours a colour list has.
constexpr uint16_t COLOUR_COUNT_TYPE = 2;

} // namespace preset_property_editors_local

using namespace preset_property_editors_local;

// --- BooleanPropertyEditorWidget -------------------------------------------------------------

BooleanPropertyEditorWidget::BooleanPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                         const PresetTemplates::BooleanProperty& description,
                                                         QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    QObject::connect(control(), &QCheckBox::toggled, this, [this](bool on) { store(QVariant(on)); });
}

void BooleanPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    control()->setChecked(storedValue().toBool());
}

// --- ColourPropertyEditorWidget --------------------------------------------------------------

ColourPropertyEditorWidget::ColourPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                       const PresetTemplates::ColourProperty& description,
                                                       ZelvoColourPickerWidget* picker, QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    control()->setColourPicker(picker);
    control()->setOffersTemperature(description.flags & PresetTemplates::ColourProperty::WITH_TEMPERATURE);
    QObject::connect(control(), &ColourChaseEditor::colourChanged, this, [this](uint step, RGBData colour) {
        store(QVariant::fromValue(colour), uint16_t(step));
    });
}

void ColourPropertyEditorWidget::refresh()
{
    ZelvoColourChaseEditor* chase = control();
    const QSignalBlocker blocker(chase);
    const QVariant count = controller()->value(PropertyKey{COLOUR_COUNT_TYPE, 0});
    const uint steps = count.isValid() ? count.toUInt() : 1u;
    chase->setStepCount(steps);
    for (uint step = 0; step < steps; ++step)
        chase->setStepColour(step, PresetTemplates::colourFromVariant(controller()->value(PropertyKey{type(), uint16_t(step)})));
}

// --- ColourTemperaturePropertyEditorWidget ---------------------------------------------------

ColourTemperaturePropertyEditorWidget::ColourTemperaturePropertyEditorWidget(
    PresetTemplates::AbstractEditor* controller, const PresetTemplates::ColourTemperatureProperty& description,
    QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    QObject::connect(control(), &TemperatureEditWidget::valueChanged, this,
                     [this](uint16_t value) { store(QVariant(int(value))); });
}

void ColourTemperaturePropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    control()->setValue(uint16_t(storedValue().toUInt()));
}

// --- DiscretePropertyEditorWidget ------------------------------------------------------------

DiscretePropertyEditorWidget::DiscretePropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                           const PresetTemplates::DiscreteProperty& description,
                                                           QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    for (const PresetTemplates::DiscreteOption& option : description.options)
        control()->addItem(QIcon(), QCoreApplication::translate("PresetTemplates", option.text),
                           QVariant(uint(option.value)));
    QObject::connect(control(), &QComboBox::activated, this,
                     [this](int row) { store(control()->itemData(row)); });
}

void DiscretePropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    control()->setCurrentIndex(control()->findData(storedValue()));
}

// --- FloatingPointPropertyEditorWidget -------------------------------------------------------

FloatingPointPropertyEditorWidget::FloatingPointPropertyEditorWidget(
    PresetTemplates::AbstractEditor* controller, const PresetTemplates::FloatingPointProperty& description,
    QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    QDoubleSpinBox* box = control();
    box->setKeyboardTracking(false);
    box->setRange(description.minimum, description.maximum);
    box->setSingleStep(description.step);
    box->setDecimals(description.decimals);
    box->setValue(storedValue().toDouble());
    QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                     [this](double value) { store(QVariant(value)); });
}

void FloatingPointPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    control()->setValue(storedValue().toDouble());
}

// --- IntensityPropertyEditorWidget -----------------------------------------------------------

IntensityPropertyEditorWidget::IntensityPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                             const PresetTemplates::IntensityProperty& description,
                                                             QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    QObject::connect(control(), &IntensityEditWidget::valueChanged, this,
                     [this](uint16_t value) { store(QVariant(int(value))); });
}

void IntensityPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    control()->setValue(uint16_t(storedValue().toUInt()));
}

// --- PercentPropertyEditorWidget -------------------------------------------------------------

PercentPropertyEditorWidget::PercentPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                         const PresetTemplates::PercentProperty& description,
                                                         QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    QDoubleSpinBox* box = control();
    box->setKeyboardTracking(false);
    box->setRange(description.minimum * 100.0, description.maximum * 100.0);
    box->setSingleStep(description.step * 100.0);
    box->setDecimals(description.decimals);
    box->setSuffix(QStringLiteral("%"));
    {
        const QSignalBlocker blocker(box);
        box->setValue(storedValue().toDouble() * 100.0);
    }
    QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                     [this](double shown) { store(QVariant(shown / 100.0)); });
}

void PercentPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    control()->setValue(storedValue().toDouble() * 100.0);
}

// --- TimePropertyEditorWidget ----------------------------------------------------------------

TimePropertyEditorWidget::TimePropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                   const PresetTemplates::TimeProperty& description, QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
    , m_minimum(description.minimum)
    , m_maximum(description.maximum)
{
    QObject::connect(control(), &QLineEdit::editingFinished, this, [this] { onEditingFinished(); });
}

void TimePropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    control()->setTime(millisecs(storedValue().toUInt()));
}

void TimePropertyEditorWidget::onEditingFinished()
{
    const int64_t typed = int64_t(control()->time());
    // The minimum wins over a maximum below it.
    const int64_t clamped = std::max(std::min(typed, m_maximum), m_minimum);
    store(QVariant::fromValue(std::chrono::milliseconds(clamped)));
    if (clamped != typed)
        refresh();
}

// --- UnsignedIntegerPropertyEditorWidget -----------------------------------------------------

UnsignedIntegerPropertyEditorWidget::UnsignedIntegerPropertyEditorWidget(
    PresetTemplates::AbstractEditor* controller, const PresetTemplates::UnsignedIntegerProperty& description,
    QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    QSpinBox* box = control();
    box->setKeyboardTracking(false);
    box->setRange(int(description.minimum), int(description.maximum));
    box->setWrapping(description.wrapping);
    box->setValue(int(storedValue().toUInt()));
    QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), this,
                     [this](int value) { store(QVariant(uint(value))); });
}

void UnsignedIntegerPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    control()->setValue(int(storedValue().toUInt()));
}
