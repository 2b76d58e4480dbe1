#pragma once

#include <QtCore/QAbstractListModel>

namespace Touch::V1 {

// The whole numbers start .. end as text rows (QML type "NumericListModel"), role
// "modelData". Writes keep start <= end by moving the other bound.
class QmlNumericListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int start READ start WRITE setStart NOTIFY startChanged)
    Q_PROPERTY(int end READ end WRITE setEnd NOTIFY endChanged)

public:
    static constexpr int MODEL_DATA_ROLE = 256;

    explicit QmlNumericListModel(QObject* parent = nullptr);

    int start() const { return m_start; }
    void setStart(int start);
    int end() const { return m_end; }
    void setEnd(int end);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void startChanged(int start);
    void endChanged(int end);

private:
    int m_start = 0;
    int m_end = 0;
};

} // namespace Touch::V1
