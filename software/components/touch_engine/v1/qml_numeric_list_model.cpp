#include "v1/qml_numeric_list_model.h"

#include <algorithm>
#include <limits>

namespace Touch::V1 {

QmlNumericListModel::QmlNumericListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void QmlNumericListModel::setStart(int start)
{
    if (start == m_start)
        return;
    const int oldEnd = m_end;
    beginResetModel();
    m_start = start;
    m_end = std::max(m_end, start);
    endResetModel();
    emit startChanged(m_start);
    if (m_end != oldEnd)
        emit endChanged(m_end);
}

void QmlNumericListModel::setEnd(int end)
{
    if (end == m_end)
        return;
    const int oldStart = m_start;
    beginResetModel();
    m_end = end;
    m_start = std::min(m_start, end);
    endResetModel();
    emit endChanged(m_end);
    if (m_start != oldStart)
        emit startChanged(m_start);
}

int QmlNumericListModel::rowCount(const QModelIndex&) const
{
    // The widest range has more numbers than a row count can hold: it shows as many as fit.
    const qint64 count = qint64(m_end) - qint64(m_start) + 1;
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

QVariant QmlNumericListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != MODEL_DATA_ROLE))
        return {};
    return QString::number(m_start + index.row());
}

QHash<int, QByteArray> QmlNumericListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(MODEL_DATA_ROLE, QByteArrayLiteral("modelData"));
    return names;
}

} // namespace Touch::V1
