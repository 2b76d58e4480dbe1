#pragma once

#include <cstdint>
#include <memory>

class QObject;
class QQmlContext;

namespace Touch {

class ProjectManager;
class ScheduleViewCoordinator;

// A theme's QML interface version; valid when the major is not 0.
struct InterfaceVersion
{
    uint16_t major = 0;
    uint8_t minor = 0;

    bool isValid() const { return major != 0; }
};

// What a theme's window is created in: a child context of the engine's root context
// carrying the wrappers of the loaded project.
class ThemeContextData
{
public:
    virtual ~ThemeContextData();
    virtual QQmlContext* context() const = 0;
};

namespace V1 {

// The thirteen context properties of a version 1 theme, each owned. Deleted from the last
// to the first.
struct ContextData
{
    ContextData();
    ~ContextData();
    ContextData(const ContextData&) = delete;
    ContextData& operator=(const ContextData&) = delete;

    std::unique_ptr<QObject> dateTime;
    std::unique_ptr<QObject> eventDetails;
    std::unique_ptr<QObject> eventEditProperties;
    std::unique_ptr<QObject> groupModel;
    std::unique_ptr<QObject> project;
    std::unique_ptr<QObject> sceneModel;
    std::unique_ptr<QObject> scheduleEditState;
    std::unique_ptr<QObject> scheduleItems;
    std::unique_ptr<QObject> scheduleState;
    std::unique_ptr<QObject> spaceModel;
    std::unique_ptr<QObject> systemTimeMonitor;
    std::unique_ptr<QObject> tagModel;
    std::unique_ptr<QObject> tagSetModel;
};

} // namespace V1

template <typename Data>
class ThemeContext;

// The context deletes its QQmlContext before the wrappers, so no binding outlives them.
template <>
class ThemeContext<V1::ContextData> : public ThemeContextData
{
public:
    explicit ThemeContext(QQmlContext* rootContext);
    ~ThemeContext() override;

    QQmlContext* context() const override { return m_context.get(); }
    V1::ContextData& data() { return m_data; }

private:
    V1::ContextData m_data;
    std::unique_ptr<QQmlContext> m_context;
};

// Builds the theme context of a loaded project for the version a theme speaks.
class ThemeContextFactory
{
public:
    // None is owned; all outlive the factory.
    ThemeContextFactory(QQmlContext* rootContext, ProjectManager* projectManager,
                        ScheduleViewCoordinator* scheduleCoordinator);

    // Empty for a major version other than 1.
    std::unique_ptr<ThemeContextData> createContext(InterfaceVersion version) const;

private:
    QQmlContext* m_rootContext;
    ProjectManager* m_projectManager;
    ScheduleViewCoordinator* m_scheduleCoordinator;
};

} // namespace Touch
