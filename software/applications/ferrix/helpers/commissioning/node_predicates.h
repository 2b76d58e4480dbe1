#pragma once

#include <cstdint>
#include <memory>
#include <utility>

class NodeWatcher;

// The conditions on which the commissioning helpers wait for a controller, read through a
// watcher (or editor) that follows it. A predicate captures the watcher by reference: its
// owner outlives the wait pages that hold the predicate. The times are the controller
// table's own ticks (NodeController::now), which tests drive through its tick source.
namespace Predicate {

class AbstractPredicate
{
public:
    virtual ~AbstractPredicate() = default;
    virtual bool test() = 0;
};

// A predicate over a callable and what it captured.
template <class Callable>
class WrappedPredicate : public AbstractPredicate
{
public:
    explicit WrappedPredicate(Callable callable) : m_callable(std::move(callable)) {}
    bool test() override { return bool(m_callable()); }

private:
    Callable m_callable;
};

template <class Callable>
std::unique_ptr<AbstractPredicate> wrap(Callable callable)
{
    return std::make_unique<WrappedPredicate<Callable>>(std::move(callable));
}

// True once the controller's last discovery reply is later than the moment the predicate
// was made: for a network change, whose reply may come from the new address at once.
std::unique_ptr<AbstractPredicate> replyAfterNow(const NodeWatcher& watcher);

// A reboot: true only after the table announced that the controller went away (it left the
// table or its session dropped) and then that it answered again (found, or its session up
// again). A controller that keeps answering as before never completes it; one the table
// does not hear when the wait starts completes on its first answer.
std::unique_ptr<AbstractPredicate> rebooted(const NodeWatcher& watcher);

// True once the controller reports a clock other than the one it reported when made.
std::unique_ptr<AbstractPredicate> clockChanged(const NodeWatcher& watcher);

// True once the controller's uninitialised flag is clear (an unknown one has none).
std::unique_ptr<AbstractPredicate> flagInitialised(const NodeWatcher& watcher);

// True once NodeWatcher::isInitialised: the controller is reachable and initialised.
std::unique_ptr<AbstractPredicate> watcherInitialised(const NodeWatcher& watcher);

} // namespace Predicate
