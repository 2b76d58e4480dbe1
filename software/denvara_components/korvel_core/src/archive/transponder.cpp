/*
 * Tells an active DestructionWatch that its transponder is gone; notify ignores signals by
 * default.
 */
#include "archive/transponder.h"

namespace Archive {

Transponder::Signal::~Signal() = default;

Transponder::~Transponder()
{
    if (m_destroyedFlag)
        *m_destroyedFlag = true;
}

void Transponder::notify(const Signal&)
{
}

} // namespace Archive
