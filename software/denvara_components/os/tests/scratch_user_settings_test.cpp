/*
 * Checks that the paths Qt hands out for user data lie in a temporary run folder, both for the
 * whole test program and for a ScratchUserSettings made inside a test. That object redirects the
 * environment while it lives, and its destructor puts the variables back and removes the folder.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include "scratch_user_settings.h"

namespace scratch_user_settings_test {

// The slash added to the folder keeps "/tmp/run1" from matching "/tmp/run10/x", and the folder
// itself does not count as inside. An empty folder is refused first, as its prefix would be a bare
// "/" that matches every absolute path. The comparison is textual and resolves no symbolic links.
bool isInside(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

// The places where the program and Qt keep what a user saves.
const QStandardPaths::StandardLocation kUserLocations[] = {
    QStandardPaths::DocumentsLocation, QStandardPaths::AppLocalDataLocation, QStandardPaths::AppDataLocation,
    QStandardPaths::GenericDataLocation, QStandardPaths::ConfigLocation, QStandardPaths::AppConfigLocation,
    QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation, QStandardPaths::RuntimeLocation,
    QStandardPaths::TempLocation,
};

// The test program's main made one already: its home and temporary folder lie side by side
// in the run's own folder.
TEST(ScratchUserSettings, TheRunHasAHomeOfItsOwn)
{
    // path() gives the parent, here the folder that holds the home.
    const QString run = QFileInfo(QDir::homePath()).path();
    EXPECT_EQ(QFileInfo(QDir::tempPath()).path(), run);
    for (const auto location : kUserLocations)
        EXPECT_TRUE(isInside(QStandardPaths::writableLocation(location), run))
            << location << ": " << QStandardPaths::writableLocation(location).toStdString();
}

// Everything goes into the folder while it lives; afterwards the folder is gone and the
// environment is the one before.
TEST(ScratchUserSettings, KeepsEverythingInAFolderItRemoves)
{
    const QByteArray homeBefore = qgetenv("HOME");
    const QByteArray tempBefore = qgetenv("TMPDIR");
    // Asked separately because qgetenv() results compare equal for an unset variable and an empty
    // one.
    const bool stateWasSet = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    const QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
    QString home;
    QString documents;
    {
        const ScratchUserSettings settings;
        ASSERT_TRUE(settings.isValid());
        home = settings.home();
        EXPECT_EQ(QDir::homePath(), home);
        const QString run = QFileInfo(home).path();
        for (const auto location : kUserLocations)
            EXPECT_TRUE(isInside(QStandardPaths::writableLocation(location), run))
                << location << ": " << QStandardPaths::writableLocation(location).toStdString();
        EXPECT_TRUE(isInside(QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME")), home));

        // Must be created after the scratch settings, since its file name is worked out from the
        // environment in force.
        QSettings userSettings(QStringLiteral("Orvane Dederuva"), QStringLiteral("Vantix"));
        userSettings.setValue(QStringLiteral("key"), 1);
        userSettings.sync();
        EXPECT_TRUE(isInside(userSettings.fileName(), home)) << userSettings.fileName().toStdString();
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        ASSERT_TRUE(QDir().mkpath(documents + QStringLiteral("/read-only")));
        // Without write permission, so the removal at the end of the scope has to cope with such a
        // folder.
        QFile::setPermissions(documents + QStringLiteral("/read-only"), QFile::ReadOwner | QFile::ExeOwner);
    }
    // Looks at the home's parent, so the whole run folder must be gone and not just the home.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(home).path())) << "even with a read-only folder inside";
    EXPECT_EQ(qgetenv("HOME"), homeBefore);
    EXPECT_EQ(qgetenv("TMPDIR"), tempBefore);
    EXPECT_EQ(qEnvironmentVariableIsSet("XDG_STATE_HOME"), stateWasSet);
    EXPECT_EQ(qgetenv("XDG_STATE_HOME"), stateBefore);
}

} // namespace scratch_user_settings_test
