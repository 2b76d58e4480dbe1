#pragma once

#include <QtGui/QPalette>
#include <QtWidgets/QLabel>

#include "appengine/style/zelvo_style.h"

// A label that says what is wrong: its text in the theme's negative colour, in every state
// of the window.
inline void useNegativeColour(QLabel* label)
{
    QPalette palette = label->palette();
    const QColor negative = ZelvoStyle::colour(ZelvoStyle::Negative);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, negative);
    label->setPalette(palette);
}
