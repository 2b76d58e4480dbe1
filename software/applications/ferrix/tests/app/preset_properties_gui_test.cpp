// The properties of a preset on a timeline, as the user meets them in the scene editor of the
// main window on a project opened again with File > Open: the preset picked in the editor's
// picker, its numbers and times typed and confirmed with Return or Tab. What the preset cannot
// take (no time, a time past its range, a number below a box's range, a strength between the
// steps its record keeps) shows what it keeps and says so under the properties; what it takes
// is kept, undone and redone with the window's buttons, and in the project opened again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include "appengine/scene_editor.h"
#include "commands/import_media_clip_command.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/zelvo_preset_library.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "scenes/scene.h"
#include "ru_dev/presets/preset_building_blocks.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/undo_text_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/colour/hs_picker.h"
#include "widgets/scene/cards/colour_temperature_widget.h"
#include "widgets/scene/cards/zelvo_colour_picker_widget.h"
#include "widgets/scene/presets/preset_property_editors.h"
#include "widgets/scene/presets/preset_template_editor_widget.h"
#include "widgets/scene/presets/preset_template_library_widget.h"
#include "widgets/scene/scene_editor_properties_widget.h"
#include "widgets/scene/timeline/timeline_widget.h"
#include "widgets/zelvo_segmented_control.h"

namespace preset_properties_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using PresetTemplates::PropertyType;
using Popup = PresetTemplateLibraryWidget::Popup;



class PresetPropertiesGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(placeFixturesAndATimeline());
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(QStringLiteral("Arcade")));
    }
    static PresetTemplateEditorWidget* presetPane()
    {
        auto* pane = window().findChild<SceneEditorPropertiesWidget*>();
        return pane ? pane->presetEditor() : nullptr;
    }
    static QLabel* refusal() { return presetPane()->propertyEditor()->refusal(); }

    // A second preset placed with Add preset and a click on the first row at the time; it
    // comes chosen alone.
    void placeAnotherPreset(int ms)
    {
        TimelineElementPainter* painter = engine().simulationServices().timelineElementPainter();
        ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(painter->addAction())));
        settleEditor();
        TimelineWidget* area = elementArea();
        const QPoint at(area->mapper().timeToPos(ms), area->rowHeight() / 2);
        hover(area, at);
        QTest::mouseClick(area, Qt::LeftButton, {}, at);
        settleEditor();
        ASSERT_EQ(editor()->elementEditor()->selection().count(), 1u);
    }
    // A click on the middle of the preset at the time, Ctrl held to add it to the chosen.
    static void clickPresetAt(int ms, Qt::KeyboardModifiers modifiers = {})
    {
        TimelineWidget* area = elementArea();
        QTest::mouseClick(area, Qt::LeftButton, modifiers, QPoint(area->mapper().timeToPos(ms), area->rowHeight() / 2));
        settleEditor();
    }
    // The preset of the name picked as the user picks it: a click on the picker, on the page's
    // segment (effects unless told), then on its row in the page's list.
    static void pickPreset(const QString& name, int page = PresetTemplateLibraryWidget::Popup::EffectPage)
    {
        PresetTemplateLibraryWidget* picker = presetPane()->libraryWidget();
        ASSERT_NO_FATAL_FAILURE(clickCentre(picker));
        PresetTemplateLibraryWidget::Popup* popup = picker->popup();
        ASSERT_TRUE(popup->isVisible());
        // The popup opens on the page of the preset held; its segments turn it.
        ZelvoSegmentedControl* segments = popup->segments();
        for (int x = 2; x < segments->width() && popup->page() != page; x += 8)
            QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(x, segments->height() / 2));
        ASSERT_EQ(popup->page(), page);
        PresetTemplateLibraryWidget::Popup::ListView* list = popup->list(page);
        const QModelIndexList rows =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << name.toStdString();
        list->scrollTo(rows.front());
        const QPoint at = list->visualRect(rows.front()).center();
        QTest::mouseMove(list->viewport(), at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        settleEditor();
        ASSERT_FALSE(popup->isVisible());
        ASSERT_EQ(picker->currentText(), name);
    }
    // The property's editor as the pane shows it; null when it has none.
    static AbstractPropertyEditor* editorOf(PropertyType type)
    {
        for (const auto& [key, editor] : presetPane()->propertyEditor()->editors()) {
            if (editor->type() == type)
                return editor;
        }
        return nullptr;
    }
    // The field of the property's editor: a time field, or the line of a number box.
    static QLineEdit* fieldOf(PropertyType type)
    {
        for (const auto& [key, editor] : presetPane()->propertyEditor()->editors()) {
            if (editor->type() == type)
                return editor->widget()->findChild<QLineEdit*>();
        }
        return nullptr;
    }
    // The text typed into the property's field over what it held, then the key that ends
    // the typing.
    static void typeInto(PropertyType type, const QString& text, Qt::Key key)
    {
        QLineEdit* field = fieldOf(type);
        ASSERT_NE(field, nullptr) << int(type);
        ASSERT_TRUE(field->isVisible());
        // A box holds the focus for its line and takes the keys itself.
        QWidget* keys = qobject_cast<QAbstractSpinBox*>(field->parentWidget()) ? field->parentWidget() : field;
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(keys, Qt::Key_Backspace);
        QTest::keyClicks(keys, text);
        QTest::keyClick(keys, key);
        settleEditor();
    }
    static QString said() { return refusal()->isVisible() ? refusal()->text() : QString(); }
    // The list of the property's editor; null when it has none.
    static QComboBox* choiceOf(PropertyType type)
    {
        for (const auto& [key, editor] : presetPane()->propertyEditor()->editors()) {
            if (editor->type() == type)
                return editor->widget()->findChild<QComboBox*>();
        }
        return nullptr;
    }
    // What the preset's loop time, repeat count and direction show.
    static std::tuple<std::string, std::string, std::string> shown()
    {
        return {fieldOf(PresetTemplates::LoopTime)->text().toStdString(),
                fieldOf(PresetTemplates::RepeatCount)->text().toStdString(),
                choiceOf(PresetTemplates::Direction)->currentText().toStdString()};
    }
};

// Typed into a preset's properties, each confirmed with Return or Tab: a loop time emptied or
// given text that is no time stored the longest loop there is (an hour) without a word, one
// past the preset's range or a strength between the record's steps (it keeps fiftieths) was
// kept otherwise without a word, and a density, an intensity or a temperature emptied, or a
// density below its range, was put back without a word. Each now shows what the preset keeps and says why under the properties,
// with no step for what changed nothing; typing again takes the line back.
TEST_F(PresetPropertiesGuiTest, AValueThePresetCannotTakeShowsWhatItKeepsAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    const QString noTime = QStringLiteral("Type a length of time, such as 1:30 or 45s.");
    const struct
    {
        const char* preset;
        PropertyType property;
        const char* typed;
        Qt::Key key;
        const char* shown;
        // Empty when nothing is said.
        QString says;
        bool storesNothing;
    } rows[] = {
        {"Show The Way", PresetTemplates::Strength, "37", Qt::Key_Return, "36.00%",
         QStringLiteral("The preset cannot take 37.00% here; it keeps 36.00%."), false},
        {"Show The Way", PresetTemplates::Strength, "38", Qt::Key_Tab, "38.00%", QString(), false},
        {"Chase", PresetTemplates::LoopTime, "", Qt::Key_Return, "10.00", noTime, true},
        {"Chase", PresetTemplates::LoopTime, "h", Qt::Key_Tab, "10.00", noTime, true},
        {"Chase", PresetTemplates::LoopTime, "2h", Qt::Key_Return, "1:00:00.00",
         QStringLiteral("The preset cannot take 2h here; it keeps 1:00:00.00."), false},
        {"Chase", PresetTemplates::LoopTime, "0.2", Qt::Key_Tab, "0.50",
         QStringLiteral("The preset cannot take 0.2 here; it keeps 0.50."), false},
        {"Chase", PresetTemplates::LoopTime, "7.5s", Qt::Key_Return, "7.50", QString(), false},
        {"Chase", PresetTemplates::Density, "0", Qt::Key_Return, "100%",
         QStringLiteral("Density is from 1% to 100%: it stays 100%."), true},
        {"Chase", PresetTemplates::Density, "", Qt::Key_Tab, "100%",
         QStringLiteral("Density is from 1% to 100%: it stays 100%."), true},
        {"Chase", PresetTemplates::Density, "40", Qt::Key_Return, "40%", QString(), false},
        {"White", PresetTemplates::Intensity, "", Qt::Key_Return, "255",
         QStringLiteral("Intensity is from 0 to 255: it stays 255."), true},
        {"White", PresetTemplates::Intensity, "90", Qt::Key_Tab, "90", QString(), false},
        {"White", PresetTemplates::Temperature, "", Qt::Key_Tab, "128",
         QStringLiteral("Temperature is from 0 to 255: it stays 128."), true},
    };
    QString picked;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.preset << " " << int(row.property) << " \"" << row.typed << '"');
        if (picked != QLatin1String(row.preset)) {
            ASSERT_NO_FATAL_FAILURE(pickPreset(QString::fromLatin1(row.preset)));
            picked = QString::fromLatin1(row.preset);
            EXPECT_EQ(said().toStdString(), "") << "a preset picked starts without a word";
        }
        const int index = steps->index();
        ASSERT_NO_FATAL_FAILURE(typeInto(row.property, QString::fromLatin1(row.typed), row.key));
        EXPECT_EQ(fieldOf(row.property)->text().toStdString(), row.shown) << "what the preset keeps";
        EXPECT_EQ(said().toStdString(), row.says.toStdString());
        if (row.storesNothing) {
            EXPECT_EQ(steps->index(), index) << "no step";
        }
        if (row.says == noTime && row.key == Qt::Key_Tab)
            saveForReview(QStringLiteral("preset_property_no_time"));
        if (row.property == PresetTemplates::Strength && !row.says.isEmpty())
            saveForReview(QStringLiteral("preset_property_kept"));
        if (!row.says.isEmpty() && row.property == PresetTemplates::Density) {
            saveForReview(QStringLiteral("preset_property_range"));
            // Typing in the field again takes the line back.
            QLineEdit* field = fieldOf(row.property);
            QTest::keyClick(field->parentWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field->parentWidget(), QStringLiteral("6"));
            EXPECT_EQ(said().toStdString(), "") << "typing again takes the line back";
            QTest::keyClick(field->parentWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field->parentWidget(), QString::fromLatin1(row.shown).chopped(1));
            QTest::keyClick(field->parentWidget(), Qt::Key_Return);
            settleEditor();
        }
    }
}


// A loop time, a repeat count and a direction set for a preset, each its own step: the
// window's Undo offers each by its name, in the title case of every step's name (it offered
// "Set Loop time" and "Set Repeat count"), and takes them back one at a time; Redo gives
// them again. Committed, saved and opened again with File > Open, the preset shows them.
TEST_F(PresetPropertiesGuiTest, TypedPropertiesAreStepsOfTheirNameAndInTheReopenedProject)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    ASSERT_NO_FATAL_FAILURE(pickPreset(QStringLiteral("Follow")));
    UndoManager* undo = engine().editingContext().undoManager();
    QComboBox* direction = choiceOf(PresetTemplates::Direction);
    ASSERT_NE(direction, nullptr);
    ASSERT_GE(direction->count(), 2);
    const QString other = direction->itemText(direction->currentIndex() == 0 ? 1 : 0);
    const auto before = shown();

    ASSERT_NO_FATAL_FAILURE(typeInto(PresetTemplates::LoopTime, QStringLiteral("12s"), Qt::Key_Return));
    EXPECT_TRUE(undo_text_test::undoOffers(*undo, QStringLiteral("Set Loop Time")));
    const auto looped = shown();
    ASSERT_NO_FATAL_FAILURE(typeInto(PresetTemplates::RepeatCount, QStringLiteral("7"), Qt::Key_Tab));
    EXPECT_TRUE(undo_text_test::undoOffers(*undo, QStringLiteral("Set Repeat Count")));
    const auto counted = shown();
    ASSERT_NO_FATAL_FAILURE(helper_gui_driver::chooseByKeyboard(direction, other));
    settleEditor();
    EXPECT_TRUE(undo_text_test::undoOffers(*undo, QStringLiteral("Set Direction")));
    const auto typed = std::make_tuple(std::string("12.00"), std::string("7"), other.toStdString());
    EXPECT_EQ(shown(), typed);
    EXPECT_EQ(said().toStdString(), "");

    // One click of Undo for each, newest first.
    for (const auto& expected : {counted, looped, before}) {
        ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(undo->undoAction())));
        settleEditor();
        EXPECT_EQ(shown(), expected);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(undo->redoAction())));
        settleEditor();
    }
    EXPECT_EQ(shown(), typed);

    ASSERT_NO_FATAL_FAILURE(commitSaveAndOpenAgain());
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    ASSERT_NO_FATAL_FAILURE(chooseThePresetWithAClick());
    EXPECT_EQ(presetPane()->libraryWidget()->currentText(), QStringLiteral("Follow"));
    EXPECT_EQ(shown(), typed);
    saveForReview(QStringLiteral("preset_properties_reopened"));
}


// Two presets of differing loop times and densities chosen together: the fields showed the
// first one's, a click into the loop time and Tab on, with nothing typed, gave that time to
// the other and made a step of it, and the first one's density typed there went to neither.
// The fields are empty now: left so they change neither, and a time or a density typed
// there goes to both, as one step.
TEST_F(PresetPropertiesGuiTest, ChosenPresetsThatDifferShowNoValueAndTakeOnlyWhatIsTyped)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    ASSERT_NO_FATAL_FAILURE(pickPreset(QStringLiteral("Chase")));
    ASSERT_NO_FATAL_FAILURE(typeInto(PresetTemplates::LoopTime, QStringLiteral("20s"), Qt::Key_Return));
    ASSERT_NO_FATAL_FAILURE(placeAnotherPreset(25000));
    ASSERT_NO_FATAL_FAILURE(pickPreset(QStringLiteral("Chase")));
    ASSERT_EQ(fieldOf(PresetTemplates::LoopTime)->text(), QStringLiteral("10.00"));
    const auto loopOf = [](int ms) {
        clickPresetAt(ms);
        return fieldOf(PresetTemplates::LoopTime)->text().toStdString();
    };
    ASSERT_EQ(loopOf(10000), "20.00");
    clickPresetAt(30000, Qt::ControlModifier);
    ASSERT_EQ(editor()->elementEditor()->selection().count(), 2u);

    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    const int index = steps->index();
    QLineEdit* field = fieldOf(PresetTemplates::LoopTime);
    EXPECT_EQ(field->text().toStdString(), "") << "the presets differ in it";
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
    QTest::keyClick(field, Qt::Key_Tab);
    settleEditor();
    EXPECT_EQ(steps->index(), index) << "no step";
    EXPECT_EQ(said().toStdString(), "");
    EXPECT_EQ(loopOf(10000), "20.00");
    EXPECT_EQ(loopOf(30000), "10.00") << "the other keeps its own";

    clickPresetAt(10000, Qt::ControlModifier);
    ASSERT_EQ(editor()->elementEditor()->selection().count(), 2u);
    ASSERT_NO_FATAL_FAILURE(typeInto(PresetTemplates::LoopTime, QStringLiteral("8s"), Qt::Key_Return));
    EXPECT_EQ(steps->index(), index + 1);
    EXPECT_EQ(loopOf(10000), "8.00");
    EXPECT_EQ(loopOf(30000), "8.00");

    // The first one's density, typed with both chosen, goes to the other too.
    const auto densityOf = [](int ms) {
        clickPresetAt(ms);
        return fieldOf(PresetTemplates::Density)->text().toStdString();
    };
    clickPresetAt(10000);
    ASSERT_NO_FATAL_FAILURE(typeInto(PresetTemplates::Density, QStringLiteral("40"), Qt::Key_Return));
    ASSERT_EQ(densityOf(30000), "100%");
    clickPresetAt(10000, Qt::ControlModifier);
    ASSERT_EQ(editor()->elementEditor()->selection().count(), 2u);
    auto* density = qobject_cast<QDoubleSpinBox*>(fieldOf(PresetTemplates::Density)->parentWidget());
    ASSERT_NE(density, nullptr);
    EXPECT_EQ(density->cleanText().toStdString(), "") << "the presets differ in it";
    saveForReview(QStringLiteral("preset_properties_differ"));
    const int before = steps->index();
    ASSERT_NO_FATAL_FAILURE(typeInto(PresetTemplates::Density, QString(), Qt::Key_Tab));
    EXPECT_EQ(steps->index(), before) << "left empty, it changes neither";
    EXPECT_EQ(said().toStdString(), "");
    ASSERT_NO_FATAL_FAILURE(typeInto(PresetTemplates::Density, QStringLiteral("40"), Qt::Key_Return));
    EXPECT_EQ(steps->index(), before + 1);
    EXPECT_EQ(densityOf(10000), "40%");
    EXPECT_EQ(densityOf(30000), "40%");
}


// A combo's entry chosen from its list as the user chooses it with the keyboard: the list
// opened (F4), the entry's row reached with the arrows from the top, Return. Mouse clicks on
// an open list are ignored for a moment after it opens, by the wall clock.
void chooseFromList(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), target);
    QTest::keyClick(list, Qt::Key_Return);
    settleEditor();
    ASSERT_FALSE(list->isVisible());
}

// Two presets of the same effect that differ in one property chosen together: a list, a
// level, a colour step or a check box showed the first one's value, as if the other held it
// too; the first one's level typed there went to neither, the step's picker opened on the
// first one's colour, and a click on the box meant to check both (as it showed the first
// one) took the check from the first. Each now shows that they differ (a list with no entry,
// a level box empty, the step's button with both colours and a picker of no colour, a box
// partly checked); clicked into, opened and closed, or left with Tab, it changes neither; the
// first one's value chosen, typed, picked or clicked there goes to both as one step.
TEST_F(PresetPropertiesGuiTest, ChosenPresetsThatDifferShowThatTheyDifferInEveryKindOfProperty)
{
    struct Row
    {
        const char* preset;
        int page;
        PropertyType property;
        // What the first preset is given alone, so that the two differ.
        std::function<void()> setFirst;
        // What the editor shows of the preset's value.
        std::function<std::string()> shown;
        // Whether the editor shows that the chosen presets differ.
        std::function<bool()> showsDiffer;
        // The user clicks into the editor or opens it and closes it and leaves it, unchanged.
        std::function<void()> leave;
        // The first one's value given to every chosen preset.
        std::function<void()> chooseTheFirsts;
    };
    const auto chase = [] {
        auto* colour = dynamic_cast<ColourPropertyEditorWidget*>(editorOf(PresetTemplates::Colour));
        return colour ? colour->control() : nullptr;
    };
    // The first step's picker opened with a click on the step, a click on its wheel, then a
    // click on the step again to close it.
    const auto pickOnTheWheel = [&] {
        ZelvoColourChaseEditor* steps = chase();
        ASSERT_NE(steps, nullptr);
        clickCentre(steps->stepButton(0));
        settleEditor();
        ZelvoColourPickerWidget* picker = steps->colourPicker();
        ASSERT_TRUE(picker->isVisible());
        HSPicker* wheel = picker->wheel();
        clickCentre(wheel, wheel->pointFor(0.33f, 0.8f));
        settleEditor();
        clickCentre(steps->stepButton(0));
        settleEditor();
        ASSERT_FALSE(picker->isVisible());
    };
    const auto check = [](PropertyType type) { return editorOf(type)->widget()->findChild<QCheckBox*>(); };
    const auto combo = [](PropertyType type) { return editorOf(type)->widget()->findChild<QComboBox*>(); };
    const auto levelBox = [](PropertyType type) { return editorOf(type)->widget()->findChild<QSpinBox*>(); };
    const auto levelRow = [&](const char* preset, PropertyType type, const char* typed) {
        return Row{preset,
                   Popup::EffectPage,
                   type,
                   [=] { typeInto(type, QString::fromLatin1(typed), Qt::Key_Return); },
                   [=] { return levelBox(type)->text().toStdString(); },
                   [=] { return levelBox(type)->cleanText().isEmpty(); },
                   [=] {
                       QLineEdit* field = fieldOf(type);
                       QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
                       QTest::keyClick(levelBox(type), Qt::Key_Tab);
                       settleEditor();
                   },
                   [=] { typeInto(type, QString::fromLatin1(typed), Qt::Key_Return); }};
    };
    const Row rows[] = {
        {"Follow", Popup::EffectPage, PresetTemplates::Direction,
         [&] {
             QComboBox* list = combo(PresetTemplates::Direction);
             chooseFromList(list, list->itemText(list->currentIndex() == 0 ? 1 : 0));
         },
         [&] { return combo(PresetTemplates::Direction)->currentText().toStdString(); },
         [&] { return combo(PresetTemplates::Direction)->currentIndex() == -1; },
         [&] {
             QComboBox* list = combo(PresetTemplates::Direction);
             // A click opens its list, Escape closes it; F4 opens it, F4 closes it; Tab on.
             clickCentre(list);
             EXPECT_TRUE(list->view()->isVisible()) << "a click opens the list";
             QTest::keyClick(list->view(), Qt::Key_Escape);
             QTest::keyClick(list, Qt::Key_F4);
             QTest::keyClick(list->view(), Qt::Key_F4);
             settleEditor();
             EXPECT_FALSE(list->view()->isVisible());
             QTest::keyClick(list, Qt::Key_Tab);
             settleEditor();
         },
         {}},
        levelRow("White", PresetTemplates::Intensity, "90"),
        levelRow("White", PresetTemplates::Temperature, "40"),
        // A colour step: the first one given a colour on the picker's wheel.
        {"Chase", Popup::EffectPage, PresetTemplates::Colour, [&] { pickOnTheWheel(); },
         [&] {
             const RGBData colour = chase()->stepColour(0);
             if (!chase()->stepSelectionColours(0).empty())
                 return std::string("differing");
             return QStringLiteral("%1,%2,%3").arg(colour.red).arg(colour.green).arg(colour.blue).toStdString();
         },
         [&] {
             // Each one's colour side by side on the step's button, none taken for the step.
             return !chase()->stepColour(0).isComplete() && chase()->stepSelectionColours(0).size() == 2
                    && chase()->stepButton(0)->selectionColours().size() == 2;
         },
         [&] {
             // The step's picker opened, showing only the channels the two hold alike, and closed
             // with a click on the step.
             ZelvoColourChaseEditor* steps = chase();
             const std::vector<RGBData> each = steps->stepSelectionColours(0);
             ASSERT_EQ(each.size(), 2u);
             clickCentre(steps->stepButton(0));
             settleEditor();
             ZelvoColourPickerWidget* picker = steps->colourPicker();
             ASSERT_TRUE(picker->isVisible());
             saveForReview(QStringLiteral("preset_properties_differ_colour_picker"));
             const int channels[][3] = {{ZelvoColourPickerWidget::Red, each[0].red, each[1].red},
                                        {ZelvoColourPickerWidget::Green, each[0].green, each[1].green},
                                        {ZelvoColourPickerWidget::Blue, each[0].blue, each[1].blue}};
             for (const auto& [channel, first, other] : channels) {
                 const QString text = picker->spinBox(ZelvoColourPickerWidget::Channel(channel))->text();
                 EXPECT_EQ(text.toStdString(), first == other ? std::to_string(first) : std::string())
                     << "channel " << channel;
             }
             for (int channel : {ZelvoColourPickerWidget::Hue, ZelvoColourPickerWidget::Saturation,
                                 ZelvoColourPickerWidget::Intensity})
                 EXPECT_EQ(picker->spinBox(ZelvoColourPickerWidget::Channel(channel))->text().toStdString(), "")
                     << "channel " << channel;
             clickCentre(steps->stepButton(0));
             settleEditor();
             EXPECT_FALSE(picker->isVisible());
         },
         [&] { pickOnTheWheel(); }},
        // A picture's preset: the first one reflected, the other not.
        {"Still.png", Popup::MediaPage, PresetTemplates::ReflectHorizontally,
         [&] { clickCheckBox(check(PresetTemplates::ReflectHorizontally)); },
         [&] {
             const Qt::CheckState state = check(PresetTemplates::ReflectHorizontally)->checkState();
             return std::string(state == Qt::Checked ? "checked" : state == Qt::Unchecked ? "unchecked" : "partly");
         },
         [&] { return check(PresetTemplates::ReflectHorizontally)->checkState() == Qt::PartiallyChecked; },
         [&] {
             // Reached with Tab and left with Tab.
             QCheckBox* box = check(PresetTemplates::ReflectHorizontally);
             box->setFocus(Qt::TabFocusReason);
             QTest::keyClick(box, Qt::Key_Tab);
             settleEditor();
         },
         // One click from partly checked checks it, as the first one is.
         [&] { clickCheckBox(check(PresetTemplates::ReflectHorizontally)); }},
    };
    // The project holds a picture, for a preset that plays it.
    const QString picture = m_folder.filePath(QStringLiteral("Still.png"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    ASSERT_TRUE(engine().editingContext().undoManager()->push(
        new ImportMediaClipCommand(engine().editingContext(), {picture})));
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain());

    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    ASSERT_NO_FATAL_FAILURE(placeAnotherPreset(25000));
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    const auto chooseBoth = [] {
        clickPresetAt(10000);
        clickPresetAt(30000, Qt::ControlModifier);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.preset << " " << int(row.property));
        chooseBoth();
        ASSERT_EQ(editor()->elementEditor()->selection().count(), 2u);
        ASSERT_NO_FATAL_FAILURE(pickPreset(QString::fromLatin1(row.preset), row.page));
        ASSERT_NE(editorOf(row.property), nullptr);
        const auto shownBy = [&](int ms) {
            clickPresetAt(ms);
            return row.shown();
        };
        const std::string other = shownBy(30000);
        clickPresetAt(10000);
        ASSERT_NO_FATAL_FAILURE(row.setFirst());
        const std::string first = shownBy(10000);
        ASSERT_NE(first, other);
        ASSERT_EQ(shownBy(30000), other) << "the other keeps its own";

        chooseBoth();
        ASSERT_EQ(editor()->elementEditor()->selection().count(), 2u);
        EXPECT_TRUE(row.showsDiffer()) << "shows " << row.shown();
        saveForReview(QStringLiteral("preset_properties_differ_%1").arg(int(row.property)));
        const int before = steps->index();
        ASSERT_NO_FATAL_FAILURE(row.leave());
        EXPECT_EQ(steps->index(), before) << "left unchanged, it changes neither";
        EXPECT_TRUE(row.showsDiffer()) << "shows " << row.shown();
        EXPECT_EQ(said().toStdString(), "");
        EXPECT_EQ(shownBy(10000), first);
        EXPECT_EQ(shownBy(30000), other) << "the other keeps its own";

        chooseBoth();
        if (row.chooseTheFirsts) {
            ASSERT_NO_FATAL_FAILURE(row.chooseTheFirsts());
        } else {
            ASSERT_NO_FATAL_FAILURE(chooseFromList(combo(row.property), QString::fromStdString(first)));
        }
        EXPECT_EQ(steps->index(), before + 1) << "one step";
        EXPECT_FALSE(row.showsDiffer());
        EXPECT_EQ(row.shown(), first);
        EXPECT_EQ(shownBy(10000), first);
        EXPECT_EQ(shownBy(30000), first) << "the other takes the first one's";
    }
}

// Escape in a preset's field holding typed text went on to the window, which left the scene
// editor (asking whether to throw the edit away). It gives up the typing now: the field shows
// what the preset holds, the editor stays open, and Tab on stores nothing. An intensity or a
// temperature box went on showing the typed number, which Tab then stored; it shows the held
// one again too. With nothing typed, Escape goes on to the window as before.
TEST_F(PresetPropertiesGuiTest, EscapeInAPresetsFieldGivesUpWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    int asked = 0;
    editor()->setAsker([&asked](bool) {
        ++asked;
        return SceneEditor::LeaveAnswer::Discard;
    });
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    const struct
    {
        const char* preset;
        PropertyType property;
    } rows[] = {{"White", PresetTemplates::Intensity},
                {"White", PresetTemplates::Temperature},
                {"Chase", PresetTemplates::LoopTime},
                {"Chase", PresetTemplates::Density}};
    QString picked;
    for (const auto& [preset, property] : rows) {
        SCOPED_TRACE(testing::Message() << preset << " " << int(property));
        if (picked != QLatin1String(preset)) {
            ASSERT_NO_FATAL_FAILURE(pickPreset(QString::fromLatin1(preset)));
            picked = QString::fromLatin1(preset);
        }
        QLineEdit* field = fieldOf(property);
        ASSERT_NE(field, nullptr);
        const QString kept = field->text();
        const int index = steps->index();
        QWidget* keys = qobject_cast<QAbstractSpinBox*>(field->parentWidget()) ? field->parentWidget() : field;
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(keys, QStringLiteral("20"));
        QTest::keyClick(keys, Qt::Key_Escape);
        settleEditor();
        ASSERT_TRUE(editor()->hasEditedScene()) << "the scene editor stays open";
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(field->text(), kept);
        EXPECT_TRUE(keys->hasFocus());
        QTest::keyClick(keys, Qt::Key_Tab);
        settleEditor();
        EXPECT_EQ(field->text(), kept);
        EXPECT_EQ(steps->index(), index) << "nothing stored";
    }
    // Nothing typed: the window leaves the editor, asking first.
    QLineEdit* field = fieldOf(PresetTemplates::LoopTime);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
    QTest::keyClick(field, Qt::Key_Escape);
    settleEditor();
    EXPECT_EQ(asked, 1);
    editor()->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
}



// A number typed into a channel of a colour step's picker, or its temperature column, and not
// confirmed, then the picker closed by a click on the step, a click elsewhere in the pane or
// the editor's Commit: the popover closed before the box lost the focus, and the number went
// to nobody, so the step kept its colour without a word and the file opened again held the
// old one. It goes to the step as if confirmed, a step that Undo takes back; Escape gives it
// up, and Cancel drops it with the rest of the edit. A number past a box's range (a red of
// 300, a hue of 400, a temperature of 256) was given up without a word: the box's tip says
// why now, until it is typed in again.
TEST_F(PresetPropertiesGuiTest, AColourStepsTypedChannelGoesToTheStepAsThePickerClosesAndARefusedOneIsSaid)
{
    using Picker = ZelvoColourPickerWidget;
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    ASSERT_NO_FATAL_FAILURE(pickPreset(QStringLiteral("Chase")));
    QUndoStack* steps = engine().editingContext().undoManager()->activeStack();
    UndoManager* undo = engine().editingContext().undoManager();
    const auto chase = [] {
        auto* colour = dynamic_cast<ColourPropertyEditorWidget*>(editorOf(PresetTemplates::Colour));
        return colour ? colour->control() : nullptr;
    };
    // The first step's colour as the preset holds it: red, green, blue and temperature.
    const auto stored = [] {
        const RGBData colour = PresetTemplates::colourFromVariant(
            editorOf(PresetTemplates::Colour)->controller()->value(PresetTemplates::PropertyKey{PresetTemplates::Colour, 0}));
        return QStringLiteral("%1,%2,%3 %4")
            .arg(colour.red)
            .arg(colour.green)
            .arg(colour.blue)
            .arg(colour.level)
            .toStdString();
    };
    const auto openPicker = [&]() -> Picker* {
        if (!chase())
            return nullptr;
        clickCentre(chase()->stepButton(0));
        settleEditor();
        Picker* picker = chase()->colourPicker();
        return picker && picker->isVisible() ? picker : nullptr;
    };
    // A channel's box, or the temperature column's for ChannelCount.
    const auto boxOf = [](Picker* picker, int channel) {
        return channel < Picker::ChannelCount ? picker->spinBox(Picker::Channel(channel))
                                              : picker->temperatureWidget()->spinBox();
    };
    const auto typeInto = [&](Picker* picker, int channel, const char* text) {
        QSpinBox* box = boxOf(picker, channel);
        QLineEdit* line = box->findChild<QLineEdit*>();
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(6, line->height() / 2));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(text));
    };
    ASSERT_EQ(stored(), "255,255,0 128");
    const int temperature = Picker::ChannelCount;

    enum Close { OnTheStep, ElsewhereInThePane, Escape };
    const struct
    {
        int channel;
        const char* typed;
        Close close;
        const char* held;
    } rows[] = {
        {Picker::Red, "200", OnTheStep, "200,255,0 128"},
        {Picker::Green, "120", ElsewhereInThePane, "200,120,0 128"},
        {temperature, "40", ElsewhereInThePane, "200,120,0 40"},
        {Picker::Blue, "60", Escape, "200,120,0 40"},
        {temperature, "90", Escape, "200,120,0 40"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "channel " << int(row.channel) << ", close " << int(row.close));
        Picker* picker = openPicker();
        ASSERT_NE(picker, nullptr);
        const int index = steps->index();
        typeInto(picker, row.channel, row.typed);
        switch (row.close) {
        case OnTheStep: clickCentre(chase()->stepButton(0)); break;
        case ElsewhereInThePane: clickCentre(presetPane(), QPoint(4, 4)); break;
        case Escape: QTest::keyClick(boxOf(picker, row.channel), Qt::Key_Escape); break;
        }
        settleEditor();
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(stored(), row.held);
        if (row.close == Escape) {
            EXPECT_EQ(steps->index(), index) << "no step";
        } else {
            EXPECT_TRUE(undo_text_test::undoOffers(*undo, QStringLiteral("Set Colour")));
        }
        if (row.close == OnTheStep) {
            // Undo takes it back, Redo gives it again.
            ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(undo->undoAction())));
            settleEditor();
            EXPECT_EQ(stored(), "255,255,0 128");
            ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(undo->redoAction())));
            settleEditor();
            EXPECT_EQ(stored(), row.held);
        }
    }

    // Past a channel's range: given up, and said at the box until it is typed in again.
    const struct
    {
        int channel;
        const char* typed;
        const char* says;
    } refused[] = {
        {Picker::Red, "300", "Red is from 0 to 255: it stays 200."},
        {Picker::Hue, "400", "Hue is from 0 to 359: it stays %1."},
        {temperature, "256", "Temperature is from 0 to 255: it stays 40."},
    };
    Picker* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    for (const auto& row : refused) {
        SCOPED_TRACE(row.typed);
        QSpinBox* box = boxOf(picker, row.channel);
        const QString before = box->text();
        const int index = steps->index();
        typeInto(picker, row.channel, row.typed);
        QTest::keyClick(box, Qt::Key_Return);
        settleEditor();
        EXPECT_EQ(box->text(), before);
        EXPECT_EQ(stored(), "200,120,0 40");
        EXPECT_EQ(steps->index(), index) << "no step";
        const QString says = row.channel == Picker::Hue ? QString::fromLatin1(row.says).arg(before)
                                                        : QString::fromLatin1(row.says);
        EXPECT_EQ(box->toolTip(), says);
        EXPECT_EQ(QToolTip::text(), says);
        if (row.channel == Picker::Red)
            saveForReview(QStringLiteral("preset_colour_channel_refused"));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("1"));
        EXPECT_EQ(box->toolTip(), QString()) << "typing again takes it back";
        QTest::keyClick(box, Qt::Key_Escape);
        settleEditor();
        if (!picker->isVisible())
            picker = openPicker();
        ASSERT_NE(picker, nullptr);
    }
    EXPECT_EQ(stored(), "200,120,0 40") << "Escape gave up the 1";

    // Typed, then the editor's Commit: the first click closes the picker, taking what was
    // typed, and acts on nothing else, as any click outside a popup; the second commits it
    // with the edit, and it is in the file opened again. Typed, then Cancel: dropped with
    // the edit.
    const auto clickClosingThePicker = [&](QAction* action) {
        ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(action)));
        settleEditor();
        EXPECT_FALSE(picker->isVisible());
        EXPECT_TRUE(editor()->hasEditedScene()) << "the click that closed the picker did nothing else";
    };
    typeInto(picker, Picker::Blue, "80");
    ASSERT_NO_FATAL_FAILURE(clickClosingThePicker(editor()->commitAction()));
    ASSERT_NO_FATAL_FAILURE(commitSaveAndOpenAgain());
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    ASSERT_NO_FATAL_FAILURE(chooseThePresetWithAClick());
    EXPECT_EQ(stored(), "200,120,80 40") << "in the file opened again";
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    typeInto(picker, Picker::Blue, "30");
    ASSERT_NO_FATAL_FAILURE(clickClosingThePicker(editor()->cancelAction()));
    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->cancelAction())));
    settleEditor();
    ASSERT_FALSE(editor()->hasEditedScene());
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain());
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    ASSERT_NO_FATAL_FAILURE(chooseThePresetWithAClick());
    EXPECT_EQ(stored(), "200,120,80 40") << "Cancel dropped the 30";
}



} // namespace
} // namespace preset_properties_gui_test
