/*
 * Lets a user edit one colour through channel rows, a wheel, a temperature column and a swatch.
 * The state is held twice: m_levels has an optional fine level for each channel, m_colour the
 * bytes and flags that callers see. An edit of a row or the wheel sets levels, derives the other
 * group of three, rounds into m_colour with commit, which announces a change, and then redraws
 * with refreshControls. Colours set from outside take the same path without the announcement. The
 * callbacks given to showPopover last until the picker is hidden.
 */
#include "widgets/scene/cards/zelvo_colour_picker_widget.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolTip>

#include "core/colour_conversion.h"
#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/colour/colour_palette.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/colour/hs_picker.h"
#include "widgets/level_spin_box.h"
#include "widgets/scene/cards/colour_temperature_widget.h"
#include "widgets/spin_box_refusal.h"

namespace colour_picker_local {

constexpr uint8_t RGB_BITS = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
constexpr uint8_t PAINTED_BITS = RGB_BITS | RGBData::ALPHA_BIT;

// The spin box's highest value, and so the divisor that turns its value into a level: red 51 is 51
// / 255 = 0.2.
int maximumOf(int channel)
{
    return channel == ZelvoColourPickerWidget::Hue ? 359 : 255;
}

// Any channel other than 0 and 1 gives blue, so pass only Red, Green or Blue.
uint8_t& byteOf(RGBData& colour, int channel)
{
    return channel == 0 ? colour.red : channel == 1 ? colour.green : colour.blue;
}

} // namespace colour_picker_local

using namespace colour_picker_local;

// --- ColourPickerColourSwatchDataProvider ----------------------------------------------------

ZelvoColourPickerWidget::ColourPickerColourSwatchDataProvider::ColourPickerColourSwatchDataProvider(
    ZelvoColourPickerWidget* picker, ColourPalette* palette)
    : m_picker(picker), m_palette(palette)
{
}

// setColour is silent, so the change is announced here; a swatch pick counts as an edit by the
// user.
void ZelvoColourPickerWidget::ColourPickerColourSwatchDataProvider::applyColour(const RGBData& colour)
{
    if (colour == m_picker->colour())
        return;
    m_picker->setColour(colour);
    m_picker->announce();
}

bool ZelvoColourPickerWidget::ColourPickerColourSwatchDataProvider::canSaveColour() const
{
    return m_picker->colour().isComplete();
}

void ZelvoColourPickerWidget::ColourPickerColourSwatchDataProvider::saveColour()
{
    const RGBData colour = m_picker->colour();
    if (!colour.isComplete())
        return;
    if (m_palette && !m_palette->contains(colour))
        m_palette->addColour(colour);
    // Emitted also when the palette already held the colour and nothing was added.
    emit colourSavedToPalette(colour);
}

void ZelvoColourPickerWidget::ColourPickerColourSwatchDataProvider::deleteColour(const RGBData& colour)
{
    if (m_palette && m_palette->contains(colour))
        m_palette->removeColour(colour);
}

// --- ZelvoColourPickerWidget -----------------------------------------------------------------

ZelvoColourPickerWidget::ZelvoColourPickerWidget(ColourPalette* palette, QWidget* parent)
    : TranslatableWidget<QWidget>(parent)
    , m_provider(this, palette)
    , m_temperature(new ColourTemperatureWidget(this))
    , m_swatch(new ZelvoColourSwatchWidget(&m_provider, this))
    , m_wheel(new HSPicker(this))
{
    auto* grid = new QGridLayout;
    for (int k = 0; k < ChannelCount; ++k) {
        m_labels[k] = new QLabel(this);
        m_labels[k]->setAlignment(Qt::AlignCenter);
        // The cast needs the slider's Component values to run in the same order as Channel.
        m_sliders[k] = new ColourSlider(ColourSlider::Component(k), Qt::Horizontal, this);
        m_sliders[k]->setFocusPolicy(Qt::NoFocus);
        m_spinBoxes[k] = new LevelSpinBox([this, k](bool refused) { sayRefused(k, refused); }, this);
        m_spinBoxes[k]->setRange(0, maximumOf(k));
        // The filter catches Escape while a number is being typed; the temperature box gets it
        // below for the same reason.
        m_spinBoxes[k]->installEventFilter(this);
        // Hue is a circle, so stepping up from 359 goes on at 0; the other channels stop at their
        // ends.
        m_spinBoxes[k]->setWrapping(k == Hue);
        grid->addWidget(m_labels[k], k, 0);
        grid->addWidget(m_sliders[k], k, 1);
        grid->addWidget(m_spinBoxes[k], k, 2);

        connect(m_sliders[k], qOverload<float>(&ColourSlider::levelChanged), this,
                [this, k](float level) { onChannelEdited(k, level); });
        connect(m_spinBoxes[k], qOverload<int>(&QSpinBox::valueChanged), this,
                [this, k](int value) { onChannelEdited(k, float(value) / float(maximumOf(k))); });
    }

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_temperature);
    layout->addWidget(m_swatch);
    layout->addWidget(m_wheel);
    layout->addLayout(grid);

    connect(this, &ZelvoColourPickerWidget::colourChanged, &m_provider, &ColourSwatchDataProvider::colourChanged);
    connect(m_temperature, &ColourTemperatureWidget::valueChanged, this, &ZelvoColourPickerWidget::onTemperature);
    m_temperature->spinBox()->installEventFilter(this);
    // ChannelCount, one past the last channel, tells sayRefused that the temperature box is meant.
    connect(m_temperature, &ColourTemperatureWidget::inputRefused, this,
            [this](bool refused) { sayRefused(ChannelCount, refused); });
    connect(m_wheel, &HSPicker::colourSelectInProgress, this, &ZelvoColourPickerWidget::onWheel);
    // With no level set yet, this empties the boxes and clears the sliders and the wheel.
    refreshControls();
}

ZelvoColourPickerWidget::~ZelvoColourPickerWidget() = default;

void ZelvoColourPickerWidget::retranslateUi()
{
    m_labels[Red]->setText(tr("R", "Red abbreviation"));
    m_labels[Green]->setText(tr("G", "Green abbreviation"));
    m_labels[Blue]->setText(tr("B", "Blue abbreviation"));
    m_labels[Hue]->setText(tr("H", "Hue abbreviation"));
    m_labels[Saturation]->setText(tr("S", "Saturation abbreviation"));
    m_labels[Intensity]->setText(tr("I", "Intensity abbreviation"));
}

// Does nothing until red, green and blue are all set, so a partial colour gets no made-up hue,
// saturation or intensity.
void ZelvoColourPickerWidget::hsiFromRgb()
{
    if (!m_levels[Red] || !m_levels[Green] || !m_levels[Blue])
        return;
    float hue = 0, saturation = 0, intensity = 0;
    rgbToHsvF(*m_levels[Red], *m_levels[Green], *m_levels[Blue], hue, saturation, intensity);
    // A grey has no hue; say 0 rather than the whole turn the conversion gives for it.
    if (saturation == 0.0f)
        hue = 0.0f;
    m_levels[Hue] = hue;
    m_levels[Saturation] = saturation;
    m_levels[Intensity] = intensity;
}

// Sets all three of red, green and blue, so one edit on this side makes a partial colour whole in
// those channels. Hue, saturation and intensity are not recomputed from the result, which keeps a
// hue picked while the colour is still grey.
void ZelvoColourPickerWidget::rgbFromHsi()
{
    float red = 0, green = 0, blue = 0;
    hueToRgbF(m_levels[Hue].value_or(0.0f), m_levels[Saturation].value_or(0.0f), m_levels[Intensity].value_or(1.0f),
              red, green, blue);
    m_levels[Red] = red;
    m_levels[Green] = green;
    m_levels[Blue] = blue;
}

void ZelvoColourPickerWidget::onChannelEdited(int channel, float level)
{
    m_levels[channel] = level;
    if (channel <= Blue) {
        hsiFromRgb();
    } else {
        // Unset partners get neutral values: a saturation of 0.5 picked first is joined by hue 0
        // and intensity 1.
        if (!m_levels[Hue])
            m_levels[Hue] = 0.0f;
        if (!m_levels[Saturation])
            m_levels[Saturation] = 0.0f;
        if (!m_levels[Intensity])
            m_levels[Intensity] = 1.0f;
        rgbFromHsi();
    }
    // commit comes first because refreshControls takes the gradient from m_colour. The refresh is
    // needed even when commit finds no change: turning the hue of a grey leaves its bytes alone
    // but must still show in the row and on the wheel.
    commit();
    refreshControls();
}

void ZelvoColourPickerWidget::onWheel(uint hue, uint saturation)
{
    // The wheel counts hue in 360 parts and saturation in 255: 90 and 51 become 0.25 and 0.2.
    m_levels[Hue] = float(hue) / 360.0f;
    m_levels[Saturation] = float(saturation) / 255.0f;
    if (!m_levels[Intensity])
        m_levels[Intensity] = 1.0f;
    rgbFromHsi();
    commit();
    refreshControls();
}

void ZelvoColourPickerWidget::onTemperature(uint8_t value)
{
    // The temperature is stored beside red, green and blue and has no entry in m_levels, so
    // neither commit nor the channel rows are involved.
    RGBData next = m_colour;
    next.level = value;
    next.componentMask |= RGBData::LEVEL_BIT;
    if (next == m_colour)
        return;
    m_colour = next;
    {
        const QSignalBlocker blocker(m_temperature);
        m_temperature->setValue(m_colour.level);
    }
    announce();
}

// Works on a copy of m_colour, so the alpha, the temperature and any channel without a level keep
// their byte and flag.
void ZelvoColourPickerWidget::commit()
{
    RGBData next = m_colour;
    for (int k = Red; k <= Blue; ++k) {
        if (!m_levels[k])
            continue;
        // Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. A level of 1 gives 255.5, which
        // the cast cuts to 255; min stops anything higher from wrapping round in the byte.
        byteOf(next, k) = uint8_t(std::min(255, int(*m_levels[k] * 255.0f + 0.5f)));
        // Counts on the flags of red, green and blue being bits 0, 1 and 2, in the order of
        // Channel.
        next.componentMask |= uint8_t(1u << k);
    }
    if (next == m_colour)
        return;
    m_colour = next;
    announce();
}

// The popover's caller hears first, then the signal's receivers, among them the swatch provider.
void ZelvoColourPickerWidget::announce()
{
    if (m_onChanged)
        m_onChanged(m_colour);
    emit colourChanged(m_colour);
}

// Writes to the controls only, never to m_levels or m_colour. Their signals are blocked, since the
// rounded values they take would otherwise come back as edits and overwrite the finer levels.
void ZelvoColourPickerWidget::refreshControls()
{
    // Until red, green, blue and alpha are all flagged, the sliders get an invalid colour in place
    // of a mixture with unset bytes.
    const QColor gradient = (m_colour.componentMask & PAINTED_BITS) == PAINTED_BITS
                                ? QColor(m_colour.red, m_colour.green, m_colour.blue, m_colour.alpha)
                                : QColor();
    for (int k = 0; k < ChannelCount; ++k) {
        const QSignalBlocker sliderBlocker(m_sliders[k]);
        const QSignalBlocker spinBlocker(m_spinBoxes[k]);
        QSpinBox* box = m_spinBoxes[k];
        if (m_levels[k]) {
            m_sliders[k]->setLevel(*m_levels[k]);
            // A hue level of 0.5 gives 179.5 + 0.5 = 180. A level of 1, the whole turn, gives 359,
            // which the remainder below turns into 0, the same hue.
            int value = int(float(box->maximum()) * *m_levels[k] + 0.5f);
            if (box->wrapping())
                value %= box->maximum();
            box->setValue(value);
        } else {
            m_sliders[k]->clearLevel();
            // The value goes to 0 before the text is emptied, so no number from an earlier colour
            // stays behind the blank box.
            box->setValue(0);
            box->clear();
        }
        m_sliders[k]->setColour(gradient);
    }
    {
        const QSignalBlocker blocker(m_wheel);
        if ((m_colour.componentMask & RGB_BITS) == RGB_BITS && m_levels[Hue] && m_levels[Saturation])
            m_wheel->setHueSaturation(uint(std::lround(*m_levels[Hue] * 360.0f)),
                                      uint(std::lround(*m_levels[Saturation] * 255.0f)));
        else
            m_wheel->clearSelection();
    }
    const QSignalBlocker blocker(m_temperature);
    if (m_colour.componentMask & RGBData::LEVEL_BIT)
        m_temperature->setValue(m_colour.level);
    else
        m_temperature->clear();
}

// A colour equal to the one held returns early, which keeps levels finer than a byte, and the hue
// of a grey, when a caller hands back what was just announced. Otherwise all three bytes are read
// whatever the flags say, unlike in setCommonColour.
void ZelvoColourPickerWidget::setColour(const RGBData& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    m_levels[Red] = float(colour.red) / 255.0f;
    m_levels[Green] = float(colour.green) / 255.0f;
    m_levels[Blue] = float(colour.blue) / 255.0f;
    hsiFromRgb();
    refreshControls();
}

void ZelvoColourPickerWidget::setCommonColour(const RGBData& colour)
{
    m_colour = colour;
    // Read as its bytes, a channel the colours differ in showed one of them as if all held
    // it, and that level picked again went to none of the others.
    RGBData read = colour;
    for (int k = Red; k <= Blue; ++k) {
        if (colour.componentMask & (1u << k))
            m_levels[k] = float(byteOf(read, k)) / 255.0f;
        else
            m_levels[k].reset();
    }
    // hsiFromRgb leaves these alone when red, green or blue is missing, so without the reset they
    // would still show the previous colour.
    m_levels[Hue].reset();
    m_levels[Saturation].reset();
    m_levels[Intensity].reset();
    hsiFromRgb();
    refreshControls();
}

void ZelvoColourPickerWidget::showPopover(PopoverPointer& popover, ColourButton& anchor, Qt::Edge edge,
                                          Callback onChanged, Callback onClosed, bool offerTemperature)
{
    // closePopovers closes everything when nothing holds the picker, so ask first.
    const QList<PopoverWidget*> open = PopoverWidget::openPopovers();
    if (std::any_of(open.begin(), open.end(), [this](PopoverWidget* p) { return p->content() == this; }))
        PopoverWidget::closePopovers(this);
    // The picker is shared between callers, so this is set at each opening and does not carry over
    // from the last one.
    m_temperature->setVisible(offerTemperature);
    if (anchor.selectionColours().empty())
        setColour(anchor.colour());
    else
        setCommonColour(anchor.colour());
    // Stored only after an earlier popover has been closed: hideEvent hands the colour to the
    // previous caller's onClosed and then clears both, which would lose callbacks set sooner.
    m_onChanged = std::move(onChanged);
    m_onClosed = std::move(onClosed);
    popover = PopoverWidget::popup(this, anchor.parentWidget(), anchor.geometry(), edge);
}

void ZelvoColourPickerWidget::sayRefused(int channel, bool refused)
{
    // ChannelCount stands for the temperature column's box.
    QSpinBox* box = channel < ChannelCount ? m_spinBoxes[channel] : m_temperature->spinBox();
    if (!refused) {
        // hideText takes down whatever tip is on screen, so it is called only if this box had a
        // refusal to withdraw.
        if (!box->toolTip().isEmpty()) {
            box->setToolTip(QString());
            QToolTip::hideText();
        }
        return;
    }
    // Said at the box, for the popover has no line of its own to say it on, and kept there
    // for a look later. The box's value is still the one it keeps.
    const QString names[ChannelCount + 1] = {tr("Red"),        tr("Green"),     tr("Blue"),       tr("Hue"),
                                             tr("Saturation"), tr("Intensity"), tr("Temperature")};
    // A channel without a level has an empty box whose value is a mere 0, so the text must not
    // claim that it stays at that. With red at 120, typing 300 says that it stays 120; with no red
    // level, that each colour keeps its own.
    const bool held = channel < ChannelCount ? m_levels[channel].has_value()
                                             : (m_colour.componentMask & RGBData::LEVEL_BIT) != 0;
    const QString text = held
                             ? tr("%1 is from 0 to %2: it stays %3.")
                                   .arg(names[channel])
                                   .arg(box->maximum())
                                   .arg(box->value())
                             : tr("%1 is from 0 to %2: each colour keeps its own.")
                                   .arg(names[channel])
                                   .arg(box->maximum());
    // Set before the call below, whose condition compares the tip with this text. The condition
    // turns false once typing clears the tip or another refusal replaces it.
    box->setToolTip(text);
    sayUnderField(box, text, [box, text] { return box->toolTip() == text; });
}

bool ZelvoColourPickerWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Escape gives up what was typed before the popover closes on it: closing confirms what a
    // box holds (hideEvent), and the typed number would then go to the step.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier)
        refreshControls();
    // The event is passed on, not consumed, so Escape still reaches whatever closes the popover.
    return TranslatableWidget<QWidget>::eventFilter(watched, event);
}

void ZelvoColourPickerWidget::showEvent(QShowEvent* event)
{
    TranslatableWidget<QWidget>::showEvent(event);
    // Typing can start at once, with red as the first channel.
    m_spinBoxes[Red]->setFocus();
}

void ZelvoColourPickerWidget::hideEvent(QHideEvent* event)
{
    // A number typed and not yet confirmed: a click elsewhere (the step's button, the
    // editor's Commit) closes the popover before the box loses the focus, and the box then
    // confirmed it with nobody left to take it, so the step kept its colour without a word.
    // The focus leaving now confirms it to the step, as Tab would.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    TranslatableWidget<QWidget>::hideEvent(event);
    // Runs after the focus has been cleared, so m_colour already includes a number confirmed at
    // the last moment. An incomplete colour is not reported here.
    if (m_onClosed && m_colour.isComplete())
        m_onClosed(m_colour);
    // The picker outlives its popover; with the callbacks gone, a later change cannot reach a
    // caller that has finished with it.
    m_onChanged = nullptr;
    m_onClosed = nullptr;
}
