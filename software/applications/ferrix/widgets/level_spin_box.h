#pragma once

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QSpinBox>

#include "widgets/schedule_values/refusing_spin_box.h"

// The number box of a live card's level (an intensity, a colour temperature, a colour
// channel). It hands its number on once it is confirmed (Return, Tab, a click elsewhere),
// not at each key: a box that followed the keys applied "3" and "30" on the way to "300",
// then refused the last key unseen and kept 30, a number the user never meant; "1.5" and
// "-5" went out as 15 and 5 the same way. Here text that reads as a number the box cannot
// take (past the top, below the bottom, with decimals) stands in the box as typed and is
// given up whole when it is confirmed: the box shows the number the card holds again, or
// none, and nothing changes, as for an emptied box, for a card has no room to say more
// under it. A box the card cleared (no value, or values that differ) confirms nothing while
// it is left blank (MixedValueBox), and a number typed there goes out even when it is the
// one the box held out of sight; a step of the arrows there starts from the end of the range
// it points away from rather than show a number nobody holds. An owner with room to say why
// is told when typed text is given up (true) and when typing starts again (false).
class LevelSpinBox : public RefusingBox<QSpinBox>
{
public:
    explicit LevelSpinBox(QWidget* parent = nullptr) : LevelSpinBox([](bool) {}, parent) {}
    LevelSpinBox(std::function<void(bool)> refused, QWidget* parent) : RefusingBox<QSpinBox>(std::move(refused), parent)
    {
        setKeyboardTracking(false);
    }

    void stepBy(int steps) override
    {
        if (!showsMixedValues()) {
            RefusingBox<QSpinBox>::stepBy(steps);
            return;
        }
        const int target = steps > 0 ? minimum() : maximum();
        setCleared(false);
        {
            const QSignalBlocker blocker(this);
            setValue(target == minimum() ? maximum() : minimum());
        }
        setValue(target);
        selectAll();
    }
};
