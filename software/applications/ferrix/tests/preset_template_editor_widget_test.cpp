/*
 * Tests the preset picker, a combo box with a popup of several pages, together with the editor
 * widget that ties it to a controller and the grid of property editors built from the controller's
 * descriptions. Most tests fill a scratch project and a preset library through fillLibrary, build
 * the picker on that library and drive it through its popup, lists and actions. The library has to
 * be filled before the picker is constructed. Template numbers tell the kinds apart: 0 to 50 are
 * built in, 90 is the scene, and clips count up from 100.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include <set>

#include "appengine/zelvo_preset_library.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "korvel_widgets/colour/colour_palette.h"
#include "output/media_clip.h"
#include "preset_library/preset_tag_model.h"
#include "project/preset_template_state.h"
#include "ru_dev/media_meta_data_provider.h"
#include "ru_dev/presets/abstract_preset_editor.h"
#include "scenes/scene.h"
#include "review_pictures.h"
#include "scratch_project_database.h"
#include "space_facts_test_support.h"
#include "widgets/scene/presets/preset_property_editors.h"
#include "widgets/scene/presets/preset_template_editor_widget.h"
#include "widgets/scene/presets/preset_template_library_widget.h"
#include "widgets/zelvo_segmented_control.h"

namespace preset_template_editor_widget_test {

using namespace PresetTemplates;
using Popup = PresetTemplateLibraryWidget::Popup;

// A controller whose template and properties the test sets; it counts refreshes of the
// values it hands out.
class FakeController : public AbstractEditor
{
public:
    // A choice that arrives through the editor is recorded in chosen and then made current, so
    // chosen shows what was sent to the controller.
    void setPresetTemplateId(PresetTemplateId id) override
    {
        chosen.push_back(id);
        setCurrentPresetTemplateId(id);
    }
    // Hands out an invalid value for each key and counts the request. The map is mutable because
    // the method is const in the interface.
    QVariant value(const PropertyKey& key) const override
    {
        ++reads[key.merged()];
        return {};
    }
    void setValue(const PropertyKey&, const QVariant&) override {}
    PropertyDescriptions properties() const override { return descriptions; }

    // Changes the current template from the controller's side. It leaves chosen alone, which lets
    // a test notice if the picker sends the same number back.
    void announce(PresetTemplateId id) { setCurrentPresetTemplateId(id); }

    // Setting this informs nobody; a test has to emit propertiesChanged() afterwards for a widget
    // to read it.
    PropertyDescriptions descriptions;
    std::vector<PresetTemplateId> chosen;
    mutable std::map<uint32_t, int> reads;

private:
    void randomise() override {}
    void resetToDefaults() override {}
};

// The built-in templates, numbered 0 to 50; optionally a static scene in space 1 and media clips
// numbered from 100.
void fillLibrary(ZelvoPresetLibrary& library, int clips, bool scene)
{
    // The objects are added while this edit context is open, and commit() ends the edit before any
    // numbering starts.
    Archive::EditContext context;
    auto* state = new PresetTemplateState();
    auto* space = new Space();
    // Space 0 has no parent, written as -1, and space 1 lies inside space 0. The scene is placed
    // in space 1.
    space->location.spaceId = Archive::ObjectId(-1);
    addNewObject<Space>(0, space);
    space = new Space();
    space->location.spaceId = 0;
    addNewObject<Space>(1, space);
    for (int i = 0; i < clips; ++i) {
        auto* clip = new MediaClip();
        // A name-based UUID is the same for the same i on each run, so a clip keeps its identity
        // from one run to the next.
        clip->mediaResource = QUuid::createUuidV5(QUuid(), QString::number(i));
        clip->id = UserObjectId(1, QStringLiteral("Clip %1").arg(i));
        addNewObject<MediaClip>(Archive::ObjectId(i), clip);
        // Clip i gets the number 100 + i, which is how the media page test can ask for 130 and
        // mean clip 30.
        state->templateNumbers[clip->mediaResource] = uint16_t(100 + i);
    }
    if (scene) {
        auto* s = new Scene();
        s->type = Scene::Static;
        s->contentId = 1;
        s->location.spaceId = 1;
        s->userId = UserObjectId(1, QStringLiteral("Evening"));
        addNewObject<Scene>(1, s);
        // The number is filed under the id derived from scene object 1, the same object id the
        // scene was added with. 90 lies between the built-in numbers and those of the clips.
        state->templateNumbers[scenePresetTemplateId(1)] = 90;
    }
    addNewObject<PresetTemplateState>(PresetTemplateState::OBJECT_ID, state);
    context.commit();
    // Numbering edits the project again and so has a context of its own. The project's templates
    // join the library last, once their numbers are committed.
    Archive::EditContext numbering;
    library.assignTemplateNumbers();
    numbering.commit();
    library.addProjectTemplates();
}


// The built-in templates, numbered 0 to 50; optionally a static scene in space 1 and media clips.
class PresetPickerTest : public ::testing::Test
{
public:
    // The order of these members matters: the library is constructed from the provider, and the
    // database, declared first, is destroyed last.
    ScratchProjectDatabase m_database;
    MediaMetaDataProvider m_provider;
    ZelvoPresetLibrary m_library{m_provider};
    space_facts_test::TableSpaceMetaData m_spaces;

    // Called by each test instead of a SetUp(), because the tests need different numbers of clips;
    // it has to run before a picker is made.
    void activate(int clips, bool scene) { fillLibrary(m_library, clips, scene); }

    // Finds the tag by its displayed text and checks it through the model, as a click on its box
    // would. A text that is not in the list changes nothing.
    static void checkTag(PresetTemplates::TagModel& tags, const QString& tag)
    {
        for (int row = 0; row < tags.rowCount(); ++row)
            if (tags.index(row, 0).data().toString() == tag)
                tags.setData(tags.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // Lists the page number each segment leads to, which can differ from the segment's position:
    // without scenes the media segment is at position 1 but leads to page 2. It is static and
    // public because a test without this fixture uses it too.
    static std::vector<int> segmentPages(const ZelvoSegmentedControl& control)
    {
        std::vector<int> pages;
        for (int i = 0; i < control.count(); ++i)
            pages.push_back(control.segmentData(i).toInt());
        return pages;
    }
};

// Follows one style filter through the popup: checked in the model, counted on the effect page,
// counted again on the style page, then reset.
TEST_F(PresetPickerTest, StyleFilterCountsHiddenPresetsAndResults)
{
    activate(0, false);
    PresetTemplateLibraryWidget combo(m_library, m_spaces);
    Popup* popup = combo.popup();
    // The testers watch their models from here on and abort on an inconsistent signal, so they are
    // attached before the filter starts removing rows.
    QAbstractItemModelTester comboTester(combo.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester effectTester(popup->effectModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester tagTester(popup->tagModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    popup->retranslateUi(); // what the first polish does: fills the styles
    ASSERT_GT(popup->tagModel()->rowCount(), 0);
    EXPECT_EQ(combo.count(), 51);

    // Nothing checked: nothing hidden, no Reset, no status line.
    EXPECT_EQ(popup->hiddenCount(), 0);
    EXPECT_FALSE(popup->resetAction()->isVisible());
    EXPECT_TRUE(popup->statusLabel()->isHidden());
    EXPECT_TRUE(popup->filterAction()->isVisible());
    EXPECT_FALSE(popup->backAction()->isVisible());

    // One style: the rest are hidden.
    const QString style = popup->tagModel()->index(0, 0).data().toString();
    // Counted from the library's own categories, independently of the filter model, to give a
    // figure the filter can be held against.
    int carriers = 0;
    for (std::size_t i = 0; i < m_library.size(); ++i)
        carriers += m_library.factory(i).categories().contains(style) ? 1 : 0;
    // The rows left and the rows hidden have to add up to 51: if 12 templates carry the style, 12
    // rows stay and the status line reports 39.
    checkTag(*popup->tagModel(), style);
    EXPECT_EQ(popup->effectModel()->rowCount(), carriers);
    EXPECT_EQ(popup->hiddenCount(), 51 - carriers);
    EXPECT_TRUE(popup->resetAction()->isVisible());
    EXPECT_FALSE(popup->statusLabel()->isHidden());
    EXPECT_EQ(popup->statusLabel()->text(), QStringLiteral("%1 preset(s) hidden").arg(51 - carriers));

    // On the style page the status line counts the matches instead of the hidden presets, the back
    // action takes the place of the filter action, and Reset is not offered although a filter is
    // active.
    popup->filterAction()->trigger();
    EXPECT_EQ(popup->page(), Popup::StylePage);
    EXPECT_EQ(popup->statusLabel()->text(), QStringLiteral("%1 result(s)").arg(carriers));
    EXPECT_TRUE(popup->backAction()->isVisible());
    EXPECT_FALSE(popup->filterAction()->isVisible());
    EXPECT_FALSE(popup->resetAction()->isVisible());
    popup->backAction()->trigger();
    EXPECT_EQ(popup->page(), Popup::EffectPage);

    // Reset has to clear the checked style as well as the counter, so all 51 rows return.
    popup->resetAction()->trigger();
    EXPECT_EQ(popup->hiddenCount(), 0);
    EXPECT_EQ(popup->effectModel()->rowCount(), 51);
}

// The box sits on properties pages made with the window and mostly never shown: laying out
// a page round it, hidden, renders no template's picture; showing it renders those it shows,
// and then its size counts them. Its list of templates renders none.
TEST_F(PresetPickerTest, PicturesAreRenderedOnlyOnceTheBoxIsShown)
{
    activate(0, false);
    // Counts the library entries whose picture exists already; asking does not render one.
    const auto rendered = [this] {
        int count = 0;
        for (std::size_t i = 0; i < m_library.size(); ++i)
            count += m_library.entry(i).iconRendered() ? 1 : 0;
        return count;
    };
    QWidget page;
    auto* layout = new QGridLayout(&page);
    auto* combo = new PresetTemplateLibraryWidget(m_library, m_spaces);
    layout->addWidget(combo, 0, 0);
    combo->showPresetTemplate(5);
    // These calls are the ways a layout asks a hidden box for its size. A combo box that measured
    // its items here would fetch the icon of every one.
    const QSize hidden = page.sizeHint();
    page.minimumSizeHint();
    layout->activate();
    QCoreApplication::sendPostedEvents();
    // The current template's own picture may be asked for as the box reports its current
    // item; none of the others is.
    EXPECT_LE(rendered(), 1) << "nothing drawn before the box is seen";
    EXPECT_GE(combo->sizeHint().width(), combo->iconSize().width()) << "room for a picture all the same";

    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(rendered(), 0);
    // The height estimated while hidden has to equal the real one, or the page would jump when it
    // is first shown.
    EXPECT_EQ(page.sizeHint().height(), hidden.height()) << "as tall as judged before";
    // The qualified call skips the picker's own override and gives the plain combo box result.
    // Once the box is visible the two must agree.
    EXPECT_EQ(combo->sizeHint(), combo->QComboBox::sizeHint()) << "shown, the box's own size";

    // The list's rows show names alone: opened, laid out and drawn, it renders no picture.
    const int beforeTheList = rendered();
    // grab() paints the whole popup into an image, so a row that drew its picture would raise the
    // count taken just before.
    combo->showPopup();
    ASSERT_TRUE(combo->popup()->isVisible());
    const QImage list = combo->popup()->grab().toImage();
    EXPECT_EQ(rendered(), beforeTheList);
    korvel::test::saveReviewPicture(list, QStringLiteral("preset_picker_list"));
    combo->hidePopup();
}

// Page 0 holds effects, 1 scenes and 2 media. A page has a segment only if it has something to
// pick, and scenes also need to be enabled: two clips and a scene with scenes switched off give
// pages 0 and 2. With a single page left, the segment control is hidden altogether.
TEST(PresetPickerSegments, SegmentsFollowWhatThereIsToPick)
{
    struct Case
    {
        int clips;
        bool scene;
        bool scenesEnabled;
        std::vector<int> pages;
    } cases[] = {
        {0, false, false, {0}},
        {0, true, false, {0}},
        {2, true, false, {0, 2}},
        {0, true, true, {0, 1}},
        {2, true, true, {0, 1, 2}},
        {2, false, true, {0, 2}},
    };
    // Each case builds its own database and library, since the objects of one case would otherwise
    // still be there in the next.
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.clips) + "/" + std::to_string(c.scene) + "/" +
                                  std::to_string(c.scenesEnabled);
        ScratchProjectDatabase database;
        MediaMetaDataProvider provider;
        ZelvoPresetLibrary library{provider};
        space_facts_test::TableSpaceMetaData spaces;
        fillLibrary(library, c.clips, c.scene);
        PresetTemplateLibraryWidget combo(library, spaces);
        combo.setSpace(1);
        // Switched on first, so that the cases without scenes go through a real change from on to
        // off and do not merely test the initial state.
        combo.setScenePresetsEnabled(true);
        combo.setScenePresetsEnabled(c.scenesEnabled);
        Popup* popup = combo.popup();
        EXPECT_EQ(PresetPickerTest::segmentPages(*popup->segments()), c.pages) << label;
        EXPECT_EQ(popup->segmentsAction()->isVisible(), c.pages.size() > 1) << label;
        if (c.scenesEnabled && c.scene) {
            // Position 1 is the scene page here, because scenes come directly after effects
            // whenever they are present. Disabling scenes while that page is open must not leave
            // the popup on a page without a segment.
            popup->segments()->setCurrentIndex(1);
            EXPECT_EQ(popup->page(), Popup::ScenePage) << label;
            combo.setScenePresetsEnabled(false);
            EXPECT_EQ(popup->page(), Popup::EffectPage) << "switching scenes off leaves their page";
        }
    }
}

// Runs one pick by keyboard: the popup opens with the current template selected, another row is
// made current, and Return closes the popup, takes that row over and reports it once.
TEST_F(PresetPickerTest, ReturnPicksTheCurrentItemAndActivatesIt)
{
    activate(0, false);
    PresetTemplateLibraryWidget combo(m_library, m_spaces);
    combo.resize(300, 30);
    combo.showPresetTemplate(5);
    ASSERT_EQ(combo.currentPresetTemplateId(), 5);
    QSignalSpy activated(&combo, &PresetTemplateLibraryWidget::presetActivated);
    combo.showPopup();
    Popup* popup = combo.popup();
    ASSERT_TRUE(popup->isVisible());
    Popup::ListView* list = popup->list(Popup::EffectPage);
    ASSERT_TRUE(list->currentIndex().isValid());
    // Role 257 of a list's index yields the template number of that row.
    EXPECT_EQ(list->currentIndex().data(257).toInt(), 5) << "the current template is selected";
    list->setCurrentIndex(list->model()->index(0, 0));
    // Read from the row instead of assumed, so the test does not depend on how the list is sorted.
    const int picked = list->currentIndex().data(257).toInt();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(combo.currentPresetTemplateId(), picked);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].value<PresetTemplateId>(), picked);
    EXPECT_EQ(popup->page(), Popup::EffectPage);
    EXPECT_FALSE(list->selectionModel()->hasSelection()) << "hiding forgets the current template";
}

// The popup opens on the page that holds the current template: 130 is a clip, so it has to be the
// media page even though effects come first.
TEST_F(PresetPickerTest, AMediaPresetOpensTheMediaPageScrolledIntoView)
{
    activate(40, false);
    PresetTemplateLibraryWidget combo(m_library, m_spaces);
    combo.resize(300, 30);
    combo.setScenePresetsEnabled(false); // effect and media presets
    combo.showPresetTemplate(130);
    ASSERT_EQ(combo.currentPresetTemplateId(), 130);
    Popup* popup = combo.popup();
    // Limited before the popup opens, so that 40 rows cannot fit and the list has to scroll to
    // reach the current one. The ASSERT_LT below confirms this; without it the margin checks could
    // pass on a list that never moved.
    popup->setMaximumHeight(300);
    combo.showPopup();
    EXPECT_EQ(popup->page(), Popup::MediaPage);
    Popup::ListView* list = popup->list(Popup::MediaPage);
    ASSERT_TRUE(list->currentIndex().isValid());
    EXPECT_EQ(list->currentIndex().data(257).toInt(), 130);
    const QRect shown = list->visualRect(list->currentIndex());
    ASSERT_LT(list->viewport()->height(), list->sizeHintForRow(0) * 40) << "the list must scroll";
    // The item keeps 30 pixels clear above and below, which leaves neighbouring rows in sight.
    EXPECT_GE(shown.top(), 30);
    EXPECT_LE(shown.bottom(), list->viewport()->height() - 30);
    combo.hidePopup();
}

// The rows are visited in an order that scrolls down, up, to the last row and to the first, so
// both directions and both ends are covered.
TEST(PresetPickerListView, ScrollingKeepsAMarginAroundTheItem)
{
    QStringListModel model;
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QString::number(i);
    model.setStringList(rows);
    Popup::ListView view;
    view.setModel(&model);
    // The margin is measured in pixels, so the scroll bar has to count pixels too; in per-item
    // mode its steps would be whole rows.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(120, 200);
    view.show();
    for (int row : {40, 5, 59, 0}) {
        view.scrollTo(model.index(row, 0));
        const QRect shown = view.visualRect(model.index(row, 0));
        // At either end of the range there is nothing left to scroll, so the first and last rows
        // cannot have the full margin. They are excused from it but must still be completely
        // visible, as the second check demands.
        const bool atEnd = view.verticalScrollBar()->value() == view.verticalScrollBar()->maximum() ||
                           view.verticalScrollBar()->value() == 0;
        EXPECT_TRUE(atEnd || (shown.top() >= 30 && shown.bottom() <= view.viewport()->height() - 30)) << row;
        EXPECT_TRUE(view.viewport()->rect().contains(shown)) << row;
    }
}

// Covers both directions between controller and picker. A template announced by the controller is
// displayed without presetActivated and without a call back, which keeps the two from answering
// each other in a loop.
TEST_F(PresetPickerTest, TheControllersChoiceIsShownWithoutActivating)
{
    activate(0, false);
    ColourPalette palette;
    FakeController controller;
    PresetTemplateEditorWidget editor(m_library, m_spaces, &palette, &controller);
    QSignalSpy activated(editor.libraryWidget(), &PresetTemplateLibraryWidget::presetActivated);
    controller.announce(7);
    EXPECT_EQ(editor.libraryWidget()->currentPresetTemplateId(), 7);
    EXPECT_EQ(activated.size(), 0);
    EXPECT_TRUE(controller.chosen.empty());

    // A choice in the picker goes to the controller; an unlisted one falls back to the default.
    editor.selectPresetTemplate(9);
    // Exactly one entry: the 7 announced earlier was not sent back, and the controller's own
    // change to 9 did not cause a second call.
    EXPECT_EQ(controller.chosen, (std::vector<PresetTemplateId>{9}));
    // NO_TEMPLATE_ID stands for a template the picker does not list. The default is both displayed
    // and sent to the controller, so the two stay in step.
    editor.selectPresetTemplate(NO_TEMPLATE_ID);
    const PresetTemplateId fallback = m_library.numberOf(m_library.defaultPresetTemplate());
    EXPECT_EQ(editor.libraryWidget()->currentPresetTemplateId(), fallback);
    EXPECT_EQ(controller.chosen.back(), fallback);
}

// Walks through the grid layout. A label beside its editor takes one row and a label above takes
// two, so the repeat count is in row 0, the intensity label in row 1 with its editor in row 2, and
// the two colour counts are in rows 3 and 4.
TEST(PresetTemplatePropertyEditorWidget, GridFollowsTheDescriptionsAndEveryKeyIsRefreshed)
{
    ColourPalette palette;
    FakeController controller;
    PresetTemplatePropertyEditorWidget widget(&controller, &palette);
    EXPECT_EQ(widget.grid()->count(), 0) << "nothing until the first properties change";

    constexpr uint16_t COLOUR_COUNT = 2;
    constexpr uint16_t INTENSITY = 9;
    constexpr uint16_t REPEAT_COUNT = 14;
    // Set before the signal is emitted, because the widget reads the descriptions when it hears
    // propertiesChanged(). The two COLOUR_COUNT entries share a type and differ only in their
    // index.
    controller.descriptions = {UnsignedIntegerProperty{{REPEAT_COUNT, 0}, 1, 10, false},
                               IntensityProperty{{INTENSITY, 0}},
                               UnsignedIntegerProperty{{COLOUR_COUNT, 0}, 1, 8, false},
                               UnsignedIntegerProperty{{COLOUR_COUNT, 1}, 1, 8, false}};
    emit controller.propertiesChanged();
    // Beside: label right in column 0, editor in column 1; above: both across two columns.
    ASSERT_EQ(widget.grid()->count(), 8);
    auto* repeatLabel = qobject_cast<QLabel*>(widget.grid()->itemAtPosition(0, 0)->widget());
    ASSERT_NE(repeatLabel, nullptr);
    EXPECT_EQ(repeatLabel->text(), propertyName(REPEAT_COUNT));
    EXPECT_TRUE(repeatLabel->alignment() & Qt::AlignRight);
    auto* intensityLabel = qobject_cast<QLabel*>(widget.grid()->itemAtPosition(1, 0)->widget());
    ASSERT_NE(intensityLabel, nullptr);
    EXPECT_TRUE(intensityLabel->alignment() & Qt::AlignLeft);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // The item is turned into its index first, since a grid layout reports spans by item index and
    // not by cell.
    widget.grid()->getItemPosition(widget.grid()->indexOf(widget.grid()->itemAtPosition(2, 0)->widget()), &row,
                                   &column, &rowSpan, &columnSpan);
    EXPECT_EQ(columnSpan, 2) << "the intensity editor spans both columns";
    EXPECT_NE(widget.grid()->itemAtPosition(3, 1), nullptr);
    EXPECT_NE(widget.grid()->itemAtPosition(4, 1), nullptr);
    EXPECT_EQ(widget.editors().size(), 4u);

    // Both editors of the one type are refreshed.
    controller.reads.clear();
    emit controller.propertyValuesChanged();
    std::set<AbstractPropertyEditor*> refreshed;
    for (const auto& [key, editor] : widget.editors())
        refreshed.insert(editor);
    // The set drops repeated pointers, so four means that the two entries of the same type have an
    // editor each.
    EXPECT_EQ(refreshed.size(), 4u);
    const uint32_t countKey = PropertyKey{COLOUR_COUNT, 0}.merged();
    EXPECT_GE(controller.reads[countKey], 2)
        << "each editor of the type reads its value";

    // A rebuild replaces every editor.
    controller.descriptions = {IntensityProperty{{INTENSITY, 0}}};
    emit controller.propertiesChanged();
    EXPECT_EQ(widget.grid()->count(), 2);
    EXPECT_EQ(widget.editors().size(), 1u);
}

} // namespace preset_template_editor_widget_test

namespace preset_template_editor_widget_test {

// Pictures of the popup's pages for a person to look at; only when a folder is named.
TEST_F(PresetPickerTest, RendersThePopupPages)
{
    // Without the variable the test is reported as skipped, so an ordinary run writes no files.
    const QString folder = qEnvironmentVariable("KORVEL_RENDER_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVEL_RENDER_DIR names no folder for the pictures";
    // Three clips and a scene, with space 1 set and scenes enabled below, give each page something
    // to show.
    activate(3, true);
    // The facts are keyed by space id and cover 0 and 1, the two spaces that fillLibrary creates.
    m_spaces.facts = {{0, {QColor(Qt::white), 1, 0, {}}}, {1, {QColor(0xd0, 0x40, 0x40), 2, 1, {QColor(Qt::white)}}}};
    PresetTemplateLibraryWidget combo(m_library, m_spaces);
    combo.resize(320, 32);
    combo.setSpace(1);
    combo.setScenePresetsEnabled(true);
    combo.showPresetTemplate(5);
    combo.show();
    combo.grab().save(folder + QStringLiteral("/preset_combo.png"));
    Popup* popup = combo.popup();
    popup->setMaximumHeight(520);
    combo.showPopup();
    // In the order of the page numbers, as the loop uses the page number to pick the file name.
    const char* names[] = {"effects", "scenes", "media", "styles"};
    for (int page = 0; page < 4; ++page) {
        popup->setPage(page);
        // On the style page one style is checked, so that its picture shows an active filter. This
        // comes last because the filter would also shorten the effect list.
        if (page == 3)
            checkTag(*popup->tagModel(), popup->tagModel()->index(1, 0).data().toString());
        // Lets layout requests still waiting in the event queue take effect before the page is
        // painted.
        QCoreApplication::sendPostedEvents();
        popup->grab().save(folder + QStringLiteral("/preset_popup_%1.png").arg(QLatin1String(names[page])));
    }
    combo.hidePopup();
}

} // namespace preset_template_editor_widget_test
