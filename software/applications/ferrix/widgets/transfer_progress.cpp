/*
 * Turns byte counts into whole KiB by shifting, which rounds down, after the key's model has
 * decided between plain and doubled counts.
 */
#include "widgets/transfer_progress.h"

#include <variant>

#include "output/node_key.h"

namespace {

// The models whose transfer follows a first phase of the same length.
bool isDoublePhaseModel(const NodeKey& key)
{
    if (key.kind() != 0)
        return false;
    const uint8_t model = std::get<0>(key.type());
    return model == 0x6D || model == 0x6E || model == 0x72;
}

} // namespace

std::pair<int64_t, int64_t> transferProgressKiB(int64_t bytesSent, uint64_t totalBytes, const NodeKey& key,
                                                 bool atStart)
{
    if (isDoublePhaseModel(key)) {
        const int64_t total = int64_t(totalBytes >> 9);
        // With 1 MiB to send and 512 KiB sent this gives (1536, 2048); 0 bytes sent gives 1024,
        // except at the start, which gives 0.
        const int64_t done = (atStart && bytesSent == 0) ? 0 : int64_t((uint64_t(bytesSent) + totalBytes) >> 10);
        return {done, total};
    }
    return {bytesSent >> 10, int64_t(totalBytes >> 10)};
}
