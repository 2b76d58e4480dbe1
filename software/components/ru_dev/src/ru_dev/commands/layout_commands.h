#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include "korvel_widgets/commands/archive_command.h"
#include "output/layout.h"
#include "ru_dev/commands/set_property_command.h"
#include "ru_dev/commands/undo_snapshot.h"

// The largest layout a controller shows, and any other layout.
inline constexpr int CONTROLLER_LAYOUT_MAX_SIZE = 16384;
inline constexpr int LAYOUT_MAX_SIZE = 81920;

// Enlarges or moves a layout so that its background images and everything placed on it
// fit, shifting the images and the content of its root space by the same amount.
class FitLayoutToBackgroundCommand : public ArchiveCommand
{
public:
    explicit FitLayoutToBackgroundCommand(int32_t layoutId, QUndoCommand* parent = nullptr);

    bool prepare() override { return !m_rectangles.empty(); }
    void apply() override;
    void revert() override { apply(); }

    const std::map<int32_t, QRect>& rectangles() const { return m_rectangles; }

private:
    std::map<int32_t, QRect> m_rectangles;
    UndoSnapshot m_snapshot;
};

// Width or height of a layout. The root space's outline follows the layout rectangle.
class AbstractSetLayoutSizeCommand : public ArchiveCommand
{
public:
    // Adjusts the size a layout is about to get, in place (the canvas page keeps the
    // layout around what is placed on it); a caller without one passes keepSize.
    using SizeAdjuster = std::function<void(int32_t layoutId, QSize& size)>;
    static void keepSize(int32_t, QSize&) {}

    // The largest width and height the layout may have.
    static int maximumSize(int32_t layoutId);

    bool prepare() override;
    bool mergeWith(const QUndoCommand* other) override;
    void apply() override { swap(); }
    void revert() override { swap(); }

    const std::map<int32_t, QSize>& sizes() const { return m_sizes; }

protected:
    AbstractSetLayoutSizeCommand(const QString& text, int32_t layoutId, std::optional<int> width,
                                 std::optional<int> height, const SizeAdjuster& adjuster, QUndoCommand* parent);

private:
    void swap();

    SizeAdjuster m_adjuster;
    std::map<int32_t, QSize> m_sizes;
};

class SetLayoutWidthCommand : public AbstractSetLayoutSizeCommand
{
public:
    SetLayoutWidthCommand(int32_t layoutId, int width, const SizeAdjuster& adjuster, QUndoCommand* parent = nullptr);
    int id() const override;
};

class SetLayoutHeightCommand : public AbstractSetLayoutSizeCommand
{
public:
    SetLayoutHeightCommand(int32_t layoutId, int height, const SizeAdjuster& adjuster,
                           QUndoCommand* parent = nullptr);
    int id() const override;
};

// A pair of grid values; y is taken from an edit only on a layout with an asymmetric grid.
class AbstractSetLayoutGridPairCommand : public ArchiveCommand
{
public:
    bool prepare() override { return !m_values.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }

    const std::map<int32_t, QPoint>& values() const { return m_values; }

protected:
    using Field = QPoint LayoutProperties::*;
    AbstractSetLayoutGridPairCommand(const QString& text, Field field, int32_t layoutId, std::optional<int> x,
                                     std::optional<int> y, QUndoCommand* parent);

private:
    void swap();

    Field m_field;
    std::map<int32_t, QPoint> m_values;
};

class SetLayoutGridSpacingCommand : public AbstractSetLayoutGridPairCommand
{
public:
    SetLayoutGridSpacingCommand(int32_t layoutId, std::optional<int> x, std::optional<int> y,
                                QUndoCommand* parent = nullptr);
};

class SetLayoutGridSubdivisionsCommand : public AbstractSetLayoutGridPairCommand
{
public:
    SetLayoutGridSubdivisionsCommand(int32_t layoutId, std::optional<int> x, std::optional<int> y,
                                     QUndoCommand* parent = nullptr);
};

// Single layout settings; successive changes of the same field of one layout merge.
class SetLayoutBackgroundColourCommand : public SetPropertyCommand<Layout, unsigned int, unsigned int>
{
public:
    SetLayoutBackgroundColourCommand(int32_t layoutId, unsigned int colour);
};

class SetLayoutGridColourCommand : public SetPropertyCommand<Layout, unsigned int, unsigned int>
{
public:
    SetLayoutGridColourCommand(int32_t layoutId, unsigned int colour);
};

class SetLayoutGridVisibleCommand : public SetPropertyCommand<Layout, bool, bool>
{
public:
    SetLayoutGridVisibleCommand(int32_t layoutId, bool visible);
};
