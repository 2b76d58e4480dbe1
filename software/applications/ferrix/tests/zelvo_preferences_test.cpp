/*
 * Checks preferences from the settings store up to the toggle actions and the property model:
 * defaults, conversion on loading, change signals and what gets written. The tests share one store
 * instance, which the fixture clears before and after each of them. Where loading matters, a test
 * writes to the store first and builds the preferences object afterwards. Results are read both
 * from the object and straight from the store, because the two can hold the same value in
 * different types.
 */
#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/preferences_property_model.h"
#include "appengine/zelvo_preferences.h"
#include "core/length_units.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "project/edition_constants.h"

namespace {

// These keys are cleared by the fixture and expected to be unwritten by the first test. A key
// missing here could carry its value from one test into the next, so a new preference needs its
// key added.
const QStringList& preferenceKeys()
{
    static const QStringList keys{
        "Preference/System/Theme",
        "Preference/System/Language",
        "Preference/UI/BrowserVisible",
        "Preference/UI/PropertiesVisible",
        "Preference/UI/ToolsVisible",
        "Preference/Canvas/SnapToGrid",
        "Preference/NewProject/CanvasUnits",
        "Preference/NewProject/CanvasGridVisible",
        "Preference/NewProject/CanvasGridSpacing",
        "Preference/UpdateSoftware/NotifyBetaReleases",
        "Preference/Scenes/DefaultFadeTime",
        "Preference/Cloud/TransferProjectAfterUpload",
    };
    return keys;
}

// Every test starts from a user profile without preferences.
class ZelvoPreferencesTest : public ::testing::Test
{
protected:
    // Clearing beforehand drops what an aborted run left behind; clearing afterwards keeps test
    // values out of the profile.
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }

    static void clearStore()
    {
        for (const QString& key : preferenceKeys())
            store().remove(key, true);
    }
    static VersionedSettings& store() { return VersionedSettings::instance(); }
    // What the store holds under a key of the running version, without inheriting.
    static QVariant stored(const QString& key) { return store().value(key, QVariant(), false); }
};

TEST_F(ZelvoPreferencesTest, AFreshProfileGetsTheDefaults)
{
    ZelvoPreferences preferences;
    // With a null data pointer QVariant builds a default value of the given type. The check after
    // the loop shows that this is LengthUnit::None.
    const QVariant lengthUnitNone(QMetaType(ZelvoPreferences::lengthUnitMetaType()), nullptr);
    const struct
    {
        uint id;
        QVariant expected;
    } rows[] = {
        {ZelvoPreferences::Theme, QStringLiteral("dark")},
        {ZelvoPreferences::Language, QString()},
        {ZelvoPreferences::BrowserVisible, QStringLiteral("false")},
        {ZelvoPreferences::PropertiesVisible, QStringLiteral("true")},
        {ZelvoPreferences::ToolsVisible, QStringLiteral("true")},
        {ZelvoPreferences::SnapToGrid, true},
        {ZelvoPreferences::NewProjectCanvasUnits, lengthUnitNone},
        {ZelvoPreferences::NewProjectCanvasGridVisible, false},
        {ZelvoPreferences::NewProjectCanvasGridSpacing, int(100)},
        {ZelvoPreferences::NotifyBetaReleases, false},
        {ZelvoPreferences::DefaultFadeTime, qint64(2000)},
        {ZelvoPreferences::TransferProjectAfterUpload, true},
    };
    for (const auto& row : rows) {
        const QVariant value = preferences.value(row.id);
        // The type is compared separately because QVariant treats numbers of different types as
        // equal: an int 2000 would pass the value check for the fade time, which must be a qint64.
        EXPECT_EQ(value.metaType(), row.expected.metaType()) << "id " << row.id;
        EXPECT_EQ(value, row.expected) << "id " << row.id;
    }
    EXPECT_EQ(preferences.value(ZelvoPreferences::NewProjectCanvasUnits).value<Korvel::LengthUnit>(),
              Korvel::LengthUnit::None);
    EXPECT_FALSE(preferences.value(12).isValid());
    for (const QString& key : preferenceKeys())
        EXPECT_FALSE(stored(key).isValid()) << "loading writes nothing: " << key.toStdString();
}

TEST_F(ZelvoPreferencesTest, TheToggleActionsReflectAndStoreTheirPreferences)
{
    // Written before the object exists, so it counts as a loaded value. It is a text, and the
    // toggle must still come out unchecked, against a default of "true".
    store().setValue(QStringLiteral("Preference/UI/ToolsVisible"), QStringLiteral("false"));
    ZelvoPreferences preferences;
    const struct
    {
        uint id;
        bool checked;
        const char* text;
    } rows[] = {
        {ZelvoPreferences::BrowserVisible, false, "Browser"},
        {ZelvoPreferences::PropertiesVisible, true, "Properties"},
        {ZelvoPreferences::ToolsVisible, false, "Tools"},
        {ZelvoPreferences::SnapToGrid, true, "Snap to grid"},
    };
    for (const auto& row : rows) {
        QAction* action = preferences.action(row.id);
        ASSERT_NE(action, nullptr) << "id " << row.id;
        EXPECT_TRUE(action->isCheckable());
        EXPECT_EQ(action->isChecked(), row.checked) << "id " << row.id;
        // The action carries its preference's id as data. The end of this test shows that a toggle
        // without it changes no preference.
        EXPECT_EQ(action->data(), QVariant(row.id));
        EXPECT_EQ(action->text(), QString::fromLatin1(row.text));
        // As their parent, the preferences object deletes the actions with itself, so a caller
        // must not use them after it is gone.
        EXPECT_EQ(action->parent(), &preferences);
    }
    // Null stands for two cases, a preference without a toggle and an unknown id, so callers have
    // to test the pointer.
    EXPECT_EQ(preferences.action(ZelvoPreferences::Theme), nullptr);
    EXPECT_EQ(preferences.action(99), nullptr);
    EXPECT_TRUE(preferences.action(ZelvoPreferences::SnapToGrid)
                    ->toolTip()
                    .contains(QStringLiteral("<tr><td>Toggle item snapping to grid </td></tr>")))
        << "the tool tip keeps its blank";

    QSignalSpy changes(&preferences, &Preferences::valueChanged);
    preferences.action(ZelvoPreferences::BrowserVisible)->setChecked(true);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toUInt(), uint(ZelvoPreferences::BrowserVisible));
    EXPECT_EQ(changes[0][1], QVariant(true));
    // After the toggle the object holds a bool, although the default was the text "false" and the
    // store receives the text "true". Code that reads this preference has to accept both forms.
    EXPECT_EQ(preferences.value(ZelvoPreferences::BrowserVisible), QVariant(true));
    const QVariant written = stored(QStringLiteral("Preference/UI/BrowserVisible"));
    EXPECT_EQ(written.metaType().id(), QMetaType::QString);
    EXPECT_EQ(written.toString(), QStringLiteral("true")) << "stored as text, like its default";

    preferences.action(ZelvoPreferences::SnapToGrid)->setChecked(false);
    EXPECT_EQ(preferences.value(ZelvoPreferences::SnapToGrid), QVariant(false));
    // A change made elsewhere shows on the toggle, so its next click switches from there.
    preferences.setValue(ZelvoPreferences::SnapToGrid, true);
    EXPECT_TRUE(preferences.action(ZelvoPreferences::SnapToGrid)->isChecked());
    preferences.setValue(ZelvoPreferences::PropertiesVisible, QStringLiteral("false"));
    // The text "false" has to uncheck the toggle; a mere test for non-empty text would leave it
    // checked.
    EXPECT_FALSE(preferences.action(ZelvoPreferences::PropertiesVisible)->isChecked());

    // An action that lost its id is no preference's any more.
    QAction* tools = preferences.action(ZelvoPreferences::ToolsVisible);
    tools->setData(QVariant());
    changes.clear();
    // The toggle is still unchecked from the stored "false", so this really changes the action.
    // Otherwise no signal would be due and the next check would prove nothing.
    tools->setChecked(true);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(preferences.value(ZelvoPreferences::ToolsVisible).toString(), QStringLiteral("false"));
}

TEST_F(ZelvoPreferencesTest, SettingTheValueAPreferenceHasWritesAndAnnouncesNothing)
{
    ZelvoPreferences preferences;
    QSignalSpy changes(&preferences, &Preferences::valueChanged);
    // Both values equal the defaults, so the store gets no entry and the preferences still count
    // as unset there.
    preferences.setValue(ZelvoPreferences::Theme, QStringLiteral("dark"));
    preferences.setValue(ZelvoPreferences::DefaultFadeTime, qint64(2000));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(stored(QStringLiteral("Preference/System/Theme")).isValid());
    EXPECT_FALSE(stored(QStringLiteral("Preference/Scenes/DefaultFadeTime")).isValid());

    preferences.setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(stored(QStringLiteral("Preference/System/Theme")).toString(), QStringLiteral("light"));
    EXPECT_EQ(ZelvoPreferences().value(ZelvoPreferences::Theme), QVariant(QStringLiteral("light")))
        << "kept for the next start";
}

// Stored values come back in the preference's own type, whatever the store made of them.
TEST_F(ZelvoPreferencesTest, StoredValuesAreLoadedInTheirPreferencesType)
{
    // 3 is Meters and, further down, 4 is Feet. A profile keeps these numbers, so renumbering the
    // enum would change the meaning of units already stored.
    store().setValue(QStringLiteral("Preference/NewProject/CanvasUnits"), 3);
    store().setValue(QStringLiteral("Preference/Canvas/SnapToGrid"), QStringLiteral("false"));
    store().setValue(QStringLiteral("Preference/NewProject/CanvasGridSpacing"), QStringLiteral("250"));
    store().setValue(QStringLiteral("Preference/Scenes/DefaultFadeTime"), QStringLiteral("not a number"));
    // Through the file, as a later start reads it.
    store().settings().sync();

    ZelvoPreferences preferences;
    const QVariant units = preferences.value(ZelvoPreferences::NewProjectCanvasUnits);
    // The type is checked too, so that a plain int left unconverted would be noticed.
    EXPECT_EQ(units.metaType().id(), ZelvoPreferences::lengthUnitMetaType());
    EXPECT_EQ(units.value<Korvel::LengthUnit>(), Korvel::LengthUnit::Meters);
    EXPECT_EQ(preferences.value(ZelvoPreferences::SnapToGrid), QVariant(false));
    EXPECT_FALSE(preferences.action(ZelvoPreferences::SnapToGrid)->isChecked());
    EXPECT_EQ(preferences.value(ZelvoPreferences::NewProjectCanvasGridSpacing), QVariant(int(250)));
    // A failed conversion keeps the type but does not bring back the default: the result is 0, not
    // 2000.
    const QVariant fade = preferences.value(ZelvoPreferences::DefaultFadeTime);
    EXPECT_EQ(fade.metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(fade.toLongLong(), 0) << "a text that does not convert gives the type's empty value";

    // The unit is written as a plain integer.
    preferences.setValue(ZelvoPreferences::NewProjectCanvasUnits, QVariant::fromValue(Korvel::LengthUnit::Feet));
    const QVariant written = stored(QStringLiteral("Preference/NewProject/CanvasUnits"));
    EXPECT_EQ(written.metaType().id(), QMetaType::Int);
    EXPECT_EQ(written.toInt(), 4);
    EXPECT_EQ(ZelvoPreferences().value(ZelvoPreferences::NewProjectCanvasUnits).value<Korvel::LengthUnit>(),
              Korvel::LengthUnit::Feet);
}

// A repeated call, a lookup by name and a lookup by type must all give one id. QMetaType::fromName
// finds registered names, so lengthUnitMetaType has to run before it.
TEST_F(ZelvoPreferencesTest, TheLengthUnitIsRegisteredOnceUnderItsName)
{
    const int id = ZelvoPreferences::lengthUnitMetaType();
    EXPECT_EQ(ZelvoPreferences::lengthUnitMetaType(), id);
    EXPECT_EQ(QMetaType::fromName("Korvel::LengthUnit").id(), id);
    EXPECT_EQ(QMetaType::fromType<Korvel::LengthUnit>().id(), id);
}

// Sets the release feed's address (the deployment setting) for as long as it lives.
class FeedAddress
{
public:
    explicit FeedAddress(const QString& address)
    {
        // An empty address removes the key instead of storing an empty text, so the scope runs
        // with no feed configured.
        if (address.isEmpty())
            settings().remove(kKey);
        else
            settings().setValue(kKey, address);
    }
    // The key is removed, not set back to an earlier value, so one guard must end before the next
    // begins. A nested guard would take the outer one's address away.
    ~FeedAddress() { settings().remove(kKey); }
    // A copy would remove the key at its own end, while the first guard is still in use.
    FeedAddress(const FeedAddress&) = delete;
    FeedAddress& operator=(const FeedAddress&) = delete;

private:
    static QSettings& settings()
    {
        // Created on first use and shared by all guards. QSettings objects opened for the same
        // names in one process see each other's changes at once, so no sync is called here.
        static QSettings store{QString(EditionConstants::organisationName),
                               QString(EditionConstants::settingsSystemName)};
        return store;
    }
    static constexpr const char* kKey = "deployment/notificationFeedUrl";
};

TEST_F(ZelvoPreferencesTest, ThePropertyModelShowsFourPreferences)
{
    ZelvoPreferences preferences;
    PreferencesPropertyModel& model = preferences.propertyModel();
    // Counted from 0 in the key list above, these positions are the theme, the language, the beta
    // release notice and the default fade time.
    EXPECT_EQ(model.propertyIds(), (QList<int>{0, 1, 9, 10}));
    EXPECT_EQ(model.value(ZelvoPreferences::DefaultFadeTime), QVariant(qint64(2000)));
    EXPECT_FALSE(model.value(-1).isValid());

    QSignalSpy changes(&preferences, &Preferences::valueChanged);
    // The model writes through to the preferences, which send a single signal. The returned bool
    // tells a known id from an unknown one, as the two calls with 42 and -1 show.
    EXPECT_TRUE(model.setValue(ZelvoPreferences::DefaultFadeTime, qint64(500)));
    EXPECT_EQ(preferences.value(ZelvoPreferences::DefaultFadeTime), QVariant(qint64(500)));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(model.setValue(42, QStringLiteral("x"))) << "no such preference";
    EXPECT_FALSE(model.setValue(-1, QStringLiteral("x")));

    const auto shown = AbstractPropertyModel::Flags(AbstractPropertyModel::Editable | AbstractPropertyModel::Visible);
    EXPECT_EQ(model.flags(ZelvoPreferences::Theme), shown);
    {
        // The braces end this guard before the next one starts, since both use the same key.
        // Without an address the beta notice stays editable but is no longer visible, while the
        // language entry is unaffected.
        FeedAddress none{QString()};
        EXPECT_EQ(model.flags(ZelvoPreferences::NotifyBetaReleases),
                  AbstractPropertyModel::Flags(AbstractPropertyModel::Editable))
            << "no feed, no beta-release notice";
        EXPECT_EQ(model.flags(ZelvoPreferences::Language), shown);
    }
    {
        FeedAddress feed{QStringLiteral("https://127.0.0.1/vantix_notifications.json")};
        // The same model object now reports the entry as visible, so the flag follows the setting
        // at the time of the call and is not fixed when the model is built.
        EXPECT_EQ(model.flags(ZelvoPreferences::NotifyBetaReleases), shown);
    }
}

} // namespace
