/*
 * Checks the calls the rest of the program makes into the IO-module runtime, from the naming of
 * the MQTT topic root to a trigger event that goes through the runtime thread and comes back. The
 * topic tests only store objects in a project and compare strings. The other runtime tests let
 * recording instances stand in for real scripts, so a request leaves a text line and its order can
 * be compared. The runtime is shared by the whole process: a test starts it, polls until it is
 * ready, sends requests and stops it before the project and the recorder go away.
 */
#include <gtest/gtest.h>

#include <future>

#include "integrations/mqtt_integration_settings.h"
#include "io/trigger_io_bridge.h"
#include "io/trigger_manager.h"
#include "io/trigger_runtime_steps.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/iom_runtime_manager.h"
#include "io_modules_test_support.h"
#include "playback/playback_engine.h"
#include "trigger_test_support.h"
#include "project/project_properties.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"

namespace io_modules_api_test {

using iom_test::ModuleProject;
using iom_test::RecordingScope;
using iom_test::ThreadLog;
using iom_test::triggerData;
using iom_test::waitUntil;

// --- MQTT topic root -----------------------------------------------------------------------

TEST(IoModulesApiTopic, MakeTopicSafeRemovesSeparatorsWildcardsAndLatin1ThenUnderscoresBlanks)
{
    struct Row
    {
        QString input;
        QString expected;
    };
    // The first row loses "/", "+" and "#" and becomes "Lobby  Level2 A"; its two neighbouring
    // blanks then turn into two underscores, not one. A tab counts as a control and disappears, so
    // it leaves no underscore. U+00E9 goes while U+0141, above the Latin-1 range, stays. The split
    // literal in the fifth row keeps "c" from being read as part of the hex escape.
    const Row rows[] = {
        {QStringLiteral("Lobby / Level+2 #A"), QStringLiteral("Lobby__Level2_A")},
        {QStringLiteral("Tab\there"), QStringLiteral("Tabhere")},
        {QString::fromUtf8("Caf\u00e9 Bar"), QStringLiteral("Caf_Bar")},
        {QString::fromUtf8("\u0141odz"), QString::fromUtf8("\u0141odz")},
        {QStringLiteral("a\nb\x7f" "c"), QStringLiteral("abc")},
        {QStringLiteral("/+#"), QString()},
        {QString(), QString()},
    };
    for (const Row& row : rows) {
        // The call edits its argument in place, so it works on a copy and the untouched input can
        // still appear in the failure text.
        QString text = row.input;
        IoModulesApi::makeTopicSafe(text);
        EXPECT_EQ(text, row.expected) << row.input.toStdString();
    }
}

// A project that holds, on request, the two objects the topic root is built from. Leaving one out
// is how a test gets the case of missing settings.
struct TopicProject : ModuleProject
{
    // Creates a new object instead of editing a stored one, so a test calls it once per project.
    void setNames(const QString& name, const QString& fileName)
    {
        auto* properties = new ProjectProperties;
        properties->name = name;
        properties->fallbackName = fileName;
        putFixed(properties, ProjectProperties::OBJECT_ID);
    }
    void setTopicRoot(const QString& root)
    {
        auto* settings = new MqttIntegrationSettings;
        settings->topicRoot = root;
        putFixed(settings, MqttIntegrationSettings::OBJECT_ID);
    }
    // Stores an object under an id the caller chooses, because the code under test finds these
    // objects by their fixed ids and not by a search. T has to supply ARRAY_ID. The add is
    // committed before returning, so the following query already works on the finished project.
    template <class T>
    void putFixed(T* object, Archive::ObjectId id)
    {
        Archive::EditContext context(database);
        Archive::ObjectPtr<Archive::ObjectBase> handle = Archive::ObjectPtr<Archive::ObjectBase>::fromNewObject(object);
        Archive::add(T::ARRAY_ID, id, handle, database);
        context.commit();
    }
};

// The fallback is decided after cleaning, not before: a name made up only of forbidden characters
// counts as no name at all.
TEST(IoModulesApiTopic, RootNameFallsBackFromProjectNameToFileNameToRoot)
{
    struct Row
    {
        QString name;
        QString fileName;
        QString expected;
    };
    // In the second row "/+#" cleans to nothing, so the file name is used; its blank becomes an
    // underscore and its dot and extension stay. In the third row the name is empty and "#" also
    // cleans to nothing, which leaves the fixed text "root".
    const Row rows[] = {
        {QStringLiteral("Lobby / Level+2 #A"), QStringLiteral("file.vnproj"), QStringLiteral("Lobby__Level2_A")},
        {QStringLiteral("/+#"), QStringLiteral("My Site.vnproj"), QStringLiteral("My_Site.vnproj")},
        {QString(), QStringLiteral("#"), QStringLiteral("root")},
    };
    for (const Row& row : rows) {
        // A new project per row, gone at the end of the pass, so no names carry over to the next
        // row.
        TopicProject project;
        project.setNames(row.name, row.fileName);
        EXPECT_EQ(IoModulesApi::rootName(), row.expected) << row.name.toStdString();
        EXPECT_EQ(IoModulesApi::topicRoot(), row.expected) << "no topic root typed";
    }
    // Here a project is open but holds no properties object, which has to give the same result as
    // empty names.
    TopicProject withoutProperties;
    EXPECT_EQ(IoModulesApi::rootName(), "root");
}

TEST(IoModulesApiTopic, ATypedTopicRootKeepsItsLevelsButLosesWildcardsAndControls)
{
    struct Row
    {
        QString typed;
        QString expected;
    };
    // Unlike a project name, a typed root keeps slashes and blanks. Removing the wildcards from
    // "site/+/#" leaves both slashes, so the result "site//" has empty levels. "+#" cleans to
    // nothing and is then treated like an empty setting: the project name "Hall" takes over.
    const Row rows[] = {
        {QStringLiteral("site/Lobby Bar"), QStringLiteral("site/Lobby Bar")},
        {QStringLiteral("site/+/#"), QStringLiteral("site//")},
        {QStringLiteral("site\n\x01x"), QStringLiteral("sitex")},
        {QStringLiteral("+#"), QStringLiteral("Hall")},
        {QString(), QStringLiteral("Hall")},
    };
    for (const Row& row : rows) {
        TopicProject project;
        project.setNames(QStringLiteral("Hall"), QString());
        project.setTopicRoot(row.typed);
        EXPECT_EQ(IoModulesApi::topicRoot(), row.expected) << row.typed.toStdString();
    }
}

// The set-up is the absence of any project object: both queries must cope with that and not fail.
TEST(IoModulesApiTopic, NoOpenProjectGivesRoot)
{
    EXPECT_EQ(IoModulesApi::rootName(), "root");
    EXPECT_EQ(IoModulesApi::topicRoot(), "root");
}

// --- Start-up texts ------------------------------------------------------------------------

TEST(IoModulesApiFiles, TheTlsPathsComeOnlyFromTheProjectsCustomCertificate)
{
    QTemporaryDir working;
    // The working folder is still empty at this point. The modules folder is reported all the
    // same, although nothing has created it.
    IoModulesApi::RuntimeFiles files = IoModulesApi::runtimeFilesFor(working.path());
    EXPECT_EQ(files.modulesFolder, working.path() + "/io_modules");
    EXPECT_TRUE(files.certificatePath.isEmpty()) << "no certificate or key is built into the program";
    EXPECT_TRUE(files.keyPath.isEmpty());

    // QFile creates files but no folders, so the folder has to exist before the open.
    QDir().mkpath(working.path() + "/custom_certificate");
    QFile pem(working.path() + "/custom_certificate/certificate.pem");
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    // One header line is enough for the path to be reported, so this lookup does not depend on a
    // complete certificate.
    pem.write("-----BEGIN CERTIFICATE-----\n");
    // Closing flushes the bytes to disk before the folder is examined again.
    pem.close();
    files = IoModulesApi::runtimeFilesFor(working.path());
    EXPECT_EQ(files.certificatePath, working.path() + "/custom_certificate/certificate.pem");
    // A single PEM file serves as both certificate and key, hence the equal paths.
    EXPECT_EQ(files.keyPath, files.certificatePath);
}

// --- The runtime on its thread -------------------------------------------------------------

struct IoModulesApiRuntime : ::testing::Test
{
    // Runs after a failed assertion too. The gate opens first, because a runtime thread still
    // waiting at it could not react to the stop, which would then use up its whole time limit.
    // Both limits are set through static calls and outlive the test, so they go back to 2 and 10
    // seconds for the next one.
    void TearDown() override
    {
        openGate();
        IoModulesApi::stopRuntime();
        IoMRuntimeManager::setAnswerTimeout(std::chrono::seconds(2));
        IoModulesApi::setStopTimeout(std::chrono::seconds(10));
    }
    // Passes one path as certificate and key, as a project with its own certificate does. A failed
    // assertion in here leaves only this helper, and the calling test goes on.
    void start(const QString& certificate = QString())
    {
        IoModulesApi::startRuntime(project.modulesFolder(), certificate, certificate);
        ASSERT_TRUE(waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
    }
    // One module with one instance whose script is empty.
    int32_t addInstance()
    {
        // The index size() - 1 picks the module just added, so repeated calls write each script
        // into its own module's folder. The tests call this before start().
        const auto module = project.addModule("M", QString(), "i.lua");
        project.writeScript(project.uuids.size() - 1, "i.lua", "");
        return int32_t(project.addInstance(module));
    }
    std::vector<std::string> calls() { return recording.calls.taken(); }
    // Holds the runtime thread in its next refresh or match until openGate().
    void closeGate() { recording.calls.setGate(gate.get_future().share()); }
    // May be called again: a test can open the gate itself and TearDown() still calls this. The
    // flag is needed because a second set_value() on the same promise throws.
    void openGate()
    {
        if (!gateOpened) {
            gateOpened = true;
            gate.set_value();
        }
    }

    // Declared before the project so that the recording factory is installed first and removed
    // last; the instances write into the Calls object it owns.
    RecordingScope recording;
    ModuleProject project;
    // A promise hands out its future once, so closeGate() can be used once per test.
    std::promise<void> gate;
    bool gateOpened = false;
};

TEST_F(IoModulesApiRuntime, StopWithoutRuntimeReturnsAndRestartMakesAFreshManager)
{
    // Stopping when nothing runs must be harmless, since TearDown() does so after every test that
    // has already stopped its runtime.
    EXPECT_FALSE(IoModulesApi::hasRuntime());
    IoModulesApi::stopRuntime();
    EXPECT_FALSE(IoModulesApi::isRuntimeReady());
    EXPECT_EQ(triggerIoBridge(), nullptr);

    // The path is stored and read back; no such file exists for this test.
    start(QStringLiteral("/project/custom_certificate/certificate.pem"));
    EXPECT_NE(triggerIoBridge(), nullptr) << "the trigger manager reaches the runtime while it runs";
    EXPECT_EQ(IoModulesApi::tlsCertificatePath(), "/project/custom_certificate/certificate.pem");
    EXPECT_TRUE(IoModulesApi::isTlsConfigured());
    IoModulesApi::timeTick(350);
    EXPECT_EQ(IoModulesApi::engineTime(), 350);
    EXPECT_EQ(triggerIoBridge()->engineTime(), 350);

    IoModulesApi::stopRuntime();
    EXPECT_FALSE(IoModulesApi::hasRuntime());
    EXPECT_EQ(triggerIoBridge(), nullptr);
    // With no runtime the engine time reads 0, so the 350 from before is not kept anywhere.
    EXPECT_EQ(IoModulesApi::engineTime(), 0);

    // The second start passes no certificate. TLS must now be off, which shows that the first
    // run's paths were dropped along with its manager.
    start();
    EXPECT_EQ(IoModulesApi::engineTime(), 0) << "a new manager starts at engine time 0";
    EXPECT_FALSE(IoModulesApi::isTlsConfigured()) << "no custom certificate: TLS is not configured";
    EXPECT_FALSE(IoModulesApi::tlsNotConfiguredText().isEmpty());
    IoModulesApi::stopRuntime();
    EXPECT_FALSE(IoModulesApi::hasRuntime());
}

TEST_F(IoModulesApiRuntime, TheBridgeCarriesTheTriggerManagersRequestsToTheInstances)
{
    const int32_t instance = addInstance();
    start();
    TriggerIoBridge* bridge = triggerIoBridge();
    ASSERT_NE(bridge, nullptr);

    TriggerEvent event;
    TriggerActionData action;
    action.ioModuleData.set(triggerData(6, instance));
    // This call and the next two return no answer. The match further down waits for one, and as
    // requests are handled in order, the three are done by the time it returns.
    bridge->runAction(action, event);
    bridge->clearMatchData(instance, 41, 2);
    bridge->broadcast({ScriptApi::Variant::integer(5), ScriptApi::Variant::integer(instance)});

    std::vector<ScriptApi::Variant> variables;
    EXPECT_TRUE(bridge->matchTrigger(instance, 41, *triggerData(2, instance), variables));
    // The single variable is the 77 that the recording instance appends when it matches.
    EXPECT_EQ(variables.size(), 1u);

    TriggerConditionData condition;
    condition.ioModuleData.set(triggerData(3, instance));
    // The instance answers true both times and the negation is applied to that answer: true stays
    // true, then becomes false. Both calls reach the instance, hence the two equal condition lines
    // below.
    EXPECT_TRUE(bridge->checkCondition(condition, event, false));
    EXPECT_FALSE(bridge->checkCondition(condition, event, true));

    const std::string id = std::to_string(instance);
    EXPECT_EQ(calls(), (std::vector<std::string>{"action " + id + " type 6 vars 0", "clear " + id + " trigger 2 key 41",
                                                 "broadcast " + id + " values 2", "match " + id + " key 41 type 2",
                                                 "condition " + id + " type 3", "condition " + id + " type 3"}))
        << "requests are handled in the order they were posted";

    // This module belongs to no project, so the answer can come only from the object passed in.
    IoModule anyInstance;
    anyInstance.configuration.configFlag = true;
    EXPECT_TRUE(bridge->triggersMatchAnyInstance(anyInstance));
    EXPECT_FALSE(bridge->triggersMatchAnyInstance(IoModule()));
}

TEST_F(IoModulesApiRuntime, RequestsThatTriggersReachWithoutARuntimeCountAsNothing)
{
    ThreadLog log;
    TriggerEvent event;
    TriggerActionData action;
    // Instance 1 does not exist. Without a runtime the requests are dropped before that could
    // matter.
    action.ioModuleData.set(triggerData(6, 1));
    TriggerConditionData condition;
    condition.ioModuleData.set(triggerData(3, 1));
    std::vector<ScriptApi::Variant> variables{ScriptApi::Variant::integer(1)};

    IoModulesApi::runAction(action, event);
    IoModulesApi::broadcast({ScriptApi::Variant::integer(1)});
    IoModulesApi::clearMatchData(1, 2, 3);
    // Negation is asked for, yet the result is false: a missing answer is not turned into true.
    EXPECT_FALSE(IoModulesApi::checkCondition(condition, event, true));
    EXPECT_FALSE(IoModulesApi::matchTrigger(1, 2, *triggerData(2, 1), variables));
    EXPECT_EQ(variables.size(), 1u);
    IoModulesApi::applyChanges();
    EXPECT_FALSE(IoModulesApi::isRuntimeReady());
    // Five trigger requests are made above, one log line each. applyChanges() may also be called
    // without a runtime and adds nothing to this count.
    EXPECT_EQ(log.count("without a running IO-module runtime"), 5) << log.all();
    EXPECT_TRUE(log.contains("IO-module trigger match without a running IO-module runtime: counted as no match"));
}

TEST_F(IoModulesApiRuntime, AStuckRuntimeCountsAsNoAnswerAfterTheTimeOut)
{
    ThreadLog log;
    // The instance is needed for the blocking itself, because the gate is waited at inside an
    // instance's refresh.
    const int32_t instance = addInstance();
    start();
    // Shortened only once the runtime is ready, so start-up is not held to 100 ms.
    IoMRuntimeManager::setAnswerTimeout(std::chrono::milliseconds(100));
    closeGate();

    // The refresh blocks the runtime thread; everything behind it times out.
    IoModulesApi::timeTick(10);
    // Starts with one entry, so that both an added value and a cleared list would show in the size
    // check.
    std::vector<ScriptApi::Variant> variables{ScriptApi::Variant::integer(1)};
    EXPECT_FALSE(IoModulesApi::matchTrigger(instance, 1, *triggerData(2, instance), variables));
    EXPECT_EQ(variables.size(), 1u) << "a match that timed out leaves the variables alone";
    TriggerEvent event;
    TriggerConditionData condition;
    condition.ioModuleData.set(triggerData(3, instance));
    EXPECT_FALSE(IoModulesApi::checkCondition(condition, event, true)) << "a time-out is false, whatever the negation";

    // The tick waits for an answer as well and gives up like the other two, so the test lasts
    // about 300 ms before TearDown() frees the thread.
    EXPECT_TRUE(log.contains("did not answer a new engine time within 100 ms")) << log.all();
    EXPECT_TRUE(log.contains("did not answer a trigger match within 100 ms: counted as no match"));
    EXPECT_TRUE(log.contains("did not answer a condition test within 100 ms: the condition counts as false"));

}

TEST_F(IoModulesApiRuntime, AStopThatTimesOutLeavesTheRuntimeToEndAndANewOneCanStart)
{
    ThreadLog log;
    addInstance();
    start();
    IoMRuntimeManager::setAnswerTimeout(std::chrono::milliseconds(50));
    IoModulesApi::setStopTimeout(std::chrono::milliseconds(100));
    closeGate();
    IoModulesApi::timeTick(10);  // leaves the runtime thread waiting at the gate

    // The thread cannot end while it waits at the gate, so this returns after 100 ms. The runtime
    // still counts as gone for every caller, as the next two checks require.
    IoModulesApi::stopRuntime();
    EXPECT_FALSE(IoModulesApi::hasRuntime());
    EXPECT_EQ(triggerIoBridge(), nullptr);
    EXPECT_TRUE(log.contains("did not stop within 100 ms")) << log.all();

    // The old thread ends once released; the next start waits for it (whether the release
    // comes before or during that wait) and takes the same thread again.
    recording.calls.setGate(std::nullopt);
    // Removing the gate above helps only later refreshes: the waiting thread holds its own copy of
    // the future and needs the promise to be fulfilled. Doing that on another thread lets it
    // happen while start() is already waiting.
    std::thread release([this] { openGate(); });
    IoModulesApi::setStopTimeout(std::chrono::seconds(10));
    start();
    // Must be reached on every path, as destroying a thread that can still be joined ends the
    // program. A failed assertion inside start() returns only from start(), so it is.
    release.join();
    EXPECT_FALSE(log.contains("has still not ended")) << log.all();
    // Shows that the restarted runtime really answers, not just that it reports ready.
    IoModulesApi::timeTick(20);
    EXPECT_EQ(IoModulesApi::engineTime(), 20);
}

TEST_F(IoModulesApiRuntime, TheEngineCycleTicksTheRuntimeOnlyWhileOneRuns)
{
    addInstance();
    PlaybackEngine engine;
    TriggerManager triggers;
    activateTriggerRuntime(engine, triggers);
    engine.frame(100);  // no runtime: nothing to tick, nothing fatal
    EXPECT_TRUE(calls().empty());

    start();
    engine.frame(200);
    EXPECT_EQ(IoModulesApi::engineTime(), 200);
    IoModulesApi::stopRuntime();
    engine.frame(300);
    // Disconnects the trigger runtime while the engine and the manager, both local to this test,
    // still exist.
    deactivateTriggerRuntime(triggers);
    const auto seen = calls();
    // Three frames leave two lines: the refresh at 200 and the cleanup from the stop. The frames
    // at 100 and 300 found no runtime.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].find(" at 200"), std::string::npos);
    EXPECT_EQ(seen[1].rfind("cleanup ", 0), 0u) << "the stop, and no tick after it";
}

// A fired IO-module event, from the trigger manager through the bridge to the instance
// runtimes and back.
TEST(IoModulesApiTriggers, FiredEventsAreMatchedByTheRuntimeAndTheirMatchDataCleared)
{
    // No fixture here, so the test has to stop the runtime itself before these locals are
    // destroyed.
    RecordingScope recording;
    iom_test::ModuleProjectOf<trigger_test::TriggerProject> project;
    const auto own = project.addModule("Own", QString(), "i.lua");
    // The last argument is the flag that lets this module's triggers match any instance; "Own"
    // leaves it false.
    const auto shared = project.addModule("Shared", QString(), "i.lua", SoftwareVersion(2, 0, 0), {}, true);
    project.writeScript(0, "i.lua", "");
    project.writeScript(1, "i.lua", "");
    const auto ownInstance = int32_t(project.addInstance(own));
    const auto sharedInstance = int32_t(project.addInstance(shared));

    TriggerManager manager;
    std::vector<trigger_test::ActionRecord> records;
    manager.setActionHandler(ACTION_LOG_MESSAGE, trigger_test::recorder(records));
    // Adds a trigger that logs its own number, then sets its IO-module type and instance in a
    // second edit. An instance of -1 stands for any instance.
    const auto addIoTrigger = [&](int32_t number, uint16_t typeId, int32_t instance) {
        const auto trigger =
            project.addTrigger(number, TRIGGER_IO_MODULE, {}, {project.addAction(ACTION_LOG_MESSAGE, number)}, number);
        project.changeTrigger(trigger, [&](Trigger& t) { t.match.ioModuleData.set(triggerData(typeId, instance)); });
        return trigger;
    };
    const auto first = addIoTrigger(1, 9, ownInstance);  // this instance only
    addIoTrigger(2, 8, -1);           // any instance, where the module allows it
    // Trigger 1 runs only when the instance's condition holds.
    auto* condition = new TriggerCondition;
    condition->setKind(CONDITION_IO_MODULE);
    condition->data.ioModuleData.set(triggerData(3, ownInstance));
    const auto conditionId = project.addObject(condition);
    project.changeTrigger(first, [&](Trigger& t) { t.conditionIds = {conditionId}; });
    project.listTriggers();
    // Comes after all edits, so that the manager loads the triggers with their match data and the
    // condition in place.
    manager.loadTriggers();

    IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
    ASSERT_TRUE(waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
    // Only queues the event, handing its ownership to the manager. Nothing is matched until the
    // tick below.
    const auto fire = [&](uint16_t typeId, int32_t instance, int32_t key) {
        TriggerEventPtr event(TriggerEvent::allocate());
        event->initialise();
        event->type = TRIGGER_IO_MODULE;
        event->setIoModuleTriggerId(typeId);
        event->setIoModuleInstanceId(instance);
        event->setIoModuleMatchKey(key);
        manager.enqueueEvent(std::move(event));
    };
    fire(9, ownInstance, 70);
    fire(8, ownInstance, 71);     // "Own" does not let its triggers match any instance
    fire(8, sharedInstance, 72);  // "Shared" does
    manager.tick(false);
    IoModulesApi::timeTick(1);  // answered once every request posted before it is handled
    IoModulesApi::stopRuntime();

    const std::string a = std::to_string(ownInstance);
    const std::string b = std::to_string(sharedInstance);
    // Key 70 matches, passes its condition and is cleared. Key 71 has no match line, because
    // trigger 2 accepts any instance but "Own" forbids it; its data is cleared nevertheless. Key
    // 72 matches through "Shared". So every event ends in a clear, matched or not, and the cleanup
    // runs in reverse order of the refresh.
    EXPECT_EQ(recording.calls.taken(),
              (std::vector<std::string>{"match " + a + " key 70 type 9", "condition " + a + " type 3",
                                        "clear " + a + " trigger 9 key 70",
                                        "clear " + a + " trigger 8 key 71", "match " + b + " key 72 type 8",
                                        "clear " + b + " trigger 8 key 72", "refresh " + a + " at 1",
                                        "refresh " + b + " at 1", "cleanup " + b, "cleanup " + a}))
        << "the stop cleans the instances up last";
    // Three events but two records: the one with key 71 ran no action.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].triggerNumber, 1);
    EXPECT_EQ(records[0].variables, std::vector<ScriptApi::Variant>{ScriptApi::Variant::integer(77)})
        << "the variables the instance captured reach the actions";
    EXPECT_EQ(records[1].triggerNumber, 2);
}

TEST(IoModulesApiDeath, LifecycleMisuseStaysFatal)
{
    // The runtime starts a thread: the child re-runs the test from the start.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The style is a global flag of the test library, so it is put back at the end for the tests
    // that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(IoModulesApi::timeTick(1), "Assert: '_pRuntimeManager' is FALSE");
    EXPECT_DEATH(IoModulesApi::setModulesFolder(QStringLiteral("/x")), "Assert: '_pRuntimeManager' is FALSE");
    // Project and first start sit inside the statement, so they happen only in the child process
    // and the parent never has a runtime to stop.
    EXPECT_DEATH(
        {
            ModuleProject project;
            IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
            IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
        },
        "Assert: '_pRuntimeManager == nullptr' is FALSE");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace io_modules_api_test
