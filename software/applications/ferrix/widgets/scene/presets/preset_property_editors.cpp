/*
 * Couples one input control to one property type of a preset controller. A user change goes out
 * through store(), and refresh() brings the controller's value back into the control. The number
 * and time editors also read the value back right after storing it, and if the preset kept
 * something else they show that and explain it through the refusal line. While the edited presets
 * differ in a property, the control shows an empty or indeterminate state, and the next value
 * entered goes to them all.
 */
#include "widgets/scene/presets/preset_property_editors.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "ru_dev/presets/preset_building_blocks.h"
#include "widgets/property_page_layout.h"
#include "widgets/scene/cards/zelvo_colour_picker_widget.h"

using PresetTemplates::PropertyKey;

namespace preset_property_editors_local {

// The property that says how many colours a colour list has.
constexpr uint16_t COLOUR_COUNT_TYPE = 2;

// What a level box shows for a value: past the top of the range, none.
uint16_t levelOf(const QVariant& value)
{
    // The invalid variant is what shownValue() returns while the presets differ. Without the test,
    // toUInt() would turn it into 0, which reads as a real level.
    return value.isValid() ? uint16_t(value.toUInt()) : uint16_t(LevelEditWidget::MAXIMUM + 1);
}

} // namespace preset_property_editors_local

using namespace preset_property_editors_local;

// --- AbstractPropertyEditor ------------------------------------------------------------------

QString AbstractPropertyEditor::keptText(const QString& typed, const QString& kept)
{
    // The two-argument arg() fills both places in one pass. Chained calls would search the typed
    // text as well, so a typed "%2" would be replaced by the kept value.
    return QCoreApplication::translate("PresetPropertyEditors", "The preset cannot take %1 here; it keeps %2.")
        .arg(typed, kept);
}

// Takes the base class of all spin boxes, so the integer and floating-point boxes and the spin box
// inside a level control share one wording, each under its own property's name.
QString AbstractPropertyEditor::rangeText(const QAbstractSpinBox* box) const
{
    return PropertyPageLayout::rangeRefusal(box, PresetTemplates::propertyName(m_type));
}

// --- BooleanPropertyEditorWidget -------------------------------------------------------------

BooleanPropertyEditorWidget::BooleanPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                         const PresetTemplates::BooleanProperty& description,
                                                         QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    // The state, not the toggle: a box showing presets that differ is checked underneath its
    // partial state, and a click from there to checked toggles nothing.
    QObject::connect(control(), &QCheckBox::stateChanged, this, [this](int state) {
        // The partial state stands for presets that differ and is no value to store. Let through,
        // it would be stored as false, since the comparison below is true for Checked alone.
        if (state != Qt::PartiallyChecked)
            store(QVariant(state == Qt::Checked));
    });
}

void BooleanPropertyEditorWidget::refresh()
{
    // While the presets differ, shownValue() is invalid here, and no single preset's state is
    // passed on.
    AbstractPropertyWidget::updateCheckBox(control(), shownValue());
}

// --- ColourPropertyEditorWidget --------------------------------------------------------------

ColourPropertyEditorWidget::ColourPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                       const PresetTemplates::ColourProperty& description,
                                                       ZelvoColourPickerWidget* picker, QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    control()->setColourPicker(picker);
    control()->setOffersTemperature(description.flags & PresetTemplates::ColourProperty::WITH_TEMPERATURE);
    // The step number becomes the index of the property key, so a change to the third colour is
    // stored under index 2 of the same type.
    QObject::connect(control(), &ColourChaseEditor::colourChanged, this, [this](uint step, RGBData colour) {
        store(QVariant::fromValue(colour), uint16_t(step));
    });
}

// Reads two properties: the colour count decides how many steps there are, and this editor's own
// type then supplies one colour per step, indexed from 0.
void ColourPropertyEditorWidget::refresh()
{
    ZelvoColourChaseEditor* chase = control();
    // Without the blocker, a colourChanged emitted while the steps are being filled would be
    // stored as if the user had picked it.
    const QSignalBlocker blocker(chase);
    const QVariant count = controller()->value(PropertyKey{COLOUR_COUNT_TYPE, 0});
    // A preset without a count property has a single colour. A valid count of 0 gives no steps,
    // and the loop below does not run.
    const uint steps = count.isValid() ? count.toUInt() : 1u;
    chase->setStepCount(steps);
    for (uint step = 0; step < steps; ++step) {
        const PropertyKey key{type(), uint16_t(step)};
        // The test is made per step: the presets may agree on the first colour and differ on the
        // second, and then only the second is shown as differing.
        if (!differs(key.index)) {
            chase->setStepColour(step, PresetTemplates::colourFromVariant(controller()->value(key)));
            continue;
        }
        // Collects every value the controller gives for this step, so the control can show the
        // colours side by side instead of picking one.
        std::vector<RGBData> each;
        for (const QVariant& value : controller()->values(key))
            each.push_back(PresetTemplates::colourFromVariant(value));
        chase->setStepColours(step, each);
    }
}

// --- ColourTemperaturePropertyEditorWidget ---------------------------------------------------

ColourTemperaturePropertyEditorWidget::ColourTemperaturePropertyEditorWidget(
    PresetTemplates::AbstractEditor* controller, const PresetTemplates::ColourTemperatureProperty& description,
    QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    // The level travels as an int variant; levelOf() reads it back with toUInt(), which converts
    // it.
    QObject::connect(control(), &TemperatureEditWidget::valueChanged, this,
                     [this](uint16_t value) { store(QVariant(int(value))); });
    // A refused input stores nothing here; it only produces the explanation.
    QObject::connect(control(), &LevelEditWidget::inputRefused, this,
                     [this] { sayRefused(rangeText(control()->spinBox())); });
}

void ColourTemperaturePropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    // Differing presets arrive as MAXIMUM + 1, just past the range, and not as the level of one of
    // them.
    control()->setValue(levelOf(shownValue()));
}

// --- DiscretePropertyEditorWidget ------------------------------------------------------------

DiscretePropertyEditorWidget::DiscretePropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                           const PresetTemplates::DiscreteProperty& description,
                                                           QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    // Each row carries its option's value as item data, so the order of the rows has no bearing on
    // what is stored.
    for (const PresetTemplates::DiscreteOption& option : description.options)
        control()->addItem(QIcon(), QCoreApplication::translate("PresetTemplates", option.text),
                           QVariant(uint(option.value)));
    // activated comes only from a choice by the user, so neither filling the list nor refresh()
    // writes back. It also comes when the current row is chosen again, which lets a user give
    // every differing preset the value already showing.
    QObject::connect(control(), &QComboBox::activated, this,
                     [this](int row) { store(control()->itemData(row)); });
}

void DiscretePropertyEditorWidget::refresh()
{
    AbstractPropertyWidget::updateComboBox(control(), shownValue());
}

// --- FloatingPointPropertyEditorWidget -------------------------------------------------------

FloatingPointPropertyEditorWidget::FloatingPointPropertyEditorWidget(
    PresetTemplates::AbstractEditor* controller, const PresetTemplates::FloatingPointProperty& description,
    QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    PresetNumberBox<QDoubleSpinBox>* box = control();
    // With tracking on, typing 120 would store 1, then 12, then 120. Off, the value is reported
    // once the field is confirmed or left, or when it is stepped.
    box->setKeyboardTracking(false);
    box->setRange(description.minimum, description.maximum);
    box->setSingleStep(description.step);
    box->setDecimals(description.decimals);
    // Set before valueChanged is connected, so showing the first value does not store it.
    box->setValue(storedValue().toDouble());
    box->onRefused([this] { sayRefused(rangeText(control())); });
    QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        store(QVariant(value));
        // The preset may keep a number of its own steps rather than the one typed.
        const QVariant kept = storedValue();
        QDoubleSpinBox* shown = control();
        // Compared as displayed, not as doubles: with two decimals, a kept 0.3333 and a typed 0.33
        // both read the same, and there is nothing to explain. Differing presets have no single
        // kept value to name.
        if (!kept.isValid() || differs() || shown->textFromValue(kept.toDouble()) == shown->textFromValue(value))
            return;
        // Must come before the message, which quotes the box's text as the kept value. refresh()
        // blocks the box's signals, so this handler is not entered again.
        refresh();
        sayRefused(keptText(shown->textFromValue(value) + shown->suffix(), shown->text()));
    });
}

void FloatingPointPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    // The value is set first and the text cleared after it; the other way round, setValue() would
    // write one preset's number back into the emptied box.
    control()->setValue(storedValue().toDouble());
    if (differs())
        control()->clear();
}

// --- IntensityPropertyEditorWidget -----------------------------------------------------------

IntensityPropertyEditorWidget::IntensityPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                             const PresetTemplates::IntensityProperty& description,
                                                             QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    QObject::connect(control(), &IntensityEditWidget::valueChanged, this,
                     [this](uint16_t value) { store(QVariant(int(value))); });
    QObject::connect(control(), &LevelEditWidget::inputRefused, this,
                     [this] { sayRefused(rangeText(control()->spinBox())); });
}

void IntensityPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    // An invalid value becomes the level past the range, as in the colour temperature editor.
    control()->setValue(levelOf(shownValue()));
}

// --- PercentPropertyEditorWidget -------------------------------------------------------------

PercentPropertyEditorWidget::PercentPropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                         const PresetTemplates::PercentProperty& description,
                                                         QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    PresetNumberBox<QDoubleSpinBox>* box = control();
    box->setKeyboardTracking(false);
    // The preset holds a fraction and the box shows a percentage: a range of 0 to 1 becomes 0 to
    // 100, and a step of 0.01 becomes 1.
    box->setRange(description.minimum * 100.0, description.maximum * 100.0);
    box->setSingleStep(description.step * 100.0);
    // Not scaled like the others: it counts places of the percentage, so 1 allows 12.5, which is
    // stored as 0.125.
    box->setDecimals(description.decimals);
    box->setSuffix(QStringLiteral("%"));
    {
        const QSignalBlocker blocker(box);
        box->setValue(storedValue().toDouble() * 100.0);
    }
    box->onRefused([this] { sayRefused(rangeText(control())); });
    QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double typed) {
        store(QVariant(typed / 100.0));
        // A record may hold the fraction in coarser steps than the box shows (a strength
        // kept in fiftieths): the box showed the typed percentage over the one kept.
        const QVariant kept = storedValue();
        QDoubleSpinBox* shown = control();
        // Typing 37 stores 0.37; if the record keeps 0.38, the texts "37" and "38" differ and the
        // message follows. Comparing text also absorbs rounding, as 0.07 * 100.0 comes out
        // slightly above 7.
        if (!kept.isValid() || differs() || shown->textFromValue(kept.toDouble() * 100.0) == shown->textFromValue(typed))
            return;
        refresh();
        // textFromValue() leaves the suffix out while text() includes it, so it is added to the
        // typed number to make both read alike.
        sayRefused(keptText(shown->textFromValue(typed) + shown->suffix(), shown->text()));
    });
}

void PercentPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    control()->setValue(storedValue().toDouble() * 100.0);
    if (differs())
        control()->clear();
}

// --- TimePropertyEditorWidget ----------------------------------------------------------------

TimePropertyEditorWidget::TimePropertyEditorWidget(PresetTemplates::AbstractEditor* controller,
                                                   const PresetTemplates::TimeProperty& description, QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
    , m_minimum(description.minimum)
    , m_maximum(description.maximum)
{
    // textEdited comes from typing and not from text set by code, so showing a time does not mark
    // the field as edited.
    QObject::connect(control(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_typed = text;
        m_edited = true;
    });
    // Connected after the field's own handler, which shows the time it read in its own form.
    QObject::connect(control(), &QLineEdit::editingFinished, this, [this] { onEditingFinished(); });
}

void TimePropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    if (differs())
        control()->clear();
    else
        control()->setTime(millisecs(storedValue().toUInt()));
    // Whatever was typed is now gone from the field, so leaving it afterwards must not count as an
    // edit. This is also what makes Escape drop a typed time without storing it.
    m_edited = false;
}

// Stores a typed time, held within the property's range, and then shows what the preset kept.
// editingFinished can come for Enter and again when focus leaves; clearing m_edited on the first
// makes the second do nothing.
void TimePropertyEditorWidget::onEditingFinished()
{
    // The field shows the first chosen preset's time: left without typing, it gave that time
    // to every other chosen preset, and a step of it.
    if (!std::exchange(m_edited, false))
        return;
    // An emptied field, or text that is no time, is no edit: read as the longest time there
    // is, it stored the longest the preset takes. The field shows the kept time again.
    if (control()->time() == NaturalTimeEditWidget::NoTime) {
        // Presets of differing times show none: emptied again, there is nothing to say.
        const bool nothingSaid = differs() && control()->text().trimmed().isEmpty();
        // nothingSaid is worked out before this call, because refresh() rewrites the text it
        // examines.
        refresh();
        if (nothingSaid)
            return;
        sayRefused(QCoreApplication::translate("PresetPropertyEditors", "Type a length of time, such as 1:30 or 45s."));
        return;
    }
    // Counted in milliseconds. With a range of 1000 to 60000, a typed 90000 becomes 60000 and a
    // typed 200 becomes 1000. With a minimum of 1000 and a maximum of 500, every time becomes
    // 1000.
    const int64_t typed = int64_t(control()->time());
    // The minimum wins over a maximum below it.
    const int64_t clamped = std::max(std::min(typed, m_maximum), m_minimum);
    // Goes out as a chrono duration but is read back through toUInt() as a plain count.
    store(QVariant::fromValue(std::chrono::milliseconds(clamped)));
    refresh();
    const QVariant kept = storedValue();
    // Compared with the typed time and not the clamped one, so a time cut to the range is
    // explained just like one the preset itself changed.
    if (kept.isValid() && !differs() && int64_t(kept.toUInt()) != typed)
        sayRefused(keptText(m_typed.trimmed().isEmpty() ? QString::number(typed) : m_typed.trimmed(), control()->text()));
}

// --- UnsignedIntegerPropertyEditorWidget -----------------------------------------------------

UnsignedIntegerPropertyEditorWidget::UnsignedIntegerPropertyEditorWidget(
    PresetTemplates::AbstractEditor* controller, const PresetTemplates::UnsignedIntegerProperty& description,
    QWidget* parent)
    : PropertyEditorWidget(controller, description.key.type, parent)
{
    PresetNumberBox<QSpinBox>* box = control();
    box->setKeyboardTracking(false);
    box->setRange(int(description.minimum), int(description.maximum));
    // With wrapping on, stepping up from the maximum continues at the minimum, and down from the
    // minimum at the maximum.
    box->setWrapping(description.wrapping);
    box->setValue(int(storedValue().toUInt()));
    box->onRefused([this] { sayRefused(rangeText(control())); });
    QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        store(QVariant(uint(value)));
        const QVariant kept = storedValue();
        // Whole numbers compare exactly, so the detour through displayed text is not needed here.
        if (!kept.isValid() || differs() || int(kept.toUInt()) == value)
            return;
        refresh();
        sayRefused(keptText(QString::number(value) + control()->suffix(), control()->text()));
    });
}

void UnsignedIntegerPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(control());
    // The box keeps this number as its value even when the text is cleared below, so stepping
    // starts from one preset's value.
    control()->setValue(int(storedValue().toUInt()));
    if (differs())
        control()->clear();
}
