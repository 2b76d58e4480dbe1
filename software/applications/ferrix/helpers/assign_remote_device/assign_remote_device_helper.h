#pragma once

#include <cstdint>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "appengine/services/helper_context.h"
#include "comms/node_watcher.h"
#include "helpers/commissioning/discovered_device_pages.h"
#include "widgets/util/helper/helper_widget.h"

class FindDevicePage;
class NodeController;
class UndoManager;

// What the assign-remote-device helper decides: the physical device, of the remote
// device's model, whose serial number the project's remote device takes.
class AssignRemoteDeviceHelperModel : public QObject
{
    Q_OBJECT

public:
    AssignRemoteDeviceHelperModel(UndoManager& undoManager, NodeController* nodeController, int32_t remoteDeviceIndex,
                                  QObject* parent = nullptr);

    // The key as the project stores it now.
    NodeKey currentKey() const;
    bool isChanged() const;
    bool commit();

    int32_t remoteDeviceIndex() const { return m_index; }
    uint8_t modelCode() const { return m_modelCode; }
    RemoteDeviceEditor& editor() { return m_editor; }

private:
    QString storedSerialNumber() const;

    UndoManager& m_undoManager;
    int32_t m_index;
    uint8_t m_modelCode = 255;
    RemoteDeviceEditor m_editor;
};

// The discovered devices of one model with a check mark on the chosen one.
class AssignRemoteDeviceHelperPage : public DiscoveredDeviceHelperPage
{
    Q_OBJECT

public:
    AssignRemoteDeviceHelperPage(HelperWidget* helper, const DeviceServices& devices,
                                 AssignRemoteDeviceHelperModel& model);

    void updateTitle() override;
};

// "Change device...": binds a remote device of the project to a device found on the
// network or by its address; Finish stores the device's serial number as one undo step.
class AssignRemoteDeviceHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId
    {
        SELECT_PAGE = 0,
        FIND_PAGE = 1,
    };

    using Services = DeviceServices;

    AssignRemoteDeviceHelper(const HelperContext<DeviceServices>& context, int32_t remoteDeviceIndex,
                             QWidget* parent = nullptr);
    ~AssignRemoteDeviceHelper() override;

    bool canAccept() override;
    void retranslateUi() override;
    HelperNavigationMask enabledButtons() const override;
    QString disabledReason(HelperNavigation button) const override;

    AssignRemoteDeviceHelperModel& model() { return m_model; }
    AssignRemoteDeviceHelperPage* selectPage() const { return m_select; }
    FindDevicePage* findPage() const { return m_find; }

private:
    void createPages(const HelperContext<DeviceServices>& context);
    bool holdsChanges() const;
    // On the list with the device as the project has it and nothing kept: nothing to commit.
    bool hasNothingToCommit() const;

    AssignRemoteDeviceHelperModel m_model;
    AssignRemoteDeviceHelperPage* m_select = nullptr;
    FindDevicePage* m_find = nullptr;
};
