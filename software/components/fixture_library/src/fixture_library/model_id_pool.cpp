/*
 * Hands out model ids from a bit list that grows on demand. On an empty pool, taking 2 leaves 0
 * and 1 free, so ANY_ID then gives 0.
 */
#include "fixture_library/model_id_pool.h"

#include <algorithm>

int ModelIdPool::take(int id)
{
    if (id == ANY_ID) {
        const auto free = std::find(m_free.begin(), m_free.end(), true);
        id = free != m_free.end() ? int(free - m_free.begin()) : int(m_free.size());
    }
    if (id < 0 || id >= ID_LIMIT)
        return -1;
    if (size_t(id) >= m_free.size())
        m_free.resize(size_t(id) + 1, true);
    m_free[size_t(id)] = false;
    return id;
}
