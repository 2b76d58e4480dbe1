#pragma once

// Companions of the colour picker: the channel spin box, the colour preview label and
// the overlay that marks several colours on the hue-saturation disc.

#include <vector>

#include <QFrame>
#include <QSpinBox>

#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/colour/hs_picker.h"
#include "korvel_widgets/input/mixed_value_box.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "core/rgb_data.h"

// A spin box for one channel: 0 to 359 wrapping for the hue, 0 to 255 otherwise. Steps
// report at once; typed digits report when editing finishes; a blank box left blank
// reports nothing. A blank box (the shown colours disagree) shows a dash. A number past the
// range stands as typed and is given up whole when confirmed, and a tip at the box says what
// the channel keeps, as for a box emptied: the box keeps the number before the typing, or
// stays blank (MixedValueBox), rather than send the digits it had kept.
class ColourSpinBox : public MixedValueBox<QSpinBox>
{
    Q_OBJECT
public:
    ColourSpinBox(ColourSlider::Component component, QWidget* parent = nullptr);

    ColourSlider::Component component() const { return m_component; }
    int lastValue() const { return m_lastValue; }
    // Shows a value without reporting it.
    void showValue(int value);
    void stepBy(int steps) override;
    void fixup(QString& input) const override;
    // What the tip says when typed text was given up.
    QString refusedText() const;

public slots:
    void clear() override;
    void emitColour();

signals:
    void colourChanged(ColourSlider::Component component, int value);

protected:
    void refused() override;

private:
    ColourSlider::Component m_component;
    int m_lastValue = -1;
    // What the last refusal said, until the box is typed in again.
    QString m_refusal;
};

// A framed preview of a colour; a click on a complete colour reports it. While it shows
// several differing colours (a selection), it paints each of them side by side.
class ColourLabel : public QFrame
{
    Q_OBJECT
public:
    explicit ColourLabel(QWidget* parent = nullptr);

    const RGBData& colour() const { return m_colour; }
    // Also forgets the colours of a selection.
    void setColour(const RGBData& colour);
    const std::vector<RGBData>& selectionColours() const { return m_selection; }
    // The differing colours of a selection, shown while the colour is not complete.
    void setSelectionColours(const std::vector<RGBData>& colours);

signals:
    void clicked(RGBData colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RGBData m_colour;
    std::vector<RGBData> m_selection;
    CheckerboardBrush m_checkerboard;
};

// Marks each of a set of colours with a small circle where it lies on the disc.
class MultipleHSOverlay : public HSPickerOverlay
{
    Q_OBJECT
public:
    using HSPickerOverlay::HSPickerOverlay;

    const std::vector<RGBData>& colours() const { return m_colours; }
    void setColours(std::vector<RGBData> colours);
    void clear();
    void paint(QPainter& painter, const HSPicker& picker) override;

private:
    std::vector<RGBData> m_colours;
};
