#include "ru_dev/presets/preset_template.h"

#include <array>

#include <QtCore/QCoreApplication>

namespace PresetTemplates {

PropertyKey keyOf(const PropertyDescription& description)
{
    return std::visit([](const auto& kind) { return kind.key; }, description);
}

QString propertyName(uint16_t type)
{
    static constexpr std::array<const char*, 22> labels{
        QT_TRANSLATE_NOOP("PresetTemplates", "Angle"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Colour"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Colour count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Temperature"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Density"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Direction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Fade fraction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Height"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Intensity"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Loop time"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Orientation"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Reflect horizontally"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Reflect vertically"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Repeat count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Rotation direction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Scale"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Speed"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Step time"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Strength"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Style"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Width"),
    };
    if (type >= labels.size())
        return {};
    return QCoreApplication::translate("PresetTemplates", labels[type]);
}

} // namespace PresetTemplates
