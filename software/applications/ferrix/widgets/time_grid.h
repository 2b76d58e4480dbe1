#pragma once

#include <cstdint>

// The grid that timeline drags and resizes snap to. Its step follows the zoom: the
// smallest power of ten (at least 10 ms) that spans 4 device-independent pixels, split
// into halves or quarters while those are still 8 or 16 pixels apart on screen. The scale
// is in device pixels per millisecond; a scale of 0 or less has no grid (step 0).
double timeGridStep(double scale);

// The time rounded to the nearest grid line (halves away from zero); unchanged where the
// scale gives no grid.
int64_t snapToTimeGrid(int64_t time, double scale);
