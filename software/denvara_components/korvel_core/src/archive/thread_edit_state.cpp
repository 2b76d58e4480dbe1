#include "archive/thread_edit_state.h"

#include <algorithm>

namespace Archive::detail {

namespace detail_thread_edit_state {

// A thread rarely works in more than one or two databases, so a short list beats a map.
std::vector<std::unique_ptr<DatabaseThreadState>>& states()
{
    thread_local std::vector<std::unique_ptr<DatabaseThreadState>> perThread;
    return perThread;
}

} // namespace detail_thread_edit_state

DatabaseThreadState* findThreadState(uint64_t databaseSerial)
{
    for (const auto& state : detail_thread_edit_state::states()) {
        if (state->databaseSerial == databaseSerial)
            return state.get();
    }
    return nullptr;
}

DatabaseThreadState& threadState(uint64_t databaseSerial)
{
    if (DatabaseThreadState* existing = findThreadState(databaseSerial))
        return *existing;
    auto created = std::make_unique<DatabaseThreadState>();
    created->databaseSerial = databaseSerial;
    auto& list = detail_thread_edit_state::states();
    list.push_back(std::move(created));
    return *list.back();
}

void releaseThreadStateIfIdle(uint64_t databaseSerial)
{
    auto& list = detail_thread_edit_state::states();
    const auto it = std::find_if(list.begin(), list.end(), [databaseSerial](const auto& state) {
        return state->databaseSerial == databaseSerial;
    });
    if (it != list.end() && (*it)->isIdle())
        list.erase(it);
}

void dropThreadState(uint64_t databaseSerial)
{
    auto& list = detail_thread_edit_state::states();
    std::erase_if(list, [databaseSerial](const auto& state) { return state->databaseSerial == databaseSerial; });
}

} // namespace Archive::detail
