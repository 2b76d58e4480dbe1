#include "ru_dev/commands/layout_commands.h"

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtGui/QPolygonF>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/background_element.h"
#include "output/fixture_instance.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/operations/background_operations.h"
#include "scenes/scene.h"
#include "spaces/space_geometry.h"
#include "stations/station.h"

namespace layout_commands_detail {

Archive::ObjectPtr<Layout> openLayout(int32_t layoutId)
{
    auto layout = Archive::edit<Layout>(Archive::ObjectId(layoutId));
    if (!layout)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(layoutId), Layout::ARRAY_ID);
    return layout;
}

// The root space's outline is the layout rectangle; nothing when the layout has none.
void setRootOutline(const Layout& layout, const QSize& size)
{
    if (layout.extraInt() < 0)
        return;
    if (auto space = Archive::edit<Space>(Archive::ObjectId(layout.extraInt())))
        PellixOperations::setSpaceOutline(*space, QPolygonF(QRectF(QPointF(0, 0), QSizeF(size))));
}

// Moves every object of class T in the set by the shift; keep decides per object.
template <class T, class Keep>
void shiftPlaced(const bitvector& ids, const QPointF& shift, Keep&& keep)
{
    UsageBits::forEachBit(ids, [&](uint32_t id) {
        auto object = Archive::edit<T>(Archive::ObjectId(id));
        if (object && keep(*object))
            object->location.position += shift;
    });
}

// Moves everything placed directly in the space; what lies in its child spaces moves
// with them.
void shiftSpaceContent(int32_t spaceId, const QPointF& shift)
{
    const auto all = [](const auto&) { return true; };
    shiftPlaced<FixtureInstance>(UsageTracker::fixtureInstancesInSpace(spaceId), shift, all);
    shiftPlaced<Scene>(UsageTracker::scenesInSpace(spaceId), shift,
                       [](const Scene& scene) { return scene.type != Scene::StaticContent; });
    shiftPlaced<Station>(UsageTracker::stationsInSpace(spaceId), shift, all);
    shiftPlaced<Space>(UsageTracker::childSpaces(spaceId, 0, false), shift, all);
}

} // namespace layout_commands_detail

using namespace layout_commands_detail;

// --- Fit to background ------------------------------------------------------------------

FitLayoutToBackgroundCommand::FitLayoutToBackgroundCommand(int32_t layoutId, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("FitLayoutToBackgroundCommand", "Fit Layout to Background"), parent)
{
    const auto layout = Archive::get<Layout>(Archive::ObjectId(layoutId));
    if (!layout)
        return;
    const QRectF images = PellixOperations::backgroundBounds(layoutId);
    if (images.isNull())
        return;
    // Inverted (and so left out by the minimum and maximum) when the space is empty.
    const QRectF content = layout->extraInt() >= 0 ? PellixOperations::spaceContentBounds(layout->extraInt())
                                                   : QRectF(images);
    const int left = int(std::floor(std::min(images.left(), content.left())));
    const int top = int(std::floor(std::min(images.top(), content.top())));
    const int right = int(std::ceil(std::max(images.right(), content.right())));
    const int bottom = int(std::ceil(std::max(images.bottom(), content.bottom())));
    const QRect rectangle(QPoint(left, top), QPoint(right, bottom));
    if (rectangle.size() != layout->properties().size || rectangle.topLeft() != QPoint(0, 0))
        m_rectangles[layoutId] = rectangle;
}

void FitLayoutToBackgroundCommand::apply()
{
    m_snapshot.run(*this, [this] {
        for (const auto& [layoutId, rectangle] : m_rectangles) {
            auto layout = openLayout(layoutId);
            layout->properties().size = rectangle.size();
            setRootOutline(*layout, rectangle.size());
            const QPointF shift(-rectangle.left(), -rectangle.top());
            for (const uint32_t elementId : layout->properties().backgroundElements)
                if (auto element = Archive::edit<BackgroundElement>(Archive::ObjectId(elementId)))
                    element->setPosition(element->position() + shift);
            if (layout->extraInt() >= 0)
                shiftSpaceContent(layout->extraInt(), shift);
        }
        // From now on the snapshot alone redoes and undoes the step.
        whenCommitted([this] { m_rectangles.clear(); });
    });
}

// --- Width and height -------------------------------------------------------------------

AbstractSetLayoutSizeCommand::AbstractSetLayoutSizeCommand(const QString& text, int32_t layoutId,
                                                           std::optional<int> width, std::optional<int> height,
                                                           const SizeAdjuster& adjuster, QUndoCommand* parent)
    : ArchiveCommand(text, parent), m_adjuster(adjuster ? adjuster : SizeAdjuster(&keepSize))
{
    const auto layout = Archive::get<Layout>(Archive::ObjectId(layoutId));
    if (!layout)
        return;
    const QSize current = layout->properties().size;
    if ((width && *width == current.width()) || (height && *height == current.height()))
        return;
    QSize size(width.value_or(current.width()), height.value_or(current.height()));
    m_adjuster(layoutId, size);
    if (size != current)
        m_sizes[layoutId] = size;
}

int AbstractSetLayoutSizeCommand::maximumSize(int32_t layoutId)
{
    return UsageTracker::isLayoutOfController(layoutId) ? CONTROLLER_LAYOUT_MAX_SIZE : LAYOUT_MAX_SIZE;
}

bool AbstractSetLayoutSizeCommand::prepare()
{
    if (m_sizes.empty())
        return false;
    for (const auto& [layoutId, size] : m_sizes) {
        const int maximum = maximumSize(layoutId);
        if (size.width() > maximum || size.height() > maximum)
            return refuseWithTitledMessage(
                text(), QObject::tr("The new layout dimensions are too large."),
                QObject::tr("The maximum layout dimensions are %1 x %2").arg(maximum).arg(maximum));
    }
    return true;
}

bool AbstractSetLayoutSizeCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const AbstractSetLayoutSizeCommand*>(other);
    if (!newer || newer->id() != id() || newer->isObsolete())
        return false;
    // Nothing is taken: this command keeps the sizes from before the first change.
    return CommandIds::sameKeys(m_sizes, newer->m_sizes);
}

void AbstractSetLayoutSizeCommand::swap()
{
    std::map<int32_t, QSize> previous;
    for (const auto& [layoutId, size] : m_sizes) {
        auto layout = openLayout(layoutId);
        previous[layoutId] = layout->properties().size;
        layout->properties().size = size;
        setRootOutline(*layout, size);
    }
    whenCommitted([this, previous = std::move(previous)]() mutable { m_sizes = std::move(previous); });
}

SetLayoutWidthCommand::SetLayoutWidthCommand(int32_t layoutId, int width, const SizeAdjuster& adjuster,
                                             QUndoCommand* parent)
    : AbstractSetLayoutSizeCommand(QObject::tr("Set Layout Width"), layoutId, width, std::nullopt, adjuster, parent)
{
}

int SetLayoutWidthCommand::id() const
{
    return CommandIds::mergeIdOf<SetLayoutWidthCommand>();
}

SetLayoutHeightCommand::SetLayoutHeightCommand(int32_t layoutId, int height, const SizeAdjuster& adjuster,
                                               QUndoCommand* parent)
    : AbstractSetLayoutSizeCommand(QObject::tr("Set Layout Height"), layoutId, std::nullopt, height, adjuster, parent)
{
}

int SetLayoutHeightCommand::id() const
{
    return CommandIds::mergeIdOf<SetLayoutHeightCommand>();
}

// --- Grid spacing and subdivisions ------------------------------------------------------

AbstractSetLayoutGridPairCommand::AbstractSetLayoutGridPairCommand(const QString& text, Field field,
                                                                   int32_t layoutId, std::optional<int> x,
                                                                   std::optional<int> y, QUndoCommand* parent)
    : ArchiveCommand(text, parent), m_field(field)
{
    const auto layout = Archive::get<Layout>(Archive::ObjectId(layoutId));
    if (!layout)
        return;
    const QPoint current = layout->properties().*m_field;
    const bool asymmetric = layout->properties().extraBool;
    const QPoint wanted(x.value_or(current.x()), y && asymmetric ? *y : current.y());
    if (wanted != current)
        m_values[layoutId] = wanted;
}

void AbstractSetLayoutGridPairCommand::swap()
{
    std::map<int32_t, QPoint> previous;
    for (const auto& [layoutId, value] : m_values) {
        auto layout = openLayout(layoutId);
        previous[layoutId] = layout->properties().*m_field;
        layout->properties().*m_field = value;
    }
    whenCommitted([this, previous = std::move(previous)]() mutable { m_values = std::move(previous); });
}

SetLayoutGridSpacingCommand::SetLayoutGridSpacingCommand(int32_t layoutId, std::optional<int> x,
                                                         std::optional<int> y, QUndoCommand* parent)
    : AbstractSetLayoutGridPairCommand(QObject::tr("Set Layout Grid Spacing"), &LayoutProperties::gridSpacing,
                                       layoutId, x, y, parent)
{
}

SetLayoutGridSubdivisionsCommand::SetLayoutGridSubdivisionsCommand(int32_t layoutId, std::optional<int> x,
                                                                   std::optional<int> y, QUndoCommand* parent)
    : AbstractSetLayoutGridPairCommand(QObject::tr("Set Layout Grid Subdivisions"),
                                       &LayoutProperties::gridSubdivisions, layoutId, x, y, parent)
{
}

// --- Single settings --------------------------------------------------------------------

namespace layout_commands_detail {

unsigned layoutArray(const Layout*)
{
    return unsigned(Layout::ARRAY_ID);
}

unsigned backgroundColourOf(const Layout* layout)
{
    return layout->properties().backgroundColour;
}
void setBackgroundColourOf(Layout* layout, unsigned colour)
{
    layout->properties().backgroundColour = colour;
}
unsigned gridColourOf(const Layout* layout)
{
    return layout->properties().gridColour;
}
void setGridColourOf(Layout* layout, unsigned colour)
{
    layout->properties().gridColour = colour;
}
bool gridVisibleOf(const Layout* layout)
{
    return layout->properties().gridVisible;
}
void setGridVisibleOf(Layout* layout, bool visible)
{
    layout->properties().gridVisible = visible;
}

} // namespace layout_commands_detail

SetLayoutBackgroundColourCommand::SetLayoutBackgroundColourCommand(int32_t layoutId, unsigned int colour)
    : SetPropertyCommand(Archive::ObjectId(layoutId), colour, &backgroundColourOf, &setBackgroundColourOf,
                         QObject::tr("Set Layout Background Colour"), &layoutArray, true, -1)
{
}

SetLayoutGridColourCommand::SetLayoutGridColourCommand(int32_t layoutId, unsigned int colour)
    : SetPropertyCommand(Archive::ObjectId(layoutId), colour, &gridColourOf, &setGridColourOf,
                         QObject::tr("Set Layout Grid Colour"), &layoutArray, true, -1)
{
}

SetLayoutGridVisibleCommand::SetLayoutGridVisibleCommand(int32_t layoutId, bool visible)
    : SetPropertyCommand(Archive::ObjectId(layoutId), visible, &gridVisibleOf, &setGridVisibleOf,
                         QObject::tr("Set Layout Grid Visibility"), &layoutArray, true, -1)
{
}
