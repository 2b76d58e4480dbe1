/*
 * Checks how status variables of module instances are stored, collected and handed to the
 * application object as events. An event filter stands in for the application's receiver, so a
 * test sees what was posted without running an event loop. Values set on a publisher or a runtime
 * instance wait until a publish or a refresh, and the difference from the last published values
 * then travels as one event. The last test takes the whole path, from a loaded project through a
 * posted refresh to the event.
 */
#include <gtest/gtest.h>

#include "io_modules/iom_instance_status.h"
#include "io_modules/iom_runtime_manager.h"
#include "io_modules_test_support.h"

namespace iom_instance_status_test {

using iom_test::ModuleProject;
using iom_test::ThreadLog;

// Takes the status events posted to the application object.
class StatusEvents : public QObject
{
public:
    // The filter sees events before the application object does. The destructor must remove it, as
    // later tests share the same application.
    StatusEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~StatusEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::vector<IoMStatusChangedEvent::Changes> take()
    {
        // Delivers the queued events of this one type synchronously, so a test need not spin an
        // event loop. Other posted events stay queued.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), IoMStatusChangedEvent::eventType());
        // Leaves the member empty, so the next call returns just what arrived since this one.
        return std::exchange(received, {});
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != IoMStatusChangedEvent::eventType())
            return false;
        // The type check above makes the cast valid. The changes are copied because Qt deletes a
        // posted event after delivery.
        received.push_back(static_cast<IoMStatusChangedEvent*>(event)->changes);
        return true;
    }

private:
    std::vector<IoMStatusChangedEvent::Changes> received;
};

using Changes = IoMStatusChangedEvent::Changes;

TEST(IoMInstanceStatus, TheTableHoldsEachDeclaredVariableOnce)
{
    ModuleProject project;
    // "state" is declared twice on purpose; the duplicate must not disturb the table.
    const auto module = project.addModule("S", QString(), QString(), SoftwareVersion(2, 2, 0), {}, false,
                                          {"state", "level", "state"});
    const auto instance = project.addInstance(module);
    IoMInstanceStatus status = IoMInstanceStatus::build(instance);
    EXPECT_TRUE(status.contains("state"));
    EXPECT_TRUE(status.contains("level"));
    EXPECT_EQ(status.value("state"), "");
    status.setValue("state", "on");
    // Writing an undeclared name is ignored and does not create an entry.
    status.setValue("undeclared", "x");
    EXPECT_EQ(status.value("state"), "on");
    EXPECT_FALSE(status.contains("undeclared"));

    const auto bare = project.addInstance(project.addModule("Bare", QString(), QString()));
    EXPECT_FALSE(IoMInstanceStatus::build(bare).contains("state"));
    EXPECT_FALSE(IoMInstanceStatus::build(4711).contains("state"));
    // Two separate events share one type id; the filter's comparison depends on that.
    EXPECT_EQ(IoMStatusChangedEvent({}).type(), IoMStatusChangedEvent({}).type());
}

TEST(IoMStatusPublisher, PublishesOnlyWhatDiffersFromTheLastPublishedValue)
{
    StatusEvents events;
    IoMStatusPublisher publisher;
    publisher.setStatus(1, "state", "");
    publisher.publish();
    EXPECT_TRUE(events.take().empty()) << "an empty value was never published: no change";

    // Three writes give two entries: "on" is overwritten by "off" before the publish.
    publisher.setStatus(1, "state", "on");
    publisher.setStatus(1, "state", "off");
    publisher.setStatus(2, "level", "5");
    publisher.publish();
    EXPECT_EQ(events.take(), (std::vector<Changes>{{{1, {{"state", "off"}}}, {2, {{"level", "5"}}}}}))
        << "one event a cycle, with the last value of each variable";

    // "off" was published above, so "on" becomes pending and the return to "off" removes it again.
    publisher.setStatus(1, "state", "on");
    publisher.setStatus(1, "state", "off");  // back to what is published
    EXPECT_TRUE(publisher.pending().empty());
    publisher.publish();
    EXPECT_TRUE(events.take().empty());
}

TEST(IoMStatusPublisher, InstanceStatusReachesTheApplicationAtTheNextRefresh)
{
    ThreadLog log;
    StatusEvents events;
    ModuleProject project;
    const auto module = project.addModule("Status", QString(), "i.lua", SoftwareVersion(2, 2, 0), {}, false, {"state"});
    project.writeScript(0, "i.lua", "");
    const auto instanceId = project.addInstance(module);
    IoMRuntimeManager manager;
    IoMRuntimeManager::loadProject(&manager, project.modulesFolder(), QString(), QString());
    IoMRuntimeInstance* instance = manager.instanceRuntime(instanceId);
    ASSERT_NE(instance, nullptr);

    // The instance reads back its own value at once, although nothing has been published yet.
    EXPECT_TRUE(instance->setStatus("state", "ready"));
    QString value;
    EXPECT_TRUE(instance->getStatus("state", value));
    EXPECT_EQ(value, "ready");
    EXPECT_FALSE(instance->setStatus("mode", "x"));
    EXPECT_FALSE(instance->getStatus("mode", value));
    const std::string name = instance->name().toStdString();
    EXPECT_TRUE(log.contains("instance:set_status called on " + name + " with invalid key mode")) << log.all();
    EXPECT_TRUE(log.contains("instance:get_status called on " + name + " with invalid key mode"));
    EXPECT_TRUE(events.take().empty()) << "nothing is published before the engine cycle";

    auto done = IoMRuntimeManager::postRefresh(&manager, 5);
    // The refresh is merely queued, and this thread has to deliver it. Waiting on the result
    // before this call would wait for work that has not run.
    QCoreApplication::sendPostedEvents(&manager, 0);
    EXPECT_TRUE(IoMRuntimeManager::awaitRefresh(std::move(done)));
    EXPECT_EQ(events.take(), (std::vector<Changes>{{{int32_t(instanceId), {{"state", "ready"}}}}}));
}

} // namespace iom_instance_status_test
