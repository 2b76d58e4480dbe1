#pragma once

#include <QtCore/QPoint>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "views/view_geometry.h"

// Pointer input as a user gives it to a schedule-style view, for the tests of its mouse
// handling.
namespace pointer_input {

// The pointer moved over the widget without a button, as before every press.
inline void hover(QWidget* widget, const QPoint& point)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A drag with the left button from one point to another, in steps. Hovered twice first: the
// view finds the item under the pointer, then the edge of it.
inline void drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    hover(widget, from);
    hover(widget, from);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(widget, from + (to - from) * i / 8);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

// The click clock of a schedule-style view's mouse handling, moved only by the test: a
// test lets the double-click interval pass at once instead of waiting for it.
class ManualClickClock
{
public:
    static qint64 read() { return s_reading; }
    // Further than the double-click interval, so that the next press starts a new series.
    static void passDoubleClickInterval()
    {
        s_reading += (qint64(QApplication::doubleClickInterval()) + 1) * Scheduling::ClickCounter::kTicksPerMillisecond;
    }

private:
    static inline qint64 s_reading = 0;
};

} // namespace pointer_input
