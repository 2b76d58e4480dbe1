/*
 * Checks which translation file the running application picks and when it picks again. The command
 * line language comes first, then the Language preference, then the default locale and last
 * British English; a language without a file of its own region falls back to the plain language.
 * The tests change one of these inputs, let a preference change, a locale event or a direct
 * installTranslations() trigger the reload, and read the outcome from the texts of actions and
 * widgets. All inputs are process-wide, so the fixture saves or clears them around each test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLocale>

#include <QPushButton>

#include "../helper_context_from_engine.h"
#include "naming/object_names.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/services/device_services.h"
#include "appengine/zelvo_preferences.h"
#include "helpers/download_overrides/download_overrides_helper.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "tests/app/running_app.h"
#include "widgets/zelvo_header_label.h"

namespace zelvo_app_translations_test {
namespace {

using running_app::app;

// The engine's live preferences, not a copy: setting a value here has the same effects as a user's
// choice. The pointers are not checked, so the fixture asserts the engine first.
ZelvoPreferences& preferences()
{
    return *app().engine()->workspaceServices().preferences();
}

const QString kLanguageKey = QStringLiteral("Preference/System/Language");

// The test's own translation files (lang.en_US, lang.en_GB and lang.de) each give the
// texts "Save Project" and the preferences' "Browser" a marker of their language.
class TranslationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(app().engine(), nullptr);
        // A default-constructed QLocale is the current default locale, so this saves what TearDown
        // puts back.
        m_locale = QLocale();
        ZelvoApp::setTranslationFolder(QStringLiteral(":/i18n_test"));
    }
    // The order matters. The command line language is cleared first because it would override the
    // preference, the stored key is removed after the preference is reset because setting a
    // preference writes the store, and the reload comes last so that it sees the restored locale,
    // folder and language together.
    void TearDown() override
    {
        app().setLanguage(QString());
        QLocale::setDefault(m_locale);
        ZelvoApp::setTranslationFolder(QStringLiteral(":/i18n"));
        preferences().setValue(ZelvoPreferences::Language, QString());
        VersionedSettings::instance().remove(kLanguageKey, true);
        app().installTranslations();
    }

    static QString saveText() { return app().uiText(KorvelApp::UiText::SaveProjectAction); }
    // Read from an action the engine's preferences own, whereas saveText() asks the application,
    // so the pair shows that a reload reaches both.
    static QString browserText() { return preferences().action(ZelvoPreferences::BrowserVisible)->text(); }

    QLocale m_locale;
};

// Choosing a language in the preferences reloads the translation at once: the framework's
// actions and the engine's members take the new texts without a restart.
TEST_F(TranslationsTest, ALanguagePreferenceChangeReloadsTheTranslationLive)
{
    // The test folder has no French file, so with no preference set this locale leads to British
    // English, a starting point that differs from both languages chosen below.
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    app().installTranslations();
    ASSERT_EQ(saveText(), QStringLiteral("Save Project [en_GB]"));

    // No installTranslations() follows: the preference change alone has to cause the reload. The
    // hyphenated en-US finds the file lang.en_US.
    preferences().setValue(ZelvoPreferences::Language, QStringLiteral("en-US"));
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [en_US]"));
    EXPECT_EQ(KorvelApp::saveAction->text(), QStringLiteral("Save Project [en_US]"))
        << "the framework's actions are re-texted";
    EXPECT_EQ(browserText(), QStringLiteral("Browser [en_US]")) << "the engine's members are re-texted";

    preferences().setValue(ZelvoPreferences::Language, QStringLiteral("de"));
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [de]"));
    EXPECT_EQ(browserText(), QStringLiteral("Browser [de]"));
    EXPECT_EQ(VersionedSettings::instance().value(kLanguageKey).toString(), QStringLiteral("de"))
        << "the choice is kept for the next start";
}

// The language is read from the engine's preferences, not from the store behind them.
TEST_F(TranslationsTest, TheEnginesPreferenceNotTheStoreChoosesTheFile)
{
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    preferences().setValue(ZelvoPreferences::Language, QStringLiteral("en-US"));
    // Written behind the preferences' back, so each source would give a different marker: en_US
    // from the preference, de from the store, en_GB from the last fallback.
    VersionedSettings::instance().setValue(kLanguageKey, QStringLiteral("de"));
    app().installTranslations();
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [en_US]"));
}

TEST_F(TranslationsTest, WithoutAFileForThePreferenceTheSystemLocaleThenBritishEnglishServe)
{
    // There is no file for xx, and none for de_CH either, so the locale's plain language selects
    // lang.de.
    QLocale::setDefault(QLocale(QStringLiteral("de_CH")));
    preferences().setValue(ZelvoPreferences::Language, QStringLiteral("xx"));
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [de]"));

    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    // The preference is still xx and setting the default locale notifies nobody, so the reload has
    // to be asked for.
    app().installTranslations();
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [en_GB]"));
}

TEST_F(TranslationsTest, TheCommandLineLanguageWinsOverThePreference)
{
    // This call is not followed by a reload of its own; the preference changes below trigger it.
    // Were the preference to win, the texts would read en_US and then en_GB instead of de both
    // times.
    app().setLanguage(QStringLiteral("de-AT"));
    preferences().setValue(ZelvoPreferences::Language, QStringLiteral("en-US"));
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [de]")) << "de_AT falls back to the file of de";
    preferences().setValue(ZelvoPreferences::Language, QStringLiteral("en-GB"));
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [de]"));
}

TEST_F(TranslationsTest, OtherPreferencesLeaveTheTranslationAlone)
{
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    preferences().setValue(ZelvoPreferences::Language, QStringLiteral("en-US"));
    ASSERT_EQ(saveText(), QStringLiteral("Save Project [en_US]"));
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // The fixture restores only the language, so the test keeps the theme and puts it back itself.
    const QVariant theme = preferences().value(ZelvoPreferences::Theme);
    preferences().setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [en_US]"));
    preferences().setValue(ZelvoPreferences::Theme, theme);
}

TEST_F(TranslationsTest, ALocaleChangeRepeatsTheChoice)
{
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    app().installTranslations();
    ASSERT_EQ(saveText(), QStringLiteral("Save Project [en_GB]"));
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // QLocale::setDefault sends no event, so the test sends the one that announces a changed
    // locale. No language is preferred here, which leaves the choice to the locale.
    QEvent change(QEvent::LocaleChange);
    EXPECT_TRUE(QCoreApplication::sendEvent(&app(), &change));
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [de]"));
    EXPECT_EQ(browserText(), QStringLiteral("Browser [de]"));
}

// A helper open while the language changes: the reason its disabled button gives follows
// at once, in the words its page's subtitle takes, not only at the page's next change.
TEST_F(TranslationsTest, AnOpenHelpersDisabledButtonGivesItsReasonInTheNewLanguage)
{
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    preferences().setValue(ZelvoPreferences::Language, QStringLiteral("en-US"));
    // Delivers the language change still queued from the lines above, so that the helper starts
    // with nothing pending.
    QCoreApplication::sendPostedEvents();
    // No controller to download from: Download is off.
    DownloadAndApplyOverridesHelper helper(helperContextOf<DeviceServices>(*app().engine()), QString(), nullptr);
    ASSERT_TRUE(helper.showPage(DownloadAndApplyOverridesHelper::START_PAGE));
    // Built once while en-US is in force. The English test file leaves this text unmarked, so the
    // German one is the same string with [de] after it.
    const QString reason =
        QStringLiteral("There is no %1 assigned to the project.").arg(helper.overrides().watcher().typeName());
    ASSERT_FALSE(helper.nextButton()->isEnabled());
    ASSERT_EQ(helper.nextButton()->toolTip(), reason);

    // German comes first and en-US second, so the texts have to follow the change away from the
    // starting language and back again.
    for (const auto& [language, expected] : {std::pair{"de", reason + QStringLiteral(" [de]")}, std::pair{"en-US", reason}}) {
        SCOPED_TRACE(language);
        preferences().setValue(ZelvoPreferences::Language, QString::fromLatin1(language));
        // Widgets receive their language change as a posted event, so the subtitle and the tip are
        // compared only after the queue is delivered.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(helper.startPage()->header()->subtitleLabel()->text(), expected);
        EXPECT_EQ(helper.nextButton()->toolTip(), expected) << "the tip in the language of the page";
    }
}

// The program's own English file keeps every plain text and gives the counted ones their
// singular and plural, whichever English the user prefers.
TEST_F(TranslationsTest, TheShippedEnglishFileCountsInSingularAndPlural)
{
    ZelvoApp::setTranslationFolder(QStringLiteral(":/i18n"));
    struct Case
    {
        const char* context;
        const char* source;
        // Selects the singular or plural form and replaces %n: "Used %n channel(s)" becomes "Used
        // 1 channel" for 1, but "Used 0 channels" for 0, which takes the plural. A text without
        // %n, such as "fixture(s)", still changes its form by this number, and a %1 stays in place
        // for the caller to fill.
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"PatchUsageWidget", "Used %n channel(s)", 1, "Used 1 channel"},
        {"PatchUsageWidget", "Used %n channel(s)", 2, "Used 2 channels"},
        {"PatchUsageWidget", "Used %n channel(s)", 0, "Used 0 channels"},
        {"ProjectSummaryPropertyModel", "%n tag(s)", 1, "1 tag"},
        {"ProjectSummaryPropertyModel", "%n event(s)", 3, "3 events"},
        {"ProjectSummaryPropertyModel", "%n scene(s) tagged", 1, "1 scene tagged"},
        {"AnnouncementDatabase", "%n unread notification(s)", 1, "1 unread notification"},
        {"AddDiscoveredKinetOutputsPage", "%n KiNET power supply(s) discovered.", 2, "2 KiNET power supplies discovered."},
        {"GroupPropertyWidget", "%n of them is/are in all of the groups.", 1, "1 of them is in all of the groups."},
        {"SelectFixtureModelsPage", "There are %n error(s)", 1, "There is 1 error"},
        {"DaliDiscoveryDeviceInterface", "%n ballast(s) discovered.", 1, "1 ballast discovered."},
        {"RdmDiscoveryHelper", "%n device(s) did not confirm the new start address. Nothing has been patched.", 1,
         "1 device did not confirm the new start address. Nothing has been patched."},
        {"RdmDiscoveryHelper", "%n device(s) did not confirm the new start address. Nothing has been patched.", 2,
         "2 devices did not confirm the new start address. Nothing has been patched."},
        {"RdmDiscoveredDevicesPage", "%n device(s) discovered.", 1, "1 device discovered."},
        {"RdmDiscoveredDevicesPage", "%n device(s) discovered.", 3, "3 devices discovered."},
        {"ConfigureRemoteDeviceMenuPage", "Brightness: %n%", 1, "Brightness: 1%"},
        {"ConfigureRemoteDeviceMenuPage", "Brightness: %n%", 50, "Brightness: 50%"},
        {"TypeOfDayTagsWidget", "The following day(s) are unassigned: %1.", 1, "The following day is unassigned: %1."},
        {"TypeOfDayTagsWidget", "The following day(s) are unassigned: %1.", 2, "The following days are unassigned: %1."},
        {"GroupPropertyModel", "Select the fixtures in the group(s)", 1, "Select the fixtures in the group"},
        {"GroupPropertyModel", "Select the fixtures in the group(s)", 2, "Select the fixtures in the groups"},
        {"GroupPropertyWidget", "The group(s) is/are empty.", 2, "The groups are empty."},
        {"EditEndTimeWidget", "This/these event(s) will end when the active scene for this space is next scheduled to change",
         1, "This event will end when the active scene for this space is next scheduled to change"},
        // The nouns a capacity refusal counts in.
        {"QObject", "fixture(s)", 1, "fixture"},
        {"QObject", "power supply(s)", 2, "power supplies"},
        {"QObject", "eDMX pass-through bus(es)", 2, "eDMX pass-through buses"},
    };
    for (const char* language : {"en-US", "en-GB", ""}) {
        preferences().setValue(ZelvoPreferences::Language, QString::fromLatin1(language));
        // A missing translation returns the source text, so the plain texts below would match even
        // with no file loaded; this check tells the two apart.
        EXPECT_FALSE(app().translator().isEmpty()) << language;
        EXPECT_EQ(saveText(), QStringLiteral("Save Project")) << language;
        EXPECT_EQ(browserText(), QStringLiteral("Browser")) << language;
        for (const Case& c : cases)
            EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, c.n), QString::fromUtf8(c.expected))
                << language << ": " << c.source << " " << c.n;
        // The first argument decides the noun and the second the count: 2 with 1 gives "1 more
        // fixture", and 47 with 3 gives the plural "tags" although that sentence shows no number.
        EXPECT_EQ(ObjectNames::capacityLeftText(2, 1), QStringLiteral("You can only create 1 more fixture in this project."))
            << language;
        EXPECT_EQ(ObjectNames::insufficientCapacityText(47, 3), QStringLiteral("There is insufficient capacity to create the tags."))
            << language;
    }
}

} // namespace
} // namespace zelvo_app_translations_test
