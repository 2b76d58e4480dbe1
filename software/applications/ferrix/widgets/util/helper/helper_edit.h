#pragma once

#include <functional>

class QString;

// Runs one change a helper stores itself, outside its undo stack (creating the object a
// page goes on to edit, writing what the user chose onto the stations). Nothing it
// throws goes further: a failure is reported as a failed command is, through the
// program's error hooks under the operation's text, an archive error with its details and
// anything else as unknown. Returns true when the change ran to its end, also when it
// returned early without storing anything.
bool runHelperEdit(const QString& operation, const std::function<void()>& change);
