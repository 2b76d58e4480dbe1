/*
 * Keeps one colour in two forms, the float channels that edits work on and the byte colour
 * m_colour that is sent out, and brings the controls in step with them. An edit in a slider, a
 * spin box or the disc writes its channels, converts between RGB and HSV where needed, then calls
 * commitChannels and refreshWidgets in that order. setColour and setColours go the other way and
 * fill the channels from bytes. A channel can be INDETERMINATE, which is how a mixed selection or
 * a partial colour is held. The mode actions switch views and end in setMode.
 */
#include "korvel_widgets/colour/colour_picker.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/colour_conversion.h"
#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/colour/colour_palette.h"

namespace colour_picker_detail {

// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255. A byte
// divided by 255 comes back unchanged. Only the top is capped, so commitChannels filters out
// unknown channels before calling this.
int toByte(float channel)
{
    return std::min(255, int(channel * 255.0f + 0.5f));
}

} // namespace colour_picker_detail

using colour_picker_detail::toByte;

ColourPicker::ColourPicker(QWidget* parent) : QWidget(parent)
{
    // Channels count as unknown until setColour fills them at the end of the constructor.
    m_channels.fill(INDETERMINATE);
    struct RowDescription
    {
        const char* text;
        const char* disambiguation;
        const char* slider;
        ColourSlider::Component component;
        const char* spinBox;
    };
    // Indexed by Channel, like m_rows and gridRows, so the entries must stay in the order of that
    // enum.
    const RowDescription rowDescriptions[ChannelCount] = {
        {"R", "Red abbreviation", "redSlider", ColourSlider::Red, "redSpinBox"},
        {"G", "Green abbreviation", "greenSlider", ColourSlider::Green, "greenSpinBox"},
        {"B", "Blue abbreviation", "blueSlider", ColourSlider::Blue, "blueSpinBox"},
        {"H", "Hue abbreviation", "hueSlider", ColourSlider::Hue, "hueSpinBox"},
        {"S", "Saturation abbreviation", "saturationSlider", ColourSlider::Saturation, "saturationSpinBox"},
        {"I", "Intensity abbreviation", "intensitySlider", ColourSlider::Intensity, "intensitySpinBox"},
        {"T", "Temperature abbreviation", "temperatureslider", ColourSlider::Temperature, "temperatureSpinBox"},
        {"A", "Alpha abbreviation", "alphaSlider", ColourSlider::Alpha, "alphaSpinBox"},
    };
    const QGradientStops temperatureStops{{0.0, QColor(255, 128, 0)}, {0.5, QColor(255, 255, 255)}, {1.0, QColor(0, 128, 255)}};

    m_slidersPage = new QWidget;
    auto* grid = new QGridLayout(m_slidersPage);
    grid->setContentsMargins(0, 0, 0, 0);
    // Rows 3 and 7 are left empty, which separates the RGB, HSI and temperature/alpha groups. Row
    // 10 takes the spare height.
    const int gridRows[ChannelCount] = {0, 1, 2, 4, 5, 6, 8, 9};
    for (int c = 0; c < ChannelCount; ++c) {
        Row& row = m_rows[c];
        row.label = new QLabel(tr(rowDescriptions[c].text, rowDescriptions[c].disambiguation));
        row.label->setAlignment(Qt::AlignCenter);
        row.slider = new ColourSlider(rowDescriptions[c].component, Qt::Horizontal);
        row.slider->setObjectName(QLatin1String(rowDescriptions[c].slider));
        row.spinBox = new ColourSpinBox(rowDescriptions[c].component, this);
        row.spinBox->setObjectName(QLatin1String(rowDescriptions[c].spinBox));
        grid->addWidget(row.label, gridRows[c], 0);
        grid->addWidget(row.slider, gridRows[c], 1);
        grid->addWidget(row.spinBox, gridRows[c], 2);
        // levelChanged is overloaded; this form carries the component, so one slot can serve both
        // the horizontal and the vertical sliders.
        connect(row.slider, qOverload<ColourSlider::Component, float>(&ColourSlider::levelChanged), this,
                &ColourPicker::handleLevelChange);
        connect(row.spinBox, &ColourSpinBox::colourChanged, this, &ColourPicker::handleSpinBox);
    }
    m_rows[TemperatureChannel].slider->setGradientStops(temperatureStops);
    grid->setRowStretch(10, 1);

    m_hsPicker = new HSPicker;
    m_hsPicker->setObjectName(QStringLiteral("hsPicker"));
    m_overlay = new MultipleHSOverlay(this);
    m_hsPicker->addOverlay(m_overlay);
    // Spans rows 0 to 10, stretch row included, so the disc uses the full height beside the rows.
    // The vertical sliders do the same in columns 4 to 6.
    grid->addWidget(m_hsPicker, 0, 3, 11, 1);
    m_intensityVertical = new ColourSlider(ColourSlider::Intensity, Qt::Vertical);
    m_intensityVertical->setObjectName(QStringLiteral("intensityVerticalSlider"));
    m_temperatureVertical = new ColourSlider(ColourSlider::Temperature, Qt::Vertical);
    m_temperatureVertical->setObjectName(QStringLiteral("temperatureVerticalSlider"));
    m_temperatureVertical->setGradientStops(temperatureStops);
    m_alphaVertical = new ColourSlider(ColourSlider::Alpha, Qt::Vertical);
    m_alphaVertical->setObjectName(QStringLiteral("alphaVerticalSlider"));
    int column = 4;
    for (ColourSlider* slider : {m_intensityVertical, m_temperatureVertical, m_alphaVertical}) {
        grid->addWidget(slider, 0, column++, 11, 1);
        connect(slider, qOverload<ColourSlider::Component, float>(&ColourSlider::levelChanged), this,
                &ColourPicker::handleLevelChange);
    }
    connect(m_hsPicker, &HSPicker::colourSelectInProgress, this, &ColourPicker::handleColourPicker);

    m_modeGroup = new QActionGroup(this);
    m_modeGroup->setExclusive(true);
    // The data value is the mode number that setMode reads: 0 disc, 1 RGB sliders, 2 CMY sliders,
    // 3 palettes. Changing a number here means changing the tests in setMode as well.
    auto makeMode = [this](const char* name, const QString& text, const char* icon, int data) {
        auto* action = new QAction(QIcon(QLatin1String(icon)), text, this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        action->setData(data);
        m_modeGroup->addAction(action);
        return action;
    };
    m_hsAction = makeMode("hsAction", tr("HSI"), "korvel:/korvel_widgets/icons/colour_picker/hs_picker.svg", 0);
    m_rgbAction = makeMode("rgbAction", tr("RGB"), "korvel:/korvel_widgets/icons/colour_picker/rgb_sliders.svg", 1);
    m_cmyAction = makeMode("cmyAction", tr("CMY"), "korvel:/korvel_widgets/icons/colour_picker/cmy_sliders.svg", 2);
    m_paletteAction = makeMode("paletteAction", tr("Palette"), "korvel:/korvel_widgets/icons/colour_picker/palettes.svg", 3);
    connect(m_modeGroup, &QActionGroup::triggered, this, &ColourPicker::onModeActionTriggered);

    m_saveAction = new QAction(tr("Save"), this);
    m_saveAction->setToolTip(tr("Save to palette"));
    // refreshWidgets enables this once the colour is complete.
    m_saveAction->setEnabled(false);
    connect(m_saveAction, &QAction::triggered, this, &ColourPicker::saveColourToPalette);
    m_editAction = new QAction(tr("Edit"), this);
    m_editAction->setToolTip(tr("Edit palette"));
    m_editAction->setCheckable(true);
    connect(m_editAction, &QAction::toggled, this, &ColourPicker::setPaletteEditEnabled);

    auto makeButton = [](const char* name, QAction* action) {
        auto* button = new QToolButton;
        if (name)
            button->setObjectName(QLatin1String(name));
        // The button takes its text, icon, checked and enabled state from the action, so such
        // changes are made on the action.
        button->setDefaultAction(action);
        return button;
    };
    m_pickerButton = makeButton("pickerButton", m_hsAction);
    m_slidersButton = makeButton("slidersButton", m_rgbAction);
    auto* slidersMenu = new QMenu(m_slidersButton);
    slidersMenu->addAction(m_rgbAction);
    slidersMenu->addAction(m_cmyAction);
    m_slidersButton->setMenu(slidersMenu);
    m_slidersButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_palettesButton = makeButton("palettesButton", m_paletteAction);
    m_saveButton = makeButton(nullptr, m_saveAction);
    m_editButton = makeButton(nullptr, m_editAction);

    m_preview = new ColourLabel;
    const int previewSide = int(Korvel::dpiScaled(40));
    m_preview->setFixedSize(previewSide, previewSide);

    m_library = new ColourPaletteLibraryWidget;
    connect(m_library, &ColourPaletteLibraryWidget::colourSelected, this, &ColourPicker::handlePalette);

    // Two pages serve three views: the disc and the sliders share m_slidersPage, where setMode
    // shows and hides single widgets.
    m_stack = new QStackedWidget;
    m_stack->addWidget(m_slidersPage);
    m_stack->addWidget(m_library);

    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    side->addWidget(m_pickerButton);
    side->addWidget(m_slidersButton);
    side->addWidget(m_palettesButton);
    side->addStretch(1);
    side->addWidget(m_saveButton);
    side->addWidget(m_editButton);
    side->addWidget(m_preview);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack, 1);
    layout->addLayout(side);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);

    // The model is shared and palettes can come and go during the picker's life. rowsRemoved
    // arrives after the removal, so the slot can simply read rowCount again.
    ColourPaletteModel* model = ColourPaletteModel::instance();
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColourPicker::updatePaletteAvailability);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ColourPicker::updatePaletteAvailability);
    connect(model, &QAbstractItemModel::modelReset, this, &ColourPicker::updatePaletteAvailability);

    m_hasPalettes = model->rowCount() > 0;
    m_palettesButton->setVisible(m_hasPalettes);
    m_saveButton->setVisible(m_hasPalettes);
    m_editButton->setVisible(m_hasPalettes);
    for (Channel c : {TemperatureChannel, AlphaChannel}) {
        m_rows[c].label->hide();
        m_rows[c].slider->hide();
        m_rows[c].spinBox->hide();
    }
    m_temperatureVertical->hide();
    m_alphaVertical->hide();
    // Comes this late because setColour reaches the rows, disc, overlay, preview and save action,
    // which must all exist by then.
    setColour(RGBData(0, 0, 0, 255, 128, RGBData::COMPLETE));
    // Triggering the action, rather than calling setMode, also checks it in the exclusive group,
    // so button and view agree.
    m_hsAction->trigger();
}

// Returns null for channels without a vertical slider. channelWidgets and refreshChannel test for
// that; callers that pass just temperature or alpha need no test.
ColourSlider* ColourPicker::verticalSliderFor(Channel channel) const
{
    switch (channel) {
    case IntensityChannel: return m_intensityVertical;
    case TemperatureChannel: return m_temperatureVertical;
    case AlphaChannel: return m_alphaVertical;
    default: return nullptr;
    }
}

// Cyan, magenta and yellow share the red, green and blue channels, since CMY is stored as its RGB
// complement. ChannelCount means no channel and must not be used as an index.
ColourPicker::Channel ColourPicker::channelOf(ColourSlider::Component component) const
{
    switch (component) {
    case ColourSlider::Red:
    case ColourSlider::Cyan: return RedChannel;
    case ColourSlider::Green:
    case ColourSlider::Magenta: return GreenChannel;
    case ColourSlider::Blue:
    case ColourSlider::Yellow: return BlueChannel;
    case ColourSlider::Hue: return HueChannel;
    case ColourSlider::Saturation: return SaturationChannel;
    case ColourSlider::Intensity: return IntensityChannel;
    case ColourSlider::Temperature: return TemperatureChannel;
    case ColourSlider::Alpha: return AlphaChannel;
    default: return ChannelCount;
    }
}

// ---- conversions ----

void ColourPicker::updateHsvFromRgb()
{
    // Does nothing unless all three RGB channels are known. The old HSV values then stay, so a
    // caller that loads a new colour has to reset them itself, as setColour does.
    auto& ch = m_channels;
    if (determinate(ch[RedChannel]) && determinate(ch[GreenChannel]) && determinate(ch[BlueChannel]))
        rgbToHsvF(ch[RedChannel], ch[GreenChannel], ch[BlueChannel], ch[HueChannel], ch[SaturationChannel],
                  ch[IntensityChannel]);
}

void ColourPicker::updateRgbFromHsv()
{
    // Leaves RGB alone while hue, saturation or intensity is unknown, so the HSV edits fill those
    // gaps first.
    auto& ch = m_channels;
    if (determinate(ch[HueChannel]) && determinate(ch[SaturationChannel]) && determinate(ch[IntensityChannel]))
        hueToRgbF(ch[HueChannel], ch[SaturationChannel], ch[IntensityChannel], ch[RedChannel], ch[GreenChannel],
                  ch[BlueChannel]);
}

// Gives unknown HSV channels a usable default, so that typing one value is enough for
// updateRgbFromHsv to run. Typing saturation 255 with nothing else known gives hue 0, saturation
// 1, intensity 1. Known values stay, even zeros.
void ColourPicker::completeHsv()
{
    if (!determinate(m_channels[HueChannel]))
        m_channels[HueChannel] = 0;
    if (!determinate(m_channels[SaturationChannel]))
        m_channels[SaturationChannel] = 0;
    if (!determinate(m_channels[IntensityChannel]))
        m_channels[IntensityChannel] = 1;
}

// Writes the known channels into m_colour and reports a change. An unknown channel keeps its old
// byte and mask bit, so the colour sent out may be incomplete. Mask bits are only added here;
// setColour and setColours replace the whole mask.
void ColourPicker::commitChannels()
{
    const RGBData before = m_colour;
    auto commit = [this](Channel channel, uint8_t& byte, uint8_t bit) {
        if (!determinate(m_channels[channel]))
            return;
        byte = uint8_t(toByte(m_channels[channel]));
        m_colour.componentMask |= bit;
    };
    commit(RedChannel, m_colour.red, RGBData::RED_BIT);
    commit(GreenChannel, m_colour.green, RGBData::GREEN_BIT);
    commit(BlueChannel, m_colour.blue, RGBData::BLUE_BIT);
    if (m_options & ShowAlpha) {
        commit(AlphaChannel, m_colour.alpha, RGBData::ALPHA_BIT);
    } else {
        // A component whose option is off is forced to a fixed value and marked as known, so a
        // hidden alpha or temperature cannot keep the colour from being complete.
        m_colour.alpha = 255;
        m_colour.componentMask |= RGBData::ALPHA_BIT;
    }
    if (m_options & ShowTemperature) {
        commit(TemperatureChannel, m_colour.level, RGBData::LEVEL_BIT);
    } else {
        m_colour.level = RGBData::NEUTRAL_LEVEL;
        m_colour.componentMask |= RGBData::LEVEL_BIT;
    }
    // Compares bytes, not floats: a slider move too small to change a byte emits nothing. The
    // overlay markers of a multiple selection go once an edit has produced a new colour.
    if (m_colour != before) {
        m_overlay->clear();
        emit colourChanged(m_colour);
    }
}

// ---- refreshing ----

ColourPicker::WidgetSet ColourPicker::standardSet() const
{
    // Holds the controls that an RGB or HSV edit can alter. Temperature and alpha are left out
    // because such edits do not touch their channels.
    WidgetSet set;
    for (Channel c : {RedChannel, GreenChannel, BlueChannel, HueChannel, SaturationChannel, IntensityChannel}) {
        set.insert(m_rows[c].slider);
        set.insert(m_rows[c].spinBox);
    }
    set.insert(m_hsPicker);
    set.insert(m_intensityVertical);
    return set;
}

ColourPicker::WidgetSet ColourPicker::channelWidgets(Channel channel) const
{
    WidgetSet set{m_rows[channel].slider, m_rows[channel].spinBox};
    if (ColourSlider* vertical = verticalSliderFor(channel))
        set.insert(vertical);
    return set;
}

// Used when a whole colour is loaded, where temperature and alpha may change too; they join only
// while their option is on.
ColourPicker::WidgetSet ColourPicker::setForColour() const
{
    WidgetSet set = standardSet();
    if (m_options & ShowTemperature)
        set.merge(channelWidgets(TemperatureChannel));
    if (m_options & ShowAlpha)
        set.merge(channelWidgets(AlphaChannel));
    return set;
}

// Shows one channel in those of its controls that are in the given set. An unknown value clears
// them instead of showing a number that is not there.
void ColourPicker::refreshChannel(Channel channel, const WidgetSet& widgets)
{
    const float value = m_channels[channel];
    const bool known = determinate(value);
    // Channels hold RGB in either model, and CMY is an inversion at the display: red 200/255 shows
    // as cyan 55. Hue and the later channels are not inverted.
    const bool inverted = m_colourModel == CMY && channel <= BlueChannel;
    const float shown = inverted ? 1.0f - value : value;
    auto refreshSlider = [&](ColourSlider* slider) {
        if (!slider || !widgets.count(slider))
            return;
        if (known)
            slider->setLevel(shown);
        else
            slider->clearLevel();
    };
    refreshSlider(m_rows[channel].slider);
    refreshSlider(verticalSliderFor(channel));
    ColourSpinBox* box = m_rows[channel].spinBox;
    if (!widgets.count(box))
        return;
    // Keeps the new value from coming back through handleSpinBox as an edit. The former state is
    // restored rather than false, because setColourModel calls this with the boxes already
    // blocked.
    const bool blocked = box->blockSignals(true);
    if (!known) {
        // The order matters: clear empties the text, and a setValue after it could write a 0 back.
        box->setValue(0);
        box->clear();
    } else if (channel == HueChannel) {
        // Hue is a circle, so the modulo folds the top end: 0.999 gives 359.64 + 0.5, cut to 360,
        // shown as 0.
        box->showValue(int(value * 360.0f + 0.5f) % 360);
    } else {
        box->showValue(int(shown * 255.0f + 0.5f));
    }
    box->blockSignals(blocked);
}

// Pushes the state to the controls in the set. It reads the mask and bytes of m_colour besides the
// channels, so commitChannels has to run before it.
void ColourPicker::refreshWidgets(const WidgetSet& widgets)
{
    for (int c = 0; c < ChannelCount; ++c)
        refreshChannel(Channel(c), widgets);
    if (widgets.count(m_hsPicker)) {
        const uint8_t rgb = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
        // The disc gets a mark only if red, green and blue are all known. The max keeps a negative
        // channel value from being converted to uint, which would be undefined; hue 0.5 and
        // saturation 1.0 give 180 and 255.
        if ((m_colour.componentMask & rgb) == rgb)
            m_hsPicker->setHueSaturation(uint(std::max(0.0f, m_channels[HueChannel]) * 360.0f),
                                         uint(std::max(0.0f, m_channels[SaturationChannel]) * 255.0f));
        else
            m_hsPicker->clearSelection();
    }
    const QColor drawn = drawnColour(m_colour);
    for (Channel c : {RedChannel, GreenChannel, BlueChannel, HueChannel, SaturationChannel, IntensityChannel})
        m_rows[c].slider->setColour(drawn);
    m_intensityVertical->setColour(drawn);
    if (widgets.count(m_rows[RedChannel].slider)) {
        m_rows[AlphaChannel].slider->setColour(drawn);
        m_alphaVertical->setColour(drawn);
    }
    // Done on each refresh, whatever the set holds, so setColours must put its selection colours
    // on the preview after this call.
    m_preview->setColour(m_colour);
    m_saveAction->setEnabled(m_colour.isComplete());
}

// ---- edits ----

void ColourPicker::handleLevelChange(ColourSlider::Component component, float level)
{
    // The control being moved already shows its value, so it is taken out of the set and not
    // written back to. Its twin stays in: dragging the vertical intensity slider updates the
    // horizontal one.
    auto* source = sender();
    auto& ch = m_channels;
    WidgetSet widgets = standardSet();
    switch (component) {
    case ColourSlider::Red:
    case ColourSlider::Green:
    case ColourSlider::Blue:
        ch[channelOf(component)] = level;
        // RGB edits convert to HSV and HSV edits convert to RGB, never both. Converting back after
        // an HSV edit would lose a hue set on a grey, since grey RGB values define none.
        updateHsvFromRgb();
        widgets.erase(source);
        break;
    case ColourSlider::Cyan:
    case ColourSlider::Magenta:
    case ColourSlider::Yellow:
        // Turns the shown CMY level back into the stored RGB one: cyan 0.25 is red 0.75.
        ch[channelOf(component)] = 1.0f - level;
        updateHsvFromRgb();
        widgets.erase(source);
        break;
    case ColourSlider::Hue:
        // Without a known hue, a saturation or intensity of 0 is raised to 1, or moving the hue
        // would leave a grey or black unchanged. This has to come before the fill below, which
        // gives an unknown saturation 0.
        if (!determinate(ch[HueChannel])) {
            if (ch[SaturationChannel] == 0.0f)
                ch[SaturationChannel] = 1.0f;
            if (ch[IntensityChannel] == 0.0f)
                ch[IntensityChannel] = 1.0f;
        }
        ch[HueChannel] = level;
        if (!determinate(ch[SaturationChannel]))
            ch[SaturationChannel] = 0.0f;
        if (!determinate(ch[IntensityChannel]))
            ch[IntensityChannel] = 1.0f;
        updateRgbFromHsv();
        widgets.erase(source);
        break;
    case ColourSlider::Saturation:
        ch[SaturationChannel] = level;
        if (!determinate(ch[HueChannel]))
            ch[HueChannel] = 0.0f;
        if (!determinate(ch[IntensityChannel]))
            ch[IntensityChannel] = 1.0f;
        updateRgbFromHsv();
        widgets.erase(source);
        break;
    case ColourSlider::Intensity:
        ch[IntensityChannel] = level;
        if (!determinate(ch[HueChannel]))
            ch[HueChannel] = 0.0f;
        if (!determinate(ch[SaturationChannel]))
            ch[SaturationChannel] = 0.0f;
        updateRgbFromHsv();
        widgets.erase(source);
        break;
    case ColourSlider::Alpha:
    case ColourSlider::Temperature: {
        const Channel channel = channelOf(component);
        ch[channel] = level;
        // Temperature and alpha take no part in the RGB and HSV conversions, so just their own
        // controls need a refresh.
        widgets = channelWidgets(channel);
        widgets.erase(source);
        break;
    }
    default:
        break;
    }
    // colourChanged goes out from here, before the controls are refreshed.
    commitChannels();
    refreshWidgets(widgets);
}

void ColourPicker::handleSpinBox(ColourSlider::Component component, int value)
{
    auto* source = sender();
    const Channel channel = channelOf(component);
    // Stops a component without a channel before it is used as an index into m_channels.
    if (channel == ChannelCount)
        return;
    WidgetSet widgets = standardSet();
    switch (channel) {
    case RedChannel:
    case GreenChannel:
    case BlueChannel:
        // In CMY the typed number is the complement: 55 is stored as 200/255, and refreshChannel
        // turns that back into 55.
        m_channels[channel] = m_colourModel == CMY ? float(255 - value) / 255.0f : float(value) / 255.0f;
        updateHsvFromRgb();
        break;
    case HueChannel:
        m_channels[channel] = float(value) / 360.0f;
        // Unlike the hue slider, a typed hue leaves a known saturation of 0 as it is, so a grey
        // stays grey while the hue channel remembers the number.
        completeHsv();
        updateRgbFromHsv();
        break;
    case SaturationChannel:
    case IntensityChannel:
        m_channels[channel] = float(value) / 255.0f;
        completeHsv();
        updateRgbFromHsv();
        break;
    default:
        m_channels[channel] = float(value) / 255.0f;
        // Just temperature and alpha reach this case, and both have a vertical slider, so no null
        // enters the set.
        widgets = {m_rows[channel].slider, verticalSliderFor(channel)};
        break;
    }
    widgets.erase(source);
    commitChannels();
    refreshWidgets(widgets);
}

void ColourPicker::handleColourPicker(uint hue, uint saturation)
{
    const uint8_t rgb = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
    const float intensity = m_channels[IntensityChannel];
    // A disc position carries no intensity, so the present one is kept if it is usable. At 0 any
    // pick would stay black, and in a mixed selection there may be none; both cases start from 1.
    const bool keepIntensity = (m_colour.componentMask & rgb) == rgb && intensity != 0.0f && determinate(intensity);
    if (!keepIntensity)
        m_channels[IntensityChannel] = 1.0f;
    m_channels[HueChannel] = float(hue) / 360.0f;
    // Saturation is capped at 255: a pick of hue 90 and saturation 300 gives 0.25 and 1.0.
    m_channels[SaturationChannel] = float(std::min(saturation, 255u)) / 255.0f;
    updateRgbFromHsv();
    WidgetSet widgets;
    // With the intensity kept, its slider and box already show the right value and are left out.
    // Otherwise it has just become 1 and the full set is needed.
    if (keepIntensity) {
        for (Channel c : {RedChannel, GreenChannel, BlueChannel, HueChannel, SaturationChannel}) {
            widgets.insert(m_rows[c].slider);
            widgets.insert(m_rows[c].spinBox);
        }
        widgets.insert(m_hsPicker);
    } else {
        widgets = standardSet();
    }
    commitChannels();
    refreshWidgets(widgets);
}

void ColourPicker::handlePalette(RGBData colour)
{
    setColour(colour);
}

// ---- setting colours ----

void ColourPicker::setColour(RGBData colour)
{
    // Kept so that loading an equal colour emits nothing. The comparison comes after alpha is
    // forced: with alpha hidden, setting the same colour with alpha 100 twice emits at most once.
    const RGBData previous = m_colour;
    m_colour = colour;
    const WidgetSet widgets = setForColour();
    if (!(m_options & ShowAlpha)) {
        m_colour.alpha = 255;
        m_colour.componentMask |= RGBData::ALPHA_BIT;
    }
    // Reads the mask of m_colour, so it must run after the alpha bit is set above. A component
    // whose bit is missing becomes INDETERMINATE, whatever its byte holds.
    auto fromByte = [this](uint8_t byte, uint8_t bit) {
        return (m_colour.componentMask & bit) ? float(byte) / 255.0f : INDETERMINATE;
    };
    m_channels[RedChannel] = fromByte(m_colour.red, RGBData::RED_BIT);
    m_channels[GreenChannel] = fromByte(m_colour.green, RGBData::GREEN_BIT);
    m_channels[BlueChannel] = fromByte(m_colour.blue, RGBData::BLUE_BIT);
    m_channels[AlphaChannel] = fromByte(m_colour.alpha, RGBData::ALPHA_BIT);
    m_channels[TemperatureChannel] = fromByte(m_colour.level, RGBData::LEVEL_BIT);
    if (determinate(m_channels[RedChannel]) && determinate(m_channels[GreenChannel]) &&
        determinate(m_channels[BlueChannel])) {
        updateHsvFromRgb();
    } else {
        // updateHsvFromRgb would keep the HSV of the previous colour here, so it is cleared by
        // hand.
        m_channels[HueChannel] = m_channels[SaturationChannel] = m_channels[IntensityChannel] = INDETERMINATE;
    }
    refreshWidgets(widgets);
    m_overlay->clear();
    if (m_colour != previous)
        emit colourChanged(m_colour);
}

// Loads a selection of several colours. A channel that is the same in all entries keeps its value,
// the others become INDETERMINATE, and an empty list leaves them all so. It does not emit
// colourChanged itself, since the selection is only being shown.
void ColourPicker::setColours(std::vector<RGBData> colours)
{
    m_colour = RGBData();
    m_channels.fill(INDETERMINATE);
    bool incomplete = false;
    std::array<float, ChannelCount> first{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const RGBData& entry = colours[i];
        // One incomplete entry makes the whole selection unknown. The loop may already have stored
        // values from earlier entries, which is why the block after it resets everything.
        if (!entry.isComplete()) {
            incomplete = true;
            break;
        }
        std::array<float, ChannelCount> values{};
        values[RedChannel] = entry.red / 255.0f;
        values[GreenChannel] = entry.green / 255.0f;
        values[BlueChannel] = entry.blue / 255.0f;
        values[AlphaChannel] = entry.alpha / 255.0f;
        values[TemperatureChannel] = entry.level / 255.0f;
        rgbToHsvF(values[RedChannel], values[GreenChannel], values[BlueChannel], values[HueChannel],
                  values[SaturationChannel], values[IntensityChannel]);
        if (i == 0) {
            m_colour = entry;
            first = values;
            m_channels = values;
            continue;
        }
        // m_colour survives only if all entries are equal. Once reset it does not return to the
        // first colour, even if later entries match that one.
        if (!(entry == m_colour))
            m_colour = RGBData();
        // Channels are judged one by one. Entries with red 10 and 10 but green 20 and 30 keep red
        // at 10/255 and lose green, and hue, saturation and intensity are compared in the same
        // way.
        for (int c = 0; c < ChannelCount; ++c)
            if (values[c] != first[c])
                m_channels[c] = INDETERMINATE;
    }
    if (incomplete) {
        m_colour = RGBData();
        m_channels.fill(INDETERMINATE);
    }
    WidgetSet widgets = setForColour();
    if (!(m_options & ShowAlpha) && m_colour.isComplete()) {
        m_colour.alpha = 255;
        m_colour.componentMask |= RGBData::ALPHA_BIT;
    }
    if (m_colour.isComplete()) {
        m_overlay->clear();
    } else {
        // With no single colour to mark, the overlay shows the entries and the disc drops its own
        // mark. The disc leaves the set because it has been dealt with here.
        m_overlay->setColours(colours);
        m_hsPicker->clearSelection();
        widgets.erase(m_hsPicker);
    }
    refreshWidgets(widgets);
    // The preview shows what is selected, as the disc does, until the colour changes.
    if (!m_colour.isComplete())
        m_preview->setSelectionColours(colours);
}

// ---- models, options and views ----

void ColourPicker::setColourModel(ColourModel colourModel)
{
    if (colourModel == m_colourModel)
        return;
    // Stored first for two reasons: refreshChannel reads it to decide on the inversion, and the
    // trigger further down can lead back here through setMode, where the test above then ends the
    // recursion.
    m_colourModel = colourModel;
    const bool rgb = colourModel == RGB;
    WidgetSet widgets;
    for (Channel c : {RedChannel, GreenChannel, BlueChannel}) {
        // Changing the component and level of these controls is not an edit, so their signals are
        // held back until all three rows are done. The stored colour stays the same.
        m_rows[c].slider->blockSignals(true);
        m_rows[c].spinBox->blockSignals(true);
        widgets.insert(m_rows[c].slider);
        widgets.insert(m_rows[c].spinBox);
    }
    m_rows[RedChannel].label->setText(rgb ? tr("R", "Red abbreviation") : tr("C", "Cyan abbreviation"));
    m_rows[GreenChannel].label->setText(rgb ? tr("G", "Green abbreviation") : tr("M", "Magenta abbreviation"));
    m_rows[BlueChannel].label->setText(rgb ? tr("B", "Blue abbreviation") : tr("Y", "Yellow abbreviation"));
    m_rows[RedChannel].slider->setComponent(rgb ? ColourSlider::Red : ColourSlider::Cyan);
    m_rows[GreenChannel].slider->setComponent(rgb ? ColourSlider::Green : ColourSlider::Magenta);
    m_rows[BlueChannel].slider->setComponent(rgb ? ColourSlider::Blue : ColourSlider::Yellow);
    for (Channel c : {RedChannel, GreenChannel, BlueChannel})
        refreshChannel(c, widgets);
    for (Channel c : {RedChannel, GreenChannel, BlueChannel}) {
        m_rows[c].slider->blockSignals(false);
        m_rows[c].spinBox->blockSignals(false);
    }
    QAction* action = rgb ? m_rgbAction : m_cmyAction;
    // The button follows the model in any view, so its next click opens the sliders in the model
    // last used.
    m_slidersButton->setDefaultAction(action);
    // Moves the checked action and m_mode along when the model is set directly. From RGB sliders,
    // setting CMY triggers mode 2, whose own setColourModel call returns at once.
    if (m_view == SlidersView)
        action->trigger();
    emit colourModelChanged(m_colourModel);
}

// Label and spin box depend on the option alone, while the slider depends on the view too:
// horizontal with the sliders, vertical with the disc. It reads m_view, so update that first.
void ColourPicker::applyOptionVisibility()
{
    for (auto [channel, option] : {std::pair{AlphaChannel, ShowAlpha}, std::pair{TemperatureChannel, ShowTemperature}}) {
        const bool on = m_options & option;
        m_rows[channel].label->setVisible(on);
        m_rows[channel].spinBox->setVisible(on);
        m_rows[channel].slider->setVisible(on && m_view == SlidersView);
        verticalSliderFor(channel)->setVisible(on && m_view == PickerView);
    }
}

void ColourPicker::setOption(Option option, bool on)
{
    const int before = m_options;
    if (on)
        m_options |= option;
    else
        m_options &= ~option;
    if (before == m_options)
        return;
    applyOptionVisibility();
    if (!on) {
        // The option bit is already cleared, so this forces the fixed value into m_colour. The
        // channel then copies it; otherwise switching alpha off at 100 and on again would bring
        // 100 back on the next commit instead of 255.
        commitChannels();
        const Channel channel = option == ShowAlpha ? AlphaChannel : TemperatureChannel;
        m_channels[channel] = float(option == ShowAlpha ? m_colour.alpha : m_colour.level) / 255.0f;
        refreshWidgets(channelWidgets(channel));
    }
}

void ColourPicker::onModeActionTriggered(QAction* action)
{
    setMode(action->data().toInt());
}

void ColourPicker::setMode(int mode)
{
    // Ends the nested call that arrives when setColourModel triggers an action for the mode just
    // set, and ignores a click on the current mode.
    if (mode == m_mode)
        return;
    const View before = m_view;
    if (mode == 3) {
        if (!m_hasPalettes)
            return;
        m_mode = 3;
        m_editButton->show();
        m_saveButton->hide();
        m_stack->setCurrentWidget(m_library);
        m_view = PaletteView;
    } else {
        m_mode = mode;
        const bool disc = mode == 0;
        // Covers red to intensity and hides temperature and alpha for the moment;
        // applyOptionVisibility below shows those whose option is on. This relies on both coming
        // after IntensityChannel in the enum.
        for (int c = 0; c < ChannelCount; ++c)
            m_rows[c].slider->setVisible(!disc && c <= IntensityChannel);
        m_hsPicker->setVisible(disc);
        m_intensityVertical->setVisible(disc);
        m_view = disc ? PickerView : SlidersView;
        applyOptionVisibility();
        // m_mode and m_view must be set by now, because this may trigger the action and re-enter
        // setMode. colourModelChanged therefore goes out before viewChanged.
        if (!disc)
            setColourModel(mode == 1 ? RGB : CMY);
        // Unchecking reaches setPaletteEditEnabled through toggled, so the library leaves its edit
        // state together with the view.
        m_editAction->setChecked(false);
        m_editButton->hide();
        m_saveButton->setVisible(m_hasPalettes);
        m_stack->setCurrentWidget(m_slidersPage);
    }
    // Switching between RGB and CMY sliders changes the mode but not the view, so nothing is
    // emitted for it.
    if (m_view != before)
        emit viewChanged(m_view);
}

// Goes through the actions so that the checked button follows. The sliders open in the current
// colour model, and a request for palettes is ignored while there are none.
void ColourPicker::setView(View view)
{
    if (view == m_view)
        return;
    switch (view) {
    case PickerView: m_hsAction->trigger(); break;
    case SlidersView: (m_colourModel == RGB ? m_rgbAction : m_cmyAction)->trigger(); break;
    case PaletteView:
        if (m_hasPalettes)
            m_paletteAction->trigger();
        break;
    }
}

void ColourPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Makes up for palettes that vanished while the picker was hidden, when
    // updatePaletteAvailability leaves the view alone.
    if (!m_hasPalettes && m_view == PaletteView)
        m_hsAction->trigger();
}

void ColourPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A picker that is hidden while editing comes back with editing off.
    m_editAction->setChecked(false);
}

void ColourPicker::updatePaletteAvailability()
{
    m_hasPalettes = ColourPaletteModel::instance()->rowCount() > 0;
    m_palettesButton->setVisible(m_hasPalettes);
    // Saving is not offered in the palette view, in line with setMode, so a palette added there
    // must not bring the button back.
    m_saveButton->setVisible(m_hasPalettes && m_view != PaletteView);
    // m_hasPalettes is already up to date here, and setMode reads it for the save button. A hidden
    // picker waits for showEvent.
    if (isVisible() && !m_hasPalettes && m_view == PaletteView)
        m_hsAction->trigger();
}

void ColourPicker::saveColourToPalette()
{
    // The save action is disabled for an incomplete colour, but this method can also be reached
    // without it.
    if (!m_colour.isComplete())
        return;
    m_library->saveColour(m_colour);
    playSaveAnimation();
}

void ColourPicker::playSaveAnimation()
{
    // Label and animation are built on the first save and reused; both belong to the picker. The
    // label lets mouse events through, so it does not block the controls it flies over.
    if (!m_flyingLabel) {
        m_flyingLabel = new ColourLabel(this);
        m_flyingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_flyingAnimation = new QPropertyAnimation(m_flyingLabel, "geometry", this);
        m_flyingAnimation->setDuration(400);
        m_flyingAnimation->setEasingCurve(QEasingCurve::OutQuint);
        connect(m_flyingAnimation, &QPropertyAnimation::finished, m_flyingLabel, &QWidget::hide);
    }
    m_flyingLabel->setColour(m_colour);
    // A second save within the 400 ms restarts the flight from the preview. The label is shown
    // after the stop, so it is visible again whatever state the last run left it in.
    m_flyingAnimation->stop();
    // Geometry is relative to the label's parent, so both ends are mapped into the picker's
    // coordinates, and they are read on each run because the layout may have changed.
    m_flyingAnimation->setStartValue(QRect(m_preview->mapTo(this, QPoint(0, 0)), m_preview->size()));
    m_flyingAnimation->setEndValue(QRect(m_palettesButton->mapTo(this, QPoint(0, 0)), m_palettesButton->size()));
    m_flyingLabel->show();
    m_flyingLabel->raise();
    m_flyingAnimation->start();
}

void ColourPicker::setPaletteEditEnabled(bool on)
{
    m_library->setEditable(on);
}
