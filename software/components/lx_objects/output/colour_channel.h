#pragma once

#include <QtCore/QString>

// The place of a colour component among the emitter colours, by which the components of
// a fixture type are ordered.
struct ColourChannel
{
    static constexpr int RED = 0;
    static constexpr int GREEN = 1;
    static constexpr int BLUE = 2;
    static constexpr int AMBER = 3;
    static constexpr int WHITE = 4;
    static constexpr int OTHER = 5;

    // Sets the index from the component's name, compared without regard to case; any
    // name but red, green, blue, amber and white gives OTHER.
    void fromName(const QString& name);

    int index = OTHER;
};
