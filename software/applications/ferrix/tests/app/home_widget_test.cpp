/*
 * Checks the suggestion list of a Home widget built on the running application's own engine,
 * suggestion library and help services. Each test gets a new project from the fixture and builds a
 * HomeWidget of its own, so a mark made in its list lands in the shared library, where the test
 * reads it back by suggestion id. One test goes through the context menu and its done mark; the
 * other clicks a suggestion and follows the posted event to the help services' receiver. The
 * application outlives the tests, so the fixture closes the project after each one.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/services/help_services.h"
#include "appengine/services/library_services.h"
#include "appengine/suggestion_library.h"
#include "appengine/walkthrough/walkthrough.h"
#include "tests/app/running_app.h"
#include "tests/kit_test_support.h"
#include "widgets/home_widget.h"
#include "widgets/svg_view.h"

namespace home_widget_test {
namespace {

using running_app::app;

SuggestionLibrary& library()
{
    return *app().engine()->libraryServices().suggestionLibrary();
}

class HomeWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app().setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(app().onNewProject());
    }
    void TearDown() override
    {
        // The modified flag is cleared before the close, so that there are no changes to ask
        // about; a set-up that failed may have left no project at all.
        if (app().project()) {
            app().setProjectModified(false);
            app().canCloseProject();
        }
    }
};

TEST_F(HomeWidgetTest, TheContextMenuMarksASuggestionAndNothingBetweenRows)
{
    ZelvoAppEngine* engine = app().engine();
    HomeWidget home(HomeWidget::Members{
        .flavour = &engine->flavour(),
        .suggestionLibrary = engine->libraryServices().suggestionLibrary(),
        .helpServices = &engine->helpServices(),
    });
    home.resize(1100, 240);
    home.show();
    QCoreApplication::processEvents();
    korvel::test::saveReviewPicture(&home, QStringLiteral("home_widget"));
    QListView* view = home.suggestionsWidget()->view();
    ASSERT_GT(view->model()->rowCount(), 0) << "a new project has suggestions";
    EXPECT_EQ(home.suggestionsWidget()->createContextMenu(QPoint(-50, -50)), nullptr) << "no row there";

    // The suggestion is remembered by its id, not its row: the view's model and the library are
    // searched separately below, and their row numbers need not agree.
    const QModelIndex first = view->model()->index(0, 0);
    const QUuid id = first.data(SuggestionLibrary::IdRole).toUuid();
    const QRect rect = view->visualRect(first);
    // The caller owns the menu that createContextMenu returns, here and for the second menu below.
    std::unique_ptr<QMenu> menu(home.suggestionsWidget()->createContextMenu(rect.center()));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Ignore in all projects"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Ignore in this project"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Mark as done"));
    EXPECT_FALSE(actions[2]->isChecked());
    // setChecked emits toggled but not triggered, so this passes only if the mark hangs on the
    // checked state.
    actions[2]->setChecked(true);

    const auto rowOf = [&id] {
        for (int row = 0; row < library().rowCount(); ++row) {
            if (library().index(row).data(SuggestionLibrary::IdRole).toUuid() == id)
                return library().index(row);
        }
        return QModelIndex();
    };
    // An id that is not found gives an invalid index, whose data reads as false, so a true value
    // here also shows that the suggestion is still listed.
    EXPECT_TRUE(rowOf().data(SuggestionLibrary::DoneInProjectRole).toBool());

    // Unchecking sends the false state: the suggestion is open again.
    QModelIndex again;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, 0).data(SuggestionLibrary::IdRole).toUuid() == id)
            again = view->model()->index(row, 0);
    }
    std::unique_ptr<QMenu> second(home.suggestionsWidget()->createContextMenu(view->visualRect(again).center()));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->actions()[2]->isChecked());
    second->actions()[2]->setChecked(false);
    EXPECT_FALSE(rowOf().data(SuggestionLibrary::DoneInProjectRole).toBool());
}

// Notes the walkthroughs asked of the object it watches and keeps them from starting.
class WalkthroughRequests : public QObject
{
public:
    // Returning true stops the event before the engine handles it, so the id is noted but no
    // walkthrough starts. Other events pass on untouched.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != StartWalkthroughEvent::eventType())
            return false;
        ids.append(static_cast<StartWalkthroughEvent*>(event)->walkthroughId());
        return true;
    }

    QList<QUuid> ids;
};

TEST_F(HomeWidgetTest, ASuggestionsWalkthroughIsPostedToTheHelpServicesReceiver)
{
    ZelvoAppEngine* engine = app().engine();
    ASSERT_EQ(engine->helpServices().walkthroughReceiver(), engine) << "the engine starts walkthroughs";
    HomeWidget home(HomeWidget::Members{
        .flavour = &engine->flavour(),
        .suggestionLibrary = engine->libraryServices().suggestionLibrary(),
        .helpServices = &engine->helpServices(),
    });
    home.show();
    QCoreApplication::processEvents();
    QListView* view = home.suggestionsWidget()->view();
    QModelIndex linked;
    for (int row = 0; row < view->model()->rowCount() && !linked.isValid(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (!index.data(SuggestionLibrary::WalkthroughRole).toUuid().isNull())
            linked = index;
    }
    ASSERT_TRUE(linked.isValid()) << "a new project has a suggestion whose walkthrough can run";

    WalkthroughRequests requests;
    engine->installEventFilter(&requests);
    emit view->clicked(linked);
    EXPECT_TRUE(requests.ids.isEmpty()) << "the walkthrough waits for the click to be over";
    // Delivers just this type of event to the engine, with the filter still installed to catch it.
    // The count of one below therefore comes from the click and not from other pending work.
    QCoreApplication::sendPostedEvents(engine, StartWalkthroughEvent::eventType());
    engine->removeEventFilter(&requests);
    ASSERT_EQ(requests.ids.size(), 1);
    EXPECT_EQ(requests.ids[0], linked.data(SuggestionLibrary::WalkthroughRole).toUuid());
}

} // namespace
} // namespace home_widget_test
