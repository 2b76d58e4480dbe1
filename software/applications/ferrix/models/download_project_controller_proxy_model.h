#pragma once

#include "models/discovered_devices_model.h"

// The VGK controllers a project can be downloaded from: every discovered VGK is listed,
// but only those that run a project (a project UUID) are enabled.
class DownloadProjectControllerProxyModel : public DiscoveredDevicesFilterModel
{
    Q_OBJECT

public:
    DownloadProjectControllerProxyModel(NodeController* nodeController, QObject* parent);
    ~DownloadProjectControllerProxyModel() override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
};
