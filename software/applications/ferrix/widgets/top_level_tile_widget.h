#pragma once

#include <QtWidgets/QWidget>

// The rounded tile on which the main window's top-level panes sit, in the Window colour.
class TopLevelTileWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
