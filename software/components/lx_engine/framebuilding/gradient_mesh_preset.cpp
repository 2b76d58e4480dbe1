/*
 * Builds a mesh of colour nodes from a seeded random sequence and renders one cycle of it into a
 * frame array. The constructor does all the drawing and works out which nodes surround each matrix
 * column and row, so the mesh is settled before a pixel is asked for. For each frame, Frame first
 * turns every node into one colour and weight, then blends four of them per pixel. The blend
 * exists pixel by pixel in blendNodes and in blocks in putLevels, and the two must stay in step to
 * give equal colours. Frames of one render share the corner cache kept by cornersAt.
 */
#include "framebuilding/gradient_mesh_preset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "framebuilding/renderer_random.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"

namespace GradientMeshDetail {

// The most gradient points all of a mesh's nodes hold together.
constexpr uint64_t MOST_MESH_POINTS = uint64_t(1) << 20;

// A point already at this position is overwritten, so two points landing on one position leave
// only the later colour.
void setGradientPoint(ColourGradient& gradient, uint16_t position, const RGBData& colour)
{
    ColourGradient::Point& point = gradient.gradientPoints[position];
    point.colour = colour;
    point.value = position;
}

// One draw: a colour of the palette gradient in gradient mode, else a palette entry.
RGBData pickColour(const ColourListWaveParameters& p, const ColourGradient& paletteGradient, MinstdDraws& random)
{
    // The draw comes before the choice of mode, so each call uses up exactly one number, even with
    // an empty palette. Code that shares the sequence relies on that count.
    const double r = random.unit();
    if (p.firstFlag)
        return paletteGradient.colourAt(uint16_t(int(r * 65535)), false);
    if (p.colours.empty())
        return RGBData(0, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::UNSET_MASK);
    // With 3 colours a draw of 0.5 gives 1.5 and so entry 1; the upper bound keeps a draw of 1 on
    // the last entry.
    const size_t index = std::min(size_t(double(p.colours.size()) * r), p.colours.size() - 1);
    return p.colours[index];
}

// The integer part and fraction of position x (columns - 1) / size along one axis.
void meshCell(int position, int nodesAcross, int size, int& first, int& second, double& fraction)
{
    // With fewer than two nodes on the axis these values stand: both neighbours are node 0 and the
    // fraction gives the first all the weight.
    first = second = 0;
    fraction = 0.0;
    if (nodesAcross < 2 || size <= 0)
        return;
    // Position 5 of 10 over 4 nodes gives 5 x 3 / 10 = 1.5: nodes 1 and 2, fraction 0.5. The
    // division is by the size, not size - 1, so the last position gives 2.7 and stops short of the
    // last node. Inside the matrix second is thus first + 1; the clamps serve positions outside
    // it.
    const double v = double(int64_t(position) * (nodesAcross - 1)) / double(size);
    first = std::clamp(int(std::floor(v)), 0, nodesAcross - 1);
    fraction = v - std::floor(v);
    second = std::min(first + 1, nodesAcross - 1);
}

} // namespace GradientMeshDetail

namespace GradientMeshPreset {

// The order of the draws is part of the result: per node the first colour, then an offset and a
// colour for each inner point, then the weight, then the phase. Adding, dropping or moving a draw
// changes everything drawn after it for the same seed.
Renderer::Renderer(const ColourListWaveParameters* parameters, const QSize& matrixSize)
    : parameters(parameters), matrixSize(matrixSize)
{
    using namespace GradientMeshDetail;
    if (!parameters)
        return;
    const ColourListWaveParameters& p = *parameters;
    const uint32_t points = p.thirdU16;
    MinstdDraws random{int32_t(p.twoU16[1])};
    // At a firstU32 of 65536 a point moves by at most 0.45 of the spacing either way, so
    // neighbours keep their order. With 3 points the spacing is 0.25 and jitter 0.225: point 1
    // falls within 0.1375 to 0.3625, and point 2 starts at 0.3875.
    const double jitter = double(p.firstU32) * 0.9 / 65536.0 / double(points + 1);

    ColourGradient paletteGradient;
    if (p.firstFlag && !p.colours.empty()) {
        const size_t count = p.colours.size();
        // Palette colours are spread evenly: three go to 0, 32767 and 65535. A single colour goes
        // to 0, which also avoids dividing by count - 1 = 0.
        for (size_t k = 0; k < count; ++k)
            setGradientPoint(paletteGradient, count == 1 ? 0 : uint16_t(k * 65535 / (count - 1)), p.colours[k]);
    }

    // The mesh's sizes come from a project's file. A mesh whose node gradients would hold
    // more points than MOST_MESH_POINTS (some 64 MiB of them) gets no nodes, as a mesh of
    // no columns: nothing shows, and the rebuild refuses it. The presets' own meshes hold
    // a few hundred points.
    const uint64_t pointsPerNode = std::min<uint64_t>(points, 65534) + 2;
    // Widened to 64 bits before multiplying, so the product with pointsPerNode cannot overflow
    // either. With 3 inner points a node counts as 5, which allows up to 209715 nodes.
    const uint64_t nodeCount = uint64_t(p.firstU16) * p.secondU16;
    nodes.resize(nodeCount * pointsPerNode > MOST_MESH_POINTS ? 0 : size_t(nodeCount));
    const double depth = double(p.secondU32) * 0.7 / 65536.0;
    for (size_t n = 0; n < nodes.size(); ++n) {
        MeshNode& node = nodes[n];
        const RGBData first = pickColour(p, paletteGradient, random);
        // The same colour at both ends, so that the cycle wraps without a seam.
        setGradientPoint(node.gradient, 0, first);
        setGradientPoint(node.gradient, 65535, first);
        for (uint32_t k = 1; k <= points; ++k) {
            const double u = random.unit();
            const RGBData colour = pickColour(p, paletteGradient, random);
            const int position = int((double(k) / double(points + 1) + (u - 0.5) * jitter) * 65535.0);
            setGradientPoint(node.gradient, uint16_t(position), colour);
        }
        if (!p.secondFlag) {
            // A secondU32 of 65536 makes depth 0.7, so fixed weights lie between 0.3 and 1.
            node.weight = random.unit() * depth + (1.0 - depth);
        } else {
            // Drawn and dropped, so that the phase and all later nodes come out the same for a
            // seed whether the weights pulse or not.
            random.unit();
            node.weight = depth;
        }
        node.phase = random.unit();
    }
    for (int x = 0; x < matrixSize.width(); ++x)
        columnCells.push_back(cellOf(x, p.firstU16, matrixSize.width()));
    for (int y = 0; y < matrixSize.height(); ++y)
        rowCells.push_back(cellOf(y, p.secondU16, matrixSize.height()));
}

MeshCell Renderer::cellOf(int position, int nodesAcross, int size) const
{
    MeshCell cell;
    GradientMeshDetail::meshCell(position, nodesAcross, size, cell.first, cell.second, cell.fraction);
    return cell;
}

// A null record also fails here, since the constructor then leaves no nodes. cycleValue may be 0
// only when timeFlag is set.
bool Renderer::valid() const
{
    return parameters && (parameters->timeFlag || parameters->cycleValue != 0) && !nodes.empty();
}

int Renderer::frameCount(int durationMs) const
{
    if (!parameters)
        return 0;
    return int(FrameArrayRendering::periodicFrameCount(parameters->timeFlag, parameters->cycleValue, durationMs));
}

// The test for nodes must come before cornersOf, which reads the parameters: a null record leaves
// the mesh empty, and the empty path never touches them.
RGBData& Renderer::colourAt(RGBData& out, int x, int y, double t) const
{
    // One pixel: only its four nodes are lit.
    if (nodes.empty())
        return Frame(*this, t).colourAt(out, x, y);
    const Corners corners = cornersOf(x, y);
    LitNode lit[4];
    for (int k = 0; k < 4; ++k)
        lit[k] = litNode(nodes[corners.node[k]], t);
    return blend(out, lit, corners);
}

// Nodes are stored row by row. With 4 columns, a pixel between columns 1 and 2 and rows 0 and 1
// has nodes 1, 2, 5 and 6; fractions 0.5 across and 0.25 down give factors 0.375, 0.375, 0.125 and
// 0.125. Both arrays must keep the same order.
Renderer::Corners Renderer::cornersOf(int x, int y) const
{
    const int columns = parameters->firstU16;
    const MeshCell cx = x >= 0 && size_t(x) < columnCells.size() ? columnCells[size_t(x)]
                                                                  : cellOf(x, columns, matrixSize.width());
    const MeshCell cy = y >= 0 && size_t(y) < rowCells.size() ? rowCells[size_t(y)]
                                                               : cellOf(y, parameters->secondU16, matrixSize.height());
    const double fx = cx.fraction;
    const double fy = cy.fraction;
    return Corners{{size_t(cx.first + cy.first * columns), size_t(cx.second + cy.first * columns),
                    size_t(cx.first + cy.second * columns), size_t(cx.second + cy.second * columns)},
                   {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy}};
}

Renderer::LitNode Renderer::litNode(const MeshNode& node, double t) const
{
    // Relies on t being at least 0 and below 1, which keeps the position within 16 bits.
    const uint16_t position = uint16_t(int(t * 65535));
    const bool pulse = parameters->secondFlag != 0;
    const double cycles = parameters->twoU16[0];
    LitNode lit;
    // The pulse swings between 1 - node.weight and 1: a weight of 0.7 gives 0.3 to 1. The cycle
    // count is a whole number, so the sine ends where it began and the loop has no jump.
    lit.weight = pulse ? (std::sin(2 * std::numbers::pi * (cycles * t + node.phase)) + 1) * node.weight * 0.5
                             + (1 - node.weight)
                       : node.weight;
    const RGBData c = node.gradient.colourAt(position, false);
    lit.red = c.red;
    lit.green = c.green;
    lit.blue = c.blue;
    return lit;
}

RGBData& Renderer::blend(RGBData& out, const LitNode (&corner)[4], const Corners& corners)
{
    const LitNode* const nodes[4] = {&corner[0], &corner[1], &corner[2], &corner[3]};
    return blendNodes(out, nodes, corners.factor);
}

// Dividing by the summed shares makes weights shift the mix without dimming it. Halfway between
// red 200 at weight 1 and red 0 at weight 0.3, the shares are 0.5 and 0.15, and 100 / 0.65 gives
// 153.
inline RGBData& Renderer::blendNodes(RGBData& out, const LitNode* const (&node)[4], const double (&factor)[4])
{
    double sum = 0.0;
    double red = 0.0, green = 0.0, blue = 0.0;
    for (int k = 0; k < 4; ++k) {
        const double share = node[k]->weight * factor[k];
        sum += share;
        red += node[k]->red * share;
        green += node[k]->green * share;
        blue += node[k]->blue * share;
    }
    // Written as a negation so that a sum that is not a number is caught along with zero. The
    // black given here counts as a set colour, unlike that of a mesh without nodes.
    if (!(sum > 0.0)) {
        out = FrameArrayRendering::ownColour(0, 0, 0);
        return out;
    }
    const auto channel = [sum](double total) {
        const double v = total / sum;
        return v > 255.0 ? uint8_t(255) : uint8_t(std::max(0, int(v)));
    };
    out = FrameArrayRendering::ownColour(channel(red), channel(green), channel(blue));
    return out;
}

// Keeps a reference to the renderer, which must outlive the frame. The lit nodes keep the order of
// the renderer's nodes, so corner indices fit both.
Renderer::Frame::Frame(const Renderer& renderer, double t) : m_renderer(renderer)
{
    m_nodes.reserve(renderer.nodes.size());
    for (const MeshNode& node : renderer.nodes)
        m_nodes.push_back(renderer.litNode(node, t));
}

RGBData& Renderer::Frame::colourAt(RGBData& out, int x, int y) const
{
    if (m_nodes.empty()) {
        // A mesh without nodes has nothing to show.
        out = RGBData(0, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::UNSET_MASK);
        return out;
    }
    const Renderer& r = m_renderer;
    // Positions outside the matrix have no table entry, so cornersOf works out their cells
    // directly.
    if (x < 0 || y < 0 || size_t(x) >= r.columnCells.size() || size_t(y) >= r.rowCells.size()) {
        const Corners corners = r.cornersOf(x, y);
        const LitNode* const lit[4] = {&m_nodes[corners.node[0]], &m_nodes[corners.node[1]],
                                       &m_nodes[corners.node[2]], &m_nodes[corners.node[3]]};
        return blendNodes(out, lit, corners.factor);
    }
    // A matrix pixel: its cells come from the tables, as cornersOf takes them.
    const MeshCell& cx = r.columnCells[size_t(x)];
    const MeshCell& cy = r.rowCells[size_t(y)];
    const size_t columns = r.parameters->firstU16;
    // Same row-by-row layout and corner order as in cornersOf; a change to one must be made in
    // both.
    const LitNode* const firstRow = m_nodes.data() + size_t(cy.first) * columns;
    const LitNode* const secondRow = m_nodes.data() + size_t(cy.second) * columns;
    const double fx = cx.fraction;
    const double fy = cy.fraction;
    const LitNode* const lit[4] = {firstRow + cx.first, firstRow + cx.second, secondRow + cx.first,
                                   secondRow + cx.second};
    const double factor[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    return blendNodes(out, lit, factor);
}

// The cache is recognised by address and count alone, so the positions must not change while the
// renderer is in use. A call with another array or count refills it, replacing what an earlier
// returned reference showed.
const std::vector<Renderer::Corners>& Renderer::cornersAt(const QPoint* positions, size_t count) const
{
    if (positionCorners.size() != count || cornersFor != positions) {
        positionCorners.resize(count);
        for (size_t j = 0; j < count; ++j)
            positionCorners[j] = cornersOf(positions[j].x(), positions[j].y());
        cornersFor = positions;
    }
    return positionCorners;
}

void Renderer::Frame::putLevels(const QPoint* positions, size_t count, uint8_t* levels) const
{
    if (m_nodes.empty()) {
        RGBData colour;
        for (size_t j = 0; j < count; ++j, levels += 3)
            FrameArrayRendering::putLevels(levels, colourAt(colour, positions[j].x(), positions[j].y()));
        return;
    }
    // Every frame blends the same corners of each pixel: they are worked out once.
    const std::vector<Corners>& corners = m_renderer.cornersAt(positions, count);
    // The weighted sums of a block of pixels first, exactly as blendNodes adds them; then
    // their quotients, which do not depend on one another, two at a time.
    using Double2 = double __attribute__((vector_size(16)));
    // Must stay even, as the quotients are taken in pairs. For 65 pixels the second block holds
    // one pixel and 63 of padding.
    constexpr size_t BLOCK = 64;
    alignas(16) double sums[BLOCK];
    alignas(16) double totals[3][BLOCK];
    alignas(16) int32_t channels[3][BLOCK];
    for (size_t from = 0; from < count; from += BLOCK) {
        const size_t n = std::min(BLOCK, count - from);
        for (size_t k = 0; k < n; ++k) {
            const Corners& pixel = corners[from + k];
            double sum = 0.0;
            double red = 0.0, green = 0.0, blue = 0.0;
            for (int c = 0; c < 4; ++c) {
                const LitNode& node = m_nodes[pixel.node[c]];
                const double share = node.weight * pixel.factor[c];
                sum += share;
                red += node.red * share;
                green += node.green * share;
                blue += node.blue * share;
            }
            sums[k] = sum;
            totals[0][k] = red;
            totals[1][k] = green;
            totals[2][k] = blue;
        }
        // A short last block is padded with unlit pixels.
        for (size_t k = n; k < BLOCK; ++k) {
            sums[k] = 0.0;
            totals[0][k] = totals[1][k] = totals[2][k] = 0.0;
        }
        const Double2 zero = {0.0, 0.0};
        const Double2 one = {1.0, 1.0};
        const Double2 full = {255.0, 255.0};
        for (int c = 0; c < 3; ++c)
            for (size_t k = 0; k < BLOCK; k += 2) {
                // No weight leaves the pixel black; a quotient past 255 is 255 and one
                // below 0 is 0, as blendNodes takes them. The quotient of an unlit pixel
                // is taken over 1 and dropped.
                Double2 sum;
                Double2 total;
                std::memcpy(&sum, sums + k, sizeof sum);
                std::memcpy(&total, totals[c] + k, sizeof total);
                // The comparison gives a mask per lane, and the selections below choose lane by
                // lane, so a lit and an unlit pixel can share a pair.
                const auto lit = sum > zero;
                const Double2 quotient = total / (lit ? sum : one);
                const Double2 v = lit ? quotient : zero;
                const Double2 clamped = v > full ? full : (v > zero ? v : zero);
                // Already within 0 to 255, the value is cut to a whole number as in blendNodes:
                // 153.8 becomes 153, stored below as level 102.
                channels[c][k] = int32_t(clamped[0]);
                channels[c][k + 1] = int32_t(clamped[1]);
            }
        uint8_t* out = levels + from * 3;
        // Runs to n rather than BLOCK, so the padding is never written past the caller's levels.
        for (size_t k = 0; k < n; ++k, out += 3) {
            out[0] = uint8_t(255 - channels[0][k]);
            out[1] = uint8_t(255 - channels[1][k]);
            out[2] = uint8_t(255 - channels[2][k]);
        }
    }
}

// Returns -1 without opening the file when the target does not resolve or the mesh cannot be
// rendered. The renderer points into the element's record, so the timeline must stay in place
// until the render returns.
int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel)
{
    FrameArrayTarget target;
    if (!target.resolve(timeline, elementId))
        return -1;
    const Renderer renderer(target.element->value.record<ColourListWaveParameters>(), target.matrixSize);
    if (!renderer.valid())
        return -1;
    return renderFrameArray(target, cancel, renderer);
}

} // namespace GradientMeshPreset
