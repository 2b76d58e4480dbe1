#pragma once

#include <QtCore/QString>

// A copy of the text with every line feed replaced by a space, for names that are shown
// on one line (object names, the project's name and author).
QString sanitiseObjectName(QString text);
