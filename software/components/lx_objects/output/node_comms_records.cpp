#include "output/node_comms_records.h"

#include <tuple>

namespace NodeCommsDetail {

struct CommandDelay
{
    uint8_t kind;
    int32_t milliseconds;
};

// Commands that keep a node busy longer than the usual 30 ms.
constexpr CommandDelay kSlowCommands[] = {{7, 320}, {8, 220}, {9, 360}};
constexpr int32_t kUsualDelayMs = 30;

} // namespace NodeCommsDetail

bool nodeSettingEquals(const NodeSetting& a, const NodeSetting& b)
{
    return a.byteA == b.byteA && a.byteB == b.byteB && a.byteC == b.byteC && a.wordA == b.wordA
        && a.wordB == b.wordB;
}

bool pendingCommandKeyLess(const PendingCommandKey& a, const PendingCommandKey& b)
{
    return std::tie(a.value, a.first, a.second) < std::tie(b.value, b.first, b.second);
}

int32_t daliCommandDelay(uint8_t command)
{
    for (const NodeCommsDetail::CommandDelay& slow : NodeCommsDetail::kSlowCommands)
        if (slow.kind == command)
            return slow.milliseconds;
    return NodeCommsDetail::kUsualDelayMs;
}

int32_t queuedCommandDelayMs(const PendingCommand& command)
{
    return daliCommandDelay(command.kind);
}
