#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// For a test program's whole run: the home folder, the standard folders (documents, data,
// cache, config, state, runtime), the temporary folder and Qt's settings all lie in one
// folder of the run's own, which goes with everything in it when the run ends. What a
// test or the code under test saves, and what a crashed child leaves behind, never
// reaches the user's own folders. Made first thing in a test program's main, before the
// application object, and kept until after it; the environment is as it was afterwards.
class ScratchUserSettings
{
public:
    ScratchUserSettings();
    ~ScratchUserSettings();
    ScratchUserSettings(const ScratchUserSettings&) = delete;
    ScratchUserSettings& operator=(const ScratchUserSettings&) = delete;

    bool isValid() const { return m_valid; }
    // The folder that stands for the user's home.
    QString home() const;

private:
    void redirect(const char* variable, const QString& path);
    static void setUserSettingsPath();

    QTemporaryDir m_folder;
    bool m_valid = false;
    // The variables changed, with their former values (none: the variable was unset).
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
