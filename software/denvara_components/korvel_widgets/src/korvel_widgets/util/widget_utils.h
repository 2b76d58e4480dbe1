#pragma once

// Stateless helpers shared by windows and actions: keeping window rectangles on the
// screens that exist, loading shipped fonts, tool tips that show a shortcut and the mark
// that an editor shows no single value.

#include <QKeySequence>
#include <QRect>
#include <QString>

class QAction;
class QLineEdit;
class QScreen;
class QWidget;

// Shrinks the rectangle to the available geometry of the widget's screen (the primary
// screen without a widget) and centres it there.
void fitRectToScreen(QRect& rect, QWidget* widget);
// Leaves a rectangle that meets some screen alone; one that meets none is centred on
// the primary screen with its size kept.
void ensureRectOnScreen(QRect& rect);
// Fits the rectangle into the available geometry of the screen it overlaps most (the
// primary screen when it overlaps none): shrunk to that area where larger, then moved just
// as far as brings it whole inside, so that a window kept from a larger screen shows all
// of itself on a smaller one.
void fitRectIntoScreen(QRect& rect);
// The screen whose available geometry the rectangle overlaps most; the primary screen
// when it overlaps none (null without screens).
QScreen* screenMostUnder(const QRect& rect);
// Adds a font file to the application's fonts; a missing or unreadable file is skipped.
void loadApplicationFont(const QString& filePath);
// Gives the action the tool tip "text   shortcut" (the action's own shortcut, else the
// fallback); without any shortcut a non-empty text becomes the tool tip as it is.
void setToolTipWithShortcut(QAction* action, const QKeySequence& fallback, const QString& text);
// Gives an editor's line edit a dash as placeholder: an editor left empty because the
// selected objects differ (mixed values) then says so instead of looking unfilled.
void showMixedValuesMark(QLineEdit* edit);
