#pragma once

#include <QtWidgets/QFrame>

#include "korvel_widgets/widgets/proxy_widget.h"

// A thin separating line, 2 pixels at 96 dpi, stretching along its orientation.
class LineWidget : public ProxyWidget<QFrame>
{
public:
    explicit LineWidget(QWidget* parent = nullptr);
    explicit LineWidget(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The frame's own hint is 3 pixels thick whatever its line width; the line keeps to 2.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool m_vertical;
};
