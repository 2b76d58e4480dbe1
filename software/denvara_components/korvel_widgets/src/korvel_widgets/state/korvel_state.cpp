/*
 * Names a state through its Qt object name, with exclusive child states unless another mode is
 * given.
 */
#include "korvel_widgets/state/korvel_state.h"

KorvelState::KorvelState(const QString& name, QState* parent) : KorvelState(name, QState::ExclusiveStates, parent) {}

KorvelState::KorvelState(const QString& name, QState::ChildMode childMode, QState* parent) : QState(childMode, parent)
{
    setObjectName(name);
}

KorvelState::~KorvelState() = default;
