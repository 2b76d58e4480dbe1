/*
 * Answers QML's reads of one space by forwarding them to the shared Space, with a fixed fallback
 * when there is none. Identity, availability and option getters go through m_space, the option
 * ones by way of optionsOf(). The two intensities live in remote objects instead: reads take their
 * current value, writes go through remote(), and their change signals are relayed as signals of
 * this object. The remote pointers may be null independently of m_space, so each access tests the
 * pointer it is about to use.
 */
#include "v1/qml_space.h"

#include <QtQml/QJSEngine>

#include "models/remote_overrides.h"
#include "models/touch_space.h"
#include "stations/touch_types.h"

namespace Touch::V1 {

namespace {

// The two vector types do not convert into each other, so the ids are copied one by one, keeping
// order and length. An id above 2147483647 turns negative, as 4294967295 becomes -1, and a cast
// back to uint restores it.
std::vector<int> asQmlIds(const std::vector<uint32_t>& ids)
{
    return std::vector<int>(ids.begin(), ids.end());
}

} // namespace

// Delegates with nulls so that an object made from QML also runs the ownership calls of the full
// constructor.
QmlSpace::QmlSpace(QObject* parent)
    : QmlSpace(nullptr, nullptr, nullptr, nullptr, nullptr, parent)
{
}

QmlSpace::QmlSpace(std::shared_ptr<Space> space, RemoteIntensityMaster* intensityMaster,
                   RemoteIntensityOverride* intensityOverride, RemoteColourOverride* colourOverride,
                   RemoteColourTemperatureOverride* colourTemperatureOverride, QObject* parent)
    : QObject(parent)
    , m_space(std::move(space))
    , m_intensityMaster(intensityMaster)
    , m_intensityOverride(intensityOverride)
    , m_colourOverride(colourOverride, nullptr)
    , m_colourTemperatureOverride(colourTemperatureOverride, nullptr)
{
    // Members, not children: QML must never take them over.
    QJSEngine::setObjectOwnership(&m_colourOverride, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(&m_colourTemperatureOverride, QJSEngine::CppOwnership);
    // A connect from a null sender fails with a warning, so a missing remote is skipped. With this
    // as receiver, Qt drops the connection when either side is destroyed.
    if (m_intensityMaster)
        connect(m_intensityMaster, &RemoteIntensityMaster::valueChanged, this, &QmlSpace::intensityMasterChanged);
    if (m_intensityOverride) {
        connect(m_intensityOverride, &RemoteIntensityOverride::valueChanged, this,
                &QmlSpace::intensityOverrideChanged);
    }
}

QmlSpace::~QmlSpace() = default;

uint QmlSpace::spaceId() const
{
    return m_space ? m_space->id() : NO_ID;
}

uint QmlSpace::userNumber() const
{
    return m_space ? m_space->userNumber() : NO_ID;
}

QString QmlSpace::name() const
{
    return m_space ? m_space->name() : QStringLiteral("Invalid Space");
}

std::vector<int> QmlSpace::sceneIds() const
{
    return m_space ? asQmlIds(m_space->sceneIds()) : std::vector<int>();
}

std::vector<int> QmlSpace::childSpaces() const
{
    return m_space ? asQmlIds(m_space->childSpaces()) : std::vector<int>();
}

bool QmlSpace::hasParent() const
{
    // The pointer is tested first, so without a space the answer is false and nothing is
    // dereferenced. The other yes-or-no getters work the same way.
    return m_space && m_space->hasParent();
}

uint QmlSpace::parentSpace() const
{
    return m_space ? m_space->parentSpace() : NO_ID;
}

std::vector<int> QmlSpace::siblingSpaces() const
{
    return m_space ? asQmlIds(m_space->siblingSpaces()) : std::vector<int>();
}

bool QmlSpace::sceneRecallAvailable() const
{
    return m_space && m_space->sceneRecallAvailable();
}

bool QmlSpace::intensityMasterAvailable() const
{
    return m_space && m_space->intensityMasterAvailable();
}

bool QmlSpace::intensityOverrideAvailable() const
{
    return m_space && m_space->intensityOverrideAvailable();
}

bool QmlSpace::colourTemperatureOverrideAvailable() const
{
    return m_space && m_space->colourTemperatureOverrideAvailable();
}

bool QmlSpace::colourOverrideAvailable() const
{
    return m_space && m_space->colourOverrideAvailable();
}

bool QmlSpace::hasAnyPageTemplate() const
{
    return m_space && m_space->hasAnyPageTemplate();
}

// Takes the Space getter to call as a member pointer, so the null test and the conversion to the
// V1 flag type stand in one place for all five option getters.
PageTemplateOptionFlags QmlSpace::optionsOf(uint32_t (Space::*flags)() const) const
{
    if (!m_space)
        return {};
    // The inner parentheses are needed: a call binds tighter than .*, so without them flags would
    // be called before it is bound to the space.
    return toV1PageTemplateOptionFlags(Touch::PageTemplateOptionFlags::fromInt(int((*m_space.*flags)())));
}

PageTemplateOptionFlags QmlSpace::sceneRecallOptions() const
{
    return optionsOf(&Space::sceneRecallOptions);
}

PageTemplateOptionFlags QmlSpace::intensityMasterOptions() const
{
    return optionsOf(&Space::intensityMasterOptions);
}

PageTemplateOptionFlags QmlSpace::intensityOverrideOptions() const
{
    return optionsOf(&Space::intensityOverrideOptions);
}

PageTemplateOptionFlags QmlSpace::colourTemperatureOverrideOptions() const
{
    return optionsOf(&Space::colourTemperatureOverrideOptions);
}

PageTemplateOptionFlags QmlSpace::colourOverrideOptions() const
{
    return optionsOf(&Space::colourOverrideOptions);
}

double QmlSpace::intensityMaster() const
{
    return m_intensityMaster ? m_intensityMaster->value() : RemoteIntensityMaster::NEUTRAL;
}

// Emits nothing itself. QML hears of a new value only when the remote object reports valueChanged,
// which the constructor relays.
void QmlSpace::setIntensityMaster(double value)
{
    if (m_intensityMaster)
        m_intensityMaster->remote().setValue(value);
}

double QmlSpace::intensityOverride() const
{
    return m_intensityOverride ? m_intensityOverride->value() : RemoteIntensityOverride::NEUTRAL;
}

void QmlSpace::setIntensityOverride(double value)
{
    if (m_intensityOverride)
        m_intensityOverride->remote().setValue(value);
}

} // namespace Touch::V1
