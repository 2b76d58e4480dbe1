#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QString>

class BrevanProcessorIntegrationModel;

// The processor table as one checkable list for the processor selection page: each row
// reads "Serial " and the serial, with a status line (the device type and address, or
// "Offline") and a check mark; at most one row is checked. The check survives a reset of
// the table when its serial is still there. GUI thread only.
class BrevanProcessorIntegrationProxyModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        SerialRole = Qt::UserRole + 1,
        ConfiguredRole,
        DeviceTypeRole,
        StatusRole,
    };

    explicit BrevanProcessorIntegrationProxyModel(BrevanProcessorIntegrationModel& source, QObject* parent = nullptr);
    ~BrevanProcessorIntegrationProxyModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    bool checkSerial(const QString& serial);
    QString checkedSerial() const;
    int checkedDeviceType() const;
    void clearCheck();

signals:
    void checkedProcessorChanged();

private:
    bool check(const QModelIndex& index);
    bool uncheck(const QModelIndex& index);
    QModelIndex sourceIndex(int row, int column = 0) const;
    void onSourceAboutToBeReset();
    void onSourceReset();
    void onSourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    QPersistentModelIndex m_checked;
    QString m_rememberedSerial;
    BrevanProcessorIntegrationModel& m_source;
};
