#pragma once

#include <cstdint>

#include <QtCore/QObject>

class NodeWatcher;

// The commissioning checklist of one controller: which of its three items (security,
// network, firmware) failed when the controller was chosen, which are still to do, and
// which one a page is fixing. GUI thread only.
class NodeConfigurationChecklist : public QObject
{
    Q_OBJECT

public:
    enum Item : uint32_t {
        Security = 1,
        Network = 2,
        Firmware = 4,
    };

    explicit NodeConfigurationChecklist(NodeWatcher* watcher, QObject* parent = nullptr);

    uint32_t failed() const { return m_failed; }
    uint32_t pending() const { return m_pending; }
    uint32_t active() const { return m_active; }
    // Set by the page that starts fixing an item; 0 when none.
    void setActive(uint32_t item) { m_active = item; }
    // The lowest outstanding item (pending and failed), 0 when none.
    uint32_t firstFailure() const;

    // Whether the checklist page may go on: no controller; or one seen here that is
    // initialised, reachable and on our network with our firmware; or one the remote
    // site knows.
    static bool isNodeReady(const NodeWatcher& watcher);

signals:
    void stateChanged();

private:
    void onNodeKeyChanged();
    void onNodeChanged();
    uint32_t failingItems() const;

    NodeWatcher* m_watcher;
    uint32_t m_failed = 0;
    uint32_t m_pending = 0;
    uint32_t m_active = 0;
};
