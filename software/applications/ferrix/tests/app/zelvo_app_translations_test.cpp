#include <gtest/gtest.h>

#include <QAction>
#include <QLocale>

#include "appengine/zelvo_app.h"
#include "korvel_widgets/settings/versioned_settings.h"

namespace {

ZelvoApp& app()
{
    return *ZelvoApp::applicationInstance;
}

const QString kLanguageKey = QStringLiteral("Preference/System/Language");

// The test's own translation files (lang.en_US, lang.en_GB and lang.de) each give the
// text "Save Project" a marker of their language.
class TranslationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_locale = QLocale();
        ZelvoApp::setTranslationFolder(QStringLiteral(":/i18n_test"));
    }
    void TearDown() override
    {
        VersionedSettings::instance().remove(kLanguageKey, true);
        app().setLanguage(QString());
        QLocale::setDefault(m_locale);
        ZelvoApp::setTranslationFolder(QStringLiteral(":/i18n"));
        app().installTranslations();
    }

    static QString saveText() { return app().uiText(2); }

    QLocale m_locale;
};

} // namespace

TEST_F(TranslationsTest, ThePreferenceChoosesTheFile)
{
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    VersionedSettings::instance().setValue(kLanguageKey, QStringLiteral("en-US"));
    app().installTranslations();
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [en_US]"));
    EXPECT_EQ(KorvelApp::saveAction->text(), QStringLiteral("Save Project [en_US]"))
        << "the framework's actions are re-texted";
}

TEST_F(TranslationsTest, WithoutAFileForThePreferenceTheSystemLocaleThenBritishEnglishServe)
{
    VersionedSettings::instance().setValue(kLanguageKey, QStringLiteral("xx"));
    QLocale::setDefault(QLocale(QStringLiteral("de_CH")));
    app().installTranslations();
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [de]"));

    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    app().installTranslations();
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [en_GB]"));
}

TEST_F(TranslationsTest, TheCommandLineLanguageWinsOverThePreference)
{
    app().setLanguage(QStringLiteral("de-AT"));
    VersionedSettings::instance().setValue(kLanguageKey, QStringLiteral("en-US"));
    app().installTranslations();
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [de]")) << "de_AT falls back to the file of de";
    VersionedSettings::instance().setValue(kLanguageKey, QStringLiteral("en-GB"));
    app().installTranslations();
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [de]"));
}

TEST_F(TranslationsTest, ALocaleChangeRepeatsTheChoice)
{
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    app().installTranslations();
    ASSERT_EQ(saveText(), QStringLiteral("Save Project [en_GB]"));
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    QEvent change(QEvent::LocaleChange);
    EXPECT_TRUE(QCoreApplication::sendEvent(&app(), &change));
    EXPECT_EQ(saveText(), QStringLiteral("Save Project [de]"));
}

// The program ships no translation yet: every source fails and the own texts stay.
TEST_F(TranslationsTest, WithNoFilesTheProgramsOwnTextsStay)
{
    ZelvoApp::setTranslationFolder(QStringLiteral(":/i18n"));
    VersionedSettings::instance().setValue(kLanguageKey, QStringLiteral("en-US"));
    app().installTranslations();
    EXPECT_TRUE(app().translator().isEmpty());
    EXPECT_EQ(saveText(), QStringLiteral("Save Project"));
    EXPECT_EQ(KorvelApp::saveAction->text(), QStringLiteral("Save Project"));
}
