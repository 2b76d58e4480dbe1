/*
 * Keeps the edited colour twice, as one float per channel and as an RGBData, and offers slots
 * through which the disc, sliders, spin boxes and palette hand in their edits. A channel can also
 * hold a marker saying that it has no determinate value. The private helpers work on those
 * channels and name the widgets to refresh by sets of pointers. Views, colour model and options
 * are separate state beside the colour.
 */
#pragma once

#include <array>
#include <limits>
#include <set>
#include <vector>

#include <QWidget>

#include "korvel_widgets/colour/colour_picker_parts.h"
#include "core/rgb_data.h"

class QAction;
class QActionGroup;
class QLabel;
class QPropertyAnimation;
class QStackedWidget;
class QToolButton;
class ColourLabel;
class ColourPaletteLibraryWidget;

// The framework's colour picker, the complete colour editor: a hue-saturation disc with
// vertical sliders, rows of channel sliders with spin boxes in an RGB or CMY model, and the
// palette library; it can show several differing colours at once. Programs place it as it
// is (the scene editor's colour card) or wrap it (ColourPickerDialog; the desktop
// program's colour-button popover, ColourPickerWidget). The preset editors' colour steps
// use a picker of their own, ZelvoColourPickerWidget, which keeps a partial colour partial.
class ColourPicker : public QWidget
{
    Q_OBJECT
public:
    enum View : int
    {
        PickerView = 0,
        SlidersView = 1,
        PaletteView = 2,
    };
    Q_ENUM(View)
    enum ColourModel : int
    {
        CMY = 0,
        RGB = 1,
    };
    Q_ENUM(ColourModel)
    enum Option : int
    {
        // Powers of two, so both fit in one int: 1 | 2 is 3. A further option would have to be 4.
        ShowAlpha = 1,
        ShowTemperature = 2,
    };

    explicit ColourPicker(QWidget* parent = nullptr);

    // A reference to the member, so it follows later edits; copy it to keep the colour as it was.
    const RGBData& colour() const { return m_colour; }
    View view() const { return m_view; }
    ColourModel colourModel() const { return m_colourModel; }
    bool hasPalettes() const { return m_hasPalettes; }
    void setOption(Option option, bool on);
    MultipleHSOverlay* overlay() const { return m_overlay; }
    QAction* saveAction() const { return m_saveAction; }

public slots:
    void setColour(RGBData colour);
    void setColours(std::vector<RGBData> colours);
    void setColourModel(ColourModel colourModel);
    void setView(View view);
    void onModeActionTriggered(QAction* action);
    void handleLevelChange(ColourSlider::Component component, float level);
    // The scale differs from handleLevelChange(): a slider sends 0 to 1, a spin box whole numbers,
    // 0 to 359 for the hue and 0 to 255 otherwise.
    void handleSpinBox(ColourSlider::Component component, int value);
    void handleColourPicker(uint hue, uint saturation);
    void handlePalette(RGBData colour);
    void saveColourToPalette();
    void setPaletteEditEnabled(bool on);
    void updatePaletteAvailability();

signals:
    void colourChanged(RGBData colour);
    void colourModelChanged(ColourModel colourModel);
    void viewChanged(View view);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Channels in the order of the rows.
    enum Channel
    {
        RedChannel,
        GreenChannel,
        BlueChannel,
        HueChannel,
        SaturationChannel,
        IntensityChannel,
        TemperatureChannel,
        AlphaChannel,
        // Not a channel: its value, 8, sizes both m_channels and m_rows, so a new channel has to
        // go above it.
        ChannelCount
    };
    struct Row
    {
        QLabel* label = nullptr;
        ColourSlider* slider = nullptr;
        ColourSpinBox* spinBox = nullptr;
    };
    using WidgetSet = std::set<const QObject*>;

    // Infinity lies outside the 0 to 1 of a slider level and, unlike NaN, equals itself, which the
    // comparison in determinate() depends on.
    static constexpr float INDETERMINATE = std::numeric_limits<float>::infinity();
    static bool determinate(float value) { return value != INDETERMINATE; }

    void setMode(int mode);
    void updateHsvFromRgb();
    void updateRgbFromHsv();
    void completeHsv();
    void commitChannels();
    void refreshWidgets(const WidgetSet& widgets);
    WidgetSet standardSet() const;
    WidgetSet channelWidgets(Channel channel) const;
    WidgetSet setForColour() const;
    void refreshChannel(Channel channel, const WidgetSet& widgets);
    ColourSlider* verticalSliderFor(Channel channel) const;
    // Components include cyan, magenta and yellow, which have no entry in Channel; on a slider
    // they are red, green and blue run backwards.
    Channel channelOf(ColourSlider::Component component) const;
    void applyOptionVisibility();
    void playSaveAnimation();

    // The braces zero the channels, so they start as determinate values and not as INDETERMINATE.
    std::array<float, ChannelCount> m_channels{};
    RGBData m_colour;
    // Not one of the three views, so a comparison with a real view fails until one has been
    // stored.
    View m_view = View(-1);
    int m_mode = -1;
    ColourModel m_colourModel = RGB;
    bool m_hasPalettes = false;
    int m_options = 0;

    std::array<Row, ChannelCount> m_rows;
    HSPicker* m_hsPicker = nullptr;
    MultipleHSOverlay* m_overlay = nullptr;
    // Intensity, temperature and alpha have a vertical slider besides their entry in m_rows, so a
    // level of theirs can have two places to be shown.
    ColourSlider* m_intensityVertical = nullptr;
    ColourSlider* m_temperatureVertical = nullptr;
    ColourSlider* m_alphaVertical = nullptr;
    QActionGroup* m_modeGroup = nullptr;
    QAction* m_hsAction = nullptr;
    QAction* m_rgbAction = nullptr;
    QAction* m_cmyAction = nullptr;
    QAction* m_paletteAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_editAction = nullptr;
    QToolButton* m_pickerButton = nullptr;
    QToolButton* m_slidersButton = nullptr;
    QToolButton* m_palettesButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_editButton = nullptr;
    ColourLabel* m_preview = nullptr;
    ColourLabel* m_flyingLabel = nullptr;
    QPropertyAnimation* m_flyingAnimation = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_slidersPage = nullptr;
    ColourPaletteLibraryWidget* m_library = nullptr;
};
