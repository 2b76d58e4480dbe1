#pragma once

namespace Korvel {

// Dots per inch of the primary screen, rounded; 96 when the application asks for 96 dpi
// or has no screen.
int logicalDpi();

// A length designed at 96 dpi, in pixels of the primary screen. The factor is taken once,
// on the first call, and kept for the life of the process.
double dpiScaled(double length);

} // namespace Korvel
