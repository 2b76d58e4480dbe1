/*
 * Runs VersionedSettings against a real QSettings store which the fixture opens a second time
 * under the same organisation and application. Tests that need older data write it through the raw
 * store under full keys such as "2.0.0/k", then construct the object with open(), because
 * construction is where a requested clear takes effect. Results are checked through the object,
 * with keys relative to a version group, or through stored(), which shows what really lies in a
 * group. Reading through the object can itself write to the store, so the order of reads and
 * checks matters.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "korvel_widgets/settings/versioned_settings.h"

namespace {

const QString Organisation = QStringLiteral("KorvelTest");
const QString Application = QStringLiteral("versioned_settings_test");
// Older and newer are relative to this version: 2.0.0 and 2.1.0.RC1 count as older, 3.0.0 does
// not.
const SoftwareVersion Running(2, 1, 0);

// Each test starts from an empty store of its own name and writes the older groups
// directly, as earlier releases left them.
class VersionedSettingsTest : public ::testing::Test
{
protected:
    // Clearing on both sides keeps leftovers of an aborted run out of a test and leaves no keys
    // behind after the last one.
    void SetUp() override { raw.clear(); }
    void TearDown() override { raw.clear(); }

    // Syncs the seeded keys before the object under test is constructed on the same store. The
    // caller owns the result, so one test can open several versions in turn.
    std::unique_ptr<VersionedSettings> open(const SoftwareVersion& version = Running)
    {
        raw.sync();
        return std::make_unique<VersionedSettings>(Organisation, Application, version);
    }

    // Looks up a full key, version group included, without going through inheritance. Checking a
    // key this way therefore never causes the copy forward that it is meant to detect.
    QVariant stored(const QString& key)
    {
        raw.sync();
        return raw.value(key);
    }

    QSettings raw{Organisation, Application};
};

TEST_F(VersionedSettingsTest, KeysLiveInTheRunningVersionsGroup)
{
    auto settings = open();
    EXPECT_EQ(settings->currentGroup(), QStringLiteral("2.1.0"));
    settings->setValue(QStringLiteral("File/LastProject"), QStringLiteral("/p/Hall.vnproj"));
    settings->settings().sync();
    EXPECT_EQ(stored(QStringLiteral("2.1.0/File/LastProject")).toString(), QStringLiteral("/p/Hall.vnproj"));

    // The fourth argument combines the kind of pre-release with its number, and both show up in
    // the group name as the suffix ".RC3".
    auto preRelease = open(SoftwareVersion(2, 1, 0, SoftwareVersion::ReleaseCandidate | 3));
    EXPECT_EQ(preRelease->currentGroup(), QStringLiteral("2.1.0.RC3"));
}

// A default-constructed version gives an empty group name, so keys sit at the top level of the
// store. The clear happens once, during open(): "b", written before it, is gone, while "c",
// written after it, stays.
TEST_F(VersionedSettingsTest, WithoutVersionEverythingIsTopLevel)
{
    raw.setValue(QStringLiteral("2.0.0/a"), 1);
    raw.setValue(QStringLiteral("ClearSettingsOnStartup"), true);
    raw.setValue(QStringLiteral("b"), 2);
    auto settings = open(SoftwareVersion());
    EXPECT_TRUE(settings->currentGroup().isEmpty());
    EXPECT_TRUE(settings->olderVersions().empty());
    EXPECT_FALSE(settings->value(QStringLiteral("b")).isValid()) << "the top-level clear removed it";
    EXPECT_FALSE(settings->value(QStringLiteral("a")).isValid()) << "no older group is consulted";
    EXPECT_EQ(stored(QStringLiteral("ClearSettingsOnStartup")).toBool(), false);
    settings->setValue(QStringLiteral("c"), 3);
    settings->settings().sync();
    EXPECT_EQ(stored(QStringLiteral("c")).toInt(), 3);
}

// The running group has no "k", so the search goes through 2.1.0.RC1, 2.0.0 and 1.0.0 in that
// order and stops at "candidate". Of the five seeded groups, 3.0.0 is left out as newer and
// "notaversion" because it is no version number.
TEST_F(VersionedSettingsTest, ValueIsInheritedFromTheNewestOlderVersionAndCarriedForward)
{
    raw.setValue(QStringLiteral("1.0.0/k"), QStringLiteral("oldest"));
    raw.setValue(QStringLiteral("2.0.0/k"), QStringLiteral("older"));
    raw.setValue(QStringLiteral("2.1.0.RC1/k"), QStringLiteral("candidate"));
    raw.setValue(QStringLiteral("3.0.0/k"), QStringLiteral("newer"));
    raw.setValue(QStringLiteral("notaversion/k"), QStringLiteral("ignored"));
    auto settings = open();

    // An assertion that ends the test, since indexes 0 and 2 below would be out of range in a
    // shorter list.
    ASSERT_EQ(settings->olderVersions().size(), 3u);
    EXPECT_EQ(settings->olderVersions()[0].group, QStringLiteral("2.1.0.RC1"));
    EXPECT_EQ(settings->olderVersions()[2].group, QStringLiteral("1.0.0"));
    EXPECT_EQ(settings->value(QStringLiteral("k")).toString(), QStringLiteral("candidate"));
    EXPECT_EQ(stored(QStringLiteral("2.1.0/k")).toString(), QStringLiteral("candidate")) << "carried forward";

    // The same object stays usable after a removal: a value written afterwards is read back, and a
    // key found in no version gives the caller's default, here 7.
    settings->removeGroup(QString(), true);
    raw.sync();
    settings->setValue(QStringLiteral("k"), QStringLiteral("again"));
    EXPECT_EQ(settings->value(QStringLiteral("k")).toString(), QStringLiteral("again"));
    EXPECT_EQ(settings->value(QStringLiteral("missing"), 7).toInt(), 7);
}

TEST_F(VersionedSettingsTest, CopyIsFoundAfterTheOlderGroupIsGone)
{
    raw.setValue(QStringLiteral("2.0.0/k"), 5);
    auto settings = open();
    // This first read must come before the removal, because it puts the copy into 2.1.0 that the
    // second read finds.
    EXPECT_EQ(settings->value(QStringLiteral("k")).toInt(), 5);
    // settings() works from the root of the store, so a whole version group can be named directly.
    settings->settings().remove(QStringLiteral("2.0.0"));
    EXPECT_EQ(settings->value(QStringLiteral("k")).toInt(), 5);
}

// "2.0" is accepted as a version, but the listed group name is the three-number form. The lookup
// goes to "2.0.0/k" while the value lies under "2.0/k", so nothing is found.
TEST_F(VersionedSettingsTest, GroupNamedWithTwoNumbersIsFiledUnderThreeNumbers)
{
    raw.setValue(QStringLiteral("2.0/k"), 5);
    auto settings = open();
    ASSERT_EQ(settings->olderVersions().size(), 1u);
    EXPECT_EQ(settings->olderVersions()[0].group, QStringLiteral("2.0.0"));
    EXPECT_FALSE(settings->value(QStringLiteral("k")).isValid());
}

// The search finds no "k" in 2.1.0 or 2.0.0, and the false flag in 2.0.0 ends it before 1.0.0. The
// flag limits lookups only: 1.0.0 is still listed among the older versions.
TEST_F(VersionedSettingsTest, InheritanceStopsAtAGroupThatSaysSo)
{
    raw.setValue(QStringLiteral("1.0.0/k"), QStringLiteral("too old"));
    raw.setValue(QStringLiteral("2.0.0/InheritsOlderVersions"), false);
    raw.setValue(QStringLiteral("2.0.0/other"), 1);
    auto settings = open();
    EXPECT_FALSE(settings->olderVersions()[0].inheritsOlderVersions);
    EXPECT_TRUE(settings->olderVersions()[1].inheritsOlderVersions) << "absent means true";
    EXPECT_FALSE(settings->value(QStringLiteral("k")).isValid());
}

TEST_F(VersionedSettingsTest, NullValueInTheCurrentGroupCountsAsMissing)
{
    raw.setValue(QStringLiteral("2.0.0/k"), 5);
    // The key exists here but holds a null value, so the lookup moves on to 2.0.0 and returns 5.
    raw.setValue(QStringLiteral("2.1.0/k"), QVariant());
    auto settings = open();
    EXPECT_EQ(settings->value(QStringLiteral("k")).toInt(), 5);
    EXPECT_FALSE(settings->value(QStringLiteral("k2"), QVariant(), false).isValid());
}

// The flag is read from the running version's group, yet the clear also takes the 2.0.0 group and
// the top-level key "loose". Afterwards both flags are written as false, so the next start does
// not clear again.
TEST_F(VersionedSettingsTest, ClearSettingsOnStartupWipesTheWholeStore)
{
    raw.setValue(QStringLiteral("2.0.0/k"), 5);
    raw.setValue(QStringLiteral("2.1.0/k"), 6);
    raw.setValue(QStringLiteral("2.1.0/ClearSettingsOnStartup"), true);
    raw.setValue(QStringLiteral("loose"), 1);
    auto settings = open();
    settings->settings().sync();
    raw.sync();
    QStringList keys = raw.allKeys();
    // Sorted so that the comparison does not depend on the order in which QSettings lists its
    // keys.
    keys.sort();
    EXPECT_EQ(keys, QStringList({QStringLiteral("2.1.0/ClearSettingsOnStartup"),
                                 QStringLiteral("2.1.0/InheritsOlderVersions")}));
    EXPECT_FALSE(raw.value(QStringLiteral("2.1.0/ClearSettingsOnStartup")).toBool());
    EXPECT_FALSE(raw.value(QStringLiteral("2.1.0/InheritsOlderVersions")).toBool());
    EXPECT_FALSE(settings->value(QStringLiteral("k")).isValid()) << "the older group's key went with the store";
}

// Returned keys keep the group prefix but drop the version, so "g/a" in 2.1.0 and in 2.0.0 is one
// entry.
TEST_F(VersionedSettingsTest, AllKeysByInheritanceMode)
{
    raw.setValue(QStringLiteral("2.1.0/g/a"), 1);
    raw.setValue(QStringLiteral("2.0.0/g/a"), 2);
    raw.setValue(QStringLiteral("2.0.0/g/sub/b"), 3);
    raw.setValue(QStringLiteral("1.0.0/g/c"), 4);
    raw.setValue(QStringLiteral("1.0.0/h/d"), 5);
    auto settings = open();

    EXPECT_EQ(settings->allKeys(QStringLiteral("g"), VersionedSettings::CurrentVersionOnly),
              QStringList({QStringLiteral("g/a")}));
    // The running version already has a key below "g", so the older versions add nothing; "h"
    // further down is empty there and is filled from 1.0.0.
    EXPECT_EQ(settings->allKeys(QStringLiteral("g"), VersionedSettings::OlderVersionsIfEmpty),
              QStringList({QStringLiteral("g/a")}));
    // The order follows the versions from newest to oldest, not the alphabet: "g/sub/b" from 2.0.0
    // stands before "g/c" from 1.0.0.
    EXPECT_EQ(settings->allKeys(QStringLiteral("g"), VersionedSettings::AllVersions),
              QStringList({QStringLiteral("g/a"), QStringLiteral("g/sub/b"), QStringLiteral("g/c")}));
    EXPECT_EQ(settings->allKeys(QStringLiteral("h"), VersionedSettings::OlderVersionsIfEmpty),
              QStringList({QStringLiteral("h/d")}));
    EXPECT_FALSE(stored(QStringLiteral("2.1.0/g/c")).isValid()) << "allKeys writes nothing";
}

// A carry-over into another store lists every key below the group, nested ones included,
// from the running and, in mode 2, the older versions, and leaves this store untouched.
TEST_F(VersionedSettingsTest, KeysToMigrateListsNestedKeysOfEveryVersion)
{
    raw.setValue(QStringLiteral("2.1.0/File/LastProject"), 1);
    raw.setValue(QStringLiteral("2.0.0/File/Recent/1"), 2);
    raw.setValue(QStringLiteral("1.0.0/File/LastProject"), 3);
    raw.setValue(QStringLiteral("1.0.0/Geometry/Main"), 4);
    auto settings = open();

    // "File/LastProject" is in both 2.1.0 and 1.0.0 but is listed once.
    EXPECT_EQ(settings->keysToMigrate(QStringLiteral("File"), VersionedSettings::AllVersions),
              QStringList({QStringLiteral("File/LastProject"), QStringLiteral("File/Recent/1")}));
    EXPECT_EQ(settings->keysToMigrate(QStringLiteral("File"), VersionedSettings::CurrentVersionOnly),
              QStringList({QStringLiteral("File/LastProject")}));
    EXPECT_EQ(settings->keysToMigrate(QStringLiteral("Geometry"), VersionedSettings::OlderVersionsIfEmpty),
              QStringList({QStringLiteral("Geometry/Main")}));
    EXPECT_FALSE(stored(QStringLiteral("2.1.0/File/Recent/1")).isValid()) << "listing copies nothing forward";
}

// Unlike allKeys, childKeys lists direct children only, so "g/sub/c" is absent, and it writes:
// "g/b" is copied into 2.1.0 with its value 3.
TEST_F(VersionedSettingsTest, ChildKeysCopyOlderKeysForward)
{
    raw.setValue(QStringLiteral("2.1.0/g/a"), 1);
    raw.setValue(QStringLiteral("2.0.0/g/a"), 2);
    raw.setValue(QStringLiteral("2.0.0/g/b"), 3);
    raw.setValue(QStringLiteral("2.0.0/g/sub/c"), 4);
    auto settings = open();
    EXPECT_EQ(settings->childKeys(QStringLiteral("g"), VersionedSettings::AllVersions),
              QStringList({QStringLiteral("g/a"), QStringLiteral("g/b")}));
    settings->settings().sync();
    EXPECT_EQ(stored(QStringLiteral("2.1.0/g/b")).toInt(), 3);
    EXPECT_EQ(stored(QStringLiteral("2.1.0/g/a")).toInt(), 1) << "the current value wins";
}

// The false flag in 2.0.0 would stop a lookup from reaching 1.0.0, but a removal with true still
// reaches it. With false, the copy in 2.0.0 stays.
TEST_F(VersionedSettingsTest, RemoveInEveryVersionIgnoresInheritanceFlags)
{
    raw.setValue(QStringLiteral("2.1.0/g/a"), 1);
    raw.setValue(QStringLiteral("2.0.0/InheritsOlderVersions"), false);
    raw.setValue(QStringLiteral("2.0.0/g/a"), 2);
    raw.setValue(QStringLiteral("1.0.0/g/a"), 3);
    raw.setValue(QStringLiteral("1.0.0/g/b"), 4);
    auto settings = open();
    settings->remove(QStringLiteral("g/a"), false);
    settings->settings().sync();
    EXPECT_TRUE(stored(QStringLiteral("2.0.0/g/a")).isValid());
    settings->remove(QStringLiteral("g/a"), true);
    settings->settings().sync();
    EXPECT_FALSE(stored(QStringLiteral("2.0.0/g/a")).isValid());
    EXPECT_FALSE(stored(QStringLiteral("1.0.0/g/a")).isValid());
    settings->removeGroup(QStringLiteral("g"), true);
    settings->settings().sync();
    EXPECT_FALSE(stored(QStringLiteral("1.0.0/g/b")).isValid());
    // The flag lies in the version group but outside "g", so removing "g" must not take it along.
    EXPECT_TRUE(stored(QStringLiteral("2.0.0/InheritsOlderVersions")).isValid());
}

} // namespace
