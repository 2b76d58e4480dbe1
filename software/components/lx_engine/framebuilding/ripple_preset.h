#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QSize>

#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/gradient_table.h"

class Timeline;
struct DropsParameters;

namespace RippleDetail {

// One sample's colour while the drops are laid over it.
struct Sample
{
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

// What the distance tests of a drop's ring come to on the squared distance d² they take
// the root of: sqrt(d²) < reach exactly when d² is at most the reach limit, and
// sqrt(d²) > inner exactly when d² exceeds the inner limit. The float root is correctly
// rounded and so never falls as d² grows, which makes each test a bound on d²: a sample
// whose colour does not depend on the distance is tested without a root.
struct DistanceLimits
{
    float reach = -1.0f;
    float inner = -1.0f;
};

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

// What a frame's drop lays over the samples, worked out once per frame: its place, reach
// and inner edge, its distance limits and its own colour, each four times over for the
// samples taken four at a time.
struct DropLay
{
    enum Mode : int32_t
    {
        Nothing,
        // A colour of its own, opaque: it replaces what it covers.
        Opaque,
        // A colour of its own blended over what it covers.
        Blended,
        // A colour sought for each sample, across the ring.
        Across,
    };
    Float4 x, reach, inner, reachLimit, innerLimit;
    Int4 opaqueColour;
    Mode mode = Nothing;
};

// The largest d² whose float root lies below reach (-1 when none does), and the largest
// whose root is at most inner (-1 when every root exceeds it, infinity when none does).
DistanceLimits distanceLimits(float reach, float inner);

} // namespace RippleDetail

// Element kind 217: drops born at random pixels send out rings of colour over a
// background. The parameter record's fields, in stored order: timeFlag (fixed period),
// cycleValue (period), colour (background), gradient (ring colours), i32 (drop life, ms),
// value (ring speed, pixels per second), p (ring width), q (drop count), r (seed),
// s (antialias), t (fade), u (colour mode: 0 by age, 1 across the ring, 2 one random
// colour per drop), v (ring mode: 1 repeating rings fill the disc).
namespace RipplePreset {

struct Drop
{
    float start = 0.0f;
    int32_t x = 0;
    int32_t y = 0;
    uint16_t randomValue = 0;
};

class Renderer final : public FrameArrayRenderer
{
public:
    // One cycle position: the drops alive then, in the order they are drawn, with what
    // each has of age and reach, worked out once for all the pixels of the frame.
    class Frame
    {
    public:
        Frame(const Renderer& renderer, double t);
        RGBData& colourAt(RGBData& out, int x, int y) const { return colourOf(out, x, y, true); }
        // The same for a frame that colours one pixel only: listing a row costs more
        // than it saves there.
        RGBData& colourOfPixel(RGBData& out, int x, int y) const { return colourOf(out, x, y, false); }
        RGBData composite(float px, float py) const;
        // The frame writer's levels of count pixels (three bytes each): what colourAt gives.
        // The pixels are taken a row's run at a time, and each drop that can reach the row
        // is laid over the samples of its ring's runs only, in draw order.
        void putLevels(const QPoint* positions, size_t count, uint8_t* level) const;

    private:
        struct LiveDrop
        {
            const Drop* drop = nullptr;
            // The drop's place as the distances take it.
            float x = 0.0f;
            float y = 0.0f;
            float age = 0.0f;
            float reach = 0.0f;
            // Reach less the ring width: a single ring draws nothing within it.
            float inner = 0.0f;
        };

        // The drops over the background at a point, visiting those of the list.
        template <class Visit>
        RGBData compositeOf(float px, float py, Visit visit) const;
        RGBData& colourOf(RGBData& out, int x, int y, bool byRow) const;
        // Lists the live drops that can reach any point of row y (y to y + 1), with the
        // row's pixel masks unless told not to (they are left empty then).
        void listRow(int y, bool masks = true) const;
        // The same, without masks, for the drops that can reach any point between rows top
        // and bottom: a run's samples lie on one or two lines, a narrower band than the row.
        void listBand(double top, double bottom) const;
        // The same in floats, four drops at a time, from the bands' terms putLevels works
        // out once per frame: for coordinates the floats hold exactly.
        void listBandQuickly(float top, float bottom) const;
        // putLevels for the pixels x to x + length - 1 of row y.
        void putRunLevels(int x, int y, int length, bool antialias, uint8_t* level) const;

        const Renderer& m_renderer;
        std::vector<LiveDrop> m_drops;
        // A live drop that can reach the row last listed, with the horizontal distances
        // from it within which its ring can lie on the row: beyond outer the point lies
        // outside its reach, within inner (single rings) inside the ring's hole.
        struct RowDrop
        {
            uint32_t index = 0;
            float outer = 0.0f;
            float inner = -1.0f;
        };
        // The row's drops in draw order: a frame colours its pixels row by row, and a
        // ring crosses a row in at most two short runs.
        mutable std::vector<RowDrop> m_rowDrops;
        // listBand's working space: the drops' squared bounds and their roots.
        mutable std::vector<float> m_bandRoots;
        // Per live drop, padded to whole fours: its row, and its reach and (single rings)
        // inner edge squared and widened as listBand widens them, minus infinity for none.
        mutable std::vector<float> m_bandY;
        mutable std::vector<float> m_bandReach;
        mutable std::vector<float> m_bandInner;
        mutable std::vector<float> m_bandOuterRoots;
        mutable std::vector<float> m_bandInnerRoots;
        // With at most 64 live drops, the drops (bit i for live drop i, so in draw order)
        // whose runs, widened by a pixel, cover each pixel of the row's matrix width;
        // empty when there are more drops.
        mutable std::vector<uint64_t> m_rowMasks;
        // putLevels' working space: the drops' colours when they do not depend on the
        // distance (empty when they do), and a run's samples with their columns.
        mutable std::vector<RGBData> m_fixedColours;
        mutable std::vector<RippleDetail::Sample> m_samples;
        mutable std::vector<float> m_sampleX;
        // The run m_sampleX holds the columns of (length 0: none yet): the rows of a
        // matrix repeat one run.
        mutable int m_sampleRunX = 0;
        mutable int m_sampleRunLength = 0;
        mutable bool m_sampleRunAntialias = false;
        // Per live drop, with colours that do not depend on the distance, the squared
        // distances its ring covers (see RippleDetail::DistanceLimits).
        mutable std::vector<RippleDetail::DistanceLimits> m_limits;
        // Per live drop, what it lays (see putLevels).
        mutable std::vector<RippleDetail::DropLay> m_lays;
        mutable int m_row = 0;
        mutable bool m_rowListed = false;
        // Single rings (not repeating rings that fill the disc).
        bool m_ringsOnly = false;
    };

    Renderer(const DropsParameters* parameters, const QSize& matrixSize, int durationMs, const RGBData& background);

    int frameCount(int durationMs) const override;
    RGBData& colourAt(RGBData& out, int x, int y, double t) const override;
    Frame frame(double t) const { return Frame(*this, t); }
    // Works the ring gradient's colours out once, for a render of many pixels whose colour
    // is taken across the ring (the other modes look a colour up once per drop and frame).
    void fillColourTable() const;

    // No drops, or a period of 0 cycles per element, is refused.
    bool valid() const;
    const std::vector<Drop>& dropList() const { return drops; }
    int32_t cycleLength() const { return cycleMs; }
    float dropLifeShare() const { return dropLife; }

    // One drop's colour at a point; unset is black with level 255 and mask 0x18.
    RGBData dropColour(const Drop& drop, float px, float py, float t) const;
    // The drops over the background at a point.
    RGBData composite(float px, float py, float t) const;

private:
    // A point's distance from the drop.
    static float distanceTo(const Drop& drop, float px, float py);
    // A drop of that age and reach at a point that distance away.
    // Inline: the frames call it for every sample a ring reaches, and it is defined where
    // they are.
    inline RGBData ringColour(const Drop& drop, float age, float reach, float d) const;
    // The ring gradient's colour at a position, faded by age when asked; unset for a
    // position that is infinite or not a number.
    inline RGBData positionColour(float age, float position) const;
    // The position of colour modes that do not take the distance (by age, one colour per
    // drop); not a number, which draws nothing, for unknown modes.
    float fixedPosition(const Drop& drop, float age) const;

    float ringWidth = 0.0f;
    float dropLife = 1.0f;
    const DropsParameters* parameters;
    QSize matrixSize;
    int32_t cycleMs = 0;
    RGBData background;
    std::vector<Drop> drops;
    // The ring gradient's colours once fillColourTable ran (empty before): a renderer is
    // one rebuild's or one preview's, used by one thread.
    mutable GradientTable colours;
    // The pixels the frames' putLevels took last, and their runs of one row, one column
    // after another (first pixel and length): a render hands every frame the same pixels,
    // and comparing them costs less than finding the runs again.
    mutable std::vector<QPoint> runPixels;
    mutable std::vector<std::pair<uint32_t, uint32_t>> runs;
};

int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel);

} // namespace RipplePreset
