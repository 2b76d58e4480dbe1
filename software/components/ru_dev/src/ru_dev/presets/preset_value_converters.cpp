/*
 * Teaches Qt's meta-type system to convert between the types stored in preset records and the
 * plain types held by editors. The helpers in the unnamed namespace do the conversions, and
 * registerPresetValueConverters installs them for the whole process. Conversions that can fail are
 * written as functions on untyped pointers returning bool, while those that always succeed are
 * plain lambdas.
 */
#include "ru_dev/presets/preset_value_converters.h"

#include <QtCore/QVariantList>
#include <QtGui/QColor>

namespace PresetTemplates {

namespace {

// The number counts milliseconds, and a fraction is cut off: a double of 1500.9 becomes 1500 ms.
template <class Number>
void registerTimeConverters()
{
    QMetaType::registerConverter<Number, std::chrono::milliseconds>(
        [](const Number& value) { return std::chrono::milliseconds(qint64(value)); });
}

// Registers both directions. The integer is Qt's own enumeration value, 1 for Qt::Horizontal and 2
// for Qt::Vertical, and it is passed through without a check.
template <class Number>
void registerOrientationConverters()
{
    QMetaType::registerConverter<Number, Qt::Orientation>(
        [](const Number& value) { return Qt::Orientation(int(value)); });
    QMetaType::registerConverter<Qt::Orientation, Number>(
        [](const Qt::Orientation& orientation) { return Number(orientation); });
}

// An invalid QColor holds no colour and does not convert.
bool colourFromQColor(const void* from, void* to)
{
    const QColor& colour = *static_cast<const QColor*>(from);
    if (!colour.isValid())
        return false;
    // Brings colours given in another model, such as HSV, to RGB before the 8-bit components are
    // read. A QColor has no level of its own, so the result gets the neutral level and counts as
    // complete.
    const QColor rgb = colour.toRgb();
    *static_cast<RGBData*>(to) = RGBData(uint8_t(rgb.red()), uint8_t(rgb.green()), uint8_t(rgb.blue()),
                                         uint8_t(rgb.alpha()), RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
    return true;
}

// A colour whose red, green or blue is not chosen has no QColor.
bool qColorFromColour(const void* from, void* to)
{
    const RGBData& colour = *static_cast<const RGBData*>(from);
    constexpr uint8_t rgb = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
    // All three bits must be set; a colour with only red and green chosen is refused. Alpha and
    // level are not asked for, and the level is not carried into the QColor.
    if ((colour.componentMask & rgb) != rgb)
        return false;
    *static_cast<QColor*>(to) = QColor(colour.red, colour.green, colour.blue, colour.alpha);
    return true;
}

// Every entry must hold a colour.
bool colourListFromVariantList(const void* from, void* to)
{
    const QVariantList& list = *static_cast<const QVariantList*>(from);
    // Collected in a local vector, so a refused entry leaves the target as it was. An empty list
    // converts to an empty vector.
    std::vector<RGBData> colours;
    colours.reserve(std::size_t(list.size()));
    for (const QVariant& entry : list) {
        if (!entry.canConvert<RGBData>())
            return false;
        colours.push_back(entry.value<RGBData>());
    }
    *static_cast<std::vector<RGBData>*>(to) = std::move(colours);
    return true;
}

} // namespace

void registerPresetValueConverters()
{
    // The initialiser of a local static runs once, even with concurrent first calls. Qt refuses a
    // second converter for the same pair of types with a warning, which this prevents.
    static const bool registered = [] {
        registerTimeConverters<int>();
        registerTimeConverters<uint>();
        registerTimeConverters<qlonglong>();
        registerTimeConverters<qulonglong>();
        registerTimeConverters<double>();
        QMetaType::registerConverter<std::chrono::milliseconds, qlonglong>(
            [](const std::chrono::milliseconds& time) { return qlonglong(time.count()); });
        // The time fields of the property editors read a stored time as a plain number.
        QMetaType::registerConverter<std::chrono::milliseconds, int>(
            [](const std::chrono::milliseconds& time) { return int(time.count()); });
        // The conversions to int and uint narrow a 64-bit count; an int holds about 24.8 days of
        // milliseconds, far above the one hour a rainbow loop time may reach.
        QMetaType::registerConverter<std::chrono::milliseconds, uint>(
            [](const std::chrono::milliseconds& time) { return uint(time.count()); });

        registerOrientationConverters<int>();
        registerOrientationConverters<uint>();

        // The source type comes first, then the target. The functions cast their untyped pointers
        // on the strength of this pair, so the order must match their signatures.
        QMetaType::registerConverterFunction(&colourFromQColor, QMetaType::fromType<QColor>(),
                                             QMetaType::fromType<RGBData>());
        QMetaType::registerConverterFunction(&qColorFromColour, QMetaType::fromType<RGBData>(),
                                             QMetaType::fromType<QColor>());

        QMetaType::registerConverterFunction(&colourListFromVariantList, QMetaType::fromType<QVariantList>(),
                                             QMetaType::fromType<std::vector<RGBData>>());
        // Each colour is wrapped as RGBData, not as QColor, so level and component mask survive a
        // round trip through the list.
        QMetaType::registerConverter<std::vector<RGBData>, QVariantList>([](const std::vector<RGBData>& colours) {
            QVariantList list;
            list.reserve(qsizetype(colours.size()));
            for (const RGBData& colour : colours)
                list.append(QVariant::fromValue(colour));
            return list;
        });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace PresetTemplates
