/*
 * Connects a colour button with the shared picker: a click opens it, and its callbacks come back
 * as colourChanged. setColour works the other way, with signals blocked.
 */
#include "widgets/colour_popover_handler.h"

#include <QSignalBlocker>

#include "korvel_widgets/colour/colour_button.h"
#include "widgets/colour_picker_widget.h"

ColourPopoverHandler::ColourPopoverHandler(QObject* parent) : QObject(parent), m_button(new ColourButton)
{
    connect(m_button.data(), &ColourButton::clicked, this, &ColourPopoverHandler::showPopover);
}

ColourPopoverHandler::~ColourPopoverHandler()
{
    delete m_button.data();
}

ColourButton* ColourPopoverHandler::button() const
{
    return m_button.data();
}

QRgb ColourPopoverHandler::colour() const
{
    return m_button ? rgbDataToArgb(m_button->colour()) : 0;
}

void ColourPopoverHandler::setColour(QRgb colour)
{
    if (!m_button)
        return;
    const RGBData data = rgbDataFromArgb(colour);
    {
        const QSignalBlocker blocker(m_button.data());
        m_button->setColour(data);
    }
    if (auto* picker = qobject_cast<ColourPickerWidget*>(m_popover.contentWidget())) {
        // Blocking also holds back the picker's callback, which would otherwise report this colour
        // as a user's choice.
        const QSignalBlocker blocker(picker);
        picker->setColour(data);
    }
}

void ColourPopoverHandler::showPopover()
{
    // The picker outlives its callers and may report after this handler has gone.
    const QPointer<ColourPopoverHandler> self(this);
    const auto report = [self](const RGBData& colour) {
        if (self)
            emit self->colourChanged(rgbDataToArgb(colour));
    };
    // A callback of its own replaces the default that recolours the button, so showing the new
    // colour there is left to setColour. Listeners hear the final colour once more on closing.
    m_popover = ColourPickerWidget::show(m_button.data(), m_edge, report, report, m_showColourTemperature, m_showAlpha);
}
