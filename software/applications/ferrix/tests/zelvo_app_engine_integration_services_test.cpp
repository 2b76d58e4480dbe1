// The application engine's tests of the integrations.
#include "zelvo_app_engine_test_support.h"

namespace zelvo_app_engine_test {

// Each integration settings object (and the project properties, which may name the MQTT
// topic root) reaches the summaries through its handler; activation takes the protocol in
// force and deactivation drops the summaries without a word.
TEST_F(ActiveProjectTest, IntegrationChangesReachTheirSummaries)
{
    {
        // The settings are committed together before activation, so the engine finds them when it
        // opens the project and no change handler is involved yet.
        Archive::EditContext context;
        addNewObject(SimpleEthernetApiSettings::OBJECT_ID, new SimpleEthernetApiSettings());
        addNewObject(DaliIntegrationSettings::OBJECT_ID, new DaliIntegrationSettings());
        auto* mqtt = new MqttIntegrationSettings();
        // MQTT is the one integration switched on here, which makes it the protocol in force after
        // activation. The port is not set, so the 1883 in the first summary is the default.
        mqtt->enabled = true;
        mqtt->brokerAddress = QStringLiteral("10.0.0.5");
        addNewObject(MqttIntegrationSettings::OBJECT_ID, mqtt);
        addNewObject(EthernetOutputIntegrationSettings::OBJECT_ID, new EthernetOutputIntegrationSettings());
        context.commit();
    }
    ProgressHandler progress(nullptr, nullptr, nullptr);
    IntegrationMetaData* metaData = engine->integrationServices().integrationMetaData();
    ASSERT_NE(metaData, nullptr);
    // The MQTT settings are already committed at this point, yet the protocol stays None until the
    // project is activated.
    EXPECT_EQ(metaData->protocol(), Integrations::None);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_EQ(metaData->protocol(), Integrations::Mqtt);
    EXPECT_EQ(metaData->summary(Integrations::Mqtt), QStringLiteral("Broker: 10.0.0.5:1883, Topic root: root"));

    using Handler = void (ZelvoAppEngine::*)(const Archive::ObjectChangeSignal&);
    // One case of the table: the object to watch, the engine's handler for it, an edit that
    // changes it, and the protocol whose summary must be announced. The last two rows both expect
    // Mqtt, since two objects feed that summary.
    struct Row
    {
        Archive::ObjectId object;
        Handler handler;
        std::function<void()> edit;
        Integrations::Protocol protocol;
    } rows[] = {
        {SimpleEthernetApiSettings::OBJECT_ID, &ZelvoAppEngine::onSimpleEthernetApiSettingsChanged,
         [] { Archive::edit<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID)->listenPort = 7000; },
         Integrations::SimpleEthernetApi},
        {DaliIntegrationSettings::OBJECT_ID, &ZelvoAppEngine::onDaliIntegrationSettingsChanged,
         [] {
             auto dali = Archive::edit<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID);
             dali->setIntensityMasterTarget(1, 2, 3);
         },
         Integrations::Dali},
        {BrevanConfigData::OBJECT_ID, &ZelvoAppEngine::onBrevanConfigDataChanged,
         [] { Archive::edit<BrevanConfigData>(BrevanConfigData::OBJECT_ID)->pairedIdentity = QStringLiteral("p"); },
         Integrations::Narv},
        {MqttIntegrationSettings::OBJECT_ID, &ZelvoAppEngine::onMqttIntegrationSettingsChanged,
         [] { Archive::edit<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID)->brokerPort = 1884; },
         Integrations::Mqtt},
        {EthernetOutputIntegrationSettings::OBJECT_ID, &ZelvoAppEngine::onEthernetOutputIntegrationSettingsChanged,
         [] {
             Archive::edit<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)->port = 9;
         },
         Integrations::EthernetOutput},
        {ProjectProperties::OBJECT_ID, &ZelvoAppEngine::onProjectPropertiesChanged,
         [] { Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID)->name = QStringLiteral("Lobby"); },
         Integrations::Mqtt},
    };
    // The order matters for the final check: the MQTT row sets port 1884 and the later project row
    // sets the name, and the summary must show both.
    for (const Row& row : rows) {
        // Lives for one row only, so the next edit is not delivered through an earlier row's
        // handler as well.
        Archive::ObjectTransponder transponder(0, row.object);
        // The engine is the context object, so the connection ends with it. The lambda holds the
        // row by reference, which is valid because the table outlives the transponder.
        QObject::connect(&transponder, &Archive::ObjectTransponder::objectChanged, engine.get(),
                         [this, &row](const Archive::ObjectChangeSignal& signal) {
                             (engine.get()->*row.handler)(signal);
                         });
        QSignalSpy spy(metaData, &IntegrationMetaData::summaryChanged);
        Archive::EditContext context;
        row.edit();
        context.commit();
        // One commit must give exactly one signal. The ASSERT also guards the access to the first
        // signal's arguments.
        ASSERT_EQ(spy.count(), 1) << row.object;
        EXPECT_EQ(spy[0][0].value<Integrations::Protocol>(), row.protocol) << row.object;
    }
    // Port 7000 comes from the first row's edit; the feedback part was never set and shows the
    // default.
    EXPECT_EQ(metaData->summary(Integrations::SimpleEthernetApi),
              QStringLiteral("Listen on port 7000, Don't send feedback"));
    EXPECT_EQ(metaData->summary(Integrations::Mqtt), QStringLiteral("Broker: 10.0.0.5:1884, Topic root: Lobby"));

    // A new spy counts from zero, so it sees the deactivation alone.
    QSignalSpy quiet(metaData, &IntegrationMetaData::summaryChanged);
    engine->deactivateProject(progress);
    EXPECT_EQ(quiet.count(), 0);
    {
        Archive::EditContext context;
        Archive::edit<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID)->brokerAddress.clear();
        context.commit();
    }
    // Dropped by the deactivation: read again.
    EXPECT_EQ(metaData->summary(Integrations::Mqtt), QStringLiteral("The broker is not specified."));
}

} // namespace zelvo_app_engine_test
