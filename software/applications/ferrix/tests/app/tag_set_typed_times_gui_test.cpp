// A tag set's fade typed into the tags helper of the running main window, reached from the
// Control tab's card: what is typed and left is what the set keeps and the field shows, a
// fade longer than the set keeps is kept as the longest, and an emptied field shows the set's
// fade again; the two refusals are said beside the caption and keep the set's Commit off.
// The same holds for the offset of a sun event that starts a tag: an emptied offset is said
// under it and keeps Commit off until a number is typed there; and for the number boxes of
// the set's and the tag's pages and the day a season starts. The lists' Edit and Delete buttons
// say why they are off.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include <QtTest/QTest>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include "appengine/zelvo_preferences.h"
#include "archive/typed_access.h"
#include "helpers/configure_tags/astro_or_actual_time_component.h"
#include "helpers/configure_tags/configure_tag_widgets.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "helpers/configure_tags/form_components.h"
#include "helpers/configure_tags/opening_times/configure_open_period_page.h"
#include "helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "helpers/configure_tags/select_behaviour_page.h"
#include "helpers/configure_tags/tag_set_kind_widgets.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "helpers/configure_tags/tag_list_widget.h"
#include "korvel_widgets/input/day_in_month_spin_box.h"
#include "tags/tag.h"
#include "tags/open_period.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/date_time_edit_rows.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/object_view_widget.h"
#include "widgets/user_number_spin_box.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_segmented_control.h"

namespace tag_set_typed_times_gui_test {
namespace {

using namespace walkthrough_gui_driver;

using TagSetTypedTimesGuiTest = WalkthroughWindowTest;

// The visible tool button of a list's action; none when the list shows none.
QToolButton* buttonOf(ObjectViewWidget* list, int action)
{
    for (auto* button : list->findChildren<QToolButton*>())
        if (button->defaultAction() == list->action(action) && button->isVisible())
            return button;
    return nullptr;
}

// The tag sets page's add button clicked and the kind chosen: the new set's page, and its id.
void addTagSet(ConfigureTagsHelper& helper, TagSet::Type kind, Archive::ObjectId& made)
{
    auto* sets = qobject_cast<TagSetsPage*>(helper.page(ConfigureTagsHelper::TagSets));
    ASSERT_NE(sets, nullptr);
    QToolButton* adder = buttonOf(sets->listView(), ObjectViewWidget::AddAction);
    ASSERT_NE(adder, nullptr);
    clickCentre(adder);
    auto* behaviour = qobject_cast<SelectBehaviourPage*>(helper.currentPage());
    ASSERT_NE(behaviour, nullptr);
    clickCentre(behaviour->button(QVariant::fromValue(kind)));
    ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTagSet);
    made = helper.tagSetPage()->tagSetId;
}

// The shown set's first tag, opened by a double click in its list: its page's widget, or
// none when the tag page did not come.
ConfigureTagWidget* openFirstTag(ConfigureTagsHelper& helper)
{
    auto* list = qobject_cast<TagListTagsWidget*>(helper.tagSetPage()->currentTagsWidget);
    if (!list)
        return nullptr;
    QAbstractItemView* view = list->tagList->view();
    const QPoint first = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first);
    deliverPosted();
    if (helper.currentPageId().value_or(-1) != ConfigureTagsHelper::ConfigureTag)
        return nullptr;
    return helper.tagPage()->currentWidget;
}

// Closes the helper when the scope ends if it is still open: left open by a failed check (an
// ASSERT leaves early), it would keep the next box from being reached, and the test waiting.
auto closedWhenLeft(ConfigureTagsHelper& helper)
{
    return qScopeGuard([&helper] {
        if (helper.isVisible())
            helper.QDialog::reject();
    });
}

// A click into the box, its text selected and typed over, then the key.
void typeOver(QSpinBox* box, const QString& text, Qt::Key confirm)
{
    ASSERT_TRUE(box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, confirm);
    deliverPosted();
}

// A fade typed past 49 days was shown wrapped round (2000 hours as 806 and some), one past
// the longest the set keeps was cut to it, and an emptied field stayed empty while the set
// kept its fade, each without a word; Return then committed the set as if all were well.
TEST_F(TagSetTypedTimesGuiTest, AFadeTypedIsKeptAndShownAsTypedOrRefusedAloud)
{
    showSelectionHome();
    clickControlTab();
    auto* control = window().findChild<ControlContextWidget*>();
    ASSERT_NE(control, nullptr);
    Archive::ObjectId made = Archive::INVALID_OBJECT;
    const bool drove = driveModalHelper<ConfigureTagsHelper>(
        control->card(ControlContextWidget::TagsCard), [&](ConfigureTagsHelper& helper) {
            ASSERT_NO_FATAL_FAILURE(addTagSet(helper, TagSet::Type::Custom, made));
            ConfigureTagSetPage* page = helper.tagSetPage();
            date_time_edit_rows::clickSegment(page->viewSwitch(), 1);
            auto* properties = qobject_cast<TagSetPropertiesWidget*>(page->currentPropertiesWidget);
            ASSERT_NE(properties, nullptr);
            auto* fade = dynamic_cast<EditTimeComponent*>(properties->component(TagSetPropertiesWidget::FadeTime));
            ASSERT_NE(fade, nullptr);
            NaturalTimeEditWidget* field = fade->timeEdit;
            ASSERT_TRUE(field->isVisible());

            const struct
            {
                const char* typed;
                Qt::Key confirm;
                // The set's fade in hundredths of a second, and the field's time, after it.
                uint32_t kept;
                millisecs shown;
                // Said beside the caption; none for a fade kept as typed.
                const char* said;
            } rows[] = {
                {"2000h", Qt::Key_Tab, 720000000u, 7200000000, nullptr},
                {"", Qt::Key_Return, 720000000u, 7200000000, "Type a length of time"},
                {"1.5", Qt::Key_Tab, 150u, 1500, nullptr},
                {"", Qt::Key_Tab, 150u, 1500, "Type a length of time"},
                {"9999h", Qt::Key_Return, uint32_t(INT32_MAX) - 1, millisecs(INT32_MAX - 1) * 10,
                 "The longest time kept is 5965:13:56.46."},
                {"2.5", Qt::Key_Tab, 250u, 2500, nullptr},
            };
            for (const auto& row : rows) {
                SCOPED_TRACE(row.typed);
                QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_Backspace);
                QTest::keyClicks(field, QString::fromLatin1(row.typed));
                QTest::keyClick(field, row.confirm);
                deliverPosted();
                ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTagSet);
                const auto set = Archive::get<TagSet>(made);
                ASSERT_TRUE(set);
                EXPECT_EQ(set->fadeTime, row.kept);
                EXPECT_EQ(field->time(), row.shown) << field->text().toStdString();
                EXPECT_EQ(fade->errorLabel->isVisible(), row.said != nullptr);
                // A refusal keeps Commit off, Return included, until the field is typed again.
                EXPECT_EQ(helper.finishButton()->isEnabled(), row.said == nullptr);
                if (row.said) {
                    const QString said = fade->errorLabel->text();
                    EXPECT_TRUE(said.startsWith(QString::fromLatin1(row.said))) << said.toStdString();
                    EXPECT_EQ(helper.finishButton()->toolTip(), said);
                    helper_gui_driver::picture(QStringLiteral("tag_set_fade_refused_%1").arg(&row - rows));
                }
            }
            clickCentre(helper.finishButton());
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::TagSets);
            clickCentre(helper.finishButton());
        });
    ASSERT_TRUE(drove);
    ASSERT_NE(made, Archive::INVALID_OBJECT);
    const auto set = Archive::get<TagSet>(made);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->fadeTime, 250u);
}

// The offset of a sun event that starts a tag, emptied or left as a lone sign, went back to
// the tag's as the field was left, and Commit took it without a word: for the day's start
// of a day-or-night set, on the set's page, and for a 24-hour rhythm tag, on the tag's page
// opened from the set's list. The offset now says the range under it and keeps Commit off
// with the same words, Return included, until a number is typed there; the reopened project
// holds the numbers typed.
TEST_F(TagSetTypedTimesGuiTest, AnEmptiedStartOffsetIsRefusedAloud)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Offsets.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ControlContextWidget* control = nullptr;
    ASSERT_NO_FATAL_FAILURE(main_window_test::reopenOnTheControlTab(control));
    struct Road
    {
        const char* what;
        TagSet::Type kind;
        int typed;
        // The page the component shows on, its Commit's page, and the tag it starts.
        ConfigureTagsHelper::Page page;
        ConfigureTagsHelper::Page committedTo;
        Archive::ObjectId tag = Archive::INVALID_OBJECT;
    };
    Road roads[] = {
        {"a day-or-night set's day start", TagSet::Type::DayNight, 25, ConfigureTagsHelper::ConfigureTagSet,
         ConfigureTagsHelper::TagSets},
        {"a 24-hour rhythm tag's start", TagSet::Type::TwentyFourHourRhythm, -15, ConfigureTagsHelper::ConfigureTag,
         ConfigureTagsHelper::ConfigureTagSet},
    };
    for (Road& road : roads) {
        SCOPED_TRACE(road.what);
        const bool drove = driveModalHelper<ConfigureTagsHelper>(
            control->card(ControlContextWidget::TagsCard), [&](ConfigureTagsHelper& helper) {
                const auto closeLeftOpen = closedWhenLeft(helper);
                Archive::ObjectId set = Archive::INVALID_OBJECT;
                ASSERT_NO_FATAL_FAILURE(addTagSet(helper, road.kind, set));
                AstroOrActualTimeComponent* start = nullptr;
                if (auto* dayOrNight = qobject_cast<DayOrNightTagsWidget*>(helper.tagSetPage()->currentTagsWidget)) {
                    start = dayOrNight->dayComponent.get();
                } else {
                    // The set's first tag, opened by a double click in its list.
                    auto* list = qobject_cast<TagListTagsWidget*>(helper.tagSetPage()->currentTagsWidget);
                    ASSERT_NE(list, nullptr);
                    QAbstractItemView* view = list->tagList->view();
                    const QPoint first = view->visualRect(view->model()->index(0, 0)).center();
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
                    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first);
                    deliverPosted();
                    ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTag);
                    auto* tagWidget = qobject_cast<AstroOrActualTagWidget*>(helper.tagPage()->currentWidget);
                    ASSERT_NE(tagWidget, nullptr);
                    start = tagWidget->timeComponent.get();
                }
                road.tag = start->objectId;
                ASSERT_TRUE(Archive::get<AstroOrActualTimeTag>(road.tag)->isAstro()) << "a sun event starts it";
                QSpinBox* offset = start->offsetEdit;
                ASSERT_NO_FATAL_FAILURE(typeOver(offset, QStringLiteral("30"), Qt::Key_Tab));
                ASSERT_EQ(Archive::get<AstroOrActualTimeTag>(road.tag)->astroOffset(), 30);

                for (const auto& [typed, confirm] : {std::pair{"", Qt::Key_Tab}, std::pair{"-", Qt::Key_Return}}) {
                    SCOPED_TRACE(typed);
                    ASSERT_NO_FATAL_FAILURE(typeOver(offset, QString::fromLatin1(typed), confirm));
                    ASSERT_EQ(helper.currentPageId().value_or(-1), road.page) << "Commit did not take it";
                    EXPECT_EQ(offset->value(), 30) << "the tag's offset shows again";
                    EXPECT_EQ(Archive::get<AstroOrActualTimeTag>(road.tag)->astroOffset(), 30);
                    const QString said = start->offsetRefusal->text();
                    EXPECT_TRUE(start->offsetRefusal->isVisible());
                    EXPECT_TRUE(said.contains(QStringLiteral("-1440 to 1440"))) << said.toStdString();
                    EXPECT_FALSE(helper.finishButton()->isEnabled());
                    EXPECT_EQ(helper.finishButton()->toolTip(), said);
                }
                helper_gui_driver::picture(QStringLiteral("tag_start_offset_refused_%1").arg(&road - roads));

                ASSERT_NO_FATAL_FAILURE(typeOver(offset, QString::number(road.typed), Qt::Key_Tab));
                EXPECT_FALSE(start->offsetRefusal->isVisible()) << "typing again takes the refusal back";
                ASSERT_TRUE(helper.finishButton()->isEnabled());
                clickCentre(helper.finishButton());
                ASSERT_EQ(helper.currentPageId().value_or(-1), road.committedTo);
                while (helper.isVisible() && helper.finishButton()->isEnabled())
                    clickCentre(helper.finishButton());
            });
        ASSERT_TRUE(drove);
    }
    main_window_test::FileDialogsAnswered again(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    for (const Road& road : roads) {
        const auto tag = Archive::get<AstroOrActualTimeTag>(road.tag);
        ASSERT_TRUE(tag) << road.what;
        EXPECT_EQ(tag->astroOffset(), road.typed) << road.what;
    }
}

// What a number box of the tags helper cannot take (0, emptied, or past the top, whose last
// key was refused unseen, so that a number of 100000 went out as 10000 and a season's start
// of the 45th as the 4th) is put back to the own one and said at the box, and Commit waits
// until the box is typed in again; the set or tag keeps its own. The set's page said nothing
// and Return committed it; the season's day said nothing, and the first key was taken.
// Opened again, the tag's page says nothing of the visit before.
TEST_F(TagSetTypedTimesGuiTest, ANumberTheBoxCannotTakeIsSaidAndTheOwnOneStays)
{
    showSelectionHome();
    clickControlTab();
    auto* control = window().findChild<ControlContextWidget*>();
    ASSERT_NE(control, nullptr);
    enum class Box
    {
        SetNumber,
        TagNumber,
        SeasonDay
    };
    const struct
    {
        Box box;
        const char* name;
        TagSet::Type kind;
        // Past the top of the box's range.
        const char* past;
        const char* picture;
    } boxes[] = {
        {Box::SetNumber, "set number", TagSet::Type::TwentyFourHourRhythm, "100000", "tag_set_number_refused"},
        {Box::TagNumber, "tag number", TagSet::Type::TwentyFourHourRhythm, "100000", "tag_number_refused"},
        {Box::SeasonDay, "season day", TagSet::Type::Season, "45", "season_day_refused"},
    };
    for (const auto& road : boxes) {
        SCOPED_TRACE(road.name);
        const bool drove = driveModalHelper<ConfigureTagsHelper>(
            control->card(ControlContextWidget::TagsCard), [&](ConfigureTagsHelper& helper) {
                const auto closeLeftOpen = closedWhenLeft(helper);
                Archive::ObjectId set = Archive::INVALID_OBJECT;
                ASSERT_NO_FATAL_FAILURE(addTagSet(helper, road.kind, set));
                const auto openFirstTag = [&] { return tag_set_typed_times_gui_test::openFirstTag(helper); };
                // The box, where it says what it cannot take, what it says, and the set's or
                // tag's own number.
                QSpinBox* box = nullptr;
                QLabel* saidAt = nullptr;
                QString said;
                std::function<int()> own;
                int page = ConfigureTagsHelper::ConfigureTag;
                ConfigureTagWidget* tagWidget = nullptr;
                const auto find = [&] {
                    if (road.box == Box::SetNumber) {
                        page = ConfigureTagsHelper::ConfigureTagSet;
                        TagSetNumberComponent* number = helper.tagSetPage()->numberComponent();
                        box = number->spinBox;
                        saidAt = number->errorLabel;
                        said = QStringLiteral("Type a number from 1 to 99999.");
                        own = [set] { return int(Archive::get<TagSet>(set)->userObjectId.number()); };
                        ASSERT_NE(saidAt, nullptr) << "the row has a place to say it";
                        return;
                    }
                    tagWidget = openFirstTag();
                    ASSERT_NE(tagWidget, nullptr);
                    const Archive::ObjectId tag = tagWidget->tagId;
                    if (road.box == Box::TagNumber) {
                        ASSERT_NE(tagWidget->numberComponent, nullptr);
                        box = tagWidget->numberComponent->spinBox;
                        saidAt = tagWidget->numberComponent->errorLabel;
                        said = QStringLiteral("Type a number from 1 to 99999.");
                        own = [tag] { return int(Archive::get<Tag>(tag)->userObjectId.number()); };
                    } else {
                        auto* season = qobject_cast<AnnualEventTagWidget*>(tagWidget);
                        ASSERT_NE(season, nullptr);
                        box = season->dayMonth->daySpinBox->spinBox();
                        saidAt = season->errorLabel;
                        said = QStringLiteral("Type a day from 1 to %1.").arg(box->maximum());
                        own = [tag] { return int(Archive::get<AnnualEventTag>(tag)->day); };
                    }
                };
                ASSERT_NO_FATAL_FAILURE(find());
                const int kept = own();
                const struct
                {
                    const char* typed;
                    Qt::Key confirm;
                } rows[] = {{"0", Qt::Key_Return}, {"", Qt::Key_Tab}, {road.past, Qt::Key_Return}, {road.past, Qt::Key_Tab}};
                for (const auto& row : rows) {
                    SCOPED_TRACE(std::string("'") + row.typed + "'");
                    ASSERT_NO_FATAL_FAILURE(typeOver(box, QString::fromLatin1(row.typed), row.confirm));
                    ASSERT_EQ(helper.currentPageId().value_or(-1), page) << "Commit did not take it";
                    EXPECT_FALSE(helper.finishButton()->isEnabled());
                    EXPECT_EQ(own(), kept);
                    EXPECT_EQ(box->text(), QString::number(kept));
                    EXPECT_TRUE(saidAt->isVisible());
                    EXPECT_EQ(saidAt->text(), said);
                    EXPECT_EQ(helper.currentPage()->invalidReason(), said);
                    if (row.confirm == Qt::Key_Tab && std::string_view(row.typed) == road.past)
                        helper_gui_driver::picture(QString::fromLatin1(road.picture));
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                    QTest::keyClick(box, Qt::Key_End);
                    QTest::keyClicks(box, QStringLiteral("1"));
                    EXPECT_FALSE(saidAt->isVisible()) << "typing again takes it back";
                    QTest::keyClick(box, Qt::Key_Backspace);
                    QTest::keyClick(box, Qt::Key_Tab);
                    deliverPosted();
                    EXPECT_TRUE(helper.finishButton()->isEnabled());
                }
                if (tagWidget) {
                    // Left refused (Cancel, nothing changed) and opened again.
                    ASSERT_NO_FATAL_FAILURE(typeOver(box, QString::fromLatin1(road.past), Qt::Key_Tab));
                    ASSERT_TRUE(saidAt->isVisible());
                    clickCentre(helper.cancelButton());
                    ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTagSet);
                    ASSERT_NO_FATAL_FAILURE(find());
                    EXPECT_FALSE(saidAt->isVisible()) << "the visit before is not said again";
                    EXPECT_TRUE(helper.finishButton()->isEnabled());
                }
                while (helper.isVisible() && helper.finishButton()->isEnabled())
                    clickCentre(helper.finishButton());
            });
        ASSERT_TRUE(drove);
    }
}

// A refusal belongs to what was typed on this visit: a rhythm tag left with its offset
// refused (Cancel, nothing changed) and opened again shows no refusal and lets Commit on.
TEST_F(TagSetTypedTimesGuiTest, AnOffsetRefusalEndsWithTheVisit)
{
    showSelectionHome();
    clickControlTab();
    auto* control = window().findChild<ControlContextWidget*>();
    ASSERT_NE(control, nullptr);
    const bool drove = driveModalHelper<ConfigureTagsHelper>(
        control->card(ControlContextWidget::TagsCard), [&](ConfigureTagsHelper& helper) {
            Archive::ObjectId set = Archive::INVALID_OBJECT;
            ASSERT_NO_FATAL_FAILURE(addTagSet(helper, TagSet::Type::TwentyFourHourRhythm, set));
            const auto openFirstTag = [&]() -> AstroOrActualTimeComponent* {
                auto* tagWidget = qobject_cast<AstroOrActualTagWidget*>(tag_set_typed_times_gui_test::openFirstTag(helper));
                return tagWidget ? tagWidget->timeComponent.get() : nullptr;
            };
            AstroOrActualTimeComponent* start = openFirstTag();
            ASSERT_NE(start, nullptr);
            ASSERT_NO_FATAL_FAILURE(typeOver(start->offsetEdit, QString(), Qt::Key_Tab));
            ASSERT_TRUE(start->isOffsetRefused());
            ASSERT_FALSE(helper.finishButton()->isEnabled());
            clickCentre(helper.cancelButton());
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTagSet);

            start = openFirstTag();
            ASSERT_NE(start, nullptr);
            EXPECT_FALSE(start->offsetRefusal->isVisible());
            EXPECT_TRUE(helper.finishButton()->isEnabled());
            helper.QDialog::reject();
        });
    EXPECT_TRUE(drove);
}


// The Edit and Delete buttons of the tag sets page and of a set's tag list were off without a
// word while nothing, or more than one, was selected, and Delete stayed off for a set whose
// tags it would leave fewer than two. Each now says why it is off in its tool tip, and its
// own tip is back as soon as it is on.
TEST_F(TagSetTypedTimesGuiTest, TheListsOffButtonsSayWhy)
{
    showSelectionHome();
    clickControlTab();
    auto* control = window().findChild<ControlContextWidget*>();
    ASSERT_NE(control, nullptr);
    const auto expectOff = [](QToolButton* button, const char* why) {
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled()) << why;
        EXPECT_TRUE(button->toolTip().contains(QString::fromLatin1(why))) << button->toolTip().toStdString();
    };
    const auto expectOn = [](QToolButton* button, const char* own) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled()) << own;
        EXPECT_TRUE(button->toolTip().contains(QString::fromLatin1(own))) << button->toolTip().toStdString();
    };
    const bool drove = driveModalHelper<ConfigureTagsHelper>(
        control->card(ControlContextWidget::TagsCard), [&](ConfigureTagsHelper& helper) {
            const auto closeLeftOpen = closedWhenLeft(helper);
            Archive::ObjectId set = Archive::INVALID_OBJECT;
            ASSERT_NO_FATAL_FAILURE(addTagSet(helper, TagSet::Type::Custom, set));
            auto* tags = qobject_cast<TagListTagsWidget*>(helper.tagSetPage()->currentTagsWidget);
            ASSERT_NE(tags, nullptr);
            ObjectViewWidget* list = tags->tagList;
            QAbstractItemView* view = list->view();
            ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 2) << "a new set's two tags";
            const auto row = [view](int at) {
                return view->visualRect(view->model()->index(at, 0, view->rootIndex())).center();
            };
            view->clearSelection();
            expectOff(buttonOf(list, ObjectViewWidget::EditAction), "Select a tag first.");
            expectOff(buttonOf(list, ObjectViewWidget::DeleteAction), "Select the tags to delete first.");
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row(0));
            expectOn(buttonOf(list, ObjectViewWidget::EditAction), "Modify the selected tag");
            expectOff(buttonOf(list, ObjectViewWidget::DeleteAction), "A tag set keeps two tags at least.");
            helper_gui_driver::picture(QStringLiteral("tag_list_delete_off"));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, row(1));
            expectOff(buttonOf(list, ObjectViewWidget::EditAction), "Select one tag to edit.");

            // A third tag: one of three may go.
            QToolButton* add = buttonOf(list, ObjectViewWidget::AddAction);
            ASSERT_NE(add, nullptr);
            clickCentre(add);
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTag);
            clickCentre(helper.finishButton());
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTagSet);
            ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 3);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row(2));
            expectOn(buttonOf(list, ObjectViewWidget::DeleteAction), "Remove the selected tag from the tag set");
            clickCentre(helper.finishButton());
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::TagSets);

            auto* sets = qobject_cast<TagSetsPage*>(helper.currentPage());
            ASSERT_NE(sets, nullptr);
            sets->listView()->view()->clearSelection();
            expectOff(buttonOf(sets->listView(), ObjectViewWidget::EditAction), "Select a tag set first.");
            expectOff(buttonOf(sets->listView(), ObjectViewWidget::DeleteAction), "Select the tag sets to delete first.");
            helper_gui_driver::picture(QStringLiteral("tag_sets_edit_off"));
            QAbstractItemView* setView = sets->listView()->view();
            QTest::mouseClick(setView->viewport(), Qt::LeftButton, {}, setView->visualRect(setView->model()->index(0, 0)).center());
            expectOn(buttonOf(sets->listView(), ObjectViewWidget::EditAction), "Modify the selected tag set");
            expectOn(buttonOf(sets->listView(), ObjectViewWidget::DeleteAction), "Remove the selected tag sets");
            clickCentre(helper.finishButton());
        });
    ASSERT_TRUE(drove);
}

// The time of the field typed whole, every section, then Tab on.
void typeTimeAndTab(QTimeEdit* field, const QTime& time)
{
    QString digits = time.toString(QStringLiteral("HHmm"));
    if (field->sectionCount() > 2)
        digits += QStringLiteral("00");
    date_time_edit_rows::typeFromHour(field, digits);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    date_time_edit_rows::settle();
}

// A new opening-times set added and a period added to it with the week's add button, as a
// user does: the period's page, closing on its opening day; the set's and period's ids.
void addAnOpenPeriod(ConfigureTagsHelper& helper, Archive::ObjectId& set, Archive::ObjectId& period)
{
    ASSERT_NO_FATAL_FAILURE(addTagSet(helper, TagSet::Type::OpeningTimes, set));
    auto* week = qobject_cast<OpeningTimesTagsWidget*>(helper.tagSetPage()->currentTagsWidget);
    ASSERT_NE(week, nullptr);
    clickCentre(week->toolBar->widgetForAction(week->addAction));
    ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureOpenPeriod);
    ConfigureOpenPeriodWidget& times = *helper.openPeriodPage()->periodWidget();
    ASSERT_TRUE(times.isSameDayMode());
    ASSERT_TRUE(times.currentEventInstance);
    period = Archive::ObjectId(times.currentEventInstance->eventId);
}

// An open period's opening and closing times, typed into from both sides in the running
// window, the period closing on its opening day: each time was taken at every key (an hour
// "1", then "13"), and a closing time before the opening was taken for a period of almost a
// week without a word. A time is taken when it is whole; one that closes the period before
// it opens is refused under the times, keeps Create off with the same words and changes
// nothing, and closing at midnight is the end of the day; the set keeps what was typed.
TEST_F(TagSetTypedTimesGuiTest, AnOpenPeriodsTimesTypedFromBothSidesAreTakenWholeOrRefused)
{
    showSelectionHome();
    clickControlTab();
    auto* control = window().findChild<ControlContextWidget*>();
    ASSERT_NE(control, nullptr);
    Archive::ObjectId set = Archive::INVALID_OBJECT;
    Archive::ObjectId period = Archive::INVALID_OBJECT;
    const bool drove = driveModalHelper<ConfigureTagsHelper>(
        control->card(ControlContextWidget::TagsCard), [&](ConfigureTagsHelper& helper) {
            const auto closeLeftOpen = closedWhenLeft(helper);
            ASSERT_NO_FATAL_FAILURE(addAnOpenPeriod(helper, set, period));
            ConfigureOpenPeriodWidget& times = *helper.openPeriodPage()->periodWidget();
            const auto stored = [&] {
                const auto tagSet = Archive::get<OpeningTimesTagSet>(set);
                const OpenPeriod* found = tagSet ? tagSet->findPeriod(uint32_t(period)) : nullptr;
                return found ? std::pair(found->startTime, found->endTime) : std::pair(QTime(), QTime());
            };
            const struct
            {
                const char* what;
                bool intoStart;
                QTime typed;
                // What the set holds once the time is taken; the refusal shown or not.
                QTime start, end;
                bool refused;
            } rows[] = {
                {"the opening, earlier", true, QTime(8, 0), QTime(8, 0), QTime(17, 0), false},
                {"the closing, earlier", false, QTime(12, 30), QTime(8, 0), QTime(12, 30), false},
                {"the opening, after the closing", true, QTime(13, 0), QTime(8, 0), QTime(12, 30), true},
                {"the opening, before it again", true, QTime(10, 0), QTime(10, 0), QTime(12, 30), false},
                {"the closing, before the opening", false, QTime(9, 30), QTime(10, 0), QTime(12, 30), true},
                {"the closing, at midnight", false, QTime(0, 0), QTime(10, 0), QTime(0, 0), false},
                {"the closing, in the evening", false, QTime(18, 0), QTime(10, 0), QTime(18, 0), false},
            };
            for (const auto& row : rows) {
                SCOPED_TRACE(row.what);
                ASSERT_NO_FATAL_FAILURE(typeTimeAndTab(row.intoStart ? times.startTime : times.endTime, row.typed));
                EXPECT_EQ(stored(), std::pair(row.start, row.end));
                EXPECT_EQ(times.refusal->isVisible(), row.refused);
                EXPECT_EQ(helper.finishButton()->isEnabled(), !row.refused);
                if (row.refused) {
                    EXPECT_EQ(helper.finishButton()->toolTip(), times.refusal->text());
                    EXPECT_GE(times.refusal->mapTo(&times, QPoint(0, 0)).y(),
                              times.endTime->mapTo(&times, QPoint(0, times.endTime->height())).y())
                        << "under the times";
                    helper_gui_driver::pictureInBothThemes(QStringLiteral("open_period_closes_before_it_opens"));
                }
            }
            clickCentre(helper.finishButton());
            EXPECT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTagSet);
            EXPECT_EQ(stored(), std::pair(QTime(10, 0), QTime(18, 0)));
            // The set's Commit, then the helper's Finish.
            for (int press = 0; press < 3 && helper.isVisible(); ++press)
                clickCentre(helper.finishButton());
            EXPECT_FALSE(helper.isVisible());
        });
    ASSERT_TRUE(drove);
    const auto tagSet = Archive::get<OpeningTimesTagSet>(set);
    ASSERT_TRUE(tagSet);
    const OpenPeriod* kept = tagSet->findPeriod(uint32_t(period));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->startTime, QTime(10, 0));
    EXPECT_EQ(kept->endTime, QTime(18, 0));
}


// A period closing on its opening day with a closing time refused for being before the
// opening: "Closes on same day" cleared, as the refusal says, showed Monday 09:00 to Tuesday
// 08:00 while the refusal stayed and Create stayed off, and typing 08:00 again changed
// nothing. The refusal is judged again as any field it speaks of changes: an opening typed
// earlier takes both times, the box cleared closes the period on the next day, and only a
// time that still closes before the opening keeps it.
TEST_F(TagSetTypedTimesGuiTest, AClosingTimeRefusalIsJudgedAgainAsEachFieldItSpeaksOfChanges)
{
    showSelectionHome();
    clickControlTab();
    auto* control = window().findChild<ControlContextWidget*>();
    ASSERT_NE(control, nullptr);
    Archive::ObjectId set = Archive::INVALID_OBJECT;
    Archive::ObjectId period = Archive::INVALID_OBJECT;
    const auto stored = [&] {
        const auto tagSet = Archive::get<OpeningTimesTagSet>(set);
        const OpenPeriod* found = tagSet ? tagSet->findPeriod(uint32_t(period)) : nullptr;
        return found ? OpenPeriod(found->startDay, found->startTime, found->endDay, found->endTime) : OpenPeriod();
    };
    const auto expectStored = [&](int startDay, QTime start, int endDay, QTime end) {
        const OpenPeriod held = stored();
        EXPECT_EQ(held.startDay, startDay);
        EXPECT_EQ(held.startTime, start);
        EXPECT_EQ(held.endDay, endDay);
        EXPECT_EQ(held.endTime, end);
    };
    const bool drove = driveModalHelper<ConfigureTagsHelper>(
        control->card(ControlContextWidget::TagsCard), [&](ConfigureTagsHelper& helper) {
            const auto closeLeftOpen = closedWhenLeft(helper);
            ASSERT_NO_FATAL_FAILURE(addAnOpenPeriod(helper, set, period));
            ConfigureOpenPeriodWidget& times = *helper.openPeriodPage()->periodWidget();
            const auto expectRefused = [&](bool refused) {
                EXPECT_EQ(times.refusal->isVisible(), refused);
                EXPECT_EQ(helper.finishButton()->isEnabled(), !refused);
                if (refused) {
                    EXPECT_EQ(helper.finishButton()->toolTip(), times.refusal->text());
                }
            };
            constexpr int MONDAY = 1;
            constexpr int TUESDAY = 2;

            // The closing typed before the opening, then the opening typed before that.
            ASSERT_NO_FATAL_FAILURE(typeTimeAndTab(times.endTime, QTime(8, 0)));
            expectRefused(true);
            expectStored(MONDAY, QTime(9, 0), MONDAY, QTime(17, 0));
            ASSERT_NO_FATAL_FAILURE(typeTimeAndTab(times.startTime, QTime(7, 0)));
            expectRefused(false);
            expectStored(MONDAY, QTime(7, 0), MONDAY, QTime(8, 0));
            EXPECT_EQ(times.endTime->time(), QTime(8, 0)) << "the closing typed stays";

            // The opening typed after the closing, then the closing typed later than it.
            ASSERT_NO_FATAL_FAILURE(typeTimeAndTab(times.startTime, QTime(9, 0)));
            expectRefused(true);
            expectStored(MONDAY, QTime(7, 0), MONDAY, QTime(8, 0));
            ASSERT_NO_FATAL_FAILURE(typeTimeAndTab(times.endTime, QTime(12, 0)));
            expectRefused(false);
            expectStored(MONDAY, QTime(9, 0), MONDAY, QTime(12, 0));

            // The closing before the opening once more, typed twice, and the box cleared.
            ASSERT_NO_FATAL_FAILURE(typeTimeAndTab(times.endTime, QTime(8, 0)));
            expectRefused(true);
            ASSERT_NO_FATAL_FAILURE(typeTimeAndTab(times.endTime, QTime(8, 0)));
            expectRefused(true);
            expectStored(MONDAY, QTime(9, 0), MONDAY, QTime(12, 0));
            helper_gui_driver::pictureInBothThemes(QStringLiteral("open_period_refused_before_clearing"));
            ASSERT_TRUE(times.sameDay->isVisible());
            QStyleOptionButton option;
            option.initFrom(times.sameDay);
            const QRect box = times.sameDay->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, times.sameDay);
            QTest::mouseClick(times.sameDay, Qt::LeftButton, {}, box.center());
            date_time_edit_rows::settle();
            EXPECT_FALSE(times.isSameDayMode());
            expectRefused(false);
            EXPECT_EQ(times.startDay->day(), MONDAY);
            EXPECT_EQ(times.startTime->time(), QTime(9, 0));
            EXPECT_TRUE(times.endDay->isVisible());
            EXPECT_EQ(times.endDay->day(), TUESDAY) << "the next day, as the refusal offered";
            EXPECT_EQ(times.endTime->time(), QTime(8, 0));
            expectStored(MONDAY, QTime(9, 0), TUESDAY, QTime(8, 0));
            helper_gui_driver::pictureInBothThemes(QStringLiteral("open_period_closes_next_day"));
            helper_gui_driver::onSmallScreen(
                [] { helper_gui_driver::picture(QStringLiteral("open_period_closes_next_day_small")); });

            clickCentre(helper.finishButton());
            EXPECT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTagSet) << "Create took it";
            for (int press = 0; press < 3 && helper.isVisible(); ++press)
                clickCentre(helper.finishButton());
            EXPECT_FALSE(helper.isVisible());
        });
    ASSERT_TRUE(drove);
    expectStored(1, QTime(9, 0), 2, QTime(8, 0));
}

} // namespace
} // namespace tag_set_typed_times_gui_test
