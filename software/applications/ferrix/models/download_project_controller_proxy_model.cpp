#include "models/download_project_controller_proxy_model.h"

#include <QtCore/QUuid>

DownloadProjectControllerProxyModel::DownloadProjectControllerProxyModel(NodeController* nodeController,
                                                                         QObject* parent)
    : DiscoveredDevicesFilterModel(nodeController, parent)
{
    setModels({7});
}

DownloadProjectControllerProxyModel::~DownloadProjectControllerProxyModel() = default;

Qt::ItemFlags DownloadProjectControllerProxyModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = DiscoveredDevicesFilterModel::flags(index);
    if (index.isValid() &&
        index.siblingAtColumn(DiscoveredDevicesModel::ProjectUuidColumn).data(Qt::EditRole).toUuid().isNull())
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}
