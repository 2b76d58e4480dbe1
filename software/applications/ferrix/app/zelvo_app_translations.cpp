#include <QLocale>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_preferences.h"
#include "widgets/action_texts.h"

namespace {

const QString kTranslationPrefix = QStringLiteral("lang.");

} // namespace

QString& ZelvoApp::translationFolderStore()
{
    static QString folder = QStringLiteral(":/i18n");
    return folder;
}

QString ZelvoApp::translationFolder()
{
    return translationFolderStore();
}

void ZelvoApp::setTranslationFolder(const QString& folder)
{
    translationFolderStore() = folder;
}

void ZelvoApp::setLanguage(const QString& tag)
{
    m_language = tag;
    m_language.replace(QLatin1Char('-'), QLatin1Char('_'));
}

QString ZelvoApp::languagePreference() const
{
    return m_engine ? m_engine->workspaceServices().preferences()->value(
        ZelvoPreferences::Language).toString() : QString();
}

// One translation at a time, from the first source that has a file: the command line's
// language, the language preference, the system's languages, British English. With no
// file at all the program's own (English) texts stay.
void ZelvoApp::sayWhyFileActionsAreOff()
{
    const auto openFirst = [] { return tr("Open a project first."); };
    sayWhyWhenOff(saveAction, [this] { return project() ? tr("There are no unsaved changes.") : tr("Open a project first."); });
    for (QAction* action : {saveAsNewAction, archiveAction, closeAction})
        sayWhyWhenOff(action, openFirst);
}

void ZelvoApp::installTranslations()
{
    if (!m_translator.isEmpty())
        removeTranslator(&m_translator);

    QString tag = m_language;
    if (tag.isEmpty())
        tag = languagePreference();
    tag.replace(QLatin1Char('-'), QLatin1Char('_'));

    const QString folder = translationFolder();
    bool loaded = false;
    if (!tag.isEmpty())
        loaded = m_translator.load(kTranslationPrefix + tag, folder);
    if (!loaded)
        loaded = m_translator.load(QLocale(), QStringLiteral("lang"), QStringLiteral("."), folder);
    if (!loaded)
        loaded = m_translator.load(kTranslationPrefix + QStringLiteral("en_GB"), folder);
    if (loaded)
        installTranslator(&m_translator);

    retranslateActions();
    // The framework sets the file actions' own tips directly, over any why of one that is off.
    for (QAction* action : {saveAction, saveAsNewAction, archiveAction, closeAction})
        ownToolTipWasSet(action);
    if (m_engine)
        m_engine->retranslate();
}
