/*
 * Turns a network node's model roles into a tile: picture, subtitle, space colour and an outline
 * for the current station. The pictures are read into a map keyed by model byte, and
 * updateStyleOption looks each row up there. The subtitle is put together by deviceText, which
 * asks deviceStatus for the part in brackets. Both are static and work from the index alone, so a
 * role the model leaves out reads as zero, false or empty; without an online count, a node is
 * offline.
 */
#include "widgets/style/device_item_delegate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QModelIndex>

#include "device_types/device_model.h"
#include "output/node_key.h"
#include "output/remote_device.h"

namespace device_item_detail {

// Own models by their model byte; another maker's devices share the one entry of NO_MODEL.
uint8_t imageCode(const NodeKey& key)
{
    return key.ownModelCode();
}

bool isOwnKind(const NodeKey& key)
{
    return key.isOwnModel();
}

} // namespace device_item_detail

using device_item_detail::imageCode;
using device_item_detail::isOwnKind;

DeviceItemDelegate::DeviceItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.kind = CardStyle::Tile;
    card.flags = CardStyle::Decoration | CardStyle::DetailedText;
    loadDeviceImages();
}

namespace device_item_detail {

// The pictures of the models, by model byte.
constexpr std::pair<uint8_t, const char*> DEVICE_IMAGES[] = {
    {7, "ovnr:/images/vgk.png"},    {111, "ovnr:/images/vgw5.png"},  {112, "ovnr:/images/vgw8.png"},
    {113, "ovnr:/images/vgwa.png"}, {115, "ovnr:/images/kuvd4.png"}, {114, "ovnr:/images/kuvg4.png"},
};

} // namespace device_item_detail

// Builds a new icon on each call instead of using the tiles' map, so it needs no delegate and no
// reload.
QIcon DeviceItemDelegate::devicePicture(const NodeKey& key)
{
    const uint8_t code = imageCode(key);
    for (const auto& [model, path] : device_item_detail::DEVICE_IMAGES) {
        if (model == code)
            return QIcon(QString::fromLatin1(path));
    }
    return QIcon();
}

void DeviceItemDelegate::loadDeviceImages()
{
    // emplace leaves an existing key alone, so without clearing first a reload would keep the old
    // pictures.
    m_deviceImages.clear();
    for (const auto& [code, path] : device_item_detail::DEVICE_IMAGES) {
        const QIcon icon(QString::fromLatin1(path));
        const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
        QSize smallest;
        for (const QSize& size : sizes) {
            // Picks the smallest by area, the first one on a tie. An icon that reports no sizes
            // leaves the size invalid.
            if (!smallest.isValid() || size.width() * size.height() < smallest.width() * smallest.height())
                smallest = size;
        }
        m_deviceImages.emplace(code, std::make_pair(icon, smallest));
    }
}

int DeviceItemDelegate::defaultWidth(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return 200;
}

void DeviceItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    const NodeKey key = index.data(NodeKeyRole).value<NodeKey>();
    const auto image = m_deviceImages.find(imageCode(key));
    // A model without a picture leaves the card's icon and icon size as they were.
    if (image != m_deviceImages.end()) {
        row.icon = image->second.first;
        row.iconSize = image->second.second;
    }
    row.subtitle = deviceText(index);
    const QColor spaceColour = index.data(SpaceColourRole).value<QColor>();
    if (spaceColour.isValid()) {
        row.leftBrush = spaceColour;
        row.flags |= CardStyle::LeftColourTag;
    }
    if (index.data(CurrentStationRole).toBool())
        row.outlineColour = ZelvoStyle::colour(ZelvoStyle::Positive);
}

QString DeviceItemDelegate::deviceText(const QModelIndex& index)
{
    const NodeKey key = index.data(NodeKeyRole).value<NodeKey>();
    const auto brand = uint8_t(index.data(BrandRole).toUInt());
    const uint number = index.data(DeviceNumberRole).toUInt();
    QString text = key.typeName(brand, false);
    if (isOwnKind(key)) {
        const uint8_t code = std::get<0>(key.type());
        // The number is shown only up to the type's limit: with a limit of 8, device 3 gets " 3"
        // after its name and device 9 gets nothing, and deviceStatus then names it by its
        // identifier.
        if (isDeviceType(code) && number <= RemoteDevice::typeLimit(code))
            text += QLatin1Char(' ') + QString::number(number);
    }
    // This model's tile carries no state at all, so it returns before the status is worked out.
    if (isOwnKind(key) && std::get<0>(key.type()) == 113)
        return text;
    const QString status = deviceStatus(key, index);
    // U+2028 breaks the line without starting a new paragraph, so name and state stay one string.
    if (!status.isEmpty())
        text += QChar(0x2028) + QLatin1Char('(') + status + QLatin1Char(')');
    return text;
}

QString DeviceItemDelegate::deviceStatus(const NodeKey& key, const QModelIndex& index)
{
    const uint online = index.data(OnlineCountRole).toUInt();
    const uint number = index.data(DeviceNumberRole).toUInt();
    const bool ownController = isOwnKind(key) && isControllerType(std::get<0>(key.type()));
    // Code 0 stands in for the type of any other maker's node when the limit is looked up below.
    const uint8_t code = isOwnKind(key) ? std::get<0>(key.type()) : 0;
    // These nodes are single units with an identifier of their own; the rest stand for a number
    // that several online devices may share, and so are counted.
    if (ownController || number > RemoteDevice::typeLimit(code)) {
        const QString& name = key.identifier();
        if (name.isEmpty())
            return tr("Unassigned");
        if (online == 0)
            return name + QStringLiteral(", ") + tr("Offline");
        // Reached only with something online, so an offline controller reads "Offline" even if its
        // log-in flag is set.
        if (index.data(LoginNeededRole).toBool())
            return name + QStringLiteral(", ") + tr("Log-in needed");
        return name;
    }
    if (online == 0)
        return tr("Offline");
    if (online == 1)
        return index.data(OnlineDeviceNameRole).toString();
    // The count goes in as the third argument, from which tr picks the plural form and fills %n.
    return tr("%n device(s) online", nullptr, int(online));
}
