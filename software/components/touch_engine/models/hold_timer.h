#pragma once

#include <functional>
#include <memory>

#include <QtCore/QObject>

class QTimer;

namespace Touch {

// The single-shot timer that holds a locally changed value against the host's reports.
// Made through a factory so that tests can run the hold on a clock of their own.
class HoldTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int HOLD_MS = 1000;
    using Factory = std::function<std::unique_ptr<HoldTimer>()>;

    // A timer of HOLD_MS on the event loop, or whatever the installed factory makes.
    static std::unique_ptr<HoldTimer> create();

    // Installs a factory for as long as it lives, then restores the one before.
    class FactoryScope
    {
    public:
        explicit FactoryScope(Factory factory);
        ~FactoryScope();
        FactoryScope(const FactoryScope&) = delete;
        FactoryScope& operator=(const FactoryScope&) = delete;

    private:
        Factory m_previous;
    };

    // Starts, or restarts when running.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

} // namespace Touch
