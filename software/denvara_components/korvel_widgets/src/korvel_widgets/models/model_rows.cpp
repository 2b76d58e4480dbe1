/*
 * Turns a set of rows, held as bits, into as few contiguous operations as possible, for removing
 * rows or for announcing changed ones. Both uses walk the same run finder; removal lowers the row
 * numbers as it goes, while announcements keep them, since no row moves.
 */
#include "korvel_widgets/models/model_rows.h"

#include <QAbstractItemModel>

namespace {

// Calls `run` (first, last) for every maximal run of consecutive set bits, ascending.
void forEachRowRun(const boost::dynamic_bitset<>& rows, const std::function<void(size_t, size_t)>& run)
{
    size_t first = rows.find_first();
    while (first != boost::dynamic_bitset<>::npos) {
        size_t last = first;
        // The size is tested first because test() needs a position inside the bitset.
        while (last + 1 < rows.size() && rows.test(last + 1))
            ++last;
        run(first, last);
        first = rows.find_next(last);
    }
}

} // namespace

void Korvel::removeModelRows(const boost::dynamic_bitset<>& rows,
                             const std::function<void(uint32_t, uint32_t)>& removeBlock)
{
    // With rows 1, 2 and 5 set, the calls are (1, 2) and then (3, 3), as two rows are gone by
    // then. This relies on the runs arriving in ascending order.
    size_t removed = 0;
    forEachRowRun(rows, [&](size_t first, size_t last) {
        removeBlock(uint32_t(first - removed), uint32_t(last - removed));
        removed += last - first + 1;
    });
}

void ModelHelper::emitDataChangedForRole(QAbstractItemModel* model, int role)
{
    const int rows = model->rowCount(QModelIndex());
    if (rows <= 0)
        return;
    emit model->dataChanged(model->index(0, 0, QModelIndex()), model->index(rows - 1, 0, QModelIndex()), {role});
}

void ModelHelper::emitBatchedDataChanged(const QAbstractItemModel* model, const boost::dynamic_bitset<>& rows,
                                         int firstColumn, int lastColumn)
{
    // An empty set returns before the model is asked for its columns.
    if (rows.none())
        return;
    if (firstColumn == -1)
        firstColumn = 0;
    if (lastColumn == -1)
        lastColumn = model->columnCount(QModelIndex()) - 1;
    forEachRowRun(rows, [&](size_t first, size_t last) {
        emitDataChanged(model->index(int(first), firstColumn, QModelIndex()),
                        model->index(int(last), lastColumn, QModelIndex()));
    });
}
