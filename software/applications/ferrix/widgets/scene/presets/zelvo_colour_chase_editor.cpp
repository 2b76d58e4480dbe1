/*
 * Opens the shared picker in a popover at a step's button and hands picked colours to that step,
 * while updateColourPicker carries colours back into an open picker.
 */
#include "widgets/scene/presets/zelvo_colour_chase_editor.h"

#include <QtCore/QPointer>

#include "korvel_widgets/colour/colour_button.h"
#include "widgets/scene/cards/zelvo_colour_picker_widget.h"

ZelvoColourChaseEditor::ZelvoColourChaseEditor(QWidget* parent) : ColourChaseEditor(parent) {}

PopoverPointer ZelvoColourChaseEditor::createColourPicker(uint step, ColourButton* button)
{
    PopoverPointer popover;
    if (!m_picker || !button)
        return popover;
    // The picker is not owned and may outlive this editor; its callback then finds a null pointer
    // and does nothing.
    QPointer<ZelvoColourChaseEditor> self(this);
    m_picker->showPopover(
        popover, *button, Qt::BottomEdge,
        [self, step](const RGBData& colour) {
            if (self)
                self->setStepColour(step, colour);
        },
        nullptr, m_offersTemperature);
    return popover;
}

void ZelvoColourChaseEditor::updateColourPicker(const PopoverPointer& popover, const RGBData& colour)
{
    auto* picker = qobject_cast<ZelvoColourPickerWidget*>(popover.contentWidget());
    if (!picker)
        return;
    // Selected step colours make it a common colour.
    if (stepSelectionColours(pickerStep()).empty())
        picker->setColour(colour);
    else
        picker->setCommonColour(colour);
}
