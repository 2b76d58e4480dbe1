#pragma once

namespace Touch {

// The QML API a theme imports. Each returns false when any registration failed; calling
// them again (for another engine) registers again.

// Module "Touch" 1.0: the enumerations a theme reads, as "Touch.<value>"; not creatable.
bool registerQmlEnumerations();
// Module "VidezAzoz" 1.0: the 21 types a theme creates itself.
bool registerQmlTypes();

} // namespace Touch
