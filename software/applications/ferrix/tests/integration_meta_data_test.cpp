/*
 * Checks the one-line summaries that IntegrationMetaData builds from a project's integration
 * settings, and when it builds them again. The tests edit settings and the active protocol
 * directly in the project, which does not notify the object under test, so its cached text and
 * protocol go stale on purpose. They then call invalidate(), dropMqttSummary() or clear() and
 * compare what was reread with what was kept, while a signal spy counts the announcements.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QtTest/QSignalSpy>

#include "appengine/integration_meta_data.h"
#include "appengine/usage_tracker.h"
#include "appengine_test_support.h"
#include "dali/dali_integration_settings.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "project/project_properties.h"

namespace integration_meta_data_test {

using appengine_test::store;
using Transport = EthernetOutputIntegrationSettings::TransportProtocol;

constexpr uint32_t ipv4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// A project with its usage records and the four settings singletons at their defaults.
class IntegrationMetaDataTest : public ::testing::Test
{
protected:
    void SetUp() override { addSettings(); }

    // Kept apart from SetUp() because the table test calls it again for the fresh project of each
    // row.
    static void addSettings()
    {
        {
            Archive::EditContext context;
            UsageTracker::activateProject();
            addNewObject(ProjectProperties::OBJECT_ID, new ProjectProperties());
            addNewObject(SimpleEthernetApiSettings::OBJECT_ID, new SimpleEthernetApiSettings());
            addNewObject(DaliIntegrationSettings::OBJECT_ID, new DaliIntegrationSettings());
            addNewObject(MqttIntegrationSettings::OBJECT_ID, new MqttIntegrationSettings());
            addNewObject(EthernetOutputIntegrationSettings::OBJECT_ID, new EthernetOutputIntegrationSettings());
            context.commit();
        }
    }

    // Edits one settings singleton in a context of its own and commits it, so the next read sees
    // the change. The object must already exist under T::OBJECT_ID. T has to be written out at the
    // call, because it cannot be deduced from a lambda through std::function.
    template <class T>
    static void change(const std::function<void(T&)>& edit)
    {
        Archive::EditContext context;
        edit(*Archive::edit<T>(T::OBJECT_ID));
        context.commit();
    }

    // Changes only the recorded protocol; the enabled flags of the settings objects are not
    // touched, and metaData keeps the protocol it last read.
    static void setActiveProtocol(int32_t protocol)
    {
        Archive::EditContext context;
        UsageTracker::setIntegrationValue(protocol);
        context.commit();
    }

    // Declared before metaData, so the project exists before the object that reads it and is
    // destroyed after it.
    ScratchProjectDatabase database;
    IntegrationMetaData metaData;
};


// Each row prepares a project at its defaults and names the exact text expected. Values that a row
// leaves alone therefore show the defaults, such as UDP in the first Ethernet output row.
TEST_F(IntegrationMetaDataTest, SummariesDescribeTheSettings)
{
    struct Row
    {
        const char* what;
        Integrations::Protocol protocol;
        std::function<void()> setUp;
        const char* expected;
    } rows[] = {
        {"API with feedback", Integrations::SimpleEthernetApi,
         [] {
             change<SimpleEthernetApiSettings>([](SimpleEthernetApiSettings& s) {
                 s.listenPort = 7000;
                 s.sendFeedback = true;
                 s.feedbackAddress = ipv4(192, 168, 1, 20);
                 s.feedbackPort = 7001;
             });
         },
         "Listen on port 7000, Send feedback to 192.168.1.20:7001"},
        {"API without feedback", Integrations::SimpleEthernetApi,
         [] {
             // The feedback address is filled in although feedback is off, which shows that the
             // flag alone decides whether it appears.
             change<SimpleEthernetApiSettings>([](SimpleEthernetApiSettings& s) {
                 s.listenPort = 65535;
                 s.sendFeedback = false;
                 s.feedbackAddress = ipv4(10, 0, 0, 1);
             });
         },
         "Listen on port 65535, Don't send feedback"},
        {"DALI, nothing mapped", Integrations::Dali, [] {}, "There are 0 mapping(s)."},
        {"DALI, both kinds of mapping", Integrations::Dali,
         [] {
             // Two intensity targets and one scene target make 3. The first two calls share the
             // leading arguments 4 and 0 but differ in kind, so they count separately.
             change<DaliIntegrationSettings>([](DaliIntegrationSettings& s) {
                 s.setIntensityMasterTarget(4, 0, 9);
                 s.setSceneRecallTarget(4, 0, DaliIntegrationSettings::TAG_SET_TARGET, 2);
                 s.setIntensityMasterTarget(5, 15, 9);
             });
         },
         "There are 3 mapping(s)."},
        {"MQTT without a broker", Integrations::Mqtt,
         [] { change<MqttIntegrationSettings>([](MqttIntegrationSettings& s) { s.topicRoot = "site"; }); },
         "The broker is not specified."},
        {"MQTT, nameless project", Integrations::Mqtt,
         [] {
             // Neither a topic root nor a project name is set here, so the text falls back to
             // "root".
             change<MqttIntegrationSettings>([](MqttIntegrationSettings& s) {
                 s.brokerAddress = "10.0.0.5";
                 s.brokerPort = 1883;
             });
         },
         "Broker: 10.0.0.5:1883, Topic root: root"},
        {"MQTT root from the project name", Integrations::Mqtt,
         [] {
             // The port is not set, so the default 1883 appears.
             change<MqttIntegrationSettings>([](MqttIntegrationSettings& s) { s.brokerAddress = "broker.local"; });
             // The project name is turned into a single topic level: the space becomes an
             // underscore and the slash is dropped, giving "Main_HallEast".
             change<ProjectProperties>([](ProjectProperties& p) { p.name = "Main Hall/East"; });
         },
         "Broker: broker.local:1883, Topic root: Main_HallEast"},
        {"MQTT root of its own, made topic-safe", Integrations::Mqtt,
         [] {
             change<MqttIntegrationSettings>([](MqttIntegrationSettings& s) {
                 s.brokerAddress = "broker.local";
                 s.brokerPort = 8883;
                 // In a root entered by hand the slashes stay, since they separate topic levels,
                 // while the MQTT wildcards + and # are removed. Taking + out of "site/+/lights#"
                 // leaves an empty level, hence the double slash in "site//lights".
                 s.topicRoot = "site/+/lights#";
             });
         },
         "Broker: broker.local:8883, Topic root: site//lights"},
        {"Ethernet output over UDP", Integrations::EthernetOutput,
         [] {
             change<EthernetOutputIntegrationSettings>([](EthernetOutputIntegrationSettings& s) {
                 s.address = ipv4(192, 168, 1, 50);
                 s.port = 4000;
             });
         },
         "Address: 192.168.1.50:4000 Protocol: UDP"},
        {"Ethernet output over TCP", Integrations::EthernetOutput,
         [] {
             change<EthernetOutputIntegrationSettings>([](EthernetOutputIntegrationSettings& s) {
                 // The highest address and port 0 are printed as they are; neither counts as
                 // unconfigured.
                 s.address = ipv4(255, 255, 255, 255);
                 s.port = 0;
                 s.transportProtocol = Transport::Tcp;
             });
         },
         "Address: 255.255.255.255:0 Protocol: TCP"},
        {"Ethernet output without a device", Integrations::EthernetOutput,
         [] {
             change<EthernetOutputIntegrationSettings>([](EthernetOutputIntegrationSettings& s) {
                 // Address 0 alone means that there is no device, even with a port and a protocol
                 // set.
                 s.address = 0;
                 s.port = 4000;
                 s.transportProtocol = Transport::Tcp;
             });
         },
         "The device is not configured."},
        {"Narv has no summary", Integrations::Narv, [] {}, ""},
        {"None has no summary", Integrations::None, [] {}, ""},
        {"An unknown protocol has no summary", Integrations::Protocol(9), [] {}, ""},
    };
    for (const Row& row : rows) {
        // Every row gets a new project, so no setting carries over from the row before it. The
        // defaults have to be added before row.setUp(), because change() edits objects that
        // already exist.
        ScratchProjectDatabase project;
        addSettings();
        row.setUp();
        // A new object per row starts without cached text, so the summary is built from this row's
        // settings.
        IntegrationMetaData summaries;
        EXPECT_EQ(summaries.summary(row.protocol), QString::fromUtf8(row.expected)) << row.what;
    }
}

TEST_F(IntegrationMetaDataTest, ASummaryIsBuiltOnceUntilItsSettingsChange)
{
    change<MqttIntegrationSettings>([](MqttIntegrationSettings& s) { s.brokerAddress = "10.0.0.5"; });
    const QString first = metaData.summary(Integrations::Mqtt);
    EXPECT_EQ(first, QStringLiteral("Broker: 10.0.0.5:1883, Topic root: root"));

    // Changed behind its back: the cached text stays.
    change<MqttIntegrationSettings>([](MqttIntegrationSettings& s) { s.brokerPort = 1884; });
    // Port 1884 is already committed, but the text still says 1883: summary() does not check the
    // settings for changes.
    EXPECT_EQ(metaData.summary(Integrations::Mqtt), first);

    // The spy starts after the first summaries were read, so it counts only what invalidate()
    // announces.
    QSignalSpy spy(&metaData, &IntegrationMetaData::summaryChanged);
    metaData.invalidate(Integrations::Mqtt);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<Integrations::Protocol>(), Integrations::Mqtt);
    EXPECT_EQ(metaData.summary(Integrations::Mqtt), QStringLiteral("Broker: 10.0.0.5:1884, Topic root: root"));
}

TEST_F(IntegrationMetaDataTest, InvalidatingOneProtocolKeepsTheOthersAndRereadsTheActiveProtocol)
{
    metaData.refreshProtocol();
    EXPECT_EQ(metaData.protocol(), Integrations::None);
    // Reading both summaries here puts them into the cache; otherwise the later reads would build
    // them for the first time and show nothing about what was kept.
    const QString api = metaData.summary(Integrations::SimpleEthernetApi);
    EXPECT_EQ(metaData.summary(Integrations::Mqtt), QStringLiteral("The broker is not specified."));

    // Both settings change but only MQTT is invalidated next, so the API summary has to keep its
    // old port.
    change<SimpleEthernetApiSettings>([](SimpleEthernetApiSettings& s) { s.listenPort = 9000; });
    change<MqttIntegrationSettings>([](MqttIntegrationSettings& s) { s.brokerAddress = "broker"; });
    setActiveProtocol(Integrations::Mqtt);
    EXPECT_EQ(metaData.protocol(), Integrations::None); // held until taken again

    QSignalSpy spy(&metaData, &IntegrationMetaData::summaryChanged);
    metaData.invalidate(Integrations::Mqtt);
    // Invalidating a summary also rereads the active protocol, which is how the switch to MQTT
    // becomes visible without refreshProtocol().
    EXPECT_EQ(metaData.protocol(), Integrations::Mqtt);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(metaData.summary(Integrations::SimpleEthernetApi), api);
    EXPECT_EQ(metaData.summary(Integrations::Mqtt), QStringLiteral("Broker: broker:1883, Topic root: root"));

    // Every protocol with a summary can be invalidated, Narv included.
    for (auto protocol : {Integrations::SimpleEthernetApi, Integrations::Dali, Integrations::Narv,
                          Integrations::EthernetOutput}) {
        metaData.invalidate(protocol);
        EXPECT_EQ(spy.last()[0].value<Integrations::Protocol>(), protocol);
    }
    // One signal from the MQTT call and four from the loop make 5.
    EXPECT_EQ(spy.count(), 5);
    // The loop invalidated the API summary too, so port 9000 appears only now.
    EXPECT_EQ(metaData.summary(Integrations::SimpleEthernetApi),
              QStringLiteral("Listen on port 9000, Don't send feedback"));

    // No summary to drop: nothing is announced.
    metaData.invalidate(Integrations::None);
    metaData.invalidate(Integrations::Protocol(9));
    EXPECT_EQ(spy.count(), 5);
}

TEST_F(IntegrationMetaDataTest, ThePropertiesDropOnlyTheMqttSummaryAndKeepTheProtocol)
{
    metaData.refreshProtocol();
    change<MqttIntegrationSettings>([](MqttIntegrationSettings& s) { s.brokerAddress = "broker"; });
    // Any address other than 0 counts as configured, so 1 is enough to get a summary that shows
    // the address.
    change<EthernetOutputIntegrationSettings>([](EthernetOutputIntegrationSettings& s) { s.address = 1; });
    EXPECT_EQ(metaData.summary(Integrations::Mqtt), QStringLiteral("Broker: broker:1883, Topic root: root"));
    const QString output = metaData.summary(Integrations::EthernetOutput);

    // Three things go stale here: the name behind the MQTT topic root, the output address and the
    // active protocol. Only the first may be picked up by the call below.
    change<ProjectProperties>([](ProjectProperties& p) { p.name = "Lobby"; });
    change<EthernetOutputIntegrationSettings>([](EthernetOutputIntegrationSettings& s) { s.address = 2; });
    setActiveProtocol(Integrations::Dali);
    QSignalSpy spy(&metaData, &IntegrationMetaData::summaryChanged);
    metaData.dropMqttSummary();

    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<Integrations::Protocol>(), Integrations::Mqtt);
    // The project now records DALI, but the held value stays None: unlike invalidate(),
    // dropMqttSummary() does not reread the protocol.
    EXPECT_EQ(metaData.protocol(), Integrations::None);
    EXPECT_EQ(metaData.summary(Integrations::Mqtt), QStringLiteral("Broker: broker:1883, Topic root: Lobby"));
    EXPECT_EQ(metaData.summary(Integrations::EthernetOutput), output);
}

TEST_F(IntegrationMetaDataTest, ClearDropsEverySummarySilently)
{
    // Fills the cache for kinds 1 to 5, so that each summary read after clear() would still be the
    // old text if it had been kept.
    for (int protocol = 1; protocol <= 5; ++protocol)
        metaData.summary(Integrations::Protocol(protocol));
    change<SimpleEthernetApiSettings>([](SimpleEthernetApiSettings& s) { s.listenPort = 80; });
    change<DaliIntegrationSettings>([](DaliIntegrationSettings& s) { s.setIntensityMasterTarget(1, 1, 1); });
    change<MqttIntegrationSettings>([](MqttIntegrationSettings& s) { s.brokerAddress = "b"; });
    change<EthernetOutputIntegrationSettings>(
        [](EthernetOutputIntegrationSettings& s) { s.address = ipv4(1, 2, 3, 4); });
    setActiveProtocol(Integrations::SimpleEthernetApi);

    QSignalSpy spy(&metaData, &IntegrationMetaData::summaryChanged);
    metaData.clear();
    EXPECT_EQ(spy.count(), 0);
    // The project records the Simple Ethernet API by now, so clear() does not load the recorded
    // protocol; that is left to a later refresh.
    EXPECT_EQ(metaData.protocol(), Integrations::None);
    EXPECT_EQ(metaData.summary(Integrations::SimpleEthernetApi),
              QStringLiteral("Listen on port 80, Don't send feedback"));
    EXPECT_EQ(metaData.summary(Integrations::Dali), QStringLiteral("There are 1 mapping(s)."));
    EXPECT_EQ(metaData.summary(Integrations::Mqtt), QStringLiteral("Broker: b:1883, Topic root: root"));
    // Only the address was set, so port 1024 and UDP are the defaults.
    EXPECT_EQ(metaData.summary(Integrations::EthernetOutput), QStringLiteral("Address: 1.2.3.4:1024 Protocol: UDP"));
    EXPECT_TRUE(metaData.summary(Integrations::Narv).isEmpty());
}

TEST_F(IntegrationMetaDataTest, AProjectWithoutItsSettingsShowsTheirDefaults)
{
    // This project gets usage records but none of the settings objects that SetUp() adds to the
    // fixture's project.
    ScratchProjectDatabase empty;
    {
        Archive::EditContext context;
        UsageTracker::activateProject();
        context.commit();
    }
    IntegrationMetaData summaries;
    summaries.refreshProtocol();
    EXPECT_EQ(summaries.protocol(), Integrations::None);
    // A missing settings object reads like one at its defaults, so the summary comes out as text
    // and not empty: listening port 1025 and no feedback.
    EXPECT_EQ(summaries.summary(Integrations::SimpleEthernetApi),
              QStringLiteral("Listen on port 1025, Don't send feedback"));
    EXPECT_EQ(summaries.summary(Integrations::Dali), QStringLiteral("There are 0 mapping(s)."));
    EXPECT_EQ(summaries.summary(Integrations::Mqtt), QStringLiteral("The broker is not specified."));
    EXPECT_EQ(summaries.summary(Integrations::EthernetOutput), QStringLiteral("The device is not configured."));
}

} // namespace integration_meta_data_test
