// Values typed into the properties pane of the running main window that cannot be kept as
// typed: the page keeps what it can and says what it did, instead of dropping the typed
// value silently or storing a wrapped one. And a value typed and confirmed, then undone
// and redone with the keys while the focus is still in the field.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "commands/scene_commands.h"
#include "commands/space_commands.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "output/fixture.h"
#include "groups/group.h"
#include "programming/compact_duration.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "commands/group_commands.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_renderer.h"
#include "widgets/fixture_sampler_property_widget.h"
#include "appengine/plan/zelvo_plan_item_provider.h"
#include "canvas/zelvo_plan_scene.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "plan_tools/fixture_order_editor.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "widgets/fixture_order_widgets.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "output/remote_device.h"
#include "widgets/device_number_spin_box.h"
#include "widgets/properties/remote_device_property_widget.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/undo_text_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/scene_command_members.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "output/fixture_instance.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/group_property_widget.h"
#include "widgets/properties/space_properties_widget.h"
#include "widgets/scene/scene_properties_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/user_number_spin_box.h"
#include "naming/object_names.h"
#include "output/rdm_device_id.h"
#include "ru_dev/commands/rdm_uid_commands.h"
#include "widgets/edit_rdm_uids_page.h"
#include "widgets/object_view_widget.h"
#include "models/fixture_rdm_uids_model.h"
#include "review_pictures.h"

namespace typed_values_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using helper_gui_driver::retypeAndConfirm;

class TypedValuesGuiTest : public WalkthroughWindowTest
{
protected:
    // The field of the shown page with the object name, after a click into it; its text
    // typed over with `text`, then Return.
    template <class Field>
    static Field* typeInto(const char* name, const QString& text)
    {
        auto* field = window().propertiesWidget()->findChild<Field*>(QLatin1String(name));
        EXPECT_NE(field, nullptr) << name;
        if (!field || !field->isVisible())
            return nullptr;
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        return field;
    }
    // Two static scenes placed side by side on the project's space, each a step of its own.
    static void placeTwoScenes(std::vector<Archive::ObjectId>& scenes)
    {
        for (const QPointF at : {QPointF(120, 300), QPointF(300, 300)}) {
            auto* create = new CreateSceneCommand(Scene::Static, SpaceLocation(0, at), false, engine().editingContext(),
                                                  scene_command_test::sceneCommandMembersOf(engine()));
            ASSERT_TRUE(engine().editingContext().undoManager()->push(create));
            scenes.push_back(Archive::ObjectId(create->sceneId()));
        }
        settle();
    }
    using Select = std::function<void(ZelvoSelectionManager&)>;
    // An object of each page the pane shows for one selected object.
    struct PageObjects
    {
        Archive::ObjectId group = 0;
        Archive::ObjectId scene = 0;
        struct Selects
        {
            Select fixture;
            Select otherFixture;
            // The project's own space, which has no position to type.
            Select space;
            // The fixtures' space.
            Select innerSpace;
            Select group;
            Select scene;
            Select nothing;
        };
        Selects selects() const
        {
            return {[](ZelvoSelectionManager& s) { s.selectFixture(0, SelectionManager::SelectExclusive); },
                    [](ZelvoSelectionManager& s) { s.selectFixture(1, SelectionManager::SelectExclusive); },
                    [](ZelvoSelectionManager& s) { s.selectSpace(0, SelectionManager::SelectExclusive); },
                    [](ZelvoSelectionManager& s) { s.selectSpace(1, SelectionManager::SelectExclusive); },
                    [id = group](ZelvoSelectionManager& s) { s.selectGroup(id, SelectionManager::SelectExclusive); },
                    [id = scene](ZelvoSelectionManager& s) { s.selectScene(id, SelectionManager::SelectExclusive); },
                    [](ZelvoSelectionManager&) {}};
        }
    };
    // Two fixtures in a space, a group and a scene, saved in `folder` and opened again with
    // File > Open.
    static void makePageObjects(const QTemporaryDir& folder, PageObjects& made)
    {
        UndoManager* undo = engine().editingContext().undoManager();
        ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60), QPoint(160, 60)}));
        auto* group = new CreateGroupCommand(0, engine().editingContext(), engine().nextSpaceColour());
        ASSERT_TRUE(undo->push(group));
        made.group = Archive::ObjectId(group->groupId());
        auto* scene = new CreateSceneCommand(Scene::Static, SpaceLocation(0, QPointF(120, 300)), false,
                                             engine().editingContext(),
                                             scene_command_test::sceneCommandMembersOf(engine()));
        ASSERT_TRUE(undo->push(scene));
        made.scene = Archive::ObjectId(scene->sceneId());
        settle();
        const QString file = folder.filePath(QStringLiteral("Typed.") + app().projectFileExtension());
        main_window_test::FileDialogsAnswered answered(file);
        ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
        settle();
    }
    // The fixtures of the instances selected as a user does on the plan: a plain click on the
    // first, Ctrl and a click on each further one.
    static void clickFixtures(std::initializer_list<int32_t> instances)
    {
        engine().workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
        settle();
        auto* canvas = window().findChild<PlanView*>();
        ASSERT_NE(canvas, nullptr);
        // The fixtures apart enough to click each.
        QRectF around;
        for (const int32_t instance : instances) {
            if (PlanFixture* item = engine().canvasServices().planScene()->fixtureItem(instance))
                around |= item->sceneBoundingRect();
        }
        canvas->fitInView(around.adjusted(-20, -20, 20, 20), Qt::KeepAspectRatio);
        Qt::KeyboardModifiers modifiers;
        for (const int32_t instance : instances) {
            PlanFixture* item = engine().canvasServices().planScene()->fixtureItem(instance);
            ASSERT_NE(item, nullptr) << instance;
            // A point where a click takes the fixture (a scene's mark or a fixture beside it
            // may lie over part of it), from its middle outwards.
            const QRect shown = canvas->mapFromScene(item->sceneBoundingRect()).boundingRect();
            const ZelvoPlanItemProvider& plan = *engine().canvasServices().planScene();
            const auto onFixture = [&](const QPoint& point) {
                return plan.itemAt(canvas->mapToScene(point), ZelvoPlanItemProvider::AllKinds) == item;
            };
            std::optional<QPoint> at;
            for (int step = 0; !at && step < shown.width() / 2; step += 2) {
                for (const QPoint offset : {QPoint(step, 0), QPoint(-step, 0), QPoint(0, step), QPoint(0, -step)}) {
                    if (!at && onFixture(shown.center() + offset))
                        at = shown.center() + offset;
                }
            }
            ASSERT_TRUE(at.has_value()) << "fixture " << instance << " shows on the plan";
            QTest::mouseMove(canvas->viewport(), *at);
            QTest::mouseClick(canvas->viewport(), Qt::LeftButton, modifiers, *at);
            settle();
            modifiers = Qt::ControlModifier;
        }
    }
    // The visible tool button of the panel that carries `action`, clicked.
    static void clickActionButton(QAction* action)
    {
        QToolButton* found = nullptr;
        for (QToolButton* button : window().findChildren<QToolButton*>()) {
            if (button->defaultAction() == action && button->isVisible())
                found = button;
        }
        ASSERT_NE(found, nullptr) << action->text().toStdString();
        ASSERT_TRUE(found->isEnabled()) << action->text().toStdString();
        clickCentre(found);
        settle();
    }
    // The effect-order page, for the fixtures of the instances clicked on the plan and the
    // fixture page's "Edit effect order".
    static FixtureOrderWidget* orderPageFor(std::initializer_list<int32_t> instances)
    {
        FixtureOrderEditor* orders = engine().canvasServices().fixtureOrderEditor();
        if (!orders->isActive()) {
            clickFixtures(instances);
            clickActionButton(engine().workspaceServices().propertyModels()->fixturePropertyModel()->action(
                FixturePropertyModel::EditEffectOrderAction));
        } else {
            clickFixtures(instances);
        }
        EXPECT_TRUE(orders->isActive());
        auto* page = qobject_cast<FixtureOrderWidget*>(window().propertiesWidget()->fixtureOrderPage());
        EXPECT_TRUE(page && page->isVisible());
        return page && page->isVisible() ? page : nullptr;
    }
    // The pixel-grid page, after the space page's grid edit of the fixtures' space.
    static FixtureSamplerPropertyWidget* pixelGridPage(const PageObjects& objects)
    {
        showSelectionHome();
        selectOnly(ZelvoContext::Spaces, objects.selects().innerSpace);
        FixtureSamplerEditor* editor = engine().canvasServices().fixtureSamplerEditor();
        clickActionButton(editor->editAction());
        EXPECT_TRUE(editor->isEditing());
        FixtureSamplerPropertyWidget* page = window().propertiesWidget()->fixtureSamplerPage();
        return editor->isEditing() && page->isVisible() ? page : nullptr;
    }
    static void selectOnly(ZelvoContext context, const std::function<void(ZelvoSelectionManager&)>& select)
    {
        engine().workspaceServices().contextManager()->setContext(context);
        ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
        selection->clearSelection(Fixture::ARRAY_ID);
        selection->clearArray(Scene::ARRAY_ID);
        select(*selection);
        selection->publishChanges();
        settle();
    }
};

// The number of another fixture, typed with Return: the fixture keeps its own, which the
// page shows again, and a tip at the box says that the number is in use.
TEST_F(TypedValuesGuiTest, ANumberInUseKeepsTheOwnNumberAndSaysSo)
{
    window().resize(1600, 1000);
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60), QPoint(160, 60)}));
    settle();
    const auto first = Archive::get<Fixture>(0);
    const auto second = Archive::get<Fixture>(1);
    ASSERT_TRUE(first && second);
    const int own = int(first->userId.number());
    const int taken = int(second->userId.number());
    ASSERT_NE(own, taken);

    selectOnly(ZelvoContext::Fixtures, [](ZelvoSelectionManager& s) { s.selectFixture(0, SelectionManager::SelectExclusive); });
    auto* number = typeInto<UserNumberSpinBox>("fixtureNumber", QString::number(taken));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->value(), own);
    EXPECT_EQ(int(Archive::get<Fixture>(0)->userId.number()), own);
    const QString said = UserNumberSpinBox::refusedText(taken, UserNumberSpinBox::NONE);
    EXPECT_EQ(QToolTip::text(), said);
    EXPECT_TRUE(QToolTip::isVisible());

    // A free number is taken as typed, without a word.
    QToolTip::hideText();
    number = typeInto<UserNumberSpinBox>("fixtureNumber", QString::number(taken + 40));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(int(Archive::get<Fixture>(0)->userId.number()), taken + 40);
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == said);
}

// The number of another scene, typed on a scene's page and left with Tab: the box put the
// scene's own number back, and the tip that said why vanished as the next field took the
// focus, so the number was refused without a word. The tip stays; with Return the box keeps
// the typed number to correct, the tip saying it is in use. A free number is taken, and the
// project opened again holds what the page showed.
TEST_F(TypedValuesGuiTest, ASceneNumberInUseIsSaidAtTheBoxWhetherLeftOrConfirmed)
{
    window().resize(1600, 1000);
    std::vector<Archive::ObjectId> scenes;
    ASSERT_NO_FATAL_FAILURE(placeTwoScenes(scenes));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Numbers.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    const auto numberOf = [](Archive::ObjectId scene) { return int(Archive::get<Scene>(scene)->userId.number()); };
    const int own = numberOf(scenes[0]);
    const int taken = numberOf(scenes[1]);
    ASSERT_NE(own, taken);
    const auto first = [id = scenes[0]](ZelvoSelectionManager& s) { s.selectScene(id, SelectionManager::SelectExclusive); };
    const struct
    {
        const char* what;
        Qt::Key confirm;
        int shown;
        QString said;
    } roads[] = {
        {"Tab", Qt::Key_Tab, own, UserNumberSpinBox::refusedText(taken, own)},
        {"Return", Qt::Key_Return, taken, UserNumberSpinBox::refusedText(taken, UserNumberSpinBox::NONE)},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        QToolTip::hideText();
        selectOnly(ZelvoContext::Scenes, first);
        QLineEdit* text = retypeAndConfirm(window().propertiesWidget(), "sceneNumber",
                                           QString::number(taken).toLatin1().constData(), road.confirm, settle);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QString::number(road.shown));
        EXPECT_EQ(numberOf(scenes[0]), own) << "the scene keeps its own number";
        EXPECT_EQ(numberOf(scenes[1]), taken);
        EXPECT_TRUE(QToolTip::isVisible()) << "said at the box";
        EXPECT_EQ(QToolTip::text(), road.said);
        if (road.confirm == Qt::Key_Tab)
            saveForReview(QStringLiteral("scene_page_number_in_use"));
    }
    QToolTip::hideText();
    selectOnly(ZelvoContext::Scenes, first);
    const int free = taken + 40;
    QLineEdit* text =
        retypeAndConfirm(window().propertiesWidget(), "sceneNumber", QString::number(free).toLatin1().constData(),
                         Qt::Key_Return, settle);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QString::number(free));
    EXPECT_EQ(numberOf(scenes[0]), free);
    answered.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    EXPECT_EQ(numberOf(scenes[0]), free);
    EXPECT_EQ(numberOf(scenes[1]), taken);
}

// A value the fixture page cannot keep as typed went without a word: a position past the
// space's outline stopped on it, one wholly outside left the fixture where it was, a
// number below a box's range, or a box emptied (the fixture's number too), was put back as the field was left or
// confirmed, and a number past its top lost the key that took it there. Each is now said under its section, whether Return or Tab confirms it, until the
// box is typed in again or another fixture is selected; the reopened project holds what the
// page showed.
TEST_F(TypedValuesGuiTest, AValueTheFixturePageCannotKeepIsSaidUnderItsSection)
{
    window().resize(1600, 1000);
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60), QPoint(160, 60)}));
    settle();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kept.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    const auto first = [](ZelvoSelectionManager& s) { s.selectFixture(0, SelectionManager::SelectExclusive); };
    const auto second = [](ZelvoSelectionManager& s) { s.selectFixture(1, SelectionManager::SelectExclusive); };
    selectOnly(ZelvoContext::Fixtures, first);
    auto* page = window().propertiesWidget()->findChild<FixturePropertyWidget*>();
    ASSERT_NE(page, nullptr);
    struct Row
    {
        const char* field;
        const char* typed;
        Qt::Key confirm;
        QLabel* said;
        const char* text;
    };
    const Row rows[] = {
        {"fixtureX", "300", Qt::Key_Return, page->placementRefusal(),
         "A fixture stays inside its space: X stops at its outline, at 60."},
        {"fixtureX", "700", Qt::Key_Tab, page->placementRefusal(),
         "A fixture stays inside its space: X stops at its outline, at 60."},
        {"fixtureY", "550", Qt::Key_Tab, page->placementRefusal(),
         "A fixture stays inside its space: Y stops at its outline, at 50."},
        {"fixtureHeight", "1", Qt::Key_Tab, page->appearanceRefusal(), "Height is from 4 to 1024: it stays 24."},
        {"fixtureWidth", "", Qt::Key_Return, page->appearanceRefusal(), "Width is from 4 to 1024: it stays 24."},
        {"fixtureEffectOrder", "0", Qt::Key_Return, page->topRefusal(), "Effect order is from 1 to 2000: it stays 1."},
        {"fixtureNumber", "", Qt::Key_Tab, page->topRefusal(), "Number is from 1 to 99999: it stays 1."},
        {"fixtureMaximumIntensity", "", Qt::Key_Tab, page->dimmingRefusal(),
         "Maximum intensity is from 0% to 100%: it stays 100%."},
        // Past the top: the last key was refused unseen, and 15 and 200 went out.
        {"fixtureMaximumIntensity", "150", Qt::Key_Tab, page->dimmingRefusal(),
         "Maximum intensity is from 0% to 100%: it stays 100%."},
        {"fixtureEffectOrder", "2005", Qt::Key_Return, page->topRefusal(), "Effect order is from 1 to 2000: it stays 1."},
        {"fixtureWidth", "2000", Qt::Key_Tab, page->appearanceRefusal(), "Width is from 4 to 1024: it stays 24."},
        {"fixtureAngle", "400", Qt::Key_Tab, page->appearanceRefusal(), "Angle is from -360° to 360°: it stays 0°."},
        {"fixtureAngle", "-1000", Qt::Key_Return, page->appearanceRefusal(),
         "Angle is from -360° to 360°: it stays 0°."},
        {"fixtureNumber", "100000", Qt::Key_Return, page->topRefusal(), "Number is from 1 to 99999: it stays 1."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " '" + row.typed + "'");
        EXPECT_FALSE(row.said->isVisible()) << "nothing said before";
        ASSERT_NE(retypeAndConfirm(page, row.field, row.typed, row.confirm, settle), nullptr);
        EXPECT_TRUE(row.said->isVisible());
        EXPECT_EQ(row.said->text(), QString::fromUtf8(row.text));
        if (row.confirm == Qt::Key_Tab)
            saveForReview(QStringLiteral("fixture_page_refused_%1").arg(QLatin1String(row.field)));
        // Another fixture takes it back, and so does typing in the box again.
        selectOnly(ZelvoContext::Fixtures, second);
        EXPECT_FALSE(row.said->isVisible());
        selectOnly(ZelvoContext::Fixtures, first);
    }
    auto* order = page->findChild<QSpinBox*>(QStringLiteral("fixtureEffectOrder"));
    typeInto<QSpinBox>("fixtureEffectOrder", QStringLiteral("0"));
    ASSERT_TRUE(page->topRefusal()->isVisible());
    QTest::keyClick(order, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(order, QStringLiteral("7"));
    EXPECT_FALSE(page->topRefusal()->isVisible());
    QTest::keyClick(order, Qt::Key_Return);
    settle();
    EXPECT_FALSE(page->topRefusal()->isVisible());

    answered.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    const auto instance = Archive::get<FixtureInstance>(0);
    const auto fixture = Archive::get<Fixture>(0);
    ASSERT_TRUE(instance && fixture);
    EXPECT_EQ(instance->location.position, QPointF(600, 500)) << "on the outline, as shown";
    EXPECT_EQ(int(instance->width), 240);
    EXPECT_EQ(int(instance->height), 240);
    EXPECT_EQ(int(fixture->effectOrder), 7);
    EXPECT_EQ(int(instance->angle), 0);
    EXPECT_EQ(int(fixture->userId.number()), 1);
}

// The same on the space page: a number of none, an emptied position, and a position past
// the outline of the space around it, which the space stops on.
TEST_F(TypedValuesGuiTest, AValueTheSpacePageCannotKeepIsSaidUnderItsSection)
{
    window().resize(1600, 1000);
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
    auto* inner = new CreateSpaceCommand(1, QPointF(200, 200), QPolygonF(QRectF(0, 0, 100, 100)), engine().editingContext(),
                                         engine().nextSpaceColour(), engine().workspaceServices().preferences());
    ASSERT_TRUE(engine().editingContext().undoManager()->push(inner));
    const auto innerId = Archive::ObjectId(inner->spaceId());
    settle();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Rooms.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    const auto select = [](Archive::ObjectId id) {
        return [id](ZelvoSelectionManager& s) { s.selectSpace(id, SelectionManager::SelectExclusive); };
    };
    selectOnly(ZelvoContext::Spaces, select(innerId));
    auto* page = window().propertiesWidget()->findChild<SpacePropertiesWidget*>();
    ASSERT_NE(page, nullptr);
    const QString own = page->numberEditor()->text();
    struct Row
    {
        const char* field;
        const char* typed;
        Qt::Key confirm;
        QLabel* said;
        QString text;
    };
    const Row rows[] = {
        {"spaceNumber", "0", Qt::Key_Return, page->spaceRefusal(), "Number is from 1 to 99999: it stays " + own + "."},
        {"spaceNumber", "", Qt::Key_Tab, page->spaceRefusal(), "Number is from 1 to 99999: it stays " + own + "."},
        {"spaceNumber", "100000", Qt::Key_Tab, page->spaceRefusal(),
         "Number is from 1 to 99999: it stays " + own + "."},
        {"spaceX", "", Qt::Key_Tab, page->placementRefusal(), "it stays 20."},
        {"spaceX", "65", Qt::Key_Return, page->placementRefusal(),
         "A space stays inside the space around it: X stops at its outline, at 50."},
        {"spaceY", "90", Qt::Key_Tab, page->placementRefusal(),
         "A space stays inside the space around it: Y stops at its outline, at 40."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " '" + row.typed + "'");
        EXPECT_FALSE(row.said->isVisible()) << "nothing said before";
        ASSERT_NE(retypeAndConfirm(page, row.field, row.typed, row.confirm, settle), nullptr);
        EXPECT_TRUE(row.said->isVisible());
        EXPECT_TRUE(row.said->text().endsWith(row.text)) << row.said->text().toStdString();
        if (row.confirm == Qt::Key_Return && row.said == page->placementRefusal())
            saveForReview(QStringLiteral("space_page_refused_position"));
        selectOnly(ZelvoContext::Spaces, select(1));
        EXPECT_FALSE(row.said->isVisible()) << "another space takes it back";
        selectOnly(ZelvoContext::Spaces, select(innerId));
    }
    answered.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    selectOnly(ZelvoContext::Spaces, select(innerId));
    page = window().propertiesWidget()->findChild<SpacePropertiesWidget*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->numberEditor()->text(), own);
    EXPECT_EQ(page->xEditor()->spinBox()->text(), QStringLiteral("50")) << "on the outline, as shown";
    EXPECT_EQ(page->yEditor()->spinBox()->text(), QStringLiteral("40"));
}

// And on the group page: a number of none went back to the group's own without a word.
TEST_F(TypedValuesGuiTest, AGroupNumberOfNoneIsSaidUnderTheRows)
{
    window().resize(1600, 1000);
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
    UndoManager* undo = engine().editingContext().undoManager();
    auto* first = new CreateGroupCommand(0, engine().editingContext(), engine().nextSpaceColour());
    ASSERT_TRUE(undo->push(first));
    const auto firstId = Archive::ObjectId(first->groupId());
    auto* second = new CreateGroupCommand(0, engine().editingContext(), engine().nextSpaceColour());
    ASSERT_TRUE(undo->push(second));
    const auto secondId = Archive::ObjectId(second->groupId());
    settle();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Groups.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    const auto select = [](Archive::ObjectId id) {
        return [id](ZelvoSelectionManager& s) { s.selectGroup(id, SelectionManager::SelectExclusive); };
    };
    selectOnly(ZelvoContext::Groups, select(firstId));
    auto* page = window().propertiesWidget()->findChild<GroupPropertyWidget*>();
    ASSERT_NE(page, nullptr);
    UserNumberSpinBox* number = page->numberEditor();
    const QString own = number->text();
    for (const auto& [typed, confirm] :
         {std::pair{"0", Qt::Key_Return}, std::pair{"", Qt::Key_Tab}, std::pair{"100000", Qt::Key_Return}}) {
        SCOPED_TRACE(typed);
        QTest::mouseClick(number, Qt::LeftButton, {}, QPoint(6, number->height() / 2));
        QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(number, Qt::Key_Backspace);
        QTest::keyClicks(number, QString::fromLatin1(typed));
        QTest::keyClick(number, confirm);
        settle();
        EXPECT_EQ(number->text(), own);
        EXPECT_TRUE(page->numberRefusal()->isVisible());
        EXPECT_EQ(page->numberRefusal()->text(), "Number is from 1 to 99999: it stays " + own + ".");
        if (confirm == Qt::Key_Tab)
            saveForReview(QStringLiteral("group_page_refused_number"));
        selectOnly(ZelvoContext::Groups, select(secondId));
        EXPECT_FALSE(page->numberRefusal()->isVisible()) << "another group takes it back";
        selectOnly(ZelvoContext::Groups, select(firstId));
    }
}

// And on the scene page: a number of none, an emptied X and an emptied fade went back to
// what the scene had without a word. The fade of scenes that differ shows empty: left so, it
// changes nothing and says nothing.
TEST_F(TypedValuesGuiTest, AValueTheScenePageCannotKeepIsSaidUnderItsSection)
{
    window().resize(1600, 1000);
    std::vector<Archive::ObjectId> scenes;
    ASSERT_NO_FATAL_FAILURE(placeTwoScenes(scenes));
    const auto select = [](std::vector<Archive::ObjectId> ids) {
        return [ids](ZelvoSelectionManager& s) {
            for (Archive::ObjectId id : ids)
                s.selectScene(id, SelectionManager::Select);
        };
    };
    selectOnly(ZelvoContext::Scenes, select({scenes[1]}));
    ASSERT_NE(typeInto<NaturalTimeEditWidget>("sceneFade", QStringLiteral("7s")), nullptr);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Scenes.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    // A scene's fade, or -1 for one without a look.
    const auto fadeOf = [](Archive::ObjectId scene) -> int64_t {
        const auto content = Archive::get<StaticScene>(Archive::ObjectId(Archive::get<Scene>(scene)->contentId));
        return content ? int64_t{content->look.fadeTime()} : -1;
    };
    const int64_t fades[] = {fadeOf(scenes[0]), fadeOf(scenes[1])};
    ASSERT_NE(fades[0], fades[1]);

    selectOnly(ZelvoContext::Scenes, select({scenes[0]}));
    auto* page = window().propertiesWidget()->findChild<ScenePropertiesWidget*>();
    ASSERT_NE(page, nullptr);
    const QString number = page->findChild<UserNumberSpinBox*>(QStringLiteral("sceneNumber"))->text();
    const QString x = page->findChild<LengthSpinBox*>(QStringLiteral("sceneX"))->spinBox()->text();
    const QString fade = page->fadeEdit()->text();
    struct Row
    {
        const char* field;
        const char* typed;
        Qt::Key confirm;
        QLabel* said;
        QString text;
        QString shownAfter;
    };
    const Row rows[] = {
        {"sceneNumber", "0", Qt::Key_Return, page->sceneRefusal(), "it stays " + number + ".", number},
        {"sceneNumber", "", Qt::Key_Tab, page->sceneRefusal(), "it stays " + number + ".", number},
        {"sceneNumber", "100000", Qt::Key_Tab, page->sceneRefusal(), "it stays " + number + ".", number},
        {"sceneX", "", Qt::Key_Tab, page->placementRefusal(), "it stays " + x + ".", x},
        {"sceneFade", "", Qt::Key_Tab, page->timingRefusal(), "Type a length of time, such as 1:30 or 45s.", fade},
    };
    const int steps = engine().editingContext().undoManager()->baseStack()->count();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " '" + row.typed + "'");
        EXPECT_FALSE(row.said->isVisible()) << "nothing said before";
        QLineEdit* text = retypeAndConfirm(page, row.field, row.typed, row.confirm, settle);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(row.said->isVisible());
        EXPECT_TRUE(row.said->text().endsWith(row.text)) << row.said->text().toStdString();
        EXPECT_EQ(text->text(), row.shownAfter) << "the field shows what the scene keeps";
        if (row.said == page->timingRefusal() && row.confirm == Qt::Key_Tab)
            saveForReview(QStringLiteral("scene_page_refused_fade"));
        QTest::keyClicks(text, QStringLiteral("1"));
        EXPECT_FALSE(row.said->isVisible()) << "typing again takes it back";
        QTest::keyClick(text, Qt::Key_Backspace);
        selectOnly(ZelvoContext::Scenes, select({scenes[1]}));
        selectOnly(ZelvoContext::Scenes, select({scenes[0]}));
        EXPECT_FALSE(row.said->isVisible()) << "another scene takes it back";
    }
    EXPECT_EQ(engine().editingContext().undoManager()->baseStack()->count(), steps) << "nothing refused makes a step";

    // Both scenes, of differing fades: the field is empty, and left empty says nothing.
    selectOnly(ZelvoContext::Scenes, select(scenes));
    page = window().propertiesWidget()->findChild<ScenePropertiesWidget*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->fadeEdit()->text().isEmpty());
    QTest::mouseClick(page->fadeEdit(), Qt::LeftButton, {}, QPoint(6, page->fadeEdit()->height() / 2));
    QTest::keyClick(page->fadeEdit(), Qt::Key_Tab);
    settle();
    EXPECT_FALSE(page->timingRefusal()->isVisible());
    EXPECT_EQ(engine().editingContext().undoManager()->baseStack()->count(), steps);
    EXPECT_EQ(fadeOf(scenes[0]), fades[0]);
    EXPECT_EQ(fadeOf(scenes[1]), fades[1]);
}

// A scene fade typed as a long run of digits (a packed clock of 9999 hours) keeps the
// longest fade a scene holds, shown as such, instead of a wrapped fade of nothing.
TEST_F(TypedValuesGuiTest, AFadeLongerThanASceneHoldsKeepsTheLongest)
{
    window().resize(1600, 1000);
    auto* create = new CreateSceneCommand(Scene::Static, SpaceLocation(0, QPointF(120, 300)), false,
                                          engine().editingContext(), scene_command_test::sceneCommandMembersOf(engine()));
    ASSERT_TRUE(engine().editingContext().undoManager()->push(create));
    const auto sceneId = Archive::ObjectId(create->sceneId());
    settle();
    selectOnly(ZelvoContext::Scenes, [&](ZelvoSelectionManager& s) { s.selectScene(sceneId, SelectionManager::SelectExclusive); });
    auto* fade = typeInto<NaturalTimeEditWidget>("sceneFade", QStringLiteral("99999999"));
    ASSERT_NE(fade, nullptr);
    const auto content = Archive::get<StaticScene>(Archive::ObjectId(Archive::get<Scene>(sceneId)->contentId));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->look.fadeTime(), CompactDuration::LONGEST);
    EXPECT_EQ(fade->time(), millisecs(CompactDuration::LONGEST) * 10) << fade->text().toStdString();
}

// A name typed into the fixture page and neither confirmed nor left (no Return, Tab or click
// elsewhere) when the project is saved or closed: Save was off (nothing else changed) and
// Close did not ask, and the name was lost. The typed name is committed first, each way.
TEST_F(TypedValuesGuiTest, ATypedNameNotYetConfirmedIsSavedByCtrlSAndByCloseAnsweredSave)
{
    window().resize(1600, 1000);
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
    settle();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Hall.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    QStringList asked;
    Korvel::setMessageBoxRunner([&](QMessageBox& box) {
        asked << box.text();
        if (QAbstractButton* save = box.button(QMessageBox::Save))
            save->click();
    });
    const std::vector<std::pair<const char*, std::function<void(QLineEdit*)>>> ways = {
        {"Ctrl+S in the field", [](QLineEdit* field) { QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier); }},
        {"Close Project, answered Save", [](QLineEdit*) { KorvelApp::closeAction->trigger(); }},
    };
    for (const auto& [way, act] : ways) {
        SCOPED_TRACE(way);
        if (!app().project()) {
            answered.answerOnceMore(file);
            KorvelApp::openAction->trigger();
            settle();
        }
        ASSERT_NE(app().project(), nullptr);
        ASSERT_FALSE(app().project()->isModified());
        selectOnly(ZelvoContext::Fixtures,
                   [](ZelvoSelectionManager& s) { s.selectFixture(0, SelectionManager::SelectExclusive); });
        auto* name = window().propertiesWidget()->findChild<QLineEdit*>(QStringLiteral("fixtureName"));
        ASSERT_TRUE(name && name->isVisible());
        const QString typed = QStringLiteral("Typed for ") + QLatin1String(way);
        QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(6, name->height() / 2));
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, typed);
        asked.clear();
        act(name);
        settle();
        if (app().project()) {
            EXPECT_EQ(QApplication::focusWidget(), name) << "the field keeps the focus";
            EXPECT_FALSE(app().project()->isModified()) << "saved";
            running_app::deselectAndCloseProject();
            settle();
        } else {
            EXPECT_EQ(asked, QStringList{app().uiText(KorvelApp::UiText::ModifiedQuestion)});
        }
        answered.answerOnceMore(file);
        KorvelApp::openAction->trigger();
        settle();
        ASSERT_NE(app().project(), nullptr);
        EXPECT_EQ(Archive::get<Fixture>(0)->userId.name(), typed) << "the file holds the typed name";
    }
    Korvel::setMessageBoxRunner({});
}

// A value typed into a fixture's field and not yet confirmed, then a shortcut that acts on
// the chosen fixtures without taking the focus from the field (Ctrl+G groups them and shows
// the group's page): the value was lost without a word. It goes to the fixture it was typed
// for before the shortcut acts, and the file opened again by its path holds it.
TEST_F(TypedValuesGuiTest, ATypedValueNotYetConfirmedGoesToItsFixtureBeforeAShortcutActs)
{
    window().resize(1600, 1000);
    QTemporaryDir folder;
    PageObjects objects;
    ASSERT_NO_FATAL_FAILURE(makePageObjects(folder, objects));
    const QString file = folder.filePath(QStringLiteral("Typed.") + app().projectFileExtension());
    const struct
    {
        const char* field;
        QString typed;
        std::function<QString(const Fixture&)> held;
    } cases[] = {
        {"fixtureName", QStringLiteral("Stage left"), [](const Fixture& f) { return f.userId.name(); }},
        {"fixtureNumber", QStringLiteral("77"), [](const Fixture& f) { return QString::number(f.userId.number()); }},
    };
    const struct
    {
        const char* name;
        std::function<void(QWidget*)> act;
    } shortcuts[] = {
        {"Ctrl+G", [](QWidget* field) { QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier); }},
    };
    const auto groups = [] {
        int count = 0;
        for (auto it = Archive::iterateCurrent<Group>(); it.advance();)
            ++count;
        return count;
    };
    for (const auto& shortcut : shortcuts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(shortcut.name) + ", " + c.field);
            selectOnly(ZelvoContext::Fixtures, objects.selects().fixture);
            auto* field = window().propertiesWidget()->findChild<QWidget*>(QLatin1String(c.field));
            ASSERT_TRUE(field && field->isVisible());
            auto* text = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field) : field->findChild<QLineEdit*>();
            ASSERT_NE(text, nullptr);
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(text, c.typed);
            const int before = groups();
            shortcut.act(text);
            settle();
            EXPECT_EQ(groups(), before + 1) << "the shortcut acted";
            EXPECT_EQ(c.held(*Archive::get<Fixture>(0)), c.typed) << "the fixture it was typed for holds it";
            EXPECT_NE(c.held(*Archive::get<Fixture>(1)), c.typed);
        }
    }
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    for (const auto& c : cases)
        EXPECT_EQ(c.held(*Archive::get<Fixture>(0)), c.typed) << c.field << " in the file opened again";
}

// A value typed into a field and confirmed with Return, the focus still in the field: Ctrl+Z
// undoes the project's step (the field took the key for its own typing, and nothing was
// undone), Ctrl+Shift+Z and Ctrl+Y redo it, each as one step named for the edit, and the page
// shows what the project holds, also once the object is selected again. A field still being
// typed in undoes its own typing; a value typed as it stands makes no step.
TEST_F(TypedValuesGuiTest, UndoAndRedoAfterATypedValueTakeTheProjectsStep)
{
    window().resize(1600, 1000);
    QTemporaryDir folder;
    PageObjects objects;
    ASSERT_NO_FATAL_FAILURE(makePageObjects(folder, objects));
    UndoManager* undo = engine().editingContext().undoManager();
    QUndoStack* steps = undo->activeStack();
    const auto& [fixture, otherFixture, space, innerSpace, theGroup, theScene, nothing] = objects.selects();
    struct Case
    {
        ZelvoContext context;
        const Select* select;
        const Select* other;
        const char* field;
        QString typed;
        QString step;
    };
    const Case cases[] = {
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureName", "Stage left", "Set Fixture Name"},
        // The coordinates apart, and the sizes: one typed right after the other merges into
        // its step.
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureX", "30", "Set Fixture Position"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureWidth", "30", "Set Fixture Size"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureNumber", "77", "Set Fixture Number"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureHeight", "40", "Set Fixture Size"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureEffectOrder", "5", "Set Fixture Effect Order"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureY", "20", "Set Fixture Position"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureAngle", "45", "Set Fixture Angle"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureMaximumIntensity", "40",
         "Set Maximum Intensity for Fixture"},
        {ZelvoContext::Spaces, &space, &nothing, "spaceName", "Foyer", "Set Space Name"},
        {ZelvoContext::Spaces, &innerSpace, &space, "spaceX", "30", "Set Space Position"},
        {ZelvoContext::Spaces, &space, &nothing, "spaceNumber", "12", "Set Space Number"},
        {ZelvoContext::Spaces, &innerSpace, &space, "spaceY", "20", "Set Space Position"},
        {ZelvoContext::Groups, &theGroup, &nothing, "groupName", "Balcony", "Set Group Name"},
        {ZelvoContext::Groups, &theGroup, &nothing, "groupNumber", "12", "Set Group Number"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneName", "Evening", "Set Scene Name"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneX", "20", "Set Scene Position"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneNumber", "12", "Set Scene Number"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneY", "25", "Set Scene Position"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneFade", "3", "Set Scene Fade Time"},
    };
    // What the field shows: its text, or the grey suggestion of a default name.
    const auto shown = [](QLineEdit* text) { return text->text().isEmpty() ? text->placeholderText() : text->text(); };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(window().windowHandle(), key, modifiers);
        settle();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        selectOnly(c.context, *c.select);
        auto* field = window().propertiesWidget()->findChild<QWidget*>(QLatin1String(c.field));
        ASSERT_TRUE(field && field->isVisible());
        auto* text = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field) : field->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        const QString stored = shown(text);
        const int before = steps->index();
        // Shown again from the project, as another selection and back reads it.
        const auto shownAfresh = [&] {
            selectOnly(c.context, *c.other);
            selectOnly(c.context, *c.select);
            return shown(text);
        };

        // The value it holds, typed and confirmed: no step.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, text->text());
        QTest::keyClick(text, Qt::Key_Return);
        settle();
        EXPECT_EQ(steps->index(), before);
        EXPECT_EQ(shown(text), stored);

        // Typed, not yet confirmed: Ctrl+Z takes back the typing in the field only.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, c.typed);
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(steps->index(), before);
        EXPECT_NE(text->text(), c.typed);

        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, c.typed);
        QTest::keyClick(text, Qt::Key_Return);
        settle();
        ASSERT_EQ(steps->index(), before + 1) << "one step for the edit";
        EXPECT_TRUE(undo_text_test::undoOffers(*undo, c.step));
        const QString typed = shown(text);
        ASSERT_NE(typed, stored);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == field || field->isAncestorOf(focus)) << "the focus stays in the field";

        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(steps->index(), before);
        EXPECT_EQ(shown(text), stored);
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(steps->index(), before + 1);
        EXPECT_EQ(shown(text), typed);
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shownAfresh(), stored);
        press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(steps->index(), before + 1);
        EXPECT_EQ(shown(text), typed);
        EXPECT_EQ(shownAfresh(), typed);
    }
}

// Counts the Escape presses that reach the window, as one the field leaves unhandled does.
class EscapesSeen : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++count;
        return false;
    }
};

// Escape in a field of the pane, one object selected, gives up what was typed there: the
// field shows what the object holds again, the focus stays in it, and leaving the field (Tab)
// or confirming it (Return) sends nothing: no step, and the object shows what it held when
// selected again. The key goes no further, so that the window keeps its mode.
TEST_F(TypedValuesGuiTest, EscapeInAFieldGivesUpWhatWasTyped)
{
    window().resize(1600, 1000);
    QTemporaryDir folder;
    PageObjects objects;
    ASSERT_NO_FATAL_FAILURE(makePageObjects(folder, objects));
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    const auto& [fixture, otherFixture, space, innerSpace, theGroup, theScene, nothing] = objects.selects();
    struct Case
    {
        ZelvoContext context;
        const Select* select;
        const Select* other;
        const char* field;
        const char* typed;
    };
    const Case cases[] = {
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureName", "Stage left"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureNumber", "77"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureEffectOrder", "5"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureX", "30"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureY", "20"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureWidth", "30"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureHeight", "40"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureAngle", "45"},
        {ZelvoContext::Fixtures, &fixture, &otherFixture, "fixtureMaximumIntensity", "40"},
        {ZelvoContext::Spaces, &innerSpace, &space, "spaceName", "Foyer"},
        {ZelvoContext::Spaces, &innerSpace, &space, "spaceNumber", "12"},
        {ZelvoContext::Spaces, &innerSpace, &space, "spaceX", "30"},
        {ZelvoContext::Spaces, &innerSpace, &space, "spaceY", "20"},
        {ZelvoContext::Groups, &theGroup, &nothing, "groupName", "Balcony"},
        {ZelvoContext::Groups, &theGroup, &nothing, "groupNumber", "12"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneName", "Evening"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneNumber", "12"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneX", "20"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneY", "25"},
        {ZelvoContext::Scenes, &theScene, &nothing, "sceneFade", "3"},
    };
    // What the field shows: its text, or the grey suggestion of a default name.
    const auto shown = [](QLineEdit* text) { return text->text().isEmpty() ? text->placeholderText() : text->text(); };
    EscapesSeen escapes;
    window().installEventFilter(&escapes);
    for (const Case& c : cases) {
        for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(c.field) + (leave == Qt::Key_Tab ? ", then Tab" : ", then Return"));
            selectOnly(c.context, *c.select);
            auto* field = window().propertiesWidget()->findChild<QWidget*>(QLatin1String(c.field));
            ASSERT_TRUE(field && field->isVisible() && field->isEnabled());
            auto* text =
                qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field) : field->findChild<QLineEdit*>();
            ASSERT_NE(text, nullptr);
            const QString stored = shown(text);
            const int before = steps->index();
            escapes.count = 0;

            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(text, QString::fromLatin1(c.typed));
            ASSERT_NE(shown(text), stored);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            settle();
            EXPECT_EQ(shown(text), stored) << "what was typed is given up";
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == field || field->isAncestorOf(focus)) << "the focus stays in the field";
            EXPECT_EQ(escapes.count, 0) << "the window does not see the Escape";

            QTest::keyClick(QApplication::focusWidget(), leave);
            settle();
            EXPECT_EQ(steps->index(), before)
                << "no step: " << steps->text(steps->index() - 1).toStdString();
            EXPECT_EQ(shown(text), stored);
            selectOnly(c.context, *c.other);
            selectOnly(c.context, *c.select);
            EXPECT_EQ(shown(text), stored) << "the object keeps its own";
            // What a failure stored is taken back, for the next row to start from.
            steps->setIndex(before);
            settle();
        }
    }
    window().removeEventFilter(&escapes);
}

// The rows and columns of a space's pixel grid, typed in the grid edit that the space page's
// "Edit pixel grid..." opens: the grid, on the plan and in the engine, keeps its count while
// the digits are typed and takes the number once it is confirmed, as one step of the edit.
// Escape gives up a count typed and keeps the grid edit open; a second Escape leaves it.
TEST_F(TypedValuesGuiTest, APixelGridCountGoesToTheGridOnceConfirmed)
{
    window().resize(1600, 1000);
    QTemporaryDir folder;
    PageObjects objects;
    ASSERT_NO_FATAL_FAILURE(makePageObjects(folder, objects));
    showSelectionHome();
    selectOnly(ZelvoContext::Spaces, objects.selects().innerSpace);
    FixtureSamplerEditor* editor = engine().canvasServices().fixtureSamplerEditor();
    QToolButton* edit = nullptr;
    for (QToolButton* button : window().propertiesWidget()->findChildren<QToolButton*>()) {
        if (button->defaultAction() == editor->editAction() && button->isVisible())
            edit = button;
    }
    ASSERT_NE(edit, nullptr) << "the space page offers the grid edit";
    ASSERT_TRUE(edit->isEnabled());
    clickCentre(edit);
    settle();
    ASSERT_TRUE(editor->isEditing());
    FixtureSamplerPropertyWidget* page = window().propertiesWidget()->fixtureSamplerPage();
    ASSERT_TRUE(page->isVisible());
    const int sampler = editor->samplerId();
    const auto grid = [&] { return FixtureSamplerCache::gridSize(sampler); };
    const auto original = grid();
    ASSERT_EQ(editor->renderer()->grid(), original);
    QUndoStack* steps = editor->undoStack();

    struct Count
    {
        QSpinBox* box;
        const char* typed;
        std::pair<uint16_t, uint16_t> confirmed;
    };
    const Count counts[] = {
        {page->rowsEditor(), "23", {23, original.second}},
        {page->columnsEditor(), "14", {23, 14}},
    };
    for (const Count& count : counts) {
        SCOPED_TRACE(count.box->objectName().toStdString());
        const auto held = grid();
        const int before = steps->index();
        QLineEdit* text = count.box->findChild<QLineEdit*>();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
        QTest::keyClick(count.box, Qt::Key_A, Qt::ControlModifier);
        for (const char digit : std::string_view(count.typed)) {
            QTest::keyClicks(count.box, QString(QLatin1Char(digit)));
            settle();
            EXPECT_EQ(grid(), held) << "after " << digit;
            EXPECT_EQ(editor->renderer()->grid(), held) << "the plan, after " << digit;
        }
        EXPECT_EQ(steps->index(), before);
        QTest::keyClick(count.box, Qt::Key_Return);
        settle();
        EXPECT_EQ(grid(), count.confirmed);
        EXPECT_EQ(editor->renderer()->grid(), count.confirmed);
        EXPECT_EQ(steps->index(), before + 1) << "one step";
        QTest::keyClick(count.box, Qt::Key_Tab);
        settle();
        EXPECT_EQ(steps->index(), before + 1) << "leaving makes no second step";
    }

    QSpinBox* rows = page->rowsEditor();
    QTest::mouseClick(rows->findChild<QLineEdit*>(), Qt::LeftButton, {}, QPoint(6, rows->height() / 2));
    QTest::keyClick(rows, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(rows, QStringLiteral("7"));
    QTest::keyClick(rows, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(editor->isEditing()) << "the first Escape gives up the typing only";
    EXPECT_EQ(rows->text(), QStringLiteral("23"));
    const int steps7 = steps->index();
    QTest::keyClick(rows, Qt::Key_Return);
    settle();
    EXPECT_EQ(grid(), (std::pair<uint16_t, uint16_t>(23, 14)));
    EXPECT_EQ(steps->index(), steps7);
    saveForReview(QStringLiteral("pixel_grid_page_counts_typed"));
    QTest::keyClick(rows, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(editor->isEditing()) << "the second Escape leaves the grid edit";
    EXPECT_EQ(grid(), original) << "and what it did is given up with it";
}

// The effect order typed in the effect-order mode went without a word when the box could not
// take it (emptied, or 0): it was put back as the field was left or confirmed. For fixtures of
// differing orders the box is blank, and leaving it blank gave every one of them order 1.
// Now a blank box of differing orders changes none and a refused order is said under the box,
// until it is typed in again or other fixtures are chosen.
TEST_F(TypedValuesGuiTest, AnEffectOrderTheOrderPageCannotTakeIsSaidAndABlankOneChangesNone)
{
    window().resize(1600, 1000);
    QTemporaryDir folder;
    PageObjects objects;
    ASSERT_NO_FATAL_FAILURE(makePageObjects(folder, objects));
    FixtureOrderEditor* orders = engine().canvasServices().fixtureOrderEditor();
    FixtureOrderWidget* page = orderPageFor({0, 1});
    ASSERT_NE(page, nullptr);
    const int32_t held[] = {orders->orderOf(0), orders->orderOf(1)};
    ASSERT_NE(held[0], held[1]) << "the fixtures differ in their order";
    QSpinBox* box = page->effectOrderEditor();
    EXPECT_TRUE(box->text().isEmpty()) << "differing orders";
    QLabel* said = page->effectOrderRefusal();
    const QString own = QString::number(held[0]);
    struct Row
    {
        bool both;
        const char* typed;
        Qt::Key confirm;
        // What is said (its end), empty for nothing.
        QString text;
        QString shownAfter;
    };
    const Row rows[] = {
        {true, "", Qt::Key_Tab, {}, {}},
        {true, "", Qt::Key_Return, {}, {}},
        {true, "0", Qt::Key_Return, "each keeps its own.", {}},
        {true, "0", Qt::Key_Tab, "each keeps its own.", {}},
        {false, "", Qt::Key_Tab, "it stays " + own + ".", own},
        {false, "", Qt::Key_Return, "it stays " + own + ".", own},
        {false, "0", Qt::Key_Return, "it stays " + own + ".", own},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.both ? "both '" : "one '") + row.typed + "' " +
                     (row.confirm == Qt::Key_Tab ? "Tab" : "Return"));
        page = row.both ? orderPageFor({0, 1}) : orderPageFor({0});
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(said->isVisible()) << "nothing said before";
        QLineEdit* text = retypeAndConfirm(page, "fixtureOrderEffectOrder", row.typed, row.confirm, settle);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(orders->orderOf(0), held[0]);
        EXPECT_EQ(orders->orderOf(1), held[1]);
        EXPECT_EQ(said->isVisible(), !row.text.isEmpty());
        EXPECT_TRUE(said->text().endsWith(row.text)) << said->text().toStdString();
        EXPECT_EQ(text->text(), row.shownAfter);
        if (row.both && !row.text.isEmpty() && row.confirm == Qt::Key_Tab)
            saveForReview(QStringLiteral("fixture_order_page_refused_order"));
        if (said->isVisible()) {
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
            QTest::keyClicks(text, QStringLiteral("1"));
            EXPECT_FALSE(said->isVisible()) << "typing again takes it back";
            // Left as it was: blank for both, the own order for one.
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(text, Qt::Key_Backspace);
            QTest::keyClicks(text, row.shownAfter);
            QTest::keyClick(text, Qt::Key_Return);
            settle();
        }
    }

    // Escape gives up what was typed, and the mode stays.
    page = orderPageFor({0});
    ASSERT_NE(page, nullptr);
    QLineEdit* text = page->effectOrderEditor()->findChild<QLineEdit*>();
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("7"));
    QTest::keyClick(text, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(orders->isActive()) << "the first Escape gives up the typing only";
    EXPECT_EQ(text->text(), own);
    QTest::keyClick(text, Qt::Key_Tab);
    settle();
    EXPECT_EQ(orders->orderOf(0), held[0]);
    orders->cancelAction()->trigger();
    settle();
}

// A pixel-grid count the grid edit cannot take (emptied, or 0) was put back as the field was
// left or confirmed, without a word; now it is said under the counts, until typed in again.
TEST_F(TypedValuesGuiTest, APixelGridCountThePageCannotTakeIsSaidUnderTheCounts)
{
    window().resize(1600, 1000);
    QTemporaryDir folder;
    PageObjects objects;
    ASSERT_NO_FATAL_FAILURE(makePageObjects(folder, objects));
    FixtureSamplerPropertyWidget* page = pixelGridPage(objects);
    ASSERT_NE(page, nullptr);
    FixtureSamplerEditor* editor = engine().canvasServices().fixtureSamplerEditor();
    const auto grid = [&] { return FixtureSamplerCache::gridSize(editor->samplerId()); };
    const auto held = grid();
    const QString rows = QString::number(held.first);
    const QString columns = QString::number(held.second);
    struct Row
    {
        const char* field;
        const char* typed;
        Qt::Key confirm;
        QString text;
        QString shownAfter;
    };
    const Row cases[] = {
        {"fixtureSamplerRows", "", Qt::Key_Tab, "Rows is from 1 to 1000: it stays " + rows + ".", rows},
        {"fixtureSamplerRows", "0", Qt::Key_Return, "Rows is from 1 to 1000: it stays " + rows + ".", rows},
        {"fixtureSamplerColumns", "", Qt::Key_Return, "Columns is from 1 to 1000: it stays " + columns + ".",
         columns},
        {"fixtureSamplerColumns", "0", Qt::Key_Tab, "Columns is from 1 to 1000: it stays " + columns + ".", columns},
        {"fixtureSamplerAngle", "400", Qt::Key_Tab, QString::fromUtf8("Angle is from -360° to 360°: it stays 0°."),
         QString::fromUtf8("0°")},
    };
    QLabel* said = page->countRefusal();
    for (const Row& row : cases) {
        SCOPED_TRACE(std::string(row.field) + " '" + row.typed + "'");
        EXPECT_FALSE(said->isVisible()) << "nothing said before";
        QLineEdit* text = retypeAndConfirm(page, row.field, row.typed, row.confirm, settle);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(editor->isEditing());
        EXPECT_EQ(grid(), held);
        EXPECT_TRUE(said->isVisible());
        EXPECT_EQ(said->text(), row.text);
        EXPECT_EQ(text->text(), row.shownAfter);
        if (row.confirm == Qt::Key_Tab && std::string_view(row.field) == "fixtureSamplerRows")
            saveForReview(QStringLiteral("pixel_grid_page_refused_count"));
        if (std::string_view(row.field) == "fixtureSamplerAngle")
            saveForReview(QStringLiteral("pixel_grid_page_refused_angle"));
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
        QTest::keyClicks(text, QStringLiteral("1"));
        EXPECT_FALSE(said->isVisible()) << "typing again takes it back";
        QTest::keyClick(text, Qt::Key_Escape);
        settle();
    }
    editor->cancelAction()->trigger();
    settle();
}

// An effect order and pixel-grid counts typed and confirmed, then the mode's Commit: the
// reopened project holds what was typed.
TEST_F(TypedValuesGuiTest, TypedOrdersAndCountsAreInTheReopenedProject)
{
    window().resize(1600, 1000);
    QTemporaryDir folder;
    PageObjects objects;
    ASSERT_NO_FATAL_FAILURE(makePageObjects(folder, objects));
    main_window_test::FileDialogsAnswered answered(
        folder.filePath(QStringLiteral("Typed.") + app().projectFileExtension()));
    FixtureOrderEditor* orders = engine().canvasServices().fixtureOrderEditor();
    FixtureOrderWidget* orderPage = orderPageFor({0, 1});
    ASSERT_NE(orderPage, nullptr);
    ASSERT_NE(retypeAndConfirm(orderPage, "fixtureOrderEffectOrder", "37", Qt::Key_Return, settle), nullptr);
    EXPECT_EQ(orderPage->effectOrderEditor()->text(), QStringLiteral("37"));
    clickActionButton(orders->commitAction());
    EXPECT_FALSE(orders->isActive());

    FixtureSamplerPropertyWidget* gridPage = pixelGridPage(objects);
    ASSERT_NE(gridPage, nullptr);
    FixtureSamplerEditor* editor = engine().canvasServices().fixtureSamplerEditor();
    const int sampler = editor->samplerId();
    ASSERT_NE(retypeAndConfirm(gridPage, "fixtureSamplerRows", "6", Qt::Key_Tab, settle), nullptr);
    ASSERT_NE(retypeAndConfirm(gridPage, "fixtureSamplerColumns", "9", Qt::Key_Return, settle), nullptr);
    clickActionButton(editor->commitAction());
    EXPECT_FALSE(editor->isEditing());

    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    for (const uint32_t fixture : {0u, 1u}) {
        const auto stored = Archive::get<Fixture>(fixture);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->effectOrder, 37) << fixture;
    }
    EXPECT_EQ(FixtureSamplerCache::gridSize(sampler), (std::pair<uint16_t, uint16_t>(6, 9)));
}

// A remote device's number that another device of its type holds, an emptied number or 0 was
// put back as the field was left or confirmed, without a word. Now the line under the number
// says why, until the box is typed in again; a free number typed is in the reopened project.
TEST_F(TypedValuesGuiTest, ARemoteDeviceNumberThePageCannotTakeIsSaidUnderIt)
{
    window().resize(1600, 1000);
    constexpr uint8_t DMX_NODE = 114;
    std::vector<Archive::ObjectId> devices;
    for (const uint8_t number : {30, 31}) {
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(new RemoteDevice(RDKey(DMX_NODE, number)));
        Archive::add(RemoteDevice::ARRAY_ID, id, handle);
        UsageTracker::updateRemoteDevice(*handle);
        UsageTracker::commitWithUsage(context);
        devices.push_back(id);
    }
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Devices.") + app().projectFileExtension());
    {
        main_window_test::FileDialogsAnswered answered(file);
        ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    }
    settle();
    const auto pageOf = [&](Archive::ObjectId device) -> RemoteDevicePropertyWidget* {
        selectOnly(ZelvoContext::Network, [device](ZelvoSelectionManager& s) {
            s.clearAll();
            s.selectObject(RemoteDevice::ARRAY_ID, device, SelectionManager::SelectExclusive);
        });
        for (RemoteDevicePropertyWidget* page : window().findChildren<RemoteDevicePropertyWidget*>()) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    };
    RemoteDevicePropertyWidget* page = pageOf(devices[0]);
    ASSERT_NE(page, nullptr);
    QLabel* said = page->numberRefusal();
    struct Row
    {
        const char* typed;
        Qt::Key confirm;
        QString text;
    };
    const QString range = QStringLiteral("Number is from 1 to 200: it stays 30.");
    const Row rows[] = {
        {"31", Qt::Key_Return, UserNumberSpinBox::refusedText(31, 30)},
        {"31", Qt::Key_Tab, UserNumberSpinBox::refusedText(31, 30)},
        {"", Qt::Key_Tab, range},
        {"0", Qt::Key_Return, range},
        {"300", Qt::Key_Tab, range},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("'") + row.typed + "' " + (row.confirm == Qt::Key_Tab ? "Tab" : "Return"));
        EXPECT_FALSE(said->isVisible()) << "nothing said before";
        QLineEdit* text = retypeAndConfirm(page, "deviceNumber", row.typed, row.confirm, settle);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("30")) << "the field shows the device's number";
        EXPECT_EQ(Archive::get<RemoteDevice>(devices[0])->number(), 30);
        EXPECT_TRUE(said->isVisible());
        EXPECT_EQ(said->text(), row.text);
        if (row.confirm == Qt::Key_Return && std::string_view(row.typed) == "31")
            saveForReview(QStringLiteral("remote_device_page_refused_number"));
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
        QTest::keyClick(text, Qt::Key_End);
        QTest::keyClick(text, Qt::Key_Backspace);
        EXPECT_FALSE(said->isVisible()) << "typing again takes it back";
        QTest::keyClicks(text, QStringLiteral("0"));
        QTest::keyClick(text, Qt::Key_Return);
        settle();
    }

    ASSERT_NE(retypeAndConfirm(page, "deviceNumber", "45", Qt::Key_Return, settle), nullptr);
    EXPECT_FALSE(said->isVisible());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    EXPECT_EQ(Archive::get<RemoteDevice>(devices[0])->number(), 45) << "the reopened project holds the typed number";
    EXPECT_EQ(Archive::get<RemoteDevice>(devices[1])->number(), 31);
}

// A UID typed for a fixture's RDM list that another fixture holds, or that the fixture has
// already, was taken by the dialog and then added nowhere, without a word. The dialog keeps
// it and says which fixture holds it; a free UID goes to the list, and the file opened again
// holds exactly what the list showed.
TEST_F(TypedValuesGuiTest, AnRdmUidInUseIsRefusedInTheDialogWhereItIsTyped)
{
    window().resize(1600, 1000);
    QTemporaryDir folder;
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60), QPoint(160, 60)}));
    const uint64_t taken = Rdm::DeviceId{0x4f52, 0, 7}.toUint64();
    ASSERT_TRUE(engine().editingContext().undoManager()->push(new AddRdmUidToFixtureCommand(1, taken)));
    const QString file = folder.filePath(QStringLiteral("Uids.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    selectOnly(ZelvoContext::Fixtures, [](ZelvoSelectionManager& s) { s.selectFixture(0, SelectionManager::SelectExclusive); });
    QToolButton* edit = visibleButtonOf(engine().workspaceServices().propertyModels()->fixturePropertyModel()->action(
        FixturePropertyModel::EditRdmDeviceIdsAction));
    ASSERT_NE(edit, nullptr);

    const struct
    {
        const char* typed;
        // Said under the field, the dialog kept; empty when the UID is taken into the list.
        QString said;
    } rows[] = {
        {"4f52:00000007", QStringLiteral("%1 has the UID already.").arg(ObjectNames::fixtureName(1, true))},
        {"4F52:00000010:2", QString()},
        {"4f52:00000010:2", QStringLiteral("This fixture has the UID already.")},
    };
    const uint64_t added = Rdm::DeviceId{0x4f52, 2, 0x10}.toUint64();
    bool drove = false;
    // The helper and its dialog run event loops of their own: each is driven from inside.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, &window(), [&] {
        EditRdmUidsHelper* helper = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* shown = qobject_cast<EditRdmUidsHelper*>(widget); shown && shown->isVisible())
                helper = shown;
        if (!helper)
            return;
        driver.stop();
        deliverPosted();
        EditRdmUidsPage* page = helper->uidsPage();
        QAction* add = page->listWidget()->action(ObjectViewWidget::AddAction);
        QToolButton* addButton = nullptr;
        for (QToolButton* button : page->listWidget()->findChildren<QToolButton*>())
            if (button->defaultAction() == add && button->isVisible())
                addButton = button;
        if (!addButton) {
            ADD_FAILURE() << "the list's Add button";
            helper->reject();
            return;
        }
        for (const auto& row : rows) {
            SCOPED_TRACE(row.typed);
            EditRdmUidsPage::UidInputDialog* dialog = page->inputDialog();
            bool kept = false;
            QString error;
            QTimer::singleShot(0, helper, [&] {
                QLineEdit* field = dialog->lineEdit();
                QTest::keyClicks(field, QString::fromLatin1(row.typed));
                clickCentre(dialog->buttonBox()->button(QDialogButtonBox::Ok));
                kept = dialog->isVisible();
                error = dialog->errorLabel()->isVisible() ? dialog->errorLabel()->text() : QString();
                if (kept) {
                    EXPECT_EQ(field->text(), QString::fromLatin1(row.typed)) << "the typed UID stays";
                    if (&row == &rows[0])
                        korvel::test::saveReviewPicture(helper, QStringLiteral("edit_rdm_uids_dialog_uid_in_use"));
                    dialog->reject();
                }
            });
            clickCentre(addButton);
            deliverPosted();
            EXPECT_EQ(kept, !row.said.isEmpty());
            EXPECT_EQ(error, row.said);
            EXPECT_EQ(Archive::get<Fixture>(1)->rdmUids, std::vector<uint64_t>{taken});
            EXPECT_EQ(page->model().rowCount(), &row == &rows[0] ? 0 : 1) << "the free UID, once";
        }
        EXPECT_EQ(Archive::get<Fixture>(0)->rdmUids, std::vector<uint64_t>{added});
        clickCentre(helper->finishButton());
        drove = !helper->isVisible();
        if (helper->isVisible())
            helper->reject();
    });
    driver.start();
    clickCentre(edit);
    settle();
    EXPECT_TRUE(drove) << "Commit closed the helper";

    answered.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    EXPECT_EQ(Archive::get<Fixture>(0)->rdmUids, std::vector<uint64_t>{added});
    EXPECT_EQ(Archive::get<Fixture>(1)->rdmUids, std::vector<uint64_t>{taken});
}

} // namespace
} // namespace typed_values_gui_test
