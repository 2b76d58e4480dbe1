/*
 * Declares the object through which QML reads one space and drives its intensity and colour. Most
 * properties are CONSTANT, so a binding reads them without waiting for a change; only the two
 * intensities can be written here and carry a notify signal. The colour objects are members handed
 * out by address, and changes to them go through their own interfaces. QmlSpaceObjectModel builds
 * one filled instance per space, while QML can create an empty one through the default
 * constructor.
 */
#pragma once

#include <memory>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "v1/qml_colour_override.h"
#include "v1/touch_v1_types.h"

namespace Touch {
// Forward declarations are enough for the raw pointers and for shared_ptr. The two colour override
// types are members by value, so their header has to be included in full.
class RemoteIntensityMaster;
class RemoteIntensityOverride;
class Space;
}

namespace Touch::V1 {

// A space as a theme sees it (QML type "Space"). Keeps its space alive, like QmlGroup.
// One made from QML has no space: it reads "Invalid Space" and ignores writes.
class QmlSpace : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint spaceId READ spaceId CONSTANT)
    Q_PROPERTY(uint userNumber READ userNumber CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(std::vector<int> sceneIds READ sceneIds CONSTANT)
    Q_PROPERTY(std::vector<int> childSpaces READ childSpaces CONSTANT)
    Q_PROPERTY(bool hasParent READ hasParent CONSTANT)
    Q_PROPERTY(uint parentSpace READ parentSpace CONSTANT)
    Q_PROPERTY(std::vector<int> siblingSpaces READ siblingSpaces CONSTANT)
    Q_PROPERTY(bool sceneRecallAvailable READ sceneRecallAvailable CONSTANT)
    Q_PROPERTY(bool intensityMasterAvailable READ intensityMasterAvailable CONSTANT)
    Q_PROPERTY(bool intensityOverrideAvailable READ intensityOverrideAvailable CONSTANT)
    Q_PROPERTY(bool colourTemperatureOverrideAvailable READ colourTemperatureOverrideAvailable CONSTANT)
    Q_PROPERTY(bool colourOverrideAvailable READ colourOverrideAvailable CONSTANT)
    Q_PROPERTY(bool hasAnyPageTemplate READ hasAnyPageTemplate CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags sceneRecallOptions READ sceneRecallOptions CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags intensityMasterOptions READ intensityMasterOptions CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags intensityOverrideOptions READ intensityOverrideOptions CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags colourTemperatureOverrideOptions READ
                   colourTemperatureOverrideOptions CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags colourOverrideOptions READ colourOverrideOptions CONSTANT)
    Q_PROPERTY(double intensityMaster READ intensityMaster WRITE setIntensityMaster NOTIFY intensityMasterChanged)
    Q_PROPERTY(double intensityOverride READ intensityOverride WRITE setIntensityOverride NOTIFY intensityOverrideChanged)
    Q_PROPERTY(Touch::V1::QmlColourOverride* colourOverride READ colourOverride CONSTANT)
    Q_PROPERTY(Touch::V1::QmlColourTemperatureOverride* colourTemperatureOverride READ colourTemperatureOverride CONSTANT)

public:
    // QML needs a constructor without required arguments to create the type itself.
    explicit QmlSpace(QObject* parent = nullptr);
    // Any of the remote pointers may be null. The intensity pointers are stored as they are and
    // used on later reads and writes, so a non-null one must stay valid as long as this object is
    // used.
    QmlSpace(std::shared_ptr<Space> space, RemoteIntensityMaster* intensityMaster,
             RemoteIntensityOverride* intensityOverride, RemoteColourOverride* colourOverride,
             RemoteColourTemperatureOverride* colourTemperatureOverride, QObject* parent);
    ~QmlSpace() override;

    uint spaceId() const;
    uint userNumber() const;
    QString name() const;
    // Ids are handed out as int because QML can use std::vector<int> as a sequence, which it
    // cannot do with a vector of uint32_t.
    std::vector<int> sceneIds() const;
    std::vector<int> childSpaces() const;
    bool hasParent() const;
    uint parentSpace() const;
    std::vector<int> siblingSpaces() const;
    bool sceneRecallAvailable() const;
    bool intensityMasterAvailable() const;
    bool intensityOverrideAvailable() const;
    bool colourTemperatureOverrideAvailable() const;
    bool colourOverrideAvailable() const;
    bool hasAnyPageTemplate() const;
    PageTemplateOptionFlags sceneRecallOptions() const;
    PageTemplateOptionFlags intensityMasterOptions() const;
    PageTemplateOptionFlags intensityOverrideOptions() const;
    PageTemplateOptionFlags colourTemperatureOverrideOptions() const;
    PageTemplateOptionFlags colourOverrideOptions() const;
    double intensityMaster() const;
    // Without a remote object the write is dropped and the getter goes on returning NEUTRAL.
    void setIntensityMaster(double value);
    double intensityOverride() const;
    void setIntensityOverride(double value);
    // Never null, even without a space, but valid only while this object lives. The caller must
    // not delete it.
    QmlColourOverride* colourOverride() { return &m_colourOverride; }
    QmlColourTemperatureOverride* colourTemperatureOverride() { return &m_colourTemperatureOverride; }

signals:
    // Relayed from the remote object's valueChanged; the setter does not emit it.
    void intensityMasterChanged(double value);
    void intensityOverrideChanged(double value);

private:
    PageTemplateOptionFlags optionsOf(uint32_t (Space::*flags)() const) const;

    // Declared first and so destroyed last: the space is still held while the colour members below
    // are torn down.
    std::shared_ptr<Space> m_space;
    // Not owned. Null makes the getter return NEUTRAL and the setter do nothing.
    RemoteIntensityMaster* m_intensityMaster = nullptr;
    RemoteIntensityOverride* m_intensityOverride = nullptr;
    // Held by value, so the address given to QML stays the same for the life of this object.
    QmlColourOverride m_colourOverride;
    QmlColourTemperatureOverride m_colourTemperatureOverride;
};

} // namespace Touch::V1
