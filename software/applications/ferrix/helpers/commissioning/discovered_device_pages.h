#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QPointer>
#include <map>
#include <tuple>

#include <QtGui/QIcon>

#include "output/node_key.h"
#include "widgets/card_styled_widget.h"
#include "widgets/style/checked_item_delegate.h"
#include "widgets/util/helper/helper_pages.h"

class CardButton;
class CheckableDeviceModel;
class CloudConnection;
class DeviceServices;
class DiscoveredDevicesFilterModel;
class NodeBeacon;
class QLabel;

// The rows of the discovered-device lists: what the device reports (remote site, health,
// project, address) as description lines, and two row buttons: the beacon (for a row with
// an address) and, once the owner enables it, "Configure controller..." for a row with a
// health problem. Names from the network are drawn as plain text.
class CheckedDeviceItemDelegate : public CheckedItemDelegate, public CardActionEventHandler<int>
{
    Q_OBJECT

public:
    enum ActionId
    {
        BeaconAction = 0,
        ConfigureAction = 1,
    };
    // Row action flags: enabled, and shown active (the beacon is on).
    static constexpr int ACTION_ENABLED = 1;
    static constexpr int ACTION_ACTIVE = 32;

    CheckedDeviceItemDelegate(QObject* parent, NodeBeacon* beacon);

    void setConfigureEnabled(bool enabled) { m_configureEnabled = enabled; }
    bool isConfigureEnabled() const { return m_configureEnabled; }
    void loadIcons();

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    // The description lines of a row, as updateStyleOption joins them.
    QStringList descriptionLines(const QModelIndex& index) const;
    void actionTriggered(int id, const QModelIndex& index);
    void triggerCardAction(int id) override;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The tool tip of a row action.
    static QString actionToolTip(int id);

signals:
    void configurationRequested(NodeKey nodeKey);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // The row's mark (empty while unchecked, its room kept) beside the picture of the
    // controller's model, as its card on the Network tab shows it; made once per model,
    // mark and scale.
    std::pair<QIcon, QSize> markedPicture(const NodeKey& key, const CardStyle& card) const;

    NodeBeacon* m_beacon;
    bool m_configureEnabled = false;
    QIcon m_beaconIcon;
    QIcon m_configureIcon;
    QModelIndex m_pressedIndex;
    mutable std::map<std::tuple<uint8_t, int, int>, std::pair<QIcon, QSize>> m_markedPictures;
};

// A list of the discovered devices with one check mark: the owner reads and sets the
// checked device (selectedDevice, selectDevice) and narrows the list (setDeviceTypes,
// setNumberFilter, setShowAllDevices). deviceChanged() follows the check mark; the row
// buttons flash a device's beacon (showing or hiding the page stops any beacon) and ask for
// its configuration (deviceConfigurationRequested). addFindDeviceButton adds a card that
// asks for the find-device page (findDeviceRequested). Changes nothing in the project.
class DiscoveredDeviceHelperPage : public HelperListPage
{
    Q_OBJECT

public:
    DiscoveredDeviceHelperPage(HelperWidget* helper, const DeviceServices& devices);
    ~DiscoveredDeviceHelperPage() override;

    NodeKey selectedDevice() const;
    // Checks the device when its model is among those listed; otherwise nothing changes.
    void selectDevice(const NodeKey& key);
    void setDeviceTypes(const std::vector<uint8_t>& modelCodes);
    void setNumberFilter(unsigned number);
    // With false, devices reached only through a direct address are left out.
    void setShowAllDevices(bool show);
    int deviceCount() const;
    QModelIndex deviceIndex(int row) const;
    void addFindDeviceButton();

    CheckableDeviceModel* model() const { return m_model; }
    CheckedDeviceItemDelegate* delegate() const { return m_delegate; }
    CardButton* findDeviceButton() const { return m_findDeviceButton; }

    bool isValid() const override { return true; }
    void updateIcons() override;
    void retranslateUi() override;

    virtual QString deviceTypeName() const;
    virtual void updateTitle() {}
    virtual void updateSubtitle() {}

signals:
    void deviceChanged(NodeKey nodeKey);
    void findDeviceRequested();
    void deviceConfigurationRequested(NodeKey nodeKey);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void updateFindDeviceButton();

private:
    NodeBeacon* m_beacon;
    CheckableDeviceModel* m_model;
    CheckedDeviceItemDelegate* m_delegate;
    CardButton* m_findDeviceButton = nullptr;
};

// The discovered controllers (model 7), titled by whether any is online, with a card for
// the remote-site connection once the owner gives one (cloudConfigurationRequested()).
class DiscoveredControllerHelperPage : public DiscoveredDeviceHelperPage
{
    Q_OBJECT

public:
    DiscoveredControllerHelperPage(HelperWidget* helper, const DeviceServices& devices);
    ~DiscoveredControllerHelperPage() override;

    void setCloudConnection(std::shared_ptr<CloudConnection> connection);
    void updateCloudButton();

    QString deviceTypeName() const override;
    void updateTitle() override;
    void pageEntered() override;
    void retranslateUi() override;

    QWidget* cloudBox() const { return m_cloudBox; }
    QLabel* cloudLabel() const { return m_cloudLabel; }
    CardButton* cloudButton() const { return m_cloudButton; }

signals:
    void cloudConfigurationRequested();

private:
    std::shared_ptr<CloudConnection> m_connection;
    QWidget* m_cloudBox;
    QLabel* m_cloudLabel;
    CardButton* m_cloudButton;
};

// The rows of SelectRemoteDevicePage: health, then the address.
class RemoteDeviceItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    using AbstractZelvoItemDelegate::AbstractZelvoItemDelegate;
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    static QStringList descriptionLines(const QModelIndex& index);
};

// The discovered remote devices of one model and number (byte 0 the model code, byte 1
// the number); a click announces the device's NodeKey with activated().
class SelectRemoteDevicePage : public HelperListPage
{
    Q_OBJECT

public:
    SelectRemoteDevicePage(HelperWidget* helper, const DeviceServices& devices, uint16_t filter);
    ~SelectRemoteDevicePage() override;

    void retranslateUi() override;
    DiscoveredDevicesFilterModel* model() const { return m_model; }

private:
    void updateTitle();

    DiscoveredDevicesFilterModel* m_model;
    RemoteDeviceItemDelegate* m_delegate;
};
