// The plan of a project just opened in the running main window, whichever way the user opened
// it (the program started with its file, its card on the landing page, File > Open) or made
// it new (File > New): it shows the plan fitted to the view as it ends up, the same as Zoom
// to fit then shows.
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QToolButton>

#include "app/zelvo_command_line_arguments.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/zelvo_plan_view.h"

namespace opened_project_plan_fit_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// The part of the plan the view shows, in the view's pixels from the plan's origin, and at
// what zoom.
struct Shown
{
    QPoint origin;
    double zoom = 0;
};

Shown shownPart(const ZelvoPlanView& view)
{
    return {view.mapFromScene(QPointF(0, 0)), view.transform().m11()};
}

class OpenedProjectPlanFitGuiTest : public WalkthroughWindowTest
{
protected:
    // A project of one RGB fixture in a space, saved in the test's folder and closed.
    QString savedProject()
    {
        EXPECT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
        deliverPosted();
        const QString file = m_folder.filePath(QStringLiteral("Atrium.") + app().projectFileExtension());
        main_window_test::FileDialogsAnswered answered(file);
        EXPECT_TRUE(app().saveProject());
        running_app::deselectAndCloseProject();
        deliverPosted();
        return file;
    }

    QTemporaryDir m_folder;
};

TEST_F(OpenedProjectPlanFitGuiTest, EveryWayOfOpeningShowsThePlanAsZoomToFitShowsIt)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString file = savedProject();
    ASSERT_EQ(app().project(), nullptr);
    main_window_test::FileDialogsAnswered answered(file);
    struct Opening
    {
        const char* way;
        std::function<void()> open;
        // The project's file once open; none for a new project.
        QString path;
    };
    const Opening openings[] = {
        {"the program started with the file",
         [&] {
             ZelvoCommandLineArguments arguments;
             ASSERT_TRUE(arguments.parse({QStringLiteral("vantix"), file})) << arguments.errorText().toStdString();
             app().postLaunch(arguments);
         },
         file},
        {"the landing page's card", [&] { main_window_test::openByRecentCard(file); }, file},
        {"File > Open",
         [&] {
             answered.answerOnceMore(file);
             KorvelApp::openAction->trigger();
         },
         file},
        // The tests' program makes the new project with the new project helper's defaults.
        {"File > New", [&] { KorvelApp::newAction->trigger(); }, QString()},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.way);
        ASSERT_EQ(app().project(), nullptr);
        window().resize(1024, 768);
        ASSERT_TRUE(kit_test::showActive(&window()));
        QCoreApplication::processEvents();
        opening.open();
        deliverPosted();
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        QCoreApplication::processEvents();
        ASSERT_NE(app().project(), nullptr);
        ASSERT_EQ(app().projectFilePath(), opening.path);

        auto* view = window().findChild<ZelvoPlanView*>();
        ASSERT_NE(view, nullptr);
        const Shown opened = shownPart(*view);
        QToolButton* fit = nullptr;
        for (QToolButton* button : window().findChildren<QToolButton*>()) {
            if (button->isVisible() && button->defaultAction() == view->zoomToFitAction())
                fit = button;
        }
        ASSERT_NE(fit, nullptr);
        clickCentre(fit);
        QCoreApplication::processEvents();
        const Shown fitted = shownPart(*view);
        EXPECT_DOUBLE_EQ(opened.zoom, fitted.zoom);
        EXPECT_LE((opened.origin - fitted.origin).manhattanLength(), 1)
            << "the plan's origin shows at " << opened.origin.x() << ',' << opened.origin.y() << ", fitted at "
            << fitted.origin.x() << ',' << fitted.origin.y();

        running_app::deselectAndCloseProject();
        deliverPosted();
    }
}

} // namespace
} // namespace opened_project_plan_fit_gui_test
