#pragma once

#include <cstdint>
#include <functional>

#include <QtCore/QObject>

#include "archive/array_change.h"
#include "comms/node_watcher.h"
#include "models/patch_model.h"

class ChannelHighlightBuffer;
class DaliBallastHighlighter;
class DmxChannelHighlightBuffer;
class DmxChannelHighlighter;
class KinetPowerSupply;
class NodeController;
class QAction;
class ZelvoStateMachine;

// Sends the simulation to the real installation, one of two ways that exclude each other:
// "Live Output" hands the playback engine's output records to the project's controller, and
// "Highlight" lights the channels of the patch records selected in the patch view. Both
// need the project's controller online on this network, initialised, on our firmware,
// running this very project and logged in; checking an action while that is not so runs a
// helper that says why and offers the login. One per application, owned by the engine.
// GUI thread only.
class LiveOutputManager : public QObject
{
public:
    enum Mode : int32_t
    {
        None = 0,
        LiveOutput = 1,
        Highlight = 2,
    };
    enum Readiness : int32_t
    {
        NotReady = 0,
        ReadyNotLoggedIn = 1,
        Ready = 2,
    };
    enum HelperKind
    {
        LiveOutputHelper,
        HighlightHelper,
    };
    // Runs the helper that explains why the controller is not ready, modally; true when it
    // was finished, false when cancelled.
    using HelperRunner = std::function<bool(HelperKind kind, const NodeKey& watchedKey)>;
    using ModeChangeHandler = std::function<void(const Mode& oldMode, const Mode& newMode)>;

    // None of the three is owned.
    LiveOutputManager(NodeController& nodeController, ZelvoStateMachine& stateMachine, PatchModel& patchModel);
    ~LiveOutputManager() override;

    LiveOutputManager(const LiveOutputManager&) = delete;
    LiveOutputManager& operator=(const LiveOutputManager&) = delete;

    // With each project.
    void activate();
    void deactivate();

    // Change batches of the project, routed by the engine.
    void onControllerChanged();
    void onKinetPowerSuppliesChanged(const Archive::ArrayChange<KinetPowerSupply>& changes);
    void onRemoteDevicesChanged();
    void updateReadiness();

    // From the patch view.
    void setHighlighted(const PatchModel::Record& record, bool on);
    void clearHighlights();

    void retranslate();
    void updateIcons();

    Mode mode() const { return m_mode; }
    int32_t readiness() const { return m_readiness; }
    const NodeKey& watchedKey() const { return m_watcher.nodeKey(); }
    int32_t universeId() const { return m_universeId; }
    uint16_t universeKind() const { return m_universeKind; }
    NodeController& nodeController() const { return m_nodeController; }

    DmxChannelHighlightBuffer* dmxHighlightBuffer() const { return m_dmxBuffer; }
    DmxChannelHighlighter* dmxHighlighter() const { return m_dmxHighlighter; }
    ChannelHighlightBuffer* daliHighlightBuffer() const { return m_daliBuffer; }
    DaliBallastHighlighter* daliHighlighter() const { return m_daliHighlighter; }

    // The helper the toggles run. The enable helpers are a floor above: the engine sets the
    // runner that shows them modally (enableOutputHelperRunner), tests a stand-in, as a modal
    // dialog has no place in them. Without one a toggle that needs the helper stays off.
    void setHelperRunner(HelperRunner runner) { m_helperRunner = std::move(runner); }

    // For the tool bars; children of the manager.
    QAction* liveOutputAction;
    QAction* highlightAction;

private:
    void reloadAssignedController();
    void setWatchedSerial(const QString& serial);
    void onLiveOutputToggled(bool checked);
    void onHighlightToggled(bool checked);
    void onToggled(QAction* action, QAction* other, Mode target, HelperKind helper, bool checked);
    void setMode(Mode mode);
    void onModeChanged(const Mode& oldMode, const Mode& newMode);
    void applyHighlightTargets();
    void onUniverseChanged(Archive::ObjectId universeId);
    void updateDaliTarget();
    void onArrangeExited();

    NodeController& m_nodeController;
    ZelvoStateMachine& m_stateMachine;
    PatchModel& m_patchModel;
    NodeWatcher m_watcher;
    DmxChannelHighlightBuffer* m_dmxBuffer;
    DmxChannelHighlighter* m_dmxHighlighter;
    ChannelHighlightBuffer* m_daliBuffer;
    DaliBallastHighlighter* m_daliHighlighter;
    int32_t m_universeId = -1;
    uint16_t m_universeKind = 0;
    int32_t m_readiness = NotReady;
    Mode m_mode = None;
    ModeChangeHandler m_modeChangeHandler;
    HelperRunner m_helperRunner;
    QMetaObject::Connection m_watcherConnection;
};
