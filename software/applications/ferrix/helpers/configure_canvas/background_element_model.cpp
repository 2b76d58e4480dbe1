#include "helpers/configure_canvas/background_element_model.h"

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include "appengine/style/zelvo_app_theme.h"
#include "helpers/configure_canvas/arrange_background_element_scene.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "output/background_element.h"
#include "widgets/action_texts.h"

namespace {

QIcon actionIcon(const char* name)
{
    return ZelvoAppTheme::icon(QString::fromLatin1(name), {{QIcon::Normal, QIcon::Off}, {QIcon::Disabled, QIcon::Off}});
}

} // namespace

BackgroundElementModel::BackgroundElementModel(BackgroundElementPropertyModel* propertyModel, QObject* parent)
    : QObject(parent), m_propertyModel(propertyModel), m_addAction(new QAction(this)),
      m_editBackgroundAction(new QAction(this)), m_editAction(new QAction(this)), m_deleteAction(new QAction(this)),
      m_clearAction(new QAction(this)), m_raiseAction(new QAction(this)), m_lowerAction(new QAction(this)),
      m_bringToTopAction(new QAction(this)), m_sendToBottomAction(new QAction(this)),
      m_selection(MaximumElements)
{
    for (QAction* action : {m_deleteAction, m_raiseAction, m_lowerAction, m_bringToTopAction, m_sendToBottomAction})
        action->setEnabled(false);
    connect(m_addAction, &QAction::triggered, this, &BackgroundElementModel::startAdd);
    connect(m_editAction, &QAction::triggered, this, &BackgroundElementModel::startEdit);
    connect(m_deleteAction, &QAction::triggered, this, [this] { deleteElements(m_selection); });
    connect(m_clearAction, &QAction::triggered, this, [this] { clearElements(); });
    connect(m_raiseAction, &QAction::triggered, this, [this] { raiseElements(m_selection); });
    connect(m_lowerAction, &QAction::triggered, this, [this] { lowerElements(m_selection); });
    connect(m_bringToTopAction, &QAction::triggered, this, [this] { bringElementsToTop(m_selection); });
    connect(m_sendToBottomAction, &QAction::triggered, this, [this] { sendElementsToBottom(m_selection); });

    m_arrangeScene = new ArrangeBackgroundElementScene(this, this);
    m_compositor = std::make_shared<LayerCompositor>();
    m_arrangeScene->setCompositor(m_compositor);
}

BackgroundElementModel::~BackgroundElementModel()
{
    // The scene goes first, so that it never paints layers that are being released.
    delete m_arrangeScene;
    m_arrangeScene = nullptr;
    m_layers.clear();
    m_compositor.reset();
}

bool BackgroundElementModel::select(Archive::ObjectId id, int flags)
{
    if (flags & ClearSelectionFirst)
        m_selection.reset();
    const bool known = id < MaximumElements;
    if (known) {
        if (flags & SelectAdd)
            m_selection.set(id);
        else if (flags & SelectRemove)
            m_selection.reset(id);
    }
    showSelectionChange();
    return known;
}

void BackgroundElementModel::select(const bitvector& ids, int flags)
{
    if (flags & ClearSelectionFirst)
        m_selection.reset();
    bitvector given = ids;
    given.resize(MaximumElements);
    if (given.any()) {
        if (flags & SelectAdd)
            m_selection |= given;
        else if (flags & SelectRemove)
            m_selection &= ~given;
    }
    showSelectionChange();
}

bool BackgroundElementModel::isSelected(Archive::ObjectId id) const
{
    return id < MaximumElements && m_selection.test(id);
}

void BackgroundElementModel::clearSelection()
{
    if (m_selection.none())
        return;
    m_selection.reset();
    showSelectionChange();
}

void BackgroundElementModel::showSelectionChange()
{
    // The selection outlines are drawn over the layers.
    m_arrangeScene->invalidate(m_arrangeScene->sceneRect(), QGraphicsScene::AllLayers);
    updateActions();
}

Archive::ObjectId BackgroundElementModel::singleSelectedId() const
{
    if (m_selection.count() != 1)
        return Archive::INVALID_OBJECT;
    return Archive::ObjectId(m_selection.find_first());
}

void BackgroundElementModel::updateActions()
{
    const bool listed = elementCount() > 0;
    const std::size_t selected = m_selection.count();
    for (QAction* action : {m_editBackgroundAction, m_clearAction}) {
        action->setVisible(listed);
        action->setEnabled(listed);
    }
    for (QAction* action : {m_deleteAction, m_bringToTopAction, m_sendToBottomAction})
        action->setEnabled(selected >= 1);
    for (QAction* action : {m_editAction, m_raiseAction, m_lowerAction})
        action->setEnabled(selected == 1);
}

void BackgroundElementModel::retranslate()
{
    setActionTextAndToolTip(m_addAction, tr("Add a background..."), tr("Import background images for the canvas"));
    setActionTextAndToolTip(m_editBackgroundAction, tr("Edit background..."), tr("Configure background images"));
    setActionTextAndToolTip(m_editAction, tr("Edit"), tr("Replace the selected image"));
    setActionTextAndToolTip(m_deleteAction, tr("Delete"), tr("Remove the selected image from background"));
    setActionTextAndToolTip(m_clearAction, tr("Clear background"), tr("Remove background from canvas"));
    setActionTextAndToolTip(m_raiseAction, tr("Raise"), tr("Raise the selected image"));
    setActionTextAndToolTip(m_lowerAction, tr("Lower"), tr("Lower the selected image"));
    setActionTextAndToolTip(m_bringToTopAction, tr("Bring to top"), tr("Bring the selected images to the top"));
    setActionTextAndToolTip(m_sendToBottomAction, tr("Send to bottom"), tr("Send the selected images to the bottom"));
}

void BackgroundElementModel::updateIcons()
{
    const QPalette palette = QGuiApplication::palette();
    m_arrangeScene->setBackgroundBrush(palette.brush(QPalette::Base));
    m_arrangeScene->setOutsideBrush(palette.brush(QPalette::Window));
    m_addAction->setIcon(actionIcon("add"));
    m_editAction->setIcon(actionIcon("edit"));
    m_deleteAction->setIcon(actionIcon("delete"));
    m_raiseAction->setIcon(actionIcon("raise"));
    m_lowerAction->setIcon(actionIcon("lower"));
    m_bringToTopAction->setIcon(actionIcon("send_to_front"));
    m_sendToBottomAction->setIcon(actionIcon("send_to_back"));
}

void BackgroundElementModel::rebuildLayers()
{
    std::map<Archive::ObjectId, std::shared_ptr<ImageLayer>> old;
    old.swap(m_layers);
    std::shared_ptr<ImageLayer> above;
    for (std::size_t index = elementCount(); index-- > 0;) {
        const Archive::ObjectId id = elementIdAt(index);
        std::shared_ptr<ImageLayer> layer;
        if (auto found = old.find(id); found != old.end()) {
            layer = found->second;
            old.erase(found);
        } else {
            layer = m_compositor->createImageLayer();
            // The element's scaled size decides the drawn size, not the image's pixels.
            layer->setFillMode(3);
        }
        loadLayer(*layer, id);
        if (above)
            m_compositor->moveLayer(layer, above);
        else
            m_compositor->raiseLayer(layer);
        m_layers[id] = layer;
        above = layer;
    }
    for (const auto& [id, layer] : old)
        m_compositor->removeLayer(layer);

    // A selected id whose element went would keep Edit and Delete enabled for nothing.
    bool dropped = false;
    for (auto id = m_selection.find_first(); id != bitvector::npos; id = m_selection.find_next(id)) {
        if (!m_layers.count(Archive::ObjectId(id))) {
            m_selection.reset(id);
            dropped = true;
        }
    }
    if (dropped)
        m_arrangeScene->invalidate(m_arrangeScene->sceneRect(), QGraphicsScene::AllLayers);
    updateActions();
}

Archive::ObjectId BackgroundElementModel::elementAt(const QPointF& scenePoint) const
{
    for (std::size_t index = elementCount(); index-- > 0;) {
        const Archive::ObjectId id = elementIdAt(index);
        if (auto found = m_layers.find(id); found != m_layers.end() && found->second->rect().contains(scenePoint))
            return id;
    }
    return Archive::INVALID_OBJECT;
}

QRectF BackgroundElementModel::selectionBoundingRect() const
{
    QRectF united;
    for (const auto& [id, layer] : m_layers) {
        if (isSelected(id))
            united = united.united(layer->rect());
    }
    return united;
}

void BackgroundElementModel::moveSelection(const QPointF& offset, bool commit)
{
    if (commit) {
        offsetElements(m_selection, offset);
        return;
    }
    for (const auto& [id, layer] : m_layers) {
        if (!isSelected(id))
            continue;
        if (const BackgroundElement* stored = element(id))
            layer->setPosition(stored->position() + offset);
    }
}

void BackgroundElementModel::resetLayerPositions()
{
    moveSelection(QPointF(0, 0), false);
}

void BackgroundElementModel::offsetAllElements(const QPointF& offset)
{
    const std::size_t count = elementCount();
    bitvector all(count);
    for (std::size_t index = 0; index < count; ++index) {
        const Archive::ObjectId id = elementIdAt(index);
        if (id >= all.size())
            all.resize(std::size_t(id) + 1);
        all.set(id);
    }
    offsetElements(all, offset);
    rebuildLayers();
    emit elementsChanged();
}

void BackgroundElementModel::setCanvasSize(const QSize& size)
{
    m_arrangeScene->setCanvasSize(size);
}

ImageLayer* BackgroundElementModel::layer(Archive::ObjectId id) const
{
    const auto found = m_layers.find(id);
    return found == m_layers.end() ? nullptr : found->second.get();
}

void BackgroundElementModel::startAdd()
{
    if (m_editPending)
        return;
    m_editElementId = -1;
    m_editPending = true;
    m_propertyModel->clear();
    emit editStarted();
}

void BackgroundElementModel::startEdit()
{
    if (m_editPending)
        return;
    const Archive::ObjectId id = singleSelectedId();
    const BackgroundElement* stored = id == Archive::INVALID_OBJECT ? nullptr : element(id);
    if (!stored)
        return;
    m_editElementId = int32_t(id);
    m_editPending = true;
    m_propertyModel->loadElement(*stored);
    emit editStarted();
}

void BackgroundElementModel::commitEdit()
{
    if (!m_editPending)
        return;
    const BackgroundElement values = m_propertyModel->toElement();
    if (m_editElementId == -1)
        createElement(values);
    else
        replaceElement(Archive::ObjectId(m_editElementId), values);
    m_propertyModel->setValue(0, QString());
    m_editPending = false;
}
