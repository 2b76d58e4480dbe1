#include "v1/qml_group.h"

#include <QtQml/QJSEngine>

#include "models/remote_overrides.h"
#include "models/touch_group.h"
#include "stations/touch_types.h"

namespace Touch::V1 {

QmlGroup::QmlGroup(QObject* parent)
    : QmlGroup(nullptr, nullptr, nullptr, nullptr, parent)
{
}

QmlGroup::QmlGroup(std::shared_ptr<Group> group, RemoteIntensityOverride* intensityOverride,
                   RemoteColourOverride* colourOverride, RemoteColourTemperatureOverride* colourTemperatureOverride,
                   QObject* parent)
    : QObject(parent)
    , m_group(std::move(group))
    , m_intensityOverride(intensityOverride)
    , m_colourOverride(colourOverride, nullptr)
    , m_colourTemperatureOverride(colourTemperatureOverride, nullptr)
{
    // Members, not children: QML must never take them over.
    QJSEngine::setObjectOwnership(&m_colourOverride, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(&m_colourTemperatureOverride, QJSEngine::CppOwnership);
    if (m_intensityOverride) {
        connect(m_intensityOverride, &RemoteIntensityOverride::valueChanged, this,
                &QmlGroup::intensityOverrideChanged);
    }
}

QmlGroup::~QmlGroup() = default;

uint QmlGroup::groupId() const
{
    return m_group ? m_group->id() : NO_ID;
}

uint QmlGroup::userNumber() const
{
    return m_group ? m_group->userNumber() : NO_ID;
}

QString QmlGroup::name() const
{
    return m_group ? m_group->name() : QString();
}

uint QmlGroup::parentSpace() const
{
    return m_group ? m_group->parentSpace() : NO_ID;
}

bool QmlGroup::intensityOverrideAvailable() const
{
    return m_group && m_group->intensityOverrideAvailable();
}

bool QmlGroup::colourTemperatureOverrideAvailable() const
{
    return m_group && m_group->colourTemperatureOverrideAvailable();
}

bool QmlGroup::colourOverrideAvailable() const
{
    return m_group && m_group->colourOverrideAvailable();
}

bool QmlGroup::hasAnyPageTemplate() const
{
    return m_group && m_group->hasAnyPageTemplate();
}

double QmlGroup::intensityOverride() const
{
    return m_intensityOverride ? m_intensityOverride->value() : RemoteIntensityOverride::NEUTRAL;
}

void QmlGroup::setIntensityOverride(double value)
{
    if (m_intensityOverride)
        m_intensityOverride->remote().setValue(value);
}

} // namespace Touch::V1
