#pragma once

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

// For a test run's whole life: settings and standard folders go to places of the run's own
// and never touch the user's. Made first thing in a test program's main.
class ScratchUserSettings
{
public:
    ScratchUserSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (!m_folder.isValid())
            return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    }
    ScratchUserSettings(const ScratchUserSettings&) = delete;
    ScratchUserSettings& operator=(const ScratchUserSettings&) = delete;

    bool isValid() const { return m_folder.isValid(); }

private:
    QTemporaryDir m_folder;
};
