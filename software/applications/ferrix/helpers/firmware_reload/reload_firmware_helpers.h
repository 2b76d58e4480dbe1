#pragma once

#include "appengine/services/device_services.h"
#include "appengine/services/helper_context.h"
#include "comms/node_watcher.h"
#include "output/node_key.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"

class NodeController;
class NodeLoginPage;
class QLabel;
class ReloadFirmwarePage;
class RemoteDevice;
class SelectRemoteDevicePage;
class UploadFinishedPage;
class WaitForPredicatePage;
class ZelvoHeaderLabel;

// The firmware images that ship with the program, by the "firmware" search path: the
// resource name for an own device model code; empty (never found) for models without one.
QString firmwareResourceFor(uint8_t modelCode);

// Whether the controller can take a reload now, and why not, over the running and the
// expected version.
class ReloadControllerFirmwareStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    ReloadControllerFirmwareStartPage(HelperWidget* helper, NodeWatcher& watcher, const QString& resource);

    bool isValid() const override;
    // The subtitle's words, which say why the firmware cannot be reloaded.
    QString invalidReason() const override { return isValid() ? QString() : subtitleText(); }
    void retranslateUi() override;

    QWidget* versionBox() const { return m_versionBox; }
    QLabel* versionLine(int index) const { return m_lines[index]; }

private:
    void refresh();
    // Why the reload cannot run, or how to start it.
    QString subtitleText() const;

    NodeWatcher& m_watcher;
    bool m_fileExists;
    QWidget* m_versionBox;
    QLabel* m_lines[4];
};

// The outcome of a controller reload: the result, and the versions when they still differ.
class ReloadControllerFirmwareFinishPage : public HelperPage
{
    Q_OBJECT

public:
    ReloadControllerFirmwareFinishPage(HelperWidget* helper, NodeWatcher& watcher);

    // A failure's reason, when given, replaces the failure text of the code.
    void setResult(int result, const QString& reason = QString());
    int result() const { return m_result; }

    bool isValid() const override;
    QString invalidReason() const override;
    void retranslateUi() override;

    ZelvoHeaderLabel* header() const { return m_header; }
    QWidget* versionBox() const { return m_versionBox; }

private:
    void updateTexts();

    NodeWatcher& m_watcher;
    ZelvoHeaderLabel* m_header;
    QWidget* m_versionBox;
    QLabel* m_typeName;
    QLabel* m_running;
    QLabel* m_product;
    QLabel* m_expected;
    int m_result = 0;
    QString m_reason;
};

// Reinstalls the shipped firmware on the project's controller: the start page, a login
// when the session needs one, the transfer, a wait for the reboot (Finish closes the helper
// at once) and the outcome, with Retry.
class ReloadControllerFirmwareHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = DeviceServices;

    enum PageId
    {
        START_PAGE = 0,
        LOGIN_PAGE = 1,
        RELOAD_PAGE = 2,
        REBOOT_PAGE = 3,
        FINISH_PAGE = 4,
    };

    ReloadControllerFirmwareHelper(const HelperContext<DeviceServices>& context, const QString& identifier,
                                   QWidget* parent = nullptr);
    ~ReloadControllerFirmwareHelper() override;

    void nextPage(HelperPageId id) override;
    void retranslateUi() override;

    NodeWatcher& watcher() { return m_watcher; }
    const QString& resource() const { return m_resource; }
    ReloadControllerFirmwareStartPage* startPage() const { return m_start; }
    NodeLoginPage* loginPage() const { return m_login; }
    ReloadFirmwarePage* reloadPage() const { return m_reload; }
    WaitForPredicatePage* rebootPage() const { return m_reboot; }
    ReloadControllerFirmwareFinishPage* finishPage() const { return m_finish; }

private:
    void waitForReboot();

    NodeController& m_controller;
    NodeWatcher m_watcher;
    QString m_identifier;
    QString m_resource;
    ReloadControllerFirmwareStartPage* m_start;
    NodeLoginPage* m_login;
    ReloadFirmwarePage* m_reload;
    WaitForPredicatePage* m_reboot;
    ReloadControllerFirmwareFinishPage* m_finish;
};

// Whether the remote device can take a reload now, and why not.
class ReloadRemoteDeviceFirmwareStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    ReloadRemoteDeviceFirmwareStartPage(HelperWidget* helper, NodeWatcher& watcher, const QString& resource);

    bool isValid() const override;
    // The subtitle's words, which say why the firmware cannot be reloaded.
    QString invalidReason() const override { return isValid() ? QString() : subtitleText(); }
    void retranslateUi() override;

private:
    void refresh();
    // Why the reload cannot run, or how to start it.
    QString subtitleText() const;

    NodeWatcher& m_watcher;
    bool m_fileExists;
};

// Reinstalls the shipped firmware on a remote device of the project: the device is chosen
// on the network unless the project names it by its serial number, then the start page,
// the transfer and the outcome, with Retry.
class ReloadRemoteDeviceFirmwareHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId
    {
        SELECT_PAGE = 0,
        START_PAGE = 1,
        RELOAD_PAGE = 2,
        FINISH_PAGE = 3,
    };

    using Services = DeviceServices;

    ReloadRemoteDeviceFirmwareHelper(const HelperContext<DeviceServices>& context, const RemoteDevice& device,
                                     QWidget* parent = nullptr);
    ~ReloadRemoteDeviceFirmwareHelper() override;

    bool initialise() override;
    void retranslateUi() override;

    NodeWatcher& watcher() { return m_watcher; }
    const QString& resource() const { return m_resource; }
    SelectRemoteDevicePage* selectPage() const { return m_select; }
    ReloadRemoteDeviceFirmwareStartPage* startPage() const { return m_start; }
    ReloadFirmwarePage* reloadPage() const { return m_reload; }
    UploadFinishedPage* finishPage() const { return m_finish; }

private:
    void setTarget(const NodeKey& key);

    NodeWatcher m_watcher;
    QString m_resource;
    bool m_identified;
    SelectRemoteDevicePage* m_select;
    ReloadRemoteDeviceFirmwareStartPage* m_start;
    ReloadFirmwarePage* m_reload;
    UploadFinishedPage* m_finish;
};
