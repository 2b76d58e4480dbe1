#pragma once

#include <QtCore/QPoint>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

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

} // namespace pointer_input
