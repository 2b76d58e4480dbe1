#pragma once

class QRectF;

// How fitRect sizes a rectangle before centring it on the target.
enum FitRectMode : int {
    FitRectKeepSize = 0,   // also any mode not listed
    FitRectInside = 1,     // largest size inside the target with the same aspect ratio
    FitRectCover = 2,      // smallest size covering the target with the same aspect ratio
    FitRectStretch = 3,    // the target's own size
};

// Sizes `rect` as the mode says and centres it on `target`.
void fitRect(const QRectF& target, int mode, QRectF& rect);
