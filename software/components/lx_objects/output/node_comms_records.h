#pragma once

#include <cstdint>

// Records of the controller communications' per-node state and command queue.

// A setting that a node reports: three bytes, then two 16-bit fields. The node's stored
// copy is replaced, and the change announced, only when a new report differs.
struct NodeSetting
{
    uint8_t byteA = 0;
    uint8_t byteB = 0;
    uint8_t byteC = 0;
    uint16_t wordA = 0;
    uint16_t wordB = 0;
};

bool nodeSettingEquals(const NodeSetting& a, const NodeSetting& b);

// Orders the queue's pending commands.
struct PendingCommandKey
{
    int32_t value = 0;
    uint8_t first = 0;
    uint8_t second = 0;
};

// By value (signed), then the first byte, then the second.
bool pendingCommandKeyLess(const PendingCommandKey& a, const PendingCommandKey& b);

struct PendingCommand
{
    PendingCommandKey key;
    uint8_t kind = 0;
};

// How long a node needs after a DALI command, by its command byte: the colour commands
// 7, 8 and 9 take longer than the usual 30 ms.
int32_t daliCommandDelay(uint8_t command);

// How long a node needs after the command before it takes the next batch. The queue adds
// these up over one batch and waits that long before sending more to the same node.
int32_t queuedCommandDelayMs(const PendingCommand& command);
