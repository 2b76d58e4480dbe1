#pragma once

#include <QtCore/QAbstractListModel>

class StationLibrary;
struct StationModel;

// The station models of the library as a one-column list in load order, for the station
// library view from which models are dragged onto the plan. Holds nothing of its own.
class StationLibraryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The model's key (a QUuid), in any column.
    static constexpr int KEY_ROLE = Qt::UserRole + 1;

    // The library is not owned and outlives the model.
    explicit StationLibraryModel(StationLibrary* library, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What the model is, for the tool tip of its row.
    static QString toolTip(const StationModel& model);

private:
    StationLibrary* m_library;
};
