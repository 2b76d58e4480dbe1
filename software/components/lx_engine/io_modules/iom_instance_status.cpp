/*
 * Holds the status texts of module instances and passes changes on to the application. An
 * instance's values start from the variables its module declares, and other names are ignored. The
 * publisher compares each new text with the last published one under a mutex, gathers the
 * differences, and publish() posts them as a single event.
 */
#include "io_modules/iom_instance_status.h"

#include <QtCore/QCoreApplication>

#include "archive/typed_access.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"

IoMInstanceStatus IoMInstanceStatus::build(uint32_t instanceId)
{
    IoMInstanceStatus status;
    const auto instance = Archive::get<IoMInstance>(Archive::ObjectId(instanceId));
    if (!instance)
        return status;
    const auto module = Archive::get<IoModule>(Archive::ObjectId(instance->moduleId));
    if (!module)
        return status;
    // Fixes the set of accepted names, because setValue() only updates entries that exist.
    for (const IoMInstanceStatusVariable& variable : module->configuration.statusVariables)
        status.m_values.emplace(variable.name, QString());
    return status;
}

QString IoMInstanceStatus::value(const QString& name) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? QString() : found->second;
}

void IoMInstanceStatus::setValue(const QString& name, const QString& value)
{
    const auto found = m_values.find(name);
    if (found != m_values.end())
        found->second = value;
}

QEvent::Type IoMStatusChangedEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void IoMStatusPublisher::setStatus(int32_t instanceId, const QString& name, const QString& value)
{
    std::lock_guard lock(m_mutex);
    // operator[] creates an empty text for a name not seen before, so setting "" first counts as
    // no change.
    const QString& published = m_published[instanceId][name];
    if (value == published) {
        const auto instance = m_pending.find(instanceId);
        if (instance != m_pending.end()) {
            // Cancels a change that was undone before publishing: with "on" published, "off" then
            // "on" leaves nothing pending. Emptied instance maps go too, so that publish() can
            // rely on m_pending.empty().
            instance->second.erase(name);
            if (instance->second.empty())
                m_pending.erase(instance);
        }
        return;
    }
    m_pending[instanceId][name] = value;
}

void IoMStatusPublisher::publish()
{
    std::lock_guard lock(m_mutex);
    if (m_pending.empty())
        return;
    // postEvent() takes ownership of the event and only queues it, so no receiver runs while the
    // mutex is held. The event carries its own copy of the changes, which are cleared below.
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new IoMStatusChangedEvent(m_pending), Qt::NormalEventPriority);
    for (const auto& [instanceId, values] : m_pending) {
        for (const auto& [name, value] : values)
            m_published[instanceId][name] = value;
    }
    m_pending.clear();
}

IoMStatusChangedEvent::Changes IoMStatusPublisher::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_pending;
}
