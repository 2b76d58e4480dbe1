#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QString>
#include <QtGui/QColor>

class QIODevice;
struct HueTable;

// The tristimulus values of one light source (emitter), each 0..1.
struct EmitterValues
{
    double x = 0;
    double y = 0;
    double z = 0;

    bool operator==(const EmitterValues&) const = default;
};

// The process-wide table of emitters by name: the built-in light sources, then the ones each
// fixture library's "huecomponents.txt" adds or replaces. It is filled once at start-up on
// the GUI thread, before any project opens; afterwards every thread only reads it.
class EmitterTable
{
public:
    static EmitterTable& instance();

    // Empties the table, inserts the built-in emitters, then reads each folder's
    // "/fixtures/huecomponents.txt": system, then downloads, then user, so that the user's
    // lines win. A file that does not open is skipped.
    void load(const QString& systemFolder, const QString& userFolder, const QString& downloadsFolder);
    // One emitter per line, "name, X, Y, Z" with each number written as d.d or d.dd; a line
    // that does not match, or has a number above 1, is skipped without a message.
    void readFile(QIODevice& device);

    // Null when the name (compared case-sensitively) is not in the table.
    const EmitterValues* find(const QString& name) const;
    const std::map<QString, EmitterValues>& entries() const { return m_entries; }

    // The colour the user interface draws the emitter in: the values taken to linear
    // wide-gamut RGB and scaled so that the largest component is 1; negatives become 0.
    static QColor colour(const EmitterValues& values);

    // The level of each emitter of a fixture type for a colour (each component a 16-bit
    // fraction 0..65536), from its hue table and its level for unsaturated colour. The first
    // emitter of an id wins.
    static std::map<uint32_t, uint8_t> levelsForColour(uint32_t red, uint32_t green, uint32_t blue,
                                                       const std::vector<HueTable>& emitters);
    // The level of one emitter for a colour given as hue (below 0x10000), saturation and
    // value (each up to 0x10000, all 16.16): its hue table interpolated between the two
    // entries around the hue, mixed toward its unsaturated level as the saturation falls,
    // scaled by the value; every step truncates. The one rule of simulation, output and
    // preview: levelsForColour and the playback engine's elements both use it, and it
    // allocates nothing.
    static uint8_t emitterLevel(const HueTable& emitter, uint32_t hue, uint32_t saturation, uint32_t value);

private:
    void insertBuiltIns();

    std::map<QString, EmitterValues> m_entries;
};
