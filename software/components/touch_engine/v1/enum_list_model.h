#pragma once

#include <functional>

#include <QtCore/QAbstractListModel>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Touch::V1 {

// A fixed pick list of a contiguous range of an enumeration: row r stands for the value
// first + r, shown by the name function's text (made on every read, so a change of
// language or locale shows at once) and handed out as the enumeration by role 256.
template <typename E>
class EnumListModel : public QAbstractListModel
{
public:
    static constexpr int ValueRole = Qt::UserRole;

    EnumListModel(int first, int count, std::function<QString(E)> name, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_first(first), m_count(count), m_name(std::move(name))
    {
    }

    int first() const { return m_first; }
    int count() const { return m_count; }

    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_count; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const E value = E(m_first + index.row());
        if (role == Qt::DisplayRole)
            return m_name(value);
        if (role == ValueRole)
            return QVariant::fromValue(value);
        return {};
    }

private:
    int m_first;
    int m_count;
    std::function<QString(E)> m_name;
};

// The list as QML reads it: the value role is called "value".
template <typename E>
class QmlEnumListModel : public EnumListModel<E>
{
public:
    using EnumListModel<E>::EnumListModel;

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
        names.insert(EnumListModel<E>::ValueRole, QByteArrayLiteral("value"));
        return names;
    }
};

} // namespace Touch::V1
