#include <gtest/gtest.h>

#include <QtCore/QBuffer>

#include "core/encrypted_file.h"
#include "io_modules/iom_runtime_manager.h"
#include "io_modules_test_support.h"
#include "os/log_message.h"

namespace iom_runtime_manager_test {

using iom_test::ModuleProject;
using iom_test::RecordingScope;
using iom_test::ThreadLog;
using iom_test::triggerData;

// The manager on the test thread: posted requests are delivered by deliver().
struct IoMRuntimeManagerTest : ::testing::Test
{
    void load()
    {
        IoMRuntimeManager::loadProject(&manager, project.modulesFolder(), QStringLiteral("cert.pem"),
                                       QStringLiteral("key.pem"));
    }
    void deliver() { QCoreApplication::sendPostedEvents(&manager, 0); }
    std::vector<std::string> calls() { return recording.calls.taken(); }

    RecordingScope recording;
    ModuleProject project;
    IoMRuntimeManager manager;
};

TEST_F(IoMRuntimeManagerTest, AProjectWithoutModulesLoadsEmptyAndStillRefreshes)
{
    EXPECT_FALSE(manager.isReady());
    EXPECT_FALSE(manager.hasState());
    load();
    EXPECT_TRUE(manager.isReady());
    EXPECT_EQ(manager.runState(), IoMRuntimeState::Loaded);
    EXPECT_EQ(manager.certificatePath(), "cert.pem");
    EXPECT_EQ(manager.keyPath(), "key.pem");
    EXPECT_EQ(manager.modulesDirectory(), project.modulesFolder());

    auto done = IoMRuntimeManager::postRefresh(&manager, 4200);
    deliver();
    EXPECT_TRUE(IoMRuntimeManager::awaitRefresh(std::move(done)));
    EXPECT_EQ(manager.engineTime(), 4200u);
}

TEST_F(IoMRuntimeManagerTest, ModulesAndInstancesGetRuntimesUnlessTheirScriptsFailToCompile)
{
    ThreadLog log;
    const auto good = project.addModule("Good", "module.lua", "instance.lua");
    const auto broken = project.addModule("Broken", "module.lua", "instance.lua");
    const auto noModuleScript = project.addModule("Plain", QString(), "instance.lua");
    const auto scrambledOnly = project.addModule("Hidden", QString(), "instance.lua");
    project.writeScript(0, "module.lua", "shared = 1");
    project.writeScript(0, "instance.lua", "local x = 1");
    project.writeScript(1, "module.lua", "this is not lua");
    project.writeScript(1, "instance.lua", "local x = 1");
    project.writeScript(2, "instance.lua", "local y = 2");
    // Only the scrambled form exists: the runtime reads "instance.lua.dat".
    QByteArray stored = "local z = 3";
    {
        QBuffer buffer(&stored);
        BasicEncryptedFile file(&buffer);
        stored = file.encode(stored);
    }
    project.writeScript(3, "instance.lua.dat", stored);

    const auto a = project.addInstance(good);
    const auto b = project.addInstance(broken);
    const auto c = project.addInstance(noModuleScript);
    const auto d = project.addInstance(scrambledOnly);
    const auto orphan = project.addInstance(Archive::ObjectId(999));
    load();

    EXPECT_NE(manager.moduleRuntime(good), nullptr);
    EXPECT_EQ(manager.moduleRuntime(broken), nullptr) << "its module script does not compile";
    EXPECT_NE(manager.moduleRuntime(noModuleScript), nullptr) << "an empty module script runs nothing";
    EXPECT_NE(manager.instanceRuntime(a), nullptr);
    EXPECT_EQ(manager.instanceRuntime(b), nullptr) << "no module runtime, no instance runtime";
    EXPECT_NE(manager.instanceRuntime(c), nullptr);
    EXPECT_NE(manager.instanceRuntime(d), nullptr);
    EXPECT_EQ(manager.instanceRuntime(orphan), nullptr);
    EXPECT_TRUE(log.contains("Compilation of module main script for IO module Broken failed [Failed to load Broken:"))
        << log.all();
    EXPECT_EQ(log.levelOf("Compilation of module main script"), ThreadLog::ioModuleLevel(2));

    std::lock_guard lock(recording.calls.mutex);
    EXPECT_EQ(recording.calls.scripts[uint32_t(d)], stored) << "the runtime gets the bytes as stored";
    EXPECT_TRUE(recording.calls.scrambled[uint32_t(d)]);
    EXPECT_FALSE(recording.calls.scrambled[uint32_t(a)]);
}

TEST_F(IoMRuntimeManagerTest, CompileFailuresNameTheScriptKindByApiVersion)
{
    struct Row
    {
        const char* name;
        SoftwareVersion api;
        const char* expected;
    };
    const Row rows[] = {
        {"Old", SoftwareVersion(1, 0, 0), "Compilation of main script for IO module Old failed [File could not be found]."},
        {"Pre", SoftwareVersion(2, 0, 0, 64 + 1),
         "Compilation of main script for IO module Pre failed [File could not be found]."},
        {"New", SoftwareVersion(2, 0, 0), "Compilation of instance main script for IO module New failed [File could not be found]."},
    };
    ThreadLog log;
    for (const Row& row : rows)
        project.addInstance(project.addModule(row.name, QString(), "missing.lua", row.api));
    load();
    for (const Row& row : rows)
        EXPECT_TRUE(log.contains(row.expected)) << row.name << "\n" << log.all();
}

TEST_F(IoMRuntimeManagerTest, ScriptNamesCannotLeaveTheModuleFolder)
{
    ThreadLog log;
    const auto module = project.addModule("Escape", QString(), "../../outside.lua");
    QFile outside(project.folder.path() + QStringLiteral("/outside.lua"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("local x = 1");
    outside.close();
    const auto instance = project.addInstance(module);
    load();
    EXPECT_EQ(manager.instanceRuntime(instance), nullptr);
    EXPECT_TRUE(log.contains("[File lies outside the module folder]")) << log.all();
}

TEST_F(IoMRuntimeManagerTest, RequestsReachTheNamedInstanceAndUnknownInstancesAnswerFalse)
{
    const auto module = project.addModule("M", QString(), "i.lua");
    project.writeScript(0, "i.lua", "");
    const auto first = int32_t(project.addInstance(module));
    const auto second = int32_t(project.addInstance(module));
    load();

    TriggerEvent event;
    event.variables.push_back(ScriptApi::Variant::integer(1));
    IoMRuntimeManager::postActionEvent(&manager, triggerData(5, second), event);
    IoMRuntimeManager::postActionEvent(&manager, triggerData(5, -1), event);
    IoMRuntimeManager::postActionEvent(&manager, triggerData(5, 4711), event);
    IoMRuntimeManager::postClearMatchDataEvent(&manager, first, 9, 33);
    IoMRuntimeManager::postClearMatchDataEvent(&manager, 4711, 9, 33);
    deliver();
    EXPECT_EQ(calls(), (std::vector<std::string>{"action " + std::to_string(second) + " type 5 vars 1",
                                                 "clear " + std::to_string(first) + " trigger 9 key 33"}));

    std::vector<ScriptApi::Variant> variables{ScriptApi::Variant::integer(3)};
    auto matched = IoMRuntimeManager::postMatchEvent(&manager, first, 12, triggerData(2, first), variables);
    deliver();
    EXPECT_TRUE(IoMRuntimeManager::awaitMatch(std::move(matched), variables));
    EXPECT_EQ(variables.size(), 2u) << "the match's captured variables come back";

    std::vector<ScriptApi::Variant> untouched{ScriptApi::Variant::integer(3)};
    auto unknown = IoMRuntimeManager::postMatchEvent(&manager, 4711, 12, triggerData(2, 4711), untouched);
    deliver();
    EXPECT_FALSE(IoMRuntimeManager::awaitMatch(std::move(unknown), untouched));
    EXPECT_EQ(untouched.size(), 1u);
}

TEST_F(IoMRuntimeManagerTest, ConditionAnswersAreExclusiveOredWithInvertOnlyForExistingInstances)
{
    const auto module = project.addModule("M", QString(), "i.lua");
    project.writeScript(0, "i.lua", "");
    const auto instance = int32_t(project.addInstance(module));
    load();

    struct Row
    {
        int32_t instance;
        bool answer;
        bool invert;
        bool expected;
    };
    const Row rows[] = {
        {instance, true, false, true},  {instance, true, true, false}, {instance, false, true, true},
        {instance, false, false, false}, {-1, false, true, false},     {4711, false, true, false},
    };
    TriggerEvent event;
    for (const Row& row : rows) {
        recording.calls.conditionAnswer = row.answer;
        auto answer = IoMRuntimeManager::postTestConditionEvent(&manager, triggerData(3, row.instance), event, row.invert);
        deliver();
        EXPECT_EQ(IoMRuntimeManager::awaitCondition(std::move(answer)), row.expected)
            << "instance " << row.instance << " answer " << row.answer << " invert " << row.invert;
    }
}

TEST_F(IoMRuntimeManagerTest, BroadcastsGoToTheInstanceTheLastValueNames)
{
    ThreadLog log;
    const auto module = project.addModule("M", QString(), "i.lua");
    project.writeScript(0, "i.lua", "");
    const auto instance = int32_t(project.addInstance(module));
    load();

    IoMRuntimeManager::postBroadcastEvent(&manager, {});
    IoMRuntimeManager::postBroadcastEvent(&manager, {ScriptApi::Variant::integer(1), ScriptApi::Variant::string("x")});
    IoMRuntimeManager::postBroadcastEvent(&manager, {ScriptApi::Variant::integer(1), ScriptApi::Variant::integer(instance)});
    deliver();
    EXPECT_EQ(calls(), (std::vector<std::string>{"broadcast " + std::to_string(instance) + " values 2"}));
    EXPECT_EQ(log.levelOf("Empty broadcast event received"), ThreadLog::ioModuleLevel(5));
}

TEST_F(IoMRuntimeManagerTest, RefreshStoresTheTimeAndRefreshesEveryInstance)
{
    const auto module = project.addModule("M", QString(), "i.lua");
    project.writeScript(0, "i.lua", "");
    const auto instance = project.addInstance(module);
    load();
    auto done = IoMRuntimeManager::postRefresh(&manager, 77);
    deliver();
    EXPECT_TRUE(IoMRuntimeManager::awaitRefresh(std::move(done)));
    EXPECT_EQ(manager.engineTime(), 77u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"refresh " + std::to_string(instance) + " at 77"}));
}

TEST_F(IoMRuntimeManagerTest, LifecycleEventsMoveTheRunStateAndCleanupRunsOnlyWhenRunning)
{
    const auto module = project.addModule("M", QString(), "i.lua");
    project.writeScript(0, "i.lua", "");
    const auto instance = project.addInstance(module);
    load();

    QCoreApplication::postEvent(&manager, new IoMEvent(IoMEvent::Cleanup));
    deliver();
    EXPECT_EQ(manager.runState(), IoMRuntimeState::Loaded) << "cleanup before initialise does nothing";
    EXPECT_TRUE(calls().empty());

    QCoreApplication::postEvent(&manager, new IoMEvent(IoMEvent::Initialise));
    deliver();
    EXPECT_EQ(manager.runState(), IoMRuntimeState::Running);
    QCoreApplication::postEvent(&manager, new IoMEvent(IoMEvent::Cleanup));
    deliver();
    EXPECT_EQ(manager.runState(), IoMRuntimeState::Stopped);
    EXPECT_FALSE(manager.isReady());
    EXPECT_EQ(calls(), (std::vector<std::string>{"cleanup " + std::to_string(instance)}));
}

TEST(IoMRuntimeManagerTeardown, DestroyingTheRuntimesCleansEachUpOnceEvenWhenNeverInitialised)
{
    RecordingScope recording;
    ModuleProject project;
    const auto module = project.addModule("M", QString(), "i.lua");
    project.writeScript(0, "i.lua", "");
    const auto first = project.addInstance(module);
    const auto second = project.addInstance(module);
    {
        IoMRuntimeManager manager;
        IoMRuntimeManager::loadProject(&manager, project.modulesFolder(), QString(), QString());
        EXPECT_EQ(manager.runState(), IoMRuntimeState::Loaded);
    }
    EXPECT_EQ(recording.calls.taken(), (std::vector<std::string>{"cleanup " + std::to_string(second),
                                                                 "cleanup " + std::to_string(first)}))
        << "descending id";
}

// Counts the apply-changes requests that reach the manager.
class CountingManager : public IoMRuntimeManager
{
public:
    int applyRequests = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == IoMEvent::eventType() && static_cast<IoMEvent*>(event)->kind == IoMEvent::ApplyChanges)
            ++applyRequests;
        return IoMRuntimeManager::event(event);
    }
};

TEST(IoMRuntimeManagerChanges, ApplyChangesIsPostedOnlyOnceAProjectWasLoaded)
{
    ModuleProject project;
    CountingManager manager;
    IoMRuntimeManager::postApplyChanges(&manager);
    QCoreApplication::sendPostedEvents(&manager, 0);
    EXPECT_EQ(manager.applyRequests, 0);

    IoMRuntimeManager::loadProject(&manager, project.modulesFolder(), QString(), QString());
    IoMRuntimeManager::postApplyChanges(&manager);
    QCoreApplication::sendPostedEvents(&manager, 0);
    EXPECT_EQ(manager.applyRequests, 1);
}

TEST(IoMRuntimeManagerChanges, ModulesAddedAfterAFolderChangeReadTheNewFolder)
{
    ModuleProject project;
    const auto module = project.addModule("M", "m.lua", QString());
    project.writeScript(0, "m.lua", "");
    IoMRuntimeManager manager;
    IoMRuntimeManager::loadProject(&manager, project.folder.path() + QStringLiteral("/moved_away"), QString(), QString());
    EXPECT_EQ(manager.moduleRuntime(module), nullptr) << "no script in the old folder";
    manager.setModulesDirectory(project.modulesFolder());
    manager.addModule(module);
    EXPECT_NE(manager.moduleRuntime(module), nullptr);
}

} // namespace iom_runtime_manager_test
