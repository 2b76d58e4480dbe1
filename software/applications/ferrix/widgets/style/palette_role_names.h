#pragma once

#include <map>

#include <QtCore/QString>
#include <QtGui/QPalette>

// The names under which the palette files address the standard QPalette colour roles,
// each the role's own name ("Window", "WindowText", ...). Built once; look-ups are exact
// and case-sensitive.
const std::map<QString, QPalette::ColorRole>& paletteRoleNames();
