/*
 * Keeps the background images of a canvas as a list in memory and fits the canvas to them. An
 * element's id is its index in m_elements, and a higher index lies nearer the top, so deleting or
 * reordering changes ids and has to rebuild the selection with them. Most changes end in
 * listChanged, which drops the cached bounds, rebuilds the layers and announces the change. The
 * canvas property model listens to that signal to show its fit action, and passes its canvas size
 * on to the background model.
 */
#include "helpers/new_project/new_project_canvas_models.h"

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include "appengine/zelvo_length_strategy.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "output/background_element.h"
#include "ru_dev/commands/command_refusal.h"

namespace new_project_canvas_models_detail {

// The size is checked first because a set may be shorter than the list: index 5 in a set of three
// bits counts as not included.
bool inSet(const bitvector& ids, std::size_t index)
{
    return index < ids.size() && ids.test(index);
}

// Copies the values one by one, the image id among them; callers that need an id of this model
// follow up with assignResourceId.
void copyElementValues(BackgroundElement& target, const BackgroundElement& values)
{
    target.setImageUuid(values.imageUuid());
    target.setName(values.name());
    target.setScale(values.scale());
    target.setPosition(values.position());
    target.setClipRect(values.clipRect());
    target.setExtraByte(values.extraByte());
}

// The image's pixel size times the scale, each side rounded half away from zero.
QSizeF scaledSize(const QSize& pixels, double scale)
{
    // For example, 101 by 50 pixels at scale 0.5 give 50.5 by 25, which becomes 51 by 25.
    return QSizeF(std::round(pixels.width() * scale), std::round(pixels.height() * scale));
}

// The lowest index of the set among count elements; count when none is in it.
std::size_t firstIndexOf(const bitvector& ids, std::size_t count)
{
    for (std::size_t index = 0; index < count; ++index) {
        if (inSet(ids, index))
            return index;
    }
    return count;
}

} // namespace new_project_canvas_models_detail

using namespace new_project_canvas_models_detail;

// --- NewProjectBackgroundElementModel ------------------------------------------------------

NewProjectBackgroundElementModel::NewProjectBackgroundElementModel(BackgroundElementPropertyModel* propertyModel,
                                                                   QObject* parent)
    : BackgroundElementModel(propertyModel, parent)
{
    updateActions();
    retranslate();
}

NewProjectBackgroundElementModel::~NewProjectBackgroundElementModel() = default;

const BackgroundElement* NewProjectBackgroundElementModel::element(Archive::ObjectId id) const
{
    // An id past the end gives null. The elements are held by pointer, so reordering the list
    // moves no element in memory, though it does change ids.
    return id < m_elements.size() ? m_elements[id].get() : nullptr;
}

void NewProjectBackgroundElementModel::loadLayer(ImageLayer& layer, Archive::ObjectId id)
{
    const BackgroundElement* stored = element(id);
    if (!stored)
        return;
    // The image must be loaded before the rectangle is set, since the size is read from the layer.
    layer.loadImage(stored->name(), stored->clipRect().toRect());
    layer.setRect(QRectF(stored->position(), scaledSize(layer.imageSize(), stored->scale())));
}

void NewProjectBackgroundElementModel::createElement(const BackgroundElement& values)
{
    if (m_elements.size() >= MaximumElements) {
        // The project this canvas becomes holds no more.
        refuseWithMessage(
            QCoreApplication::translate("PellixOperations",
                                        "There is insufficient capacity to create these background elements."),
            QCoreApplication::translate("PellixOperations",
                                        "You can only create %1 more background elements in this project.")
                .arg(0));
        return;
    }
    auto created = std::make_unique<BackgroundElement>();
    copyElementValues(*created, values);
    // This has to follow the copy: it looks up the id by the copied name and replaces the id that
    // came with the values.
    assignResourceId(*created);
    m_elements.push_back(std::move(created));
    // The same steps as in listChanged, with the selection set between the rebuild and the action
    // update. The new element is the last: with three present it gets id 3 and becomes the whole
    // selection.
    m_bounds = QRectF();
    rebuildLayers();
    select(Archive::ObjectId(m_elements.size() - 1), ClearSelectionFirst | SelectAdd);
    updateActions();
    emit elementsChanged();
}

bool NewProjectBackgroundElementModel::deleteElements(const bitvector& ids)
{
    const std::size_t count = m_elements.size();
    // A set that is empty, or holds only ids past the end, changes nothing and sends no signal.
    if (firstIndexOf(ids, count) == count)
        return false;
    // Ids are indexes: the survivors close up, and a selected survivor stays selected at
    // its new index.
    std::vector<std::unique_ptr<BackgroundElement>> kept;
    bitvector selection(MaximumElements);
    for (std::size_t index = 0; index < count; ++index) {
        if (inSet(ids, index))
            continue;
        // The size of kept is the index this survivor is about to get. With A, B, C and D,
        // deleting B while D is selected sets bit 2, as A and C are already kept. The old
        // selection must still be in place here, because it is asked by old index.
        if (isSelected(Archive::ObjectId(index)) && kept.size() < MaximumElements)
            selection.set(kept.size());
        kept.push_back(std::move(m_elements[index]));
    }
    m_elements = std::move(kept);
    select(selection, ClearSelectionFirst | SelectAdd);
    listChanged();
    return true;
}

// Replaces the values in place, so id and stacking order stay as they are; an id past the end is
// ignored.
void NewProjectBackgroundElementModel::replaceElement(Archive::ObjectId id, const BackgroundElement& values)
{
    if (id >= m_elements.size())
        return;
    BackgroundElement& target = *m_elements[id];
    copyElementValues(target, values);
    assignResourceId(target);
    listChanged();
}

void NewProjectBackgroundElementModel::clearElements()
{
    m_elements.clear();
    // The selection is dropped along with the elements, as its ids no longer stand for anything.
    clearSelection();
    listChanged();
}

void NewProjectBackgroundElementModel::offsetElements(const bitvector& ids, const QPointF& offset)
{
    for (std::size_t index = 0; index < m_elements.size(); ++index) {
        if (!inSet(ids, index))
            continue;
        BackgroundElement& moved = *m_elements[index];
        moved.setPosition(moved.position() + offset);
        // The drawn image follows without a rebuild of every layer.
        if (ImageLayer* shown = layer(Archive::ObjectId(index)))
            shown->setPosition(moved.position());
    }
    // The cached bounds are out of date after a move. Ids and count are not, so neither
    // listChanged nor elementsChanged is used here.
    m_bounds = QRectF();
}

void NewProjectBackgroundElementModel::raiseElements(const bitvector& ids)
{
    const std::size_t count = m_elements.size();
    // The position counts old indexes, the raised element's own included, hence + 2 to pass one
    // neighbour. With A, B, C, D and B raised, position 3 puts A and C below and gives A, C, B, D.
    // The cap at count covers an element already on top and a set that matches nothing.
    gatherElementsAt(ids, std::min(firstIndexOf(ids, count) + 2, count));
}

void NewProjectBackgroundElementModel::lowerElements(const bitvector& ids)
{
    const std::size_t first = firstIndexOf(ids, m_elements.size());
    // With A, B, C, D and C lowered, position 1 leaves only A below and gives A, C, B, D. An
    // element at the bottom stays at 0, where subtracting one would wrap around.
    gatherElementsAt(ids, first > 0 ? first - 1 : 0);
}

void NewProjectBackgroundElementModel::bringElementsToTop(const bitvector& ids)
{
    // With the position at the end of the list, no unselected element can land above.
    gatherElementsAt(ids, m_elements.size());
}

void NewProjectBackgroundElementModel::sendElementsToBottom(const bitvector& ids)
{
    gatherElementsAt(ids, 0);
}

// Moves the elements of the set together into one block and keeps their order among themselves.
// The others go below when their old index is less than position, else above. With A, B, C, D, the
// set of A and C and position 2, the result is B, A, C, D.
void NewProjectBackgroundElementModel::gatherElementsAt(const bitvector& ids, std::size_t position)
{
    std::vector<std::unique_ptr<BackgroundElement>> below;
    std::vector<std::unique_ptr<BackgroundElement>> taken;
    std::vector<std::unique_ptr<BackgroundElement>> above;
    for (std::size_t index = 0; index < m_elements.size(); ++index) {
        auto& entry = m_elements[index];
        if (inSet(ids, index))
            taken.push_back(std::move(entry));
        else if (index < position)
            below.push_back(std::move(entry));
        else
            above.push_back(std::move(entry));
    }
    // The entries are moved-from, null pointers by now, and have to go before the list is filled
    // again.
    m_elements.clear();
    bitvector selection(MaximumElements);
    for (auto* part : {&below, &taken, &above}) {
        for (auto& entry : *part) {
            // The size before the push is the index the entry will get, so the bit has to be set
            // first.
            if (part == &taken && m_elements.size() < MaximumElements)
                selection.set(m_elements.size());
            m_elements.push_back(std::move(entry));
        }
    }
    select(selection, ClearSelectionFirst | SelectAdd);
    listChanged();
}

QRectF NewProjectBackgroundElementModel::boundingRect() const
{
    // A null rectangle stands for "not worked out yet". When no image contributes, the result is
    // null as well and the next call goes through the files again.
    if (!m_bounds.isNull())
        return m_bounds;
    QRectF united;
    for (const auto& entry : m_elements) {
        // Missing or unreadable files are skipped, so they add nothing to the bounds.
        if (!QFileInfo::exists(entry->name()))
            continue;
        QImageReader reader(entry->name());
        const QRect clip = entry->clipRect().toRect();
        // The clip is set before reading, so the size below is that of the clipped part. A null
        // clip means the whole image.
        if (!clip.isNull())
            reader.setClipRect(clip);
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        // An image of 100 by 50 pixels at scale 2 and position (10, 20) covers 200 by 100 from
        // there. Uniting with the initial null rectangle gives that rectangle unchanged.
        united = united.united(QRectF(entry->position(), scaledSize(image.size(), entry->scale())));
    }
    m_bounds = united;
    return m_bounds;
}

// Returns independent copies in stacking order, with the image ids this model assigned.
std::vector<BackgroundElement> NewProjectBackgroundElementModel::elementValues() const
{
    std::vector<BackgroundElement> values(m_elements.size());
    for (std::size_t index = 0; index < m_elements.size(); ++index)
        copyElementValues(values[index], *m_elements[index]);
    return values;
}

void NewProjectBackgroundElementModel::assignResourceId(BackgroundElement& element)
{
    // Elements with the same name share one id. The entry outlasts a deleted element, so adding
    // the same name again gives the same id.
    auto found = m_resourceIds.find(element.name());
    if (found == m_resourceIds.end())
        found = m_resourceIds.emplace(element.name(), QUuid::createUuid()).first;
    element.setImageUuid(found->second);
}

void NewProjectBackgroundElementModel::listChanged()
{
    // The bounds go first, so a listener to elementsChanged that asks for boundingRect gets those
    // of the new list.
    m_bounds = QRectF();
    rebuildLayers();
    updateActions();
    emit elementsChanged();
}

// --- NewProjectCanvasPropertyModel ---------------------------------------------------------

NewProjectCanvasPropertyModel::NewProjectCanvasPropertyModel(QObject* parent)
    : CanvasPropertyModel(parent), m_lengthStrategy(std::make_shared<ZelvoLengthStrategy>())
{
    m_lengthStrategy->setUnit(value(Units).value<Korvel::LengthUnit>());
}

NewProjectCanvasPropertyModel::~NewProjectCanvasPropertyModel()
{
    // The connections are cut while this object is still whole; QObject's own destructor would do
    // it only after the members of this class are gone.
    disconnect(m_backgroundConnection);
    disconnect(m_sizeConnection);
}

void NewProjectCanvasPropertyModel::setBackgroundModel(NewProjectBackgroundElementModel* model)
{
    // The old connections go first, or a replaced model would still drive the fit action and
    // receive canvas sizes. A null model is allowed and hides the action.
    disconnect(m_backgroundConnection);
    disconnect(m_sizeConnection);
    m_backgroundModel = model;
    if (model) {
        m_backgroundConnection = connect(model, &BackgroundElementModel::elementsChanged, this,
                                         &NewProjectCanvasPropertyModel::updateFitAction);
        // The arrange scene shows the canvas of this model, as the project's follows its layout.
        model->setCanvasSize(value(CanvasSize).toSize());
        // The connection reports later changes only, which is why the current size was passed on
        // just before. With the model as its context it ends when the model is destroyed, so the
        // captured pointer is not used after that.
        m_sizeConnection = connect(this, &AbstractPropertyModel::valueChanged, model,
                                   [this, model](int id, const QVariant&) {
                                       if (id == CanvasSize)
                                           model->setCanvasSize(value(CanvasSize).toSize());
                                   });
    }
    updateFitAction();
}

std::shared_ptr<Korvel::LengthStrategy> NewProjectCanvasPropertyModel::lengthStrategy() const
{
    return m_lengthStrategy;
}

bool NewProjectCanvasPropertyModel::fitToBackground()
{
    // Null without a model, with an empty list, or when no image could be read; nothing is changed
    // then. The rectangle is a copy, as moving the elements drops the cached one.
    const QRectF bounds = m_backgroundModel ? QRectF(m_backgroundModel->boundingRect().toRect()) : QRectF();
    if (bounds.isNull())
        return false;
    // Bounds of 300 by 200 at (-10, 20) move every element by (10, -20), so the images start at
    // the origin and the canvas becomes 300 by 200.
    m_backgroundModel->offsetAllElements(-bounds.topLeft());
    setCanvasSize(QSize(int(std::ceil(bounds.width())), int(std::ceil(bounds.height()))));
    return true;
}

void NewProjectCanvasPropertyModel::updateFitAction()
{
    // Only the number of elements counts here, not whether their files can be read, so
    // fitToBackground can still return false while the action is visible.
    fitToBackgroundAction()->setVisible(m_backgroundModel && m_backgroundModel->elementCount() > 0);
}
