#pragma once

#include <QString>

// A refusal in a command's prepare() that the user must be told about: a modal message
// box over the active window with the (translated) text and, when given, the informative
// text. Always false, so that prepare() can return it.
bool refuseWithMessage(const QString& text, const QString& informativeText = QString());

// The same box with a window title (the command's own title, as the user knows the edit).
bool refuseWithTitledMessage(const QString& title, const QString& text, const QString& informativeText = QString());
