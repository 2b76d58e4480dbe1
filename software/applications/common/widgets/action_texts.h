#pragma once

#include <functional>

#include <QtCore/QString>

class QAction;
class QKeySequence;

// The rich tool tip of an action or card: the title in bold with the shortcut after it in
// brackets, and the description, when there is one, in a second row.
QString formatToolTipTable(const QString& title, const QKeySequence& shortcut, const QString& description);

// Sets the action's text (and its icon text too when the text ends with "...") and a tool
// tip built from the text, the action's current shortcut and the description.
void setActionTextAndToolTip(QAction* action, const QString& text, const QString& description);

// Enables the action, or disables it with a tool tip that says why it is off (whyNot under
// its title); enabling it again brings its own tool tip back. A text set meanwhile through
// setActionTextAndToolTip becomes the tool tip it comes back with, and the title the why
// is said under.
void setEnabledOrSayWhy(QAction* action, bool enabled, const QString& whyNot);

// For an action that code knowing nothing of the reason turns off (the framework's file
// actions): whenever it goes off its tool tip says why, whyNot being asked at that moment,
// and it is said at once when the action is off already.
void sayWhyWhenOff(QAction* action, std::function<QString()> whyNot);
// The reason of such an action may have changed while it stayed off: it is asked again.
void sayWhyAgain(QAction* action);
// The own tool tip of such an action was set directly (not through
// setActionTextAndToolTip), over the why if it was off: that tip is its own now, and the
// why is said again.
void ownToolTipWasSet(QAction* action);
