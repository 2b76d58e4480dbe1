// What a helper's Commit leaves in the window's undo history: a commit that leaves the project
// as it was (a value changed and changed back) is no step and does not mark the project
// modified; a commit that changes something is one step, named after the helper.

#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "app/zelvo_app.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "helpers/configure_tags/select_behaviour_page.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "widgets/control/control_context_widget.h"
#include "helpers/project_properties/project_locale_edit_page.h"
#include "helpers/project_properties/project_properties_helper.h"
#include "project/project_properties.h"
#include "tests/app/helper_gui_driver.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/fixture.h"
#include "output/rdm_device_id.h"
#include "io/archive_project.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/edit_rdm_uids_page.h"
#include "widgets/object_view_widget.h"

namespace helper_commit_undo_steps_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// The window's undo history as the user sees it: the steps, what Undo offers, and the
// project's modified mark.
struct History
{
    // The commands on the stack, and how many of them are done.
    int steps = 0;
    int done = 0;
    QString undoText;
    bool undoEnabled = false;
    bool modified = false;

    bool operator==(const History&) const = default;
};

std::ostream& operator<<(std::ostream& out, const History& history)
{
    return out << history.steps << " steps, " << history.done << " done, \"" << history.undoText.toStdString() << "\" "
               << (history.undoEnabled ? "enabled" : "disabled") << (history.modified ? ", modified" : "");
}

History historyNow()
{
    UndoManager* undo = engine().editingContext().undoManager();
    return {undo->baseStack()->count(), undo->baseStack()->index(), undo->undoAction()->text(), undo->undoAction()->isEnabled(),
            app().project() && app().project()->isModified()};
}

// The project as saved, with one step on the history to undo, so that Undo's text and state
// show whether a commit added one.
class HelperCommitUndoStepsGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        window().resize(1600, 1000);
        ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
        settle();
        app().setProjectModified(false);
        deliverPosted();
        m_before = historyNow();
        ASSERT_TRUE(m_before.undoEnabled) << m_before;
        ASSERT_FALSE(m_before.modified) << m_before;
    }

    const History& before() const { return m_before; }

    // One more step than before, named after the helper, and the project modified.
    History oneStepMore(const QString& name) const
    {
        return {m_before.steps + 1, m_before.done + 1, QStringLiteral("Undo ") + name, true, true};
    }
    // That step undone: the project as it was, the step left to redo.
    History oneStepUndone() const
    {
        History undone = m_before;
        ++undone.steps;
        return undone;
    }

private:
    History m_before;
};

// --- RDM UIDs ------------------------------------------------------------------------------

class RdmUidsRoad : public HelperCommitUndoStepsGuiTest
{
protected:
    void SetUp() override
    {
        HelperCommitUndoStepsGuiTest::SetUp();
        if (HasFatalFailure())
            return;
        engine().workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
        ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
        selection->selectFixture(0, SelectionManager::SelectExclusive);
        selection->publishChanges();
        settle();
    }

    static QToolButton* buttonOf(QWidget* in, QAction* action)
    {
        for (QToolButton* button : in->findChildren<QToolButton*>())
            if (button->defaultAction() == action && button->isVisible())
                return button;
        return nullptr;
    }

    // Opens the helper with the fixture's RDM UID "Edit..." and takes the steps inside its loop.
    bool run(const std::function<void(EditRdmUidsHelper&)>& steps)
    {
        QToolButton* edit = visibleButtonOf(engine().workspaceServices().propertyModels()->fixturePropertyModel()->action(
            FixturePropertyModel::EditRdmDeviceIdsAction));
        if (!edit)
            return false;
        const bool drove = driveModalHelper<EditRdmUidsHelper>(edit, [&](EditRdmUidsHelper& helper) {
            steps(helper);
            if (helper.isVisible()) {
                ADD_FAILURE() << "the steps left the helper open";
                helper.reject();
            }
        });
        settle();
        return drove;
    }

    // The UID typed into the list's Add dialog and confirmed with Return.
    static void addByKeyboard(EditRdmUidsPage& page, const QString& text)
    {
        QToolButton* add = buttonOf(page.listWidget(), page.listWidget()->action(ObjectViewWidget::AddAction));
        ASSERT_NE(add, nullptr);
        QTimer::singleShot(0, &page, [&page, text] {
            QTest::keyClicks(page.inputDialog()->lineEdit(), text);
            QTest::keyClick(page.inputDialog()->lineEdit(), Qt::Key_Return);
        });
        clickCentre(add);
        deliverPosted();
    }

    // The first row clicked and Delete pressed.
    static void deleteFirst(EditRdmUidsPage& page)
    {
        QAbstractItemView* view = page.listWidget()->view();
        clickFirstRow(view);
        QTest::keyClick(view, Qt::Key_Delete);
        deliverPosted();
    }

    static void commit(EditRdmUidsHelper& helper)
    {
        ASSERT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        clickCentre(helper.finishButton());
        deliverPosted();
    }

    static std::vector<uint64_t> uids() { return Archive::get<Fixture>(0)->rdmUids; }
};

TEST_F(RdmUidsRoad, AUidAddedAndDeletedAgainThenCommitIsNoStep)
{
    ASSERT_TRUE(run([](EditRdmUidsHelper& helper) {
        addByKeyboard(*helper.uidsPage(), QStringLiteral("4f52:00000001"));
        ASSERT_EQ(helper.uidsPage()->model().rowCount(), 1);
        deleteFirst(*helper.uidsPage());
        ASSERT_EQ(helper.uidsPage()->model().rowCount(), 0);
        commit(helper);
    }));
    EXPECT_TRUE(uids().empty());
    EXPECT_EQ(historyNow(), before());
}

TEST_F(RdmUidsRoad, AUidAddedThenCommitIsOneStepThatUndoTakesBack)
{
    ASSERT_TRUE(run([](EditRdmUidsHelper& helper) {
        addByKeyboard(*helper.uidsPage(), QStringLiteral("4f52:00000001"));
        commit(helper);
    }));
    EXPECT_EQ(uids(), std::vector<uint64_t>({Rdm::DeviceId{0x4f52, 0, 1}.toUint64()}));
    EXPECT_EQ(historyNow(), oneStepMore(QStringLiteral("Edit RDM UIDs")));
    engine().editingContext().undoManager()->undoAction()->trigger();
    settle();
    EXPECT_TRUE(uids().empty());
    EXPECT_EQ(historyNow(), oneStepUndone());
}

// --- Project properties ----------------------------------------------------------------------

class ProjectPropertiesRoad : public HelperCommitUndoStepsGuiTest
{
protected:
    using Helper = ProjectPropertiesHelper;

    // Opens the helper from the main menu and takes the steps inside its loop.
    static bool run(const std::function<void(Helper&)>& steps)
    {
        QAction* entry =
            app().engine()->helpServices().helperLaunchActions()->action(HelperLaunchActions::ProjectProperties);
        const bool ran = helper_gui_driver::runFromMainMenu<Helper>(entry, steps);
        settle();
        return ran;
    }

    static LocaleData locale() { return Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->locale; }

    // The locale page opened from the menu, the clock switched, and its Commit.
    static void switchClockAndCommit(Helper& helper)
    {
        helper_gui_driver::click(helper.menuPage()->button(QVariant::fromValue(ProjectPropertiesMenuPage::Locale)));
        ASSERT_EQ(helper.currentPageId(), Helper::LOCALE_PAGE_ID);
        helper_gui_driver::click(helper.localePage()->clockSwitch());
        ASSERT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        helper_gui_driver::click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::MENU_PAGE_ID);
    }
};

TEST_F(ProjectPropertiesRoad, TheClockSwitchedAndSwitchedBackThenCloseIsNoStep)
{
    const LocaleData was = locale();
    ASSERT_TRUE(run([&](Helper& helper) {
        switchClockAndCommit(helper);
        ASSERT_NE(locale().twelveHourClock, was.twelveHourClock);
        switchClockAndCommit(helper);
        ASSERT_EQ(locale(), was);
        ASSERT_EQ(helper.finishButton()->text(), QStringLiteral("Close"));
        helper_gui_driver::click(helper.finishButton());
    }));
    EXPECT_EQ(locale(), was);
    EXPECT_EQ(historyNow(), before());
}

TEST_F(ProjectPropertiesRoad, TheClockSwitchedThenCloseIsOneStep)
{
    const LocaleData was = locale();
    ASSERT_TRUE(run([&](Helper& helper) {
        switchClockAndCommit(helper);
        helper_gui_driver::click(helper.finishButton());
    }));
    EXPECT_NE(locale().twelveHourClock, was.twelveHourClock);
    EXPECT_EQ(historyNow(), oneStepMore(QStringLiteral("Edit Project Properties")));
    engine().editingContext().undoManager()->undoAction()->trigger();
    settle();
    EXPECT_EQ(locale(), was);
    EXPECT_EQ(historyNow(), oneStepUndone());
}

// --- Tags ----------------------------------------------------------------------------------

class TagsRoad : public HelperCommitUndoStepsGuiTest
{
protected:
    using Helper = ConfigureTagsHelper;

    // Opens the helper with the Control tab's tags card and takes the steps inside its loop.
    static bool run(const std::function<void(Helper&)>& steps)
    {
        showSelectionHome();
        clickControlTab();
        auto* control = window().findChild<ControlContextWidget*>();
        if (!control)
            return false;
        const bool drove = driveModalHelper<Helper>(control->card(ControlContextWidget::TagsCard), steps);
        settle();
        return drove;
    }

    static QToolButton* buttonOf(ObjectViewWidget* list, int action)
    {
        for (auto* button : list->findChildren<QToolButton*>())
            if (button->defaultAction() == list->action(action) && button->isVisible())
                return button;
        return nullptr;
    }

    // A custom tag set added from the sets' list, with its two tags, and its page's Finish.
    static void addCustomSet(Helper& helper)
    {
        auto* sets = qobject_cast<TagSetsPage*>(helper.page(Helper::TagSets));
        ASSERT_NE(sets, nullptr);
        clickCentre(buttonOf(sets->listView(), ObjectViewWidget::AddAction));
        auto* behaviour = qobject_cast<SelectBehaviourPage*>(helper.currentPage());
        ASSERT_NE(behaviour, nullptr);
        clickCentre(behaviour->button(QVariant::fromValue(TagSet::Type::Custom)));
        clickCentre(helper.finishButton());
        ASSERT_EQ(helper.currentPageId().value_or(-1), Helper::TagSets);
    }

    static int count(Archive::ArrayId array)
    {
        int objects = 0;
        auto it = Archive::iterate(array);
        while (it.advance())
            ++objects;
        return objects;
    }
};

// The window's Undo, while the helper is open, takes the set back inside the helper.
TEST_F(TagsRoad, ASetAddedAndUndoneInTheHelperThenFinishIsNoStep)
{
    const int sets = count(TagSet::ARRAY_ID);
    const int tags = count(Tag::ARRAY_ID);
    ASSERT_TRUE(run([&](Helper& helper) {
        addCustomSet(helper);
        ASSERT_EQ(count(TagSet::ARRAY_ID), sets + 1);
        QAction* undo = engine().editingContext().undoManager()->undoAction();
        ASSERT_TRUE(undo->isEnabled());
        undo->trigger();
        deliverPosted();
        ASSERT_EQ(count(TagSet::ARRAY_ID), sets);
        clickCentre(helper.finishButton());
    }));
    EXPECT_EQ(count(Tag::ARRAY_ID), tags);
    EXPECT_EQ(historyNow(), before());
}

TEST_F(TagsRoad, ASetAddedThenFinishIsOneStep)
{
    const int sets = count(TagSet::ARRAY_ID);
    ASSERT_TRUE(run([&](Helper& helper) {
        addCustomSet(helper);
        clickCentre(helper.finishButton());
    }));
    EXPECT_EQ(count(TagSet::ARRAY_ID), sets + 1);
    EXPECT_EQ(historyNow(), oneStepMore(QStringLiteral("Configure Tag Sets")));
    engine().editingContext().undoManager()->undoAction()->trigger();
    settle();
    EXPECT_EQ(count(TagSet::ARRAY_ID), sets);
    EXPECT_EQ(historyNow(), oneStepUndone());
}

} // namespace
} // namespace helper_commit_undo_steps_gui_test
