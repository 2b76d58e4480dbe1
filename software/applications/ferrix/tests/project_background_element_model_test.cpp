// The background images of the open project's canvas: each change one command on the undo
// stack, and the model following undo, redo and edits made elsewhere through its
// transponders.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "configure_canvas_test_support.h"
#include "helpers/configure_canvas/arrange_background_element_scene.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "helpers/configure_canvas/project_background_element_model.h"
#include "korvel_widgets/canvas/layer_compositor.h"

namespace project_background_element_model_test {
namespace {

class ProjectBackgroundElementModelTest : public configure_canvas_test::ConfigureCanvasTest
{
protected:
    void SetUp() override
    {
        ConfigureCanvasTest::SetUp();
        properties = std::make_unique<BackgroundElementPropertyModel>(
            engine->workspaceServices().canvasPropertyModel());
        model = std::make_unique<ProjectBackgroundElementModel>(*engine->editingContext().undoManager(),
                                                                properties.get());
    }
    void TearDown() override
    {
        model.reset();
        properties.reset();
        ConfigureCanvasTest::TearDown();
    }

    // One image per letter, 40 x 20 pixels at 1 mm, stacked in the order given.
    std::vector<Archive::ObjectId> addImages(const QString& letters)
    {
        std::vector<Archive::ObjectId> ids;
        for (const QChar letter : letters) {
            const QString path = files.write(QString(letter) + QStringLiteral(".png"), {40, 20}, Qt::darkCyan);
            model->createElement(BackgroundElement(QUuid(), path, 1.0, QPointF(10 * ids.size(), 0), QRectF(), 0));
            ids.push_back(model->elementIdAt(model->elementCount() - 1));
            names[ids.back()] = letter;
        }
        return ids;
    }
    QString order() const
    {
        QString letters;
        for (std::size_t i = 0; i < model->elementCount(); ++i)
            letters += names.at(model->elementIdAt(i));
        return letters;
    }
    bitvector idSet(std::initializer_list<Archive::ObjectId> ids) const
    {
        bitvector set(BackgroundElementModel::MaximumElements);
        for (Archive::ObjectId id : ids)
            set.set(id);
        return set;
    }

    std::unique_ptr<BackgroundElementPropertyModel> properties;
    std::unique_ptr<ProjectBackgroundElementModel> model;
    std::map<Archive::ObjectId, QChar> names;
};

TEST_F(ProjectBackgroundElementModelTest, ACreatedImageIsImportedListedAndDrawnAndUndoTakesItAway)
{
    const int steps = stack().count();
    const QString path = files.write(QStringLiteral("plan.png"), {200, 100}, Qt::darkGreen);
    model->createElement(BackgroundElement(QUuid(), path, 2.5, QPointF(30, 40), QRectF(0, 0, 101, 100), 0));
    ASSERT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Create Background"));
    ASSERT_EQ(model->elementCount(), 1u);
    const Archive::ObjectId id = model->elementIdAt(0);
    EXPECT_EQ(canvasList(), std::vector<uint32_t>{uint32_t(id)});
    EXPECT_FALSE(model->element(id)->imageUuid().isNull()) << "the file became a project resource";
    ASSERT_NE(model->layer(id), nullptr);
    EXPECT_EQ(model->layer(id)->imageSize(), QSize(101, 100));
    EXPECT_EQ(model->layer(id)->rect(), QRectF(30, 40, 253, 250)) << "252.5 rounds away from zero";
    EXPECT_TRUE(model->editBackgroundAction()->isVisible());

    stack().undo();
    EXPECT_EQ(model->elementCount(), 0u);
    EXPECT_EQ(model->layer(id), nullptr);
    EXPECT_FALSE(model->clearAction()->isVisible());
    stack().redo();
    EXPECT_EQ(model->elementCount(), 1u);
}

struct ZOrderCase
{
    const char* name;
    int operation; // 0 raise, 1 lower, 2 bring to top, 3 send to bottom
    std::initializer_list<int> selected; // indexes into the original order
    const char* order;                    // "" when nothing is pushed
};

TEST_F(ProjectBackgroundElementModelTest, EachReorderIsOneStepOrNoneWhenNothingMoves)
{
    const std::vector<Archive::ObjectId> ids = addImages(QStringLiteral("abcd"));
    const ZOrderCase cases[] = {
        {"raise of the top one", 0, {3}, ""},
        {"lower of the bottom one", 1, {0}, ""},
        {"raise of the second highest", 0, {2}, "abdc"},
        {"lower of one in the middle", 1, {2}, "acbd"},
        {"bring to top of two apart", 2, {0, 2}, "bdac"},
        {"send to bottom of two apart", 3, {1, 3}, "bdac"},
    };
    for (const ZOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(order(), QStringLiteral("abcd"));
        model->clearSelection();
        for (int index : c.selected)
            model->select(ids[std::size_t(index)], BackgroundElementModel::SelectAdd);
        const int steps = stack().index();
        const char* const actionName[] = {"raise", "lower", "top", "bottom"};
        QAction* action = c.operation == 0   ? model->raiseAction()
                          : c.operation == 1 ? model->lowerAction()
                          : c.operation == 2 ? model->bringToTopAction()
                                             : model->sendToBottomAction();
        ASSERT_TRUE(action->isEnabled()) << actionName[c.operation];
        action->trigger();
        if (*c.order == 0) {
            EXPECT_EQ(stack().index(), steps);
            EXPECT_EQ(order(), QStringLiteral("abcd"));
            continue;
        }
        ASSERT_EQ(stack().index(), steps + 1);
        EXPECT_EQ(stack().text(steps), QStringLiteral("Set Background Image Z Order"));
        EXPECT_EQ(order().toStdString(), c.order);
        EXPECT_EQ(model->selectedCount(), c.selected.size()) << "the moved images stay selected";
        stack().undo();
    }
}

TEST_F(ProjectBackgroundElementModelTest, DeletingThreeIsOneStepAndUndoPutsThemBackInPlace)
{
    const std::vector<Archive::ObjectId> ids = addImages(QStringLiteral("abcd"));
    model->select(idSet({ids[0], ids[1], ids[3]}), BackgroundElementModel::SelectAdd);
    const int steps = stack().count();
    model->deleteAction()->trigger();
    ASSERT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(stack().text(steps), QStringLiteral("Delete Background"));
    EXPECT_EQ(order(), QStringLiteral("c"));
    EXPECT_EQ(model->selectedCount(), 0u);
    EXPECT_FALSE(model->deleteAction()->isEnabled());
    stack().undo();
    EXPECT_EQ(order(), QStringLiteral("abcd"));

    // Clear is one step too; undoing the creation of the selected image deselects it.
    model->clearAction()->trigger();
    EXPECT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(model->elementCount(), 0u);
    stack().undo();
    model->clearSelection();
    model->select(ids[3], BackgroundElementModel::SelectAdd);
    EXPECT_TRUE(model->editAction()->isEnabled());
    // Undo the creations of d and c.
    stack().undo();
    stack().undo();
    EXPECT_EQ(order(), QStringLiteral("ab"));
    EXPECT_EQ(model->selectedCount(), 0u);
    for (QAction* action : {model->editAction(), model->raiseAction(), model->lowerAction()})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
}

TEST_F(ProjectBackgroundElementModelTest, AMoveIsOneStepAndUndoMovesTheSameLayerBack)
{
    const std::vector<Archive::ObjectId> ids = addImages(QStringLiteral("ab"));
    ImageLayer* layer = model->layer(ids[1]);
    const int steps = stack().count();
    model->offsetElements(idSet({ids[1]}), QPointF(0, 0));
    EXPECT_EQ(stack().count(), steps) << "a drag that ends where it began";
    model->offsetElements(idSet({ids[1]}), QPointF(15, -5));
    ASSERT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(stack().text(steps), QStringLiteral("Set Background Image Position"));
    EXPECT_EQ(model->element(ids[1])->position(), QPointF(25, -5));
    EXPECT_EQ(model->layer(ids[1])->rect(), QRectF(25, -5, 40, 20));
    stack().undo();
    EXPECT_EQ(model->layer(ids[1]), layer) << "the layer is kept";
    EXPECT_EQ(layer->rect(), QRectF(10, 0, 40, 20));
}

TEST_F(ProjectBackgroundElementModelTest, EditsMadeElsewhereReachTheModel)
{
    addImages(QStringLiteral("a"));
    QSignalSpy changed(model.get(), &BackgroundElementModel::elementsChanged);
    // The canvas resized outside the helper.
    inContext([] { Archive::edit<Layout>(0)->properties().size = QSize(12000, 3000); });
    EXPECT_EQ(model->arrangeScene()->canvasSize(), QSizeF(12000, 3000));
    EXPECT_GE(changed.count(), 1);

    // An id in the layout's list without an element is left out, before and after.
    inContext([] { Archive::edit<Layout>(0)->properties().backgroundElements.push_back(250); });
    EXPECT_EQ(model->elementCount(), 1u);
    EXPECT_EQ(model->element(250), nullptr);
    ProjectBackgroundElementModel another(*engine->editingContext().undoManager(), properties.get());
    EXPECT_EQ(another.elementCount(), 1u);
    EXPECT_NE(another.layer(another.elementIdAt(0)), nullptr);
    another.raiseAction()->trigger();
    another.sendToBottomAction()->trigger();
}

} // namespace
} // namespace project_background_element_model_test
