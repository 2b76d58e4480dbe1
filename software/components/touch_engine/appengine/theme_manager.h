#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

class ThemeLibrary;

namespace Touch {

// Registers the chosen theme's resource file under "/" + its UUID, from which the engine
// loads the theme's window. Only one theme is registered at a time: unload before
// setting another.
class ThemeManager : public QObject
{
    Q_OBJECT

public:
    // The library is not owned and must outlive the manager.
    explicit ThemeManager(ThemeLibrary* library, QObject* parent = nullptr);
    ~ThemeManager() override;

    // A theme the library lacks registers the lowest-UUID theme instead, and leaves the
    // current theme null.
    void setTheme(const QUuid& uuid);
    void unloadTheme();

    // "/" and the UUID in lower case without braces; empty when nothing is registered.
    const QString& resourceRoot() const { return m_resourceRoot; }
    const QUuid& currentTheme() const { return m_currentTheme; }
    const QString& rccFile() const { return m_rccFile; }

private:
    void registerThemeResource(const QUuid& uuid);

    ThemeLibrary* m_library;
    QString m_rccFile;
    // The registered theme's resources, read whole: Qt maps the registration onto these
    // bytes, which stay until it is unregistered (a registration by file name kept a byte
    // of Qt's behind at every unregistration).
    QByteArray m_rccData;
    QString m_resourceRoot;
    QUuid m_currentTheme;
};

} // namespace Touch
