#pragma once

#include <QtWidgets/QLabel>

// A label turned on its side: direction 0 runs the text from top to bottom, 1 from bottom
// to top.
class VerticalLabel : public QLabel
{
public:
    enum Direction
    {
        TopToBottom = 0,
        BottomToTop = 1,
    };

    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int direction = TopToBottom;

protected:
    void paintEvent(QPaintEvent* event) override;
};
