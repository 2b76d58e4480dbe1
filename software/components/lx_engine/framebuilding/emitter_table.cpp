/*
 * Keeps the named light sources and turns colours into emitter levels. Loading starts from the
 * built-in list and lets each library file overwrite entries by name, so the folder order decides
 * who wins. The level functions are static and work from the hue tables passed to them, not from
 * the loaded entries.
 */
#include "framebuilding/emitter_table.h"

#include <algorithm>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include "core/colour_conversion.h"
#include "output/fixture_model.h"

namespace emitter_table_detail {

struct BuiltInEmitter
{
    const char* name;
    double x;
    double y;
    double z;
};

// Cool-White and Warm-White keep the values fixture libraries have always been drawn with,
// even though they put the cool source on the warm side of the display and the warm one on
// the cool side: users recognise their fixtures by these swatches.
constexpr BuiltInEmitter builtInEmitters[] = {
    {"Red", 0.56, 0, 0},           {"Green", 0, 0.58, 0},          {"Blue", 0, 0, 0.48},
    {"Cyan", 0, 0.38, 0.48},       {"Red-Orange", 0.52, 0.32, 0},  {"Amber", 0.56, 0.49, 0},
    {"Indigo", 0.15, 0, 0.48},     {"Lime", 0.39, 0.58, 0.09},     {"White", 0.56, 0.58, 0.48},
    {"Mint-Green", 0.47, 0.58, 0.19}, {"Green-Cyan", 0.1, 0.58, 0.36}, {"Cool-White", 0.64, 0.58, 0.23},
    {"Warm-White", 0.48, 0.58, 0.73}, {"Orange", 0.56, 0.42, 0},    {"Deep-Red", 0.3, 0, 0.15},
};

constexpr const char* emitterFilePath = "/fixtures/huecomponents.txt";

} // namespace emitter_table_detail

EmitterTable& EmitterTable::instance()
{
    static EmitterTable table;
    return table;
}

void EmitterTable::insertBuiltIns()
{
    for (const auto& e : emitter_table_detail::builtInEmitters)
        m_entries[QString::fromLatin1(e.name)] = EmitterValues{e.x, e.y, e.z};
}

void EmitterTable::load(const QString& systemFolder, const QString& userFolder, const QString& downloadsFolder)
{
    // Destroys the entries, so pointers handed out earlier by find must not be used after another
    // load.
    m_entries.clear();
    insertBuiltIns();
    for (const QString& folder : {systemFolder, downloadsFolder, userFolder}) {
        QFile file(folder + QLatin1String(emitter_table_detail::emitterFilePath));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            readFile(file);
    }
}

void EmitterTable::readFile(QIODevice& device)
{
    // The first group is greedy, so a name may itself contain commas; the last three fields are
    // the numbers. "0.5" and "0.56" fit, while "1", "0.565" and "-0.1" drop the line.
    static const QRegularExpression line(
        QStringLiteral(R"(^(.+)\s*,\s*(\d\.\d{1,2})\s*,\s*(\d\.\d{1,2})\s*,\s*(\d\.\d{1,2})$)"));
    QTextStream in(&device);
    QString text;
    while (in.readLineInto(&text)) {
        const QRegularExpressionMatch match = line.match(text.trimmed());
        if (!match.hasMatch())
            continue;
        float values[3] = {};
        bool valid = true;
        for (int i = 0; i < 3 && valid; ++i) {
            bool ok = false;
            // Parsed as float and widened to double when stored, so 0.56 from a file does not
            // compare equal to a built-in 0.56.
            values[i] = match.captured(i + 2).toFloat(&ok);
            valid = ok && values[i] <= 1.0f;
        }
        if (valid)
            m_entries[match.captured(1)] = EmitterValues{values[0], values[1], values[2]};
    }
}

const EmitterValues* EmitterTable::find(const QString& name) const
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

QColor EmitterTable::colour(const EmitterValues& v)
{
    // CIE XYZ (D50) to linear ProPhoto RGB.
    const double r = 1.3459 * v.x - 0.2556 * v.y - 0.0511 * v.z;
    const double g = -0.5446 * v.x + 1.5082 * v.y + 0.0205 * v.z;
    const double b = 1.2118 * v.z;
    // Dividing by the largest component drops brightness and keeps the hue. Blue (0, 0, 0.48)
    // gives about -0.025, 0.010 and 0.582, drawn as 0, 0.017 and 1.
    const double m = std::max({r, g, b});
    // Written as "not above 0" so that black (0 / 0) comes out as 0 too.
    const auto component = [m](double c) {
        const double scaled = c / m;
        return scaled > 0 ? static_cast<float>(std::min(scaled, 1.0)) : 0.0f;
    };
    return QColor::fromRgbF(component(r), component(g), component(b), 1.0f);
}

std::map<uint32_t, uint8_t> EmitterTable::levelsForColour(uint32_t red, uint32_t green, uint32_t blue,
                                                          const std::vector<HueTable>& emitters)
{
    uint32_t hue = 0;
    uint32_t saturation = 0;
    uint32_t value = 0;
    rgbToHsv16(red, green, blue, hue, saturation, value);
    // A full turn is the same hue as 0, and emitterLevel expects a hue below 0x10000.
    if (hue >= 0x10000)
        hue = 0;
    std::map<uint32_t, uint8_t> levels;
    for (const HueTable& emitter : emitters)
        levels.try_emplace(emitter.functionId, emitterLevel(emitter, hue, saturation, value));
    return levels;
}

uint8_t EmitterTable::emitterLevel(const HueTable& emitter, uint32_t hue, uint32_t saturation, uint32_t value)
{
    // Each table position spans 32 hue steps, and the last one blends into the first. Hue 40 gives
    // position 1 with remainder 8; between levels 100 and 200 that is (100 * 24 + 200 * 8) / 32 =
    // 125.
    const uint32_t i = (hue >> 5) % HueTable::POSITIONS;
    const uint32_t f = hue & 31;
    const uint32_t j = (i + 1) % HueTable::POSITIONS;
    // Without this cap 0x10000 - s would wrap round to a huge weight for the unsaturated level.
    const uint64_t s = std::min<uint32_t>(saturation, 0x10000);
    const uint64_t v = std::min<uint32_t>(value, 0x10000);
    const uint64_t t = (uint64_t{emitter.levels[i]} * (32 - f) + uint64_t{emitter.levels[j]} * f) >> 5;
    // Going on from 125 with a white level of 255 and half saturation, the mix is 190; at half
    // value the result is 95.
    const uint64_t u = (t * s + uint64_t{emitter.white} * (0x10000 - s)) >> 16;
    return static_cast<uint8_t>(std::min<uint64_t>((u * v) >> 16, 255));
}
