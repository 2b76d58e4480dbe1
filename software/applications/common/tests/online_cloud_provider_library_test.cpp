// The list of portals: downloaded from the design service (the fake on loopback), cached,
// refreshed with its entity tag, followed by the two built-in portals.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "cloud/online_cloud_provider_library.h"
#include "cloud_test_support.h"
#include "korvel_widgets/settings/versioned_settings.h"

namespace online_cloud_provider_library_test {

using cloud_test::Answer;
using cloud_test::waitFor;

class OnlineCloudProviderLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud_test::certificates().isValid()) << cloud_test::certificates().error().toStdString();
        ASSERT_TRUE(m_folder.isValid());
        m_savedTag = VersionedSettings::instance().value(QLatin1String(OnlineCloudProviderLibrary::entityTagKey),
                                                         QVariant(), false);
        VersionedSettings::instance().remove(QLatin1String(OnlineCloudProviderLibrary::entityTagKey), true);
    }

    void TearDown() override
    {
        if (m_savedTag.isValid())
            VersionedSettings::instance().setValue(QLatin1String(OnlineCloudProviderLibrary::entityTagKey), m_savedTag);
        else
            VersionedSettings::instance().remove(QLatin1String(OnlineCloudProviderLibrary::entityTagKey), true);
    }

    std::unique_ptr<OnlineCloudProviderLibrary> start()
    {
        auto library = std::make_unique<OnlineCloudProviderLibrary>(folder());
        EXPECT_TRUE(waitFor([&] { return !library->isDownloading(); }));
        return library;
    }

    QString folder() const { return m_folder.path() + QStringLiteral("/downloads"); }
    QString storedTag() const
    {
        return VersionedSettings::instance().value(QLatin1String(OnlineCloudProviderLibrary::entityTagKey)).toString();
    }

    cloud_test::CloudEnvironment env;

private:
    QTemporaryDir m_folder;
    QVariant m_savedTag;
};

const QByteArray listBody = R"([
    {"origin": "eu.portal.test", "apiDomain": "eu-api.test", "name": "Europe"},
    {"origin": "", "name": "empty origin"},
    {"name": "no origin"},
    {"origin": 7},
    {"origin": "bare.portal.test"},
    {"origin": "typed.portal.test", "apiDomain": 5, "name": ""},
    {"origin": "portal.test", "apiDomain": "override-api.test", "name": "Downloaded"}
])";

const std::vector<CloudProvider> builtIns{{"portal.test", QString(), "Orvane Cloud"},
                                          {"demo-portal.test", "demo-api.test", "Orvane Cloud (Demo)"}};

TEST_F(OnlineCloudProviderLibraryTest, AFirstDownloadIsStoredWithItsTagAndListedBeforeTheBuiltIns)
{
    env.design.on("GET", "/cloud_providers.json", Answer{200, listBody, {{"ETag", "\"v1-gzip\""}}});
    const auto library = start();
    ASSERT_EQ(env.design.count(), 1);
    EXPECT_FALSE(env.design.at(0).headers.contains("if-none-match")) << "no cache, no tag";

    QFile cache(library->cacheFilePath());
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_EQ(cache.readAll(), listBody) << "the body byte for byte";
    EXPECT_EQ(library->cacheFilePath(), folder() + QStringLiteral("/cloud_providers.json"));
    EXPECT_EQ(storedTag(), QStringLiteral("\"v1\""));

    std::vector<CloudProvider> expected{{"eu.portal.test", "eu-api.test", "Europe"},
                                        {"bare.portal.test", QString(), QString()},
                                        {"typed.portal.test", QString(), ""},
                                        {"portal.test", "override-api.test", "Downloaded"}};
    expected.insert(expected.end(), builtIns.begin(), builtIns.end());
    EXPECT_EQ(library->providers(), expected);

    struct Row
    {
        const char* origin;
        QString apiDomain;
        QString name;
    } rows[] = {
        {"eu.portal.test", "eu-api.test", "Europe"},
        {"bare.portal.test", "cloud.test", "bare.portal.test"},
        {"typed.portal.test", "cloud.test", ""},
        {"portal.test", "override-api.test", "Downloaded"},
        {"demo-portal.test", "demo-api.test", "Orvane Cloud (Demo)"},
        {"EU.portal.test", QString(), QString()},
        {"nowhere.test", QString(), QString()},
    };
    for (const Row& row : rows) {
        const QString origin = QLatin1String(row.origin);
        EXPECT_EQ(library->apiDomainForOrigin(origin), row.apiDomain) << row.origin;
        EXPECT_EQ(library->apiDomainForOrigin(origin).isNull(), row.apiDomain.isNull()) << row.origin;
        EXPECT_EQ(library->nameForOrigin(origin), row.name) << row.origin;
        EXPECT_EQ(library->nameForOrigin(origin).isNull(), row.name.isNull()) << row.origin;
        EXPECT_EQ(library->containsOrigin(origin), !row.apiDomain.isNull()) << row.origin;
    }
}

TEST_F(OnlineCloudProviderLibraryTest, TheNextStartSendsTheTagAndKeepsTheCacheOnNotModified)
{
    env.design.on("GET", "/cloud_providers.json", Answer{200, listBody, {{"ETag", "W/\"a-gzip-gzip\""}}});
    start();
    EXPECT_EQ(storedTag(), QStringLiteral("W/\"a\""));

    env.design.on("GET", "/cloud_providers.json", Answer{304, {}, {{"ETag", "\"other\""}}});
    const auto again = start();
    ASSERT_EQ(env.design.count(), 2);
    EXPECT_EQ(env.design.at(1).headers.value("if-none-match"), "W/\"a\"");
    EXPECT_EQ(again->providers().size(), 4u + builtIns.size());
    EXPECT_EQ(storedTag(), QStringLiteral("W/\"a\""));

    // A failed download keeps the cache and the tag too; an unchanged tag is kept as it is.
    env.design.on("GET", "/cloud_providers.json", Answer{500, "[]"});
    EXPECT_EQ(start()->providers().size(), 4u + builtIns.size());
    env.design.on("GET", "/cloud_providers.json", Answer{200, "not json", {{"ETag", "\"b\""}}});
    EXPECT_EQ(start()->providers(), builtIns);
    EXPECT_EQ(storedTag(), QStringLiteral("\"b\""));
}

TEST_F(OnlineCloudProviderLibraryTest, TheListIsFetchedOnlyOverHttps)
{
    for (const char* base : {"http://design.test", "ftp://design.test"}) {
        env.setDeployment("makerWebServiceUrl", QLatin1String(base));
        cloud_test::LogCapture log("app.cloud");
        const auto library = start();
        EXPECT_EQ(library->providers(), builtIns) << base;
        EXPECT_EQ(log.lines().size(), 1) << base;
    }
    // Without a service address nothing is asked.
    env.setDeployment("makerWebServiceUrl", QString());
    const auto quiet = start();
    EXPECT_FALSE(quiet->isDownloading());
    cloud_test::spin(50);
    EXPECT_EQ(env.design.count(), 0);
}

// The cache is replaced whole or not at all: a folder that cannot be written keeps the
// list in memory as it was and stores no tag.
TEST_F(OnlineCloudProviderLibraryTest, AnUnwritableCacheKeepsThePreviousList)
{
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the folder should be";
    blocker.close();
    env.design.on("GET", "/cloud_providers.json", Answer{200, listBody, {{"ETag", "\"v1\""}}});
    const auto library = start();
    EXPECT_EQ(library->providers(), builtIns);
    EXPECT_TRUE(storedTag().isEmpty());
}

TEST_F(OnlineCloudProviderLibraryTest, UnsetBuiltInPortalsAreNotListed)
{
    env.setDeployment("cloudDemoServiceHost", QString());
    env.setDeployment("makerWebServiceUrl", QString());
    const auto library = start();
    EXPECT_EQ(library->providers(), (std::vector<CloudProvider>{builtIns.front()}));
    EXPECT_FALSE(library->containsOrigin(QString()));
}

} // namespace online_cloud_provider_library_test
