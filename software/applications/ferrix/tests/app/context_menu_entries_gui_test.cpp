// The right-click menus of the running main window as the user meets them in a project
// opened with File > Open: each entry that is on does what it says, and each one shown off
// says why in its tool tip. An entry that would change nothing (moving fixtures to the space
// they are in, taking them out of groups they are not in, editing the Off scene or the
// scene already open) is off with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>

#include "appengine/scene_editor.h"
#include "canvas/zelvo_plan_items.h"
#include "commands/scene_commands.h"
#include "commands/station_creation_commands.h"
#include "groups/group.h"
#include "groups/space.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/remote_device.h"
#include "review_pictures.h"
#include "ru_dev/plan/plan_fixture.h"
#include "scenes/scene.h"
#include "stations/station.h"
#include "commands/patch_commands.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "patch/patch_index.h"
#include "plan_tools/fixture_painter.h"
#include "tests/app/main_window_test_support.h"
#include "widgets/context_widget.h"
#include "widgets/patch/patch_view.h"
#include "widgets/patch/patch_widget.h"
#include "tests/scene_command_members.h"
#include "widgets/browser.h"
#include "widgets/item_context_menus.h"
#include "widgets/scene/timeline/timeline_widget.h"

namespace context_menu_entries_gui_test {
namespace {

using namespace walkthrough_gui_driver;

const QUuid REZAR5 = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));

void settle()
{
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    QCoreApplication::processEvents();
    deliverPosted();
}

// A menu as it showed: each visible entry by its path ("Grouping > Create group..."), with
// whether it was on and its tip.
struct Entry
{
    QString path;
    bool enabled;
    QString tip;
    QVariant data;
};

void readEntries(const QMenu& menu, const QString& prefix, std::vector<Entry>& entries)
{
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString path = prefix + action->text();
        entries.push_back({path, action->isEnabled(), plainTip(action->toolTip()), action->data()});
        if (action->menu())
            readEntries(*action->menu(), path + QStringLiteral(" > "), entries);
    }
}

// The entry of the path in the menu or its submenus; null when it shows none.
QAction* entryAt(const QMenu& menu, const QString& path)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (action->text() == path)
            return action;
        const QString prefix = action->text() + QStringLiteral(" > ");
        if (action->menu() && path.startsWith(prefix))
            if (QAction* inner = entryAt(*action->menu(), path.mid(prefix.size())))
                return inner;
    }
    return nullptr;
}

// Every entry shown off is one of `whys` and its tip says that reason, and every entry of
// `whys` is shown off.
::testing::AssertionResult offOnesSayWhy(const std::vector<Entry>& entries, const std::map<QString, QString>& whys)
{
    QStringList faults;
    std::map<QString, QString> missing = whys;
    for (const Entry& entry : entries) {
        if (entry.enabled)
            continue;
        const auto why = whys.find(entry.path);
        if (why == whys.end())
            faults << QStringLiteral("\"%1\" is off, its tip saying only \"%2\"").arg(entry.path, entry.tip);
        else if (!entry.tip.contains(why->second))
            faults << QStringLiteral("\"%1\" says \"%2\", not \"%3\"").arg(entry.path, entry.tip, why->second);
        missing.erase(entry.path);
    }
    for (const auto& [path, why] : missing)
        faults << QStringLiteral("\"%1\" is not shown off").arg(path);
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.join(QStringLiteral("\n  ")).toStdString();
}

// A right click as the window gets it: the button pressed and let go, then the menu's event.
void rightClick(QWidget* port, const QPoint& at)
{
    QTest::mousePress(port, Qt::RightButton, {}, at);
    QTest::mouseRelease(port, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
    QCoreApplication::sendEvent(port, &event);
    settle();
}

Archive::ObjectId firstOf(Archive::ArrayId array)
{
    Archive::ObjectId found = Archive::INVALID_OBJECT;
    for (Archive::ObjectId id = 0; id < 64 && found == Archive::INVALID_OBJECT; ++id) {
        if (array == Scene::ARRAY_ID ? bool(Archive::get<Scene>(id)) : bool(Archive::get<Station>(id)))
            found = id;
    }
    return found;
}

class ContextMenuEntriesGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        window().resize(1600, 1000);
        engine().itemContextMenus().setMenuRunner([this](QMenu& menu, const QPoint&) {
            ++m_runs;
            m_entries.clear();
            readEntries(menu, QString(), m_entries);
            if (!m_picture.isEmpty()) {
                // The menu and each of its submenus, as they show.
                std::vector<std::pair<QMenu*, QString>> shown{{&menu, m_picture}};
                for (QAction* action : menu.actions())
                    if (action->menu() && action->isVisible())
                        shown.push_back({action->menu(), m_picture + QLatin1Char('_') +
                                                             action->text().toLower().replace(QLatin1Char(' '), '_')});
                for (const auto& [part, name] : shown) {
                    part->popup(QPoint(0, 0));
                    QCoreApplication::processEvents();
                    korvel::test::saveReviewPicture(part->grab().toImage(), name);
                    part->close();
                }
            }
            if (m_choose.isEmpty())
                return;
            QAction* chosen = entryAt(menu, m_choose);
            ASSERT_NE(chosen, nullptr) << m_choose.toStdString();
            ASSERT_TRUE(chosen->isEnabled()) << m_choose.toStdString();
            chosen->trigger();
        });
    }
    void TearDown() override
    {
        engine().itemContextMenus().setMenuRunner({});
        Korvel::setMessageBoxRunner({});
        Korvel::setFileDialogRunner({});
        WalkthroughWindowTest::TearDown();
    }

    // RGB fixtures (two unless told) in a space of their own beside the project space, a
    // static and a timeline scene and a touch station, saved, closed and opened again with
    // File > Open.
    void openSavedProject(const std::vector<QPoint>& fixtures = {QPoint(60, 60), QPoint(160, 60)})
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(main_window_test::placeRgbFixtures(fixtures));
        UndoManager* undo = engine().editingContext().undoManager();
        for (Scene::Type type : {Scene::Static, Scene::Timeline}) {
            ASSERT_TRUE(undo->push(new CreateSceneCommand(type, SpaceLocation(0, QPointF(80 + 100 * type, 300)), false,
                                                          engine().editingContext(),
                                                          scene_command_test::sceneCommandMembersOf(engine()))));
        }
        ASSERT_TRUE(undo->push(new CreateStationCommand(REZAR5, SpaceLocation(0, QPointF(450, 400)),
                                                        engine().editingContext(),
                                                        engine().libraryServices().stationLibrary(),
                                                        engine().libraryServices().touchThemeLibrary())));
        settle();
        const QString file = m_folder.filePath(QStringLiteral("Menus.") + app().projectFileExtension());
        main_window_test::FileDialogsAnswered answered(file);
        main_window_test::saveCloseAndOpenAgain();
        settle();
        m_plan = window().findChild<PlanView*>();
        ASSERT_NE(m_plan, nullptr);
    }

    // The viewport point of the plan's first item of the kind, brought into view: its centre,
    // or, where another item lies over that (a scene's icon over fixtures at one point, on a
    // plan zoomed out), the point of it nearest its centre that an item of the kind tops.
    template <class Item>
    QPoint onPlan()
    {
        for (QGraphicsItem* item : m_plan->scene()->items()) {
            if (dynamic_cast<Item*>(item) && item->isVisible()) {
                m_plan->ensureVisible(item);
                settle();
                const QRect box = m_plan->mapFromScene(item->sceneBoundingRect()).boundingRect();
                QPoint best = box.center();
                int nearest = -1;
                for (int y = box.top(); y <= box.bottom(); ++y) {
                    for (int x = box.left(); x <= box.right(); ++x) {
                        const QPoint at(x, y);
                        const int distance = (at - box.center()).manhattanLength();
                        if ((nearest < 0 || distance < nearest) && dynamic_cast<Item*>(m_plan->itemAt(at))) {
                            best = at;
                            nearest = distance;
                        }
                    }
                }
                return best;
            }
        }
        ADD_FAILURE() << "no such item on the plan";
        return QPoint();
    }

    // A right click at the point with nothing selected, the entry of the path chosen in the
    // menu it opens (none when empty); true when one menu opened.
    bool chooseAt(QWidget* port, const QPoint& at, const QString& path = QString())
    {
        ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
        selection->clearArray(-1);
        selection->publishChanges();
        settle();
        m_runs = 0;
        m_choose = path;
        rightClick(port, at);
        m_choose.clear();
        return m_runs == 1;
    }

    int undoIndex() const { return engine().editingContext().undoManager()->activeStack()->index(); }

    QTemporaryDir m_folder;
    PlanView* m_plan = nullptr;
    int m_runs = 0;
    std::vector<Entry> m_entries;
    QString m_choose;
    QString m_picture;
};

// A fixture's menu on the plan: its own space and "Remove from all groups" are off while
// they would change nothing, with the reason; the other space moves it, and once it is in a
// group the entry takes it out.
TEST_F(ContextMenuEntriesGuiTest, AFixturesMenuOffersOnlyMovesAndRemovalsThatChangeSomething)
{
    ASSERT_NO_FATAL_FAILURE(openSavedProject());
    const QPoint fixture = onPlan<PlanFixture>();
    // The entries of the spaces, told by the space each names.
    ASSERT_TRUE(chooseAt(m_plan->viewport(), fixture));
    const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(
        engine().editingContext().selectionManager()->selection(FixtureInstance::ARRAY_ID).find_first()));
    ASSERT_TRUE(instance);
    const Archive::ObjectId placedIn = instance->location.spaceId;
    QString own, other;
    for (const Entry& entry : m_entries) {
        if (entry.path.startsWith(QStringLiteral("Change space > ")))
            (entry.data.toUInt() == uint(placedIn) ? own : other) = entry.path;
    }
    ASSERT_FALSE(own.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const QString removeFromGroups = QStringLiteral("Grouping > Remove from all groups");
    const QString selectTwo = QStringLiteral("Select two or more fixtures placed in one space first.");
    std::map<QString, QString> off{
        {own, QStringLiteral("The fixtures are in this space.")},
        {removeFromGroups, QStringLiteral("None of the selected fixtures is in a group.")},
        {QStringLiteral("Combine"), QStringLiteral("Select two or more fixtures in one space to combine.")},
        {QStringLiteral("Unpatch"), QStringLiteral("None of the selected fixtures is patched.")},
    };
    for (const char* align : {"Align left", "Align center (horizontally)", "Align right", "Align top",
                              "Align center (vertically)", "Align bottom", "Align with this horizontally",
                              "Align with this vertically", "Reflect horizontally", "Reflect vertically"})
        off[QStringLiteral("Align > ") + QLatin1String(align)] = selectTwo;
    for (const char* distribute : {"Distribute horizontally", "Distribute vertically"})
        off[QStringLiteral("Align > ") + QLatin1String(distribute)] =
            QStringLiteral("Select three or more fixtures placed in one space first.");

    m_picture = QStringLiteral("plan_fixture_menu");
    ASSERT_TRUE(chooseAt(m_plan->viewport(), fixture));
    m_picture.clear();
    EXPECT_TRUE(offOnesSayWhy(m_entries, off));

    struct Case
    {
        QString entry;
        std::function<bool()> done;
    };
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    const auto selectedFixture = [selection] {
        const auto& fixtures = selection->selection(Fixture::ARRAY_ID);
        return fixtures.any() ? Archive::ObjectId(fixtures.find_first()) : Archive::INVALID_OBJECT;
    };
    Archive::ObjectId moved = Archive::INVALID_OBJECT;
    const std::vector<Case> cases{
        {other,
         [&] {
             moved = selectedFixture();
             const auto instance = Archive::get<FixtureInstance>(
                 Archive::ObjectId(selection->selection(FixtureInstance::ARRAY_ID).find_first()));
             return instance && instance->location.spaceId != placedIn;
         }},
        {QStringLiteral("Grouping > Create group from selection"),
         [&] { return selection->selection(Group::ARRAY_ID).any(); }},
    };
    for (const Case& c : cases) {
        const int before = undoIndex();
        ASSERT_TRUE(chooseAt(m_plan->viewport(), fixture, c.entry)) << c.entry.toStdString();
        EXPECT_EQ(undoIndex(), before + 1) << c.entry.toStdString();
        EXPECT_TRUE(c.done()) << c.entry.toStdString();
        // Moved to the project space, it is undone: the next case finds it where it was.
        if (c.entry == other)
            engine().editingContext().undoManager()->undoAction()->trigger();
        settle();
    }
    ASSERT_NE(moved, Archive::INVALID_OBJECT);

    // In a group now: the entry is on and takes it out of the group.
    Archive::ObjectId group = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<Group>(Archive::currentDatabase()); it.advance();)
        if (it->isSpaceGroup() && it->containsKey(Archive::get<Fixture>(moved)->makeKey()))
            group = it->objectId();
    ASSERT_NE(group, Archive::INVALID_OBJECT);
    const int before = undoIndex();
    ASSERT_TRUE(chooseAt(m_plan->viewport(), fixture, removeFromGroups));
    EXPECT_EQ(undoIndex(), before + 1);
    EXPECT_FALSE(Archive::get<Group>(group)->containsKey(Archive::get<Fixture>(moved)->makeKey()));
}

// The Align menu of fixtures selected on the plan: an entry that would move none of them (they
// have one X or one Y already, or are evenly spaced) is off and says so, and each one on moves
// them as it says, one undoable step.
TEST_F(ContextMenuEntriesGuiTest, AlignEntriesAreOffWhileTheyWouldMoveNoFixture)
{
    // In a row, unevenly spaced.
    ASSERT_NO_FATAL_FAILURE(openSavedProject({QPoint(60, 60), QPoint(100, 60), QPoint(260, 60)}));
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    std::vector<Archive::ObjectId> instances;
    for (auto it = Archive::iterate<FixtureInstance>(Archive::currentDatabase()); it.advance();)
        instances.push_back(it->objectId());
    ASSERT_EQ(instances.size(), 3u);
    const auto xs = [&] {
        std::vector<double> at;
        for (const Archive::ObjectId id : instances)
            at.push_back(Archive::get<FixtureInstance>(id)->location.position.x());
        std::sort(at.begin(), at.end());
        return at;
    };
    const auto ys = [&] {
        std::set<double> at;
        for (const Archive::ObjectId id : instances)
            at.insert(Archive::get<FixtureInstance>(id)->location.position.y());
        return at;
    };
    const std::vector<double> start = xs();
    // The three selected (as a band round them selects them) and the menu of one of them,
    // the entry of the path chosen in it; true when one menu opened.
    const auto chooseOnAll = [&](const QString& path) {
        selection->clearArray(-1);
        for (const Archive::ObjectId id : instances)
            selection->selectFixtureInstance(id, SelectionManager::Select);
        selection->publishChanges();
        settle();
        const QPoint at = onPlan<PlanFixture>();
        m_runs = 0;
        m_choose = path;
        rightClick(m_plan->viewport(), at);
        m_choose.clear();
        return m_runs == 1 && selection->selection(FixtureInstance::ARRAY_ID).count() == 3;
    };
    // The Align entries shown off, by their names, with their tips.
    const auto alignOff = [this] {
        std::vector<Entry> align;
        for (const Entry& entry : m_entries)
            if (entry.path.startsWith(QStringLiteral("Align > ")))
                align.push_back(entry);
        return align;
    };
    const QString sameX = QStringLiteral("The selected fixtures are aligned already: they have the same X.");
    const QString sameY = QStringLiteral("The selected fixtures are aligned already: they have the same Y.");
    const QString even = QStringLiteral("The selected fixtures are evenly spaced already.");
    std::map<QString, QString> inARow;
    for (const char* entry : {"Align top", "Align center (vertically)", "Align bottom", "Align with this vertically",
                              "Distribute vertically"})
        inARow[QStringLiteral("Align > ") + QLatin1String(entry)] = sameY;
    std::map<QString, QString> evenRow = inARow;
    evenRow[QStringLiteral("Align > Distribute horizontally")] = even;
    std::map<QString, QString> onePoint = inARow;
    for (const char* entry : {"Align left", "Align center (horizontally)", "Align right", "Align with this horizontally",
                              "Distribute horizontally"})
        onePoint[QStringLiteral("Align > ") + QLatin1String(entry)] = sameX;

    struct Step
    {
        const char* state;
        std::map<QString, QString> off;
        const char* choose;
        std::function<bool()> done;
    };
    const Step steps[] = {
        {"in a row, unevenly spaced", inARow, "Align > Distribute horizontally",
         [&] { return xs() == std::vector<double>{start[0], (start[0] + start[2]) / 2, start[2]}; }},
        {"in a row, evenly spaced", evenRow, "Align > Align right",
         [&] { return xs() == std::vector<double>(3, start[2]); }},
        {"at one point", onePoint, nullptr, nullptr},
    };
    m_picture = QStringLiteral("plan_fixture_menu_in_a_row");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        ASSERT_TRUE(chooseOnAll(QString()));
        m_picture.clear();
        EXPECT_TRUE(offOnesSayWhy(alignOff(), step.off));
        if (!step.choose)
            continue;
        const int before = undoIndex();
        ASSERT_TRUE(chooseOnAll(QString::fromLatin1(step.choose)));
        EXPECT_EQ(undoIndex(), before + 1);
        EXPECT_TRUE(step.done());
        EXPECT_EQ(ys().size(), 1u) << "the row stays a row";
    }
    m_picture = QStringLiteral("plan_fixture_menu_at_one_point");
    ASSERT_TRUE(chooseOnAll(QString()));
}

// A station's menu on the plan acts on the station and its device, as the browser's row
// does: the interface and device entries are there and on, and Delete deletes it.
TEST_F(ContextMenuEntriesGuiTest, AStationsMenuOnThePlanActsOnItsDevice)
{
    ASSERT_NO_FATAL_FAILURE(openSavedProject());
    const Archive::ObjectId station = firstOf(Station::ARRAY_ID);
    ASSERT_NE(station, Archive::INVALID_OBJECT);
    m_picture = QStringLiteral("plan_station_menu");
    ASSERT_TRUE(chooseAt(m_plan->viewport(), onPlan<ZelvoPlanStationItem>()));
    m_picture.clear();
    QStringList shown;
    for (const Entry& entry : m_entries)
        shown << entry.path;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Edit interface..."), QStringLiteral("Preview interface"),
                                  QStringLiteral("Change device..."), QStringLiteral("Reload firmware..."),
                                  QStringLiteral("Configure device..."), QStringLiteral("Delete")}));
    EXPECT_TRUE(offOnesSayWhy(m_entries, {}));
    EXPECT_TRUE(engine().editingContext().selectionManager()->selection(RemoteDevice::ARRAY_ID).any());

    const int before = undoIndex();
    ASSERT_TRUE(chooseAt(m_plan->viewport(), onPlan<ZelvoPlanStationItem>(), QStringLiteral("Delete")));
    EXPECT_EQ(undoIndex(), before + 1);
    EXPECT_FALSE(Archive::get<Station>(station));
}

// A scene's Edit... opens the editor; the Off scene's, and that of the scene the editor has
// open, are off with their reasons. On the timeline, Select all is off while it is empty,
// saying why.
TEST_F(ContextMenuEntriesGuiTest, EditIsOffWhereTheEditorWouldOpenNothingAndTheEmptyTimelineSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(openSavedProject());
    Browser& browser = *static_cast<Browser*>(window().browser());
    browser.pageAction(Browser::ScenesPage)->trigger();
    settle();
    QAbstractItemView* list = browser.list(BrowserItemView::SceneList);
    const auto rowOf = [list](Scene::Type type) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const auto scene = Archive::get<Scene>(Archive::ObjectId(index.data(ObjectIdRole).toUInt()));
            if (scene && scene->type == type)
                return list->visualRect(index).center();
        }
        ADD_FAILURE() << "no scene of the kind " << int(type);
        return QPoint();
    };
    const QString edit = QStringLiteral("Edit...");
    const QString offScene = QStringLiteral("An Off scene is the project's own and cannot be changed here.");
    ASSERT_TRUE(chooseAt(list->viewport(), rowOf(Scene::StaticContent)));
    EXPECT_TRUE(offOnesSayWhy(m_entries, {{edit, offScene}, {QStringLiteral("Delete"), offScene}}));

    // The timeline scene opened for editing, its row offers no second opening.
    SceneEditor* editor = engine().editingContext().sceneEditor();
    ASSERT_TRUE(chooseAt(list->viewport(), rowOf(Scene::Timeline), edit));
    ASSERT_NE(editor->currentSceneId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(Archive::get<Scene>(editor->currentSceneId())->type, Scene::Timeline);
    browser.pageAction(Browser::ScenesPage)->trigger();
    settle();
    ASSERT_TRUE(chooseAt(list->viewport(), rowOf(Scene::Timeline)));
    EXPECT_TRUE(offOnesSayWhy(m_entries, {{edit, QStringLiteral("This scene is open in the editor.")}}));

    // The timeline's own menu, run by the widget: read and closed from within its loop.
    TimelineWidget* timeline = nullptr;
    for (TimelineWidget* shown : window().findChildren<TimelineWidget*>())
        if (shown->isVisible())
            timeline = shown;
    ASSERT_NE(timeline, nullptr);
    std::vector<Entry> entries;
    QTimer::singleShot(0, timeline, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->toolTipsVisible());
        readEntries(*menu, QString(), entries);
        korvel::test::saveReviewPicture(menu->grab().toImage(), QStringLiteral("timeline_menu"));
        menu->close();
    });
    rightClick(timeline, timeline->rect().center());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(offOnesSayWhy(entries, {{QStringLiteral("Select all"),
                                         QStringLiteral("There is nothing on the timeline to select.")}}));
    editor->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    QTest::keyClick(&window(), Qt::Key_Escape);
    settle();
    editor->setAsker({});
}

// Unpatch in a fixture's menu follows the patch while the fixture stays selected: once the
// fixture was unpatched (by the entry itself, or by Delete on the Patch tab's grid) the entry
// stayed on and did nothing; Undo patches it again where it was, and the entry is on again.
TEST_F(ContextMenuEntriesGuiTest, UnpatchFollowsThePatchOfTheFixtureStillSelected)
{
    ASSERT_NO_FATAL_FAILURE(openSavedProject());
    // Both fixtures patched to the first DMX universe, saved and opened again.
    const Archive::ObjectId dmx = main_window_test::patchToFirstDmxUniverse({0, 1});
    ASSERT_NE(dmx, Archive::INVALID_OBJECT);
    {
        main_window_test::FileDialogsAnswered answered(m_folder.filePath(QStringLiteral("Menus.") + app().projectFileExtension()));
        ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    }
    settle();
    m_plan = window().findChild<PlanView*>();
    const QPoint at = onPlan<PlanFixture>();
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    const auto patchOf = [](int32_t fixture) {
        QStringList points;
        for (const PatchPoint& point : PatchCache::instance()->index().selectFixture(fixture))
            points << QStringLiteral("%1:%2").arg(point.universeId).arg(point.firstChannel);
        return points.join(QLatin1Char(' '));
    };
    const auto unpatchEntry = [this]() -> std::optional<Entry> {
        for (const Entry& entry : m_entries)
            if (entry.path == QStringLiteral("Unpatch"))
                return entry;
        return std::nullopt;
    };
    const QString notPatched = QStringLiteral("None of the selected fixtures is patched.");

    const struct
    {
        const char* how;
        std::function<void()> unpatch;
    } ways[] = {
        {"the menu's Unpatch",
         [&] {
             m_choose = QStringLiteral("Unpatch");
             rightClick(m_plan->viewport(), at);
             m_choose.clear();
         }},
        {"Delete on the Patch tab's grid",
         [&] {
             SelectionContextWidget* tabs = window().contextWidget()->selectionContext();
             QTabBar* bar = tabs->tabWidget()->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->tabWidget()->indexOf(tabs->patchPage())).center());
             settle();
             selection->selectUniverse(dmx, SelectionManager::SelectExclusive);
             settle();
             PatchView* grid = tabs->patchWidget()->patchView();
             const auto fixture = int32_t(selection->selection(Fixture::ARRAY_ID).find_first());
             const int channel = fixture == 0 ? 10 : 20;
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->cellRect(channel).center() - grid->viewContext().scrollOffset);
             settle();
             ASSERT_EQ(selection->selection(Fixture::ARRAY_ID).count(), 1u);
             ASSERT_TRUE(selection->isSelected(Fixture::ARRAY_ID, Archive::ObjectId(fixture)));
             QTest::keyClick(grid, Qt::Key_Delete);
             settle();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(chooseAt(m_plan->viewport(), at));
        const auto fixture = int32_t(selection->selection(Fixture::ARRAY_ID).find_first());
        const QString before = patchOf(fixture);
        ASSERT_FALSE(before.isEmpty());
        ASSERT_TRUE(unpatchEntry() && unpatchEntry()->enabled);
        const int steps = undoIndex();
        way.unpatch();
        ASSERT_EQ(undoIndex(), steps + 1);
        ASSERT_TRUE(patchOf(fixture).isEmpty());
        ASSERT_TRUE(selection->isSelected(Fixture::ARRAY_ID, Archive::ObjectId(fixture))) << "still selected";
        // The menu of the fixture still selected.
        if (&way == &ways[0])
            m_picture = QStringLiteral("plan_fixture_menu_unpatched");
        rightClick(m_plan->viewport(), at);
        m_picture.clear();
        ASSERT_TRUE(unpatchEntry().has_value());
        EXPECT_FALSE(unpatchEntry()->enabled);
        EXPECT_TRUE(unpatchEntry()->tip.contains(notPatched)) << unpatchEntry()->tip.toStdString();
        QTest::keyClick(m_plan->viewport(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(patchOf(fixture), before) << "patched again where it was";
        rightClick(m_plan->viewport(), at);
        ASSERT_TRUE(unpatchEntry().has_value());
        EXPECT_TRUE(unpatchEntry()->enabled);
    }
}

} // namespace
} // namespace context_menu_entries_gui_test
