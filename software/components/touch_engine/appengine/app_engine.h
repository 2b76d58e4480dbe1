#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>

#include "appengine/theme_context.h"
#include "simulation/touch_project_data.h"

class QQmlContext;
class QQmlEngine;
class ThemeLibrary;

namespace Touch {

class AbstractCommsInterface;
class ProjectManager;
class ScheduleCommsInterface;
class ScheduleViewCoordinator;

// The QML interface versions an engine serves: for each major the highest minor.
class InterfaceVersionMap
{
public:
    // A major of 0 is ignored; a smaller or equal minor of a known major changes nothing.
    void addSupportedVersion(InterfaceVersion version);
    bool isSupported(InterfaceVersion version) const;
    bool isEmpty() const { return m_versions.empty(); }

private:
    std::map<uint16_t, uint8_t> m_versions;
};

// The root of the touch-panel engine for one station. The host hands it its QML engine,
// the container the theme's window goes into, its comms and the station's project data;
// the engine loads the data into its models, builds the theme's context and loads the
// theme's "ProjectWindow.qml" into the container.
class AppEngine : public QObject
{
    Q_OBJECT

public:
    // The QML engine and the theme library are not owned and must outlive this object.
    AppEngine(QQmlEngine* engine, ThemeLibrary* themeLibrary, QObject* parent = nullptr);
    ~AppEngine() override;

    // Either may be empty.
    void setCommsInterfaces(std::shared_ptr<AbstractCommsInterface> comms,
                            std::shared_ptr<ScheduleCommsInterface> scheduleComms);
    // Shows the project. Raw data equal to that of the project shown only refreshes what
    // the host reports; null raw data always loads. The data is consumed once its version
    // is accepted. True when the project is shown.
    bool createProjectContext(std::unique_ptr<ProjectData>& data, const QByteArray& rawData);
    // Loads the theme's window into the container, in the given context.
    bool loadTheme(QQmlContext* context);
    // Unloads the theme and the project.
    void clearComponentCache();
    void setAccessCodeCheckEnabled(bool enabled);
    void setSystemClockVisible(bool visible);

    QQuickItem* contentContainer() const { return m_contentContainer; }
    void setContentContainer(QQuickItem* container) { m_contentContainer = container; }
    QQuickItem* themeRoot() const { return m_themeRoot; }
    ProjectManager* projectManager() const { return m_projectManager.get(); }
    ScheduleViewCoordinator* scheduleCoordinator() const { return m_scheduleCoordinator.get(); }
    ThemeContextData* currentContext() const { return m_currentContext.get(); }

signals:
    void showDeviceSettings();
    void backlightBlackout();
    void qmlComponentCacheCleared();

private:
    void unloadProject();

    QQmlEngine* m_engine;
    QPointer<QQuickItem> m_contentContainer;
    QPointer<QQuickItem> m_themeRoot;
    std::shared_ptr<AbstractCommsInterface> m_comms;
    std::unique_ptr<ProjectManager> m_projectManager;
    std::unique_ptr<ScheduleViewCoordinator> m_scheduleCoordinator;
    std::unique_ptr<InterfaceVersionMap> m_supportedVersions;
    std::unique_ptr<ThemeContextFactory> m_contextFactory;
    std::unique_ptr<ThemeContextData> m_currentContext;
};

} // namespace Touch
