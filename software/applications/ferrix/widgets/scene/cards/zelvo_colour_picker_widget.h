#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QtWidgets/QWidget>

#include "core/rgb_data.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/scene/cards/colour_swatch_widgets.h"

class ColourButton;
class ColourPalette;
class ColourSlider;
class ColourTemperatureWidget;
class HSPicker;
class QLabel;
class QSpinBox;

// The colour picker of the preset editors' colour steps, one of the application's three
// (the framework's ColourPicker serves the scene editor's colour card, ColourPickerWidget
// the colour-button popover). Each preset template property editor holds one, which its
// colour steps and its colour chase editor open in a popover (showPopover). It shows red,
// green, blue, hue, saturation and intensity rows, a hue/saturation wheel, a
// colour-temperature column and the project's colour swatch. Red, green and blue on one
// side and hue, saturation and intensity on the other are kept in step; a channel the user
// has not touched yet stays unset, so a partial colour stays partial. A number typed into a
// channel goes to the colour once confirmed (Return, Tab, a click elsewhere, the popover
// closing); Escape gives it up; one past the channel's range is given up and its box's tip
// says why.
class ZelvoColourPickerWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    using Callback = std::function<void(const RGBData&)>;

    enum Channel
    {
        Red = 0,
        Green = 1,
        Blue = 2,
        Hue = 3,
        Saturation = 4,
        Intensity = 5,
        ChannelCount = 6,
    };

    // Serves the picker's swatch: the palette given to the picker, whose colours are
    // applied to and saved from the picker's colour.
    class ColourPickerColourSwatchDataProvider : public ColourSwatchDataProvider
    {
    public:
        ColourPickerColourSwatchDataProvider(ZelvoColourPickerWidget* picker, ColourPalette* palette);

        ColourPalette* palette() const override { return m_palette; }
        void applyColour(const RGBData& colour) override;
        bool canSaveColour() const override;
        void saveColour() override;
        void deleteColour(const RGBData& colour) override;

    private:
        ZelvoColourPickerWidget* m_picker;
        ColourPalette* m_palette;
    };

    explicit ZelvoColourPickerWidget(ColourPalette* palette, QWidget* parent = nullptr);
    ~ZelvoColourPickerWidget() override;

    const RGBData& colour() const { return m_colour; }
    // Shows a colour without announcing it.
    void setColour(const RGBData& colour);
    // Shows what colours that differ hold alike, without announcing it: the channels the
    // colour flags, and none for the others, so that any level picked there is a change.
    void setCommonColour(const RGBData& colour);
    // Opens the picker as a popover at the button, for a new caller; on a button showing
    // differing colours, with what they hold alike.
    void showPopover(PopoverPointer& popover, ColourButton& anchor, Qt::Edge edge, Callback onChanged,
                     Callback onClosed, bool offerTemperature);

    void retranslateUi() override;

    std::optional<float> level(Channel channel) const { return m_levels[channel]; }
    QLabel* label(Channel channel) const { return m_labels[channel]; }
    ColourSlider* slider(Channel channel) const { return m_sliders[channel]; }
    QSpinBox* spinBox(Channel channel) const { return m_spinBoxes[channel]; }
    ColourTemperatureWidget* temperatureWidget() const { return m_temperature; }
    ZelvoColourSwatchWidget* swatchWidget() const { return m_swatch; }
    HSPicker* wheel() const { return m_wheel; }
    ColourSwatchDataProvider* swatchProvider() { return &m_provider; }

signals:
    // The user changed the colour.
    void colourChanged(RGBData colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A channel's box (ChannelCount: the temperature column's) gave up typed text (true; a
    // number past its range), or is typed in again (false): the box's tip says why, and
    // typing takes it back.
    void sayRefused(int channel, bool refused);
    void onChannelEdited(int channel, float level);
    void onWheel(uint hue, uint saturation);
    void onTemperature(uint8_t value);
    void hsiFromRgb();
    void rgbFromHsi();
    void commit();
    void refreshControls();
    void announce();

    std::array<std::optional<float>, ChannelCount> m_levels;
    std::array<QLabel*, ChannelCount> m_labels{};
    std::array<ColourSlider*, ChannelCount> m_sliders{};
    std::array<QSpinBox*, ChannelCount> m_spinBoxes{};
    RGBData m_colour;
    Callback m_onChanged;
    Callback m_onClosed;
    ColourPickerColourSwatchDataProvider m_provider;
    ColourTemperatureWidget* m_temperature;
    ZelvoColourSwatchWidget* m_swatch;
    HSPicker* m_wheel;
};
