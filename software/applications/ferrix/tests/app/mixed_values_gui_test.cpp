// Fields of the fixture and space pages that show no value because the selected objects
// differ in it: left blank, or typed in and emptied again, they change no object and make no
// step; a number typed and confirmed goes to every selected object, once, as one step.
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "commands/space_commands.h"
#include "groups/space.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/fixture.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "property_models/fixture_property_model.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/properties/space_properties_widget.h"
#include "widgets/properties_widget.h"

namespace mixed_values_gui_test {
namespace {

using namespace walkthrough_gui_driver;

enum class Objects
{
    Fixtures,
    Spaces,
};

class MixedValuesGuiTest : public WalkthroughWindowTest
{
protected:
    // The objects of makeTwoDifferingOfEach saved in `folder`, closed and opened again with
    // File > Open.
    static void makeTwoDifferingOfEachAndOpenAgain(const QTemporaryDir& folder);
    // The two fixtures (0 and 1), or the two spaces (1 and 2), on their page.
    static void selectBoth(Objects objects)
    {
        const bool fixtures = objects == Objects::Fixtures;
        engine().workspaceServices().contextManager()->setContext(fixtures ? ZelvoContext::Fixtures
                                                                           : ZelvoContext::Spaces);
        ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
        selection->clearSelection(Fixture::ARRAY_ID);
        selection->clearArray(Space::ARRAY_ID);
        // One first, so that the page shows both afresh.
        for (const auto how : {SelectionManager::SelectExclusive, SelectionManager::Select}) {
            const uint32_t which = how == SelectionManager::Select ? 1 : 0;
            if (fixtures)
                selection->selectFixture(Archive::ObjectId(which), how);
            else
                selection->selectSpace(Archive::ObjectId(1 + which), how);
            selection->publishChanges();
            settle();
        }
    }
};

// Two DALI fixtures that differ in every numeric property of the page, in a space beside
// which a second one differs from it in its number and position (each test then saves them
// and opens the project again with File > Open).
void makeTwoDifferingOfEach()
{
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60), QPoint(160, 120)}));
    ASSERT_TRUE(engine().editingContext().undoManager()->push(new CreateSpaceCommand(
        0, QPointF(1000, 300), QPolygonF(QRectF(0, 0, 400, 300)), engine().editingContext(),
        engine().nextSpaceColour(), engine().workspaceServices().preferences())));
    deliverPosted();
    {
        Archive::EditContext context;
        const auto type = Archive::get<Fixture>(0)->fixtureType;
        Archive::edit<FixtureModel>(type)->elements[0].parameters[FixturePropertyModel::COLOUR_TEMPERATURE_FUNCTION];
        for (uint32_t id : {0u, 1u}) {
            auto fixture = Archive::edit<Fixture>(Archive::ObjectId(id));
            fixture->daliColourType = 2;
            fixture->daliProperties.minColourTemperature = 2700 + 300 * id;
            fixture->daliProperties.maxColourTemperature = 6000 + 500 * id;
            fixture->maximumIntensity = id == 0 ? Fixture::FULL_INTENSITY : Fixture::FULL_INTENSITY / 2;
            fixture->effectOrder = int32_t(3 + 4 * id);
            auto instance = Archive::edit<FixtureInstance>(Archive::ObjectId(id));
            instance->width = 240 + 60 * id;
            instance->height = 240 + 120 * id;
            instance->angle = 10 * id;
        }
        UsageTracker::commitWithUsage(context);
    }
}

// A field of the objects' page and what the first (0) or second (1) object holds.
struct Stored
{
    const char* field;
    std::function<int(uint32_t which)> of;
    Objects objects = Objects::Fixtures;
};

int spaceCoordinate(uint32_t which, int axis)
{
    const QPointF at = Archive::get<Space>(Archive::ObjectId(1 + which))->location.position;
    return int(axis == 0 ? at.x() : at.y());
}

const Stored STORED[] = {
    {"fixtureEffectOrder", [](uint32_t id) { return int(Archive::get<Fixture>(Archive::ObjectId(id))->effectOrder); }},
    {"fixtureMaximumIntensity",
     [](uint32_t id) {
         return int(qRound(100.0 * Archive::get<Fixture>(Archive::ObjectId(id))->maximumIntensity / Fixture::FULL_INTENSITY));
     }},
    {"fixtureMinimumCt",
     [](uint32_t id) { return int(Archive::get<Fixture>(Archive::ObjectId(id))->daliProperties.minColourTemperature); }},
    {"fixtureMaximumCt",
     [](uint32_t id) { return int(Archive::get<Fixture>(Archive::ObjectId(id))->daliProperties.maxColourTemperature); }},
    {"fixtureX",
     [](uint32_t id) { return int(Archive::get<FixtureInstance>(Archive::ObjectId(id))->location.position.x()); }},
    {"fixtureY",
     [](uint32_t id) { return int(Archive::get<FixtureInstance>(Archive::ObjectId(id))->location.position.y()); }},
    {"fixtureWidth", [](uint32_t id) { return int(Archive::get<FixtureInstance>(Archive::ObjectId(id))->width); }},
    {"fixtureHeight", [](uint32_t id) { return int(Archive::get<FixtureInstance>(Archive::ObjectId(id))->height); }},
    {"fixtureAngle", [](uint32_t id) { return int(Archive::get<FixtureInstance>(Archive::ObjectId(id))->angle); }},
    {"spaceX", [](uint32_t which) { return spaceCoordinate(which, 0); }, Objects::Spaces},
    {"spaceY", [](uint32_t which) { return spaceCoordinate(which, 1); }, Objects::Spaces},
};

void MixedValuesGuiTest::makeTwoDifferingOfEachAndOpenAgain(const QTemporaryDir& folder)
{
    ASSERT_NO_FATAL_FAILURE(makeTwoDifferingOfEach());
    const QString file = folder.filePath(QStringLiteral("Mixed.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
}

TEST_F(MixedValuesGuiTest, ABlankMixedFieldChangesNoObjectAndATypedNumberGoesToAllOnce)
{
    window().resize(1600, 1000);
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(makeTwoDifferingOfEachAndOpenAgain(folder));
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();

    // Numbers are given to one object at a time: for objects of differing numbers the box is
    // off, and shows none of them.
    for (const auto& [objects, name] :
         {std::pair{Objects::Fixtures, "fixtureNumber"}, std::pair{Objects::Spaces, "spaceNumber"}}) {
        SCOPED_TRACE(name);
        selectBoth(objects);
        auto* number = window().propertiesWidget()->findChild<QAbstractSpinBox*>(QLatin1String(name));
        ASSERT_TRUE(number && number->isVisible());
        EXPECT_FALSE(number->isEnabled());
        EXPECT_TRUE(number->text().isEmpty()) << number->text().toStdString();
    }

    // What the user does in the blank field; what each object then holds, when a number goes
    // to all (0: none does).
    struct Way
    {
        const char* name;
        std::function<void(QLineEdit*)> act;
        int typed;
    };
    const auto leave = [](QLineEdit* text) { QTest::keyClick(text, Qt::Key_Tab); };
    const Way ways[] = {
        {"clicked in and left", [&](QLineEdit* text) { leave(text); }, 0},
        {"Return in the blank field", [](QLineEdit* text) { QTest::keyClick(text, Qt::Key_Return); }, 0},
        {"a digit typed, erased, left",
         [&](QLineEdit* text) {
             QTest::keyClicks(text, QStringLiteral("9"));
             QTest::keyClick(text, Qt::Key_Backspace);
             leave(text);
         },
         0},
        {"two digits typed, erased, Return",
         [](QLineEdit* text) {
             QTest::keyClicks(text, QStringLiteral("45"));
             QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(text, Qt::Key_Delete);
             QTest::keyClick(text, Qt::Key_Return);
         },
         0},
        {"digits typed, then Escape and left",
         [&](QLineEdit* text) {
             QTest::keyClicks(text, QStringLiteral("45"));
             QTest::keyClick(text, Qt::Key_Escape);
             settle();
             leave(text);
         },
         -1},
    };
    // Typed as shown (lengths in centimetres), and as stored (in millimetres).
    const int confirmedValue[] = {12, 60, 4000, 6800, 30, 20, 50, 80, 45, 30, 20};
    const int storedValue[] = {12, 60, 4000, 6800, 300, 200, 500, 800, 45, 300, 200};
    static_assert(std::size(confirmedValue) == std::size(STORED) && std::size(storedValue) == std::size(STORED));
    for (size_t row = 0; row < std::size(STORED); ++row) {
        const Stored& stored = STORED[row];
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(stored.field) + ", " + way.name);
            selectBoth(stored.objects);
            auto* field = window().propertiesWidget()->findChild<QWidget*>(QLatin1String(stored.field));
            ASSERT_TRUE(field && field->isVisible());
            auto* text = field->findChild<QLineEdit*>();
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->text().isEmpty() || !text->text().front().isDigit()) << text->text().toStdString();
            const int first = stored.of(0);
            const int second = stored.of(1);
            ASSERT_NE(first, second);
            const int before = steps->index();
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
            way.act(text);
            settle();
            EXPECT_EQ(stored.of(0), first);
            EXPECT_EQ(stored.of(1), second);
            EXPECT_EQ(steps->index(), before) << "no step: " << steps->text(steps->index() - 1).toStdString();
            EXPECT_TRUE(text->text().isEmpty() || !text->text().front().isDigit()) << "still blank: " << text->text().toStdString();
            // What a failure stored is taken back, for the next way to start from differing values.
            steps->setIndex(before);
            settle();
        }
        SCOPED_TRACE(std::string(stored.field) + ", typed and confirmed");
        selectBoth(stored.objects);
        auto* field = window().propertiesWidget()->findChild<QWidget*>(QLatin1String(stored.field));
        auto* text = field->findChild<QLineEdit*>();
        const int before = steps->index();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
        QTest::keyClicks(text, QString::number(confirmedValue[row]));
        QTest::keyClick(text, Qt::Key_Return);
        settle();
        EXPECT_EQ(stored.of(0), storedValue[row]);
        EXPECT_EQ(stored.of(1), storedValue[row]);
        EXPECT_EQ(steps->index(), before + 1) << "one step";
        QTest::keyClick(text, Qt::Key_Tab);
        settle();
        EXPECT_EQ(steps->index(), before + 1) << "leaving makes no second step";
        steps->undo();
        settle();
        EXPECT_NE(stored.of(0), stored.of(1)) << "undone";
    }
}

// Text that is no number of the range, typed into a blank field and confirmed: no object
// changes, the field is blank again, and the page says that each object keeps its own.
TEST_F(MixedValuesGuiTest, ANumberOutOfRangeInABlankFieldIsSaidAndChangesNone)
{
    // Tall, so that the pane shows its DALI section for review.
    window().resize(1600, 1900);
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(makeTwoDifferingOfEachAndOpenAgain(folder));
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    auto* page = window().propertiesWidget()->findChild<FixturePropertyWidget*>();
    auto* spacePage = window().propertiesWidget()->findChild<SpacePropertiesWidget*>();
    ASSERT_TRUE(page && spacePage);
    struct Row
    {
        size_t stored;
        const char* typed;
        Qt::Key confirm;
        QLabel* said;
        const char* text;
    };
    const Row rows[] = {
        {0, "0", Qt::Key_Return, page->topRefusal(), "Effect order is from 1 to 2000: each keeps its own."},
        {3, "9", Qt::Key_Return, page->daliRefusal(), "Maximum CT is from 15 to 1000000: each keeps its own."},
        {2, "9", Qt::Key_Tab, page->daliRefusal(), "Minimum CT is from 15 to 1000000: each keeps its own."},
        {6, "1", Qt::Key_Return, page->appearanceRefusal(), "Width is from 4 to 1024: each keeps its own."},
        {9, "-5", Qt::Key_Return, spacePage->placementRefusal(), "X is from 0 to 800: each keeps its own."},
        {10, "-", Qt::Key_Tab, spacePage->placementRefusal(), "Y is from 0 to 600: each keeps its own."},
    };
    // The row's objects selected, its text typed into their blank field and confirmed, with
    // what they and the undo stack held before.
    struct Typed
    {
        QLineEdit* text = nullptr;
        int first = 0;
        int second = 0;
        int before = 0;
    };
    const auto typeInto = [&](const Row& row, Typed& typed) {
        const Stored& stored = STORED[row.stored];
        selectBoth(stored.objects);
        auto* field = window().propertiesWidget()->findChild<QWidget*>(QLatin1String(stored.field));
        ASSERT_TRUE(field && field->isVisible());
        typed.text = field->findChild<QLineEdit*>();
        typed.first = stored.of(0);
        typed.second = stored.of(1);
        typed.before = steps->index();
        QTest::mouseClick(typed.text, Qt::LeftButton, {}, QPoint(6, typed.text->height() / 2));
        QTest::keyClicks(typed.text, QString::fromLatin1(row.typed));
        QTest::keyClick(typed.text, row.confirm);
        settle();
    };
    for (const Row& row : rows) {
        const Stored& stored = STORED[row.stored];
        SCOPED_TRACE(std::string(stored.field) + " '" + row.typed + "'");
        Typed typed;
        ASSERT_NO_FATAL_FAILURE(typeInto(row, typed));
        const auto& [text, first, second, before] = typed;
        EXPECT_EQ(stored.of(0), first);
        EXPECT_EQ(stored.of(1), second);
        EXPECT_EQ(steps->index(), before);
        EXPECT_TRUE(text->text().isEmpty() || !text->text().front().isDigit()) << text->text().toStdString();
        EXPECT_TRUE(row.said->isVisible());
        EXPECT_EQ(row.said->text(), QString::fromUtf8(row.text));
        saveForReview(QStringLiteral("%1_page_mixed_refused_%2")
                          .arg(QLatin1String(stored.objects == Objects::Fixtures ? "fixture" : "space"),
                               QLatin1String(stored.field)));
    }

    // A position typed for spaces that cannot all take it: each goes as far as the outline
    // around it lets it, as one step; the field is blank, as they differ, and the page says
    // why instead of showing the number typed, which none of them holds. (Fixtures stop at
    // the one line of a side, on one position.)
    const Row stops[] = {
        {9, "790", Qt::Key_Tab, spacePage->placementRefusal(),
         "A space stays inside the space around it: X stops at the outline for some of them."},
    };
    for (const Row& row : stops) {
        const Stored& stored = STORED[row.stored];
        SCOPED_TRACE(std::string(stored.field) + " '" + row.typed + "'");
        Typed typed;
        ASSERT_NO_FATAL_FAILURE(typeInto(row, typed));
        const auto& [text, first, second, before] = typed;
        EXPECT_EQ(steps->index(), before + 1);
        EXPECT_TRUE(stored.of(0) != first || stored.of(1) != second) << "moved";
        EXPECT_NE(stored.of(0), stored.of(1)) << "each to its own outline";
        EXPECT_TRUE(text->text().isEmpty() || !text->text().front().isDigit()) << text->text().toStdString();
        EXPECT_TRUE(row.said->isVisible());
        EXPECT_EQ(row.said->text(), QString::fromUtf8(row.text));
        saveForReview(QStringLiteral("%1_page_mixed_stopped_%2")
                          .arg(QLatin1String(stored.objects == Objects::Fixtures ? "fixture" : "space"),
                               QLatin1String(stored.field)));
        steps->undo();
        settle();
    }
}

} // namespace
} // namespace mixed_values_gui_test
