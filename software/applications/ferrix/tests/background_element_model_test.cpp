// The image being edited (its property model), the model of a canvas's background images
// (selection, layers, actions, the edit of one image) and the arrange scene driven with the
// mouse through a real view.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "background_image_test_support.h"
#include "helpers/configure_canvas/arrange_background_element_scene.h"
#include "kit_test_support.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "review_pictures.h"

namespace background_element_model_test {
namespace {

using namespace background_image_test;
using Property = BackgroundElementPropertyModel::Property;
using Model = BackgroundElementModel;

// Takes the first argument of each recorded signal as a property id. Order and repeats are kept,
// so comparing lists checks which properties were announced, in what order and how often.
QList<int> announcedIds(const QSignalSpy& spy)
{
    QList<int> ids;
    for (const QList<QVariant>& arguments : spy)
        ids.append(arguments[0].toInt());
    return ids;
}

class PropertyModelTest : public ::testing::Test
{
protected:
    // The members depend on each other from top to bottom: the image is written through files, the
    // model keeps the address of canvas, and reset is asked from the model. Another order would
    // use an object before it is constructed.
    ImageFiles files;
    QString large = files.write(QStringLiteral("plan.png"), QSize(1000, 800), QColor(200, 220, 255));
    LocalCanvasModel canvas;
    BackgroundElementPropertyModel model{&canvas};
    QAction* reset = model.action(BackgroundElementPropertyModel::ResetClipRectAction);
};

TEST_F(PropertyModelTest, ANewFileStartsOverWithTheWholeImageAndTheUnitsDefaultScale)
{
    // Without a unit the real length starts at 10, with each of the three units at 1. The pixel
    // length starts at 1 in all four rows.
    const struct
    {
        Korvel::LengthUnit unit;
        double realLength;
    } rows[] = {{Korvel::LengthUnit::None, 10.0}, {Korvel::LengthUnit::Millimeters, 1.0},
                {Korvel::LengthUnit::Meters, 1.0}, {Korvel::LengthUnit::Feet, 1.0}};
    for (const auto& row : rows) {
        canvas.setUnits(row.unit);
        // The model is shared by the rows. Without clear() the second row would choose a file of
        // the same path and size again, which answers false. The line and the crop set next are
        // leftovers that the new file has to discard.
        model.clear();
        model.setValue(Property::ScaleLine, QLineF(1, 1, 50, 1));
        model.setValue(Property::ClipRect, QRect(10, 10, 20, 20));
        // Created after the two leftovers are set, so that only the file's own announcements are
        // recorded.
        QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
        EXPECT_TRUE(model.setValue(Property::FilePath, large));
        EXPECT_FALSE(model.setValue(Property::FilePath, large)) << "the same file again";
        // Picked again, the file is announced again for the views to read it anew.
        EXPECT_EQ(announcedIds(values), model.propertyIds() + QList<int>{Property::FilePath});
        EXPECT_EQ(model.value(Property::ImageSize).toSize(), QSize(1000, 800));
        EXPECT_TRUE(model.value(Property::ScaleLine).toLineF().isNull());
        EXPECT_EQ(model.value(Property::PixelLength).toDouble(), 1.0);
        EXPECT_EQ(model.value(Property::RealLength).toDouble(), row.realLength);
        EXPECT_EQ(model.value(Property::ClipRect).toRect(), QRect(0, 0, 1000, 800));
        EXPECT_FALSE(reset->isEnabled()) << "the crop is the whole image";
    }
    // The list is in ascending order, and the comparisons with propertyIds() rely on the same
    // order of announcement.
    EXPECT_EQ(model.propertyIds(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(reset->text(), QStringLiteral("Reset to image size"));
    // An id without an action gives null, so a caller has to check the result.
    EXPECT_EQ(model.action(1), nullptr);
}

// The same path picked again after the file changed on disk: a picture of another size
// starts over as a new file; one of the same size keeps the scale and crop set on it.
TEST_F(PropertyModelTest, AFilePickedAgainIsReadAnew)
{
    EXPECT_TRUE(model.setValue(Property::FilePath, large));
    model.setValue(Property::ScaleLine, QLineF(1, 1, 50, 1));
    model.setValue(Property::ClipRect, QRect(10, 10, 20, 20));

    // Overwrites the file behind the path already set. Only the colour differs, so the size
    // comparison finds nothing new: the answer is false and just the path is announced.
    files.write(QStringLiteral("plan.png"), QSize(1000, 800), QColor(10, 20, 30));
    QSignalSpy same(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_FALSE(model.setValue(Property::FilePath, large));
    EXPECT_EQ(announcedIds(same), QList<int>{Property::FilePath});
    EXPECT_EQ(model.value(Property::ClipRect).toRect(), QRect(10, 10, 20, 20)) << "the crop stays";
    EXPECT_EQ(model.value(Property::ScaleLine).toLineF(), QLineF(1, 1, 50, 1));

    // Now the size differs as well, and the same path counts as a new file: the answer is true,
    // all properties are announced, the crop becomes the full 600 x 400 and the scale line is
    // gone.
    files.write(QStringLiteral("plan.png"), QSize(600, 400), QColor(10, 20, 30));
    QSignalSpy resized(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_TRUE(model.setValue(Property::FilePath, large));
    EXPECT_EQ(announcedIds(resized), model.propertyIds());
    EXPECT_EQ(model.value(Property::ImageSize).toSize(), QSize(600, 400));
    EXPECT_EQ(model.value(Property::ClipRect).toRect(), QRect(0, 0, 600, 400));
    EXPECT_TRUE(model.value(Property::ScaleLine).toLineF().isNull());
}

TEST_F(PropertyModelTest, AStoredElementKeepsItsScalePlaceAndCrop)
{
    // An element stores only its scale, so the two lengths are derived from it: a whole real
    // length is chosen, and the pixel length is that divided by the scale. For 2.5 this gives 3
    // and 3 / 2.5 = 1.2, for 0.25 it gives 1 and 1 / 0.25 = 4.
    const struct
    {
        double scale;
        double realLength;
        double pixelLength;
    } rows[] = {{0.25, 1, 4}, {2.5, 3, 1.2}, {1.0, 1, 1}, {40.0, 40, 1}};
    for (const auto& row : rows) {
        const BackgroundElement stored(QUuid::createUuid(), large, row.scale, QPointF(120.5, -30),
                                       QRectF(10, 20, 300, 400), 7);
        // The model is not cleared between rows: loadElement() replaces what the previous row left
        // and announces each property once.
        QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
        model.loadElement(stored);
        EXPECT_EQ(announcedIds(values), model.propertyIds());
        EXPECT_EQ(model.value(Property::RealLength).toDouble(), row.realLength) << row.scale;
        EXPECT_DOUBLE_EQ(model.value(Property::PixelLength).toDouble(), row.pixelLength) << row.scale;
        EXPECT_EQ(model.value(Property::ImageSize).toSize(), QSize(1000, 800));
        EXPECT_EQ(model.value(Property::ClipRect).toRect(), QRect(10, 20, 300, 400));
        // The crop of 300 x 400 is smaller than the 1000 x 800 image, so there is something to
        // reset.
        EXPECT_TRUE(reset->isEnabled());

        const BackgroundElement built = model.toElement();
        // The scale is computed back from the two lengths, as in 3 / 1.2, so it is compared with a
        // tolerance for rounding.
        EXPECT_DOUBLE_EQ(built.scale(), row.scale);
        EXPECT_EQ(built.position(), QPointF(120.5, -30));
        EXPECT_EQ(built.clipRect(), QRectF(10, 20, 300, 400));
        EXPECT_EQ(built.name(), large);
        EXPECT_TRUE(built.imageUuid().isNull()) << "the image is imported at the commit";
        EXPECT_EQ(built.extraByte(), 0);
    }
}

TEST_F(PropertyModelTest, ClipEditsStayInsideTheImage)
{
    model.setValue(Property::FilePath, large);
    // The rows build on each other, each starting from the crop the row before it left. Left 5000
    // is held at 999, the last column, which leaves a width of 1; moving left back to 0 does not
    // bring the old width back. A rectangle with negative sides is turned round first, so (900,
    // 700, -400, -300) becomes (500, 400, 400, 300). The last two rows write to properties that
    // take no value, and the crop stays as it was.
    const struct
    {
        int property;
        QVariant value;
        QRect expected;
    } rows[] = {
        {Property::ClipLeft, 5000, QRect(999, 0, 1, 800)},
        {Property::ClipLeft, -20, QRect(0, 0, 1, 800)},
        {Property::ClipWidth, 0, QRect(0, 0, 1, 800)},
        {Property::ClipWidth, 5000, QRect(0, 0, 1000, 800)},
        {Property::ClipTop, 100, QRect(0, 100, 1000, 700)},
        {Property::ClipHeight, 1, QRect(0, 100, 1000, 1)},
        {Property::ClipHeight, 900, QRect(0, 100, 1000, 800)},
        {Property::ClipRect, QRect(900, 700, -400, -300), QRect(500, 400, 400, 300)},
        {Property::ClipRect, QRect(-50, -50, 2000, 2000), QRect(0, 0, 1000, 800)},
        {Property::ClipLeft, 200, QRect(200, 0, 800, 800)},
        {Property::ImageSize, QSize(1, 1), QRect(200, 0, 800, 800)},
        {Property::NoProperty, 5, QRect(200, 0, 800, 800)},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(model.setValue(row.property, row.value)) << "only a new file answers true";
        EXPECT_EQ(model.value(Property::ClipRect).toRect(), row.expected) << row.property << " " << row.value.toString().toStdString();
    }
    EXPECT_EQ(model.value(Property::ImageSize).toSize(), QSize(1000, 800)) << "read-only";
    EXPECT_FALSE(model.value(Property::NoProperty).isValid());

    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    // Moving the left side from 200 to 300 also cuts the width from 800 to 700, so one more id is
    // announced than for the change of the width alone below.
    model.setValue(Property::ClipLeft, 300);
    EXPECT_EQ(announcedIds(values), (QList<int>{9, 11, 8}));
    values.clear();
    model.setValue(Property::ClipWidth, 100);
    EXPECT_EQ(announcedIds(values), (QList<int>{11, 8}));

    // Triggering a disabled action does nothing, so the reset is worth trying only when this
    // holds.
    ASSERT_TRUE(reset->isEnabled());
    reset->trigger();
    EXPECT_EQ(model.value(Property::ClipRect).toRect(), QRect(0, 0, 1000, 800));
    EXPECT_FALSE(reset->isEnabled());
}

TEST_F(PropertyModelTest, TheDrawnLineAndTheTypedPixelLengthReplaceEachOther)
{
    model.setValue(Property::FilePath, large);
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    // The length of the line becomes the pixel length: sides of 30 and 40 give 50.
    model.setValue(Property::ScaleLine, QLineF(0, 0, 30, 40));
    EXPECT_EQ(announcedIds(values), (QList<int>{3, 4, 2, 5}));
    EXPECT_EQ(model.value(Property::PixelLength).toDouble(), 50.0);
    values.clear();
    // Only the end moves, so id 3, announced when the whole line was set, is missing here. The
    // line now runs from (0, 0) to (0, 100) and is 100 pixels long.
    model.setValue(Property::ScaleLineEnd, QPointF(0, 100));
    EXPECT_EQ(announcedIds(values), (QList<int>{4, 2, 5}));
    EXPECT_EQ(model.value(Property::ScaleLine).toLineF(), QLineF(0, 0, 0, 100));
    values.clear();
    model.setValue(Property::ScaleLine, QLineF(0, 0, 0, 100));
    EXPECT_TRUE(values.isEmpty()) << "the same line";

    // The scale is the real length divided by the pixel length, 2500 / 100 = 25. After the typed
    // 125 below it is 2500 / 125 = 20, with the real length unchanged.
    model.setValue(Property::RealLength, 2500.0);
    EXPECT_DOUBLE_EQ(model.scale(), 25.0) << "millimetres per pixel";
    values.clear();
    model.setValue(Property::PixelLength, 125.0);
    EXPECT_EQ(announcedIds(values), (QList<int>{3, 4, 2, 5})) << "a typed length discards the line";
    EXPECT_TRUE(model.value(Property::ScaleLine).toLineF().isNull());
    EXPECT_DOUBLE_EQ(model.toElement().scale(), 20.0);

    // After a commit the model holds no file and a crop of that no-size.
    model.setValue(Property::FilePath, QString());
    EXPECT_FALSE(model.value(Property::ImageSize).toSize().isValid());
    EXPECT_FALSE(reset->isEnabled());
}

// --- The element model ------------------------------------------------------------------------

class ElementModelTest : public ::testing::Test
{
protected:
    // Declared first and so destroyed last, after the models below. Likewise the canvas outlives
    // the property model that points to it, and the property model outlives the element model.
    ScratchProjectDatabase database;
    ImageFiles files;
    QString red = files.write(QStringLiteral("red.png"), QSize(200, 100), QColor(230, 90, 80));
    QString green = files.write(QStringLiteral("green.jpg"), QSize(200, 100), QColor(90, 200, 100));
    QString blue = files.write(QStringLiteral("blue.png"), QSize(120, 160), QColor(80, 120, 230));
    LocalCanvasModel canvas;
    BackgroundElementPropertyModel properties{&canvas};
    ScratchBackgroundModel model{&properties};

    // The tests read the texts and states of the actions before they change anything, so both are
    // brought up to date here.
    void SetUp() override
    {
        model.retranslate();
        model.updateActions();
    }

    // Builds a set with one bit per id. The ids must be smaller than the size, which by default is
    // the largest number of elements the model takes.
    bitvector ids(std::initializer_list<Archive::ObjectId> list, std::size_t size = Model::MaximumElements)
    {
        bitvector set(size);
        for (Archive::ObjectId id : list)
            set.set(id);
        return set;
    }
    // The compositor's layers, bottom first, as element ids.
    std::vector<Archive::ObjectId> drawnOrder() const
    {
        std::vector<Archive::ObjectId> drawn;
        // Layers are matched with elements by address, so the result follows the compositor's own
        // sequence and not model.order. Comparing it with an expected list shows whether a change
        // of order has reached the drawing.
        for (const auto& layer : model.compositor()->layers()) {
            for (Archive::ObjectId id : model.order) {
                if (model.layer(id) == layer.get())
                    drawn.push_back(id);
            }
        }
        return drawn;
    }
    // An action that is hidden counts as unavailable even if it is enabled. The states come in the
    // order of the list below, which the column heads in the test repeat.
    std::vector<bool> enabled() const
    {
        std::vector<bool> states;
        for (QAction* action : {model.editBackgroundAction(), model.editAction(), model.deleteAction(),
                                model.clearAction(), model.raiseAction(), model.lowerAction(),
                                model.bringToTopAction(), model.sendToBottomAction()})
            states.push_back(action->isEnabled() && action->isVisible());
        return states;
    }
};

TEST_F(ElementModelTest, TheActionsFollowTheListAndTheSelection)
{
    EXPECT_FALSE(model.clearAction()->isVisible());
    EXPECT_FALSE(model.editBackgroundAction()->isVisible());
    EXPECT_TRUE(model.addAction()->isEnabled());
    //                        editBg edit   delete clear  raise  lower  top    bottom
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false, false, false, false, false}));

    const auto a = model.add(red, {0, 0});
    const auto b = model.add(green, {100, 50});
    // With images but no selection, only the actions on the whole background are available:
    // editing it and clearing it.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, true, false, false, false, false}));
    // With two images selected, editing, raising and lowering are off because they work on a
    // single image, while deleting and moving to the top or bottom take several.
    model.select(ids({a, b}), Model::SelectAdd);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, true, true, false, false, true, true}));
    model.select(b, Model::SelectRemove);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true, true, true, true}));

    // The order runs from bottom to top, so raising a above b turns {a, b} into {b, a}.
    model.raiseAction()->trigger();
    EXPECT_EQ(model.order, (std::vector<Archive::ObjectId>{b, a}));
    model.deleteAction()->trigger();
    EXPECT_EQ(model.order, (std::vector<Archive::ObjectId>{b}));
    EXPECT_FALSE(model.isSelected(a)) << "a deleted image leaves the selection";
    // Deleting the selected image leaves b in the list with nothing selected, so the states are
    // those from before the selection.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, true, false, false, false, false}));
    model.clearAction()->trigger();
    EXPECT_TRUE(model.order.empty());
    EXPECT_FALSE(model.clearAction()->isVisible());

    EXPECT_EQ(model.addAction()->text(), QStringLiteral("Add a background..."));
    EXPECT_EQ(model.sendToBottomAction()->text(), QStringLiteral("Send to bottom"));
}

TEST_F(ElementModelTest, SelectionFlagsAndTheBoundsOfTheBitVector)
{
    // The flags are bits: 1 adds, 2 removes and 4 clears the selection first, so 5 leaves just the
    // given ids. A row with single set passes id to the one-element call, the others pass set as a
    // bit vector.
    const struct
    {
        std::vector<Archive::ObjectId> before;
        bool single;
        Archive::ObjectId id;
        std::vector<Archive::ObjectId> set;
        int flags;
        std::vector<Archive::ObjectId> after;
        bool answer;
    } rows[] = {
        {{1}, true, 4, {}, 1, {1, 4}, true},
        {{1, 4}, true, 4, {}, 2, {1}, true},
        {{1, 4}, true, 7, {}, 5, {7}, true},
        {{1, 4}, false, 0, {}, 2, {1, 4}, true},
        {{1, 4}, false, 0, {}, 5, {}, true},
        {{1}, false, 0, {2, 299}, 1, {1, 2, 299}, true},
        {{1, 2, 3}, false, 0, {2, 3}, 2, {1}, true},
        // Ids that array 51 cannot hold are refused; the clearing flag still counts.
        {{1}, true, 300, {}, 1, {1}, false},
        {{1}, true, Archive::INVALID_OBJECT, {}, 1, {1}, false},
        {{1}, true, Archive::INVALID_OBJECT, {}, 4, {}, false},
        {{1}, true, 100000, {}, 5, {}, false},
    };
    for (const auto& row : rows) {
        // Starts each row from nothing: an empty set with only the clearing flag drops what the
        // previous row selected.
        model.select(ids({}), Model::ClearSelectionFirst);
        for (Archive::ObjectId id : row.before)
            model.select(id, Model::SelectAdd);
        // Only the call with a single id has its answer checked; rows with a set keep this true.
        bool answer = true;
        if (row.single) {
            answer = model.select(row.id, row.flags);
        } else {
            // The vector is just long enough for the last id, so the ids of a row must be listed
            // in ascending order. {2, 3} gives 4 bits and an empty row gives 0 bits, which shows
            // that sets shorter than the selection are accepted.
            bitvector set(row.set.empty() ? 0 : row.set.back() + 1);
            for (Archive::ObjectId id : row.set)
                set.set(id);
            model.select(set, row.flags);
        }
        std::vector<Archive::ObjectId> selected;
        // Goes through the whole range of valid ids, 0 to 299, so a bit set by mistake elsewhere
        // would show up too.
        for (Archive::ObjectId id = 0; id < 300; ++id) {
            if (model.isSelected(id))
                selected.push_back(id);
        }
        EXPECT_EQ(selected, row.after) << "id " << row.id << " flags " << row.flags;
        EXPECT_EQ(answer, row.answer) << "id " << row.id;
        // Neither a shorter set nor a refused id changes the length of the selection.
        EXPECT_EQ(model.selection().size(), 300u);
    }

    // A set longer than the array: its bits beyond 299 name nothing and are never written.
    bitvector wide(1000);
    wide.set(3);
    wide.set(300);
    wide.set(999);
    // Both flags together replace the selection. Of bits 3, 300 and 999 only the first fits into
    // 300 places, so the count is 1.
    model.select(wide, Model::SelectAdd | Model::ClearSelectionFirst);
    EXPECT_EQ(model.selectedCount(), 1u);
    EXPECT_TRUE(model.isSelected(3));
    // 300 is the first id past the end. Asking for it, or for the invalid id, has to answer false
    // without reading outside the vector.
    EXPECT_FALSE(model.isSelected(300));
    EXPECT_FALSE(model.isSelected(Archive::INVALID_OBJECT));
    EXPECT_EQ(model.selection().size(), 300u);
}

TEST_F(ElementModelTest, AddingAndEditingAnImageGoThroughThePropertyModel)
{
    QSignalSpy started(&model, &Model::editStarted);
    // Adding only opens an edit: the list stays empty until commitEdit(), and the element id is -1
    // because no element exists yet.
    model.addAction()->trigger();
    ASSERT_EQ(started.count(), 1);
    EXPECT_TRUE(model.isEditPending());
    EXPECT_EQ(model.editElementId(), -1);
    model.addAction()->trigger();
    EXPECT_EQ(started.count(), 1) << "an add is already under way";

    // The file has to come first: setting a new one resets the scale line, the real length and the
    // crop, and would discard values entered before it.
    properties.setValue(Property::FilePath, red);
    properties.setValue(Property::ScaleLine, QLineF(0, 0, 100, 0));
    properties.setValue(Property::RealLength, 250.0);
    properties.setValue(Property::ClipRect, QRect(20, 10, 160, 80));
    model.commitEdit();
    ASSERT_EQ(model.order.size(), 1u);
    const Archive::ObjectId a = model.order[0];
    // 250 real units over a line of 100 pixels give 2.5. The layer below is the 160 x 80 crop
    // times that, 400 x 200.
    EXPECT_DOUBLE_EQ(model.element(a)->scale(), 2.5);
    EXPECT_EQ(model.element(a)->clipRect(), QRectF(20, 10, 160, 80));
    EXPECT_EQ(model.layer(a)->rect(), QRectF(0, 0, 400, 200)) << "the crop at 2.5 mm per pixel";
    EXPECT_FALSE(model.isEditPending());
    EXPECT_TRUE(properties.filePath().isEmpty()) << "the property model is reset";
    model.commitEdit();
    EXPECT_EQ(model.order.size(), 1u) << "no edit pending";

    const Archive::ObjectId b = model.add(green, {500, 0});
    model.select(ids({a, b}), Model::SelectAdd);
    // With two images selected the action is disabled, so the trigger starts no edit and the count
    // stays at 1.
    model.editAction()->trigger();
    EXPECT_EQ(started.count(), 1) << "two images are selected";
    model.select(b, Model::SelectRemove);
    model.editAction()->trigger();
    ASSERT_EQ(started.count(), 2);
    EXPECT_EQ(model.editElementId(), int32_t(a));
    // The 250 typed earlier is not kept. Only the scale of 2.5 was stored, and loading it gives a
    // real length of 3 with a pixel length of 1.2.
    EXPECT_EQ(properties.realLength(), 3.0);
    EXPECT_EQ(properties.clipRect(), QRect(20, 10, 160, 80));
    properties.setValue(Property::ClipWidth, 60);
    model.commitEdit();
    // Committing the edit of an existing image replaces it in place: same id, same position in the
    // order, and only the crop width differs.
    EXPECT_EQ(model.order, (std::vector<Archive::ObjectId>{a, b}));
    EXPECT_EQ(model.element(a)->clipRect(), QRectF(20, 10, 60, 80));
    EXPECT_DOUBLE_EQ(model.element(a)->scale(), 2.5);
}

TEST_F(ElementModelTest, LayersFollowTheOrderAndTheTopmostImageIsHit)
{
    const auto a = model.add(red, {0, 0});
    const auto b = model.add(green, {100, 50});
    // The last argument is the scale: 120 x 160 pixels at 0.5 give the 60 x 80 rectangle checked
    // below.
    const auto c = model.add(blue, {150, 0}, 0.5);
    EXPECT_EQ(drawnOrder(), (std::vector<Archive::ObjectId>{a, b, c}));
    EXPECT_EQ(model.layer(c)->rect(), QRectF(150, 0, 60, 80));
    EXPECT_EQ(model.layer(c)->fillMode(), 3);
    // Kept to compare addresses after the order changes.
    const ImageLayer* kept = model.layer(a);

    // Red covers x 0 to 200 and y 0 to 100, green x 100 to 300 and y 50 to 150, blue x 150 to 210
    // and y 0 to 80. At (160, 60) all three overlap and blue, the topmost, is hit. At (199, 90)
    // blue has ended, so it is green, and (250, 10) lies right of red and blue and above green.
    const struct
    {
        QPointF at;
        Archive::ObjectId hit;
    } hits[] = {{{10, 10}, a}, {{120, 60}, b}, {{160, 60}, c}, {{199, 90}, b}, {{250, 10}, Archive::INVALID_OBJECT},
                {{-1, 10}, Archive::INVALID_OBJECT}};
    for (const auto& row : hits)
        EXPECT_EQ(model.elementAt(row.at), row.hit) << row.at.x() << "," << row.at.y();

    model.sendElementsToBottom(ids({c}));
    EXPECT_EQ(drawnOrder(), (std::vector<Archive::ObjectId>{c, a, b}));
    // The same point as before, but with blue at the bottom green is now the topmost image there.
    EXPECT_EQ(model.elementAt({160, 60}), b);
    EXPECT_EQ(model.layer(a), kept) << "layers of listed images are reused";

    model.select(ids({a, c}), Model::SelectAdd);
    // The union of red, 200 wide and 100 high, and blue, which reaches x = 210. Green is not
    // selected and does not count, although it extends further.
    EXPECT_EQ(model.selectionBoundingRect(), QRectF(0, 0, 210, 100));
    // With false the move only shifts the layers, and the stored positions stay.
    // resetLayerPositions() then takes the layers back to those stored positions.
    model.moveSelection({5, 5}, false);
    EXPECT_EQ(model.layer(a)->rect().topLeft(), QPointF(5, 5));
    EXPECT_EQ(model.positionOf(a), QPointF(0, 0)) << "a preview stores nothing";
    model.resetLayerPositions();
    EXPECT_EQ(model.layer(a)->rect().topLeft(), QPointF(0, 0));

    QSignalSpy changed(&model, &Model::elementsChanged);
    // Moves the unselected green too: (100, 50) plus (-10, 20) is (90, 70).
    model.offsetAllElements({-10, 20});
    EXPECT_EQ(model.positionOf(b), QPointF(90, 70));
    EXPECT_EQ(model.layer(c)->rect().topLeft(), QPointF(140, 20));
    // Only requires that the change is announced; the number of signals is left open.
    EXPECT_GE(changed.count(), 1);
}

// --- The arrange scene with the mouse ---------------------------------------------------------

// Three images on a 600 x 400 mm canvas, shown at 100 % so that a pixel is a millimetre:
// red (a) at (50, 50) under green (b) at (150, 80), and blue (c) apart at (400, 200).
class ArrangeSceneTest : public ElementModelTest
{
protected:
    // The images are added from bottom to top, so b lies above a where they overlap. A view that
    // cannot be shown and activated ends the setup with a fatal failure, so no mouse test runs
    // without a window. The events are handled after centring so that at() maps through the final
    // scroll position.
    void SetUp() override
    {
        ElementModelTest::SetUp();
        model.updateIcons();
        a = model.add(red, {50, 50});
        b = model.add(green, {150, 80});
        c = model.add(blue, {400, 200});
        model.setCanvasSize(QSize(600, 400));
        view.setScene(model.arrangeScene());
        view.resize(800, 600);
        ASSERT_TRUE(kit_test::showActive(&view));
        view.centerOn(300, 200);
        QApplication::processEvents();
    }

    // Maps when called, so the scene coordinates in the tests stay right even if the view has
    // scrolled since the last event.
    QPoint at(QPointF scenePoint) const { return view.mapFromScene(scenePoint); }
    void click(QPointF p, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view.viewport(), button, modifiers, at(p));
    }
    // Moves in four steps, as a real drag would, so there are intermediate previews before the
    // release. Escape is sent while the button is still down, and the release follows all the
    // same, so a cancelled drag must also ignore that release.
    void drag(QPointF from, QPointF offset, bool escape = false)
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(view.viewport(), at(from + offset * i / 4));
        if (escape)
            QTest::keyClick(view.viewport(), Qt::Key_Escape);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at(from + offset));
    }
    // Lists the ids by their place in the stack, bottom first, and not in the order they were
    // clicked.
    std::vector<Archive::ObjectId> selected() const
    {
        std::vector<Archive::ObjectId> list;
        for (Archive::ObjectId id : model.order) {
            if (model.isSelected(id))
                list.push_back(id);
        }
        return list;
    }

    // A member of the derived class, so it is destroyed before the model whose scene it shows.
    PlanView view;
    Archive::ObjectId a = 0;
    Archive::ObjectId b = 0;
    Archive::ObjectId c = 0;
};

TEST_F(ArrangeSceneTest, ClicksSelectTheTopmostImage)
{
    using Ids = std::vector<Archive::ObjectId>;
    // The scene leaves a margin of twice the canvas on each side: 600 wide runs from -1200 to
    // 1800, 400 high from -800 to 1200.
    const QRectF canvasRect(-1200, -800, 3000, 2000);
    EXPECT_EQ(model.arrangeScene()->sceneRect(), canvasRect);

    const struct
    {
        QPointF at;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
        Ids after;
    } steps[] = {
        {{160, 90}, {}, Qt::LeftButton, Ids{b}},        // where red and green overlap: green is on top
        {{60, 60}, Qt::ControlModifier, Qt::LeftButton, Ids{a, b}},
        {{420, 220}, Qt::ControlModifier, Qt::LeftButton, Ids{a, b, c}},
        {{160, 90}, Qt::ControlModifier, Qt::LeftButton, Ids{a, c}},
        {{60, 60}, {}, Qt::RightButton, Ids{a, c}},     // the right button changes nothing
        {{60, 60}, {}, Qt::LeftButton, Ids{a}},         // a plain click on a member: it alone
        {{500, 50}, {}, Qt::LeftButton, Ids{}},         // empty canvas
    };
    // Each step starts from the selection the previous one left. The second Ctrl-click on (160,
    // 90), for example, takes b out again and leaves a and c.
    for (const auto& step : steps) {
        click(step.at, step.modifiers, step.button);
        EXPECT_EQ(selected(), step.after) << step.at.x() << "," << step.at.y();
    }
    EXPECT_TRUE(model.offsets.empty()) << "clicks move nothing";
}

TEST_F(ArrangeSceneTest, DraggingMovesTheWholeSelectionByOneEdit)
{
    click({60, 60});
    click({420, 220}, Qt::ControlModifier);
    drag({60, 60}, {40, 30});
    // The press fell on an image that was already selected, without Ctrl. A plain click there
    // would leave only that image selected, but once the mouse has moved the whole selection
    // stays.
    EXPECT_EQ(selected(), (std::vector<Archive::ObjectId>{a, c})) << "a drag keeps the selection";
    EXPECT_EQ(model.positionOf(a), QPointF(90, 80));
    EXPECT_EQ(model.positionOf(c), QPointF(440, 230));
    EXPECT_EQ(model.positionOf(b), QPointF(150, 80));
    // The four moves of the drag were previews; one offset for both images is stored at the
    // release. Fatal on failure because its first entry is read next.
    ASSERT_EQ(model.offsets.size(), 1u);
    EXPECT_EQ(model.offsets[0].first, (std::vector<Archive::ObjectId>{a, c}));
    EXPECT_EQ(model.offsets[0].second, QPointF(40, 30));
    EXPECT_EQ(model.layer(a)->rect().topLeft(), QPointF(90, 80));

    // Escape during a drag puts the images back and stores nothing.
    drag({100, 90}, {-60, 100}, true);
    // The release sent after Escape must not store the move either, so there is still just the
    // first offset.
    EXPECT_EQ(model.offsets.size(), 1u);
    EXPECT_EQ(model.positionOf(a), QPointF(90, 80));
    EXPECT_EQ(model.layer(a)->rect().topLeft(), QPointF(90, 80));
    EXPECT_EQ(model.layer(c)->rect().topLeft(), QPointF(440, 230));

    // Ctrl-click on a selected image deselects it and does not start a move.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at({450, 240}));
    // Moves well away from the pressed point with the button held, which would drag c if the press
    // had started a move.
    QTest::mouseMove(view.viewport(), at({500, 290}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at({500, 290}));
    EXPECT_EQ(selected(), (std::vector<Archive::ObjectId>{a}));
    EXPECT_EQ(model.offsets.size(), 1u);
    EXPECT_EQ(model.positionOf(c), QPointF(440, 230));

    // Keys neither nudge nor delete the images.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Delete, Qt::Key_Backspace})
        QTest::keyClick(view.viewport(), key);
    EXPECT_EQ(model.order.size(), 3u);
    EXPECT_EQ(model.positionOf(a), QPointF(90, 80));

    // Dragged far beyond the margin, the image stops at the scene's edge.
    drag({100, 90}, {-5000, 0});
    ASSERT_EQ(model.offsets.size(), 2u);
    // The left side of a stops at -1200, the left edge of the scene rectangle. The height stays at
    // 80, since the offset has no vertical part.
    EXPECT_EQ(model.positionOf(a), QPointF(-1200, 80));
}

// The number of red pixels along a column, through an outline's horizontal side.
int redRun(const QImage& image, int x, int yFrom, int yTo)
{
    int run = 0;
    for (int y = yFrom; y < yTo; ++y) {
        const QColor colour = image.pixelColor(x, y);
        // The limits tell the outline from what lies beside it: white fails on green and blue, and
        // the blue image, with a red part of 80, fails on red. Edge pixels blended too far towards
        // either are not counted. yTo itself is excluded.
        if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60)
            ++run;
    }
    return run;
}

TEST_F(ArrangeSceneTest, OutlinesKeepTheirScreenWidthAtEveryZoom)
{
    model.select(c, Model::SelectAdd);
    // Blue at (400, 200), 120 x 160 mm: its top side crosses the column x = 460.
    const int expected = int(std::lround(Korvel::dpiScaled(3.0)));
    // The same part of the scene is drawn at half, full and fourfold size, giving images 100, 200
    // and 800 pixels wide. An outline that scaled with the zoom would differ by a factor of eight
    // between the first and the last.
    for (double zoom : {0.5, 1.0, 4.0}) {
        const QRectF source(340, 140, 200, 120);
        QImage image((source.size() * zoom).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        model.arrangeScene()->render(&painter, QRectF(image.rect()), source);
        // Drawing has to be finished before the pixels are read.
        painter.end();
        // Scene coordinates become image pixels by taking off the corner of the source and
        // applying the zoom. At zoom 4 the column is (460 - 340) * 4 = 480 and the top side is at
        // (200 - 140) * 4 = 240.
        const int column = int((460 - source.left()) * zoom);
        const int top = int((200 - source.top()) * zoom);
        // Looks at 12 rows around the side. At zoom 0.5 the side is at row 30 of 60, so the range
        // 24 to 36 still lies inside the image. One pixel of difference is allowed for how the
        // edges are rounded or blended.
        EXPECT_NEAR(redRun(image, column, top - 6, top + 6), expected, 1) << "zoom " << zoom;
    }
}

TEST_F(ArrangeSceneTest, ReviewPictureOfOverlappingSelectedImages)
{
    model.select(ids({a, b, c}), Model::SelectAdd);
    kit_test::forEachTheme([&](const QString& theme) {
        // Repeated for each theme, with the events handled before the picture is saved so that it
        // shows the new state.
        model.updateIcons();
        view.centerOn(300, 200);
        QApplication::processEvents();
        kit_test::saveWidgetPicture(&view, QStringLiteral("background_arrange_scene"), theme);
    });
    // Going through the themes must not disturb the selection.
    EXPECT_EQ(model.selectedCount(), 3u);
}

} // namespace
} // namespace background_element_model_test
