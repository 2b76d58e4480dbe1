#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <QtCore/QSize>

#include "framebuilding/frame_array_renderer.h"
#include "programming/colour_gradient.h"

class Timeline;
struct ColourListWaveParameters;

// Element kind 219: colour gradients over the cycle living on the nodes of a coarse mesh
// laid over the matrix, blended bilinearly between the four nodes around each pixel and
// weighted per node. The parameter record's fields, in stored order: colours (palette),
// timeFlag (fixed period), cycleValue (period), firstU16 (columns), secondU16 (rows),
// firstFlag (gradient mode), thirdU16 (points), firstU32 (jitter, 16.16), secondU32
// (weight variation, 16.16), secondFlag (pulse weight), twoU16 (cycles, seed).
namespace GradientMeshPreset {

struct MeshNode
{
    ColourGradient gradient;
    double weight = 1.0;
    double phase = 0.0;
};

// Where a pixel lies between the mesh's nodes along one axis.
struct MeshCell
{
    int first = 0;
    int second = 0;
    double fraction = 0.0;
};

class Renderer final : public FrameArrayRenderer
{
    // A node at one cycle position: its colour and its weight.
    struct LitNode
    {
        double red = 0.0;
        double green = 0.0;
        double blue = 0.0;
        double weight = 0.0;
    };
    // The four nodes around a pixel and their bilinear factors.
    struct Corners
    {
        size_t node[4];
        double factor[4];
    };

public:
    // What one cycle position makes of every node, worked out once for all the pixels of
    // the frame.
    class Frame
    {
    public:
        Frame(const Renderer& renderer, double t);
        RGBData& colourAt(RGBData& out, int x, int y) const;
        // The frame writer's levels (255 less red, green and blue) of count pixels, three
        // bytes each: what colourAt gives, the pixels blended a block at a time so that
        // their divisions overlap rather than wait on one another.
        void putLevels(const QPoint* positions, size_t count, uint8_t* levels) const;

    private:
        const Renderer& m_renderer;
        std::vector<LitNode> m_nodes;
    };

    Renderer(const ColourListWaveParameters* parameters, const QSize& matrixSize);

    int frameCount(int durationMs) const override;
    RGBData& colourAt(RGBData& out, int x, int y, double t) const override;
    Frame frame(double t) const { return Frame(*this, t); }

    // A period of 0 cycles per element or a mesh without nodes cannot be rendered.
    bool valid() const;
    const std::vector<MeshNode>& meshNodes() const { return nodes; }

private:
    MeshCell cellOf(int position, int nodesAcross, int size) const;
    // The corners of each of the positions, worked out on the first call for them.
    const std::vector<Corners>& cornersAt(const QPoint* positions, size_t count) const;
    Corners cornersOf(int x, int y) const;
    LitNode litNode(const MeshNode& node, double t) const;
    static RGBData& blend(RGBData& out, const LitNode (&corner)[4], const Corners& corners);
    // The same blend of the four nodes with their factors, the nodes in place.
    static RGBData& blendNodes(RGBData& out, const LitNode* const (&node)[4], const double (&factor)[4]);

    const ColourListWaveParameters* parameters;
    QSize matrixSize;
    std::vector<MeshNode> nodes;
    // The cells of the matrix's columns and rows, worked out once.
    std::vector<MeshCell> columnCells;
    std::vector<MeshCell> rowCells;
    // The corners of the positions a render colours frame after frame (a renderer is one
    // rebuild's, used by one thread).
    mutable std::vector<Corners> positionCorners;
    mutable const QPoint* cornersFor = nullptr;
};

int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel);

} // namespace GradientMeshPreset
