// The Patch tab as a user meets it in the main window: the project opened again from its file,
// the tab clicked and a universe chosen in its list, then its grid's menu used, or a type
// clicked in the add panel's fixture library to be placed.

#include <string>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QHelpEvent>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolTip>

#include "commands/patch_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/fixture_model.h"
#include "patch/patch_cache.h"
#include "patch/patch_index.h"
#include "widgets/item_context_menus.h"
#include "output/fixture.h"
#include "output/universe.h"
#include "output/universe_address.h"
#include "appengine/zelvo_selection_manager.h"
#include "plan_tools/fixture_painter.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/context_widget.h"
#include "widgets/fixture_library_widget.h"
#include "widgets/painter_widget.h"
#include "widgets/patch/patch_universe_list_view.h"
#include "widgets/patch/patch_view.h"
#include "widgets/patch/patch_widget.h"
#include "widgets/zelvo_tab_widget.h"
#include "ru_dev/models/universe_model.h"

namespace patch_tab_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// The tool tip the widget shows where the pointer rests at the point, as the user reads it;
// empty when it shows none.
std::string tipAt(QWidget* port, const QPoint& at)
{
    // A tip hidden goes after a moment, its text kept: a stand-in shown first tells a widget
    // that shows none.
    const QString none = QStringLiteral("(no tip)");
    QToolTip::showText(port->mapToGlobal(at), none, port);
    QHelpEvent help(QEvent::ToolTip, at, port->mapToGlobal(at));
    QCoreApplication::sendEvent(port, &help);
    const QString shown = QToolTip::text();
    QToolTip::hideText();
    return shown == none ? std::string() : plainTip(shown).toStdString();
}

class PatchTabGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        window().resize(1600, 1000);
        // The grid's menu read as it shows, and the entry of m_choose taken.
        engine().itemContextMenus().setMenuRunner([this](QMenu& menu, const QPoint&) {
            m_menu.clear();
            QAction* chosen = nullptr;
            for (QAction* entry : menu.actions()) {
                if (entry->isSeparator() || !entry->isVisible())
                    continue;
                m_menu << QStringLiteral("%1 (%2): %3")
                              .arg(entry->text(), entry->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"),
                                   plainTip(entry->toolTip()));
                if (entry->text() == m_choose && entry->isEnabled())
                    chosen = entry;
            }
            if (chosen)
                chosen->trigger();
        });
    }
    void TearDown() override
    {
        engine().itemContextMenus().setMenuRunner({});
        QToolTip::hideText();
        PopoverWidget::closePopovers();
        WalkthroughWindowTest::TearDown();
    }

    static PatchWidget* patchTab() { return window().contextWidget()->selectionContext()->patchWidget(); }

    // A click on the Patch tab of the selection context.
    static void clickPatchTab()
    {
        SelectionContextWidget* tabs = window().contextWidget()->selectionContext();
        window().contextWidget()->stack()->setCurrentWidget(tabs);
        QTabBar* bar = tabs->tabWidget()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->tabWidget()->indexOf(tabs->patchPage())).center());
        settle();
        ASSERT_TRUE(patchTab()->isVisible());
    }

    // The universe list's row of the first universe of the kind.
    static QModelIndex rowOfKind(uint16_t kind)
    {
        QAbstractItemModel* rows = patchTab()->universeList()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            if (index.data(UniverseModel::KindRole).toUInt() == kind)
                return index;
        }
        ADD_FAILURE() << "no universe of the kind " << kind;
        return {};
    }

    static QPoint centreOf(const QModelIndex& row) { return patchTab()->universeList()->visualRect(row).center(); }

    // The add panel's fixture library opened with its + button, and the type clicked there:
    // it is armed for clicks on the canvas or the patch.
    static void armFromTheLibrary(const QString& type)
    {
        ASSERT_NO_FATAL_FAILURE(main_window_test::openFixtureLibrary());
        QAbstractItemView* library = window().painterWidget()->fixtureLibrary()->view();
        const QModelIndexList rows =
            library->model()->match(library->model()->index(0, 0), Qt::DisplayRole, type, 1, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << type.toStdString();
        clickCentre(library->viewport(), library->visualRect(rows.front()).center());
        settle();
        ASSERT_NE(engine().canvasServices().fixturePainter()->fixtureModelKey(), nullptr);
    }

    // A right click on the grid's cell as the window gets it; its menu is read into m_menu.
    void rightClickCell(int channel, const QString& choose = QString())
    {
        PatchView* grid = patchTab()->patchView();
        const QPoint at = grid->cellRect(channel).center() - grid->viewContext().scrollOffset;
        m_choose = choose;
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, at);
        settle();
        m_choose.clear();
    }

    QTemporaryDir m_folder;
    QStringList m_menu;
    QString m_choose;
};

// Where the fixture is patched, as "universe:channel" pairs.
std::string patchOf(int32_t fixture)
{
    QStringList points;
    for (const PatchPoint& point : PatchCache::instance()->index().selectFixture(fixture))
        points << QStringLiteral("%1:%2").arg(point.universeId).arg(point.firstChannel);
    return points.join(QLatin1Char(' ')).toStdString();
}

// With an RGB type armed from the add panel, whose state bar asks for a click on the canvas or
// the patch, the Patch tab dimmed a DALI universe's grid and its row in the list without a
// word: the grid's clicks placed nothing, and the row's tip gave only its name, as if the
// universe were out of use. Both now say that the fixtures being placed cannot be patched to
// DALI universes; a DMX universe, which takes them, and the DALI one once the type is put
// away, say nothing of it.
TEST_F(PatchTabGuiTest, AUniverseThatCannotTakeTheArmedTypeSaysWhyOnTheGridAndInTheList)
{
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
    main_window_test::FileDialogsAnswered answered(
        m_folder.filePath(QStringLiteral("Placing.") + app().projectFileExtension()));
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();

    ASSERT_NO_FATAL_FAILURE(clickPatchTab());
    PatchUniverseListView* list = patchTab()->universeList();
    PatchView* grid = patchTab()->patchView();
    const QModelIndex dali = rowOfKind(UniverseAddress::Dali);
    const QModelIndex dmx = rowOfKind(UniverseAddress::Dmx);
    ASSERT_TRUE(dali.isValid() && dmx.isValid());
    clickCentre(list->viewport(), centreOf(dali));
    settle();
    ASSERT_EQ(patchTab()->nameLabel()->text(), QStringLiteral("DALI"));
    const std::string daliName = tipAt(list->viewport(), centreOf(dali));
    const QPoint cell = grid->cellRect(3).center() - grid->viewContext().scrollOffset;
    EXPECT_EQ(tipAt(grid->viewport(), cell), "") << "an empty cell, nothing being placed";

    ASSERT_NO_FATAL_FAILURE(armFromTheLibrary(QStringLiteral("RGB")));
    ASSERT_NO_FATAL_FAILURE(clickPatchTab());
    ASSERT_EQ(patchTab()->nameLabel()->text(), QStringLiteral("DALI")) << "the universe chosen stays";
    const std::string why = "The fixtures being placed cannot be patched to DALI universes.";
    ASSERT_FALSE(list->model()->flags(dali) & Qt::ItemIsEnabled) << "the row is dimmed";
    EXPECT_EQ(tipAt(grid->viewport(), cell), why);
    EXPECT_EQ(tipAt(list->viewport(), centreOf(dali)), daliName + ' ' + why);
    saveForReview(QStringLiteral("patch_grid_cannot_take_the_armed_type"));
    // A click on the dimmed grid places nothing; the universe that takes the type says nothing
    // of it.
    const int steps = engine().editingContext().undoManager()->baseStack()->index();
    clickCentre(grid->viewport(), cell);
    settle();
    EXPECT_EQ(engine().editingContext().undoManager()->baseStack()->index(), steps);
    EXPECT_TRUE(list->model()->flags(dmx) & Qt::ItemIsEnabled);
    EXPECT_EQ(tipAt(list->viewport(), centreOf(dmx)).find(why), std::string::npos);
    clickCentre(list->viewport(), centreOf(dmx));
    settle();
    ASSERT_EQ(patchTab()->nameLabel()->text(), list->model()->data(dmx).toString());
    EXPECT_EQ(tipAt(grid->viewport(), cell), "") << "the type goes to this universe";

    // Escape puts the type away: the DALI row is on again, named alone.
    QTest::keyClick(grid, Qt::Key_Escape);
    settle();
    ASSERT_EQ(engine().canvasServices().fixturePainter()->fixtureModelKey(), nullptr);
    EXPECT_TRUE(list->model()->flags(dali) & Qt::ItemIsEnabled);
    EXPECT_EQ(tipAt(list->viewport(), centreOf(dali)), daliName);
    clickCentre(list->viewport(), centreOf(dali));
    settle();
    EXPECT_EQ(tipAt(grid->viewport(), cell), "");
}

// The grid's own menu on a universe with two fixtures patched: Select all takes both (its tip
// said "Selected all of the patch", as if done already), Unpatch is off until something is
// chosen, saying so, and unpatches both as one step, which Undo takes back; the project saved
// and opened again holds the patch as it was then.
TEST_F(PatchTabGuiTest, TheGridsMenuSelectsEverythingAndUnpatchesItAsOneStep)
{
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60), QPoint(160, 60)}));
    const Archive::ObjectId dmx = main_window_test::patchToFirstDmxUniverse({0, 1});
    ASSERT_NE(dmx, Archive::INVALID_OBJECT);
    const QString file = m_folder.filePath(QStringLiteral("Grid.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    const std::string first = patchOf(0);
    const std::string second = patchOf(1);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());

    ASSERT_NO_FATAL_FAILURE(clickPatchTab());
    clickCentre(patchTab()->universeList()->viewport(), centreOf(rowOfKind(UniverseAddress::Dmx)));
    settle();
    // On an empty cell, nothing chosen.
    rightClickCell(100);
    EXPECT_EQ(m_menu.join(QStringLiteral(" | ")).toStdString(),
              "Select all (on): Select all Select everything patched to this universe | "
              "Unpatch (off): Unpatch Select patched fixtures first.");
    rightClickCell(100, QStringLiteral("Select all"));
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    EXPECT_EQ(selection->selection(Fixture::ARRAY_ID).count(), 2u);
    saveForReview(QStringLiteral("patch_grid_all_chosen"));
    QUndoStack* steps = engine().editingContext().undoManager()->baseStack();
    const int before = steps->index();
    // On one of the chosen, which keeps them chosen (on an empty cell the click lets them go).
    rightClickCell(10, QStringLiteral("Unpatch"));
    EXPECT_EQ(steps->index(), before + 1) << "one step";
    EXPECT_EQ(patchOf(0), "");
    EXPECT_EQ(patchOf(1), "");
    rightClickCell(100);
    EXPECT_EQ(m_menu.join(QStringLiteral(" | ")).toStdString(),
              "Select all (off): Select all Nothing is patched to this universe. | "
              "Unpatch (off): Unpatch Nothing is patched to this universe.");
    QTest::keyClick(patchTab()->patchView(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(patchOf(0), first) << "patched again where it was";
    EXPECT_EQ(patchOf(1), second);

    answered.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    EXPECT_EQ(patchOf(0), first);
    EXPECT_EQ(patchOf(1), second);
}

} // namespace
} // namespace patch_tab_gui_test
