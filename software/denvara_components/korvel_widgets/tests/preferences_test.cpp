/*
 * Checks what Preferences writes to the settings store and reads back, by comparing its answers
 * with the raw keys. Values lie under a group named after the software version, so a preference
 * "prefs_test/size" of version 3.0.0 is stored as "3.0.0/prefs_test/size". A second Preferences
 * object of the same version stands in for a restarted program. Each preference must be registered
 * under its id, with key and default, before its value is read or set.
 */
#include <gtest/gtest.h>

#include "korvel_widgets/settings/preferences.h"

namespace {

const SoftwareVersion PreferencesVersion(3, 0, 0);

// Preferences use the default store; each test uses keys of its own under "prefs_test".
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { clearKeys(); }
    void TearDown() override { clearKeys(); }

    // The keys may lie under any version's group as well as directly at the top, so each top-level
    // group is cleaned, then the bare key. It runs before a test too, in case an aborted run left
    // values behind.
    static void clearKeys()
    {
        QSettings raw;
        for (const QString& group : raw.childGroups()) {
            raw.remove(group + QStringLiteral("/prefs_test"));
        }
        raw.remove(QStringLiteral("prefs_test"));
        raw.sync();
    }

    // Reads past Preferences, so the key needs its version prefix. An invalid result means nothing
    // was stored.
    static QVariant stored(const QString& key)
    {
        QSettings raw;
        return raw.value(key);
    }
};

TEST_F(PreferencesTest, UnwrittenPreferenceHasItsDefault)
{
    Preferences preferences(PreferencesVersion);
    preferences.registerPreference(1, QStringLiteral("prefs_test/grid"), true);
    EXPECT_EQ(preferences.value(1), QVariant(true));
    // An id that was never registered gives an invalid value rather than some default.
    EXPECT_FALSE(preferences.value(99).isValid());
}

TEST_F(PreferencesTest, EnumerationStoredAsIntegerComesBackAsTheEnumeration)
{
    {
        Preferences preferences(PreferencesVersion);
        // The default carries the enumeration's type, while the last argument sets the type used
        // in the store. A plain integer stays readable in the settings file and has to be turned
        // back on reading.
        preferences.registerPreference(2, QStringLiteral("prefs_test/units"), QVariant::fromValue(Qt::AlignRight),
                                       QMetaType::Int);
        preferences.setValue(2, QVariant::fromValue(Qt::AlignHCenter));
        preferences.settings().settings().sync();
    }
    EXPECT_EQ(stored(QStringLiteral("3.0.0/prefs_test/units")).toInt(), int(Qt::AlignHCenter));

    Preferences restarted(PreferencesVersion);
    restarted.registerPreference(2, QStringLiteral("prefs_test/units"), QVariant::fromValue(Qt::AlignRight),
                                 QMetaType::Int);
    const QVariant value = restarted.value(2);
    // Comparing the number alone would also pass for a plain int, so the type is checked on its
    // own.
    EXPECT_EQ(value.metaType(), QMetaType::fromType<Qt::AlignmentFlag>());
    EXPECT_EQ(value.value<Qt::AlignmentFlag>(), Qt::AlignHCenter);
}

TEST_F(PreferencesTest, SettingAnEqualValueWritesAndAnnouncesNothing)
{
    Preferences preferences(PreferencesVersion);
    preferences.registerPreference(3, QStringLiteral("prefs_test/size"), 10);
    std::vector<std::pair<uint, QVariant>> changes;
    QObject::connect(&preferences, &Preferences::valueChanged,
                     [&](uint id, const QVariant& value) { changes.emplace_back(id, value); });
    // The preference still has its default of 10, and setting 10 again stores no key and sends no
    // signal.
    preferences.setValue(3, 10);
    preferences.settings().settings().sync();
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(stored(QStringLiteral("3.0.0/prefs_test/size")).isValid());

    // A different value is announced exactly once, with its id.
    preferences.setValue(3, 12);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(3u, QVariant(12)));
    preferences.setValue(77, 1);
    EXPECT_EQ(changes.size(), 1u) << "an unregistered id does nothing";
}

TEST_F(PreferencesTest, OlderVersionsValueIsInheritedOnceAndThenShadowed)
{
    {
        QSettings raw;
        // The block's end destroys this QSettings object, which writes its changes out before
        // Preferences looks for older values.
        raw.setValue(QStringLiteral("2.0.0/prefs_test/colour"), QStringLiteral("blue"));
    }
    Preferences preferences(PreferencesVersion);
    preferences.registerPreference(4, QStringLiteral("prefs_test/colour"), QStringLiteral("red"));
    EXPECT_EQ(preferences.value(4).toString(), QStringLiteral("blue"));
    preferences.settings().settings().sync();
    // The inherited value has been copied into the current version's group, so it no longer
    // depends on the older one.
    EXPECT_EQ(stored(QStringLiteral("3.0.0/prefs_test/colour")).toString(), QStringLiteral("blue"));

    preferences.setValue(4, QStringLiteral("green"));
    // The 2.0.0 group still says blue at this point. The new object must find green under 3.0.0
    // first and not inherit again.
    Preferences restarted(PreferencesVersion);
    restarted.registerPreference(4, QStringLiteral("prefs_test/colour"), QStringLiteral("red"));
    EXPECT_EQ(restarted.value(4).toString(), QStringLiteral("green"));
    QSettings().remove(QStringLiteral("2.0.0"));
}

} // namespace
