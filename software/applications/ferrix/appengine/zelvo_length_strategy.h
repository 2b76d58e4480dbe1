#pragma once

#include "core/length_units.h"

// The application's length-unit strategy: one is shared by every length editor, so that a
// change of the project's unit reaches them all. The unit starts as None, which shows
// lengths as centimetres with no decimals and no suffix; the framework's strategy already
// decides the unit, decimals and suffix as the application wants.
class ZelvoLengthStrategy : public Korvel::LengthStrategy
{
    Q_OBJECT

public:
    using Korvel::LengthStrategy::LengthStrategy;
};
