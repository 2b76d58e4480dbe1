#pragma once

#include <cstdint>
#include <functional>

#include <boost/dynamic_bitset.hpp>

class QAbstractItemModel;
class QModelIndex;

namespace Korvel {

// Removes a set of rows as few blocks: calls `removeBlock` once per run of consecutive
// set rows, ascending, with the run's first and last row lowered by the rows removed by
// the earlier calls, so each block can be removed at once from a model that closes up.
void removeModelRows(const boost::dynamic_bitset<>& rows, const std::function<void(uint32_t, uint32_t)>& removeBlock);

} // namespace Korvel

// Mixin of models that announce row changes from outside their own code.
class ModelHelper
{
public:
    virtual void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) = 0;

    // Announces a change of one role on every row: one dataChanged from row 0 to the last
    // row of column 0 with that role; nothing for a model without rows.
    static void emitDataChangedForRole(QAbstractItemModel* model, int role);

protected:
    ~ModelHelper() = default;

    // One emitDataChanged per run of consecutive set rows; a column of -1 stands for
    // the first or the last column of the model.
    void emitBatchedDataChanged(const QAbstractItemModel* model, const boost::dynamic_bitset<>& rows, int firstColumn,
                                int lastColumn);
};
