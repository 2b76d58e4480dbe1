#include "widgets/time_grid.h"

#include <algorithm>
#include <cmath>

#include "korvel_widgets/painting/painting_utils.h"

double timeGridStep(double scale)
{
    // A zoom of nothing (or less) spans no time at all: without this the power of ten
    // below is taken of a division by zero.
    if (!(scale > 0.0))
        return 0.0;
    const double coarse = std::pow(10.0, std::ceil(std::log10(Korvel::dpiScaled(4) / scale)));
    const double step = std::max(10.0, coarse);
    const double width = scale * step;
    if (width >= Korvel::dpiScaled(16))
        return step / 4;
    if (width >= Korvel::dpiScaled(8))
        return step / 2;
    return step;
}

int64_t snapToTimeGrid(int64_t time, double scale)
{
    const double step = timeGridStep(scale);
    if (step == 0.0)
        return time;
    return int64_t(std::round(double(time) / step) * step);
}
