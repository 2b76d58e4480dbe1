#include "ru_dev/commands/merge_ids.h"

#include <atomic>

namespace CommandIds {

int drawMergeId()
{
    // Commands live on the GUI thread; the atomic only keeps a stray caller harmless.
    static std::atomic<int> counter{0};
    return counter.fetch_add(1);
}

} // namespace CommandIds
