#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QSpinBox>

#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/widgets/proxy_widget.h"
#include "ru_dev/presets/abstract_preset_editor.h"
#include "ru_dev/presets/preset_template.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/schedule_values/refusing_spin_box.h"
#include "widgets/scene/presets/zelvo_colour_chase_editor.h"
#include "widgets/temperature_edit_widget.h"

class ZelvoColourPickerWidget;

// The editor of one preset property: one ordinary control bound to a preset parameter
// controller and a property type. It reads its value from the controller, shows it with
// the control's signals blocked (so that showing never writes back), and hands each user
// change straight to the controller. When it then shows other than what was typed (a box
// put the text back, or the preset keeps another value) it says why through its refusal
// line.
class AbstractPropertyEditor
{
public:
    using RefusalLine = std::function<void(const QString& text)>;

    enum LabelPlacement
    {
        LabelBeside = 1,
        LabelAbove = 2,
    };

    AbstractPropertyEditor(PresetTemplates::AbstractEditor* controller, uint16_t type)
        : m_controller(controller), m_type(type)
    {
    }
    virtual ~AbstractPropertyEditor() = default;

    virtual QWidget* widget() = 0;
    virtual int labelPlacement() const = 0;
    virtual void refresh() = 0;

    PresetTemplates::AbstractEditor* controller() const { return m_controller; }
    uint16_t type() const { return m_type; }
    // Where the editor says why it shows other than what was typed; without one it says
    // nothing.
    void setRefusalLine(RefusalLine line) { m_refusalLine = std::move(line); }

protected:
    void sayRefused(const QString& text) const
    {
        if (m_refusalLine)
            m_refusalLine(text);
    }
    // What the editor says when the preset keeps another value than the one typed, each as
    // the editor shows it.
    static QString keptText(const QString& typed, const QString& kept);
    // What a number box says when it put typed text back.
    QString rangeText(const QAbstractSpinBox* box) const;
    QVariant storedValue() const { return m_controller->value(PresetTemplates::PropertyKey{m_type, 0}); }
    // Whether the edited presets differ in the property (at the index of a list of values),
    // storedValue() being one of them: the editor then shows that they differ, and a value
    // typed or chosen there goes to every one.
    bool differs(uint16_t index = 0) const
    {
        return m_controller->valuesDiffer(PresetTemplates::PropertyKey{m_type, index});
    }
    // What the editor shows: none (an invalid value, which a control shows as its
    // indeterminate state) while the edited presets differ in the property.
    QVariant shownValue() const { return differs() ? QVariant() : storedValue(); }
    void store(const QVariant& value, uint16_t index = 0)
    {
        m_controller->setValue(PresetTemplates::PropertyKey{m_type, index}, value);
    }

private:
    PresetTemplates::AbstractEditor* m_controller;
    uint16_t m_type;
    RefusalLine m_refusalLine;
};

// A number box of a preset property, which tells its editor when it puts typed text back
// (emptied, or below its range) as the field is left or confirmed. Box is QSpinBox or
// QDoubleSpinBox.
template <class Box>
class PresetNumberBox : public RefusingBox<Box>
{
public:
    explicit PresetNumberBox(QWidget* parent)
        : RefusingBox<Box>(
              [this](bool refused) {
                  if (refused && m_refused)
                      m_refused();
              },
              parent)
    {
    }
    void onRefused(std::function<void()> refused) { m_refused = std::move(refused); }

private:
    std::function<void()> m_refused;
};

// The widget side shared by every editor: the control is the proxy's only child.
template <class Control>
class PropertyEditorWidget : public ProxyWidget<Control>, public AbstractPropertyEditor
{
public:
    PropertyEditorWidget(PresetTemplates::AbstractEditor* controller, uint16_t type, QWidget* parent)
        : ProxyWidget<Control>(parent), AbstractPropertyEditor(controller, type)
    {
    }

    QWidget* widget() override { return this; }
    Control* control() const { return ProxyWidget<Control>::widget(); }
};

class BooleanPropertyEditorWidget : public PropertyEditorWidget<QCheckBox>
{
public:
    BooleanPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                const PresetTemplates::BooleanProperty& description, QWidget* parent = nullptr);
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;
};

class ColourPropertyEditorWidget : public PropertyEditorWidget<ZelvoColourChaseEditor>
{
public:
    ColourPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                               const PresetTemplates::ColourProperty& description, ZelvoColourPickerWidget* picker,
                               QWidget* parent = nullptr);
    int labelPlacement() const override { return LabelAbove; }
    void refresh() override;
};

class ColourTemperaturePropertyEditorWidget : public PropertyEditorWidget<TemperatureEditWidget>
{
public:
    ColourTemperaturePropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                          const PresetTemplates::ColourTemperatureProperty& description,
                                          QWidget* parent = nullptr);
    int labelPlacement() const override { return LabelAbove; }
    void refresh() override;
};

class DiscretePropertyEditorWidget : public PropertyEditorWidget<QComboBox>
{
public:
    DiscretePropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                 const PresetTemplates::DiscreteProperty& description, QWidget* parent = nullptr);
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;
};

class FloatingPointPropertyEditorWidget : public PropertyEditorWidget<PresetNumberBox<QDoubleSpinBox>>
{
public:
    FloatingPointPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                      const PresetTemplates::FloatingPointProperty& description,
                                      QWidget* parent = nullptr);
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;
};

class IntensityPropertyEditorWidget : public PropertyEditorWidget<IntensityEditWidget>
{
public:
    IntensityPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                  const PresetTemplates::IntensityProperty& description, QWidget* parent = nullptr);
    int labelPlacement() const override { return LabelAbove; }
    void refresh() override;
};

class PercentPropertyEditorWidget : public PropertyEditorWidget<PresetNumberBox<QDoubleSpinBox>>
{
public:
    PercentPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                const PresetTemplates::PercentProperty& description, QWidget* parent = nullptr);
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;
};

class TimePropertyEditorWidget : public PropertyEditorWidget<NaturalTimeEditWidget>
{
public:
    TimePropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                             const PresetTemplates::TimeProperty& description, QWidget* parent = nullptr);
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;

private:
    void onEditingFinished();

    int64_t m_minimum;
    int64_t m_maximum;
    // As typed, for what the line says: the field shows a time in its own form once
    // editing ends.
    QString m_typed;
    // Typed in since the time was last shown.
    bool m_edited = false;
};

class UnsignedIntegerPropertyEditorWidget : public PropertyEditorWidget<PresetNumberBox<QSpinBox>>
{
public:
    UnsignedIntegerPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                        const PresetTemplates::UnsignedIntegerProperty& description,
                                        QWidget* parent = nullptr);
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;
};
