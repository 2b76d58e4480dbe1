#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "appengine/zelvo_preferences.h"
#include "helper_gui_driver.h"
#include "helpers/preferences/preferences_helper.h"
#include "korvel_widgets/app/korvel_app.h"
#include "programming/timeline.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "project/edition_constants.h"
#include "widgets/switch_control.h"

namespace preferences_helper_gui_test {
namespace {

using namespace helper_gui_driver;

ZelvoPreferences& preferences()
{
    return *app().engine()->workspaceServices().preferences();
}

// What the test's own settings hold under a key, as the next start reads it.
QVariant storedSetting(const char* key)
{
    return VersionedSettings::instance().value(QLatin1String(key));
}

class PreferencesHelperGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app().setQuitOnLastWindowClosed(false);
        showWindowForPictures();
        ASSERT_TRUE(kit_test::showActive(&window()));
        m_theme = preferences().value(ZelvoPreferences::Theme);
        m_fade = preferences().value(ZelvoPreferences::DefaultFadeTime);
        // The test's translations mark each text with its language.
        ZelvoApp::setTranslationFolder(QStringLiteral(":/i18n_test"));
        app().installTranslations();
    }
    void TearDown() override
    {
        preferences().setValue(ZelvoPreferences::Language, QString());
        // The application's own theme, applied again as the preference changes back.
        preferences().setValue(ZelvoPreferences::Theme, m_theme);
        preferences().setValue(ZelvoPreferences::DefaultFadeTime, m_fade);
        ZelvoApp::setTranslationFolder(QStringLiteral(":/i18n"));
        app().installTranslations();
        deliverPosted();
    }

    QVariant m_theme;
    QVariant m_fade;
};

// Every choice is stored in the settings at once and the application follows it: the
// palette and the theme command for the theme, every text for the language.
TEST_F(PreferencesHelperGuiTest, AChoiceIsStoredAtOnceAndTheApplicationFollowsIt)
{
    preferences().setValue(ZelvoPreferences::Theme, QStringLiteral("dark"));
    // A language the list does not offer selects none.
    preferences().setValue(ZelvoPreferences::Language, QStringLiteral("de"));
    ASSERT_EQ(app().uiText(KorvelApp::UiText::SaveProjectAction), QStringLiteral("Save Project [de]"));

    const bool ran = runFromMainMenu<PreferencesHelper>(KorvelApp::preferencesAction, [&](PreferencesHelper& helper) {
        PreferencesPropertyWidget& widget = *helper.preferencesPage()->preferencesWidget();
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Preferences"));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Close"));
        EXPECT_FALSE(helper.cancelButton()->isVisible());
        EXPECT_EQ(widget.themeCombo()->currentText(), QStringLiteral("Dark"));
        EXPECT_EQ(widget.languageCombo()->currentIndex(), -1);
        EXPECT_EQ(widget.fadeTimeEdit()->time(), ZelvoPreferences::DEFAULT_FADE_TIME_MS);
        EXPECT_EQ(widget.betaSwitch()->isVisibleTo(&widget), !EditionConstants::notificationFeedUrl().isEmpty())
            << "the beta question needs a release feed";
        picture(QStringLiteral("preferences_page"));

        chooseByKeyboard(widget.themeCombo(), QStringLiteral("Light"));
        EXPECT_EQ(storedSetting("Preference/System/Theme").toString(), QStringLiteral("light"));
        EXPECT_GT(QApplication::palette().window().color().lightness(), 128) << "the light palette is applied";
        EXPECT_EQ(window().themeToggleAction()->text(), QStringLiteral("Switch to Dark Theme"));

        chooseByKeyboard(widget.languageCombo(), QStringLiteral("English (United States)"));
        EXPECT_EQ(storedSetting("Preference/System/Language").toString(), QStringLiteral("en-US"));
        EXPECT_EQ(app().uiText(KorvelApp::UiText::SaveProjectAction), QStringLiteral("Save Project [en_US]"));
        EXPECT_EQ(KorvelApp::saveAction->text(), QStringLiteral("Save Project [en_US]"));
        chooseByKeyboard(widget.languageCombo(), QStringLiteral("Use system setting"));
        EXPECT_EQ(storedSetting("Preference/System/Language").toString(), QString()) << "the system's language";
        EXPECT_EQ(preferences().value(ZelvoPreferences::Language).toString(), QString());
        picture(QStringLiteral("preferences_page"));

        NaturalTimeEditWidget* fade = widget.fadeTimeEdit();
        fade->setFocus(Qt::TabFocusReason);
        // 9999 hours as a packed clock: longer than a scene's fade can be, stored as the
        // longest, not wrapped round to no fade.
        fade->selectAll();
        QTest::keyClicks(fade, QStringLiteral("99999999"));
        EXPECT_EQ(storedSetting("Preference/Scenes/DefaultFadeTime").toLongLong(), Timeline::MAX_TIME);
        EXPECT_EQ(preferences().defaultFadeTimeMs(), Timeline::MAX_TIME);
        fade->selectAll();
        QTest::keyClicks(fade, QStringLiteral("1.5"));
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(storedSetting("Preference/Scenes/DefaultFadeTime").toLongLong(), 1500);
    EXPECT_EQ(preferences().defaultFadeTimeMs(), 1500);
    EXPECT_EQ(storedSetting("Preference/System/Theme").toString(), QStringLiteral("light")) << "Close keeps them";
}

// The default fade time says its unit beside the field, as the timeline writes its times:
// seconds below a minute, then minutes and seconds, then hours too.
TEST_F(PreferencesHelperGuiTest, TheDefaultFadeTimeSaysItsUnit)
{
    const bool ran = runFromMainMenu<PreferencesHelper>(KorvelApp::preferencesAction, [&](PreferencesHelper& helper) {
        PreferencesPropertyWidget& widget = *helper.preferencesPage()->preferencesWidget();
        NaturalTimeEditWidget* fade = widget.fadeTimeEdit();
        QLabel* unit = widget.fadeTimeUnit();
        ASSERT_TRUE(unit->isVisible());
        EXPECT_EQ(fade->text(), QStringLiteral("2.00"));
        EXPECT_EQ(unit->text(), QStringLiteral("s"));
        // Beside the field, on its line.
        const QRect field(fade->mapTo(&widget, QPoint(0, 0)), fade->size());
        const QRect after(unit->mapTo(&widget, QPoint(0, 0)), unit->size());
        EXPECT_GE(after.left(), field.right());
        EXPECT_TRUE(after.top() < field.bottom() && field.top() < after.bottom());
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            resizeToScreen(screen.width(), screen.height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(shownWhole(unit));
            picture(QStringLiteral("preferences_fade_unit_%1").arg(screen.width()));
        }
        showWindowForPictures();
        const struct
        {
            const char* typed;
            const char* shown;
            const char* unit;
        } rows[] = {
            {"1.5", "1.50", "s"},
            {"1:05", "1:05.00", "m:s"},
            {"1:00:05", "1:00:05.00", "h:m:s"},
            {"59.99", "59.99", "s"},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.typed);
            fade->setFocus(Qt::TabFocusReason);
            fade->selectAll();
            QTest::keyClicks(fade, QString::fromLatin1(row.typed));
            QTest::keyClick(fade, Qt::Key_Tab);
            EXPECT_EQ(fade->text(), QString::fromLatin1(row.shown));
            EXPECT_EQ(unit->text(), QString::fromLatin1(row.unit));
        }
        click(helper.finishButton());
    });
    EXPECT_TRUE(ran);
}

// Escape closes Preferences as it closes the other helpers, from whichever field has the
// focus; a choice made before stays, as each is stored at once.
TEST_F(PreferencesHelperGuiTest, EscapeClosesPreferences)
{
    preferences().setValue(ZelvoPreferences::Theme, QStringLiteral("dark"));
    bool closed = false;
    const bool ran = runFromMainMenu<PreferencesHelper>(KorvelApp::preferencesAction, [&](PreferencesHelper& helper) {
        PreferencesPropertyWidget& widget = *helper.preferencesPage()->preferencesWidget();
        ASSERT_FALSE(helper.cancelButton()->isVisible());
        chooseByKeyboard(widget.themeCombo(), QStringLiteral("Light"));
        ASSERT_TRUE(widget.themeCombo()->hasFocus());
        QTest::keyClick(widget.themeCombo(), Qt::Key_Escape);
        deliverPosted();
        closed = !helper.isVisible();
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(closed) << "Escape closed the helper";
    EXPECT_EQ(storedSetting("Preference/System/Theme").toString(), QStringLiteral("light"));
}

} // namespace
} // namespace preferences_helper_gui_test
