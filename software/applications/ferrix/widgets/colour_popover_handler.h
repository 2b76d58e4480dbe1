#pragma once

#include <QObject>
#include <QPointer>
#include <QRgb>

#include "korvel_widgets/popover/popover_widget.h"

class ColourButton;

// Gives a form a colour button that opens the shared colour-button popover
// (ColourPickerWidget). The form places the button in its layout; the handler deletes it
// when it goes, if nothing did before. Colours travel as ARGB numbers.
class ColourPopoverHandler : public QObject
{
    Q_OBJECT

public:
    explicit ColourPopoverHandler(QObject* parent = nullptr);
    ~ColourPopoverHandler() override;

    ColourButton* button() const;
    // The button's colour; 0 once the button is gone.
    QRgb colour() const;
    // Shows the colour on the button, and in the picker when it is open for this handler,
    // without announcing it.
    void setColour(QRgb colour);

    void setEdge(Qt::Edge edge) { m_edge = edge; }
    void setShowAlpha(bool show) { m_showAlpha = show; }
    void setShowColourTemperature(bool show) { m_showColourTemperature = show; }

public slots:
    void showPopover();

signals:
    void colourChanged(QRgb colour);

private:
    Qt::Edge m_edge = Qt::BottomEdge;
    bool m_showAlpha = false;
    bool m_showColourTemperature = false;
    QPointer<ColourButton> m_button;
    PopoverPointer m_popover;
};
