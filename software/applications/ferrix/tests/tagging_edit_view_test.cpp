#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtWidgets/QProxyStyle>

#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>

#include "kit_test_support.h"
#include "ru_dev/commands/toggle_tag_command.h"
#include "ru_dev/operations/tag_operations.h"
#include "scene_test_support.h"
#include "scenes/scene.h"
#include "tagging/display_data_cache.h"
#include "widgets/style/tagging_delegate.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "widgets/tagging_edit_view.h"

namespace tagging_edit_view_test {
namespace {

// A tag set with the tags t[0] and t[1], shown in a tagging view over scenes 0, 1 and 2,
// of which scene 0 carries t[0]; scenes 0 and 1 are selected.
class TaggingEditViewTest : public scene_test::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene_test::inContext([this] {
            auto set = Archive::create<CustomTagSet>();
            set->userObjectId.setNumber(1);
            UsageTracker::addTagSet(*set);
            setId = int(set->objectId());
            for (int i = 0; i < 2; ++i) {
                auto tag = Archive::create<Tag>();
                PellixOperations::addTagToTagSet(*tag, set->objectId());
                t.push_back(int(tag->objectId()));
            }
            for (const Archive::ObjectId id : {0u, 1u, 2u})
                addNewObject(id, new Scene());
            PellixOperations::toggleTag(Scene::ARRAY_ID, scene_test::bits(500, {0}), Archive::ObjectId(t[0]));
        });
        auto* set = new QStandardItem(QStringLiteral("Occupancy"));
        set->setData(46, TaggingEditView::ARRAY_ID_ROLE);
        set->setData(setId, TaggingEditView::OBJECT_ID_ROLE);
        set->setData(46u, Tagging::ArrayIdRole);
        for (int i = 0; i < 2; ++i) {
            auto* tag = new QStandardItem(i == 0 ? QStringLiteral("Occupied") : QStringLiteral("Vacant"));
            tag->setData(47, TaggingEditView::ARRAY_ID_ROLE);
            tag->setData(t[size_t(i)], TaggingEditView::OBJECT_ID_ROLE);
            tag->setData(47u, Tagging::ArrayIdRole);
            set->appendRow(tag);
        }
        model.appendRow(set);
        // Made after the scenes, whose tags it reads once.
        cache = std::make_unique<Tagging::DisplayDataCache>(Scene::ARRAY_ID);
        cache->setObjectSelected(0, true);
        cache->setObjectSelected(1, true);
        view = std::make_unique<TaggingEditView>(*engine->editingContext().undoManager(), &model, cache.get());
        view->resize(400, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void TearDown() override
    {
        view.reset();
        cache.reset();
        SceneTest::TearDown();
    }

    QModelIndex chip(int row) const { return model.index(row, 0, model.index(0, 0)); }
    QPoint centre(const QModelIndex& index) const { return view->visualRect(index).center(); }
    // The cache hears of the scenes' new tags from its owner, as the helper tells it.
    void rereadScenes() { cache->updateObjects(scene_test::bits(500, {0, 1, 2})); }
    void press(const QModelIndex& index)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(index));
        rereadScenes();
    }
    static bool carries(Archive::ObjectId scene, int tag)
    {
        const bitvector& tags = Archive::get<Scene>(scene)->tags;
        return size_t(tag) < tags.size() && tags.test(size_t(tag));
    }
    // Which of scenes 0, 1 and 2 carry the tag, as "110".
    static std::string carriers(int tag)
    {
        std::string row;
        for (const Archive::ObjectId scene : {0u, 1u, 2u})
            row += carries(scene, tag) ? '1' : '0';
        return row;
    }
    QUndoStack& history() { return *engine->editingContext().undoManager()->baseStack(); }

    int setId = -1;
    std::vector<int> t;
    QStandardItemModel model;
    std::unique_ptr<Tagging::DisplayDataCache> cache;
    std::unique_ptr<TaggingEditView> view;
};

TEST_F(TaggingEditViewTest, IsAFramelessTopHeaderViewWithoutSelectionThatTheWalkthroughFinds)
{
    EXPECT_EQ(view->objectName(), QStringLiteral("tagsView"));
    EXPECT_EQ(view->layoutMode(), TagsView::TopHeaders);
    ASSERT_NE(view->taggingItemDelegate(), nullptr);
    EXPECT_EQ(view->taggingItemDelegate()->layoutMode, TaggingItemDelegate::TopHeaders);
    EXPECT_TRUE(dynamic_cast<TaggingDelegate*>(view->taggingItemDelegate()));
    EXPECT_EQ(view->taggingItemDelegate()->parent(), view.get());
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(view->frameStyle(), 0);
    EXPECT_TRUE(view->hasMouseTracking());
}

// Some selected scenes carry the tag: pressing it adds it to the others and leaves the
// tagged ones alone; now all carry it, so pressing again takes it off all. Space toggles
// the current chip as well.
TEST_F(TaggingEditViewTest, PressingAChipTogglesItForTheSelectedScenes)
{
    ASSERT_EQ(carriers(t[0]), "100");
    ASSERT_EQ(cache->tagStateOfTag(Archive::ObjectId(t[0])), Qt::PartiallyChecked);
    press(chip(0));
    EXPECT_EQ(carriers(t[0]), "110");
    ASSERT_EQ(history().count(), 1);
    EXPECT_EQ(history().text(0), QStringLiteral("Toggle Tag"));
    const auto* command = dynamic_cast<const ToggleTagCommand*>(history().command(0));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->arrayId(), Scene::ARRAY_ID);
    EXPECT_EQ(command->objectIds(), scene_test::bits(500, {1})) << "only the scene without the tag";
    EXPECT_EQ(command->tagId(), t[0]);

    press(chip(0));
    EXPECT_EQ(carriers(t[0]), "000");
    EXPECT_EQ(view->currentIndex(), chip(0)) << "the pressed chip is current";
    QTest::keyClick(view.get(), Qt::Key_Space);
    rereadScenes();
    EXPECT_EQ(carriers(t[0]), "110") << "activated toggles once more";
    EXPECT_EQ(history().count(), 3);

    history().undo();
    history().undo();
    EXPECT_EQ(carriers(t[0]), "110");
    history().undo();
    EXPECT_EQ(carriers(t[0]), "100");
}

// Where the desktop opens items with one click (the style's hint), a click on a chip brought
// an activation after its press, which toggled the chip straight back: the click changed
// nothing. A click toggles the chip once there as it does elsewhere, and a double click as a
// click does.
TEST_F(TaggingEditViewTest, AClickTogglesOnceWhereOneClickOpensItems)
{
    class OneClickOpens : public QProxyStyle
    {
    public:
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* returned) const override
        {
            if (hint == QStyle::SH_ItemView_ActivateItemOnSingleClick)
                return 1;
            return QProxyStyle::styleHint(hint, option, widget, returned);
        }
    };
    for (const bool oneClickOpens : {false, true}) {
        SCOPED_TRACE(oneClickOpens ? "one click opens" : "a double click opens");
        OneClickOpens style;
        if (oneClickOpens)
            view->setStyle(&style);
        const auto restore = qScopeGuard([this] { view->setStyle(nullptr); });
        ASSERT_EQ(carriers(t[1]), "000");
        press(chip(1));
        EXPECT_EQ(carriers(t[1]), "110") << "the click tags the selected scenes";
        press(chip(1));
        EXPECT_EQ(carriers(t[1]), "000");
        // A double click as the window system delivers it: a click, then the double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(chip(1)));
        rereadScenes();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre(chip(1)));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre(chip(1)));
        rereadScenes();
        EXPECT_EQ(carriers(t[1]), "110");
        press(chip(1));
        ASSERT_EQ(carriers(t[1]), "000");
    }
}

TEST_F(TaggingEditViewTest, HeadersAndAnEmptySelectionToggleNothing)
{
    press(model.index(0, 0));
    EXPECT_EQ(history().count(), 0) << "a tag-set header";
    cache->setObjectSelected(0, false);
    cache->setObjectSelected(1, false);
    press(chip(1));
    EXPECT_EQ(history().count(), 0) << "no scene selected: the command is refused";
    EXPECT_EQ(carriers(t[1]), "000");
}

TEST_F(TaggingEditViewTest, TheTagUnderTheMouseIsTheHoveredTag)
{
    const auto moveTo = [this](const QPoint& point) {
        QMouseEvent move(QEvent::MouseMove, point, view->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
    };
    moveTo(centre(chip(1)));
    EXPECT_EQ(cache->hoveredTag(), Archive::ObjectId(t[1]));
    moveTo(centre(chip(0)));
    EXPECT_EQ(cache->hoveredTag(), Archive::ObjectId(t[0]));
    moveTo(centre(model.index(0, 0)));
    EXPECT_EQ(cache->hoveredTag(), Archive::INVALID_OBJECT) << "a header is no tag";
    moveTo(centre(chip(1)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.get(), &leave);
    EXPECT_EQ(cache->hoveredTag(), Archive::INVALID_OBJECT);
}

} // namespace
} // namespace tagging_edit_view_test
