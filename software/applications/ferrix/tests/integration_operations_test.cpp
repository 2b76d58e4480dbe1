/*
 * Tests the operations that store a project's cloud connection and switch its integration
 * protocol. A connection is held twice, as text fields in the project properties and as a live
 * shared object, and the comparison looks at both. The active protocol is likewise held as an
 * enabled flag in each of five settings objects and as a recorded kind, which integrations() folds
 * into one string. Changes go through inContext(), so they are committed before the next check
 * reads them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "command_test_support.h"
#include "appengine/integration_meta_data.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud_connection_test_support.h"
#include "cloud/project_cloud_connection.h"
#include "commands/operations/integration_operations.h"
#include "dali/dali_integration_settings.h"
#include "integrations/brevan_config_data.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "project/project_defaults.h"
#include "project/project_properties.h"
#include "scratch_project_database.h"

namespace integration_operations_test {
namespace {

template <class F>
void inContext(F&& f)
{
    command_test::commitEdit(std::forward<F>(f));
}

using cloud_test::connection;

class IntegrationOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inContext([this] {
            // The processor settings that integrations() reads are not ensured separately below,
            // so they have to come from these defaults. The helpers dereference what they look up,
            // so every object must exist before a test starts.
            ProjectDefaults::ensureDefaults(m_database.id());
            ProjectDefaults::ensureObject<ProjectCloudConnection>(ProjectCloudConnection::ARRAY_ID,
                                                                  ProjectCloudConnection::OBJECT_ID, m_database.id());
            ProjectDefaults::ensureObject<SimpleEthernetApiSettings>(0, SimpleEthernetApiSettings::OBJECT_ID,
                                                                     m_database.id());
            ProjectDefaults::ensureObject<DaliIntegrationSettings>(0, DaliIntegrationSettings::OBJECT_ID,
                                                                   m_database.id());
            ProjectDefaults::ensureObject<MqttIntegrationSettings>(0, MqttIntegrationSettings::OBJECT_ID,
                                                                   m_database.id());
            ProjectDefaults::ensureObject<EthernetOutputIntegrationSettings>(
                0, EthernetOutputIntegrationSettings::OBJECT_ID, m_database.id());
            // The recorded kind is kept in the usage records, which integrations() reads even
            // before the first switch.
            UsageTracker::getOrCreateAll();
        });
    }

    static Archive::ConstObjectPtr<ProjectProperties> properties()
    {
        return Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    }
    // Returns null when the project holds no connection. Comparing the pointers tells whether it
    // is the same object; comparing what they point to tells whether the values are equal.
    static std::shared_ptr<CloudConnection> live()
    {
        return Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID)->connection;
    }
    // Passing null clears the stored site.
    static void store(const std::shared_ptr<CloudConnection>& stored)
    {
        inContext([&] { ZelvoOperations::setProjectCloudConnection(stored); });
    }

    template <class Settings>
    static char flag()
    {
        return Archive::get<Settings>(Settings::OBJECT_ID)->enabled ? '1' : '0';
    }
    // The enabled flags of the Simple Ethernet API, DALI, processor, MQTT and Ethernet
    // output settings as 0/1, and the recorded kind.
    static std::string integrations()
    {
        // The braces build a string from single characters, and the position of each matches its
        // kind: MQTT, kind 4, sets the fourth digit, so MQTT alone reads "00010 kind 4".
        const std::string flags{flag<SimpleEthernetApiSettings>(), flag<DaliIntegrationSettings>(),
                                flag<BrevanConfigData>(), flag<MqttIntegrationSettings>(),
                                flag<EthernetOutputIntegrationSettings>()};
        return flags + " kind " + std::to_string(UsageTracker::integrationValue());
    }
    static void switchTo(int32_t kind)
    {
        inContext([&] { ZelvoOperations::setIntegrationProtocol(kind); });
    }

    ScratchProjectDatabase m_database;
};

TEST_F(IntegrationOperationsTest, NoConnectionDiffersOnlyFromAStoredSite)
{
    EXPECT_FALSE(ZelvoOperations::cloudConnectionDiffers(nullptr));

    const auto site = connection(QStringLiteral("site-1"), QStringLiteral("Head office"));
    EXPECT_TRUE(ZelvoOperations::cloudConnectionDiffers(site));
    store(site);
    EXPECT_EQ(properties()->cloudOrigin, QStringLiteral("portal.example.com"));
    EXPECT_EQ(properties()->cloudApiDomain, QStringLiteral("api.example.com"));
    EXPECT_EQ(properties()->cloudSiteId, QStringLiteral("site-1"));
    EXPECT_EQ(properties()->cloudSiteName, QStringLiteral("Head office"));
    ASSERT_TRUE(live());
    EXPECT_TRUE(*live() == *site);
    EXPECT_FALSE(ZelvoOperations::cloudConnectionDiffers(site));
    // The same null argument gave false above; it is a difference now because a site is stored.
    EXPECT_TRUE(ZelvoOperations::cloudConnectionDiffers(nullptr));

    // Clearing keeps the portal and the site name; only the site goes.
    store(nullptr);
    EXPECT_TRUE(properties()->cloudSiteId.isEmpty());
    EXPECT_EQ(properties()->cloudOrigin, QStringLiteral("portal.example.com"));
    EXPECT_EQ(properties()->cloudSiteName, QStringLiteral("Head office"));
    EXPECT_FALSE(live());
    // The portal and the site name are still stored, so it is the empty site id that makes the
    // project count as unconnected.
    EXPECT_FALSE(ZelvoOperations::cloudConnectionDiffers(nullptr));
}

TEST_F(IntegrationOperationsTest, ASiteNameAloneDiffersOnlyThroughTheLiveConnection)
{
    store(connection(QStringLiteral("site-1"), QStringLiteral("Head office")));
    // Same site and portal, but another name than the live connection carries, and that is enough
    // to differ.
    const auto renamed = connection(QStringLiteral("site-1"), QStringLiteral("Main office"));
    EXPECT_TRUE(ZelvoOperations::cloudConnectionDiffers(renamed));

    // With the live connection renamed too, the stored name alone is no change.
    inContext([&] {
        // Replaces only the live object and leaves the project properties alone, which the store
        // operation would have updated together with it.
        Archive::edit<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID)->connection = renamed;
    });
    EXPECT_EQ(properties()->cloudSiteName, QStringLiteral("Head office"));
    EXPECT_FALSE(ZelvoOperations::cloudConnectionDiffers(renamed));

    // Another site or portal is a change whatever the live connection holds.
    const auto otherSite = connection(QStringLiteral("site-2"), QStringLiteral("Main office"));
    EXPECT_TRUE(ZelvoOperations::cloudConnectionDiffers(otherSite));
    inContext([] {
        Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID)->cloudOrigin = QStringLiteral("other.example.com");
    });
    // The live connection is this very object, so the difference can only come from the stored
    // portal.
    EXPECT_TRUE(ZelvoOperations::cloudConnectionDiffers(renamed));
}

TEST_F(IntegrationOperationsTest, StoringAnEqualConnectionKeepsTheLiveOne)
{
    const auto first = connection(QStringLiteral("site-1"), QStringLiteral("Head office"));
    store(first);
    // A second object with equal values. The check below compares pointers, so it fails if the
    // project takes over the new object.
    store(connection(QStringLiteral("site-1"), QStringLiteral("Head office")));
    EXPECT_EQ(live(), first) << "an equal connection does not replace the one the project holds";
}

// The steps run on one project without a reset, so each expected string also shows that the
// previous protocol was switched off. None clears the last flag and records kind 0.
TEST_F(IntegrationOperationsTest, OneProtocolIsEnabledAtATime)
{
    EXPECT_EQ(integrations(), "00000 kind 0");
    // Each switch, in turn, and what it leaves; switching to the current kind changes nothing.
    const std::pair<int32_t, const char*> steps[] = {
        {Integrations::Mqtt, "00010 kind 4"},           {Integrations::Dali, "01000 kind 2"},
        {Integrations::Dali, "01000 kind 2"},           {Integrations::Narv, "00100 kind 3"},
        {Integrations::EthernetOutput, "00001 kind 5"}, {Integrations::SimpleEthernetApi, "10000 kind 1"},
        {Integrations::None, "00000 kind 0"},
    };
    for (const auto& [kind, expected] : steps) {
        switchTo(kind);
        EXPECT_EQ(integrations(), expected) << kind;
    }

    // An unknown kind has no settings to switch.
    inContext([] { ZelvoOperations::setIntegrationEnabled(9, true); });
    // The call above sets a flag directly instead of switching the protocol; with kind 9 neither
    // the flags nor the recorded kind move.
    EXPECT_EQ(integrations(), "00000 kind 0");
}

} // namespace
} // namespace integration_operations_test
