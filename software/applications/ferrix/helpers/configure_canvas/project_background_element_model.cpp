/*
 * Presents the canvas layout's background images as a list and turns edits of it into undo
 * commands. The edit methods never touch m_elements: a command changes the archive, the
 * transponders report the change, and onLayoutChanged or onBackgroundElementsChanged then brings
 * the list and the layers up to date. Undo and redo arrive by the same path. A z-order change is
 * expressed as "put these before that id", where -1 stands for the top, the end of the list.
 */
#include "helpers/configure_canvas/project_background_element_model.h"

#include <cmath>

#include "archive/array_transponder.h"
#include "archive/change_signal.h"
#include "archive/object_transponder.h"
#include "archive/typed_access.h"
#include "io/working_folder.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/background_element.h"
#include "output/layout.h"
#include "project/pellix_project_resource_manager.h"
#include "ru_dev/commands/background_image_commands.h"

namespace project_background_element_model_detail {

// The project canvas: layout 0 of array 23 owns the list.
constexpr int32_t CANVAS_OWNER_KIND = 23;
constexpr int32_t CANVAS_LAYOUT_ID = 0;

// An object that yields no layout counts as an empty list, so onLayoutChanged can compare the old
// and new states without separate null cases.
std::vector<uint32_t> backgroundIdsOf(const Archive::ConstObjectPtr<Archive::ObjectBase>& object)
{
    const auto layout = Archive::ConstObjectPtr<Layout>::castFrom(object);
    return layout ? layout->properties().backgroundElements : std::vector<uint32_t>();
}

} // namespace project_background_element_model_detail

using namespace project_background_element_model_detail;

// The first state is read directly and the transponders are connected after it, so their callbacks
// find a filled list.
ProjectBackgroundElementModel::ProjectBackgroundElementModel(UndoManager& undoManager,
                                                             BackgroundElementPropertyModel* propertyModel,
                                                             QObject* parent)
    : BackgroundElementModel(propertyModel, parent), m_undoManager(undoManager)
{
    if (const auto layout = Archive::get<Layout>(Archive::ObjectId(CANVAS_LAYOUT_ID))) {
        setCanvasSize(layout->properties().size);
        setElementIds(layout->properties().backgroundElements);
    }
    updateActions();
    emit elementsChanged();
    connectTransponders();
    retranslate();
}

// The transponders go first because their callbacks capture this and work on m_elements.
ProjectBackgroundElementModel::~ProjectBackgroundElementModel()
{
    m_layoutTransponder.reset();
    m_elementsTransponder.reset();
    m_elements.clear();
}

Archive::ObjectId ProjectBackgroundElementModel::elementIdAt(std::size_t index) const
{
    return m_elements.at(index).objectId();
}

// The pointer is borrowed from the list entry. A change signal can replace that entry, so look the
// element up again instead of keeping the pointer.
const BackgroundElement* ProjectBackgroundElementModel::element(Archive::ObjectId id) const
{
    for (const auto& entry : m_elements) {
        if (entry.objectId() == id)
            return entry.get();
    }
    return nullptr;
}

void ProjectBackgroundElementModel::loadLayer(ImageLayer& layer, Archive::ObjectId id)
{
    const auto stored = Archive::get<BackgroundElement>(id);
    if (!stored)
        return;
    const auto table = Archive::get<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID);
    // Only files inside the project's resource folders are opened, whatever the stored name says.
    const QString file = WorkingFolder::resourceName(table ? table.get() : nullptr, stored->imageUuid());
    layer.loadImage(file, stored->clipRect().toRect());
    // The size is asked after loadImage, once the layer has its picture. Width and height are
    // rounded to whole canvas units, halves away from zero: 1001 pixels at scale 0.5 give 500.5,
    // so 501. The position is not rounded.
    const QSize pixels = layer.imageSize();
    const double scale = stored->scale();
    layer.setRect(QRectF(stored->position(),
                         QSizeF(std::round(pixels.width() * scale), std::round(pixels.height() * scale))));
}

void ProjectBackgroundElementModel::createElement(const BackgroundElement& element)
{
    m_undoManager.push(new CreateBackgroundElementCommand(element, CANVAS_OWNER_KIND, CANVAS_LAYOUT_ID));
}

bool ProjectBackgroundElementModel::deleteElements(const bitvector& ids)
{
    return m_undoManager.push(new DeleteBackgroundElementCommand(ids));
}

void ProjectBackgroundElementModel::replaceElement(Archive::ObjectId id, const BackgroundElement& element)
{
    m_undoManager.push(new ReplaceBackgroundElementCommand(uint32_t(id), element));
}

void ProjectBackgroundElementModel::clearElements()
{
    if (m_elements.empty())
        return;
    // All ids go into one command, so a single undo brings the whole list back.
    bitvector all(MaximumElements);
    for (const auto& entry : m_elements) {
        if (entry.objectId() < all.size())
            all.set(entry.objectId());
    }
    deleteElements(all);
}

void ProjectBackgroundElementModel::offsetElements(const bitvector& ids, const QPointF& offset)
{
    // A zero offset, such as a drag that ends where it began, leaves no step on the undo stack.
    if (offset.isNull())
        return;
    m_undoManager.push(new OffsetBackgroundElementPositionCommand(ids, offset));
}

std::size_t ProjectBackgroundElementModel::lowestSelectedIndex(const bitvector& ids) const
{
    for (std::size_t index = 0; index < m_elements.size(); ++index) {
        const Archive::ObjectId id = m_elements[index].objectId();
        // An id beyond the bitvector counts as not selected; the size is compared first because
        // test() needs an index in range.
        if (id < ids.size() && ids.test(id))
            return index;
    }
    return m_elements.size();
}

void ProjectBackgroundElementModel::pushZOrder(const bitvector& ids, int32_t beforeId)
{
    m_undoManager.push(new SetBackgroundElementZOrderCommand(ids, beforeId));
}

// Inserts the selection before the entry two places above its lowest member, which moves that
// member up by one. In A B C D with B selected the index is 1 and the target 3, so B lands before
// D: A C B D. With C selected the target is 4, the list size, and -1 puts it on top.
void ProjectBackgroundElementModel::raiseElements(const bitvector& ids)
{
    const std::size_t size = m_elements.size();
    const std::size_t target = std::min(lowestSelectedIndex(ids) + 2, size);
    pushZOrder(ids, target == size ? -1 : int32_t(elementIdAt(target)));
}

// Inserts the selection before the entry just below its lowest member: in A B C D with C selected,
// that is B, giving A C B D.
void ProjectBackgroundElementModel::lowerElements(const bitvector& ids)
{
    const std::size_t first = lowestSelectedIndex(ids);
    if (first >= m_elements.size())
        return;
    // At the bottom already: the command finds nothing to change and is refused.
    pushZOrder(ids, int32_t(elementIdAt(first > 0 ? first - 1 : first)));
}

void ProjectBackgroundElementModel::bringElementsToTop(const bitvector& ids)
{
    pushZOrder(ids, -1);
}

void ProjectBackgroundElementModel::sendElementsToBottom(const bitvector& ids)
{
    // elementIdAt(0) would throw on an empty list.
    if (m_elements.empty())
        return;
    pushZOrder(ids, int32_t(elementIdAt(0)));
}

void ProjectBackgroundElementModel::setElementIds(const std::vector<uint32_t>& ids)
{
    // Copied before the list is replaced, because the old selection decides which ids stay
    // selected below.
    const bitvector previous = selection();
    bitvector kept(MaximumElements);
    m_elements.clear();
    for (const uint32_t id : ids) {
        auto stored = Archive::get<BackgroundElement>(Archive::ObjectId(id));
        // A list entry whose element is missing draws nothing and is never offered.
        if (!stored)
            continue;
        m_elements.push_back(std::move(stored));
        if (id < previous.size() && id < kept.size() && previous.test(id))
            kept.set(id);
    }
    // Clearing first drops ids that have left the list; kept holds only those both listed and
    // selected before.
    select(kept, ClearSelectionFirst | SelectAdd);
    rebuildLayers();
}

void ProjectBackgroundElementModel::connectTransponders()
{
    m_elementsTransponder = std::make_unique<Archive::ArrayTransponder>(
        BackgroundElement::ARRAY_ID,
        [this](const Archive::ArrayChangeSignal& change) { onBackgroundElementsChanged(change); });
    m_layoutTransponder = std::make_unique<Archive::ObjectTransponder>(
        Layout::ARRAY_ID, Archive::ObjectId(CANVAS_LAYOUT_ID),
        [this](const Archive::ObjectChangeSignal& change) { onLayoutChanged(change); });
}

// Handles edits of elements already listed. Their entries still point at the old objects, so each
// is swapped for the new one in place, leaving order and selection alone. The layers are rebuilt
// once after the loop, however many elements one command changed.
void ProjectBackgroundElementModel::onBackgroundElementsChanged(const Archive::ArrayChangeSignal& change)
{
    bool replaced = false;
    for (const Archive::ArrayObjectChange& entry : change.changeSet()) {
        // Additions and removals come with the layout's new list.
        if (!entry.newObject || !entry.oldObject)
            continue;
        for (auto& listed : m_elements) {
            if (listed.objectId() != entry.objectId)
                continue;
            if (auto now = Archive::ConstObjectPtr<BackgroundElement>::castFrom(entry.newObject)) {
                listed = std::move(now);
                replaced = true;
            }
        }
    }
    if (!replaced)
        return;
    rebuildLayers();
    emit elementsChanged();
}

void ProjectBackgroundElementModel::onLayoutChanged(const Archive::ObjectChangeSignal& change)
{
    if (const auto layout = Archive::ConstObjectPtr<Layout>::castFrom(change.newObject))
        setCanvasSize(layout->properties().size);
    const std::vector<uint32_t> ids = backgroundIdsOf(change.newObject);
    // Rebuilding the list reloads the layers, so it is skipped when only another property, such as
    // the canvas size, has changed.
    if (ids != backgroundIdsOf(change.oldObject))
        setElementIds(ids);
    updateActions();
    emit elementsChanged();
}
