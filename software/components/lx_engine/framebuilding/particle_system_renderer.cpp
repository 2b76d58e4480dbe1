/*
 * Simulates a looping swarm of glowing sprites and turns each moment into pixel levels for a
 * frame-array file or a small preview picture. A settings record feeds the simulation's
 * constructor, which cuts it to bounds and draws a fixed schedule of random births. Advancing to a
 * time then picks the births alive at that moment, works out their position, size and level, and
 * rebuilds the lookup tables that colouring reads. Colours therefore belong to the last time
 * advanced to, and one simulation object cannot be advanced and read from two threads at once. The
 * preset functions at the end translate user parameters into the settings record.
 */
#include "framebuilding/particle_system_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>

#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/pixel_frame_writer.h"
#include "framebuilding/renderer_random.h"
#include "programming/timeline.h"

namespace ParticleDetail {

constexpr int ORB_SIZE = 100;
// The middle of pixel indexes 0 to 99 lies between 49 and 50, so the orb is symmetric in both
// directions.
constexpr double ORB_CENTRE = 49.5;
// Seconds. The constructor's step estimates use the same step as the whole number 33 milliseconds,
// so the two must change together.
constexpr float PHYSICS_STEP = 0.033f;

// The bounds of settings read from a file. No preset stores a count wider than 16 bits.
constexpr uint32_t MOST_PARTICLES = 0xFFFF;
// A life is never longer than its cycle, and no preset's loop time is longer than five
// minutes. It also bounds a particle's steps a frame (9091), and the step clock, summed
// in single precision, stops at 2^20 seconds: a longer life would step for ever.
constexpr uint32_t MOST_LIFETIME_MS = 300000;
// The physics steps of one frame: the particles alive times the steps of a life. The
// presets take some 500000 at most; a picture, drawn on the window's thread, of many
// more would hold the window for seconds. The count is cut to keep within them.
constexpr uint64_t MOST_STEPS_A_FRAME = uint64_t(1) << 24;
// The births of one cycle, a seed set of 28 bytes each (28 MiB in all): an hour's cycle
// of the densest outbreak at its usual life is some 900000.
constexpr uint64_t MOST_SLOTS = uint64_t(1) << 20;

// The orb's alpha by distance from its centre; straight lines between the points.
struct AlphaPoint
{
    double radius;
    double alpha;
};
constexpr AlphaPoint ORB_PROFILE[] = {{14, 255}, {20, 219}, {24, 139}, {28, 79}, {32, 45},
                                      {36, 22},  {40, 9},   {44, 3},   {50, 0}};

// Example: a radius of 22 lies halfway between the points at 20 and 24, so the alpha is 219 - 80 x
// 2 / 4 = 179. The corners of the square lie beyond the last point and get 0.
uint8_t orbAlpha(double radius)
{
    if (radius <= ORB_PROFILE[0].radius)
        return 255;
    for (size_t i = 1; i < std::size(ORB_PROFILE); ++i) {
        const AlphaPoint& a = ORB_PROFILE[i - 1];
        const AlphaPoint& b = ORB_PROFILE[i];
        if (radius <= b.radius)
            return uint8_t(std::lround(a.alpha + (b.alpha - a.alpha) * (radius - a.radius) / (b.radius - a.radius)));
    }
    return 0;
}

std::mutex& resourceMutex()
{
    // A function-local static is built on first use, and the language makes that construction safe
    // between threads.
    static std::mutex mutex;
    return mutex;
}

std::map<QString, QByteArray>& resourceCache()
{
    static std::map<QString, QByteArray> cache;
    return cache;
}

// A float in [0, 1) from the minimal-standard generator: (state - 1) x 2^-31.
float seedDraw(MinstdDraws& random)
{
    // Starting at 1 forces the first draw. States close to the top of the generator's range round
    // up to exactly 1.0 in single precision, and these are drawn again to keep the upper end open.
    float v = 1.0f;
    while (!(v < 1.0f))
        v = float(double(random.next() - 1) * (1.0 / 2147483648.0));
    return v;
}

bool isSet(const RGBData& c)
{
    return (c.componentMask & RGBData::COMPLETE) == RGBData::COMPLETE;
}

// From source towards target by age.
RGBData tintBlend(const RGBData& source, const RGBData& target, float age)
{
    // The negated comparison also sends an age that is not a number to the source colour.
    if (source == target || !(age > 0))
        return source;
    if (age >= 1 || !isSet(source))
        return target;
    if (!isSet(target))
        return source;
    RGBData mixed = source;
    // The cast cuts the change towards zero: from 200 to 100 at age 0.5 gives 200 - 50 = 150. Only
    // red, green and blue move; alpha and the remaining fields stay the source's.
    const auto mix = [age](uint8_t s, uint8_t t) { return uint8_t(int(s) + int(float(int(t) - int(s)) * age)); };
    mixed.red = mix(source.red, target.red);
    mixed.green = mix(source.green, target.green);
    mixed.blue = mix(source.blue, target.blue);
    return mixed;
}

// The sample over out, by the settings' blending.
void blendOver(RGBData& out, const RGBData& sample, bool additive)
{
    // Over a fully transparent pixel the sample is taken whole, with its own component mask, so
    // the hidden colour underneath never bleeds in.
    if (out.alpha == 0) {
        out = sample;
        return;
    }
    const uint32_t sl = sample.alpha;
    const uint32_t ol = out.alpha;
    uint32_t level = 0;
    uint32_t channels[3] = {};
    const uint8_t outChannels[3] = {out.red, out.green, out.blue};
    const uint8_t sampleChannels[3] = {sample.red, sample.green, sample.blue};
    if (additive) {
        // Two samples of alpha 128 give 128 x 127 / 255 + 128 = 63 + 128 = 191. Additive mixing
        // differs from the other branch in the channels: the colour below keeps its full weight
        // instead of being dimmed by the sample's alpha.
        level = uint32_t(ol * (255 - sl)) / 255 + sl;
        for (int k = 0; k < 3; ++k)
            channels[k] = level ? (sampleChannels[k] * sl + outChannels[k] * ol) / level : 0;
    } else {
        const float a = float(255 - sl) / 255.0f;
        level = std::min<uint32_t>(255, uint32_t(float(ol) * a + float(sl)));
        for (int k = 0; k < 3; ++k)
            channels[k] =
                level ? uint32_t((float(outChannels[k]) * float(ol) * a + float(sampleChannels[k] * sl)) / float(level))
                      : 0;
    }
    // The clamps matter because the level was rounded down before the division. Two reds of 255 at
    // alpha 128 give 65280 / 191 = 341 additively, which would wrap in a byte.
    out.red = uint8_t(std::min<uint32_t>(channels[0], 255));
    out.green = uint8_t(std::min<uint32_t>(channels[1], 255));
    out.blue = uint8_t(std::min<uint32_t>(channels[2], 255));
    out.alpha = uint8_t(std::min<uint32_t>(level, 255));
    out.componentMask = RGBData::COMPLETE;
}

// floor(v) as an int, kept within a range where the cell arithmetic cannot overflow.
int64_t floorClamped(double v)
{
    // A clamp passes NaN through, and converting that to an integer is undefined, so it is caught
    // first.
    if (std::isnan(v))
        return 0;
    return int64_t(std::floor(std::clamp(v, -1e9, 1e9)));
}

// std::llround (halves away from zero) without the library call: the fraction of a value
// below 2^52 is taken exactly, so the result is the same to the last bit.
inline int64_t roundHalfAway(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0))
        return std::llround(v);
    // The conversion cuts towards zero, so the fraction carries the sign of the value: -2.5 splits
    // into -2 and -0.5 and becomes -3.
    const int64_t whole = int64_t(v);
    const double fraction = v - double(whole);
    if (fraction >= 0.5)
        return whole + 1;
    if (fraction <= -0.5)
        return whole - 1;
    return whole;
}

// v mod 32 in 0..31, also for negative v: a shift is never negative.
uint32_t cellIndex(int64_t v)
{
    return uint32_t(((v % 32) + 32) % 32);
}

// The level of a particle at an age from 0 to 1, where u is the share of the life spent on a ramp.
// Cases 1 to 3 ramp straight at the end, at the start or at both; 4 to 6 do the same with a
// squared curve; 7 is a repeating wave. With u at 0 no age within 0 to 1 falls on a ramp, so the
// divisions by u are not reached.
float envelopeLevel(uint16_t envelope, float age, float u, float low, float high)
{
    const float span = high - low;
    switch (envelope) {
    case 1:
        return age > 1 - u ? low + (1 - age) / u * span : high;
    case 2:
        return age < u ? low + age / u * span : high;
    case 3:
        // The rising ramp is tested first, so it wins where the two ramps overlap, which happens
        // when u is above one half.
        if (age < u)
            return low + age / u * span;
        return age > 1 - u ? low + (1 - age) / u * span : high;
    case 4:
        return age > 1 - u ? low + std::pow((1 - age) / u, 2.0f) * span : high;
    case 5:
        return age < u ? low + std::pow(age / u, 2.0f) * span : high;
    case 6: {
        // Here a is the distance in age to the nearer end of the life. With u = 0.4, low 0 and
        // high 1, an age of 0.2 gives (0.2 / 0.4) squared = 0.25.
        float a = 0;
        if (age < u)
            a = age;
        else if (age > 1 - u)
            a = 1 - age;
        else
            return high;
        return low + std::pow(a / u, 2.0f) * span;
    }
    case 7: {
        // Age and period are counted in 65536ths so that the remainder is taken on whole numbers.
        // With u = 0.25 the period is 16384; age 0.125 is phase 8192, half a period, which gives
        // high, while age 0 gives low. A share too small to make one unit would divide by zero and
        // takes high instead.
        const int64_t period = int64_t(u * 65536);
        if (period <= 0)
            return high;
        const int64_t phase = int64_t(age * 65536) % period;
        return low + float(0.5 - std::cos(2 * std::numbers::pi * double(phase) / double(period)) * 0.5) * span;
    }
    default:
        return high;
    }
}

} // namespace ParticleDetail

QByteArray makeParticleOrb()
{
    using namespace ParticleDetail;
    // Starting from zeros leaves the pixels skipped below as transparent black.
    QByteArray bytes(ORB_SIZE * ORB_SIZE * 4, '\0');
    uint8_t* out = reinterpret_cast<uint8_t*>(bytes.data());
    for (int y = 0; y < ORB_SIZE; ++y)
        for (int x = 0; x < ORB_SIZE; ++x) {
            const uint8_t alpha = orbAlpha(std::hypot(x - ORB_CENTRE, y - ORB_CENTRE));
            if (alpha == 0)
                continue;
            uint8_t* pixel = out + 4 * (y * ORB_SIZE + x);
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = alpha;
        }
    return bytes;
}

// Returns the bytes of a path, reading them once for the life of the process. The lock is held
// during the read, so two threads asking for the same path do not both load it. A file that does
// not open is remembered as empty bytes, and later calls get those without another attempt.
QByteArray loadCachedResource(const QString& path)
{
    using namespace ParticleDetail;
    std::lock_guard lock(resourceMutex());
    auto& cache = resourceCache();
    const auto found = cache.find(path);
    if (found != cache.end())
        return found->second;
    QByteArray bytes;
    if (path == PARTICLE_ORB_RESOURCE) {
        bytes = makeParticleOrb();
    } else {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    cache.emplace(path, bytes);
    return bytes;
}

Image particleOrbImage()
{
    using namespace ParticleDetail;
    const QByteArray bytes = loadCachedResource(PARTICLE_ORB_RESOURCE);
    Image image(ORB_SIZE, ORB_SIZE, Image::FormatArgb32);
    // The copy is one block, so it needs a plane of exactly 100 x 100 x 4 bytes with no padding
    // between rows. Otherwise a null image comes back, and a simulation given it draws its
    // background alone.
    if (image.isNull() || bytes.size() != image.planeSize(0))
        return Image();
    std::memcpy(image.planeData(0), bytes.constData(), size_t(bytes.size()));
    return image;
}

// Inside the body the plain names mean the arguments, and this-> reaches the stored copies, which
// are the ones cut to bounds. The steps depend on each other: life, then particle count, then
// births, then the buffers sized from them.
ParticleSimulation::ParticleSimulation(int width, int height, const ParticleSystem& settings)
    : settings(settings), width(std::max(width, 0)), height(std::max(height, 0))
{
    using namespace ParticleDetail;
    halfWidth = float(width) / 2.0f;
    halfHeight = float(height) / 2.0f;
    designScale = settings.firstFloat;
    // The texture pointer taken below points into this image, so it must be the object's own copy
    // and not the caller's, which may be gone by the next call.
    const Image& image = this->settings.image;
    textureWidth = uint32_t(std::max(image.width(), 0));
    if (!image.isNull() && image.format() == Image::FormatArgb32) {
        texture = image.planeData(0);
        textureHeight = image.height();
        textureStride = image.bytesPerLine(0);
    } else {
        textureWidth = 0;
    }

    // The settings come from a project's file: a count or a life past what any preset
    // makes is cut to it, and a schedule longer than the simulation keeps shows the
    // background alone, as no lifetime does.
    this->settings.secondU32 = std::min(settings.secondU32, MOST_LIFETIME_MS);
    // Example: a life of 300000 ms is 9091 steps, which leaves room for 16777216 / 9091 = 1845
    // particles. At 3000 ms it is 91 steps, and the 16-bit limit on the count is the tighter one.
    const uint64_t lifeSteps = uint64_t(this->settings.secondU32) / 33 + 1;
    this->settings.thirdU32 =
        uint32_t(std::min<uint64_t>({settings.thirdU32, MOST_PARTICLES, MOST_STEPS_A_FRAME / lifeSteps}));
    const uint32_t cycleMs = this->settings.firstU32;
    const uint32_t lifetimeMs = this->settings.secondU32;
    // The requested count is how many are alive at once, so a cycle needs that count times the
    // number of lives it holds: 100 alive for 2000 ms in a 10000 ms cycle makes 500 births. The
    // product is formed in 64 bits because it can pass 32.
    const uint64_t births = lifetimeMs == 0 ? 0 : uint64_t(this->settings.thirdU32) * cycleMs / lifetimeMs;
    scheduleSlots = births > MOST_SLOTS ? 0 : uint32_t(births);
    // Never more alive than there are births, so no slot is used twice in one frame. With no
    // births the count is 0 as well, which keeps the loop in advance from taking a remainder by
    // zero.
    count = std::min(this->settings.thirdU32, scheduleSlots);

    MinstdDraws random{int32_t(this->settings.u16)};
    schedule.resize(scheduleSlots);
    for (ParticleSeeds& seeds : schedule) {
        // The seven draws come from one stream, so their order is part of the result: swapping,
        // adding or removing one changes every particle after it for the same seed.
        seeds.speed = seedDraw(random);
        seeds.angle = seedDraw(random);
        seeds.radial = seedDraw(random);
        seeds.tangential = seedDraw(random);
        seeds.x = seedDraw(random);
        seeds.y = seedDraw(random);
        seeds.size = seedDraw(random);
    }
    active.resize(count);
    states.resize(count);
    // At most this many stored positions over all paths, a path's own fields counted as
    // PATH_FIELDS positions: a path is kept only where a particle lives past its first step.
    constexpr uint64_t MOST_PATH_STEPS = uint64_t(1) << 21;
    // The size of a path's own fields, rounded up to whole pairs of doubles, so that memory is
    // budgeted even for paths with few steps.
    constexpr uint64_t PATH_FIELDS = (sizeof(Path) + 2 * sizeof(double) - 1) / (2 * sizeof(double));
    const uint64_t mostSteps = uint64_t(lifetimeMs) / 33 + 2;
    // A cycle with too many births or too long a life runs the step loop anew in each frame
    // instead of storing positions. The two ways must give the same picture.
    keepPaths = lifetimeMs > 33 && uint64_t(scheduleSlots) * (mostSteps + PATH_FIELDS) <= MOST_PATH_STEPS;
    if (keepPaths)
        paths.resize(scheduleSlots);
    if (halfWidth > 0 && halfHeight > 0) {
        // A cell is a quarter of the matrix in each direction, so the matrix holds 4 x 4 cells. At
        // a width of 100, columns 0 to 24 are cell 0 and 25 to 49 are cell 1.
        for (int x = 0; x < this->width; ++x)
            cellColumns.push_back(floorClamped(2.0 * x / halfWidth));
        for (int y = 0; y < this->height; ++y)
            cellRows.push_back(floorClamped(2.0 * y / halfHeight));
    }
    // This has to come last, since it uses the schedule, buffers and cell tables made above. It
    // leaves the object ready to be coloured before any other call.
    advance(0);
}

void ParticleSimulation::advance(int64_t timeMs)
{
    const uint32_t cycleMs = settings.firstU32;
    double c = 0;
    if (cycleMs != 0) {
        // The second remainder brings negative times into the cycle too, so any time is accepted.
        const int64_t within = ((timeMs % cycleMs) + cycleMs) % cycleMs;
        // The position in the schedule, counted in births. With 500 slots in 10000 ms, time 2010
        // gives 100.5: the alive window starts at slot 100, and the fraction 0.5 says how far the
        // next birth has come.
        c = double(uint64_t(within) * scheduleSlots) / double(cycleMs);
    }
    const double k = std::floor(c);
    frac = float(c - k);
    for (uint32_t i = 0; i < count; ++i) {
        // The window wraps from the last slot to the first, which is what makes the end of a cycle
        // run into its beginning without a jump.
        const uint32_t slot = uint32_t((uint64_t(k) + i) % scheduleSlots);
        active[i] = schedule[slot];
        update(i, slot);
    }
    for (std::vector<uint32_t>& particles : cellParticles)
        particles.clear();
    // Index 0 is the oldest particle. Filling the lists from the highest index down puts it last,
    // and as colourAt blends in list order, older particles lie on top of younger ones.
    for (uint32_t i = count; i-- > 0;)
        for (uint32_t bit = 0; bit < cellParticles.size(); ++bit)
            if (states[i].cells & (1u << bit))
                cellParticles[bit].push_back(i);
    // The tables are made from the states just updated, so this must follow the loop over the
    // particles.
    fillTexelTables();
}

// Gives the displacement of a slot's particle after a number of steps, at least 1, extending the
// stored path only when a later step is asked for. This works because the starting velocity and
// both accelerations come from the slot's seeds and the settings alone, so they are the same on
// every call and in every cycle. The velocity passed in counts only on the first call.
void ParticleSimulation::pathAt(uint32_t slot, uint32_t steps, double vx, double vy, float radial, float tangential,
                                double& px, double& py)
{
    using namespace ParticleDetail;
    Path& path = paths[slot];
    if (!path.started) {
        path.started = true;
        path.vx = vx;
        path.vy = vy;
    }
    const double dt = PHYSICS_STEP;
    const float drag = settings.fiveFloats[0];
    while (path.xs.size() < steps) {
        // The step of update's loop, on the path's own state.
        double ax = settings.thirdPoint.x();
        double ay = settings.thirdPoint.y();
        const double v = std::hypot(path.vx, path.vy);
        if (v != 0) {
            ax -= path.vx * drag * v;
            ay -= path.vy * drag * v;
        }
        // The path starts at zero displacement, where there is no direction outwards, so the first
        // step has neither radial nor tangential pull. The distance is measured from the
        // particle's own birth point, not from the middle of the matrix.
        const double p = std::hypot(path.px, path.py);
        if (p != 0) {
            const double ux = path.px / p;
            const double uy = path.py / p;
            ax += radial * ux + tangential * -uy;
            ay += radial * uy + tangential * ux;
        }
        // The velocity is moved on before the position uses it. Both this order and the arithmetic
        // must stay equal to the loop in update, or pictures would depend on whether paths are
        // kept.
        path.vx += ax * dt;
        path.vy += ay * dt;
        path.px += path.vx * dt;
        path.py += path.vy * dt;
        path.xs.push_back(path.px);
        path.ys.push_back(path.py);
    }
    px = path.xs[steps - 1];
    py = path.ys[steps - 1];
}

void ParticleSimulation::update(uint32_t index, uint32_t slot)
{
    using namespace ParticleDetail;
    const ParticleSeeds& seeds = active[index];
    ParticleState& state = states[index];
    const float speed = settings.fourFloats[0];
    const float speedSpread = settings.fourFloats[1];
    const float direction = settings.fourFloats[2];
    const float directionSpread = settings.fourFloats[3];
    const float drag = settings.fiveFloats[0];

    state.cells = 0;
    // Ages are spaced evenly by birth order. With 100 alive and a fraction of 0.5, index 0 has age
    // 1 - 0.005 = 0.995 and index 99 has 1 - 0.995 = 0.005.
    state.age = 1 - ((1 - frac) / float(count) + float(index) / float(count));
    // Each spread is the full width around its base value: speed 50 with spread 50 runs from 25 up
    // to 75.
    const float s0 = (seeds.speed - 0.5f) * speedSpread + speed;
    const float angle = ((seeds.angle - 0.5f) * directionSpread + direction) * std::numbers::pi_v<float> / 180.0f;
    double vx = std::cos(double(angle)) * s0;
    double vy = std::sin(double(angle)) * s0;
    const float radial = (seeds.radial - 0.5f) * settings.fiveFloats[2] + settings.fiveFloats[1];
    const float tangential = (seeds.tangential - 0.5f) * settings.fiveFloats[4] + settings.fiveFloats[3];

    // The time lived is cut to whole milliseconds before it becomes seconds. Particles no older
    // than one step skip the physics and stay at their birth point.
    const float seconds = float(int64_t(float(settings.secondU32) * state.age)) / 1000.0f;
    double px = 0, py = 0;
    if (seconds > PHYSICS_STEP && keepPaths) {
        // The loop below runs the first step whose end is not below the seconds.
        if (stepEnds.empty())
            stepEnds.push_back(PHYSICS_STEP + PHYSICS_STEP);
        // The ends are summed in single precision exactly as elapsed is in the loop below, so both
        // ways count the same steps. At 0.1 seconds the ends are about 0.066, 0.099 and 0.132; the
        // third is the first not below it, so three steps run. The list is shared by all particles
        // and only grows.
        while (stepEnds.back() < seconds)
            stepEnds.push_back(stepEnds.back() + PHYSICS_STEP);
        const auto last = std::lower_bound(stepEnds.begin(), stepEnds.end(), seconds,
                                           [](float end, float s) { return end < s; });
        pathAt(slot, uint32_t(last - stepEnds.begin()) + 1, vx, vy, radial, tangential, px, py);
    } else if (seconds > PHYSICS_STEP) {
        const double dt = PHYSICS_STEP;
        float elapsed = PHYSICS_STEP;
        do {
            double ax = settings.thirdPoint.x();
            double ay = settings.thirdPoint.y();
            const double v = std::hypot(vx, vy);
            if (v != 0) {
                ax -= vx * drag * v;
                ay -= vy * drag * v;
            }
            const double p = std::hypot(px, py);
            if (p != 0) {
                const double ux = px / p;
                const double uy = py / p;
                ax += radial * ux + tangential * -uy;
                ay += radial * uy + tangential * ux;
            }
            vx += ax * dt;
            vy += ay * dt;
            px += vx * dt;
            py += vy * dt;
            elapsed += PHYSICS_STEP;
        } while (elapsed < seconds);
    }

    // The birth point is spread evenly over a rectangle centred on the first point, with the
    // second point as its full width and height; the travelled displacement is then added.
    const double x = (seeds.x - 0.5) * settings.secondPoint.x() + settings.firstPoint.x() + px;
    const double y = (seeds.y - 0.5) * settings.secondPoint.y() + settings.firstPoint.y() + py;
    // Design coordinates from -designScale to +designScale cover the whole matrix. With a scale of
    // 100 and a width of 60, x = -100 lands at 0, 0 at 30 and 100 at 60.
    state.x = designScale != 0 ? halfWidth / designScale * x + halfWidth : halfWidth;
    state.y = designScale != 0 ? halfHeight / designScale * y + halfHeight : halfHeight;

    // One random offset shifts both the size at birth and the size at death, so a particle that
    // starts larger also ends larger. Sizes are multiples of the texture's width and never fall
    // below one pixel.
    const float spread = (seeds.size - 0.5f) * settings.threeFloats[2];
    const float a = std::max(spread + settings.threeFloats[0], 0.0f);
    const float b = std::max(spread + settings.threeFloats[1], 0.0f);
    state.size = std::max(float(textureWidth) * (a + (b - a) * state.age), 1.0f);

    const float share = settings.lastFloats[0];
    state.level = envelopeLevel(settings.secondU16, state.age, share, settings.lastFloats[1], settings.lastFloats[2]);
    // The cell size given here must match the cell tables of the constructor and the lookup in
    // colourAt, or particles would be missing from pixels they cover.
    state.cells = cellsCovered(state.x, state.y, state.size, halfWidth / 2, halfHeight / 2);
}

// Marks the cells under the sprite's bounding square, one bit per cell, numbered row x 4 + column.
// With cells of 25 pixels, a sprite of size 20 at (30, 30) spans 20 to 40 and sets bits 0, 1, 4
// and 5. Cells off the matrix can share a bit with one inside; that only adds a particle to a
// list, and the texel lookup still rejects the pixels it does not cover.
uint16_t ParticleSimulation::cellsCovered(double x, double y, float size, float cellWidth, float cellHeight)
{
    using namespace ParticleDetail;
    if (!(cellWidth > 0) || !(cellHeight > 0))
        return 0;
    const int64_t firstColumn = floorClamped((x - size / 2.0) / cellWidth);
    const int64_t lastColumn = floorClamped((x + size / 2.0) / cellWidth);
    const int64_t firstRow = floorClamped((y - size / 2.0) / cellHeight);
    const int64_t lastRow = floorClamped((y + size / 2.0) / cellHeight);
    // Bits repeat every 32 columns and every 8 rows: wider spans add no new bit.
    const int64_t columnEnd = std::min(lastColumn, firstColumn + 31);
    const int64_t rowEnd = std::min(lastRow, firstRow + 7);
    uint32_t bits = 0;
    for (int64_t row = firstRow; row <= rowEnd; ++row)
        for (int64_t column = firstColumn; column <= columnEnd; ++column)
            bits |= uint32_t(1) << cellIndex(row * 4 + column);
    return uint16_t(bits);
}

// Example: size 4 at centre 10 with a texture of 100 covers pixels 8 to 11. Pixel 8 has u = 0 and
// takes texel 100 / 8 = 12, pixel 11 has u = 3 and takes 700 / 8 = 87, and pixel 12 is outside and
// gives -1.
int32_t ParticleSimulation::texelAlong(int pixel, double centre, float size, uint32_t textureExtent)
{
    const int64_t side = std::llround(size);
    const int64_t u = std::llround(double(pixel) - centre + size / 2.0);
    if (side <= 0 || u < 0 || u >= side)
        return -1;
    // The sprite scaled to side x side pixels without smoothing: each pixel takes the
    // texel under its centre, so a sprite shrunk to one pixel shows the orb's middle.
    return int32_t(std::min<int64_t>((2 * u + 1) * textureExtent / (2 * side), textureExtent - 1));
}

RGBData ParticleSimulation::textureSample(const ParticleState& particle, int px, int py) const
{
    if (!texture || textureWidth == 0 || textureHeight <= 0)
        return TRANSPARENT_SAMPLE;
    const int32_t sx = texelAlong(px, particle.x, particle.size, textureWidth);
    const int32_t sy = texelAlong(py, particle.y, particle.size, uint32_t(textureHeight));
    return texel(sx, sy);
}

RGBData ParticleSimulation::texel(int32_t sx, int32_t sy) const
{
    if (sx < 0 || sy < 0)
        return TRANSPARENT_SAMPLE;
    // The bytes of a pixel lie in memory as blue, green, red, alpha, hence the reversed indexes.
    const uint8_t* pixel = texture + int64_t(sy) * textureStride + int64_t(sx) * 4;
    return RGBData(pixel[2], pixel[1], pixel[0], pixel[3], RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

// Fills one particle's row of a table and returns the half-open range outside which every entry is
// -1, so that putLevels can skip the rest.
std::pair<int, int> ParticleSimulation::fillTexelsAlong(int32_t* texels, int extent, double centre, float size,
                                                        uint32_t textureExtent)
{
    // texelAlong gives -1 but where the pixel lies within about half a pixel of the
    // sprite's span: only the pixels around the span are worked out, a pixel more on
    // either side than rounding could ever reach.
    const double half = size / 2.0;
    const int64_t sideWhole = std::llround(size);
    const double side = double(sideWhole);
    const double first = std::floor(centre - half - 0.5) - 1.0;
    const double last = std::ceil(centre - half + side + 0.5) + 1.0;
    // Positions or sizes that overflowed cannot be turned into pixel bounds, so each pixel is
    // worked out alone and the whole extent is reported.
    if (!std::isfinite(first) || !std::isfinite(last)) {
        for (int p = 0; p < extent; ++p)
            texels[p] = texelAlong(p, centre, size, textureExtent);
        return {0, extent};
    }
    // The limits are clamped while still doubles, because a sprite far off the matrix could exceed
    // what an int holds.
    const int from = int(std::clamp(first, 0.0, double(extent)));
    const int to = int(std::clamp(last + 1.0, 0.0, double(extent)));
    std::fill(texels, texels + from, -1);
    // texelAlong with the side rounded once for every pixel.
    for (int p = from; p < to; ++p) {
        // This repeats the rounding of texelAlong and must stay equal to it, since pixels outside
        // the tables still go through that function.
        const int64_t u = ParticleDetail::roundHalfAway(double(p) - centre + half);
        texels[p] = sideWhole <= 0 || u < 0 || u >= sideWhole
                        ? -1
                        : int32_t(std::min<int64_t>((2 * u + 1) * textureExtent / (2 * sideWhole), textureExtent - 1));
    }
    std::fill(texels + std::max(from, to), texels + extent, -1);
    return {from, std::max(from, to)};
}

void ParticleSimulation::fillTexelTables()
{
    // An empty column table is the sign to colourAt and putLevels that there are no tables for
    // this frame, so the old ones must go before the early return.
    texelColumns.clear();
    texelRows.clear();
    texelColumnSpans.clear();
    texelRowSpans.clear();
    // Tables past this many entries would cost more than rounding per pixel saves.
    constexpr uint64_t MOST_ENTRIES = uint64_t(1) << 22;
    // On a matrix of 100 x 100 each particle needs 200 entries, so tables are made for up to 20971
    // particles.
    if (!texture || textureWidth == 0 || textureHeight <= 0 || uint64_t(width) * height == 0
        || uint64_t(count) * (uint64_t(width) + uint64_t(height)) > MOST_ENTRIES)
        return;
    texelColumns.resize(size_t(count) * size_t(width));
    texelRows.resize(size_t(count) * size_t(height));
    texelColumnSpans.resize(count);
    texelRowSpans.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const ParticleState& particle = states[i];
        texelColumnSpans[i] = fillTexelsAlong(texelColumns.data() + size_t(i) * size_t(width), width, particle.x,
                                              particle.size, textureWidth);
        texelRowSpans[i] = fillTexelsAlong(texelRows.data() + size_t(i) * size_t(height), height, particle.y,
                                           particle.size, uint32_t(textureHeight));
    }
}

// Starts from the background and blends in, one after another, the particles listed for the
// pixel's cell. It changes nothing in the object, but relies on the lists and tables of the last
// advance.
RGBData ParticleSimulation::colourAt(int x, int y) const
{
    using namespace ParticleDetail;
    RGBData out = settings.firstColour;
    if (halfWidth > 0 && halfHeight > 0) {
        const int64_t column =
            x >= 0 && x < width ? cellColumns[size_t(x)] : floorClamped(2.0 * x / halfWidth);
        const int64_t row = y >= 0 && y < height ? cellRows[size_t(y)] : floorClamped(2.0 * y / halfHeight);
        const uint32_t cell = cellIndex(column + 4 * row);
        const RGBData& start = settings.secondColour;
        const RGBData& end = settings.thirdColour;
        const bool additive = settings.flag;
        // Inside the matrix the sprite's texels come from the frame's tables.
        const bool tabled = !texelColumns.empty() && x >= 0 && y >= 0 && x < width && y < height;
        // Bits from 16 on name no cell a particle holds.
        static const std::vector<uint32_t> none;
        const std::vector<uint32_t>& touching = cell < cellParticles.size() ? cellParticles[cell] : none;
        for (const uint32_t i : touching) {
            const ParticleState& particle = states[i];
            RGBData sample = tabled ? texel(texelColumns[size_t(i) * size_t(width) + size_t(x)],
                                            texelRows[size_t(i) * size_t(height) + size_t(y)])
                                    : textureSample(particle, x, y);
            if (sample.alpha == 0)
                continue;
            RGBData tint = sample;
            // With both colours set, the tint runs from the second to the third over the life.
            // With only one set, the sprite's own texel colour stands in for the other end.
            if (isSet(start))
                tint = tintBlend(start, isSet(end) ? end : sample, particle.age);
            else if (isSet(end))
                tint = tintBlend(sample, end, particle.age);
            sample.red = tint.red;
            sample.green = tint.green;
            sample.blue = tint.blue;
            sample.componentMask |= RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT | RGBData::ALPHA_BIT;
            const float level = float(sample.alpha) * particle.level;
            // A level that is no number (from a file's envelope) draws nothing.
            sample.alpha = uint8_t(level > 0.0f ? std::min(level, 255.0f) : 0.0f);
            blendOver(out, sample, additive);
        }
    }
    // The colour is scaled by its own alpha at the end: red 200 at alpha 128 becomes 100. A fully
    // transparent result therefore comes out black.
    out.red = uint8_t(uint32_t(out.red) * out.alpha / 255);
    out.green = uint8_t(uint32_t(out.green) * out.alpha / 255);
    out.blue = uint8_t(uint32_t(out.blue) * out.alpha / 255);
    out.componentMask |= RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
    return out;
}

// Writes three bytes for each position, in the order of the list, so the buffer must hold three
// times the number of pixels. The result equals calling colourAt for each position; the rest of
// the work serves to avoid that call where only background shows.
void ParticleSimulation::putLevels(const QPoint* positions, size_t pixels, uint8_t* levels)
{
    if (texelColumns.empty()) {
        for (size_t j = 0; j < pixels; ++j, levels += 3)
            FrameArrayRendering::putLevels(levels, colourAt(positions[j].x(), positions[j].y()));
        return;
    }
    // The pixels where some particle has a texel in both directions; elsewhere every
    // sample is transparent and colourAt gives the background.
    reachedStamps.resize(size_t(width) * size_t(height), 0);
    reachedIndices.clear();
    // Raising the stamp makes all marks of the previous frame stale without clearing the array.
    // When the counter wraps to 0, old marks could match again, so the array is cleared once and
    // counting restarts at 1.
    if (++reachedStamp == 0) {
        std::fill(reachedStamps.begin(), reachedStamps.end(), 0);
        reachedStamp = 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const auto [columnFrom, columnEnd] = texelColumnSpans[i];
        const auto [rowFrom, rowEnd] = texelRowSpans[i];
        const int32_t* columns = texelColumns.data() + size_t(i) * size_t(width);
        const int32_t* rows = texelRows.data() + size_t(i) * size_t(height);
        for (int y = rowFrom; y < rowEnd; ++y) {
            if (rows[y] < 0)
                continue;
            uint32_t* stamps = reachedStamps.data() + size_t(y) * size_t(width);
            // The stamp also keeps a pixel under several sprites from being listed more than once.
            for (int x = columnFrom; x < columnEnd; ++x)
                if (columns[x] >= 0 && stamps[x] != reachedStamp) {
                    stamps[x] = reachedStamp;
                    reachedIndices.push_back(uint32_t(size_t(y) * size_t(width) + size_t(x)));
                }
        }
    }
    uint8_t background[3];
    // A pixel outside every sprite's texels, as colourAt blends it: nothing.
    FrameArrayRendering::putLevels(background, colourAt(-1, -1));
    if (!slotsFor(positions, pixels)) {
        for (size_t j = 0; j < pixels; ++j, levels += 3) {
            const int x = positions[j].x();
            const int y = positions[j].y();
            if (x >= 0 && y >= 0 && x < width && y < height
                && reachedStamps[size_t(y) * size_t(width) + size_t(x)] != reachedStamp) {
                levels[0] = background[0];
                levels[1] = background[1];
                levels[2] = background[2];
            } else {
                FrameArrayRendering::putLevels(levels, colourAt(x, y));
            }
        }
        return;
    }
    // Every pixel takes the background, then the few that some sprite reaches and those
    // outside the matrix are blended: the frame is no walk over every pixel's stamp.
    if (pixels > 0) {
        std::memcpy(levels, background, 3);
        // The filled part is copied behind itself and doubles each time: for 5 pixels the bytes go
        // 3, 6, 12, 15. The copy is never longer than what is filled, so source and target do not
        // overlap.
        size_t filled = 3;
        while (filled < pixels * 3) {
            const size_t copy = std::min(filled, pixels * 3 - filled);
            std::memcpy(levels + filled, levels, copy);
            filled += copy;
        }
    }
    for (const uint32_t index : reachedIndices) {
        const int32_t slot = slotOfIndex[index];
        // A matrix position that the list does not contain has slot -1 and is not written.
        if (slot >= 0)
            FrameArrayRendering::putLevels(levels + 3 * size_t(slot),
                                           colourAt(int(index % uint32_t(width)), int(index / uint32_t(width))));
    }
    for (const uint32_t slot : outsideSlots)
        FrameArrayRendering::putLevels(levels + 3 * size_t(slot), colourAt(positions[slot].x(), positions[slot].y()));
}

// Builds the map from matrix position to place in the list, and says whether it is one to one. It
// is rebuilt only when the address or the count changes, so the caller has to keep the same list
// unchanged between frames.
bool ParticleSimulation::slotsFor(const QPoint* positions, size_t pixels)
{
    if (slotsOf == positions && slotsCount == pixels)
        return slotsUnique;
    slotsOf = positions;
    slotsCount = pixels;
    slotsUnique = true;
    slotOfIndex.assign(size_t(width) * size_t(height), -1);
    outsideSlots.clear();
    for (size_t j = 0; j < pixels; ++j) {
        const int x = positions[j].x();
        const int y = positions[j].y();
        if (x >= 0 && y >= 0 && x < width && y < height) {
            int32_t& slot = slotOfIndex[size_t(y) * size_t(width) + size_t(x)];
            // A position listed twice is coloured pixel by pixel.
            if (slot >= 0)
                slotsUnique = false;
            slot = int32_t(j);
        } else {
            outsideSlots.push_back(uint32_t(j));
        }
    }
    return slotsUnique;
}

// Writes one whole cycle of frames. Only a result of 1 from opening leads to rendering; other
// results go straight back to the caller. A cancel between frames returns the same result but
// skips finish.
int renderParticleFrames(const ParticleSystem& settings, const FrameArrayTarget& target,
                         const std::atomic<bool>* cancel)
{
    const uint32_t frames = uint32_t(uint64_t(settings.firstU32) * FrameArrayRendering::FRAMES_PER_SECOND / 1000);
    PixelFrameWriter writer;
    const int result = target.openWriter(writer, frames);
    if (result != 1 || FrameArrayRendering::cancelled(cancel))
        return result;
    ParticleSimulation simulation(target.matrixSize.width(), target.matrixSize.height(), settings);
    const size_t pixels = target.positions.size();
    std::vector<uint8_t> levels(pixels * 3);
    for (uint32_t i = 0; i < frames; ++i) {
        // The first frame is taken one lifetime into the cycle. Times past the cycle's end wrap in
        // advance, so the last frame leads back to the first.
        simulation.advance(int64_t(settings.secondU32) + int64_t(i) * 1000 / FrameArrayRendering::FRAMES_PER_SECOND);
        // Straight into the writer's buffer when the file takes the levels as they are.
        uint8_t* const inPlace = writer.framesInPlace(i, 1, pixels);
        simulation.putLevels(target.positions.data(), pixels, inPlace ? inPlace : levels.data());
        // When the writer gives no buffer of its own, the frame is built in the local one and
        // handed over here.
        if (!inPlace)
            writer.setFrame(i, levels.data());
        if (FrameArrayRendering::cancelled(cancel))
            return result;
    }
    writer.finish();
    return result;
}

// Draws the moment one lifetime into the cycle at a quarter of the width and height, a sixteenth
// of the pixels, and scales it up smoothly.
QPixmap renderParticlePreview(const ParticleSystem& settings, const QSize& size)
{
    const int width = std::max(size.width() / 4, 0);
    const int height = std::max(size.height() / 4, 0);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    ParticleSimulation simulation(width, height, settings);
    simulation.advance(settings.secondU32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RGBData c = simulation.colourAt(x, y);
            if ((c.componentMask & 0x0F) == 0x0F)
                image.setPixelColor(x, y, QColor(c.red, c.green, c.blue, c.alpha));
        }
    // A size under 4 pixels in either direction makes an empty image; the loops above then do
    // nothing and an empty pixmap is returned.
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

namespace ParticleDetail {

float sizeScale(const QSize& matrixSize)
{
    // A longer side of 500 gives 0.5; anything up to 50 gives the minimum of 0.05, so sprites do
    // not vanish on small matrices.
    return std::max(float(std::max(matrixSize.width(), matrixSize.height())) / 1000.0f, 0.05f);
}

RGBData backgroundWithLevel(RGBData background, bool transparent)
{
    background.alpha = transparent ? 0 : 255;
    background.componentMask |= RGBData::ALPHA_BIT;
    return background;
}

} // namespace ParticleDetail

ParticleSystem outbreakSettings(const QSize& matrixSize, const OutbreakParameters& parameters, uint32_t cycleMs)
{
    using namespace ParticleDetail;
    ParticleSystem s;
    const float f = parameters.secondFloat;
    const float g = sizeScale(matrixSize);
    s.image = particleOrbImage();
    s.firstU32 = cycleMs;
    // Limiting the life to the cycle keeps the births of a cycle from falling below the number
    // alive.
    s.secondU32 = std::min(parameters.u32, cycleMs);
    s.thirdU32 = parameters.density;
    s.u16 = parameters.lastU16;
    s.firstColour = backgroundWithLevel(parameters.thirdColour, parameters.flag != 0);
    s.firstFloat = 100.0f;
    s.firstPoint = QPointF(0, 0);
    // A 200 x 200 rectangle around the origin at a scale of 100 means births are spread over the
    // whole matrix.
    s.secondPoint = QPointF(200, 200);
    s.fourFloats = {50 * f, 50 * f, 0.0f, 360.0f};
    s.thirdPoint = QPointF(0, 0);
    // No drag. For a positive f the radial pull lies between -20f and 0, back towards the birth
    // point, and the tangential one between 10f and 30f, so the paths curl.
    s.fiveFloats = {0.0f, -10 * f, -20 * f, 20 * f, 20 * f};
    s.threeFloats = {0.2f * g, 0.2f * g, 0.08f * g};
    s.secondColour = parameters.firstColour;
    s.thirdColour = parameters.secondColour;
    s.flag = false;
    // The squared ramp at both ends, over the first and last 40 percent of the life, so particles
    // swell up from nothing and fade again.
    s.secondU16 = 6;
    s.lastFloats = {0.4f, 0.0f, parameters.firstFloat};
    return s;
}

ParticleSystem escapeVelocitySettings(const QSize& matrixSize, uint16_t seed, uint32_t count, float speed,
                                      float levelHigh, const RGBData& colour, bool transparent,
                                      const RGBData& background)
{
    using namespace ParticleDetail;
    ParticleSystem s;
    const float g = sizeScale(matrixSize);
    s.firstFloat = 100.0f;
    // The time to travel the half diagonal of the design space.
    const uint32_t travelMs =
        speed == 0 ? 0 : uint32_t(int64_t(double(int64_t(s.firstFloat * std::numbers::sqrt2)) * 1000 / speed));
    s.image = particleOrbImage();
    s.firstU32 = travelMs;
    // Life and cycle are equal, so there are exactly as many births as particles alive, and each
    // slot is reborn as soon as it dies.
    s.secondU32 = travelMs;
    s.thirdU32 = count;
    s.u16 = seed;
    s.firstColour = backgroundWithLevel(background, transparent);
    s.firstPoint = QPointF(0, 0);
    s.secondPoint = QPointF(0, 0);
    s.fourFloats = {speed, 0.0f, 0.0f, 360.0f};
    s.thirdPoint = QPointF(0, 0);
    s.fiveFloats = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The sprite grows to four times its size on the way out, with no random spread.
    s.threeFloats = {0.2f * g, 0.8f * g, 0.0f};
    s.secondColour = colour;
    // Equal start and end colours keep the tint constant over the life.
    s.thirdColour = colour;
    s.flag = false;
    s.secondU16 = 5;
    s.lastFloats = {0.2f, 0.0f, levelHigh};
    return s;
}

namespace OutbreakPreset {

// Returns -1 when the element cannot be resolved or has no usable parameters, and otherwise the
// result of opening the writer.
int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel)
{
    FrameArrayTarget target;
    if (!target.resolve(timeline, elementId))
        return -1;
    const OutbreakParameters* parameters = target.element->value.record<OutbreakParameters>();
    // A period of 0 cycles per element has no cycle length.
    if (!parameters || (!parameters->timeFlag && parameters->cycleValue == 0))
        return -1;
    // The value is either the cycle itself in milliseconds or the number of cycles in the element:
    // 4 cycles in 10000 ms make 2500 ms each. A result of 0 is raised to 1 below.
    const uint32_t cycle = parameters->timeFlag ? parameters->cycleValue
                                                : uint32_t(std::max(target.durationMs, 0)) / parameters->cycleValue;
    const ParticleSystem settings = outbreakSettings(target.matrixSize, *parameters, std::max<uint32_t>(cycle, 1));
    return renderParticleFrames(settings, target, cancel);
}

} // namespace OutbreakPreset
