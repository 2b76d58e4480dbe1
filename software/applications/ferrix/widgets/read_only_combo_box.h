#pragma once

#include <QtWidgets/QComboBox>

// Shows the current item the way a combo box does, without frame or arrow, and cannot be
// opened or changed by the user; the program changes it like any combo box. Wheel and hover
// events are left to the widgets behind it, so a scroll area still scrolls.
class ReadOnlyComboBox : public QComboBox
{
public:
    explicit ReadOnlyComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
