#pragma once

#include <chrono>

// Rounds a time to a grid that follows the zoom: the grid is the smallest power of ten
// milliseconds (at least 10) that spans 4 scaled pixels, quartered when a quarter still
// spans 4 pixels, else halved when a half does. Rounds half away from zero.
std::chrono::milliseconds quantiseTime(std::chrono::milliseconds t, double pixelsPerMs);
