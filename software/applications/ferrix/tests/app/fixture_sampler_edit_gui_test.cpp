// A space's pixel grid as the user edits it in the main window: the space chosen, the space
// page's "Edit pixel grid..." clicked, rows, columns and angle typed on the grid's page, the
// grid committed or cancelled with the page's buttons, the project saved, closed and opened
// again by its path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include "app/zelvo_app.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/space.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_renderer.h"
#include "review_pictures.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/fixture_sampler_property_widget.h"
#include "widgets/properties_widget.h"

namespace fixture_sampler_edit_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using helper_gui_driver::retypeAndConfirm;
using Grid = std::pair<uint16_t, uint16_t>;

class FixtureSamplerEditGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        window().resize(1600, 1000);
        m_file = m_folder.filePath(QStringLiteral("Grid.") + app().projectFileExtension());
        Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest&) { return QStringList{m_file}; });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) {
            m_said << (box.text() + QLatin1Char(' ') + box.informativeText()).trimmed();
            if (m_said.back().contains(QStringLiteral("pixel grid"))) {
                box.show();
                korvel::test::saveReviewPicture(&box, QStringLiteral("pixel_grid_save_refused"));
                box.hide();
                // The window takes the keys again, as it does when a real box closes.
                window().activateWindow();
            }
        });
        // Two fixtures in a space of their own, saved to the test's file and opened again.
        ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60), QPoint(160, 60)}));
        settle();
        ASSERT_TRUE(app().saveProject());
        ASSERT_NO_FATAL_FAILURE(closeAndOpenAgain());
    }
    void TearDown() override
    {
        // A grid edit a failure left open is given up, or closing the project would ask.
        if (grid()->isEditing()) {
            grid()->cancelAction()->trigger();
            settleEditor();
        }
        Korvel::setFileDialogRunner({});
        Korvel::setMessageBoxRunner({});
        WalkthroughWindowTest::TearDown();
    }
    static FixtureSamplerEditor* grid() { return engine().canvasServices().fixtureSamplerEditor(); }
    static FixtureSamplerPropertyWidget* page() { return window().propertiesWidget()->fixtureSamplerPage(); }
    // The fixtures' space.
    static constexpr Archive::ObjectId SPACE = 1;
    static int samplerOfTheSpace()
    {
        const auto space = Archive::get<Space>(SPACE);
        return space ? int(space->pixelMatrixId) : -1;
    }
    static Grid stored() { return FixtureSamplerCache::gridSize(samplerOfTheSpace()); }

    // The fixtures' space chosen, then the space page's "Edit pixel grid..." clicked.
    static void beginTheGridEdit()
    {
        showSelectionHome();
        engine().workspaceServices().contextManager()->setContext(ZelvoContext::Spaces);
        ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
        selection->selectSpace(SPACE, SelectionManager::SelectExclusive);
        selection->publishChanges();
        settle();
        ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(grid()->editAction())));
        settle();
        ASSERT_TRUE(grid()->isEditing());
        ASSERT_TRUE(page()->isVisible());
    }
    // File > Close, then File > Open of the test's file, as the user comes back to it.
    void closeAndOpenAgain()
    {
        KorvelApp::closeAction->trigger();
        settleEditor();
        ASSERT_EQ(app().project(), nullptr);
        KorvelApp::openAction->trigger();
        settleEditor();
        ASSERT_NE(app().project(), nullptr);
        ASSERT_EQ(app().project()->filePath(), m_file);
    }

    QTemporaryDir m_folder;
    QString m_file;
    QStringList m_said;
};

// File > Save in the middle of a grid edit wrote the rows typed there into the file; Cancel
// then took them back from the project only, which showed nothing to save, so the project
// closed without a question and came back with the cancelled rows. The save is refused now,
// saying why, and the file holds only what a grid edit committed.
TEST_F(FixtureSamplerEditGuiTest, ASaveInTheMiddleOfAGridEditIsRefusedAndTheFileHoldsWhatWasCommitted)
{
    const Grid original = stored();
    ASSERT_NO_FATAL_FAILURE(beginTheGridEdit());
    ASSERT_NE(retypeAndConfirm(page(), "fixtureSamplerRows", "5", Qt::Key_Return, settle), nullptr);
    ASSERT_EQ(stored(), Grid(5, original.second));

    m_said.clear();
    KorvelApp::saveAction->trigger();
    settleEditor();
    ASSERT_EQ(m_said.size(), 1) << m_said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_said.front().contains(
        QStringLiteral("Commit or cancel the pixel grid edit first: its changes are not part of the project until Commit.")))
        << m_said.front().toStdString();
    EXPECT_TRUE(grid()->isEditing()) << "the grid edit stays open";
    EXPECT_EQ(grid()->renderer()->grid(), Grid(5, original.second)) << "the plan keeps the typed rows";

    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(grid()->cancelAction())));
    settle();
    ASSERT_FALSE(grid()->isEditing());
    EXPECT_EQ(stored(), original);
    m_said.clear();
    ASSERT_NO_FATAL_FAILURE(closeAndOpenAgain());
    EXPECT_TRUE(m_said.isEmpty()) << "nothing to save: " << m_said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stored(), original) << "the file holds no cancelled rows";

    // Committed, the same rows save and come back.
    ASSERT_NO_FATAL_FAILURE(beginTheGridEdit());
    ASSERT_NE(retypeAndConfirm(page(), "fixtureSamplerRows", "5", Qt::Key_Tab, settle), nullptr);
    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(grid()->commitAction())));
    settle();
    ASSERT_FALSE(grid()->isEditing());
    m_said.clear();
    KorvelApp::saveAction->trigger();
    settleEditor();
    EXPECT_TRUE(m_said.isEmpty()) << m_said.join(QLatin1Char('\n')).toStdString();
    ASSERT_NO_FATAL_FAILURE(closeAndOpenAgain());
    EXPECT_EQ(stored(), Grid(5, original.second));
}

// Save Project for the controller from the main menu in the middle of a grid edit wrote the
// rows typed there into the controller's file, which Save and Save As New refuse. It is
// refused now as they are, saying why, before a file is asked for; once the edit is
// cancelled it asks for the file and writes it.
TEST_F(FixtureSamplerEditGuiTest, SaveForTheControllerInTheMiddleOfAGridEditIsRefusedAsSaveIs)
{
    ASSERT_NO_FATAL_FAILURE(beginTheGridEdit());
    ASSERT_NE(retypeAndConfirm(page(), "fixtureSamplerRows", "5", Qt::Key_Return, settle), nullptr);
    const QString controllerFile = m_folder.filePath(QStringLiteral("Grid for the controller.vnproj"));
    int asked = 0;
    Korvel::setFileDialogRunner([&](const Korvel::FileDialogRequest&) {
        ++asked;
        return QStringList{controllerFile};
    });
    QAction* entry = window().saveForControllerAction();
    const auto chooseTheEntry = [entry] {
        QMenu* menu = window().mainMenu();
        ASSERT_TRUE(menu->actions().contains(entry));
        ASSERT_TRUE(entry->isEnabled());
        menu->popup(window().mapToGlobal(QPoint(20, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        settleEditor();
    };

    m_said.clear();
    ASSERT_NO_FATAL_FAILURE(chooseTheEntry());
    ASSERT_EQ(m_said.size(), 1) << m_said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_said.front().contains(
        QStringLiteral("Commit or cancel the pixel grid edit first: its changes are not part of the project until Commit.")))
        << m_said.front().toStdString();
    EXPECT_EQ(asked, 0) << "no file is asked for";
    EXPECT_FALSE(QFileInfo::exists(controllerFile));
    EXPECT_TRUE(grid()->isEditing()) << "the grid edit stays open";

    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(grid()->cancelAction())));
    settle();
    ASSERT_FALSE(grid()->isEditing());
    m_said.clear();
    ASSERT_NO_FATAL_FAILURE(chooseTheEntry());
    EXPECT_TRUE(m_said.isEmpty()) << m_said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFileInfo(controllerFile).isFile());
}

// A count or an angle the grid's page could not take is said under the counts, "it stays 5";
// an Undo, a Redo or Best fit then showed another value in the box and left the line saying
// the old one. The line goes once the page shows the grid otherwise, and stays while nothing
// changed.
TEST_F(FixtureSamplerEditGuiTest, WhatTheLineUnderTheCountsSaidGoesWhenTheGridChanges)
{
    ASSERT_NO_FATAL_FAILURE(beginTheGridEdit());
    UndoManager* undo = engine().editingContext().undoManager();
    QAction* bestFit = nullptr;
    for (QAction* action : page()->actions())
        if (action->text() == QStringLiteral("Best fit"))
            bestFit = action;
    const auto said = [] {
        return (page()->countRefusal()->isVisible() ? page()->countRefusal()->text() : QString()).toStdString();
    };
    ASSERT_NE(retypeAndConfirm(page(), "fixtureSamplerRows", "5", Qt::Key_Return, settle), nullptr);
    const struct
    {
        const char* field;
        const char* typed;
        QString says;
        // What shows the grid otherwise, then the rows the page shows after it.
        QAction* change;
        const char* rowsAfter;
    } rows[] = {
        {"fixtureSamplerRows", "0", QStringLiteral("Rows is from 1 to 1000: it stays 5."), undo->undoAction(), "1"},
        {"fixtureSamplerColumns", "", QStringLiteral("Columns is from 1 to 1000: it stays 1."), undo->redoAction(), "5"},
        {"fixtureSamplerAngle", "400", QString::fromUtf8("Angle is from -360° to 360°: it stays 0°."), bestFit, "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        ASSERT_NE(row.change, nullptr);
        ASSERT_NE(retypeAndConfirm(page(), row.field, row.typed, Qt::Key_Tab, settle), nullptr);
        EXPECT_EQ(said(), row.says.toStdString());
        // The focus moving on, or a box left unchanged, leaves it said.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        EXPECT_EQ(said(), row.says.toStdString());
        ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(row.change)));
        settle();
        EXPECT_EQ(page()->rowsEditor()->text().toStdString(), row.rowsAfter);
        EXPECT_EQ(said(), "") << "the page shows the grid otherwise";
        if (row.change == bestFit)
            saveForReview(QStringLiteral("pixel_grid_page_after_best_fit"));
    }
    EXPECT_TRUE(grid()->isEditing());
}

// The project closed with a grid edit open asks about the edit before the save question: the
// rows discarded are in neither the project nor the file, the rows committed and saved are.
TEST_F(FixtureSamplerEditGuiTest, ClosingWithAGridEditOpenAsksAboutItAndTheFileHoldsTheAnswer)
{
    const Grid original = stored();
    const struct
    {
        const char* answer;
        std::vector<std::string> asked;
        Grid reopened;
    } rows[] = {
        {"Discard", {"Do you want to commit or discard the changes?"}, original},
        {"Commit",
         {"Do you want to commit or discard the changes?", "The project is modified. Do you want to save changes?"},
         Grid(5, original.second)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        ASSERT_NO_FATAL_FAILURE(beginTheGridEdit());
        ASSERT_NE(retypeAndConfirm(page(), "fixtureSamplerRows", "5", Qt::Key_Return, settle), nullptr);
        std::vector<std::string> asked;
        Korvel::setMessageBoxRunner([&asked, &row](QMessageBox& box) {
            asked.push_back(box.text().toStdString());
            // The edit's question answered as the row says, the save question with Save.
            for (QAbstractButton* button : box.buttons()) {
                const QString text = button->text().remove(QLatin1Char('&'));
                if (text == QLatin1String(row.answer) || text == QStringLiteral("Save")) {
                    button->click();
                    return;
                }
            }
        });
        KorvelApp::closeAction->trigger();
        settleEditor();
        EXPECT_EQ(asked, row.asked);
        ASSERT_EQ(app().project(), nullptr);
        KorvelApp::openAction->trigger();
        settleEditor();
        ASSERT_NE(app().project(), nullptr);
        EXPECT_EQ(stored(), row.reopened);
    }
}

} // namespace
} // namespace fixture_sampler_edit_gui_test
