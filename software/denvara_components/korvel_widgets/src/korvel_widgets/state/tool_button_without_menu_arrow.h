#pragma once

#include <QToolButton>

// A tool button with a menu, painted without the menu indicator.
class ToolButtonWithoutMenuArrow : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
