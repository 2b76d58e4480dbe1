#pragma once

#include <functional>
#include <utility>

#include "korvel_widgets/commands/archive_command.h"

namespace command_test {

// An undo step whose apply and revert are the operations under test, run by the command
// runner in edit contexts of its own, as the application's commands run them.
class StepCommand : public ArchiveCommand
{
public:
    StepCommand(std::function<void()> forward, std::function<void()> backward)
        : ArchiveCommand(QStringLiteral("Step")), m_forward(std::move(forward)), m_backward(std::move(backward))
    {
    }
    void apply() override { m_forward(); }
    void revert() override { m_backward(); }

private:
    std::function<void()> m_forward;
    std::function<void()> m_backward;
};

} // namespace command_test
