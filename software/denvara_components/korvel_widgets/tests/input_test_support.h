/*
 * Builds key and mouse events and hands them to the widget synchronously, so a test can check the
 * result on the next line.
 */
#pragma once

// Synthetic input for widget tests: events are sent straight to a widget, as the
// application would deliver them, without a window system in between.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace input_test {

// Sends a press and then a release, and returns whether the press was accepted; the release has no
// say in the result.
inline bool sendKey(QWidget* widget, int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    const bool accepted = QApplication::sendEvent(widget, &press) && press.isAccepted();
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
    return accepted;
}

// Types each character as a key press of its own.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // Letters map to Qt's codes by their distance from A, so both "b" and "B" give Key_A + 1.
        // This holds for A to Z; other characters use their own code, which matches Qt's for
        // digits and ASCII punctuation.
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        sendKey(widget, key, QString(c));
    }
}

inline bool sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports the buttons held after the event, so a release carries none.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                     : type == QEvent::MouseMove       ? Qt::MouseButtons(button)
                                                                       : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button == Qt::NoButton ? Qt::NoButton : button,
                      buttons, modifiers);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

inline void click(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, modifiers);
}

inline QColor pixelAt(QWidget* widget, int x, int y)
{
    // Renders the whole widget on each call. The coordinates are image pixels, which equal widget
    // coordinates at a device pixel ratio of 1.
    return widget->grab().toImage().pixelColor(x, y);
}

} // namespace input_test
