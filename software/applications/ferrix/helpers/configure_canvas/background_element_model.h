#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSize>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

class ArrangeBackgroundElementScene;
class BackgroundElement;
class BackgroundElementPropertyModel;
class ImageLayer;
class LayerCompositor;
class QAction;

// The non-visual core of background image editing: the selection among a canvas's
// background images, one image layer per image (drawn by the arrange scene), the nine
// actions of the helper pages and the state of an image being added or edited. The list
// of images and every change to it belong to a subclass: the project's canvas for the
// configure-canvas helper, a plain list for the new-project helper. The arrange scene,
// the image pages and those helpers use the operations below; GUI thread only.
//
// The element order is the subclass's: index 0 is drawn at the bottom, the last index on
// top. After rebuildLayers there is exactly one layer per listed id, in that order.
class BackgroundElementModel : public QObject
{
    Q_OBJECT

public:
    // Array 51 holds at most this many elements, so element ids run from 0 to 299.
    static constexpr std::size_t MaximumElements = 300;

    enum SelectFlag
    {
        SelectAdd = 1,
        SelectRemove = 2,
        ClearSelectionFirst = 4,
    };

    // The property model holds the image being added or edited; it outlives the model.
    BackgroundElementModel(BackgroundElementPropertyModel* propertyModel, QObject* parent = nullptr);
    ~BackgroundElementModel() override;

    // --- The list, for subclasses ---------------------------------------------------------
    virtual std::size_t elementCount() const = 0;
    virtual Archive::ObjectId elementIdAt(std::size_t index) const = 0;
    // Null when the id is not listed.
    virtual const BackgroundElement* element(Archive::ObjectId id) const = 0;
    // Gives the layer the element's image and clip rectangle and sets its rectangle to the
    // element's position and scaled size.
    virtual void loadLayer(ImageLayer& layer, Archive::ObjectId id) = 0;
    virtual void createElement(const BackgroundElement& element) = 0;
    virtual bool deleteElements(const bitvector& ids) = 0;
    virtual void replaceElement(Archive::ObjectId id, const BackgroundElement& element) = 0;
    virtual void clearElements() = 0;
    virtual void offsetElements(const bitvector& ids, const QPointF& offset) = 0;
    // One step up or down in the order, or to its top or bottom.
    virtual void raiseElements(const bitvector& ids) = 0;
    virtual void lowerElements(const bitvector& ids) = 0;
    virtual void bringElementsToTop(const bitvector& ids) = 0;
    virtual void sendElementsToBottom(const bitvector& ids) = 0;

    // --- Selection ----------------------------------------------------------------------------
    // Flags: SelectAdd sets the id's bit, or else SelectRemove clears it; with
    // ClearSelectionFirst every bit is cleared before. An id beyond the 300 that array 51
    // can hold (-1 among them) names no element: its bit is never written and the answer
    // is false; the clearing still happens. No signal is emitted.
    bool select(Archive::ObjectId id, int flags);
    // The same for a set; bits beyond id 299 are ignored.
    void select(const bitvector& ids, int flags);
    bool isSelected(Archive::ObjectId id) const;
    void clearSelection();
    const bitvector& selection() const { return m_selection; }
    std::size_t selectedCount() const { return m_selection.count(); }

    // --- Layers and the arrange scene ---------------------------------------------------------
    // Brings the layers and the compositor in line with the list, reusing the layers of
    // elements that stay; ids no longer listed leave the selection.
    void rebuildLayers();
    // The topmost element whose layer contains the point; -1 when none.
    Archive::ObjectId elementAt(const QPointF& scenePoint) const;
    QRectF selectionBoundingRect() const;
    // commit false: the selected layers are shown moved by the offset, nothing is stored;
    // commit true: offsetElements for the selection.
    void moveSelection(const QPointF& offset, bool commit);
    // Every selected layer back at its element's position.
    void resetLayerPositions();
    void offsetAllElements(const QPointF& offset);
    void setCanvasSize(const QSize& size);
    // Null for an id without a layer.
    ImageLayer* layer(Archive::ObjectId id) const;

    // --- Editing one image --------------------------------------------------------------------
    // Stores the image being edited, created or replaced; nothing unless an edit is pending.
    void commitEdit();
    bool isEditPending() const { return m_editPending; }
    // The owning helper ends an edit that it abandons (on going back before the image pages).
    void setEditPending(bool pending) { m_editPending = pending; }
    // -1 while a new image is being added.
    int32_t editElementId() const { return m_editElementId; }

    void updateActions();
    void retranslate();
    // After construction and whenever the palette or style changes.
    void updateIcons();

    ArrangeBackgroundElementScene* arrangeScene() const { return m_arrangeScene; }
    const std::shared_ptr<LayerCompositor>& compositor() const { return m_compositor; }
    BackgroundElementPropertyModel* propertyModel() const { return m_propertyModel; }

    QAction* addAction() const { return m_addAction; }
    QAction* editBackgroundAction() const { return m_editBackgroundAction; }
    QAction* editAction() const { return m_editAction; }
    QAction* deleteAction() const { return m_deleteAction; }
    QAction* clearAction() const { return m_clearAction; }
    QAction* raiseAction() const { return m_raiseAction; }
    QAction* lowerAction() const { return m_lowerAction; }
    QAction* bringToTopAction() const { return m_bringToTopAction; }
    QAction* sendToBottomAction() const { return m_sendToBottomAction; }

signals:
    // An image edit began: the helper shows the image pages.
    void editStarted();
    // The list or an element changed.
    void elementsChanged();

private:
    void startAdd();
    void startEdit();
    void showSelectionChange();
    // The id of the single selected element; -1 unless exactly one is selected.
    Archive::ObjectId singleSelectedId() const;

    BackgroundElementPropertyModel* m_propertyModel;
    ArrangeBackgroundElementScene* m_arrangeScene = nullptr;
    QAction* m_addAction;
    QAction* m_editBackgroundAction;
    QAction* m_editAction;
    QAction* m_deleteAction;
    QAction* m_clearAction;
    QAction* m_raiseAction;
    QAction* m_lowerAction;
    QAction* m_bringToTopAction;
    QAction* m_sendToBottomAction;
    bitvector m_selection;
    int32_t m_editElementId = -1;
    bool m_editPending = false;
    std::shared_ptr<LayerCompositor> m_compositor;
    std::map<Archive::ObjectId, std::shared_ptr<ImageLayer>> m_layers;
};
