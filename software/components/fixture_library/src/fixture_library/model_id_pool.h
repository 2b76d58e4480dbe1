#pragma once

#include <vector>

// The 10-bit model ids handed to custom fixtures and aliases while a project is open.
// Bit n set means id n is free; the set grows as ids are asked for.
class ModelIdPool
{
public:
    // Stands for "any free id".
    static constexpr int ANY_ID = 1023;
    // Ids 0 to 1022 fit the key's model field; all ones means no model.
    static constexpr int ID_LIMIT = 1023;

    // Takes the given id, or with ANY_ID the lowest free one (growing the pool when none
    // is free). -1 when no id below ID_LIMIT is left.
    int take(int id);
    void clear() { m_free.clear(); }
    int bitCount() const { return int(m_free.size()); }

private:
    std::vector<bool> m_free;
};
