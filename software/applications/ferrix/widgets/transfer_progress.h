#pragma once

#include <cstdint>
#include <utility>

class NodeKey;

// The progress of a project file sent to a controller, as (done, total) in KiB. Three of
// our own controller models show the transfer as the second half of a longer operation,
// so for them both counts are doubled and the transfer starts half way. totalBytes is what
// the session sends (the file, plus 16 when a digest follows it); atStart marks the report
// made before the first byte.
std::pair<int64_t, int64_t> transferProgressKiB(int64_t bytesSent, uint64_t totalBytes, const NodeKey& key,
                                                 bool atStart);
