#include "output/layout_properties.h"

#include <QtCore/QVariant>

#include "archive/legacy_streamed_data.h"
#include "output/stream_context.h"
#include "stream/stream_containers.h"

namespace layout_properties_detail {

// The scale that backgrounds of the time were drawn at.
constexpr double LEGACY_BACKGROUND_SCALE = 10.0;

LayoutPropertiesLegacy::OwnerKey ownerBeingRead(const InStream& in)
{
    bool ok = false;
    const int arrayId = in.contextValue(1).toInt(&ok);
    return {ok ? Archive::ArrayId(arrayId) : Archive::ArrayId(-1), objectIdBeingRead(in)};
}

} // namespace layout_properties_detail

void LayoutProperties::read(InStream& in)
{
    using namespace layout_properties_detail;
    const uint16_t version = in.version();
    in >> size >> backgroundColour;

    if (version >= 303) {
        in >> backgroundElements;
    } else if (version >= 62) {
        QUuid uuid;
        QString name;
        quint8 value = 0;
        in >> uuid >> name >> value;
        if (!uuid.isNull()) {
            if (auto legacy = LegacyStreamedData::fromStream(in))
                legacy->section<LayoutPropertiesLegacy>().legacyBackgrounds.insert_or_assign(
                    ownerBeingRead(in),
                    BackgroundElement(uuid, name, LEGACY_BACKGROUND_SCALE, QPointF(0, 0), QRectF(), value));
        }
    } else if (version >= 13) {
        qint32 resourceKey = 0;
        quint8 value = 0;
        in >> resourceKey >> value;
        if (resourceKey != -1) {
            if (auto legacy = LegacyStreamedData::fromStream(in))
                legacy->section<LayoutPropertiesLegacy>().resourceKeyBackgrounds.insert_or_assign(
                    ownerBeingRead(in), LayoutPropertiesLegacy::ResourceKeyBackground{resourceKey, value});
        }
    } else {
        QString droppedName;
        quint8 droppedValue = 0;
        in >> droppedName >> droppedValue;
    }

    in >> gridVisible >> gridColour;
    if (version >= 763) {
        in >> gridSpacing >> gridSubdivisions >> extraBool;
    } else {
        qint32 spacing = 0;
        qint32 subdivisions = 0;
        in >> spacing >> subdivisions;
        gridSpacing = QPoint(spacing, spacing);
        gridSubdivisions = QPoint(subdivisions, subdivisions);
    }
}

void LayoutProperties::write(OutStream& out) const
{
    out << size << backgroundColour << backgroundElements << gridVisible << gridColour << gridSpacing
        << gridSubdivisions << extraBool;
}
