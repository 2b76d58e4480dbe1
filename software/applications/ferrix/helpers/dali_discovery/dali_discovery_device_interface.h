#pragma once

#include <cstdint>
#include <functional>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "appengine/dali_controller.h"
#include "archive/archive_ids.h"
#include "comms/node_watcher.h"

class ChannelHighlightBuffer;
class DaliBallastHighlighter;
class DaliBallastModel;
class NodeController;
class ProgressHandler;
class QTimer;

// Sets of short addresses: bit n is short address n (0-63).
using DaliAddressSet = uint64_t;

// What the DALI discovery helper asks of the DALI bus behind one DALI interface: the
// controller that carries it, whether the bus can be used, the bus operations with their
// progress, and the highlighting of single ballasts.
class AbstractDaliDiscoveryDeviceInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual NodeWatcher* nodeWatcher() const = 0;
    virtual QString deviceName() const = 0;
    virtual bool isAuthenticated() const = 0;
    virtual bool isDeviceReady() const = 0;
    virtual int onlineState() const = 0;
    virtual void searchBallasts(ProgressHandler& progress) = 0;
    virtual void readdressBallast(int from, int to) = 0;
    virtual void resolveClash(int address, ProgressHandler& progress) = 0;
    virtual void addressBallasts(ProgressHandler& progress) = 0;
    virtual void readdressAllBallasts(ProgressHandler& progress) = 0;
    virtual DaliBallastModel* ballastModel() const = 0;
    virtual ChannelHighlightBuffer* highlightBuffer() const = 0;
    virtual DaliBallastHighlighter* highlighter() const = 0;

signals:
    void deviceReadyChanged(bool deviceReady);
    // The DALI controller's DaliControllerOnlineState.
    void onlineStateChanged(int onlineState);
};

// The device interface on the application's DALI controller. Every operation first clears
// the highlight and lets the event loop run for a moment (SETTLE_MS, on a timer, the thread
// asleep between events) so that the highlight-off frames reach the bus before the
// operation's own frames; the progress operations keep the event loop running until the
// controller reports their end. GUI thread only.
class DaliDiscoveryDeviceInterface : public AbstractDaliDiscoveryDeviceInterface
{
    Q_OBJECT

public:
    // Milliseconds of a monotonic clock; tests replace it to drive the waits.
    using Clock = std::function<int64_t()>;

    static constexpr int SETTLE_MS = 200;
    static constexpr int SEARCH_IDLE_TIMEOUT_MS = 5000;
    // The addressing operations report progress at least this often while they run (each
    // frame has a reply timeout of its own); a longer silence means the controller went
    // away, and the wait gives up rather than hang the helper.
    static constexpr int OPERATION_IDLE_TIMEOUT_MS = 30000;
    static constexpr uint64_t SEARCH_STEPS = 192;
    static constexpr uint64_t OPERATION_STEPS = DaliController::PROGRESS_TOTAL;

    DaliDiscoveryDeviceInterface(NodeController* nodeController, DaliController* daliController,
                                 QObject* parent = nullptr);
    ~DaliDiscoveryDeviceInterface() override;

    void bindToInterface(int interfaceId);
    // The clock of the silence waits.
    void setClock(Clock clock);
    // The single-shot timer of the moment before each operation; tests shorten it
    // (setInterval(0)) or fire it early (start(0)), so that no test waits on the wall clock.
    QTimer* settleTimer() const { return m_settle; }

    NodeWatcher* nodeWatcher() const override { return &m_watcher; }
    QString deviceName() const override;
    bool isAuthenticated() const override;
    bool isDeviceReady() const override { return m_deviceReady; }
    int onlineState() const override;
    void searchBallasts(ProgressHandler& progress) override;
    void readdressBallast(int from, int to) override;
    void resolveClash(int address, ProgressHandler& progress) override;
    void addressBallasts(ProgressHandler& progress) override;
    void readdressAllBallasts(ProgressHandler& progress) override;
    DaliBallastModel* ballastModel() const override;
    ChannelHighlightBuffer* highlightBuffer() const override { return m_buffer; }
    DaliBallastHighlighter* highlighter() const override { return m_highlighter; }

    // True when the last progress operation gave up because the controller fell silent.
    bool lastOperationTimedOut() const { return m_timedOut; }

private:
    void updateReadiness(int onlineState);
    void settle();
    // Runs start() as one stage of `steps` and keeps the event loop running until the
    // controller's progress reaches `steps`, the silence exceeds idleTimeoutMs or, when
    // cancellable, the handler is cancelled.
    void runOperation(ProgressHandler& progress, uint64_t steps, int idleTimeoutMs, bool cancellable,
                      bool withBallastCount, const std::function<void()>& start);

    mutable NodeWatcher m_watcher;
    bool m_deviceReady = false;
    DaliController* m_dali;
    ChannelHighlightBuffer* m_buffer;
    DaliBallastHighlighter* m_highlighter;
    Clock m_clock;
    QTimer* m_settle;
    bool m_timedOut = false;
};
