#pragma once

#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QAction>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include "appengine/simulation/simulation_controller.h"
#include "archive/archive_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "commands/patch_commands.h"
#include "commands/space_commands.h"
#include "appengine/zelvo_state_machine.h"
#include "fixture_library/fixture_library.h"
#include "groups/space.h"
#include "io/archive_project.h"
#include "io/working_folder.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/settings/recent_files.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_index.h"
#include "plan_tools/fixture_painter.h"
#include "review_pictures.h"
#include "ru_dev/plan/plan_fixture.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/running_app.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/fixture_library_widget.h"
#include "widgets/landing/landing_widget.h"
#include "widgets/painter_widget.h"
#include "widgets/recent_file_menu.h"
#include "widgets/station_library_widget.h"

// What the main window's tests do through the window's menus and tool bars: a project saved,
// closed and opened again from the File menu, the simulator's tool buttons clicked, the add
// panel's fixture library opened and read, and the plan's live colour of a fixture read.
namespace main_window_test {

// A file dialog's answer: the first of the answers, taken from them; none (the dialog
// cancelled) once they have run out.
inline QStringList takeFileDialogAnswer(std::deque<QString>& answers)
{
    if (answers.empty())
        return QStringList();
    const QString answer = answers.front();
    answers.pop_front();
    return QStringList{answer};
}

// For as long as it lives: the file dialogs answered with the file, for the save and the
// open that follows it (any further one is cancelled), and the texts of the message boxes
// kept instead of shown.
class FileDialogsAnswered
{
public:
    explicit FileDialogsAnswered(const QString& file) : m_answers{file, file}
    {
        Korvel::setFileDialogRunner(
            [this](const Korvel::FileDialogRequest&) { return takeFileDialogAnswer(m_answers); });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { boxes << box.text(); });
    }
    ~FileDialogsAnswered()
    {
        Korvel::setFileDialogRunner({});
        Korvel::setMessageBoxRunner({});
    }
    FileDialogsAnswered(const FileDialogsAnswered&) = delete;
    FileDialogsAnswered& operator=(const FileDialogsAnswered&) = delete;

    // The next file dialog answered with the file, and any further one cancelled.
    void answerOnceMore(const QString& file) { m_answers = {file}; }

    // The texts of the message boxes shown meanwhile.
    QStringList boxes;

private:
    std::deque<QString> m_answers;
};

// The project saved (under the name the file dialog answers when it has none), closed, and
// opened again with File, Open... and the file dialog's next answer.
inline void saveCloseAndOpenAgain()
{
    using walkthrough_gui_driver::app;
    using walkthrough_gui_driver::deliverPosted;
    ASSERT_TRUE(app().saveProject());
    running_app::deselectAndCloseProject();
    deliverPosted();
    ASSERT_EQ(app().project(), nullptr);
    KorvelApp::openAction->trigger();
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(walkthrough_gui_driver::engine().editingContext().stateMachine());
    ASSERT_NE(app().project(), nullptr);
}

// The entry clicked in the main window's menu, and what it posted delivered.
inline void chooseInTheMainMenu(QAction* action)
{
    using running_app::window;
    QMenu* menu = window().mainMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->actions().contains(action));
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
    menu->popup(window().mapToGlobal(QPoint(20, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect entry = menu->actionGeometry(action).intersected(menu->rect());
    ASSERT_FALSE(entry.isEmpty());
    QTest::mouseClick(menu, Qt::LeftButton, {}, entry.center());
    running_app::deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(running_app::engine().editingContext().stateMachine());
    running_app::deliverPosted();
}

// A click on the visible tool button of a simulator action.
inline void clickSimulatorButton(int kind)
{
    QAction* action =
        walkthrough_gui_driver::engine().simulationServices().simulationController()->actions().action(kind);
    QToolButton* found = nullptr;
    for (QToolButton* button : walkthrough_gui_driver::window().findChildren<QToolButton*>()) {
        if (button->defaultAction() == action && button->isVisible())
            found = button;
    }
    ASSERT_NE(found, nullptr) << action->text().toStdString();
    walkthrough_gui_driver::clickCentre(found);
}

// The fixture library's first type of the name; null when it has none.
inline const FixtureLibraryEntry* libraryType(const QString& name)
{
    const FixtureLibrary& library = *walkthrough_gui_driver::engine().libraryServices().fixtureLibrary();
    for (const FixtureLibraryEntry* entry : library.entries()) {
        if (entry->current().model.spec.name == name)
            return entry;
    }
    return nullptr;
}

// The library's first type of the name taken into the project, an undoable edit as the
// Add menu makes it; null when the library has no such type or the edit failed.
inline const FixtureLibraryEntry* takeLibraryType(const QString& name)
{
    using walkthrough_gui_driver::engine;
    const FixtureLibraryEntry* type = libraryType(name);
    if (!type
        || !engine().editingContext().undoManager()->push(new AddAndRemoveFixtureModelsCommand(
            {type->key}, {}, engine().editingContext(), engine().libraryServices().fixtureLibrary())))
        return nullptr;
    return type;
}

// The library's RGB type taken into the project and its fixtures placed at the points of
// one new space, each step an undoable edit as the panels make it; false when a step failed.
inline bool placeRgbFixtures(const std::vector<QPoint>& points)
{
    using walkthrough_gui_driver::engine;
    UndoManager* undo = engine().editingContext().undoManager();
    const FixtureLibraryEntry* rgb = takeLibraryType(QStringLiteral("RGB"));
    if (!rgb)
        return false;
    auto* space = new CreateSpaceCommand(0, QPointF(100, 100), QPolygonF(QRectF(0, 0, 600, 500)),
                                         engine().editingContext(), engine().nextSpaceColour(),
                                         engine().workspaceServices().preferences());
    if (!undo->push(space))
        return false;
    return undo->push(new CreateFixtureCommand(rgb->key, space->spaceId(), points, engine().editingContext()));
}

// The project's last space and its fixture instances in the order it holds them: what
// placeRgbFixtures made in a new project.
struct PlacedFixtures
{
    Archive::ObjectId space = Archive::INVALID_OBJECT;
    std::vector<Archive::ObjectId> instances;
};
inline PlacedFixtures placedFixtures()
{
    PlacedFixtures placed;
    placed.space = walkthrough_gui_driver::newestOf<Space>();
    for (auto it = Archive::iterate<FixtureInstance>(Archive::currentDatabase()); it.advance();)
        placed.instances.push_back(it.current().objectId());
    return placed;
}

// Two RGB fixtures placed in one new space, as the scene window tests begin; nothing placed
// (an invalid space, no instances) when a step failed.
inline PlacedFixtures placeTwoRgbFixtures()
{
    if (!placeRgbFixtures({QPoint(200, 200), QPoint(400, 200)}))
        return {};
    return placedFixtures();
}

// The placed fixtures `fixtures` (their numbers in the plan's order, from 0) patched to the
// project's first DMX universe, at channels 10, 20 and on, as one step of the patch command;
// the universe, or INVALID_OBJECT when a step failed.
inline Archive::ObjectId patchToFirstDmxUniverse(std::initializer_list<int32_t> fixtures)
{
    using walkthrough_gui_driver::engine;
    Archive::ObjectId dmx = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<Universe>(Archive::currentDatabase()); it.advance() && dmx == Archive::INVALID_OBJECT;)
        if (it->address().kind() == UniverseAddress::Dmx)
            dmx = it.current().objectId();
    if (dmx == Archive::INVALID_OBJECT)
        return dmx;
    PatchIndex patched;
    for (const int32_t fixture : fixtures) {
        const FixtureModel* type = FixturePainterPolicy::modelOfFixture(fixture);
        if (!type)
            return Archive::INVALID_OBJECT;
        patched.addPatch(fixture, type->patchGroupTotals().begin()->first, int32_t(dmx), uint16_t(10 * (fixture + 1)));
    }
    if (!engine().editingContext().undoManager()->push(
            new PatchFixturesCommand(patched, PatchIndex(), engine().editingContext(), {})))
        return Archive::INVALID_OBJECT;
    return dmx;
}

// The live colour the plan's renderer holds for the fixture item: what it paints for the
// fixture's cell, which follows what the engine plays. Invalid when the item or its renderer
// is missing, or the renderer paints no one colour.
inline QColor planColourOf(PlanFixture* item)
{
    auto* simple = item && item->renderer() ? dynamic_cast<SimplePlanFixture<ZelvoPlanFixture>*>(item->renderer())
                                            : nullptr;
    return simple ? simple->colourState().displayColour : QColor();
}

// The same for the plan's item of the fixture instance.
inline QColor planColourOf(Archive::ObjectId instanceId)
{
    return planColourOf(walkthrough_gui_driver::engine().canvasServices().planScene()->fixtureItem(int32_t(instanceId)));
}

// A colour as a failure message writes it: (red, green, blue).
inline QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A part of the add panel (the painter panel), by its object name.
inline QWidget* painterPart(const char* name)
{
    return walkthrough_gui_driver::window().painterWidget()->findChild<QWidget*>(QLatin1String(name));
}

// Opens the add panel's fixture library, as the user reaches it: the + button, then Fixtures.
inline void openFixtureLibrary()
{
    using walkthrough_gui_driver::clickCentre;
    clickCentre(walkthrough_gui_driver::window().findChild<QToolButton*>(QStringLiteral("painterToolButton")));
    QCoreApplication::processEvents();
    // In the fixtures context the panel opens on the fixture library already.
    if (!painterPart("fixtureLibraryPage")->isVisible()) {
        clickCentre(painterPart("fixturePainterButton"));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(painterPart("fixtureLibraryPage")->isVisible());
}

// The add panel opened with the + button and its card of the button's object name chosen,
// as the user reaches a painter's list.
inline void openAddPanelCard(const char* button)
{
    using walkthrough_gui_driver::clickCentre;
    QWidget* add = walkthrough_gui_driver::window().findChild<QWidget*>(QStringLiteral("painterToolButton"));
    ASSERT_NE(add, nullptr);
    clickCentre(add);
    ASSERT_NE(walkthrough_gui_driver::window().painterWidget(), nullptr);
    clickCentre(painterPart(button));
    for (int i = 0; i < 3; ++i) {
        walkthrough_gui_driver::deliverPosted();
        QCoreApplication::processEvents();
    }
}

// A click on the first row of a list whose data of the role is the value, as the user picks it.
inline void clickRowWhere(QAbstractItemView* view, int role, const QVariant& value)
{
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    const QModelIndexList found = view->model()->match(view->model()->index(0, 0), role, value, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << "the list offers " << value.toString().toStdString();
    walkthrough_gui_driver::clickCentre(view->viewport(), view->visualRect(found.first()).center());
}

// The add panel's Devices card, then the row of the model, as the user arms the devices'
// painter.
inline void chooseDeviceModel(const QString& name)
{
    ASSERT_NO_FATAL_FAILURE(openAddPanelCard("devicePainterButton"));
    auto* library = walkthrough_gui_driver::window().painterWidget()->findChild<StationLibraryWidget*>();
    ASSERT_NE(library, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickRowWhere(library->view(), Qt::DisplayRole, name));
    for (int i = 0; i < 3; ++i) {
        walkthrough_gui_driver::deliverPosted();
        QCoreApplication::processEvents();
    }
}

// A click on the row of the type of the name in the add panel's fixture library, as the user
// chooses a type there.
inline void clickFixtureLibraryRow(const QString& name)
{
    QAbstractItemView* types = walkthrough_gui_driver::window().painterWidget()->fixtureLibrary()->view();
    const QModelIndexList found =
        types->model()->match(types->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << "the library lists " << name.toStdString();
    walkthrough_gui_driver::clickCentre(types->viewport(), types->visualRect(found.first()).center());
}

// The names the add panel's fixture library lists, whether it shows them or its empty note.
inline QStringList fixtureLibraryRows()
{
    const QAbstractItemModel* model = walkthrough_gui_driver::window().painterWidget()->fixtureLibrary()->view()->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

// The project saved to the file the dialogs answer, closed and opened again, and its Control
// tab shown, whose cards open the helpers that make the installation run on its own.
inline void reopenOnTheControlTab(ControlContextWidget*& control)
{
    control = nullptr;
    ASSERT_NO_FATAL_FAILURE(saveCloseAndOpenAgain());
    walkthrough_gui_driver::deliverPosted();
    walkthrough_gui_driver::showSelectionHome();
    walkthrough_gui_driver::clickControlTab();
    control = walkthrough_gui_driver::window().findChild<ControlContextWidget*>();
    ASSERT_NE(control, nullptr);
}

// File > Open Recent's entry of the file, made a recent file first, as the user picks it.
inline void openRecent(const QString& path)
{
    walkthrough_gui_driver::app().recentFiles()->add(path);
    for (QAction* action : walkthrough_gui_driver::window().openRecentMenu()->actions()) {
        if (action->data().toString() == RecentFiles::normalisePath(path)) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no recent entry for " << path.toStdString();
}

// A click on the landing page's card of the project file, as a user opens a recent project.
inline void openByRecentCard(const QString& file)
{
    QListView* cards = walkthrough_gui_driver::window().findChild<LandingWidget*>()->recentProjects()->listView();
    ASSERT_TRUE(cards->isVisible());
    QModelIndex card;
    for (int row = 0; row < cards->model()->rowCount() && !card.isValid(); ++row) {
        if (cards->model()->index(row, 0).data(RecentFilesModel::PathRole).toString() == file)
            card = cards->model()->index(row, 0);
    }
    ASSERT_TRUE(card.isValid()) << "a card for " << file.toStdString();
    walkthrough_gui_driver::clickCentre(cards->viewport(), cards->visualRect(card).center());
}

// What a message box said and offered.
struct ShownBox
{
    QString title;
    QString text;
    QString informative;
    QStringList buttons;
    QString detailed;
};

// The box noted in boxes, pictured under pictureName when one is given (the question about
// unsaved changes apart; the name is then used up), and answered with the first of replies
// (the text of one of its buttons), taken from them; a box without a reply is left
// unanswered.
inline void noteAndAnswerBox(QMessageBox& box, std::vector<ShownBox>& boxes, std::deque<QString>& replies,
                             QString& pictureName)
{
    boxes.push_back({box.windowTitle(), box.text(), box.informativeText(), {}, box.detailedText()});
    for (QAbstractButton* button : box.buttons())
        boxes.back().buttons << button->text();
    if (!pictureName.isEmpty() && box.windowTitle() != QStringLiteral("Project is modified")) {
        box.show();
        if (QTest::qWaitForWindowExposed(&box))
            korvel::test::saveReviewPicture(&box, kit_test::pictureName(pictureName, QStringLiteral("box")));
        box.hide();
        pictureName.clear();
    }
    if (replies.empty())
        return;
    const QString reply = replies.front();
    replies.pop_front();
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == reply)
            return button->click();
    }
    ADD_FAILURE() << "no button " << reply.toStdString() << " on " << box.text().toStdString();
}

// While it lives, the lock question ("Project is locked"), a modal box of its own loop and
// not one the program's box runner shows, is answered with Cancel in that loop; title()
// is the title of the last box it answered.
class LockQuestionCancelled
{
public:
    LockQuestionCancelled()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->button(QMessageBox::Cancel))
                return;
            m_title = box->windowTitle();
            box->button(QMessageBox::Cancel)->click();
        });
        m_timer.start(0);
    }
    const QString& title() const { return m_title; }

private:
    QTimer m_timer;
    QString m_title;
};

// A new project open in the shown window, each file dialog answered with the first of
// m_files (cancelled once they have run out) and each message box noted in m_boxes and
// answered from m_replies, pictured under m_pictureName when one is given; m_dir is a
// folder of the test's own.
class BoxesAnsweredWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        helper_gui_driver::openNewProjectInShownWindow();
        Korvel::setFileDialogRunner(
            [this](const Korvel::FileDialogRequest&) { return takeFileDialogAnswer(m_files); });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { answer(box); });
    }
    void TearDown() override
    {
        Korvel::setMessageBoxRunner({});
        Korvel::setFileDialogRunner({});
        helper_gui_driver::closeProjectUnasked();
    }

    void answer(QMessageBox& box) { noteAndAnswerBox(box, m_boxes, m_replies, m_pictureName); }

    std::deque<QString> m_files;
    std::deque<QString> m_replies;
    std::vector<ShownBox> m_boxes;
    // The next box other than the question about unsaved changes is pictured under this name.
    QString m_pictureName;
    QTemporaryDir m_dir;
};

// What lies in the folder that holds every working folder, once the removals of the earlier
// folders that past opens handed to the thread pool have ended.
inline QStringList dataFolderEntries()
{
    WorkingFolder::waitForEarlierFoldersRemoved();
    return QDir(walkthrough_gui_driver::app().project()->workingFolderRoot())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// What lies there now and did not before. (An open that makes a folder first removes stale
// ones that other tests left, so only what was added tells.)
inline QStringList dataFolderEntriesAddedSince(const QStringList& before)
{
    QStringList added;
    for (const QString& entry : dataFolderEntries()) {
        if (!before.contains(entry))
            added << entry;
    }
    return added;
}

// A change the user has not saved: a space drawn.
inline void drawASpace()
{
    using walkthrough_gui_driver::engine;
    ASSERT_TRUE(engine().editingContext().undoManager()->push(
        new CreateSpaceCommand(0, QPointF(10, 10), QPolygonF(QRectF(0, 0, 100, 100)), engine().editingContext(),
                               engine().nextSpaceColour(), engine().workspaceServices().preferences())));
    walkthrough_gui_driver::deliverPosted();
}

} // namespace main_window_test
