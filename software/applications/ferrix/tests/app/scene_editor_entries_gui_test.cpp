// The scene editors as the user meets them in the main window, on a project saved and opened
// again with File > Open: their tool bars' buttons that are off say why; on the timeline the ones
// that act on the selected preset come on once a preset is placed and chosen, and do what
// they say; a length typed for the timeline is kept, saved and opened again with its presets
// as they were; a time typed for a preset that it cannot take shows what it keeps, and says so,
// one emptied or that is no time shows the kept time again and says why, and one that changes
// nothing makes no undo step.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include "appengine/scene_editor.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/timeline_element_time_model.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "editor/editor.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "programming/timeline.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "scenes/scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/undo_text_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/scene/scene_editor_context_widget.h"
#include "widgets/scene/scene_editor_properties_widget.h"
#include "widgets/scene/scene_properties_widget.h"
#include "widgets/scene/timeline/timeline_context_widget.h"
#include "widgets/scene/timeline/timeline_element_time_widget.h"
#include "widgets/scene/timeline/timeline_rows_widget.h"
#include "widgets/scene/timeline/timeline_widget.h"
#include "widgets/scene/timeline/timescale_widget.h"

namespace scene_editor_entries_gui_test {
namespace {

using namespace walkthrough_gui_driver;



const QString kSelectFirst = QStringLiteral("Select a preset on the timeline first.");
const QString kStartSimulation = QStringLiteral("Start the simulation first.");

class SceneEditorEntriesGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(placeFixturesAndATimeline());
        m_static = makeScene(Scene::Static, QPointF(300, 300));
        ASSERT_NE(m_static, Archive::INVALID_OBJECT);
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(QStringLiteral("Foyer")));
    }

    // Every button of the scene editor's panes that is off is one of `whys` (by its text)
    // and its tip says that reason.
    static ::testing::AssertionResult offOnesSayWhy(const char* state, const std::map<QString, QString>& whys)
    {
        QStringList faults;
        QWidget* panes[] = {window().findChild<SceneEditorContextWidget*>(),
                            window().findChild<QWidget*>(QStringLiteral("sceneEditorPropertiesWidget"))};
        std::vector<QToolButton*> buttons;
        for (QWidget* pane : panes) {
            if (!pane)
                return ::testing::AssertionFailure() << "a pane of the scene editor is missing";
            for (QToolButton* button : pane->findChildren<QToolButton*>())
                buttons.push_back(button);
        }
        // The properties pane's own row of the editor's actions sits beside its page.
        for (QAction* action : {editor()->elementEditor()->presetEditor()->resetAction(),
                                editor()->elementEditor()->presetEditor()->randomiseAction()}) {
            if (QToolButton* button = visibleButtonOf(action))
                buttons.push_back(button);
        }
        for (QToolButton* button : buttons) {
            const QAction* action = button->defaultAction();
            if (!action || action->isEnabled() || !button->isVisible() || button->visibleRegion().isEmpty())
                continue;
            const auto why = whys.find(action->text());
            const QString tip = plainTip(action->toolTip());
            if (why == whys.end())
                faults << QStringLiteral("\"%1\" is off, its tip saying only \"%2\"").arg(action->text(), tip);
            else if (!tip.contains(why->second))
                faults << QStringLiteral("\"%1\" says \"%2\", not \"%3\"").arg(action->text(), tip, why->second);
        }
        if (faults.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << state << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }

    // The text typed into the field over what it held, then the key that ends the typing.
    static void typeInto(NaturalTimeEditWidget* field, const QString& text, Qt::Key key = Qt::Key_Return)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, key);
        settleEditor();
    }
};

// The timeline's row headers showed "Di…ow" for a space named "Display Window" with the
// element area taking nearly all the pane: they take the width their names need now, up
// to a quarter of the pane, at both screen sizes; a name is cut in its middle only where the
// headers have no more room (that quarter, or the element area at its least width). The
// names are typed into the spaces' Name field as the user names them.
TEST_F(SceneEditorEntriesGuiTest, TheTimelinesRowsShowTheirNamesWholeWhereThereIsRoom)
{
    const QString shortName = QStringLiteral("Display Window");
    const QString longName = QStringLiteral(
        "The whole ground floor of the north building with its stairs, landings, lifts and the long corridor");
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Spaces);
    for (const auto& [space, name] : {std::pair{Archive::ObjectId(1), shortName}, std::pair{Archive::ObjectId(0), longName}}) {
        selection->selectSpace(space, SelectionManager::SelectExclusive);
        selection->publishChanges();
        settle();
        auto* field = window().propertiesPane()->findChild<QLineEdit*>(QStringLiteral("spaceName"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        clickCentre(field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    auto* pane = window().findChild<TimelineContextWidget*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    TimelineRowsWidget* rows = pane->rowsWidget();
    const bool unscaled = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble() == 1.0;
    const auto look = [&](const char* picture, bool roomForTheShortName) {
        settleEditor();
        QStringList shown;
        for (int row = 0; row < editor()->rowModel()->rowCount(); ++row)
            shown << rows->shownName(row);
        const QString cut = shown.filter(QStringLiteral("ridor")).value(0);
        EXPECT_TRUE(cut.startsWith(QStringLiteral("The w")) && cut.contains(QChar(0x2026)))
            << "a name longer than the room is cut in its middle: " << cut.toStdString();
        EXPECT_LE(rows->width(), pane->width() / 4 + 1) << "the element area keeps three quarters of the pane";
        const bool noMoreRoom = rows->width() >= pane->width() / 4 - 1 ||
                                pane->timelineWidget()->width() <= pane->timescaleWidget()->sizeHint().width() + 1;
        EXPECT_TRUE(noMoreRoom) << "the headers take the room their names want";
        if (roomForTheShortName) {
            EXPECT_TRUE(shown.contains(shortName)) << "shown whole: " << shown.join('|').toStdString();
        }
        saveForReview(QString::fromLatin1(picture));
    };
    // At twice the scale the least width of the element area and the fixed time panel leave
    // the headers too little room for the short name.
    helper_gui_driver::showWindowForPictures();
    ASSERT_NO_FATAL_FAILURE(look("timeline_row_names", unscaled));
    helper_gui_driver::onSmallScreen([&] { look("timeline_row_names_small", unscaled); });
}

// The static scene's editor: the swatch's Save is off while the chosen fixtures hold no one
// colour, and says so.
TEST_F(SceneEditorEntriesGuiTest, TheStaticSceneEditorsOffButtonsSayWhy)
{
    editor()->editScene(int32_t(m_static));
    settleEditor();
    ASSERT_EQ(editor()->currentSceneId(), m_static);
    const QAction* save = nullptr;
    for (QToolButton* button : window().findChild<SceneEditorContextWidget*>()->findChildren<QToolButton*>()) {
        if (button->defaultAction() && button->defaultAction()->text() == QStringLiteral("Save") && button->isVisible())
            save = button->defaultAction();
    }
    ASSERT_NE(save, nullptr) << "the swatch's Save shows";
    EXPECT_FALSE(save->isEnabled()) << "the fixtures the editor chose hold no colour yet";
    EXPECT_TRUE(offOnesSayWhy("the static scene opened",
                              {{QStringLiteral("Save"), QStringLiteral("There is no single colour to save.")}}));
}

// A press with no move before it places the preset where it lands: the painter took the
// row and time from the pointer's moves alone, so a pen, a touch, or a click on a pointer
// left still since Add preset placed nothing.
TEST_F(SceneEditorEntriesGuiTest, APressWithNoMoveBeforeItPlacesThePreset)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset(false));
    const auto [start, end, length] = storedTimes();
    EXPECT_EQ(start, 5000);
    EXPECT_EQ(end, 15000);
}

// While a scene is edited, the plan's tool bar keeps Add..., Configure... and Show grid off:
// they say that the edit must be committed or cancelled first, and come back with their own
// tips when it ends.
TEST_F(SceneEditorEntriesGuiTest, ThePlansToolBarSaysWhyItIsOffWhileASceneIsEdited)
{
    const QString why = QStringLiteral("Commit or cancel the open edit first.");
    // The window's visible tool buttons outside the editor's panes that are off, and their tips.
    const auto offOutsideTheEditor = [] {
        std::map<QString, QString> off;
        for (QToolButton* button : window().findChildren<QToolButton*>()) {
            const QAction* action = button->defaultAction();
            if (!action || action->isEnabled() || !button->isVisible() || button->visibleRegion().isEmpty())
                continue;
            bool inEditor = false;
            for (QWidget* w = button; w && !inEditor; w = w->parentWidget())
                inEditor = qobject_cast<SceneEditorContextWidget*>(w)
                    || w->objectName() == QStringLiteral("sceneEditorPropertiesWidget");
            if (!inEditor)
                off[action->text()] = plainTip(action->toolTip());
        }
        return off;
    };
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    ASSERT_EQ(editor()->currentSceneId(), m_scene);
    const std::map<QString, QString> whileEditing = offOutsideTheEditor();
    const QString plans[] = {QStringLiteral("Add..."), QStringLiteral("Configure..."), QStringLiteral("Show grid")};
    for (const QString& text : plans) {
        const auto off = whileEditing.find(text);
        ASSERT_NE(off, whileEditing.end()) << text.toStdString() << " is off while a scene is edited";
        EXPECT_TRUE(off->second.contains(why)) << text.toStdString() << " says \"" << off->second.toStdString() << "\"";
    }

    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->cancelAction())));
    settleEditor();
    ASSERT_FALSE(editor()->hasEditedScene());
    const std::map<QString, QString> after = offOutsideTheEditor();
    for (const QString& text : plans)
        EXPECT_EQ(after.count(text), 0u) << text.toStdString() << " is on again once the edit ends";
}

// Opened empty, the editor's Delete, Reset and Randomise are off and say that a preset must
// be chosen. A preset placed with Add preset and a click on the first row comes chosen:
// they are on, and Delete takes the preset away, as the window's Undo entry then names.
TEST_F(SceneEditorEntriesGuiTest, ThePresetButtonsSayWhyTheyAreOffUntilAPresetIsChosen)
{
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    ASSERT_EQ(editor()->currentSceneId(), m_scene);
    ZelvoTimelineElEditor* elements = editor()->elementEditor();
    const std::map<QString, QString> whys = {
        {QStringLiteral("Backward"), kStartSimulation}, {QStringLiteral("Forward"), kStartSimulation},
        {QStringLiteral("Stop"), kStartSimulation},     {QStringLiteral("Delete"), kSelectFirst},
        {QStringLiteral("Reset"), kSelectFirst},        {QStringLiteral("Randomise"), kSelectFirst},
    };
    // With nothing on the timeline, Play has nothing to play either.
    std::map<QString, QString> whysWhenEmpty = whys;
    whysWhenEmpty[QStringLiteral("Play")] = QStringLiteral("The timeline is empty: place a preset on it first.");
    EXPECT_TRUE(offOnesSayWhy("the empty timeline", whysWhenEmpty));
    for (QAction* action : {elements->deleteAction(), elements->presetEditor()->resetAction(),
                            elements->presetEditor()->randomiseAction()}) {
        ASSERT_NE(visibleButtonOf(action), nullptr) << action->text().toStdString() << " shows";
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }

    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    EXPECT_TRUE(offOnesSayWhy("a preset chosen", whys));
    for (QAction* action : {elements->deleteAction(), elements->presetEditor()->resetAction(),
                            elements->presetEditor()->randomiseAction()}) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        EXPECT_FALSE(plainTip(action->toolTip()).contains(kSelectFirst)) << "on, it has its own tip again";
    }

    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(elements->deleteAction())));
    settleEditor();
    EXPECT_EQ(editor()->rowModel()->elementCount(), 0u);
    EXPECT_TRUE(undo_text_test::undoOffers(*engine().editingContext().undoManager(),
                                           QStringLiteral("Delete Timeline Element")));
    EXPECT_TRUE(plainTip(elements->deleteAction()->toolTip()).contains(kSelectFirst));
    EXPECT_TRUE(offOnesSayWhy("the preset deleted", whysWhenEmpty));
}

// A length typed shorter than the presets on the timeline left them running past its end,
// and the next opening cut them back unasked. The timeline keeps the presets' end as its
// length and the field says so; a longer length is kept as typed, without a word. Committed
// and saved, the file opens again with both as they were.
TEST_F(SceneEditorEntriesGuiTest, ALengthTypedShorterThanThePresetsKeepsTheirEndAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    auto* length = window().findChild<NaturalTimeEditWidget*>(QStringLiteral("sceneEditorLength"));
    ASSERT_NE(length, nullptr);
    ASSERT_TRUE(length->isVisible());
    const auto typeLength = [length](const QString& text) {
        QToolTip::hideText();
        QTest::mouseClick(length, Qt::LeftButton, {}, QPoint(6, length->height() / 2));
        QTest::keyClick(length, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(length, text);
        QTest::keyClick(length, Qt::Key_Return);
        settleEditor();
    };
    UndoManager* undo = engine().editingContext().undoManager();

    typeLength(QStringLiteral("8s"));
    EXPECT_EQ(storedTimes(), std::make_tuple(5000, 15000, 15000));
    EXPECT_EQ(length->time(), 15000);
    const QString said = SceneEditorPropertiesWidget::lengthKeptText(length->text());
    EXPECT_TRUE(QToolTip::isVisible());
    saveForReview(QStringLiteral("timeline_length_kept"));
    EXPECT_EQ(QToolTip::text(), said);
    EXPECT_TRUE(undo_text_test::undoOffers(*undo, QStringLiteral("Set Timeline Length")));
    // Shorter again, while it ends with the presets already: nothing changes, said as well.
    typeLength(QStringLiteral("10s"));
    EXPECT_EQ(storedTimes(), std::make_tuple(5000, 15000, 15000));
    EXPECT_EQ(length->time(), 15000);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), said);

    typeLength(QStringLiteral("40s"));
    EXPECT_EQ(storedTimes(), std::make_tuple(5000, 15000, 40000));
    EXPECT_EQ(length->time(), 40000);
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().startsWith(QStringLiteral("The presets")));
    undo->undoAction()->trigger();
    settleEditor();
    EXPECT_EQ(storedTimes(), std::make_tuple(5000, 15000, 15000)) << "Undo takes the step it named";
    undo->redoAction()->trigger();
    settleEditor();

    // A length under the presets again, then committed, saved and opened again.
    typeLength(QStringLiteral("3s"));
    EXPECT_EQ(storedTimes(), std::make_tuple(5000, 15000, 15000));
    ASSERT_NO_FATAL_FAILURE(commitSaveAndOpenAgain());
    EXPECT_EQ(storedTimes(), std::make_tuple(5000, 15000, 15000));
}

// A fade typed into a dynamic scene's editor changes its look and its presets. It was two
// steps: the first Ctrl+Z took back the presets' fade and left the look, and the field, on
// the typed one. It is one step now, which Ctrl+Z and Ctrl+Shift+Z take back and give again
// whole; Commit folds it into the scene's one step, which Ctrl+Z takes back in turn, and
// Cancel leaves the scene as it was.
TEST_F(SceneEditorEntriesGuiTest, AFadeTypedForADynamicSceneIsOneStepWithItsPresets)
{
    UndoManager* undo = engine().editingContext().undoManager();
    const Archive::ObjectId dynamic = makeScene(Scene::Dynamic, QPointF(380, 300));
    ASSERT_NE(dynamic, Archive::INVALID_OBJECT);
    settleEditor();
    // The look's fade and the first preset's, as the project holds them.
    const auto stored = [dynamic]() -> std::pair<int32_t, int32_t> {
        const auto scene = Archive::get<Scene>(dynamic);
        if (!scene)
            return {-1, -1};
        const auto timeline = Archive::get<Timeline>(Archive::ObjectId(scene->contentId));
        if (!timeline)
            return {-1, -1};
        for (uint32_t id = 0; id < 64; ++id) {
            if (timeline->hasElement(id))
                return {timeline->lookFadeTime(), timeline->elementFadeTime(id)};
        }
        return {timeline->lookFadeTime(), -1};
    };
    auto* field = window().findChild<NaturalTimeEditWidget*>(QStringLiteral("sceneTransitionFade"));
    ASSERT_NE(field, nullptr);
    // The fade of the edited look, of the first chosen preset and of the field.
    const auto edited = [field]() -> std::tuple<int64_t, int64_t, int64_t> {
        const bitvector& chosen = editor()->elementEditor()->selection();
        const size_t first = chosen.find_first();
        return {int64_t(editor()->lookEditor()->fadeTime()) * 10,
                first == bitvector::npos ? -1 : editor()->elementEditor()->elementFadeTime(uint32_t(first)).count(),
                field->time()};
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(window().windowHandle(), key, modifiers);
        settleEditor();
    };
    const std::pair<int32_t, int32_t> before = stored();
    ASSERT_NE(before.second, -1) << "the scene has a preset";
    ASSERT_NE(before.first, 3000);
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "Commit" : "Cancel");
        editor()->editScene(int32_t(dynamic));
        settleEditor();
        ASSERT_EQ(editor()->currentSceneId(), dynamic);
        ASSERT_GT(editor()->elementEditor()->selection().count(), 0u) << "the presets come chosen";
        ASSERT_TRUE(field->isVisible());
        QUndoStack* steps = undo->activeStack();
        ASSERT_EQ(steps, editor()->undoStack());
        const int index = steps->index();
        const auto untouched = std::make_tuple(int64_t(before.first), int64_t(before.second), int64_t(before.first));

        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("3s"));
        QTest::keyClick(field, Qt::Key_Return);
        settleEditor();
        EXPECT_EQ(edited(), std::make_tuple(3000, 3000, 3000));
        EXPECT_EQ(steps->index(), index + 1) << "one step";
        EXPECT_TRUE(undo_text_test::undoOffers(*undo, QStringLiteral("Set Scene Fade Time")));

        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(steps->index(), index);
        EXPECT_EQ(edited(), untouched) << "the look and its presets go back together";
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(steps->index(), index + 1);
        EXPECT_EQ(edited(), std::make_tuple(3000, 3000, 3000));

        ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(commit ? editor()->commitAction() : editor()->cancelAction())));
        settleEditor();
        ASSERT_FALSE(editor()->hasEditedScene());
        if (!commit) {
            EXPECT_EQ(stored(), before);
            continue;
        }
        EXPECT_EQ(stored(), std::make_pair(3000, 3000));
        EXPECT_TRUE(undo_text_test::undoOffers(*undo, QStringLiteral("Edit Scene")));
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(stored(), before) << "the scene's one step takes both back";
    }
}

// The editor's fade emptied and left went back to the scene's fade without a word. It shows
// the fade again and says why under it, makes no step, and typing there takes it back.
TEST_F(SceneEditorEntriesGuiTest, AnEmptiedFadeShowsTheFadeAgainAndSaysWhy)
{
    editor()->editScene(int32_t(m_static));
    settleEditor();
    ASSERT_EQ(editor()->currentSceneId(), m_static);
    auto* field = window().findChild<NaturalTimeEditWidget*>(QStringLiteral("sceneTransitionFade"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    auto* page = qobject_cast<SceneTransitionPropertyWidget*>(field->parentWidget());
    ASSERT_NE(page, nullptr);
    const QString fade = field->text();
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    const int index = steps->index();
    EXPECT_FALSE(page->refusal()->isVisible());
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Tab);
    settleEditor();
    EXPECT_EQ(field->text(), fade) << "the field shows the fade the scene keeps";
    EXPECT_TRUE(page->refusal()->isVisible());
    EXPECT_EQ(page->refusal()->text(), QStringLiteral("Type a length of time, such as 1:30 or 45s."));
    EXPECT_EQ(steps->index(), index) << "nothing stored";
    saveForReview(QStringLiteral("scene_editor_fade_refused"));
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, QStringLiteral("1"));
    EXPECT_FALSE(page->refusal()->isVisible()) << "typing again takes it back";
    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->cancelAction())));
    settleEditor();
}

// A time typed into the times beside the timeline that the preset cannot take (an end before
// its start, a length of none, a start past its end or past any timeline) was stored as the
// preset allows, while the field went on showing what was typed when that changed nothing.
// The field shows what the preset keeps and says so under the times; a time it takes is
// shown without a word, and committed, saved and opened again, the file holds it.
TEST_F(SceneEditorEntriesGuiTest, ATimeThePresetCannotTakeShowsWhatItKeepsAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    auto* panel = window().findChild<TimelineElementTimeWidget*>();
    ASSERT_NE(panel, nullptr);
    using Id = TimelineElementTimeModel::PropertyId;
    struct Row
    {
        Id field;
        const char* typed;
        const char* shown;
        int32_t start;
        int32_t end;
        bool refused;
    };
    const Row rows[] = {
        {Id::End, "1s", "5.10", 5000, 5100, true},
        {Id::Duration, "4s", "4.00", 5000, 9000, false},
        {Id::Start, "20s", "8.90", 8900, 9000, true},
        {Id::End, "1s", "9.00", 8900, 9000, true},
        {Id::Start, "1000h", "8.90", 8900, 9000, true},
        {Id::Start, "2s", "2.00", 2000, 9000, false},
        {Id::Duration, "0", "0.10", 2000, 2100, true},
        {Id::Duration, "4s", "4.00", 2000, 6000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        NaturalTimeEditWidget* field = panel->timeEditor(row.field);
        ASSERT_TRUE(field->isVisible());
        typeInto(field, QString::fromLatin1(row.typed));
        EXPECT_EQ(std::get<0>(storedTimes()), row.start);
        EXPECT_EQ(std::get<1>(storedTimes()), row.end);
        EXPECT_EQ(field->text(), QString::fromLatin1(row.shown)) << "the field shows what the preset keeps";
        EXPECT_EQ(panel->refusal()->isVisible(), row.refused);
        if (row.refused) {
            EXPECT_EQ(panel->refusal()->text(),
                      QStringLiteral("The preset cannot take %1 here; it keeps %2.")
                          .arg(QString::fromLatin1(row.typed), QString::fromLatin1(row.shown)));
            if (row.field == Id::End && row.start == 8900)
                saveForReview(QStringLiteral("timeline_element_time_kept"));
        }
    }
    ASSERT_NO_FATAL_FAILURE(commitSaveAndOpenAgain());
    EXPECT_EQ(std::get<0>(storedTimes()), 2000);
    EXPECT_EQ(std::get<1>(storedTimes()), 6000);
}

// A time emptied or given text that is no time, then left with Return or Tab, stayed in its
// field as typed and stored nothing, without a word. The field shows the time the preset
// keeps again and says why under the times, with no step made; typing there again takes the
// line back.
TEST_F(SceneEditorEntriesGuiTest, AnEmptiedOrUnreadableTimeShowsTheKeptTimeAgainAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    ASSERT_NO_FATAL_FAILURE(chooseThePresetWithAClick());
    auto* panel = window().findChild<TimelineElementTimeWidget*>();
    ASSERT_NE(panel, nullptr);
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    const int index = steps->index();
    const auto times = storedTimes();
    using Id = TimelineElementTimeModel::PropertyId;
    const QString pointInTime = QStringLiteral("Type a time on the timeline, such as 1:30 or 45s.");
    const QString length = QStringLiteral("Type a length of time, such as 1:30 or 45s.");
    const struct
    {
        Id field;
        const char* typed;
        Qt::Key key;
        const QString& said;
    } rows[] = {
        {Id::Start, "", Qt::Key_Return, pointInTime}, {Id::Start, "h", Qt::Key_Tab, pointInTime},
        {Id::End, "", Qt::Key_Tab, pointInTime},      {Id::End, ".", Qt::Key_Return, pointInTime},
        {Id::Duration, "", Qt::Key_Tab, length},      {Id::Duration, "ms", Qt::Key_Return, length},
        {Id::FadeTime, "", Qt::Key_Return, length},   {Id::ReleaseTime, "hms", Qt::Key_Tab, length},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << int(row.field) << " \"" << row.typed << '"');
        NaturalTimeEditWidget* field = panel->timeEditor(row.field);
        ASSERT_TRUE(field->isVisible());
        const QString kept = field->text();
        ASSERT_FALSE(kept.isEmpty());
        typeInto(field, QString::fromLatin1(row.typed), row.key);
        EXPECT_EQ(field->text(), kept) << "the field shows the time the preset keeps";
        EXPECT_TRUE(panel->refusal()->isVisible());
        EXPECT_EQ(panel->refusal()->text(), row.said);
        EXPECT_EQ(storedTimes(), times);
        EXPECT_EQ(steps->index(), index) << "nothing stored";
        if (row.field == Id::End && row.key == Qt::Key_Tab)
            saveForReview(QStringLiteral("timeline_element_time_emptied"));
    }
    NaturalTimeEditWidget* start = panel->timeEditor(Id::Start);
    QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(6, start->height() / 2));
    QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(start, QStringLiteral("6"));
    EXPECT_FALSE(panel->refusal()->isVisible()) << "typing again takes it back";
    QTest::keyClick(start, Qt::Key_Return);
    settleEditor();
    EXPECT_EQ(std::get<0>(storedTimes()), 6000);
}

// A time typed that changes nothing (the one stored typed again, one the preset rounds to
// the stored one, or one past what a preset at its shortest can give) made an undo step of
// nothing, and the window's Undo then seemed to do nothing. It makes no step: Undo still
// offers the step before it and takes that back.
TEST_F(SceneEditorEntriesGuiTest, ATimeThatChangesNothingMakesNoUndoStep)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    auto* panel = window().findChild<TimelineElementTimeWidget*>();
    ASSERT_NE(panel, nullptr);
    UndoManager* undo = engine().editingContext().undoManager();
    QUndoStack* steps = undo->activeStack();
    using Id = TimelineElementTimeModel::PropertyId;
    const struct
    {
        Id field;
        const char* typed;
        Qt::Key key;
    } unchanged[] = {
        {Id::End, "15s", Qt::Key_Return}, {Id::Duration, "0:10", Qt::Key_Tab},
        {Id::Start, "5.009", Qt::Key_Return}, {Id::FadeTime, "2s", Qt::Key_Tab},
    };
    // Each typed into the preset chosen afresh, so that no step of the same time before it
    // takes it in.
    const auto typeEach = [&](const auto& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.typed);
            ASSERT_NO_FATAL_FAILURE(chooseThePresetWithAClick());
            const auto times = storedTimes();
            const int index = steps->index();
            const QString offered = undo->undoAction()->text();
            typeInto(panel->timeEditor(row.field), QString::fromLatin1(row.typed), row.key);
            EXPECT_EQ(storedTimes(), times);
            EXPECT_EQ(steps->index(), index) << "no step";
            EXPECT_EQ(undo->undoAction()->text(), offered);
        }
    };
    ASSERT_EQ(std::get<0>(storedTimes()), 5000);
    ASSERT_EQ(std::get<1>(storedTimes()), 15000);
    ASSERT_NO_FATAL_FAILURE(typeEach(unchanged));

    // At its shortest, a shorter length or a later start leaves the preset as it is; at a
    // day, so does a longer fade.
    const auto fade = [] {
        const ZelvoTimelineElEditor* elements = editor()->elementEditor();
        return elements->elementFadeTime(uint32_t(elements->selection().find_first())).count();
    };
    ASSERT_NO_FATAL_FAILURE(chooseThePresetWithAClick());
    const int64_t fadeBefore = fade();
    typeInto(panel->timeEditor(Id::End), QStringLiteral("1s"));
    ASSERT_EQ(std::get<1>(storedTimes()), 5100);
    typeInto(panel->timeEditor(Id::FadeTime), QStringLiteral("30h"));
    ASSERT_EQ(fade(), 24 * 3600 * 1000);
    EXPECT_TRUE(undo_text_test::undoOffers(*undo, QStringLiteral("Set Timeline Element Fade Time")));
    const int index = steps->index();
    const struct
    {
        Id field;
        const char* typed;
        Qt::Key key;
    } atShortest[] = {
        {Id::End, "1s", Qt::Key_Return},
        {Id::Duration, "0", Qt::Key_Tab},
        {Id::Start, "20s", Qt::Key_Return},
        {Id::FadeTime, "25h", Qt::Key_Tab},
    };
    ASSERT_NO_FATAL_FAILURE(typeEach(atShortest));
    EXPECT_EQ(steps->index(), index);
    // The window's Undo takes back the fade and the end that changed, one click each.
    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(undo->undoAction())));
    settleEditor();
    EXPECT_EQ(fade(), fadeBefore);
    EXPECT_TRUE(undo_text_test::undoOffers(*undo, QStringLiteral("Set Timeline Element End Time")));
    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(undo->undoAction())));
    settleEditor();
    EXPECT_EQ(std::get<1>(storedTimes()), 15000);
}

// A time typed for the chosen preset and not yet confirmed (no Return, no Tab), then the
// editor's Commit or Cancel clicked, Ctrl+S pressed in the field, or a click on the row that
// lets the preset go: the buttons take no focus of their own, so the typed time could be
// committed without it or outlive a Cancel into the scene. It goes with the edit as if it had
// been confirmed, with Cancel it goes with the rest, and the file opened again holds that.
TEST_F(SceneEditorEntriesGuiTest, ATimeTypedAndNotConfirmedGoesWithTheEditAsItEnds)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    ASSERT_NO_FATAL_FAILURE(commitSaveAndOpenAgain());
    ASSERT_EQ(std::get<0>(storedTimes()), 5000);
    ASSERT_EQ(std::get<1>(storedTimes()), 15000);
    using Id = TimelineElementTimeModel::PropertyId;
    enum Action { Commit, Cancel, CtrlS, LetGo };
    const struct
    {
        Action action;
        Id field;
        const char* typed;
        int32_t start;
        int32_t end;
    } rows[] = {
        {Commit, Id::Start, "2s", 2000, 15000}, {Cancel, Id::Start, "4s", 2000, 15000},
        {CtrlS, Id::End, "12s", 2000, 12000},   {Commit, Id::Duration, "6s", 2000, 8000},
        {Cancel, Id::End, "20s", 2000, 8000},   {CtrlS, Id::Start, "3s", 3000, 8000},
        {LetGo, Id::End, "9s", 3000, 9000},     {Cancel, Id::Duration, "1s", 3000, 9000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "action " << int(row.action) << ", " << row.typed);
        editor()->editScene(int32_t(m_scene));
        settleEditor();
        ASSERT_NO_FATAL_FAILURE(chooseThePresetWithAClick());
        NaturalTimeEditWidget* field = window().findChild<TimelineElementTimeWidget*>()->timeEditor(row.field);
        ASSERT_TRUE(field->isVisible());
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromLatin1(row.typed));
        switch (row.action) {
        case Commit:
        case LetGo:
            if (row.action == LetGo) {
                TimelineWidget* area = elementArea();
                QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->mapper().timeToPos(500), area->rowHeight() / 2));
                settleEditor();
                EXPECT_EQ(editor()->elementEditor()->selection().count(), 0u);
            }
            ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->commitAction())));
            break;
        case Cancel:
            ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->cancelAction())));
            break;
        case CtrlS:
            QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
            settleEditor();
            ASSERT_TRUE(editor()->hasEditedScene()) << "the save leaves the edit open";
            EXPECT_EQ(std::get<0>(storedTimes()), row.start) << "the edit holds the typed time";
            EXPECT_EQ(std::get<1>(storedTimes()), row.end);
            ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->commitAction())));
            break;
        }
        settleEditor();
        ASSERT_FALSE(editor()->hasEditedScene());
        // The focus leaving the field afterwards brings nothing in.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        settleEditor();
        EXPECT_EQ(std::get<0>(storedTimes()), row.start);
        EXPECT_EQ(std::get<1>(storedTimes()), row.end);
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain());
        EXPECT_EQ(std::get<0>(storedTimes()), row.start) << "in the file opened again";
        EXPECT_EQ(std::get<1>(storedTimes()), row.end);
    }
}


// Escape in a preset's time beside the timeline, typed and not confirmed, went on to the
// window, which asked to leave the scene editor (Discard would have dropped the whole edit),
// and the typed time stood in the field for Tab to store. It gives up the typing now, as in
// the properties pane: the field shows the preset's time again, the focus stays in it, the
// editor stays open, and Tab on stores nothing. With nothing typed, Escape goes on to the
// window as before.
TEST_F(SceneEditorEntriesGuiTest, EscapeInAPresetsTimeGivesUpWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    int asked = 0;
    editor()->setAsker([&asked](bool) {
        ++asked;
        return SceneEditor::LeaveAnswer::Cancel;
    });
    // The project closes unasked after the test, also after a failed step.
    const std::shared_ptr<void> discardAfter(nullptr, [](void*) {
        editor()->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    });
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    using Id = TimelineElementTimeModel::PropertyId;
    auto* times = window().findChild<TimelineElementTimeWidget*>();
    ASSERT_NE(times, nullptr);
    for (const Id id : {Id::Start, Id::End, Id::Duration, Id::FadeTime, Id::ReleaseTime}) {
        SCOPED_TRACE(int(id));
        NaturalTimeEditWidget* field = times->timeEditor(id);
        ASSERT_TRUE(field->isVisible());
        const QString kept = field->text();
        const int index = steps->index();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("3s"));
        QTest::keyClick(field, Qt::Key_Escape);
        settleEditor();
        EXPECT_EQ(asked, 0) << "the window was not asked to leave";
        ASSERT_TRUE(editor()->hasEditedScene());
        EXPECT_EQ(field->text(), kept);
        EXPECT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Tab);
        settleEditor();
        EXPECT_EQ(field->text(), kept);
        EXPECT_EQ(steps->index(), index) << "nothing stored";
        EXPECT_EQ(std::get<0>(storedTimes()), 5000);
        EXPECT_EQ(std::get<1>(storedTimes()), 15000);
    }
    // Nothing typed: the window leaves the editor, asking first.
    NaturalTimeEditWidget* field = times->timeEditor(Id::Start);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
    QTest::keyClick(field, Qt::Key_Escape);
    settleEditor();
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace scene_editor_entries_gui_test
