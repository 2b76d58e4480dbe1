#pragma once

#include <QtWidgets/QAbstractButton>

// The on/off switch: a pill-shaped track, green when on and red when off, with a round knob
// that sits at the right when on. A click toggles it (toggled and clicked are its signals).
class SwitchControl : public QAbstractButton
{
public:
    explicit SwitchControl(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int trackWidth = 60;
    int trackHeight = 30;
    int knobWidth = 39;
    int gripMargin = 8;
};
