#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "helpers/configure_canvas/background_element_model.h"
#include "property_models/canvas_property_model.h"

class ZelvoLengthStrategy;

// The background images of a canvas that does not exist yet: the new-project helper lets
// the user lay images on the canvas before there is a project, so this model keeps them in
// a plain owned list and never touches a project database nor pushes an undo command.
//
// An element's id, as the base class and the image pages see it, is its index in the list;
// index 0 is drawn at the bottom. Elements that show the same file share one resource id
// (made the first time the path is met), which the helper carries into the new project.
// The list holds at most MaximumElements images, as the project's array does: a further
// image is refused with the capacity message. GUI thread only.
//
// Use: build it with the helper's BackgroundElementPropertyModel, hand it to the canvas
// pages (CanvasPropertiesHelperPage, CanvasBackgroundsHelperPage) and to
// NewProjectCanvasPropertyModel::setBackgroundModel; on accept read elementValues().
class NewProjectBackgroundElementModel : public BackgroundElementModel
{
    Q_OBJECT

public:
    NewProjectBackgroundElementModel(BackgroundElementPropertyModel* propertyModel, QObject* parent = nullptr);
    ~NewProjectBackgroundElementModel() override;

    std::size_t elementCount() const override { return m_elements.size(); }
    Archive::ObjectId elementIdAt(std::size_t index) const override { return Archive::ObjectId(index); }
    const BackgroundElement* element(Archive::ObjectId id) const override;
    void loadLayer(ImageLayer& layer, Archive::ObjectId id) override;
    void createElement(const BackgroundElement& element) override;
    // True when an element was removed.
    bool deleteElements(const bitvector& ids) override;
    void replaceElement(Archive::ObjectId id, const BackgroundElement& element) override;
    void clearElements() override;
    // Moves the elements (and their layers) without announcing a change.
    void offsetElements(const bitvector& ids, const QPointF& offset) override;
    void raiseElements(const bitvector& ids) override;
    void lowerElements(const bitvector& ids) override;
    void bringElementsToTop(const bitvector& ids) override;
    void sendElementsToBottom(const bitvector& ids) override;

    // Moves the elements of the set, in their order, into one run starting where the
    // unselected elements below the position end; the others keep their order and their
    // side of the position. The moved elements become the selection.
    void gatherElementsAt(const bitvector& ids, std::size_t position);
    // The union of the elements' scaled, clipped images in canvas millimetres; elements
    // whose file cannot be read add nothing. Null when none adds anything.
    QRectF boundingRect() const;
    // Copies of every element, bottom first.
    std::vector<BackgroundElement> elementValues() const;

private:
    void assignResourceId(BackgroundElement& element);
    // After any change of the list: layers, actions and the announcement.
    void listChanged();

    std::vector<std::unique_ptr<BackgroundElement>> m_elements;
    std::map<QString, QUuid> m_resourceIds;
    mutable QRectF m_bounds;
};

// The canvas settings of a project that does not exist yet: unit, size and grid are kept in
// the model (the base's values), and the unit drives a length strategy of the model's own,
// so the length fields of the canvas pages follow it with no project open. Fit to
// background moves the images of the background model so that their union starts at the
// canvas origin and sizes the canvas to it. The action is shown while the background model
// lists an image, and the background model's arrange scene follows the canvas size.
//
// Use: the new-project helper builds it, then calls setBackgroundModel once its
// NewProjectBackgroundElementModel exists, and on accept copies value(Units),
// value(CanvasSize), value(ShowGrid), value(GridSpacing) ... into the project initialiser.
class NewProjectCanvasPropertyModel : public CanvasPropertyModel
{
    Q_OBJECT

public:
    explicit NewProjectCanvasPropertyModel(QObject* parent = nullptr);
    ~NewProjectCanvasPropertyModel() override;

    // Not owned; null detaches.
    void setBackgroundModel(NewProjectBackgroundElementModel* model);
    NewProjectBackgroundElementModel* backgroundModel() const { return m_backgroundModel; }

    std::shared_ptr<Korvel::LengthStrategy> lengthStrategy() const override;
    // False when there is nothing to fit to.
    bool fitToBackground() override;

private:
    void updateFitAction();

    NewProjectBackgroundElementModel* m_backgroundModel = nullptr;
    QMetaObject::Connection m_backgroundConnection;
    QMetaObject::Connection m_sizeConnection;
    std::shared_ptr<ZelvoLengthStrategy> m_lengthStrategy;
};
