/*
 * Appends grid line positions to a layout, either at regular steps or from a header's sections.
 */
#include "views/view_layout.h"

#include "views/view_header.h"

namespace Scheduling {

namespace view_layout_detail {

void addSteps(std::vector<int>& lines, int count, int step)
{
    // With a step of 0 the loop would never reach count.
    if (step <= 0)
        step = 1;
    // Count 10 with step 4 gives 4 and 8; neither 0 nor count itself gets a line.
    for (int at = step; at < count; at += step)
        lines.push_back(at);
}

} // namespace view_layout_detail

void ViewLayout::addMajorRows(int count, int step)
{
    view_layout_detail::addSteps(majorRows, count, step);
}

void ViewLayout::addMajorColumns(int count, int step)
{
    view_layout_detail::addSteps(majorColumns, count, step);
}

// Adds to the lines already there, so a second call without clear() doubles them.
void ViewLayout::addHeaderLines(const ViewHeader& header)
{
    const bool top = header.orientation() == 1;
    for (const auto& section : header.sections()) {
        if (top)
            (section.minor ? minorColumns : majorColumns).push_back(section.position);
        else
            (section.minor ? minorRows : majorRows).push_back(section.position);
    }
}

} // namespace Scheduling
