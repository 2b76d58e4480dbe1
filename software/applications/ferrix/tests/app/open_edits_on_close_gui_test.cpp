// Work left open when the project closes, or when its own file is opened again: a scene
// open in the scene editor, or a mode such as the fixture order, with changes. Each keeps its work apart from the project until it is
// committed, so its question comes before the project's save question, and what the user
// answers to both is what the file holds.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSpinBox>

#include "appengine/scene_editor.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "output/fixture.h"
#include "plan_tools/fixture_order_editor.h"
#include "review_pictures.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/scene_commands.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "ru_dev/plan/plan_fixture.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "tests/scene_command_members.h"
#include "widgets/recent_file_menu.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/scene/timeline/static_scene_context_widget.h"

namespace open_edits_on_close_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using Answer = SceneEditor::LeaveAnswer;

class OpenEditsOnCloseGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        window().resize(1600, 1000);
        m_file = m_folder.filePath(QStringLiteral("Atrium.") + app().projectFileExtension());
        m_other = m_folder.filePath(QStringLiteral("Other.") + app().projectFileExtension());
        // One fixture and an empty static scene, saved; a copy of the file is the other
        // project File > Open goes to.
        ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
        auto* create = new CreateSceneCommand(Scene::Static, SpaceLocation(0, QPointF(220, 300)), false,
                                              engine().editingContext(),
                                              scene_command_test::sceneCommandMembersOf(engine()));
        ASSERT_TRUE(engine().editingContext().undoManager()->push(create));
        m_scene = Archive::ObjectId(create->sceneId());
        settleEditor();
        {
            main_window_test::FileDialogsAnswered answered(m_file);
            ASSERT_TRUE(app().saveProject());
        }
        ASSERT_TRUE(QFile::copy(m_file, m_other));
        editor()->setAsker([this](bool withCommit) {
            m_said.push_back(withCommit ? "scene: commit or discard?" : "scene: discard?");
            return m_answer;
        });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) {
            m_said.push_back(box.text().toStdString());
            if (box.buttons().size() == 3 && !box.informativeText().isEmpty()) {
                box.show();
                korvel::test::saveReviewPicture(&box, QStringLiteral("open_mode_question"));
                box.hide();
            }
            for (QAbstractButton* button : box.buttons()) {
                if (!m_replyText.isEmpty() && button->text() == m_replyText) {
                    button->click();
                    return;
                }
            }
            // The mode's question names its Commit by text.
            for (QAbstractButton* button : box.buttons()) {
                if (m_modeAnswer == Answer::Commit && button->text() == QStringLiteral("Commit")) {
                    button->click();
                    return;
                }
            }
            if (m_modeAnswer == Answer::Discard && box.button(QMessageBox::Discard) && !box.button(QMessageBox::Save)) {
                box.button(QMessageBox::Discard)->click();
                return;
            }
            if (QAbstractButton* button = box.button(m_button))
                button->click();
        });
        Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest&) { return QStringList{m_dialogAnswer}; });
    }
    void TearDown() override
    {
        editor()->setAsker({});
        Korvel::setMessageBoxRunner({});
        Korvel::setFileDialogRunner({});
        if (!window().isVisible()) {
            EXPECT_TRUE(kit_test::showActive(&window()));
        }
        WalkthroughWindowTest::TearDown();
    }

    static SceneEditor* editor() { return engine().editingContext().sceneEditor(); }

    // The project file opened with File > Open, as the user opens it.
    void openFile(const QString& file)
    {
        m_dialogAnswer = file;
        KorvelApp::openAction->trigger();
        settleEditor();
        ASSERT_NE(app().project(), nullptr);
        ASSERT_EQ(app().project()->filePath(), file);
    }
    // The scene opened in the editor, its fixture clicked on the plan and an intensity
    // typed into the editor's card, with Return.
    void editTheScene()
    {
        editor()->editScene(int32_t(m_scene));
        settleEditor();
        ASSERT_TRUE(editor()->hasEditedScene());
        auto* canvas = window().findChild<PlanView*>();
        ASSERT_NE(canvas, nullptr);
        canvas->zoomToFit();
        settleEditor();
        PlanFixture* item = engine().canvasServices().planScene()->fixtureItem(0);
        ASSERT_NE(item, nullptr);
        const QPoint onFixture = canvas->mapFromScene(item->sceneBoundingRect().center());
        QTest::mouseMove(canvas->viewport(), onFixture);
        clickCentre(canvas->viewport(), onFixture);
        settleEditor();
        auto* cards = window().findChild<StaticSceneContextWidget*>();
        ASSERT_NE(cards, nullptr);
        QSpinBox* level = cards->intensityCard()->spinBox();
        ASSERT_TRUE(level->isVisible() && level->isEnabled()) << "the fixture is chosen in the editor";
        QTest::mouseClick(level, Qt::LeftButton, {}, QPoint(6, level->height() / 2));
        QTest::keyClick(level, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(level, QStringLiteral("50"));
        QTest::keyClick(level, Qt::Key_Return);
        settleEditor();
        ASSERT_FALSE(editor()->undoStack()->isClean()) << "the typed level is a change of the edit";
    }
    // How many elements the scene's stored look holds, in the project open now.
    size_t storedLook() const
    {
        const auto scene = Archive::get<Scene>(m_scene);
        if (!scene)
            return 0;
        const auto content = Archive::get<StaticScene>(Archive::ObjectId(scene->contentId));
        return content ? content->look.elements.size() : 0;
    }

    QTemporaryDir m_folder;
    QString m_file;
    QString m_other;
    QString m_dialogAnswer;
    Archive::ObjectId m_scene = 0;
    Answer m_answer = Answer::Cancel;
    // The answer to a mode's question.
    Answer m_modeAnswer = Answer::Cancel;
    QMessageBox::StandardButton m_button = QMessageBox::Cancel;
    // A button to click by its text, before any other answer.
    QString m_replyText;
    std::vector<std::string> m_said;
};

struct Way
{
    const char* name;
    // Closes the project as the user does.
    std::function<void()> close;
};

const std::vector<std::string> kBothQuestions = {"scene: commit or discard?",
                                                 "The project is modified. Do you want to save changes?"};

// Every way of closing the project asks about the open edit first. Cancel keeps the edit
// and the project without a save question; Discard leaves the edit out of the file with
// nothing to save; Commit and then Save put it in.
TEST_F(OpenEditsOnCloseGuiTest, EveryWayOfClosingAsksAboutTheEditBeforeTheSaveAndTheFileHoldsTheAnswer)
{
    const std::vector<Way> ways = {
        {"Close Project", [] { KorvelApp::closeAction->trigger(); }},
        {"the window closed", [] { window().close(); }},
        {"File > Open of another project",
         [this] {
             m_dialogAnswer = m_other;
             KorvelApp::openAction->trigger();
         }},
    };
    int n = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A file of its own for each way, as saved with the empty scene.
        const QString file = m_folder.filePath(QStringLiteral("Way%1.").arg(++n) + app().projectFileExtension());
        ASSERT_TRUE(QFile::copy(m_file, file));
        const auto closeAnswering = [&](Answer answer, QMessageBox::StandardButton button) {
            m_said.clear();
            m_answer = answer;
            m_button = button;
            way.close();
            settleEditor();
            if (!window().isVisible()) {
                ASSERT_TRUE(kit_test::showActive(&window()));
            }
        };

        ASSERT_NO_FATAL_FAILURE(openFile(file));
        ASSERT_NO_FATAL_FAILURE(editTheScene());
        ASSERT_NO_FATAL_FAILURE(closeAnswering(Answer::Cancel, QMessageBox::Save));
        EXPECT_EQ(m_said, std::vector<std::string>{"scene: commit or discard?"}) << "no save question after Cancel";
        ASSERT_NE(app().project(), nullptr) << "Cancel keeps the project";
        EXPECT_EQ(app().project()->filePath(), file);
        EXPECT_TRUE(editor()->hasEditedScene()) << "Cancel keeps the edit";

        // Discarded, the edit leaves nothing to save.
        ASSERT_NO_FATAL_FAILURE(closeAnswering(Answer::Discard, QMessageBox::Save));
        EXPECT_EQ(m_said, std::vector<std::string>{"scene: commit or discard?"});
        EXPECT_FALSE(editor()->hasEditedScene());
        ASSERT_NO_FATAL_FAILURE(openFile(file));
        EXPECT_EQ(storedLook(), 0u) << "the discarded edit is not in the file";

        ASSERT_NO_FATAL_FAILURE(editTheScene());
        ASSERT_NO_FATAL_FAILURE(closeAnswering(Answer::Commit, QMessageBox::Save));
        EXPECT_EQ(m_said, kBothQuestions) << "the edit's question first";
        EXPECT_FALSE(editor()->hasEditedScene());
        ASSERT_NO_FATAL_FAILURE(openFile(file));
        EXPECT_GT(storedLook(), 0u) << "the committed edit is in the file";
    }
}

// The open project's own file chosen again under File > Open Recent: an edit open in the
// scene editor is asked about first, as before any close, and the question whether to lose
// the changes comes only when the project has some. Cancel to either keeps the project and
// what it holds; Discard with nothing else changed opens the file again unasked; Commit
// then Lose Changes opens the file as saved. The revert question had come first even with
// nothing changed, and the editor's question only once the project was closing, where a
// Commit went into the project being closed and was lost.
TEST_F(OpenEditsOnCloseGuiTest, OpenRecentOfTheOpenFileAsksAboutTheEditFirstAndLosesOnlyWhatIsAnswered)
{
    const std::string revert =
        app().uiText(KorvelApp::UiText::RevertQuestion).arg(Korvel::unbrokenPath(m_file)).toStdString();
    const auto openRecentAnswering = [&](Answer answer, const QString& reply) {
        m_said.clear();
        m_answer = answer;
        m_replyText = reply;
        m_button = QMessageBox::Cancel;
        QAction* entry = nullptr;
        for (QAction* action : window().openRecentMenu()->actions()) {
            if (action->data().toString() == m_file)
                entry = action;
        }
        ASSERT_NE(entry, nullptr) << "the open file is a recent one";
        entry->trigger();
        settleEditor();
        ASSERT_NE(app().project(), nullptr) << "the project stays open or opens again";
        EXPECT_EQ(app().project()->filePath(), m_file);
    };
    ASSERT_NO_FATAL_FAILURE(openFile(m_file));
    ASSERT_NO_FATAL_FAILURE(openRecentAnswering(Answer::Cancel, QString()));
    EXPECT_EQ(m_said, std::vector<std::string>{}) << "nothing changed, nothing to ask";

    ASSERT_NO_FATAL_FAILURE(editTheScene());
    ASSERT_NO_FATAL_FAILURE(openRecentAnswering(Answer::Cancel, QString()));
    EXPECT_EQ(m_said, std::vector<std::string>{"scene: commit or discard?"});
    EXPECT_TRUE(editor()->hasEditedScene()) << "Cancel keeps the edit";
    EXPECT_FALSE(editor()->undoStack()->isClean());

    ASSERT_NO_FATAL_FAILURE(openRecentAnswering(Answer::Commit, QStringLiteral("Cancel")));
    EXPECT_EQ(m_said, (std::vector<std::string>{"scene: commit or discard?", revert}));
    EXPECT_FALSE(editor()->hasEditedScene());
    EXPECT_GT(storedLook(), 0u) << "the committed edit stays in the project Cancel kept";
    EXPECT_TRUE(app().project()->isModified());
    EXPECT_TRUE(window().isWindowModified());

    ASSERT_NO_FATAL_FAILURE(openRecentAnswering(Answer::Cancel, QStringLiteral("Lose Changes")));
    EXPECT_EQ(m_said, std::vector<std::string>{revert});
    EXPECT_EQ(storedLook(), 0u) << "the file as it was saved";
    EXPECT_FALSE(app().project()->isModified());

    ASSERT_NO_FATAL_FAILURE(editTheScene());
    ASSERT_NO_FATAL_FAILURE(openRecentAnswering(Answer::Discard, QStringLiteral("Lose Changes")));
    EXPECT_EQ(m_said, std::vector<std::string>{"scene: commit or discard?"}) << "nothing else to lose";
    EXPECT_FALSE(editor()->hasEditedScene());
    EXPECT_EQ(storedLook(), 0u);
}

// Saved while the edit is open, the project shows no unsaved change, yet the edit has one:
// closing still asks about it, and its commit is then saved.
TEST_F(OpenEditsOnCloseGuiTest, AnEditOpenOverASaveIsStillAskedAboutAndItsCommitSaved)
{
    ASSERT_NO_FATAL_FAILURE(openFile(m_file));
    ASSERT_NO_FATAL_FAILURE(editTheScene());
    KorvelApp::saveAction->trigger();
    settleEditor();
    ASSERT_FALSE(app().project()->isModified());
    ASSERT_TRUE(editor()->hasEditedScene());

    m_said.clear();
    m_answer = Answer::Commit;
    m_button = QMessageBox::Save;
    KorvelApp::closeAction->trigger();
    settleEditor();
    EXPECT_EQ(m_said, kBothQuestions);
    ASSERT_EQ(app().project(), nullptr);
    ASSERT_NO_FATAL_FAILURE(openFile(m_file));
    EXPECT_GT(storedLook(), 0u);
}

// The fixture order mode holds the orders it steps until Commit: closing the project asks
// about them first, Cancel keeps the mode, Discard drops them unsaved and Commit puts them
// in the file.
TEST_F(OpenEditsOnCloseGuiTest, TheFixtureOrderModesStepsAreAskedAboutBeforeTheSave)
{
    const std::string modeQuestion = "Do you want to commit or discard the changes?";
    const std::string saveQuestion = "The project is modified. Do you want to save changes?";
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    FixtureOrderEditor* orders = engine().canvasServices().fixtureOrderEditor();
    const auto stepTheOrder = [&] {
        ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
        selection->selectFixture(0, SelectionManager::SelectExclusive);
        selection->publishChanges();
        settleEditor();
        machine->postEvent(new QEvent(zelvoStateEventType<ZelvoStateEventKind::ActivateFixtureOrderEditor>()));
        settleEditor();
        ASSERT_TRUE(orders->isActive());
        orders->incrementAction()->trigger();
        orders->incrementAction()->trigger();
        settleEditor();
        ASSERT_EQ(orders->orderOf(0), Archive::get<Fixture>(0)->effectOrder + 2) << "stepped in the mode only";
    };
    const auto closeAnswering = [&](Answer answer) {
        m_said.clear();
        m_modeAnswer = answer;
        m_button = QMessageBox::Save;
        KorvelApp::closeAction->trigger();
        settleEditor();
    };
    ASSERT_NO_FATAL_FAILURE(openFile(m_file));
    const int32_t saved = Archive::get<Fixture>(0)->effectOrder;
    ASSERT_NO_FATAL_FAILURE(stepTheOrder());

    ASSERT_NO_FATAL_FAILURE(closeAnswering(Answer::Cancel));
    EXPECT_EQ(m_said, std::vector<std::string>{modeQuestion});
    ASSERT_NE(app().project(), nullptr) << "Cancel keeps the project";
    EXPECT_TRUE(orders->isActive()) << "and the mode with its steps";
    EXPECT_EQ(orders->orderOf(0), saved + 2);

    ASSERT_NO_FATAL_FAILURE(closeAnswering(Answer::Discard));
    EXPECT_EQ(m_said.front(), modeQuestion);
    ASSERT_EQ(app().project(), nullptr);
    ASSERT_NO_FATAL_FAILURE(openFile(m_file));
    EXPECT_EQ(Archive::get<Fixture>(0)->effectOrder, saved) << "the discarded steps are not in the file";

    ASSERT_NO_FATAL_FAILURE(stepTheOrder());
    ASSERT_NO_FATAL_FAILURE(closeAnswering(Answer::Commit));
    EXPECT_EQ(m_said, (std::vector<std::string>{modeQuestion, saveQuestion}));
    ASSERT_EQ(app().project(), nullptr);
    ASSERT_NO_FATAL_FAILURE(openFile(m_file));
    EXPECT_EQ(Archive::get<Fixture>(0)->effectOrder, saved + 2) << "the committed steps are in the file";
}

} // namespace
} // namespace open_edits_on_close_gui_test
