#pragma once

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QVariant>

#include "stream/bitvector.h"

namespace Touch::V1 {

// Marks rows of any list selected (QML type "MultiSelectionModel"): the role "isSelected"
// tells whether the row's id (its role 256) is in the selection set. The set's length is
// given by writing selectionStatus; setSelected never grows it.
class QmlMultiSelectionModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QVariant selectionStatus READ selectionStatus WRITE setSelectionStatus NOTIFY selectionStatusChanged)

public:
    static constexpr int IS_SELECTED_ROLE = 356;

    explicit QmlMultiSelectionModel(QObject* parent = nullptr);

    QVariant selectionStatus() const { return QVariant::fromValue(m_selection); }
    // Ignores a value that is no set; otherwise replaces the set in one reset and
    // announces it, even when the bits are the same.
    void setSelectionStatus(const QVariant& selection);
    Q_INVOKABLE void setSelected(int id, bool status);

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void selectionStatusChanged();

private:
    bitvector m_selection;
};

} // namespace Touch::V1
