/*
 * Runs a project's life cycle on the panel: unload the old one, fill the models, build a QML
 * context, create the theme's window in it, then ask the host for its state. The constructor
 * builds the long-lived parts in dependency order, and the destructor takes them down in reverse.
 * createProjectContext() drives a load and relies on loadTheme() for the window; unloadProject()
 * undoes both. The comms can be swapped at any time, apart from the project.
 */
#include "appengine/app_engine.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

#include "appengine/abstract_comms_interface.h"
#include "appengine/active_tag_lookup.h"
#include "appengine/date_time_format.h"
#include "appengine/project_image_provider.h"
#include "appengine/project_manager.h"
#include "appengine/qml_api.h"
#include "appengine/schedule_comms_interface.h"
#include "appengine/theme_manager.h"
#include "models/group_object_model.h"
#include "models/project_model.h"
#include "models/scene_object_model.h"
#include "models/schedule_view_coordinator.h"
#include "models/space_object_model.h"
#include "os/debug_print.h"

namespace Touch {

namespace {

// Project data carries no interface version yet; every project speaks this one.
constexpr InterfaceVersion projectDataVersion{1, 1};

} // namespace

// Keeps one entry per major, holding the highest minor seen: adding 1.0 and then 1.1 leaves major
// 1 with minor 1.
void InterfaceVersionMap::addSupportedVersion(InterfaceVersion version)
{
    if (!version.isValid())
        return;
    const auto [entry, inserted] = m_versions.try_emplace(version.major, version.minor);
    if (!inserted && version.minor > entry->second)
        entry->second = version.minor;
}

bool InterfaceVersionMap::isSupported(InterfaceVersion version) const
{
    const auto entry = m_versions.find(version.major);
    return entry != m_versions.end() && version.minor <= entry->second;
}

AppEngine::AppEngine(QQmlEngine* engine, ThemeLibrary* themeLibrary, QObject* parent)
    : QObject(parent), m_engine(engine)
{
    m_engine->addImportPath(QStringLiteral(":/"));
    if (!registerQmlEnumerations() || !registerQmlTypes())
        debugPrint("Failed to register one or more types.");
    // Comes first because the schedule coordinator, the image provider and the context factory
    // below all take objects from it.
    m_projectManager = std::make_unique<ProjectManager>(themeLibrary);
    m_scheduleCoordinator = std::make_unique<ScheduleViewCoordinator>(
        m_projectManager->eventDisplayDataCache(), m_projectManager->objectPropertyLookup().get());
    // The QML engine takes ownership of the provider, which therefore may outlive this object; it
    // shares the image cache instead of pointing into the project manager.
    m_engine->addImageProvider(QStringLiteral("projectImages"),
                               new ProjectImageProvider(m_projectManager->imageCache()));
    m_supportedVersions = std::make_unique<InterfaceVersionMap>();
    m_supportedVersions->addSupportedVersion({1, 0});
    m_supportedVersions->addSupportedVersion({1, 1});
    if (m_supportedVersions->isEmpty())
        debugPrint("Touch::AppEngine: No QML interface versions supported.");
    m_contextFactory = std::make_unique<ThemeContextFactory>(m_engine->rootContext(), m_projectManager.get(),
                                                             m_scheduleCoordinator.get());
    ProjectModel* projectModel = m_projectManager->projectModel();
    // Both connections join signal to signal: a request for the device settings travels outwards
    // to the host, a backlight blackout inwards to the project model.
    connect(projectModel, &ProjectModel::showDeviceSettings, this, &AppEngine::showDeviceSettings);
    connect(this, &AppEngine::backlightBlackout, projectModel, &ProjectModel::backlightBlackout);
    projectModel->setGraphicsQuality(Touch::Low);
}

AppEngine::~AppEngine()
{
    // The container shows the theme's window but does not own it; as when a project is
    // unloaded, the window goes before its context.
    delete m_themeRoot.data();
    // Users go before what they use: the factory was given raw pointers to the project manager and
    // the coordinator, and the coordinator one into the manager's property lookup.
    m_currentContext.reset();
    m_contextFactory.reset();
    m_supportedVersions.reset();
    m_scheduleCoordinator.reset();
    m_projectManager.reset();
    m_comms.reset();
}

void AppEngine::setCommsInterfaces(std::shared_ptr<AbstractCommsInterface> comms,
                                   std::shared_ptr<ScheduleCommsInterface> scheduleComms)
{
    m_scheduleCoordinator->setScheduleComms(std::move(scheduleComms));
    SceneObjectModel* sceneModel = m_projectManager->sceneModel().get();
    if (m_comms) {
        // Has to run while m_comms still holds the old interface. Both directions are cut, or an
        // old interface kept alive elsewhere would go on receiving scene activations and reporting
        // scene states. The other models get the new interface through their own setters below.
        disconnect(sceneModel, nullptr, m_comms.get(), nullptr);
        disconnect(m_comms.get(), nullptr, sceneModel, nullptr);
    }
    m_comms = std::move(comms);
    m_projectManager->projectModel()->setComms(m_comms);
    m_projectManager->activeTagLookup()->setComms(m_comms);
    m_projectManager->spaceModel()->setCommsInterface(m_comms);
    m_projectManager->groupModel()->setCommsInterface(m_comms);
    if (m_comms) {
        connect(sceneModel, &SceneObjectModel::sceneActivated, m_comms.get(), &AbstractCommsInterface::activateScene);
        connect(m_comms.get(), &AbstractCommsInterface::sceneStateChanged, sceneModel,
                &SceneObjectModel::onSceneStateChanged);
    }
}

bool AppEngine::createProjectContext(std::unique_ptr<ProjectData>& data, const QByteArray& rawData)
{
    // The null test matters because a null array compares equal to the empty one stored while no
    // raw data is kept; without it a null argument could pass for the project already shown.
    if (!rawData.isNull() && rawData == m_projectManager->rawData()) {
        m_projectManager->refreshRemoteState();
        return true;
    }
    // The raw data is kept only once its project is shown, so that data which failed to
    // load is loaded again when it is sent again.
    m_projectManager->setRawData(QByteArray());
    // Runs before the version check, so even rejected data leaves the panel without the previous
    // project.
    clearComponentCache();

    const InterfaceVersion version = projectDataVersion;
    if (!m_supportedVersions->isSupported(version)) {
        debugPrint("Touch::AppEngine: received project data with an unsupported theme version.");
        return false;
    }
    m_projectManager->load(data);
    // The format object is filled by load(), so it can be handed on only now.
    m_scheduleCoordinator->setDateTimeFormat(*m_projectManager->dateTimeFormat());
    m_currentContext = m_contextFactory->createContext(version);
    // Without a context the second test is skipped, so loadTheme() gets a valid one. Either
    // failure empties the models again.
    if (!m_currentContext || !loadTheme(m_currentContext->context())) {
        if (!m_currentContext)
            debugPrint("Touch::AppEngine: Failed to create project context\n");
        m_projectManager->clear();
        return false;
    }
    m_scheduleCoordinator->initialiseViewState();
    // Asked for last, when the models hold the project's objects and the reported states have
    // something to apply to.
    if (m_comms)
        m_comms->requestState();
    if (!rawData.isNull())
        m_projectManager->setRawData(rawData);
    return true;
}

bool AppEngine::loadTheme(QQmlContext* context)
{
    // The container is a guarded pointer, so this also catches one that was set and has since been
    // destroyed.
    if (!m_contentContainer) {
        debugPrint("Touch::AppEngine: Container for theme content not set\n");
        return false;
    }
    // A resource root of "/themes/a" would give "qrc:/themes/a/ProjectWindow.qml".
    const QUrl url(QStringLiteral("qrc:") + m_projectManager->themeManager()->resourceRoot()
                   + QStringLiteral("/ProjectWindow.qml"));
    QQmlComponent component(m_engine, url);
    if (component.isError()) {
        qWarning("Theme failed to load\n %s", qUtf8Printable(component.errorString()));
        return false;
    }
    // Held by the unique_ptr until it is accepted, so an object that is not an item is deleted on
    // return. A failed creation gives null and ends in the same branch.
    std::unique_ptr<QObject> object(component.create(context));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        // Only an item can be shown in the container; anything else is a broken theme.
        qWarning("Theme failed to load\n %s",
                 qUtf8Printable(object ? QStringLiteral("ProjectWindow.qml is not an Item") : component.errorString()));
        return false;
    }
    m_themeRoot = item;
    // From here m_themeRoot is the handle by which the window is deleted. Setting the parent item
    // only places it on screen and gives the container no ownership. If the window is destroyed by
    // other means, the guarded pointer turns null and the later delete does nothing.
    object.release();
    item->setParentItem(m_contentContainer);
    m_projectManager->projectModel()->notifyWindowLoaded();
    return true;
}

void AppEngine::clearComponentCache()
{
    m_engine->clearComponentCache();
    unloadProject();
}

void AppEngine::unloadProject()
{
    // The window goes before its context, so no binding of it reads a wrapper being
    // deleted.
    delete m_themeRoot.data();
    m_currentContext.reset();
    // The coordinator was built on the manager's event cache and property lookup, so it lets go of
    // its state before the manager empties them.
    m_scheduleCoordinator->reset();
    m_projectManager->clear();
    // Sent once the window, context and models are gone. Each full load passes through here too,
    // so listeners also hear it before a new project appears.
    emit qmlComponentCacheCleared();
}

void AppEngine::setAccessCodeCheckEnabled(bool enabled)
{
    m_projectManager->projectModel()->setAccessCodeCheckEnabled(enabled);
}

void AppEngine::setSystemClockVisible(bool visible)
{
    m_projectManager->dateTimeFormat()->setSystemClockVisible(visible);
}

} // namespace Touch
