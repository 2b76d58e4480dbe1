#pragma once

#include <memory>
#include <vector>

#include "archive/object_ptr.h"
#include "helpers/configure_canvas/background_element_model.h"

class UndoManager;

namespace Archive {
class ArrayChangeSignal;
class ArrayTransponder;
class ObjectChangeSignal;
class ObjectTransponder;
} // namespace Archive

// The background images of the open project's canvas (layout 0 of array 23), in the order
// of the layout's list. Every change is one undo command on the engine's undo manager, so
// inside a helper it lands on the helper's own stack. The model follows the stored objects
// through transponders: undo, redo and edits made elsewhere reach it, and the arrange scene
// follows the canvas size. Made by the configure-canvas helper. GUI thread only.
class ProjectBackgroundElementModel : public BackgroundElementModel
{
    Q_OBJECT

public:
    ProjectBackgroundElementModel(UndoManager& undoManager, BackgroundElementPropertyModel* propertyModel,
                                  QObject* parent = nullptr);
    ~ProjectBackgroundElementModel() override;

    std::size_t elementCount() const override { return m_elements.size(); }
    Archive::ObjectId elementIdAt(std::size_t index) const override;
    const BackgroundElement* element(Archive::ObjectId id) const override;
    void loadLayer(ImageLayer& layer, Archive::ObjectId id) override;
    void createElement(const BackgroundElement& element) override;
    // True when the command was pushed.
    bool deleteElements(const bitvector& ids) override;
    void replaceElement(Archive::ObjectId id, const BackgroundElement& element) override;
    void clearElements() override;
    void offsetElements(const bitvector& ids, const QPointF& offset) override;
    void raiseElements(const bitvector& ids) override;
    void lowerElements(const bitvector& ids) override;
    void bringElementsToTop(const bitvector& ids) override;
    void sendElementsToBottom(const bitvector& ids) override;

private:
    // The list becomes the elements of the ids; an id without an element is left out. The
    // selection keeps the selected ids that stay listed.
    void setElementIds(const std::vector<uint32_t>& ids);
    void connectTransponders();
    void onBackgroundElementsChanged(const Archive::ArrayChangeSignal& change);
    void onLayoutChanged(const Archive::ObjectChangeSignal& change);
    // The list index of the lowest selected id; the list size when none is listed.
    std::size_t lowestSelectedIndex(const bitvector& ids) const;
    void pushZOrder(const bitvector& ids, int32_t beforeId);

    UndoManager& m_undoManager;
    std::vector<Archive::ConstObjectPtr<BackgroundElement>> m_elements;
    std::unique_ptr<Archive::ArrayTransponder> m_elementsTransponder;
    std::unique_ptr<Archive::ObjectTransponder> m_layoutTransponder;
};
