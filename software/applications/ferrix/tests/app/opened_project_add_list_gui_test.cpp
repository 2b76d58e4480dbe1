// The add panel's fixture library in the running main window, whichever way the project was
// opened (the program started with its file, File > Open, the landing page's card, a new
// project): it lists the project's fixture types and follows every change of them.
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "app/zelvo_command_line_arguments.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "commands/space_commands.h"
#include "fixture_library/fixture_library.h"
#include "helpers/fixture_library/fixture_model_helper.h"
#include "helpers/fixture_library/fixture_model_helper_module.h"
#include "helpers/fixture_library/select_fixture_models_page.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/fixture_library_widget.h"
#include "widgets/painter_widget.h"
#include "widgets/zelvo_segmented_control.h"

namespace opened_project_add_list_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using main_window_test::fixtureLibraryRows;
using main_window_test::openFixtureLibrary;
using main_window_test::painterPart;

// The add panel's fixture library shows its list (not its empty note) and the list holds the
// name.
::testing::AssertionResult listsType(const QString& name)
{
    FixtureLibraryWidget* library = window().painterWidget()->fixtureLibrary();
    if (library->pages()->currentWidget() != library->view())
        return ::testing::AssertionFailure() << "the library says \"" << library->emptyLabel()->text().toStdString()
                                             << "\" over " << fixtureLibraryRows().size() << " rows";
    if (!fixtureLibraryRows().contains(name))
        return ::testing::AssertionFailure() << "no " << name.toStdString() << " among "
                                             << fixtureLibraryRows().join(QLatin1Char(',')).toStdString();
    return ::testing::AssertionSuccess();
}

class OpenedProjectAddListGuiTest : public WalkthroughWindowTest
{
protected:
    void TearDown() override
    {
        PopoverWidget::closePopovers();
        WalkthroughWindowTest::TearDown();
    }

    // A project with one RGB fixture in a space, saved in the test's folder and closed.
    QString savedProjectUsingRgb()
    {
        UndoManager* undo = engine().editingContext().undoManager();
        FixtureLibrary* library = engine().libraryServices().fixtureLibrary();
        const FixtureLibraryEntry* rgb = main_window_test::libraryType(QStringLiteral("RGB"));
        EXPECT_NE(rgb, nullptr);
        if (!rgb)
            return QString();
        EXPECT_TRUE(undo->push(new AddAndRemoveFixtureModelsCommand({rgb->key}, {}, engine().editingContext(), library)));
        auto* space = new CreateSpaceCommand(0, QPointF(100, 100), QPolygonF(QRectF(0, 0, 600, 500)),
                                             engine().editingContext(), engine().nextSpaceColour(),
                                             engine().workspaceServices().preferences());
        EXPECT_TRUE(undo->push(space));
        EXPECT_TRUE(undo->push(
            new CreateFixtureCommand(rgb->key, space->spaceId(), {QPoint(60, 60)}, engine().editingContext())));
        deliverPosted();
        const QString file = m_folder.filePath(QStringLiteral("Foyer.") + app().projectFileExtension());
        main_window_test::FileDialogsAnswered answered(file);
        EXPECT_TRUE(app().saveProject());
        running_app::deselectAndCloseProject();
        deliverPosted();
        EXPECT_EQ(app().project(), nullptr);
        return file;
    }

    QTemporaryDir m_folder;
};

// Started with the project file as its argument, as a file manager's double-click starts it,
// the program lists the project's RGB type among the types to add; a type the fixture library
// helper adds joins the list.
TEST_F(OpenedProjectAddListGuiTest, AProjectTheProgramStartsWithListsItsTypesAndFollowsTheHelper)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString file = savedProjectUsingRgb();
    ASSERT_FALSE(file.isEmpty());

    ZelvoCommandLineArguments arguments;
    ASSERT_TRUE(arguments.parse({QStringLiteral("vantix"), file})) << arguments.errorText().toStdString();
    app().postLaunch(arguments);
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    ASSERT_EQ(app().projectFilePath(), file);
    window().resize(1024, 768);
    ASSERT_TRUE(kit_test::showActive(&window()));
    QCoreApplication::processEvents();

    openFixtureLibrary();
    EXPECT_TRUE(listsType(QStringLiteral("RGB")));
    saveForReview(QStringLiteral("add_list_of_a_project_started_with"));
    const qsizetype before = fixtureLibraryRows().size();

    QString added;
    auto* configure = qobject_cast<QToolButton*>(painterPart("configureFixtureLibraryButton"));
    ASSERT_NE(configure, nullptr);
    ASSERT_TRUE(driveModalHelper<FixtureModelHelper>(configure, [&](FixtureModelHelper& helper) {
        SelectFixtureModelsPage& page = *helper.module()->selectPage();
        page.segments()->clickSegment(SelectFixtureModelsPage::GenericSegment);
        QCoreApplication::processEvents();
        QListView* generic = page.genericView()->view();
        QModelIndex other;
        for (int row = 0; row < generic->model()->rowCount(generic->rootIndex()) && !other.isValid(); ++row) {
            const QModelIndex at = generic->model()->index(row, 0, generic->rootIndex());
            if (at.data().toString() != QLatin1String("RGB"))
                other = at;
        }
        ASSERT_TRUE(other.isValid()) << "a generic type besides RGB";
        added = other.data().toString();
        generic->scrollTo(other);
        QTest::mouseClick(generic->viewport(), Qt::LeftButton, {}, generic->visualRect(other).center());
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    }));
    deliverPosted();

    openFixtureLibrary();
    EXPECT_TRUE(listsType(added));
    EXPECT_TRUE(listsType(QStringLiteral("RGB")));
    EXPECT_EQ(fixtureLibraryRows().size(), before + 1);
}

// Opened from File > Open or from its card on the landing page, the same project lists the
// same types; a new project lists none and says so.
TEST_F(OpenedProjectAddListGuiTest, EveryWayOfOpeningListsTheProjectsOwnTypes)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString file = savedProjectUsingRgb();
    ASSERT_FALSE(file.isEmpty());
    struct Opening
    {
        const char* way;
        std::function<void()> open;
        const char* listed;
    };
    main_window_test::FileDialogsAnswered answered(file);
    const Opening openings[] = {
        {"File > Open", [&] {
             answered.answerOnceMore(file);
             KorvelApp::openAction->trigger();
         }, "RGB"},
        {"the landing page's card", [&] { main_window_test::openByRecentCard(file); }, "RGB"},
        {"File > New", [] { ASSERT_TRUE(app().onNewProject()); }, nullptr},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.way);
        ASSERT_EQ(app().project(), nullptr);
        opening.open();
        deliverPosted();
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        ASSERT_NE(app().project(), nullptr);
        openFixtureLibrary();
        if (opening.listed) {
            EXPECT_TRUE(listsType(QString::fromLatin1(opening.listed)));
        } else {
            EXPECT_TRUE(fixtureLibraryRows().isEmpty());
            EXPECT_TRUE(window().painterWidget()->fixtureLibrary()->emptyLabel()->isVisible());
        }
        PopoverWidget::closePopovers();
        running_app::deselectAndCloseProject();
        deliverPosted();
    }
}

} // namespace
} // namespace opened_project_add_list_gui_test
