#pragma once

#include <functional>

#include <QRgb>
#include <QWidget>

#include "core/rgb_data.h"
#include "korvel_widgets/popover/popover_widget.h"

class ColourButton;
class ColourPicker;
class ColourSwatchWidget;

// A colour as one ARGB number (alpha in the top byte) and back; the way back gives a
// complete colour with the neutral colour temperature.
QRgb rgbDataToArgb(const RGBData& colour);
RGBData rgbDataFromArgb(QRgb argb);

// The colour-button popover, one of the application's three colour pickers: the
// framework's ColourPicker over a row of recently used colours, one instance shared by
// every colour button that opens it through ColourPopoverHandler (the tag set colour of
// the tags helper), shown next to the button that asked for it. The scene editor's colour
// card shows a ColourPicker of its own; the preset editors' colour steps open
// ZelvoColourPickerWidget. Each show serves a new caller; the one served before loses its
// callbacks. Colours the user worked on enter the recent colours when the picker closes or
// moves on to another colour.
class ColourPickerWidget : public QWidget
{
    Q_OBJECT

public:
    using Callback = std::function<void(const RGBData&)>;

    ~ColourPickerWidget() override;

    // Opens the shared picker (made on first use) for the button. onChanged gets every
    // colour the user picks (empty: the button takes it); onClosed the final colour when
    // the picker closes with a complete colour.
    static PopoverPointer show(ColourButton* button, Qt::Edge edge, Callback onChanged, Callback onClosed,
                               bool showTemperature, bool showAlpha);
    // The shared picker; null before the first show.
    static ColourPickerWidget* sharedPicker();

    void setColour(const RGBData& colour);
    const RGBData& colour() const { return m_colour; }
    ColourPicker* picker() const { return m_picker; }
    ColourSwatchWidget* swatches() const { return m_swatches; }

signals:
    void colourChanged(RGBData colour);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ColourPickerWidget();
    void onPickerColourChanged(RGBData colour);
    void onSwatchSelected(RGBData colour);
    void reportChange();
    void remember();

    ColourPicker* m_picker;
    ColourSwatchWidget* m_swatches;
    RGBData m_colour;
    bool m_changed = false;
    Callback m_onChanged;
    Callback m_onClosed;
};
