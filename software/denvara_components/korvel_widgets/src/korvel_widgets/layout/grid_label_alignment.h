#pragma once

#include <QtCore/QList>

class QGridLayout;

// Lines up the caption columns of grids stacked one above the other (a page's own grid and
// the grid of a panel embedded in it), so that their editors start at one x: column 0 of
// every grid gets one minimum width, the largest of minimum and, per grid, the minimum
// width of its first column-0 item that does not span into column 1. Null grids are
// skipped. Returns the width given.
int alignGridLabelColumns(const QList<QGridLayout*>& grids, int minimum = 0);
