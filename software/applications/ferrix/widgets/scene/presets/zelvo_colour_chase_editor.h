#pragma once

#include "widgets/colour_chase_editor.h"

class ZelvoColourPickerWidget;

// The colour chase editor of the preset property editors: a step's button opens the
// shared colour picker below it, and the picker's changes become the step's colour.
class ZelvoColourChaseEditor : public ColourChaseEditor
{
    Q_OBJECT

public:
    explicit ZelvoColourChaseEditor(QWidget* parent = nullptr);

    ZelvoColourPickerWidget* colourPicker() const { return m_picker; }
    // Not owned; null opens nothing.
    void setColourPicker(ZelvoColourPickerWidget* picker) { m_picker = picker; }
    bool offersTemperature() const { return m_offersTemperature; }
    void setOffersTemperature(bool on) { m_offersTemperature = on; }

protected:
    PopoverPointer createColourPicker(uint step, ColourButton* button) override;
    void updateColourPicker(const PopoverPointer& popover, const RGBData& colour) override;

private:
    ZelvoColourPickerWidget* m_picker = nullptr;
    bool m_offersTemperature = true;
};
