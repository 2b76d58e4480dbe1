#include "korvel_widgets/commands/stackable_command.h"

bool StackableCommand::prepare()
{
    return true;
}

void StackableCommand::reportRunOutcome(bool stored)
{
    if (m_runOutcome) {
        *m_runOutcome = stored;
        m_runOutcome = nullptr;
    }
}
