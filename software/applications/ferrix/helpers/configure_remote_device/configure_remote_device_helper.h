#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include "appengine/services/helper_context.h"
#include "comms/node_watcher.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class CardButton;
class ConfigureDeviceNetworkPage;
class ConfigureRemoteDeviceMenuPage;
class ConfigureRemoteDeviceStartPage;
class ConfigureStationDisplayPage;
class DeviceServices;
class NodeController;
class QLabel;
class QSlider;
class QSpinBox;
class RemoteDevice;
class SegmentedControl;
class SelectRemoteDevicePage;
class SpinBoxRefusal;
class WaitForPredicatePage;
class ZelvoMessageOverlayDialog;
class ZelvoTitleLabel;

// What the configure-remote-device helper works on: the project's remote device and two
// editors on the same physical device, one for its network settings and one for the
// display settings of a touch station. A device the project names by its serial number is
// followed from the start; for any other the user picks one on the network.
class ConfigureRemoteDeviceHelperModel : public QObject
{
    Q_OBJECT

public:
    ConfigureRemoteDeviceHelperModel(const RemoteDevice& device, NodeController& controller);
    ~ConfigureRemoteDeviceHelperModel() override;

    // The touch stations (models 111 to 113) have a display.
    static bool hasDisplay(uint8_t typeCode);

    bool isBound() const { return m_bound; }
    bool hasDisplay() const { return hasDisplay(m_typeCode); }
    uint8_t typeCode() const { return m_typeCode; }
    uint8_t number() const { return m_number; }
    // The serial number both editors follow; empty while no device is chosen.
    QString serialNumber() const { return m_networkEditor.nodeKey().identifier(); }
    // "Configure <type>" until a device is chosen, then "Configure <device>".
    QString title() const;

    // The device chosen on the network (unbound devices only; a bound one keeps its own).
    void setSerialNumber(const QString& serialNumber);

    NodeEditor& networkEditor() { return m_networkEditor; }
    const NodeEditor& networkEditor() const { return m_networkEditor; }
    RemoteDeviceEditor& displayEditor() { return m_displayEditor; }
    const RemoteDeviceEditor& displayEditor() const { return m_displayEditor; }

signals:
    void serialNumberChanged(QString serialNumber);

private:
    void follow(const QString& serialNumber);

    uint8_t m_typeCode;
    uint8_t m_number;
    bool m_bound;
    NodeEditor m_networkEditor;
    RemoteDeviceEditor m_displayEditor;
};

// Changes the settings stored in a remote device of the project on the device itself: its
// network settings, and the display of a touch station. The project does not change.
class ConfigureRemoteDeviceHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        START_PAGE = 0,
        SELECT_PAGE = 1,
        MENU_PAGE = 2,
        NETWORK_WAIT_PAGE = 3,
        DISPLAY_PAGE = 4,
        NETWORK_PAGE = 5,
    };
    Q_ENUM(Page)

    using Services = DeviceServices;

    ConfigureRemoteDeviceHelper(const HelperContext<DeviceServices>& context, const RemoteDevice& device,
                                QWidget* parent = nullptr);
    ~ConfigureRemoteDeviceHelper() override;

    bool initialise() override;
    void retranslateUi() override;
    QString finishButtonText() const override;

    // The Finish action of the network page: the wait for the device to report again is
    // armed before the page sends the settings, then shown; the helper stays open.
    bool waitForNetworkConfiguration();

    ConfigureRemoteDeviceHelperModel& model() { return *m_model; }
    ConfigureRemoteDeviceStartPage* startPage() const { return m_start; }
    SelectRemoteDevicePage* selectPage() const { return m_select; }
    ConfigureRemoteDeviceMenuPage* menuPage() const { return m_menu; }
    ConfigureDeviceNetworkPage* networkPage() const { return m_network; }
    WaitForPredicatePage* networkWaitPage() const { return m_networkWait; }
    // Null for a device without a display.
    ConfigureStationDisplayPage* displayPage() const { return m_display; }

private:
    void createNetworkPage();
    void createWaitForNetworkPage();
    void createDisplayPage();
    void followDevice();
    // Back to the menu; reports the navigation as handled so the helper stays open.
    bool returnToMenu();

    std::unique_ptr<ConfigureRemoteDeviceHelperModel> m_model;
    ConfigureRemoteDeviceStartPage* m_start = nullptr;
    SelectRemoteDevicePage* m_select = nullptr;
    ConfigureRemoteDeviceMenuPage* m_menu = nullptr;
    ConfigureDeviceNetworkPage* m_network = nullptr;
    WaitForPredicatePage* m_networkWait = nullptr;
    ConfigureStationDisplayPage* m_display = nullptr;
};

// Why a bound device cannot be configured now; silent while it is online.
class ConfigureRemoteDeviceStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    ConfigureRemoteDeviceStartPage(HelperWidget* helper, ConfigureRemoteDeviceHelperModel& model);

    void retranslateUi() override;

private:
    void refresh();

    ConfigureRemoteDeviceHelperModel& m_model;
};

// The device's settings by topic, each card with what the device reports now. The display
// can be changed only while the device is on this network and runs the expected firmware;
// a notice says why not.
class ConfigureRemoteDeviceMenuPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureRemoteDeviceMenuPage(HelperWidget* helper, ConfigureRemoteDeviceHelperModel& model);

    void pageEntered() override;
    void retranslateUi() override;

    // "Automatic", or the address and the prefix length of the mask (255 for a mask that
    // is not one run of ones).
    static QString networkText(const ControllerSettings& settings);
    // "Invalid settings" for values out of range, else orientation and brightness.
    static QString displayText(const StationDisplaySettings& settings);

    ZelvoTitleLabel* title() const { return m_title; }
    CardButton* networkCard() const { return m_networkCard; }
    // Null for a device without a display.
    CardButton* displayCard() const { return m_displayCard; }
    QLabel* messageLabel() const { return m_message; }

signals:
    void pageSelected(ConfigureRemoteDeviceHelper::Page page);

private:
    void refresh();

    ConfigureRemoteDeviceHelperModel& m_model;
    ZelvoTitleLabel* m_title;
    CardButton* m_networkCard;
    QLabel* m_message = nullptr;
    CardButton* m_displayCard = nullptr;
};

// The display of a touch station: orientation, the two brightness levels (the inactive
// one never above the normal one) and the two time-outs, edited as the display editor's
// pending copy. Commit sends a change and stays on the page with a message when the device
// does not take it; Cancel drops it.
class ConfigureStationDisplayPage : public HelperPage
{
    Q_OBJECT

public:
    static constexpr int MAX_TIMEOUT_MINUTES = 1440;

    ConfigureStationDisplayPage(HelperWidget* helper, RemoteDeviceEditor& editor);
    ~ConfigureStationDisplayPage() override;

    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

    SegmentedControl* orientationControl() const { return m_orientation; }
    QSlider* normalBrightnessSlider() const { return m_normalBrightness; }
    QSlider* inactiveBrightnessSlider() const { return m_inactiveBrightness; }
    QSpinBox* inactiveTimeoutBox() const { return m_inactiveTimeout; }
    QSpinBox* offTimeoutBox() const { return m_offTimeout; }
    // Under each time-out while it shows no number of minutes of the range.
    QLabel* inactiveTimeoutRefusal() const { return m_inactiveTimeoutRefusal; }
    QLabel* offTimeoutRefusal() const { return m_offTimeoutRefusal; }
    // The failure message while it is shown.
    ZelvoMessageOverlayDialog* message() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void writePending();
    void dismissMessage();
    // What the first time-out that shows no number of the range says; empty for none.
    QString refusal() const;

    RemoteDeviceEditor& m_editor;
    ZelvoTitleLabel* m_title;
    QLabel* m_orientationLabel;
    SegmentedControl* m_orientation;
    QLabel* m_normalLabel;
    QSlider* m_normalBrightness;
    QLabel* m_inactiveTimeoutLabel;
    QSpinBox* m_inactiveTimeout;
    QLabel* m_inactiveLabel;
    QSlider* m_inactiveBrightness;
    QLabel* m_offTimeoutLabel;
    QSpinBox* m_offTimeout;
    QLabel* m_inactiveTimeoutRefusal;
    QLabel* m_offTimeoutRefusal;
    SpinBoxRefusal* m_inactiveTimeoutCheck = nullptr;
    SpinBoxRefusal* m_offTimeoutCheck = nullptr;
    QPointer<ZelvoMessageOverlayDialog> m_failure;
    bool m_loading = false;
};
