/*
 * Keeps a colour ramp as points ordered by position, with a second map leading from an id to a
 * position, and draws repeatable random colours from a seed. Finding a point by id goes through
 * both maps, so adding a point has to write both. Sampling finds the neighbouring points and
 * leaves the blending to ColourGradientSpans. The random functions work in hue, saturation and
 * value, with 0x10000 as a full turn or full strength, and their results depend on the order of
 * the draws.
 */
#include "programming/colour_gradient.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/colour_conversion.h"
#include "os/failed_check.h"
#include "programming/colour_gradient_spans.h"
#include "programming/seeded_random.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace colour_gradient_detail {

constexpr RGBData gradientWhite(255, 255, 255, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);

bool hasAllComponents(const RGBData& colour)
{
    // A partly set mask has to fail, so the masked bits are compared with COMPLETE rather than
    // tested for non-zero.
    return (colour.componentMask & RGBData::COMPLETE) == RGBData::COMPLETE;
}

RGBData hsvColour(uint32_t hue, uint32_t saturation, uint32_t value)
{
    uint32_t r = 0;
    uint32_t g = 0;
    uint32_t b = 0;
    hueToRgb8(hue, saturation, value, r, g, b);
    RGBData colour;
    // Capped before narrowing, since 256 cast to eight bits would become 0.
    colour.red = uint8_t(std::min(r, 255u));
    colour.green = uint8_t(std::min(g, 255u));
    colour.blue = uint8_t(std::min(b, 255u));
    return colour;
}

RGBData fullHue(double u)
{
    // The fraction of a turn becomes 16-bit fixed point: 0.5 gives 32768, half way round.
    return hsvColour(uint32_t(u * 65536.0), 0x10000, 0x10000);
}

// A spread component of randomColourList: the drawn offset in 64-bit signed arithmetic,
// clamped to 0 to 0x10000.
int64_t clampedComponent(double v)
{
    // Written as a negation so that NaN also ends here; converting NaN to an integer is undefined.
    if (!(v > 0.0))
        return 0;
    if (v >= 65536.0)
        return 0x10000;
    return int64_t(v);
}

} // namespace colour_gradient_detail

// Ids start again at 0 afterwards, because nextPointId looks only at idToPosition.
void ColourGradient::clear()
{
    gradientPoints.clear();
    idToPosition.clear();
    colourCache.clear();
}

uint32_t ColourGradient::pointIndex(uint16_t position, const RGBData& colour)
{
    using namespace colour_gradient_detail;
    colourCache.clear();
    const auto existing = gradientPoints.find(position);
    if (existing != gradientPoints.end()) {
        // An incomplete colour turns the call into a plain lookup that leaves the point as it was.
        if (hasAllComponents(colour))
            existing->second.colour = colour;
        return existing->second.id;
    }
    // Checked only after the lookup, so existing points can still be found or recoloured in a full
    // gradient.
    if (gradientPoints.size() >= MAX_POINTS)
        throw std::length_error("A colour gradient holds at most 65535 points");

    Point point;
    point.id = nextPointId();
    point.value = ADDED_POINT_VALUE;
    if (hasAllComponents(colour)) {
        point.colour = colour;
    } else if (!gradientPoints.empty()) {
        // No point sits at this position, so upper_bound gives the next one along.
        const auto after = gradientPoints.upper_bound(position);
        point.colour = after != gradientPoints.end() ? after->second.colour : gradientPoints.rbegin()->second.colour;
    } else {
        point.colour = gradientWhite;
    }
    gradientPoints.emplace(position, point);
    idToPosition[int32_t(point.id)] = position;
    return point.id;
}

uint32_t ColourGradient::nextPointId() const
{
    if (idToPosition.empty())
        return 0;
    // The map is ordered, so its last key is the largest id. The sum is 64-bit so that adding one
    // to the largest int32_t cannot overflow.
    const int64_t next = int64_t(idToPosition.rbegin()->first) + 1;
    if (next <= MAX_STREAMED_ID)
        return uint32_t(next);
    // The stream keeps 16 bits of an id, so a larger one would come back as the id of
    // another point: take the lowest id that no point has. The gradient holds fewer
    // points than there are 16-bit ids, so there is one.
    uint32_t id = 0;
    // Keys come in rising order, so the first gap is the answer: with ids 0, 1 and 3, id climbs to
    // 2, meets 3 and stops.
    for (const auto& [usedId, position] : idToPosition) {
        if (usedId < 0 || uint32_t(usedId) < id)
            continue;
        if (uint32_t(usedId) != id)
            break;
        ++id;
    }
    return id;
}

// The reference points into gradientPoints: adding other points leaves it valid, clear() does not.
const ColourGradient::Point& ColourGradient::pointAt(uint32_t id) const
{
    const auto iPosition = idToPosition.find(int32_t(id));
    if (iPosition == idToPosition.end())
        throw std::runtime_error("Invalid colour gradient point lookup");
    const auto iPoint = gradientPoints.find(iPosition->second);
    if (iPoint == gradientPoints.end())
        throw std::runtime_error("Invalid colour gradient point lookup");
    return iPoint->second;
}

void ColourGradient::setPoint(uint32_t id, const RGBData& colour)
{
    const auto iPosition = idToPosition.find(int32_t(id));
    KORVEL_ASSERT(iPosition != idToPosition.end());
    const auto iPoint = gradientPoints.find(iPosition->second);
    KORVEL_ASSERT(iPoint != gradientPoints.end());
    iPoint->second.colour = colour;
    // Cached samples may have been blended from the old colour.
    colourCache.clear();
}

RGBData ColourGradient::colourAt(uint16_t position, bool normalise, uint32_t* levelOut) const
{
    if (gradientPoints.empty())
        return RGBData();

    // upper_bound skips a point exactly at the position, so such a point is the one just before
    // the result.
    const auto after = gradientPoints.upper_bound(position);
    const Point* only = nullptr;
    if (after == gradientPoints.end())
        only = &gradientPoints.rbegin()->second;   // at or beyond the last point
    else if (after == gradientPoints.begin())
        only = &after->second;                     // before the first point
    else if (std::prev(after)->first == position)
        only = &std::prev(after)->second;          // exactly on a point
    if (only)
        return ColourGradientSpans::onPoint(ColourGradientSpans::endOf(only->colour, normalise), normalise, levelOut);

    const auto before = std::prev(after);
    // The two positions differ, so the divisor is never zero. Between points at 100 and 300,
    // position 150 gives 50 / 200 = 0.25.
    const float x = float(position - before->first) / float(after->first - before->first);
    return ColourGradientSpans::between(ColourGradientSpans::endOf(before->second.colour, normalise),
                                        ColourGradientSpans::endOf(after->second.colour, normalise), x, normalise,
                                        levelOut);
}

// The field order has to match readPoints. Points go out in rising position order, as the map
// holds them.
void ColourGradient::writePoints(OutStream& out) const
{
    out << uint16_t(gradientPoints.size());
    for (const auto& [position, point] : gradientPoints)
        out << position << uint16_t(point.id) << point.colour << point.value;
}

void ColourGradient::readPoints(InStream& in)
{
    // Position, id, six colour bytes and the value.
    uint16_t count = in.readCount<uint16_t>(12);
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t position = 0;
        uint16_t id = 0;
        RGBData colour;
        uint16_t value = 0;
        in >> position >> id >> colour >> value;
        Point& point = gradientPoints[position];
        point.id = id;
        point.colour = colour;
        point.value = value;
        idToPosition[int32_t(id)] = position;
    }
    colourCache.clear();
}

bool ColourGradient::operator==(const ColourGradient& other) const
{
    // The sizes must match first, because std::equal below takes no end for the second range and
    // would run past it.
    if (gradientPoints.size() != other.gradientPoints.size() || idToPosition != other.idToPosition)
        return false;
    return std::equal(gradientPoints.begin(), gradientPoints.end(), other.gradientPoints.begin(),
                      [](const auto& a, const auto& b) {
                          return a.first == b.first && a.second.id == b.second.id
                              && a.second.colour == b.second.colour && a.second.value == b.second.value;
                      });
}

RandomColourPair randomColourPair(int32_t seed)
{
    using namespace colour_gradient_detail;
    RandomColourPair pair;
    MersenneDraws draws(seed);
    uint32_t a = 0;
    // Dropping zero leaves three ranges of exactly 0x55555555 values for the three cases below.
    while (a == 0)
        a = draws.next();
    if (a <= 0x55555555u) {
        const double h1 = draws.unit();
        pair.first = fullHue(h1);
        // The second hue lies 0.3 to 0.7 of a turn further on, so the two stay well apart. With h1
        // = 0.9 and a draw of 0.5 it is 1.4, wrapped to 0.4.
        double h2 = h1 + 0.3 + 0.4 * draws.unit();
        while (h2 < 0.0)
            h2 += 1.0;
        while (h2 > 1.0)
            h2 -= 1.0;
        pair.second = fullHue(h2);
    } else if (a <= 0xAAAAAAAAu) {
        // The first colour keeps the channels of a default RGBData in this case.
        pair.second = fullHue(draws.unit());
    } else {
        pair.first = fullHue(draws.unit());
        pair.second.red = 255;
        pair.second.green = 255;
        pair.second.blue = 255;
    }
    // The channels above were written directly, so the mask is completed here for both colours.
    constexpr uint8_t rgbBits = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
    pair.first.componentMask |= rgbBits;
    pair.second.componentMask |= rgbBits;
    return pair;
}

std::vector<RGBData> randomColourList(const RandomColourSettings& settings)
{
    using namespace colour_gradient_detail;
    std::vector<RGBData> colours;
    if (settings.count <= 0)
        return colours;

    MinstdDraws draws(settings.seed);
    constexpr uint8_t rgbBits = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
    RGBData base = settings.baseColour;
    // A missing base costs two extra draws, so the same seed then gives other offsets than with a
    // fixed base.
    if ((base.componentMask & rgbBits) != rgbBits) {
        const double hue = draws.unit();
        const double saturation = draws.unit();
        // Saturation starts at half strength: a draw of 0.5 gives 0xC000.
        base = hsvColour(uint32_t(hue * 65536.0), uint32_t(saturation * 0x8000 + 0x8000), 0x10000);
    }
    uint32_t h = 0;
    uint32_t s = 0;
    uint32_t v = 0;
    rgbToHsv8(base.red, base.green, base.blue, h, s, v);

    // Offsets are taken in signed 64-bit arithmetic, the hue round the circle and
    // saturation and value clamped to their range, so that a negative offset neither
    // wraps to a huge unsigned value nor turns too little saturation into full.
    const auto spreadComponent = [&draws](uint32_t c, double spread) {
        // The component is pulled towards the middle as the spread grows, leaving room for the
        // offset. For c = 0x10000 and spread 0.5 the centre is 49152 and the offset at most 16384
        // either way, so results run from 32768 to 65536. Spread 0 returns c but still uses a
        // draw.
        const double centred = (double(int64_t(c) - 0x8000)) * (1.0 - spread) + 0x8000;
        return clampedComponent(centred + (draws.unit() - 0.5) * spread * 65536.0);
    };
    // Only the advance reservation is capped; a longer list grows as it is filled.
    colours.reserve(std::size_t(std::min(settings.count, 65536)));
    for (int32_t i = 0; i < settings.count; ++i) {
        // fmod keeps the offset within one turn, so it fits the integer cast. An infinite spread
        // gives NaN here, which the next line treats as no offset.
        const double hueOffset = std::fmod((draws.unit() - 0.5) * settings.hueSpread * 65536.0, 65536.0);
        // The remainder of a negative number is negative, hence the added turn: h = 1000 with
        // offset -3000 gives -2000, then 63536.
        const int64_t hue = ((int64_t(h) + (std::isfinite(hueOffset) ? int64_t(hueOffset) : 0)) % 65536 + 65536) % 65536;
        // Saturation and value are drawn in separate statements, because the order of draws inside
        // one argument list would be unspecified.
        const int64_t saturation = spreadComponent(s, settings.saturationSpread);
        const int64_t value = spreadComponent(v, settings.valueSpread);
        RGBData colour = hsvColour(uint32_t(hue), uint32_t(saturation), uint32_t(value));
        colour.alpha = 255;
        colour.level = RGBData::NEUTRAL_LEVEL;
        // A complete mask lets pointIndex take these colours as they are.
        colour.componentMask = RGBData::COMPLETE;
        colours.push_back(colour);
    }
    return colours;
}
