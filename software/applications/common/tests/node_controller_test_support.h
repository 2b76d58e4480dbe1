#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

#include "comms/comms_settings.h"
#include "comms/discovery_controller.h"
#include "comms/network_interface_monitor.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "fake_controller_frames.h"
#include "loopback_comms.h"
#include "os/log_dispatch.h"

namespace node_test {

using comms_test::spin;
using comms_test::waitFor;

using loopback_comms::LOOPBACK_INDEX;
using loopback_comms::loopbackInterfaces;
using loopback_comms::loopbackSettings;

// Every log line written while it lives.
class LogCapture
{
public:
    LogCapture() { addLogSink(sink()); }
    ~LogCapture() { removeLogSink(sink()); }
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    LogSink sink() { return LogSink{&LogCapture::deliver, this}; }
    static void deliver(int32_t, int64_t, const char* text, void* self)
    {
        auto* capture = static_cast<LogCapture*>(self);
        std::lock_guard lock(capture->m_mutex);
        capture->m_lines.append(QString::fromUtf8(text));
    }
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// A controller table on loop-back with one fake controller that discovery finds, a
// clock the test moves, and the signals recorded in order.
class NodeControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.listenForSessions());
        ASSERT_TRUE(fake.listenForDatagrams());
        ASSERT_TRUE(fake.listenForDiscovery());
        controller.setSettings(loopbackSettings(fake.discoveryPort()));
        controller.interfaceMonitor().setInterfaceSource(&loopbackInterfaces);
        controller.setTickSource([this] { return clock; });
        record(&NodeController::nodeFound, "found");
        record(&NodeController::nodeConnected, "connected");
        record(&NodeController::nodeLost, "lost");
        record(&NodeController::nodeAuthenticated, "authenticated");
        record(&NodeController::nodeUnauthenticated, "unauthenticated");
        record(&NodeController::nodeSelectionChanged, "selection");
        record(&NodeController::savedLoginHeld, "held");
        QObject::connect(&controller, &NodeController::nodeConfigChanged,
                         [this](const NodeKey& key) { events.append("config " + key.identifier()); });
    }

    void record(void (NodeController::*signal)(const NodeKey&), const QString& name)
    {
        QObject::connect(&controller, signal, [this, name](const NodeKey& key) {
            events.append(name + ' ' + key.identifier());
        });
    }

    // Starts the table and waits until the fake's session is up.
    void startAndConnect()
    {
        controller.start();
        ASSERT_TRUE(waitFor([&] { return controller.isConnected(fake.key()); })) << events.join(", ").toStdString();
    }

    // A discovery request now rather than at the next tick.
    void discoverAgain() { controller.discoveryController().sendDiscoveryRequest(); }

    // Runs the action once, when the fake next receives a frame of the kind: for a request
    // or login the table waits on, from inside that wait.
    static void whenReceived(FakeController& at, NetMessage kind, std::function<void()> action)
    {
        auto pending = std::make_shared<std::function<void()>>(std::move(action));
        QObject::connect(&at, &FakeController::frameReceived, &at, [kind, pending](const QByteArray& frame) {
            if (*pending && NetFrame::isKind(frame, kind))
                std::exchange(*pending, {})();
        });
    }

    // Sends the frames on the fake's sessions and returns once the table has handled
    // them: it handles a session's frames in order, so a log line sent after them that
    // has come through says so. A test that ends a wait by its time-out makes sure this
    // way that the answers which must not end it were seen first.
    bool deliver(FakeController& from, const QList<QByteArray>& frames)
    {
        static const QByteArray MARK("handled up to here");
        bool marked = false;
        const QMetaObject::Connection seen = QObject::connect(
            &controller, &NodeController::nodeLogMessage,
            [&](const NodeKey&, const QByteArray& text) { marked = marked || text == MARK; });
        for (const QByteArray& frame : frames)
            from.sendToSessions(frame);
        from.sendToSessions(FakeFrames::logText(MARK));
        const bool handled = waitFor([&] { return marked; });
        QObject::disconnect(seen);
        return handled;
    }

    QList<QByteArray> framesOfKind(const FakeController& from, NetMessage kind) const
    {
        QList<QByteArray> result;
        for (const QByteArray& frame : from.receivedFrames()) {
            if (NetFrame::isKind(frame, kind))
                result.append(frame);
        }
        return result;
    }
    QList<QByteArray> datagramsOfKind(NetMessage kind) const
    {
        QList<QByteArray> result;
        for (const QByteArray& frame : fake.receivedDatagrams()) {
            if (NetFrame::isKind(frame, kind))
                result.append(frame);
        }
        return result;
    }

    FakeController fake;
    NodeController controller;
    int64_t clock = 1000000;
    QStringList events;
};

} // namespace node_test
