#include "scratch_user_settings.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

namespace {

// Named after the program, so that a folder left by a killed run says whose it is.
QString scratchTemplate()
{
    return QDir(QDir::tempPath()).filePath(QString::fromLocal8Bit(program_invocation_short_name) + QStringLiteral("-XXXXXX"));
}

// Removes a folder with everything in it, also what a test made read-only.
bool removeFolder(const QString& path)
{
    QDirIterator folders(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (folders.hasNext())
        QFile::setPermissions(folders.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QDir(path).removeRecursively();
}

// Objects that live until the process ends (a settings singleton that saves when it goes)
// may write into the folder after it was removed; it is removed again at exit, after them,
// since the exit handler was registered before they were made.
std::vector<QString>& foldersToSweepAtExit()
{
    static auto* folders = new std::vector<QString>;
    return *folders;
}

void sweepAtExit()
{
    for (const QString& folder : foldersToSweepAtExit())
        if (QFileInfo::exists(folder))
            removeFolder(folder);
}

} // namespace

ScratchUserSettings::ScratchUserSettings() : m_folder(scratchTemplate())
{
    if (!m_folder.isValid())
        return;
    if (foldersToSweepAtExit().empty())
        std::atexit(&sweepAtExit);
    foldersToSweepAtExit().push_back(m_folder.path());
    const QString home = m_folder.filePath(QStringLiteral("home"));
    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    const QString temp = m_folder.filePath(QStringLiteral("tmp"));
    for (const QString& folder : {home, runtime, temp})
        if (!QDir().mkpath(folder))
            return;
    // Qt accepts a runtime folder only when no one else can enter it.
    if (!QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return;

    redirect("HOME", home);
    redirect("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    redirect("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    redirect("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    redirect("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    redirect("XDG_RUNTIME_DIR", runtime);
    redirect("TMPDIR", temp);
    // The standard folders follow the variables as the program reads them (Qt's test mode
    // would move them elsewhere, away from what a test sets); settings files follow the
    // configuration folder.
    setUserSettingsPath();
    m_valid = true;
}

ScratchUserSettings::~ScratchUserSettings()
{
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
    if (m_valid)
        setUserSettingsPath();
    if (!m_folder.isValid())
        return;
    if (!removeFolder(m_folder.path()))
        qWarning("Could not remove the test run's folder %s", qPrintable(m_folder.path()));
}

QString ScratchUserSettings::home() const
{
    return m_valid ? m_folder.filePath(QStringLiteral("home")) : QString();
}

void ScratchUserSettings::setUserSettingsPath()
{
    // Qt reads the configuration folder once per process; it is told again each time.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

void ScratchUserSettings::redirect(const char* variable, const QString& path)
{
    m_saved.emplace_back(variable, qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt);
    qputenv(variable, QFile::encodeName(path));
}
