/*
 * Tests ScenePropertyModel inside a working engine, with real scenes, selection and undo stack. A
 * test stores scenes with content of their own, selects some of them, then reads the model's
 * values, flags and actions, or edits through the model and looks at the archive. Several scenes
 * are shown as one: a value they share is valid, and a differing one is invalid. Edits answer true
 * or false, and the undo stack shows whether a refused one left anything behind. The model follows
 * selection changes and commits by itself, so the tests seldom refresh it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/scene_editor.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "output/layout.h"
#include "programming/timeline.h"
#include "property_model_test_support.h"
#include "property_models/scene_property_model.h"
#include "ru_dev/operations/timeline_operations.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"

namespace scene_property_model_test {
namespace {

using namespace std::chrono_literals;
using Model = ScenePropertyModel;
using Flags = AbstractPropertyModel::Flags;
constexpr Flags EDITABLE = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
constexpr Flags READ_ONLY = Flags(AbstractPropertyModel::Visible);
// Hidden properties keep their Enabled bit, so code that asks only for Enabled would take them for
// usable.
constexpr Flags HIDDEN = Flags(AbstractPropertyModel::Enabled);

class ScenePropertyModelTest : public property_model_test::EngineModelTest
{
protected:
    Model& model() { return *models().scenePropertyModel(); }

    // A scene of the type with content of its own, in the space at (x, y).
    static Archive::ObjectId addScene(uint8_t type, uint32_t number, const QString& name = {}, double x = 10,
                                      double y = 20, uint32_t space = 0, uint32_t fadeCs = 50)
    {
        // Filled in within the context, where the new scene's handle exists, and returned after it
        // closes.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto scene = Archive::create<Scene>();
            scene->type = type;
            scene->userId.setNumber(int32_t(number));
            // Number 0 means unnumbered and claims nothing. Other numbers are both stored on the
            // scene and claimed in the tracker, so that the two agree on which are taken.
            if (number != 0)
                UsageTracker::claimNumber(Scene::ARRAY_ID, number, false, -1);
            scene->userId.setName(name);
            scene->location = SpaceLocation(Archive::ObjectId(space), QPointF(x, y));
            if (type == Scene::Static || type == Scene::StaticContent) {
                auto content = Archive::create<StaticScene>();
                // In hundredths of a second, while the model speaks milliseconds: the default 50
                // reads as 500 ms.
                content->look.setFadeTime(fadeCs);
                scene->contentId = int32_t(content.objectId());
            } else {
                // Types other than the two static ones, dynamic included, get an empty timeline of
                // 20000 ms.
                auto timeline = Archive::create<Timeline>();
                timeline->setLength(20000);
                scene->contentId = int32_t(timeline.objectId());
            }
            id = scene.objectId();
        });
        return id;
    }
    static int32_t contentOf(Archive::ObjectId scene) { return Archive::get<Scene>(scene)->contentId; }
    // An element on the scene's timeline that ends at the time given.
    static void addElementEndingAt(Archive::ObjectId scene, int32_t end)
    {
        inContext([&] {
            auto timeline = Archive::edit<Timeline>(Archive::ObjectId(contentOf(scene)));
            TimelineEl el;
            el.value.setKind(1);
            TimelineBuilder::Operations builds;
            // The element starts at 1000, so the end passed in has to lie after that.
            PellixOperations::addTimelineElement(*timeline, el, 1000, end, 0, 0, -1, -1, QString(), builds);
        });
    }
    void select(std::initializer_list<Archive::ObjectId> ids)
    {
        // selectObject with Select adds to what is there, so the old selection goes first;
        // otherwise scenes from an earlier step would stay shown.
        engine.editingContext().selectionManager()->clearArray(Scene::ARRAY_ID);
        for (const Archive::ObjectId id : ids)
            engine.editingContext().selectionManager()->selectObject(Scene::ARRAY_ID, id, SelectionManager::Select);
    }
    static QPointF positionOf(Archive::ObjectId scene) { return Archive::get<Scene>(scene)->location.position; }
    static QString storedName(Archive::ObjectId scene) { return Archive::get<Scene>(scene)->userId.name(); }
    QAction* act(int id) { return model().action(id); }
};

TEST_F(ScenePropertyModelTest, NothingShownLeavesOnlyTheCanvasSize)
{
    inContext([] {
        auto layout = Archive::create<Layout>();
        LayoutProperties properties = layout->properties();
        properties.size = QSize(3000, 2000);
        layout->setProperties(properties);
    });
    // The canvas size comes from the layout, not from the selection, and is brought up to date by
    // a call of its own.
    model().updateCanvasSize();
    model().refresh();
    // CanvasSize must lie outside 0 to 9, since it stays valid while these are all invalid.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
        EXPECT_FALSE(model().value(id).isValid()) << id;
    EXPECT_EQ(model().value(Model::CanvasSize).toSize(), QSize(3000, 2000));
    EXPECT_FALSE(act(Model::Delete)->isEnabled());
    EXPECT_FALSE(act(Model::Edit)->isEnabled());
    EXPECT_FALSE(act(Model::CropToContent)->isVisible());
    // Compares the whole value, so Visible must be gone and Enabled still set.
    EXPECT_EQ(model().flags(Model::FadeTime), HIDDEN);
    EXPECT_EQ(model().flags(Model::Length), HIDDEN);
    // Neither 0 nor CanvasSize is listed.
    EXPECT_EQ(model().propertyIds(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(ScenePropertyModelTest, AnOffSceneAmongTheShownMakesEverythingReadOnly)
{
    const auto staticScene = addScene(Scene::Static, 1, QStringLiteral("Warm"), 10, 20, 0, 150);
    // Number 0 and the StaticContent type make this an Off scene. Fade and position equal those of
    // the other scene, so differences in the results come from the type alone.
    const auto off = addScene(Scene::StaticContent, 0, {}, 10, 20, 0, 150);
    select({staticScene, off});

    // Both fades are 150 hundredths, so the shared value still shows as 1500 ms even though it
    // can't be edited.
    EXPECT_EQ(model().value(Model::FadeTime).value<std::chrono::milliseconds>(), 1500ms);
    EXPECT_EQ(model().flags(Model::FadeTime), READ_ONLY);
    EXPECT_EQ(int(model().flags(Model::Name)), 0x2) << "the name's Enabled goes";
    // Both scenes are stored at (10, 20), yet no position is given, because one of them is an Off
    // scene.
    EXPECT_FALSE(model().value(Model::X).isValid());
    EXPECT_FALSE(model().value(Model::Y).isValid());
    EXPECT_FALSE(act(Model::Delete)->isEnabled());
    EXPECT_FALSE(act(Model::Edit)->isEnabled());

    select({off});
    // The scene has no stored name; Off is made up by the model, and the placeholder flag below
    // marks it as such.
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Off"));
    EXPECT_TRUE(model().flags(Model::Name).testFlag(AbstractPropertyModel::Placeholder));
    EXPECT_FALSE(model().flags(Model::X).testFlag(AbstractPropertyModel::Visible)) << "only Off scenes";
    EXPECT_FALSE(model().value(Model::Number).isValid()) << "an Off scene has no number";
}

TEST_F(ScenePropertyModelTest, NamesAndNumbersOfSeveralScenes)
{
    const auto a = addScene(Scene::Static, 1, QStringLiteral("Same"));
    const auto b = addScene(Scene::Static, 2, QStringLiteral("Same"));
    const auto c = addScene(Scene::Static, 3, QStringLiteral("Other"));
    const auto unnamed = addScene(Scene::Static, 4);

    select({a, c});
    EXPECT_FALSE(model().value(Model::Number).isValid());
    // The number stays visible but locked, since one number can't be given to two scenes.
    EXPECT_EQ(model().flags(Model::Number), READ_ONLY);
    EXPECT_FALSE(model().setValue(Model::Number, 9u)) << "more than one scene";
    // A refused edit must not leave an empty step on the undo stack.
    const int before = stack().count();
    EXPECT_FALSE(model().setValue(Model::Name, QString())) << "two names: an empty text is refused";
    EXPECT_EQ(stack().count(), before);

    select({a, b});
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Same"));
    // The same empty text was refused a moment ago. Here the scenes share one name, so it clears
    // both.
    ASSERT_TRUE(model().setValue(Model::Name, QString()));
    EXPECT_TRUE(storedName(a).isEmpty());
    EXPECT_TRUE(storedName(b).isEmpty());
    EXPECT_TRUE(model().flags(Model::Name).testFlag(AbstractPropertyModel::Placeholder));

    select({unnamed});
    // Built from the scene's type and number while no name is stored.
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Static 4"));
    // The exact value is compared, so an extra bit would fail as well as a missing one.
    EXPECT_EQ(int(model().flags(Model::Name)), 0x103);
    ASSERT_TRUE(model().setValue(Model::Number, 40u));
    EXPECT_EQ(model().value(Model::Number).toUInt(), 40u);
    // Scene b holds 2. The refusal must also leave the earlier 40 in place.
    EXPECT_FALSE(model().setValue(Model::Number, 2u)) << "a number another scene holds";
    ASSERT_TRUE(model().setValue(Model::Number, 41u));
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Set Scene Number"));
    // One undo goes from 41 straight back to 4, not to 40: the refused attempt in between doesn't
    // stop the two steps from merging.
    stack().undo();
    EXPECT_EQ(model().value(Model::Number).toUInt(), 4u) << "the two renumberings merged";
}

TEST_F(ScenePropertyModelTest, CropToContentTakesTheEndOfTheLastElement)
{
    const auto first = addScene(Scene::Timeline, 1);
    const auto second = addScene(Scene::Timeline, 2);
    // The element runs from 1000 to 12000 on a timeline of 20000, leaving 8000 ms to crop.
    addElementEndingAt(first, 12000);
    addElementEndingAt(second, 12000);

    select({first});
    EXPECT_EQ(model().value(Model::Length).value<std::chrono::milliseconds>(), 20000ms);
    EXPECT_EQ(model().flags(Model::Length), EDITABLE);
    ASSERT_TRUE(act(Model::CropToContent)->isVisible());
    ASSERT_TRUE(act(Model::CropToContent)->isEnabled());
    act(Model::CropToContent)->trigger();
    // Read from the archive, not from the model, to show that the crop was stored.
    EXPECT_EQ(Archive::get<Timeline>(Archive::ObjectId(contentOf(first)))->getLength(), 12000);
    EXPECT_FALSE(act(Model::CropToContent)->isVisible()) << "the content now ends where the timeline does";

    select({first, second});
    // The second timeline still has room to crop, so the action shows, but triggering it with two
    // timelines selected changes nothing.
    EXPECT_TRUE(act(Model::CropToContent)->isVisible());
    const int before = stack().count();
    act(Model::CropToContent)->trigger();
    EXPECT_EQ(stack().count(), before) << "two timelines: nothing is cropped";

    const auto staticScene = addScene(Scene::Static, 3);
    select({first, staticScene});
    // A static scene has no length, so adding one to the selection takes the property away for the
    // timeline too.
    EXPECT_FALSE(model().value(Model::Length).isValid());
    EXPECT_EQ(model().flags(Model::Length), HIDDEN);
}

// What the page shows is what an edit changes: the open scene, not the selection.
TEST_F(ScenePropertyModelTest, EditsGoToTheShownSceneNotTheSelection)
{
    // Both scenes start with equal positions and fades, so only the edited one can differ
    // afterwards.
    const auto selected = addScene(Scene::Static, 1, QStringLiteral("Selected"), 10, 20);
    const auto open = addScene(Scene::Static, 2, QStringLiteral("Open"), 10, 20);
    select({selected});
    SceneEditor* editor = engine.editingContext().sceneEditor();
    // Answers the editor's question in advance, whatever its argument, so that opening a scene
    // doesn't wait for a user.
    editor->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    editor->editScene(int32_t(open));
    // Opening may fail in this setup; going on would test the selection instead of the open scene.
    if (editor->currentSceneId() != open)
        GTEST_SKIP() << "the scene editor cannot open scenes without a project here";
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Open"));

    ASSERT_TRUE(model().offsetValue(Model::X, 100.0));
    ASSERT_TRUE(model().setValue(Model::FadeTime, QVariant::fromValue(2000ms)));
    EXPECT_EQ(positionOf(open).x(), 110.0);
    EXPECT_EQ(positionOf(selected).x(), 10.0);
    // 2000 ms are stored as 200 hundredths, while the selected scene keeps the default 50.
    EXPECT_EQ(Archive::get<StaticScene>(Archive::ObjectId(contentOf(open)))->look.fadeTime(), 200u);
    EXPECT_EQ(Archive::get<StaticScene>(Archive::ObjectId(contentOf(selected)))->look.fadeTime(), 50u);
    // Removes the ready-made answer from the editor again.
    editor->setAsker({});
}

TEST_F(ScenePropertyModelTest, FlagsAndValuesFollowCommitsAndMoveWithinOneSpace)
{
    // The scenes share X but not Y, so one coordinate has a common value and the other doesn't.
    const auto a = addScene(Scene::Static, 1, QStringLiteral("A"), 10, 20);
    const auto b = addScene(Scene::Dynamic, 2, QStringLiteral("B"), 10, 30);
    select({a, b});
    EXPECT_EQ(model().flags(Model::X), EDITABLE) << "both in one space";
    EXPECT_EQ(model().value(Model::X).toDouble(), 10.0);
    EXPECT_FALSE(model().value(Model::Y).isValid());
    EXPECT_EQ(model().flags(Model::FadeTime), EDITABLE);

    // Created after the selection, so it records only the signals that the edits below cause.
    QSignalSpy values(&model(), &Model::valueChanged);
    ASSERT_TRUE(model().offsetValue(Model::X, 5.0));
    // The offset is added to each scene, so their different Y values survive the move in X.
    EXPECT_EQ(positionOf(a), QPointF(15, 20));
    EXPECT_EQ(positionOf(b), QPointF(15, 30));
    // Also guards last(), which must not be called on an empty list.
    ASSERT_FALSE(values.isEmpty()) << "the commit refreshed the model";
    EXPECT_EQ(values.last().at(0).toInt(), int(Model::X));
    EXPECT_EQ(model().value(Model::X).toDouble(), 15.0);

    ASSERT_TRUE(model().setValue(Model::VisibleFlag, false));
    EXPECT_EQ(model().value(Model::VisibleFlag), QVariant(false));
    ASSERT_TRUE(model().setValue(Model::Recordable, false));
    // For a static scene the recordable setting is kept in its content, not in the scene itself.
    EXPECT_FALSE(Archive::get<StaticScene>(Archive::ObjectId(contentOf(a)))->recordable);
    // False also means that there was nothing to change, so a caller can't read it as an error
    // alone.
    EXPECT_FALSE(model().setValue(Model::Recordable, false)) << "nothing changes";
    EXPECT_FALSE(model().setValue(Model::SpaceId, 3u)) << "the space is read-only";
}

} // namespace
} // namespace scene_property_model_test
