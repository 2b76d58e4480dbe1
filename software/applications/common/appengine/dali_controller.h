#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/array_change.h"
#include "archive/change_signal.h"
#include "comms/node_controller.h"
#include "dali/dali_device_instances.h"
#include "dali/dali_frame.h"
#include "dali/dali_part102.h"
#include "dali/dali_part103.h"
#include "output/node_key.h"

class DaliBallastModel;
class PatchCache;
class QAction;
class QTimer;
class RemoteDevice;

enum DaliControllerOnlineState : int
{
    NoInterface = 0,
    NoControllerAssigned = 1,
    NoNodeKey = 2,
    NodeNotFound = 3,
    NodeNotAuthenticated = 4,
    DaliBusUnavailable = 5,
    Online = 6,
    Unknown = 7,
};

// The short addresses (bit n: address n) that belong to one group.
struct DaliGroupMembership
{
    uint64_t addresses = 0;
    bool operator==(const DaliGroupMembership&) const = default;
};
using DaliGroupMembershipMap = std::map<uint, DaliGroupMembership>;
using DaliInstancesMap = std::map<Dali::Part103::Address, DaliDeviceInstances>;

// Commissions the DALI bus behind one DALI interface of a lighting controller: gives short
// addresses to ballasts (control gear, 16-bit frames) and control devices (24-bit frames)
// that have none, resolves addresses that several devices share and moves a device to
// another address; reads which addresses answer, the devices' groups and the instances of
// control devices; and uploads the project's configuration into them. It sends single DALI frames through the controller table and reads the
// controller's reply to each; every wait is a single-shot timer or a reply, so the GUI
// thread never blocks. One per application. GUI thread only.
class DaliController : public QObject
{
    Q_OBJECT

public:
    enum Operation : int
    {
        Idle = 0,
        FindAddressedBallasts = 1,
        AddressBallasts = 2,
        ConfigureBallasts = 3,
        QueryBallastGroups = 4,
        FindAddressedControls = 5,
        AddressControls = 6,
        ConfigureControls = 7,
        QueryControlGroups = 8,
        QueryInstances = 9,
    };
    // Action slots.
    enum ActionSlot : int
    {
        AddressAction = 0,
        FindAddressedAction = 1,
        DiscoverGroupsAction = 2,
        QueryInstancesAction = 3, // control devices only
        ReaddressAllAction = 4,
        ResolveClashAction = 5,
        UploadConfigurationAction = 6,
    };
    static constexpr int ACTION_COUNT = 7;
    using ActionSlots = std::array<QAction*, ACTION_COUNT>;
    // The step of a running query: kinds 1 and 5 run steps 0-2, 4 steps 3-4, 8 steps 3-6,
    // 9 steps 7-16; any other kind the single step 18. 17 is done.
    struct QueryCursor
    {
        static constexpr int DONE = 17;
        static constexpr int OTHER = 18;

        int kind = 0;
        int step = OTHER;

        static int firstStep(int kind);
        static int stepCount(int kind);
        void reset(int newKind);
        void reset() { reset(kind); }
        void advance();
        bool done() const { return step == DONE; }
        int stepIndex() const { return step - firstStep(kind); }
    };
    // The step codes of the upload: 0-8 for ballasts (kind 3), 7 and 9-13 for control
    // devices (kind 7); 127 after the last, 128 for any other kind.
    struct ConfigureCursor
    {
        static constexpr int END = 127;
        static constexpr int NONE = 128;

        int kind = 0;
        int index = 0;

        int current() const;
        void advance() { ++index; }
    };
    // Results of readdress other than 0 (started).
    static constexpr int ReaddressRefused = 1;
    static constexpr int ReaddressOntoClash = 2;

    static constexpr int PROGRESS_TOTAL = 16777216;
    static constexpr int ADDRESSING_TIMEOUT_MS = 10000;
    static constexpr int ACK_TIMEOUT_MS = 500;
    static constexpr int OTHER_TIMEOUT_MS = 2000;
    static constexpr int RANDOMISE_PAUSE_MS = 200;
    static constexpr int VERIFY_PAUSE_MS = 50;
    static constexpr int ADDRESSING_IDLE_STEP = 11;

    DaliController(NodeController* nodeController, PatchCache* patchCache, QObject* parent = nullptr);
    ~DaliController() override;

    void setInterface(Archive::ObjectId id);
    // Unbinds the interface when the project closes; every model goes.
    void clear();
    const ActionSlots& actions(Dali::FrameType frameType) const;
    // The model of the interface for the current mode; null when none.
    DaliBallastModel* ballastModel(Archive::ObjectId interfaceId) const;
    // Ends the running operation early, as at its end.
    void stop();
    // The change of one Controller object.
    void onControllerChanged(const Archive::ObjectChangeSignal& change);
    void onRemoteDevicesChanged(const Archive::ArrayChange<RemoteDevice>& change);

    void resolveClash(int address);
    // Moves the device at oldAddress to newAddress (a device there swaps with it). 0 when
    // the frames went out: the model follows once every frame's reply has come back
    // without a bus error, and `error` reports a move that did not.
    int readdress(int oldAddress, int newAddress);

    const NodeKey& nodeKey() const { return m_nodeKey; }
    const NodeController::DaliBus& bus() const { return m_bus; }
    int line() const { return m_line; }
    DaliControllerOnlineState onlineState() const { return m_onlineState; }
    Dali::FrameType mode() const { return m_mode; }
    Archive::ObjectId interfaceId() const { return m_interfaceId; }
    Archive::ObjectId controllerId() const { return m_controllerId; }
    Operation operation() const { return m_operation; }
    int selectedBallast() const { return m_selectedBallast; }
    // Frames sent and not yet answered.
    int pendingCount() const { return int(m_pending.size()); }

    // Each ends one running wait at once, as its time-out would. They exist for tests, so
    // that a device that stays silent need not cost the real seconds; each returns the
    // interval the wait was started with, 0 when none runs.
    // The wait for a reply or acknowledgement of the running operation.
    int forceReplyTimeout();
    // The pause after RANDOMISE or before the verification of an address.
    int forcePauseOver();
    // The wait for the replies of a readdress.
    int forceReaddressTimeout();

public slots:
    // The action slot functions: the frame-type-16 action starts the operation for
    // ballasts, the frame-type-24 action the one for control devices.
    void discoverUnaddressed();
    void queryAddressed();
    void queryGroups();
    void queryInstances();
    void readdressAll();
    void configureAllOnInterface();

signals:
    void onlineStateChanged(DaliControllerOnlineState state);
    void modeChanged(Dali::FrameType mode);
    void interfaceChanged(Archive::ObjectId id);
    void selectedBallastChanged(Dali::Part102::Address address);
    void selectedBallastChanged(Dali::Part103::Address address);
    void progress(int progress, int total);
    void progressText(QString text);
    void groupsDiscovered(DaliGroupMembershipMap membership, Dali::FrameType frameType);
    void instancesDiscovered(DaliInstancesMap instances);
    void error(QString text);

private:
    // Who is waiting for a frame's reply.
    enum class Tracking : uint8_t
    {
        Untracked,
        Operation,
        Readdress,
    };
    struct PendingFrame
    {
        Dali::Frame frame;
        Tracking tracking = Tracking::Untracked;
    };
    struct ReaddressWait
    {
        int oldAddress = -1;
        int newAddress = -1;
        bool displaced = false;
        int expected = 0;
        bool failed = false;
    };

    void createActions();
    Dali::FrameType frameTypeOfSender(const char* function) const;
    DaliBallastModel* currentModel() const;
    DaliBallastModel* modelFor(Dali::FrameType frameType) const;
    static bool isPart103(Operation operation);

    void send(const Dali::Frame& frame, Tracking tracking);
    void onBackwardsMessage(const Dali::BackwardsMessage& message);
    void refreshNode();
    void updateNodeFlags();
    void onNodeEvent();
    void updateOnlineState();
    void updateActions();
    void setOperation(Operation operation);
    void setQuiescent(bool start);
    void setSelectedBallast(int address);
    void deleteModels();

    // Addressing.
    void startAddressing(Operation operation, Dali::AddressType selectorType, uint8_t selectorValue, int targetSlot,
                         const QString& text);
    void addressingStep(const std::optional<Dali::BackwardsMessage>& reply);
    void sendSearchByte(int index, uint8_t value);
    void finishAddressing();
    void onAddressingTimeout();
    void onPauseOver();
    int nextFreeSlot(int after) const;

    // Readdressing.
    void onReaddressReply(const Dali::BackwardsMessage& message);
    void onReaddressTimeout();
    void endReaddress();

    // Finding addressed devices and the group and instance queries: one query per step,
    // the reply (or the timeout) moves on.
    void startQuery(Operation operation, DaliBallastModel* model);
    void sendQuery(const Dali::Frame& frame);
    void performQueryAddressedStep();
    void onFindAddressedReply(const Dali::BackwardsMessage& reply);
    void onFindAddressedTimeout();
    void finishFindAddressed();
    void performQueryGroupsStep();
    void onQueryGroupsReply(const Dali::BackwardsMessage& reply);
    void onQueryGroupsTimeout();
    void advanceGroupsCursor();
    void finishQueryGroups();
    DaliGroupMembershipMap groupMembership() const;
    void performQueryInstancesStep();
    void onQueryInstancesReply(const Dali::BackwardsMessage& reply);
    void onQueryInstancesTimeout();
    void nextInstanceAddress(bool withProgress);
    void finishQueryInstances();

    // The configuration upload: per item a fixed list of step codes, each sending a few
    // frames and waiting for all their acknowledgements.
    struct ConfigureItem
    {
        Archive::ObjectId fixture = Archive::INVALID_OBJECT;
        int patchGroup = 0;
        uint16_t address = 0;
    };
    void startConfiguration(Operation operation);
    void configureStep();
    // The frames of the current code for the current item; empty when the code is skipped.
    std::vector<Dali::Frame> configureFrames(int code);
    void sendConfigureFrames(const std::vector<Dali::Frame>& frames);
    void onConfigureAck();
    void onConfigureTimeout();
    void finishConfiguration();

    // Frame builders of the running family.
    Dali::Frame special(uint8_t opcode102, uint8_t opcode103, uint8_t data) const;

    Archive::ObjectId m_interfaceId = Archive::INVALID_OBJECT;
    Archive::ObjectId m_controllerId = Archive::INVALID_OBJECT;
    DaliInstancesMap m_instances;
    std::pair<Archive::ArrayId, int32_t> m_owner{-1, -1};
    int m_line = -1;
    NodeKey m_nodeKey;
    NodeController::DaliBus m_bus{NodeController::NO_DALI_BUS, 0};
    bool m_found = false;
    bool m_authenticated = false;
    bool m_busAvailable = false;
    Dali::FrameType m_mode = Dali::FrameType::ControlGear;
    NodeController* m_nodeController;
    PatchCache* m_patchCache;
    std::map<Dali::FrameType, ActionSlots> m_actions;
    DaliControllerOnlineState m_onlineState = Unknown;
    Operation m_operation = Idle;
    Archive::ObjectId m_configureInterface = Archive::INVALID_OBJECT;
    int m_selectedBallast = -1;
    std::map<Archive::ObjectId, std::array<std::unique_ptr<DaliBallastModel>, 2>> m_models;
    QTimer* m_timer;
    std::list<PendingFrame> m_pending;
    QueryCursor m_queryCursor;
    int m_address = -1;
    int m_instance = -1;
    // Upload state.
    std::vector<ConfigureItem> m_configureItems;
    int m_itemIndex = 0;
    int m_lastItem = -1;
    int m_subIndex = 0;
    int m_configureAcks = 0;
    bool m_retried = false;
    ConfigureCursor m_configureCursor;
    // The model the running query writes to.
    DaliBallastModel* m_queryModel = nullptr;

    // Addressing state.
    int m_targetSlot = 0;
    int m_step = ADDRESSING_IDLE_STEP;
    std::pair<Dali::AddressType, uint8_t> m_selector{Dali::BroadcastUnaddressed, 255};
    int m_nextStep = ADDRESSING_IDLE_STEP;
    int m_ackCount = 0;
    int m_compareMisses = 0;
    uint32_t m_high = 0;
    uint32_t m_low = 0;
    uint32_t m_search = 0;
    std::array<uint8_t, 3> m_lastSent{};
    // The model the running addressing writes to, and whether a free short address is
    // left for the next device found.
    DaliBallastModel* m_addressingModel = nullptr;
    bool m_slotsExhausted = false;
    bool m_resumingFromPause = false;
    QTimer* m_pauseTimer;

    std::optional<ReaddressWait> m_readdress;
    QTimer* m_readdressTimer;
};
