#pragma once

// The colour picker in a dialog with OK and Cancel and the strip of recent colours.

#include <vector>

#include <QDialog>

#include "core/rgb_data.h"

class ColourPicker;

class ColourPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ColourPickerDialog(QWidget* parent = nullptr);

    ColourPicker* picker() const { return m_picker; }
    const RGBData& colour() const { return m_colour; }

public slots:
    void setColour(RGBData colour);
    void setColours(std::vector<RGBData> colours);
    void onColourChanged(RGBData colour);
    void onSwatchColourSelected(RGBData colour);
    void accept() override;

signals:
    void colourChanged(RGBData colour);

private:
    ColourPicker* m_picker = nullptr;
    RGBData m_colour;
};
