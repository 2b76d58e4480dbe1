#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include <QtCore/QSize>
#include <QtGui/QIcon>

#include "widgets/style/abstract_zelvo_item_delegate.h"

class NodeKey;

// The tiles of the network view: a picture of the controller or device model, its model
// name and number, and whether it is online. Rows give the node key (role 260), the brand
// handed to the model-name lookup (261), the single online device's name (262), the number
// of devices online (263), the space colour (264), the device number (267) and whether the
// row is the current station (268).
class DeviceItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    enum Role
    {
        NodeKeyRole = 260,
        BrandRole = 261,
        OnlineDeviceNameRole = 262,
        OnlineCountRole = 263,
        SpaceColourRole = 264,
        DeviceNumberRole = 267,
        CurrentStationRole = 268,
        // The controller is found and asks for a log-in (NetworkModel::LoginNeededRole).
        LoginNeededRole = 269,
    };

    explicit DeviceItemDelegate(QObject* parent = nullptr);

    void loadDeviceImages();
    // The picture of the node's model as the tiles draw it, in the current theme; null for
    // a model without one. Also for the lists that name the same nodes (Change controller).
    static QIcon devicePicture(const NodeKey& key);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    int defaultWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The tile's subtitle: the model name (with the device number where it has one) and, on
    // a new line, the online state in brackets.
    static QString deviceText(const QModelIndex& index);
    static QString deviceStatus(const NodeKey& key, const QModelIndex& index);

private:
    std::map<uint8_t, std::pair<QIcon, QSize>> m_deviceImages;
};
