// The name fields of the properties pane for spaces, groups and scenes, in the main window:
// a default name shows greyed as a suggestion, a name of the object's own shows as text in
// the text colour, whichever way the name came (typed into the field or undone back).
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "commands/group_commands.h"
#include "commands/scene_commands.h"
#include "commands/space_commands.h"
#include "scenes/scene.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/space_location.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/scene_command_members.h"

namespace name_fields_gui_test {
namespace {

using namespace walkthrough_gui_driver;

int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour the field's letters are drawn in: of its pixels, the one furthest from the
// field's base colour.
QColor inkOf(QLineEdit* edit)
{
    const QImage image = edit->grab().toImage();
    const QColor base = edit->palette().color(QPalette::Base);
    QColor ink = base;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (colourDistance(pixel, base) > colourDistance(ink, base))
                ink = pixel;
        }
    }
    return ink;
}

// Whether the field shows the name as its own text, drawn in the text colour.
::testing::AssertionResult showsAsText(QLineEdit* edit, const QString& name)
{
    if (edit->text() != name)
        return ::testing::AssertionFailure() << "text \"" << edit->text().toStdString() << "\"";
    if (!edit->placeholderText().isEmpty())
        return ::testing::AssertionFailure() << "placeholder \"" << edit->placeholderText().toStdString() << "\"";
    const QColor ink = inkOf(edit);
    const QColor text = edit->palette().color(QPalette::Text);
    const QColor grey = edit->palette().color(QPalette::PlaceholderText);
    if (colourDistance(ink, text) >= colourDistance(ink, grey))
        return ::testing::AssertionFailure() << "drawn in " << ink.name().toStdString() << ", nearer the placeholder's "
                                             << grey.name().toStdString() << " than the text's "
                                             << text.name().toStdString();
    return ::testing::AssertionSuccess();
}

struct Kind
{
    const char* what;
    ZelvoContext context;
    const char* field;
    // Makes one object of the kind and selects it alone.
    std::function<void()> makeAndSelect;
};

class NameFieldsGuiTest : public WalkthroughWindowTest
{
};

TEST_F(NameFieldsGuiTest, ANamedSpaceGroupOrSceneShowsItsNameAsText)
{
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    UndoManager* undo = engine().editingContext().undoManager();
    const Kind kinds[] = {
        {"space", ZelvoContext::Spaces, "spaceName",
         [&] {
             auto* command = new CreateSpaceCommand(0, {200, 200}, QPolygonF(QRectF(0, 0, 300, 200)),
                                                    engine().editingContext(), engine().nextSpaceColour(),
                                                    engine().workspaceServices().preferences());
             ASSERT_TRUE(undo->push(command));
             selection->selectSpace(Archive::ObjectId(command->spaceId()), SelectionManager::SelectExclusive);
         }},
        {"group", ZelvoContext::Groups, "groupName",
         [&] {
             auto* command = new CreateGroupCommand(0, engine().editingContext(), engine().nextSpaceColour());
             ASSERT_TRUE(undo->push(command));
             selection->selectGroup(Archive::ObjectId(command->groupId()), SelectionManager::SelectExclusive);
         }},
        {"scene", ZelvoContext::Scenes, "sceneName",
         [&] {
             auto* command = new CreateSceneCommand(Scene::Static, SpaceLocation(0, {100, 100}), false,
                                                    engine().editingContext(),
                                                    scene_command_test::sceneCommandMembersOf(engine()));
             ASSERT_TRUE(undo->push(command));
             selection->selectScene(Archive::ObjectId(command->sceneId()), SelectionManager::SelectExclusive);
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        engine().workspaceServices().contextManager()->setContext(kind.context);
        kind.makeAndSelect();
        selection->publishChanges();
        deliverPosted();
        auto* field = window().propertiesPane()->findChild<QLineEdit*>(QLatin1String(kind.field));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        // A new object has its default name: a grey suggestion, no text.
        const QString suggested = field->placeholderText();
        ASSERT_FALSE(suggested.isEmpty());
        EXPECT_TRUE(field->text().isEmpty());

        // A name typed into the field shows as text; undone, the default name is a
        // suggestion again; redone, the name is text again.
        const QString name = QStringLiteral("North wing lobby");
        field->setFocus();
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
        deliverPosted();
        EXPECT_TRUE(showsAsText(field, name));
        undo->undoAction()->trigger();
        deliverPosted();
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_EQ(field->placeholderText(), suggested);
        undo->redoAction()->trigger();
        deliverPosted();
        EXPECT_TRUE(showsAsText(field, name));
    }
}

} // namespace
} // namespace name_fields_gui_test
