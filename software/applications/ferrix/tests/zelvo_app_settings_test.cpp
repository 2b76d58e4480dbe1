/*
 * Checks the one-time copy of a former product's settings into the running version's group. Each
 * test fills the former store or leaves it empty, runs the migration and reads both stores back
 * through fresh QSettings objects. The stores are persistent and shared by the tests, so the
 * fixture empties them on both sides of each test.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "app/zelvo_app.h"
#include "korvel_widgets/settings/versioned_settings.h"

namespace {

// An organisation name used just for this test keeps its clearing and writing apart from real
// settings.
const QString kOrganisation = QStringLiteral("ZelvoSettingsTest");
const QString kApplication = QStringLiteral("Vantix");
const QString kFormer = QStringLiteral("Ferrix");
// Gives the group name "3.2.0" that the expectations below spell out.
const SoftwareVersion kRunning(3, 2, 0);

} // namespace

class ZelvoAppSettingsTest : public ::testing::Test
{
protected:
    // Clearing beforehand as well removes what an aborted run left, above all the marker that
    // would stop the migration.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    void clear()
    {
        QSettings(kOrganisation, kApplication).clear();
        QSettings(kOrganisation, kFormer).clear();
    }
    // An absent key yields an invalid QVariant, which the tests use to tell "not copied" from an
    // empty value.
    QVariant own(const QString& key) { return QSettings(kOrganisation, kApplication).value(key); }
};

// The former product's settings of every version reach the running version's group of the
// application once; other groups stay behind, and the former store keeps no group of the
// running version.
TEST_F(ZelvoAppSettingsTest, FormerSettingsAreCopiedOnceOnTheFirstStart)
{
    {
        // The block destroys this object before the migration, which writes its pending values to
        // the store.
        QSettings former(kOrganisation, kFormer);
        former.setValue(QStringLiteral("3.2.0/File/LastProject"), QStringLiteral("/p/new.vnproj"));
        former.setValue(QStringLiteral("3.1.0/File/LastProject"), QStringLiteral("/p/old.vnproj"));
        former.setValue(QStringLiteral("3.1.0/Geometry/Main/State"), 7);
        former.setValue(QStringLiteral("2.0.0/Preference/System/Theme"), QStringLiteral("light"));
        former.setValue(QStringLiteral("2.0.0/Walkthrough/Done"), true);
        former.setValue(QStringLiteral("2.0.0/NewProject/Units"), 2);
        former.setValue(QStringLiteral("2.0.0/Secret/Token"), QStringLiteral("x"));
    }
    ASSERT_TRUE(ZelvoApp::migrateFormerSettings(kOrganisation, kApplication, kFormer, kRunning));

    EXPECT_EQ(own(QStringLiteral("3.2.0/File/LastProject")).toString(), QStringLiteral("/p/new.vnproj"))
        << "the newest former value wins";
    // Values are gathered key by key: the state exists only under 3.1.0 and the theme only under
    // 2.0.0, yet both arrive under 3.2.0.
    EXPECT_EQ(own(QStringLiteral("3.2.0/Geometry/Main/State")).toInt(), 7);
    EXPECT_EQ(own(QStringLiteral("3.2.0/Preference/System/Theme")).toString(), QStringLiteral("light"));
    EXPECT_TRUE(own(QStringLiteral("3.2.0/Walkthrough/Done")).toBool());
    EXPECT_EQ(own(QStringLiteral("3.2.0/NewProject/Units")).toInt(), 2);
    EXPECT_FALSE(own(QStringLiteral("3.2.0/Secret/Token")).isValid()) << "only the five groups move";
    EXPECT_FALSE(QSettings(kOrganisation, kFormer).childGroups().contains(QStringLiteral("3.2.0")));
    EXPECT_TRUE(QSettings(kOrganisation, kFormer).contains(QStringLiteral("3.1.0/File/LastProject")))
        << "older former groups stay";

    // A later start finds the marker and leaves the application's own changes alone.
    QSettings(kOrganisation, kApplication).setValue(QStringLiteral("3.2.0/File/LastProject"), QStringLiteral("/mine"));
    // Gives the second run something it would copy if it ignored the marker; "/again" must not
    // replace "/mine".
    QSettings(kOrganisation, kFormer).setValue(QStringLiteral("3.2.0/File/LastProject"), QStringLiteral("/again"));
    EXPECT_FALSE(ZelvoApp::migrateFormerSettings(kOrganisation, kApplication, kFormer, kRunning));
    EXPECT_EQ(own(QStringLiteral("3.2.0/File/LastProject")).toString(), QStringLiteral("/mine"));
}

TEST_F(ZelvoAppSettingsTest, NoFormerSettingsStillMarksTheFirstStart)
{
    EXPECT_TRUE(ZelvoApp::migrateFormerSettings(kOrganisation, kApplication, kFormer, kRunning));
    // With nothing to copy, no version group appears, so the marker is not kept inside "3.2.0".
    // The second call still returns false because of it.
    EXPECT_FALSE(QSettings(kOrganisation, kApplication).childGroups().contains(QStringLiteral("3.2.0")));
    EXPECT_FALSE(ZelvoApp::migrateFormerSettings(kOrganisation, kApplication, kFormer, kRunning));
}
