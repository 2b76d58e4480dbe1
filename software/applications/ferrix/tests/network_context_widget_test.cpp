// The Network tab below the canvas: the sorted strip of the controller and the remote
// devices, its hover and menus, and its selection and scrolling.
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>

#include "app/zelvo_app_engine.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/plan/item_under_mouse.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/device_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/object_created_event.h"
#include "core/progress_handler.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "models/network_model.h"
#include "models/network_selection_model_bridge.h"
#include "models/space_filter_models.h"
#include "output/controller.h"
#include "output/remote_device.h"
#include "project/project_defaults.h"
#include "project/zelvo_project.h"
#include "theme_test_support.h"
#include "widgets/item_context_menus.h"
#include "widgets/properties/network_context_widget.h"

namespace network_context_widget_test {
namespace {

// The function-local static is built on the first call and lives until the process ends, so the
// reference handed to an engine stays valid while the fixtures make and destroy one engine after
// another.
const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

constexpr int DEVICE_COUNT = 8;

// A project with a controller and eight I/O units; device id n has number 8 - n, so the
// sorted strip lists them in the reverse order of their ids. The engine runs in Select.
class NetworkContextWidgetTest : public ::testing::Test
{
protected:
    // The order matters: the database is filled before the engine opens the project, and the
    // widget comes last because it is built from the engine's services. A step moved up would find
    // its source empty or missing.
    void SetUp() override
    {
        project.attachDatabase(database.id(), false);
        {
            // The edit context ends with this block, so the committed objects are in place before
            // the engine is made.
            Archive::EditContext context;
            ProjectDefaults::ensureDefaults(database.id());
            auto* controller = new Controller();
            controller->setSerialNumber(QStringLiteral("CTRL1"));
            addNewObject(0, controller);
            // The devices share the letter 'e', so among themselves the number alone decides their
            // place: id 0 gets number 8 and id 7 gets number 1.
            for (Archive::ObjectId id = 0; id < DEVICE_COUNT; ++id)
                addNewObject(id, new RemoteDevice(RDKey('e', uint8_t(DEVICE_COUNT - id))));
            context.commit();
        }
        // The runner does nothing with the box it is handed, so a message box raised while the
        // project opens or closes cannot wait for an answer and hang the run.
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        engine = std::make_unique<ZelvoAppEngine>(nullptr, flavour());
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->activateProject(project, folders.path(QStringLiteral("project")), progress);
        // Opening is posted to the state machine rather than carried out on the spot. The flush on
        // the next line runs what was queued, so the tests start from the settled state.
        engine->editingContext().stateMachine()->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
        // Cleared before the widget exists and before the connection below, so this change never
        // reaches the strip and the tests begin with nothing selected.
        engine->editingContext().selectionManager()->clearAll();
        // The menus the selection pane hands the Network tab: the engine's.
        widget = std::make_unique<NetworkContextWidget>(
            engine->editingContext(), engine->deviceServices(), engine->canvasServices().itemUnderMouse(),
            NetworkItemView::ContextMenus::of(engine->itemContextMenus()));
        // The test plays the part of the widget's owner here: the rows are selected first, then
        // the strip scrolls to them. With the widget as context object the connection ends when
        // the widget is destroyed, so the lambda cannot run on an empty pointer during TearDown.
        QObject::connect(engine->editingContext().selectionManager(), &SelectionManager::selectionChanged, widget.get(),
                         [this](const IdChangeSet& deselected, const IdChangeSet& selected) {
                             widget->selectFromManager(deselected, selected);
                             widget->scrollToSelection(selected);
                         });
        // At 300 pixels the tab is narrower than its nine cards, which the scrolling tests assert
        // before they start. Showing it and processing events lays the cards out, so that their
        // rectangles can be asked for.
        widget->resize(300, 110);
        widget->show();
        QApplication::processEvents();
    }

    // Taken down in reverse: the widget goes while the services it was built on still exist, and
    // the project is closed while the engine is alive. The message box runner is reset last, so
    // boxes raised on the way are still swallowed.
    void TearDown() override
    {
        engine->itemContextMenus().setMenuRunner({});
        widget.reset();
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->deactivateProject(progress);
        engine.reset();
        Korvel::setMessageBoxRunner({});
    }

    // The strip's row of a device (array 20) or of the controller (array 19).
    QModelIndex rowOf(Archive::ArrayId array, Archive::ObjectId id) const
    {
        // The bridge answers with an index of the model the view shows, so the result can go
        // straight to visualRect or onEntered. An object without a row gives an invalid index.
        SelectionModelBridge* bridge = widget->bridge();
        return bridge->indexForObject(array, id);
    }
    void select(Archive::ArrayId array, std::initializer_list<Archive::ObjectId> ids)
    {
        // Forty bits leave room for ids up to 39; the fixture's go up to 7. The selection is made
        // in the manager, not in the view, so it reaches the strip through the connection made in
        // SetUp.
        SelectionManager::Bits bits(40);
        for (const Archive::ObjectId id : ids)
            bits.set(id);
        engine->editingContext().selectionManager()->select(array, bits, SelectionManager::SelectExclusive);
    }
    bool inView(const QModelIndex& index) const
    {
        // A card counts as in view as soon as part of it overlaps the viewport; it need not be
        // wholly visible.
        return widget->view()->viewport()->rect().intersects(widget->view()->visualRect(index));
    }
    // The texts of the menu a right click at the row's centre opens; empty when none opens.
    QStringList menuAt(const QPoint& position)
    {
        // The runner stands in for showing the menu and notes the texts, with a bar for a
        // separator. It holds a reference to this local list, so it has to be taken out again
        // before the function returns.
        QStringList texts;
        engine->itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
            for (const QAction* action : menu.actions())
                texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        });
        widget->view()->onContextMenuRequested(position);
        engine->itemContextMenus().setMenuRunner({});
        return texts;
    }

    // Members are destroyed from the last to the first, so the widget and the engine go before the
    // project, the database and the folders they were made on.
    theme_test::ThemeStateGuard themeGuard;
    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    std::unique_ptr<ZelvoAppEngine> engine;
    std::unique_ptr<NetworkContextWidget> widget;
};

TEST_F(NetworkContextWidgetTest, TheStripIsSortedAndBridgedToTheSelection)
{
    const SpaceChildSortModel* sort = widget->sortModel();
    EXPECT_EQ(sort->sourceModel(), engine->deviceServices().networkModel());
    EXPECT_EQ(sort->firstRole(), 265);
    EXPECT_EQ(sort->secondRole(), 266);
    EXPECT_EQ(sort->thirdRole(), 267);
    EXPECT_EQ(widget->view()->selectionModel(), widget->bridge());
    EXPECT_EQ(widget->view()->flow(), QListView::LeftToRight);
    EXPECT_EQ(widget->view()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(widget->view()->contextMenuPolicy(), Qt::CustomContextMenu);
    // Eight devices and the one controller make nine rows.
    ASSERT_EQ(sort->rowCount(), DEVICE_COUNT + 1);
    // By number within the type: the device numbered 1 (id 7) before the one numbered 8 (id 0).
    EXPECT_LT(rowOf(20, 7).row(), rowOf(20, 0).row());

    // The manager is told and the view is asked, so this checks the way from the selection to the
    // strip. The loop accepts the two rows in either order, because selectedRows promises none;
    // the size check rules out a third.
    select(20, {2, 5});
    const QModelIndexList rows = widget->view()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 2);
    for (const QModelIndex& row : rows)
        EXPECT_TRUE(row == rowOf(20, 2) || row == rowOf(20, 5));
}

TEST_F(NetworkContextWidgetTest, HoveringADeviceMarksItAndAnyOtherRowClearsTheMark)
{
    const ItemUnderMouse& hover = *engine->canvasServices().itemUnderMouse();
    // The slot is called directly, so the test does not depend on where the real mouse pointer is.
    widget->view()->onEntered(rowOf(20, 4));
    EXPECT_EQ(hover.kind(), 20);
    EXPECT_EQ(hover.hoveredRemoteDevice(), 4);
    widget->view()->onEntered(rowOf(19, 0));
    EXPECT_EQ(hover.kind(), -1) << "the controller card clears the mark";
    // A device is marked again first; without it the mark would already be empty and the last
    // check would prove nothing about viewportEntered.
    widget->view()->onEntered(rowOf(20, 1));
    emit widget->view()->viewportEntered();
    EXPECT_EQ(hover.hoveredRemoteDevice(), Archive::INVALID_OBJECT) << "the empty strip clears it too";
}

TEST_F(NetworkContextWidgetTest, RightClicksOpenTheMenuOfTheCardUnderThePointer)
{
    NetworkItemView* view = widget->view();
    // Far right of a strip as wide as the viewport would hold its last card: make room.
    widget->resize(2000, 110);
    QApplication::processEvents();
    // The point lies two pixels inside the right edge at half height. The assertion after it makes
    // sure no card reaches that far, since otherwise the empty-menu check would hit a card.
    const QPoint empty(view->viewport()->width() - 2, view->viewport()->height() / 2);
    ASSERT_FALSE(view->indexAt(empty).isValid());
    EXPECT_TRUE(menuAt(empty).isEmpty()) << "no card, no menu";

    select(19, {0});
    const QStringList controller = menuAt(view->visualRect(rowOf(19, 0)).center());
    ASSERT_FALSE(controller.isEmpty());
    EXPECT_EQ(controller.first(), QStringLiteral("Change controller..."));
    EXPECT_TRUE(controller.contains(QStringLiteral("Upload project...")));
    EXPECT_TRUE(controller.contains(QStringLiteral("View log...")));

    select(20, {3});
    const QStringList device = menuAt(view->visualRect(rowOf(20, 3)).center());
    EXPECT_TRUE(device.contains(QStringLiteral("Delete"))) << device.join(QLatin1Char(',')).toStdString();
    // The controller's entry must be missing here, which shows that the menu follows the kind of
    // card and is not one list shared by both.
    EXPECT_FALSE(device.contains(QStringLiteral("Change controller...")));
}

TEST_F(NetworkContextWidgetTest, SelectingDevicesScrollsToTheLowestIdOnly)
{
    QScrollBar* bar = widget->view()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the strip is wider than the tab";
    // Device 0 (number 8) is the last card, device 3 in the middle, device 7 the first.
    bar->setValue(bar->maximum());
    ASSERT_FALSE(inView(rowOf(20, 3)) && inView(rowOf(20, 7)));
    // The ids go into a bit set, so naming 7 first has no effect: 3 is the lowest, and its card,
    // number 5, is the one that must come into view.
    select(20, {7, 3});
    EXPECT_TRUE(inView(rowOf(20, 3)));

    // Back at the maximum, any scrolling could only lower the value, so an equal value afterwards
    // means the strip did not move.
    bar->setValue(bar->maximum());
    const int before = bar->value();
    select(19, {0});
    EXPECT_EQ(bar->value(), before) << "controllers do not scroll the strip";
}

// A command that made devices brings the first of them into view; what it made of another
// array leaves the strip where it was.
TEST_F(NetworkContextWidgetTest, ACreatedDeviceIsScrolledIntoView)
{
    QScrollBar* bar = widget->view()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the strip is wider than the tab";
    // Device 0 (number 8) is the last card, device 7 the first.
    bar->setValue(0);
    ASSERT_FALSE(inView(rowOf(20, 0)));
    // The two made devices sit at opposite ends. With the bar at 0 the first card, device 7, needs
    // no scrolling, so the strip moves to the far end only if id 0 is the one chosen.
    bitvector made(8);
    made.set(0);
    made.set(7);
    widget->objectCreated(ObjectCreatedEvent(20, made));
    EXPECT_TRUE(inView(rowOf(20, 0))) << "the lowest id of those made";

    bar->setValue(bar->maximum());
    const int before = bar->value();
    // Id 7 is also the id of the first device card, so mistaking the array would pull the strip
    // back to its start and change the value. The second event names the right array but has no
    // bit set, so there is no lowest id to scroll to.
    widget->objectCreated(ObjectCreatedEvent(50, Archive::ObjectId(7)));
    widget->objectCreated(ObjectCreatedEvent(20, bitvector(8)));
    EXPECT_EQ(bar->value(), before) << "a station, or no device at all";
}

TEST_F(NetworkContextWidgetTest, ReviewPicture)
{
    // Wide enough to show several cards, with device 5 selected and device 6 marked as hovered, so
    // both looks appear in one picture.
    widget->resize(900, 120);
    select(20, {5});
    engine->canvasServices().itemUnderMouse()->setRemoteDevice(6);
    QApplication::processEvents();
    const QImage picture = widget->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Without the variable the picture is just checked for being non-null and nothing is written.
    // When it is set, the folder must already exist, as saving an image creates no directories.
    const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("network_context.png")));
}

} // namespace
} // namespace network_context_widget_test
