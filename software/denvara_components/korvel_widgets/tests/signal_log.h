#pragma once

// Records the arguments of every emission of one signal, for tests.

#include <tuple>
#include <type_traits>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

namespace widgets_test {

template <class... Args>
class SignalLog
{
public:
    using Call = std::tuple<std::decay_t<Args>...>;

    template <class Sender, class Signal>
    SignalLog(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &m_context, [this](Args... args) { calls.emplace_back(args...); });
    }

    int count() const { return int(calls.size()); }
    void clear() { calls.clear(); }
    const Call& last() const { return calls.back(); }
    // The first argument of the last call.
    const auto& lastValue() const { return std::get<0>(calls.back()); }

    // Runs the event loop until a further emission arrives or the time is up.
    bool wait(int milliseconds)
    {
        const std::size_t before = calls.size();
        QElapsedTimer timer;
        timer.start();
        while (calls.size() == before && timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return calls.size() > before;
    }

    std::vector<Call> calls;

private:
    QObject m_context;
};

} // namespace widgets_test
