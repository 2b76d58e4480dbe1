/*
 * Wraps the models of the loaded project and the schedule coordinator in version 1 QML objects and
 * publishes them to a theme by name. The factory creates a child context, fills its ContextData
 * with the wrappers, then sets each one as a context property. The returned object owns both
 * context and wrappers, while the models behind them stay with the project manager and the
 * coordinator. Taking it down runs the other way: context first, then wrappers.
 */
#include "appengine/theme_context.h"

#include <QtQml/QQmlContext>

#include "appengine/project_manager.h"
#include "models/schedule_view_coordinator.h"
#include "v1/qml_event_property_model.h"
#include "v1/qml_group_object_model.h"
#include "v1/qml_project_model.h"
#include "v1/qml_scene_object_model.h"
#include "v1/qml_schedule_wrappers.h"
#include "v1/qml_space_object_model.h"
#include "v1/qml_tag_object_model.h"

namespace Touch {

ThemeContextData::~ThemeContextData() = default;

namespace V1 {

ContextData::ContextData() = default;

ContextData::~ContextData()
{
    // From the last to the first, the reverse of their making.
    tagSetModel.reset();
    tagModel.reset();
    systemTimeMonitor.reset();
    spaceModel.reset();
    scheduleState.reset();
    scheduleItems.reset();
    scheduleEditState.reset();
    sceneModel.reset();
    project.reset();
    groupModel.reset();
    eventEditProperties.reset();
    eventDetails.reset();
    dateTime.reset();
}

} // namespace V1

// Being a child of the root context, it still resolves names set there, while the properties added
// later stay out of the root and vanish with this context.
ThemeContext<V1::ContextData>::ThemeContext(QQmlContext* rootContext)
    : m_context(std::make_unique<QQmlContext>(rootContext))
{
}

ThemeContext<V1::ContextData>::~ThemeContext()
{
    // A destructor's body runs before its members are destroyed, so m_data is still whole while
    // the context goes.
    m_context.reset();
}

ThemeContextFactory::ThemeContextFactory(QQmlContext* rootContext, ProjectManager* projectManager,
                                         ScheduleViewCoordinator* scheduleCoordinator)
    : m_rootContext(rootContext), m_projectManager(projectManager), m_scheduleCoordinator(scheduleCoordinator)
{
}

std::unique_ptr<ThemeContextData> ThemeContextFactory::createContext(InterfaceVersion version) const
{
    // Only the major version decides: 1.0 and 1.7 get the same context, while 2.0 and the default
    // 0.0 get null, which the caller must check.
    if (version.major != 1)
        return nullptr;
    auto themeContext = std::make_unique<ThemeContext<V1::ContextData>>(m_rootContext);
    V1::ContextData& data = themeContext->data();
    ProjectManager& project = *m_projectManager;
    ScheduleViewCoordinator& schedule = *m_scheduleCoordinator;
    // The wrappers are handed bare pointers, also where the project holds a shared one, so they do
    // not keep the models alive.
    data.dateTime = std::make_unique<V1::QmlDateTimeFormat>(project.dateTimeFormat());
    data.eventDetails = std::make_unique<V1::QmlEventDetailsModel>(&schedule.detailsModel());
    data.eventEditProperties = std::make_unique<V1::QmlEventPropertyModel>(&schedule.editModel());
    data.groupModel = std::make_unique<V1::QmlGroupObjectModel>(project.groupModel().get());
    data.project = std::make_unique<V1::QmlProjectModel>(project.projectModel(), project.activeSkin(),
                                                          project.themeManager());
    data.sceneModel = std::make_unique<V1::QmlSceneObjectModel>(project.sceneModel().get());
    data.scheduleEditState = std::make_unique<V1::QmlScheduleEditInterface>(&schedule);
    data.scheduleItems = std::make_unique<V1::QmlScheduleViewItemData>(&schedule.itemCache());
    data.scheduleState = std::make_unique<V1::QmlScheduleViewState>(schedule.viewState().get());
    data.spaceModel = std::make_unique<V1::QmlSpaceObjectModel>(project.spaceModel().get());
    data.systemTimeMonitor = std::make_unique<V1::QmlSystemTimeMonitor>(project.systemTimeMonitor());
    data.tagModel = std::make_unique<V1::QmlTagObjectModel>(project.tagModel().get());
    data.tagSetModel = std::make_unique<V1::QmlTagSetObjectModel>(project.tagSetModel().get());

    QQmlContext* context = themeContext->context();
    // These names are what themes write in QML, so they must stay as they are even if a field of
    // ContextData is renamed.
    const std::pair<const char*, QObject*> properties[] = {
        {"dateTime", data.dateTime.get()},
        {"eventDetails", data.eventDetails.get()},
        {"eventEditProperties", data.eventEditProperties.get()},
        {"groupModel", data.groupModel.get()},
        {"project", data.project.get()},
        {"sceneModel", data.sceneModel.get()},
        {"scheduleEditState", data.scheduleEditState.get()},
        {"scheduleItems", data.scheduleItems.get()},
        {"scheduleState", data.scheduleState.get()},
        {"spaceModel", data.spaceModel.get()},
        {"systemTimeMonitor", data.systemTimeMonitor.get()},
        {"tagModel", data.tagModel.get()},
        {"tagSetModel", data.tagSetModel.get()},
    };
    // The context does not take ownership of the objects. All are set before the context is
    // returned, so a theme created in it finds every name from its first binding.
    for (const auto& [name, object] : properties)
        context->setContextProperty(QString::fromLatin1(name), object);
    return themeContext;
}

} // namespace Touch
