#include "appengine/theme_manager.h"

#include <QtCore/QFile>
#include <QtCore/QResource>

#include "appengine/theme_library.h"

namespace Touch {

ThemeManager::ThemeManager(ThemeLibrary* library, QObject* parent)
    : QObject(parent)
    , m_library(library)
{
}

ThemeManager::~ThemeManager()
{
    unloadTheme();
}

void ThemeManager::setTheme(const QUuid& uuid)
{
    if (m_library && m_library->contains(uuid)) {
        registerThemeResource(uuid);
        m_currentTheme = uuid;
    } else {
        if (m_library)
            registerThemeResource(m_library->firstThemeUuid());
        m_currentTheme = QUuid();
    }
}

void ThemeManager::registerThemeResource(const QUuid& uuid)
{
    // One theme's resources at a time: the one shown before goes first, or every change of
    // theme would leave another registration behind for the rest of the process.
    unloadTheme();
    // Only files the library vouches for: a theme folder it added, never a path from
    // elsewhere.
    m_rccFile = m_library->rccFilePath(uuid);
    if (m_rccFile.isEmpty())
        return;
    QFile file(m_rccFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_rccFile.clear();
        return;
    }
    m_rccData = file.readAll();
    m_resourceRoot = QLatin1Char('/') + uuid.toString(QUuid::WithoutBraces);
    if (!QResource::registerResource(reinterpret_cast<const uchar*>(m_rccData.constData()), m_resourceRoot)) {
        m_rccFile.clear();
        m_rccData.clear();
        m_resourceRoot.clear();
    }
}

void ThemeManager::unloadTheme()
{
    if (m_rccFile.isEmpty())
        return;
    QResource::unregisterResource(reinterpret_cast<const uchar*>(m_rccData.constData()), m_resourceRoot);
    m_rccFile.clear();
    m_rccData.clear();
    m_resourceRoot.clear();
    m_currentTheme = QUuid();
}

} // namespace Touch
