#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>

#include "appengine/plan/space_group_cache.h"
#include "appengine/plan/space_meta_data.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "groups/group.h"
#include "groups/space.h"
#include "models/scene_models.h"
#include "models/space_and_group_model.h"
#include "property_model_test_support.h"
#include "ru_dev/operations/space_operations.h"
#include "widgets/browser_item_delegates.h"

namespace browser_item_delegates_test {
namespace {

TEST(BrowserItemProxyModels, RowsAreEditableExceptTheOffSceneAndInvalidIndexes)
{
    QStandardItemModel source;
    for (uint number : {0u, 4u}) {
        auto* item = new QStandardItem(QStringLiteral("row"));
        item->setEditable(false);
        item->setData(number, SceneModel::NumberRole);
        source.appendRow(item);
    }
    EditBrowserItemProxyModel edit;
    edit.setSourceModel(&source);
    SceneBrowserItemProxyModel scenes;
    scenes.setSourceModel(&source);
    struct Row
    {
        const QAbstractItemModel* model;
        QModelIndex index;
        bool editable;
        const char* what;
    };
    const Row rows[] = {
        {&edit, edit.index(0, 0), true, "any row of the edit proxy"},
        {&edit, edit.index(1, 0), true, "the second row too"},
        {&scenes, scenes.index(0, 0), false, "the Off scene, without a number"},
        {&scenes, scenes.index(1, 0), true, "a numbered scene"},
    };
    for (const Row& row : rows) {
        const Qt::ItemFlags flags = row.model->flags(row.index);
        EXPECT_EQ(bool(flags & Qt::ItemIsEditable), row.editable) << row.what;
        EXPECT_TRUE(flags & Qt::ItemIsEnabled) << row.what << ": the source's flags stay";
    }
    EXPECT_EQ(edit.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(scenes.flags(QModelIndex()), Qt::NoItemFlags);
}

class BrowserDelegatesTest : public property_model_test::EngineModelTest
{
protected:
    static QStyleOptionViewItem optionAt(const QRect& rect)
    {
        QStyleOptionViewItem option;
        option.rect = rect;
        option.palette = QApplication::palette();
        option.state = QStyle::State_Enabled;
        return option;
    }
    void simulate(bool on)
    {
        ZelvoStateMachine* machine = engine.editingContext().stateMachine();
        if (on)
            machine->postEvent(new ActivateProjectSimulationEvent());
        else
            machine->postEvent(new DeactivateProjectSimulationEvent());
        ZelvoStateMachine::flushQueuedCalls(machine);
    }
};

class RecordingSceneDelegate : public SceneBrowserItemDelegate
{
public:
    using SceneBrowserItemDelegate::SceneBrowserItemDelegate;
    int pressed = 0;

protected:
    bool actionPressed(int, const QModelIndex&) override
    {
        ++pressed;
        return true;
    }
};

TEST_F(BrowserDelegatesTest, ThePlayButtonFollowsTheSimulationAndTakesOnlyItsOwnPresses)
{
    engine.editingContext().stateMachine()->postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(engine.editingContext().stateMachine());
    QStandardItemModel model;
    auto* item = new QStandardItem(QStringLiteral("Evening"));
    item->setData(7, SceneModel::NumberRole);
    model.appendRow(item);
    const QModelIndex index = model.index(0, 0);
    RecordingSceneDelegate delegate(engine.editingContext().stateMachine());
    const QStyleOptionViewItem option = optionAt(QRect(0, 0, 240, 40));

    CardStyle card = delegate.rowOptions(option, index);
    EXPECT_TRUE(card.actions.isEmpty()) << "no button before the simulation";
    QMouseEvent beside(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton, {});
    const QPoint playArea(230, 20);
    QMouseEvent early(QEvent::MouseButtonPress, playArea, playArea, Qt::LeftButton, Qt::LeftButton, {});
    EXPECT_FALSE(delegate.editorEvent(&early, &model, option, index)) << "an ordinary click without the button";

    simulate(true);
    ASSERT_TRUE(delegate.isSimulating());
    card = delegate.rowOptions(option, index);
    ASSERT_EQ(card.actions.size(), 1);
    EXPECT_EQ(card.actions.front().id, SceneBrowserItemDelegate::PLAY_ACTION);
    // Find the button where the style puts it.
    QPoint button;
    for (int x = 239; x > 0 && button.isNull(); --x)
        if (ZelvoStyle::hitTestRowAction(card, QPoint(x, 20)).first == SceneBrowserItemDelegate::PLAY_ACTION)
            button = QPoint(x - 2, 20);
    ASSERT_FALSE(button.isNull());
    QMouseEvent press(QEvent::MouseButtonPress, button, button, Qt::LeftButton, Qt::LeftButton, {});
    EXPECT_TRUE(delegate.editorEvent(&press, &model, option, index));
    EXPECT_EQ(delegate.pressed, 1);
    QMouseEvent move(QEvent::MouseMove, button, button, Qt::NoButton, Qt::LeftButton, {});
    EXPECT_TRUE(delegate.editorEvent(&move, &model, option, index)) << "moves over the button start no drag";
    QMouseEvent right(QEvent::MouseButtonPress, button, button, Qt::RightButton, Qt::RightButton, {});
    EXPECT_FALSE(delegate.editorEvent(&right, &model, option, index));
    EXPECT_FALSE(delegate.editorEvent(&beside, &model, option, index)) << "beside the button the row selects";
    EXPECT_EQ(delegate.pressed, 1);

    simulate(false);
    EXPECT_TRUE(delegate.rowOptions(option, index).actions.isEmpty());
}

TEST_F(BrowserDelegatesTest, SpacesWithChildrenStartTheirNestingLineAndGroupsShowTheirPattern)
{
    int32_t top = -1;
    int32_t child = -1;
    int32_t leaf = -1;
    inContext([&] {
        top = int32_t(Archive::create<Space>().objectId());
        Archive::edit<Space>(Archive::ObjectId(top))->colour = 0xFFFF0000u;
        child = PellixOperations::createSpace({10, 10}, QPolygonF(QRectF(0, 0, 50, 50)), top);
        Archive::edit<Space>(Archive::ObjectId(child))->colour = 0xFF00FF00u;
        leaf = PellixOperations::createSpace({10, 10}, QPolygonF(QRectF(0, 0, 20, 20)), child);
        Archive::edit<Space>(Archive::ObjectId(leaf))->colour = 0xFF0000FFu;
    });
    SpaceMetaData spaces;
    spaces.rebuild();
    SpaceGroupCache groups;
    groups.rebuild();
    SpaceBrowserItemDelegate delegate(&spaces, &groups);

    QStandardItemModel model;
    for (int32_t id : {top, leaf}) {
        auto* item = new QStandardItem(QStringLiteral("space"));
        item->setData(int(Space::ARRAY_ID), SpaceAndGroupModel::ArrayRole);
        item->setData(id, SpaceAndGroupModel::ObjectIdRole);
        model.appendRow(item);
    }
    const QRect rect(0, 0, 200, 40);
    const auto lineColourAt = [&](int row, QPoint at) {
        QImage image(rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        delegate.paint(&painter, optionAt(rect), model.index(row, 0));
        painter.end();
        return image.pixelColor(at);
    };
    EXPECT_EQ(lineColourAt(0, {5, 35}), spaces.colour(Archive::ObjectId(top))) << "at 4 pixels, lower half";
    EXPECT_NE(lineColourAt(0, {5, 5}), spaces.colour(Archive::ObjectId(top))) << "not in the upper half";
    EXPECT_NE(lineColourAt(1, {5, 35}), spaces.colour(Archive::ObjectId(leaf))) << "a leaf starts no line";

    CardStyle card;
    auto* groupItem = new QStandardItem(QStringLiteral("group"));
    groupItem->setData(int(Group::ARRAY_ID), SpaceAndGroupModel::ArrayRole);
    groupItem->setData(3, SpaceAndGroupModel::ObjectIdRole);
    model.appendRow(groupItem);
    delegate.updateStyleOption(card, model.index(2, 0));
    EXPECT_EQ(card.leftBrush.style(), Qt::TexturePattern) << "a group's hatch";
    CardStyle spaceCard;
    delegate.updateStyleOption(spaceCard, model.index(0, 0));
    EXPECT_NE(spaceCard.leftBrush.style(), Qt::TexturePattern);
}

} // namespace
} // namespace browser_item_delegates_test
