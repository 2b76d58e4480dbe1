/*
 * Snaps a time to a round grid that gets finer as the view zooms in.
 */
#include "ru_dev/timeline/quantise_time.h"

#include <algorithm>
#include <cmath>

#include "korvel_widgets/painting/painting_utils.h"

std::chrono::milliseconds quantiseTime(std::chrono::milliseconds t, double pixelsPerMs)
{
    // The negated comparison also catches NaN, and such a scale leaves the time unchanged.
    if (!(pixelsPerMs > 0) || !std::isfinite(pixelsPerMs))
        return t;
    // With no display scaling and 0.1 pixels per ms, 4 pixels span 40 ms, so the grid starts at
    // 100 ms. That is 10 pixels, enough to halve it to 50 ms, and 130 ms becomes 150 ms.
    double grid = std::max(10.0, std::pow(10.0, std::ceil(std::log10(Korvel::dpiScaled(4) / pixelsPerMs))));
    if (grid * pixelsPerMs >= Korvel::dpiScaled(16))
        grid /= 4;
    else if (grid * pixelsPerMs >= Korvel::dpiScaled(8))
        grid /= 2;
    if (grid == 0)
        return t;
    return std::chrono::milliseconds(int64_t(std::round(double(t.count()) / grid) * grid));
}
