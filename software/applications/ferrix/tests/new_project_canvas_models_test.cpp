// The canvas models of a project that does not exist yet: the background images kept in a
// plain list (order, selection, resource ids, bounds, the capacity of the project's array)
// and the canvas values with their own length strategy and Fit to background. No project
// is open in any of these tests.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolBar>

#include "archive/archive_access.h"
#include "background_image_test_support.h"
#include "helpers/configure_canvas/arrange_background_element_scene.h"
#include "helpers/configure_canvas/canvas_image_pages.h"
#include "helpers/configure_canvas/canvas_properties_page.h"
#include "helpers/new_project/new_project_canvas_models.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_widget.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"

namespace new_project_canvas_models_test {
namespace {

using background_image_test::ImageFiles;

// Fixture for the image list and the canvas values, joined in SetUp. The properties model gets a
// canvas of its own, imageCanvas, while Fit to background goes through the separate canvas member.
// Declaration order matters: properties takes the address of imageCanvas and model that of
// properties, so both targets must be built first and destroyed last.
class NewProjectCanvasModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
        // open project by mistake.
        ASSERT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE) << "no project is open";
        canvas.setBackgroundModel(&model);
        // The runner records the two texts of a message box instead of showing it, so a test never
        // waits for a click. One box adds exactly two entries, the text first and the informative
        // text second.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { messages << box.text() << box.informativeText(); });
    }
    // The runner captured this fixture. Emptying it keeps a later message box from writing into a
    // destroyed messages list.
    void TearDown() override { Korvel::setMessageBoxRunner({}); }

    // An element named by a letter: the name is the path, so the order reads as letters.
    void add(const QString& name, QPointF position = {}, double scale = 1.0, QRectF clip = {})
    {
        // The resource id goes in as null, so a non-null id seen later was given by the model.
        model.createElement(BackgroundElement(QUuid(), name, scale, position, clip, 0));
    }
    QString order() const
    {
        QString letters;
        // Index 0 is the bottom of the stack, so the string reads from bottom to top: raising b in
        // "abcd" gives "acbd".
        for (const BackgroundElement& element : model.elementValues())
            letters += element.name();
        return letters;
    }
    std::vector<Archive::ObjectId> selected() const
    {
        std::vector<Archive::ObjectId> ids;
        // Walks the indexes upwards, so the result is in ascending order whatever the order of
        // selecting was. Expected lists must be written in ascending order too.
        for (std::size_t id = 0; id < model.elementCount(); ++id)
            if (model.isSelected(Archive::ObjectId(id)))
                ids.push_back(Archive::ObjectId(id));
        return ids;
    }
    static bitvector ids(std::initializer_list<std::size_t> indexes)
    {
        // The set has the full capacity as its width, not the current element count. That lets a
        // test name an index with no element behind it, such as 7 in a list of four, but an index
        // must stay below MaximumElements.
        bitvector set(BackgroundElementModel::MaximumElements);
        for (std::size_t index : indexes)
            set.set(index);
        return set;
    }

    background_image_test::LocalCanvasModel imageCanvas;
    BackgroundElementPropertyModel properties{&imageCanvas};
    NewProjectBackgroundElementModel model{&properties};
    NewProjectCanvasPropertyModel canvas;
    QStringList messages;
};

// Resource ids follow the path: two elements with one path share an id and another path gets a
// different one. Creating an element also moves the selection to it, so after three additions just
// index 2 is selected.
TEST_F(NewProjectCanvasModelsTest, ElementsOfOnePathShareOneResourceIdAndTheNewOneIsSelected)
{
    QSignalSpy changed(&model, &BackgroundElementModel::elementsChanged);
    add(QStringLiteral("/plans/ground.png"));
    add(QStringLiteral("/plans/ground.png"));
    add(QStringLiteral("/plans/first.png"));
    ASSERT_EQ(model.elementCount(), 3u);
    EXPECT_EQ(changed.count(), 3);
    const auto values = model.elementValues();
    EXPECT_FALSE(values[0].imageUuid().isNull());
    EXPECT_EQ(values[0].imageUuid(), values[1].imageUuid());
    EXPECT_NE(values[0].imageUuid(), values[2].imageUuid());
    EXPECT_EQ(selected(), std::vector<Archive::ObjectId>{2});
    EXPECT_EQ(model.elementIdAt(1), 1u) << "an id is an index";
    EXPECT_EQ(model.element(3), nullptr);

    // A replacement by another path takes that path's id; the selection stays.
    BackgroundElement moved = values[1];
    moved.setName(QStringLiteral("/plans/first.png"));
    // The copy still carries the id of ground.png. Clearing it means the id compared below has to
    // come from the model's lookup by the new name.
    moved.setImageUuid(QUuid());
    model.replaceElement(1, moved);
    EXPECT_EQ(model.elementValues()[1].imageUuid(), values[2].imageUuid());
    EXPECT_EQ(selected(), std::vector<Archive::ObjectId>{2});
}

// One reordering of the four elements a, b, c, d. Both selections are lists of indexes, the first
// before the operation and the second after it; the order string reads from bottom to top.
struct GatherCase
{
    const char* name;
    int operation; // 0 raise, 1 lower, 2 bring to top, 3 send to bottom
    // The list does not own its values. They live as long as the cases array that is initialised
    // with them, so read the cases by reference and don't keep a copy beyond that array.
    std::initializer_list<std::size_t> selection;
    const char* order;
    std::vector<Archive::ObjectId> selected;
};

TEST_F(NewProjectCanvasModelsTest, ReorderingGathersTheSetAndSelectsItAtItsNewPlace)
{
    // A set that is not contiguous closes up, keeps its inner order and moves as a block. Raising
    // {0, 2} in "abcd" takes the lowest member, a, one step above b; c follows directly and d
    // stays on top, which gives "bacd" with {1, 2} selected. Bringing the same set to the top
    // gives "bdac" with {2, 3}.
    const GatherCase cases[] = {
        {"raise of one in the middle", 0, {1}, "acbd", {2}},
        {"raise of the top one stays on top", 0, {3}, "abcd", {3}},
        {"lower of one in the middle", 1, {2}, "acbd", {1}},
        {"lower of the bottom one stays", 1, {0}, "abcd", {0}},
        {"send to bottom of two apart", 3, {0, 2}, "acbd", {0, 1}},
        {"bring to top of two apart", 2, {0, 2}, "bdac", {2, 3}},
        {"raise of two gathers above the next", 0, {0, 2}, "bacd", {1, 2}},
    };
    for (const GatherCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from "abcd", since the one before may have left another order
        // and selection.
        model.clearElements();
        for (const char* letter : {"a", "b", "c", "d"})
            add(QString::fromLatin1(letter));
        // Created after the four additions, so the count below covers the reordering alone.
        QSignalSpy changed(&model, &BackgroundElementModel::elementsChanged);
        const bitvector set = ids(c.selection);
        switch (c.operation) {
        case 0: model.raiseElements(set); break;
        case 1: model.lowerElements(set); break;
        case 2: model.bringElementsToTop(set); break;
        default: model.sendElementsToBottom(set); break;
        }
        EXPECT_EQ(order().toStdString(), c.order);
        EXPECT_EQ(selected(), c.selected);
        // One announcement per operation, however many elements move. The cases that leave "abcd"
        // as it was, such as raising the top element, announce once as well.
        EXPECT_EQ(changed.count(), 1);
        for (std::size_t index = 0; index < model.elementCount(); ++index)
            EXPECT_NE(model.layer(Archive::ObjectId(index)), nullptr) << "a layer for every element";
    }
}

TEST_F(NewProjectCanvasModelsTest, DeletingClosesTheGapAndKeepsTheSurvivorsSelected)
{
    for (const char* letter : {"a", "b", "c", "d"})
        add(QString::fromLatin1(letter));
    QSignalSpy changed(&model, &BackgroundElementModel::elementsChanged);
    EXPECT_FALSE(model.deleteElements(ids({})));
    // Index 7 lies past the four elements, so the set holds nothing that can be deleted and counts
    // as empty.
    EXPECT_FALSE(model.deleteElements(ids({7})));
    EXPECT_EQ(changed.count(), 0) << "an empty set changes nothing";
    EXPECT_EQ(order(), QStringLiteral("abcd"));

    // Adding the elements left d selected. The selection is cleared first and then b and d are
    // added, so one selected element will be deleted and the other will survive.
    model.select(ids({1, 3}), BackgroundElementModel::ClearSelectionFirst | BackgroundElementModel::SelectAdd);
    // Deleting a and b moves c from 2 to 0 and d from 3 to 1. The selection has to move with d;
    // left at the old indexes {1, 3} it would point past the end of the list.
    EXPECT_TRUE(model.deleteElements(ids({0, 1})));
    EXPECT_EQ(order(), QStringLiteral("cd"));
    EXPECT_EQ(selected(), std::vector<Archive::ObjectId>{1}) << "d, now at index 1";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.editAction()->isEnabled()) << "one image selected";

    model.clearElements();
    EXPECT_EQ(model.elementCount(), 0u);
    EXPECT_EQ(model.selectedCount(), 0u);
    EXPECT_FALSE(model.clearAction()->isVisible());
    EXPECT_FALSE(canvas.action(CanvasPropertyModel::FitToBackground)->isVisible()) << "nothing to fit to";
}

// Listeners to elementsChanged hear nothing of an offset, yet position, layer and bounds must
// already be right when the call returns.
TEST_F(NewProjectCanvasModelsTest, AnOffsetMovesElementsAndLayersWithoutAnnouncingIt)
{
    ImageFiles files;
    add(files.write(QStringLiteral("a.png"), {40, 20}, Qt::red), {10, 10}, 2.0);
    add(files.write(QStringLiteral("b.png"), {40, 20}, Qt::blue), {0, 0});
    QSignalSpy changed(&model, &BackgroundElementModel::elementsChanged);
    model.offsetElements(ids({0}), QPointF(5, -3));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.element(0)->position(), QPointF(15, 7));
    EXPECT_EQ(model.element(1)->position(), QPointF(0, 0));
    // The image of 40 x 20 pixels at scale 2 covers 80 x 40, and (10, 10) moved by (5, -3) is (15,
    // 7).
    EXPECT_EQ(model.layer(0)->rect(), QRectF(15, 7, 80, 40));
    // The union of (0, 0)-(40, 20) and (15, 7)-(95, 47) runs from the origin to (95, 47).
    EXPECT_EQ(model.boundingRect(), QRectF(0, 0, 95, 47)) << "the cached bounds were dropped";
}

TEST_F(NewProjectCanvasModelsTest, FitToBackgroundMovesTheUnionToTheOriginAndSizesTheCanvas)
{
    const QSize before = canvas.value(CanvasPropertyModel::CanvasSize).toSize();
    EXPECT_FALSE(canvas.fitToBackground()) << "no elements";
    add(QStringLiteral("/no/such/plan.png"), {100, 50});
    // The action shows as soon as an element exists, even if its image can't be read. Visible
    // therefore does not mean that the fit will succeed, and callers need the return value.
    EXPECT_TRUE(canvas.action(CanvasPropertyModel::FitToBackground)->isVisible());
    EXPECT_FALSE(canvas.fitToBackground()) << "an unreadable file adds nothing";
    // A refused fit must leave both models as they were, the canvas size as well as the element
    // positions.
    EXPECT_EQ(canvas.value(CanvasPropertyModel::CanvasSize).toSize(), before);
    EXPECT_EQ(model.element(0)->position(), QPointF(100, 50));

    // Scaled and clipped: 200 x 140 pixels at 2 mm each from (100, 50) reach (500, 330);
    // 101 x 61 pixels at 1.5 mm (151.5 and 91.5 round away from zero) lie inside.
    ImageFiles files;
    model.clearElements();
    add(files.write(QStringLiteral("big.png"), {300, 300}, Qt::green), {100, 50}, 2.0, QRectF(10, 10, 200, 140));
    add(files.write(QStringLiteral("small.png"), {200, 100}, Qt::yellow), {300, 200}, 1.5, QRectF(0, 0, 101, 61));
    EXPECT_EQ(model.boundingRect(), QRectF(100, 50, 400, 280));
    QSignalSpy changed(&model, &BackgroundElementModel::elementsChanged);
    EXPECT_TRUE(canvas.fitToBackground());
    // The fit announces itself once for both elements together, unlike a plain offset, which is
    // silent.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.element(0)->position(), QPointF(0, 0));
    // The whole union moves by (-100, -50), so the small image goes from (300, 200) to (200, 150)
    // and keeps its distance to the big one.
    EXPECT_EQ(model.element(1)->position(), QPointF(200, 150));
    EXPECT_EQ(model.layer(1)->rect(), QRectF(200, 150, 152, 92));
    EXPECT_EQ(canvas.value(CanvasPropertyModel::CanvasSize).toSize(), QSize(400, 280));
    EXPECT_EQ(model.layer(0)->rect(), QRectF(0, 0, 400, 280));
}

TEST_F(NewProjectCanvasModelsTest, TheImageAfterTheThreeHundredthIsRefusedWithTheCapacityMessage)
{
    // Fills the list to MaximumElements. The literal 300 in the assertions pins that constant, so
    // a change of the capacity shows up here.
    for (std::size_t i = 0; i < BackgroundElementModel::MaximumElements; ++i)
        add(QStringLiteral("/plans/%1.png").arg(i));
    ASSERT_EQ(model.elementCount(), 300u);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(selected(), std::vector<Archive::ObjectId>{299});
    QSignalSpy changed(&model, &BackgroundElementModel::elementsChanged);
    add(QStringLiteral("/plans/one-more.png"));
    EXPECT_EQ(model.elementCount(), 300u);
    EXPECT_EQ(changed.count(), 0);
    // Exactly two entries mean exactly one message box. The number in the text is the room left,
    // 300 - 300 = 0. The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("There is insufficient capacity to create these background elements."),
                                     QStringLiteral("You can only create 0 more background elements in this project.")}));

    // Bring to top of the first keeps everything at 300 and selects the moved one.
    model.bringElementsToTop(ids({0}));
    EXPECT_EQ(model.elementValues().back().name(), QStringLiteral("/plans/0.png"));
    EXPECT_EQ(selected(), std::vector<Archive::ObjectId>{299});
}

TEST_F(NewProjectCanvasModelsTest, TheCanvasUnitDrivesTheModelsOwnLengthStrategy)
{
    const auto strategy = canvas.lengthStrategy();
    ASSERT_NE(strategy, nullptr);
    EXPECT_EQ(strategy->unitSuffix(), QString()) << "no unit: plain numbers";
    NewProjectCanvasPropertyModel other;
    EXPECT_NE(other.lengthStrategy(), strategy) << "each model has its own";
    // The strategy fetched before this call reports the new unit afterwards: the model changes the
    // object it handed out rather than replacing it, so widgets may keep using the one they got.
    EXPECT_TRUE(canvas.setValue(CanvasPropertyModel::Units, QVariant::fromValue(Korvel::LengthUnit::Feet)));
    EXPECT_EQ(strategy->unit(), Korvel::LengthUnit::Feet);
    EXPECT_EQ(other.lengthStrategy()->unitSuffix(), QString());
    EXPECT_TRUE(canvas.setValue(CanvasPropertyModel::CanvasWidth, 1234u));
    // The width is read back as it was set although the unit is now feet. The unit affects how
    // lengths are shown, not the stored number.
    EXPECT_EQ(canvas.value(CanvasPropertyModel::CanvasWidth).toUInt(), 1234u);
    EXPECT_FALSE(canvas.action(CanvasPropertyModel::FitToBackground)->isVisible());
    // With the background model detached the fit has nothing to work on and must return false.
    canvas.setBackgroundModel(nullptr);
    EXPECT_FALSE(canvas.fitToBackground());
}

} // namespace

namespace new_project_canvas_pages_test {
namespace {

using background_image_test::ImageFiles;

// The canvas pages over the new-project models, as the new-project helper hosts them, with
// no project open: the form's edits stay in the model, the cards and the backgrounds tool
// bar follow the in-memory images, and Fit to background works on them.
TEST(NewProjectCanvasPagesTest, TheCanvasPagesWorkOverTheInMemoryModels)
{
    ASSERT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE);
    NewProjectCanvasPropertyModel canvas;
    BackgroundElementPropertyModel properties(&canvas);
    NewProjectBackgroundElementModel model(&properties);
    canvas.setBackgroundModel(&model);
    HelperWidget helper;
    auto* form = new CanvasPropertiesHelperPage(&helper, &canvas, &model);
    auto* backgrounds = new CanvasBackgroundsHelperPage(&helper, &canvas, &model);
    helper.addPage(0, form);
    helper.addPage(1, backgrounds);
    helper.resize(700, 560);
    helper.show();
    helper.showPage(0);
    // Lets the pending show and layout events run, so that the card has its real size before its
    // centre is clicked.
    QApplication::processEvents();

    ConfigureCanvasPropertyWidget& widget = *form->propertyWidget();
    EXPECT_EQ(widget.backgroundCard()->text(), QStringLiteral("Add a background..."));
    QSignalSpy started(&model, &BackgroundElementModel::editStarted);
    QTest::mouseClick(widget.backgroundCard(), Qt::LeftButton, {}, widget.backgroundCard()->rect().center());
    EXPECT_EQ(started.count(), 1);
    // Nothing in this test carries the edit through, so the pending state is ended by hand before
    // images are added.
    model.setEditPending(false);

    const int feet = widget.unitsBox()->findData(QVariant::fromValue(Korvel::LengthUnit::Feet));
    widget.unitsBox()->setCurrentIndex(feet);
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex. The signal is
    // emitted by hand to act like a real choice.
    emit widget.unitsBox()->activated(feet);
    EXPECT_EQ(canvas.value(CanvasPropertyModel::Units).value<Korvel::LengthUnit>(), Korvel::LengthUnit::Feet);
    // The spin box separates its suffix from the number with white space, hence the trim before
    // comparing.
    EXPECT_EQ(canvas.lengthStrategy()->unitSuffix(), widget.widthBox()->spinBox()->suffix().trimmed());
    widget.widthBox()->spinBox()->setValue(10); // feet
    // The canvas keeps millimetres: 10 ft x 304.8 = 3048.
    EXPECT_EQ(canvas.value(CanvasPropertyModel::CanvasWidth).toUInt(), 3048u);

    ImageFiles files;
    // 50 x 40 pixels at scale 10 cover 500 x 400. The negative x shows that the fit also moves an
    // image right, by (200, -100), to reach the origin.
    model.createElement(BackgroundElement(QUuid(), files.write(QStringLiteral("a.png"), {50, 40}, Qt::red), 10.0,
                                          QPointF(-200, 100), QRectF(), 0));
    EXPECT_EQ(widget.backgroundCard()->text(), QStringLiteral("Edit background..."));
    QAction* fit = canvas.action(CanvasPropertyModel::FitToBackground);
    // The tool bar must hold the canvas model's own action, so triggering it here takes the same
    // way as a click on the bar.
    ASSERT_TRUE(backgrounds->toolBar()->actions().contains(fit));
    fit->trigger();
    EXPECT_EQ(canvas.value(CanvasPropertyModel::CanvasSize).toSize(), QSize(500, 400));
    EXPECT_EQ(model.element(0)->position(), QPointF(0, 0));
    EXPECT_EQ(model.arrangeScene()->canvasSize(), QSizeF(500, 400)) << "the arrange scene follows the canvas";
    EXPECT_EQ(model.arrangeScene()->zoomToFitRect(), QRectF(0, 0, 500, 400));
}

} // namespace
} // namespace new_project_canvas_pages_test
} // namespace new_project_canvas_models_test
