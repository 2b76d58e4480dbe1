#include "widgets/upload_progress.h"

#include <variant>

#include "output/node_key.h"

namespace upload_progress_detail {

// The models whose transfer follows a first phase of the same length.
bool isDoublePhaseModel(const NodeKey& key)
{
    if (key.kind() != NodeKey::OWN_MODEL_KIND)
        return false;
    const uint8_t model = std::get<0>(key.type());
    return model == 0x6D || model == 0x6E || model == 0x72;
}

} // namespace upload_progress_detail

std::pair<int64_t, int64_t> uploadProgress(int64_t ackedBytes, uint64_t totalBytes, const NodeKey& key, bool initial)
{
    if (upload_progress_detail::isDoublePhaseModel(key)) {
        const int64_t total = int64_t(totalBytes >> 9);
        const int64_t done = (initial && ackedBytes == 0) ? 0 : int64_t((uint64_t(ackedBytes) + totalBytes) >> 10);
        return {done, total};
    }
    return {ackedBytes >> 10, int64_t(totalBytes >> 10)};
}
