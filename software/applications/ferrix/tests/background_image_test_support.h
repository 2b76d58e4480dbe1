#pragma once

// A background element model over array 51 of a scratch project, with the image files a
// test writes through Qt, for the tests of background image editing.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "helpers/configure_canvas/background_element_model.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "output/background_element.h"
#include "local_canvas_model.h"
#include "scratch_project_database.h"

namespace background_image_test {

// The canvas where no project exists: the unit is all the image models read of it.
using canvas_test::LocalCanvasModel;

// The list is an order of ids kept here; the elements live in array 51 of the current
// (scratch) project. Every change is one edit context, as a command would make it; the
// offsets are recorded so that a test sees how many position edits a gesture made.
class ScratchBackgroundModel : public BackgroundElementModel
{
public:
    using BackgroundElementModel::BackgroundElementModel;

    std::vector<Archive::ObjectId> order;
    std::vector<std::pair<std::vector<Archive::ObjectId>, QPointF>> offsets;

    std::size_t elementCount() const override { return order.size(); }
    Archive::ObjectId elementIdAt(std::size_t index) const override { return order.at(index); }
    const BackgroundElement* element(Archive::ObjectId id) const override
    {
        if (std::find(order.begin(), order.end(), id) == order.end())
            return nullptr;
        auto& held = m_held[id];
        held = Archive::get<BackgroundElement>(id);
        return held.get();
    }
    void loadLayer(ImageLayer& layer, Archive::ObjectId id) override
    {
        const BackgroundElement* stored = element(id);
        layer.loadImage(stored->name(), stored->clipRect().toRect());
        const QSizeF pixels = layer.imageSize().isValid() ? QSizeF(layer.imageSize()) : QSizeF(0, 0);
        layer.setRect(QRectF(stored->position(), pixels * stored->scale()));
    }
    void createElement(const BackgroundElement& values) override
    {
        Archive::EditContext context;
        auto created = Archive::create<BackgroundElement>();
        copyValues(*created, values);
        const Archive::ObjectId id = created->objectId();
        context.commit();
        order.push_back(id);
        changed();
    }
    bool deleteElements(const bitvector& ids) override
    {
        Archive::EditContext context;
        std::vector<Archive::ObjectId> kept;
        for (Archive::ObjectId id : order) {
            if (id < ids.size() && ids.test(id))
                Archive::remove(BackgroundElement::ARRAY_ID, Archive::get<BackgroundElement>(id));
            else
                kept.push_back(id);
        }
        context.commit();
        const bool removed = kept.size() != order.size();
        order = kept;
        changed();
        return removed;
    }
    void replaceElement(Archive::ObjectId id, const BackgroundElement& values) override
    {
        Archive::EditContext context;
        copyValues(*Archive::edit<BackgroundElement>(id), values);
        context.commit();
        changed();
    }
    void clearElements() override
    {
        bitvector all(MaximumElements);
        all.set();
        deleteElements(all);
    }
    void offsetElements(const bitvector& ids, const QPointF& offset) override
    {
        std::vector<Archive::ObjectId> moved;
        Archive::EditContext context;
        for (Archive::ObjectId id : order) {
            if (id < ids.size() && ids.test(id)) {
                auto element = Archive::edit<BackgroundElement>(id);
                element->setPosition(element->position() + offset);
                moved.push_back(id);
            }
        }
        context.commit();
        offsets.emplace_back(moved, offset);
        changed();
    }
    void raiseElements(const bitvector& ids) override { step(ids, +1); }
    void lowerElements(const bitvector& ids) override { step(ids, -1); }
    void bringElementsToTop(const bitvector& ids) override { gather(ids, true); }
    void sendElementsToBottom(const bitvector& ids) override { gather(ids, false); }

    // An element as the image pages would commit it.
    Archive::ObjectId add(const QString& file, const QPointF& position, double scale = 1.0,
                          const QRectF& clip = QRectF())
    {
        createElement(BackgroundElement(QUuid(), file, scale, position, clip, 0));
        return order.back();
    }
    QPointF positionOf(Archive::ObjectId id) const { return element(id)->position(); }

private:
    static void copyValues(BackgroundElement& to, const BackgroundElement& from)
    {
        to.setImageUuid(from.imageUuid());
        to.setName(from.name());
        to.setScale(from.scale());
        to.setPosition(from.position());
        to.setClipRect(from.clipRect());
        to.setExtraByte(from.extraByte());
    }
    void changed()
    {
        rebuildLayers();
        emit elementsChanged();
    }
    void step(const bitvector& ids, int direction)
    {
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::size_t j = i + direction;
            if (order[i] < ids.size() && ids.test(order[i]) && j < order.size()) {
                std::swap(order[i], order[j]);
                break;
            }
        }
        changed();
    }
    void gather(const bitvector& ids, bool top)
    {
        std::stable_partition(order.begin(), order.end(), [&](Archive::ObjectId id) {
            const bool selected = id < ids.size() && ids.test(id);
            return top ? !selected : selected;
        });
        changed();
    }

    mutable std::map<Archive::ObjectId, Archive::ConstObjectPtr<BackgroundElement>> m_held;
};

// Image files written through Qt into a folder of the test's own.
class ImageFiles
{
public:
    // A picture of the size: a colour with a darker frame and a cross, so that a crop and
    // a scale show in a picture.
    QString write(const QString& name, const QSize& size, const QColor& colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.setPen(QPen(colour.darker(200), 6));
        painter.drawRect(QRect(QPoint(0, 0), size).adjusted(3, 3, -3, -3));
        painter.drawLine(QPoint(0, 0), QPoint(size.width(), size.height()));
        painter.drawLine(QPoint(size.width(), 0), QPoint(0, size.height()));
        painter.end();
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }

private:
    QTemporaryDir m_folder;
};

} // namespace background_image_test
