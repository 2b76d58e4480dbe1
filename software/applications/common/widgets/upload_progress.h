#pragma once

#include <cstdint>
#include <utility>

class NodeKey;

// The progress of a file sent to a controller or device, as (progress, total) in KiB.
// Three of our own models (109, 110 and 114) show the transfer as the second half of a
// longer operation, so for them the total is doubled and the transfer starts half way.
// totalBytes is what the session sends (the file, plus 16 when a digest follows it);
// initial marks the report made before the first byte.
std::pair<int64_t, int64_t> uploadProgress(int64_t ackedBytes, uint64_t totalBytes, const NodeKey& key, bool initial);
