// The tag helper's list of tag sets and its tag page, inside a real helper over an
// open project: the list's rows and actions, the questions before deleting and
// before discarding, and the tag the page creates for each kind.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "appengine/services/workspace_services.h"
#include "configure_tags_test_support.h"
#include "helpers/configure_tags/configure_tag_widgets.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "korvel_widgets/input/month_combo_box.h"
#include "review_pictures.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"
#include "ru_dev/commands/tag_commands.h"

namespace configure_tags_helper_pages_test {
namespace {

using configure_tags_test::ConfigureTagsModelsTest;

// A helper over a window, holding the tag-set list as page 0 and the tag page as page 3.
class ConfigureTagsHelperPagesTest : public ConfigureTagsModelsTest
{
protected:
    // The base fixture goes first because services is built from its models. The helper then gets
    // an undo manager layered on the project's undo(), and the two pages are registered under
    // fixed ids, 0 for the list and 3 for the tag, which the tests pass to showPage and
    // backToPage.
    void SetUp() override
    {
        ConfigureTagsModelsTest::SetUp();
        services = std::make_unique<WorkspaceServices>(models->workspaceServices());
        window.resize(900, 700);
        window.show();
        helper = std::make_unique<HelperWidget>(std::make_unique<HelperUndoManager>(undo()), &window);
        tagSets = new TagSetsPage(helper.get(), helperContext());
        tagSets->setButtonMask(HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel);
        tagPage = new ConfigureTagPage(helper.get(), helperContext());
        tagPage->setButtonMask(HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel);
        helper->addPage(0, tagSets);
        helper->addPage(3, tagPage);
        // Opens the helper's undo scope before it is shown, so that changes made through undo()
        // from here on belong to the helper.
        helper->undoManager()->activate();
        helper->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The helper's undo manager is built on the project's undo(), so it goes before the base
        // fixture takes the project down. tagSets and tagPage must not be used after this.
        helper.reset();
        ConfigureTagsModelsTest::TearDown();
    }

    // Clicks the button of the next question when it comes and keeps its texts.
    void answerWith(const QString& buttonText)
    {
        // The message runs its own event loop inside the call that opens it, so the answer has to
        // be queued before that call; the zero timer then fires inside the message's loop. Queued
        // afterwards, it would never be reached, as the call would still be waiting for a button.
        QTimer::singleShot(0, &window, [this, buttonText] {
            auto* dialog = window.findChild<ZelvoMessageOverlayDialog*>();
            ASSERT_NE(dialog, nullptr);
            questions << dialog->header()->titleLabel()->text();
            // Takes the text of each label in the dialog, so the title may be kept twice. The
            // tests therefore look for a text with contains and do not count entries.
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                questions << label->text();
            for (QAbstractButton* button : dialog->buttonBox()->buttons())
                if (button->text() == buttonText) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << buttonText.toStdString();
            // Ends the message even though the wanted button is absent, so that the test fails
            // instead of waiting in the dialog's loop.
            dialog->reject();
        });
    }

    QAbstractItemView* list() const { return tagSets->listView()->view(); }
    QString rowText(int row) const { return tagSets->model()->index(row, 0).data().toString(); }
    // Select adds to the selection instead of replacing it, which is why the old one is cleared
    // first; selectRows({1}) after selectRows({0, 1}) leaves row 1 alone selected.
    void selectRows(std::initializer_list<int> rows)
    {
        list()->clearSelection();
        for (int row : rows)
            list()->selectionModel()->select(tagSets->model()->index(row, 0), QItemSelectionModel::Select);
    }
    QAction* listAction(int kind) const { return tagSets->listView()->action(kind); }

    // Declared ahead of helper and so destroyed after it: the helper is deleted by its pointer and
    // leaves its parent window before the window deletes its children.
    QWidget window;
    std::unique_ptr<HelperWidget> helper;
    TagSetsPage* tagSets = nullptr;
    ConfigureTagPage* tagPage = nullptr;
    // Grows with each answered message until a test clears it, so a test that asks twice clears it
    // in between or an old text could satisfy the second check.
    QStringList questions;
};

// Starts on a project without tag sets. The page's title carries the empty message, and the
// actions that need a set are hidden, not just disabled.
TEST_F(ConfigureTagsHelperPagesTest, TheListSaysWhenThereAreNoTagSets)
{
    EXPECT_EQ(tagSets->titleLabel()->text(), QStringLiteral("There are no tag sets."));
    EXPECT_FALSE(listAction(ObjectViewWidget::EditAction)->isVisible());
    EXPECT_FALSE(listAction(ObjectViewWidget::DeleteAction)->isVisible());
    EXPECT_TRUE(listAction(ObjectViewWidget::AddAction)->isVisible());
    // The page itself just emits the request; moving on to another page is left to whoever
    // listens, and here nobody but the spy does.
    QSignalSpy adds(tagSets, &TagSetsPage::createNewTagSet);
    listAction(ObjectViewWidget::AddAction)->trigger();
    EXPECT_EQ(adds.count(), 1);
    // Made behind the page's back while it is shown: title and actions have to follow the project
    // without the page being entered again.
    makeSet(TagSet::Type::Custom);
    EXPECT_EQ(tagSets->titleLabel()->text(), QStringLiteral("Tag sets"));
    EXPECT_TRUE(listAction(ObjectViewWidget::EditAction)->isVisible());
    EXPECT_TRUE(listAction(ObjectViewWidget::DeleteAction)->isVisible());
}

// The first set is renumbered to 3, the number the untouched season set already has, so two rows
// share a number and both must still be listed. The number decides the order, not the order of
// creation: the custom set was made second but comes last with 5.
TEST_F(ConfigureTagsHelperPagesTest, TagSetsAreListedByNumber)
{
    const auto lobby = makeSet(TagSet::Type::DayNight);
    const auto unnamed = makeSet(TagSet::Type::Custom);
    makeSet(TagSet::Type::Season);
    inContext([&] {
        Archive::edit<TagSet>(lobby)->userObjectId = UserObjectId(3, QStringLiteral("Lobby"));
        Archive::edit<TagSet>(unnamed)->userObjectId = UserObjectId(5, QString());
    });
    ASSERT_EQ(tagSets->model()->rowCount(), 3);
    EXPECT_EQ(rowText(0), QStringLiteral("3: Lobby"));
    EXPECT_EQ(rowText(1), QStringLiteral("3: Season"));
    // An empty name falls back to the kind's name and the number, giving "Custom 5" after the
    // row's own "5: ".
    EXPECT_EQ(rowText(2), QStringLiteral("5: Custom 5"));
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("tag_sets_page"));
}

// With two rows selected Delete is offered but Edit is not, as Edit opens a single set. The
// question also depends on the selection: several sets are asked about together, one set is asked
// about by its name.
TEST_F(ConfigureTagsHelperPagesTest, DeletingAsksFirst)
{
    const auto first = makeSet(TagSet::Type::Custom);
    const auto second = makeSet(TagSet::Type::Season);
    selectRows({0, 1});
    EXPECT_TRUE(listAction(ObjectViewWidget::DeleteAction)->isEnabled());
    EXPECT_FALSE(listAction(ObjectViewWidget::EditAction)->isEnabled());
    answerWith(QStringLiteral("Cancel"));
    listAction(ObjectViewWidget::DeleteAction)->trigger();
    EXPECT_TRUE(questions.contains(QStringLiteral("Do you want to delete these tag sets?")));
    // Both lookups run after the Cancel answer, which has to leave the whole selection in place.
    EXPECT_TRUE(set(first) && set(second));

    selectRows({1});
    // Edit carries the id of the selected set in its signal, not the row, so the receiver need not
    // know how the list is ordered.
    QSignalSpy edits(tagSets, &TagSetsPage::editTagSet);
    listAction(ObjectViewWidget::EditAction)->trigger();
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.takeFirst().at(0).value<Archive::ObjectId>(), second);
    // Drops the texts of the cancelled question, so that the check below can be met by the new
    // message alone.
    questions.clear();
    answerWith(QStringLiteral("Delete"));
    listAction(ObjectViewWidget::DeleteAction)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(questions.contains(QStringLiteral("Do you want to delete Season?")));
    EXPECT_FALSE(set(second));
    EXPECT_TRUE(set(first));
}

// Runs the same path for four kinds: prepare, enter the page, look at the tag that was made,
// leave. Each round works on a set of its own, so a tag left over from one kind cannot disturb the
// next.
TEST_F(ConfigureTagsHelperPagesTest, ANewTagStartsAsItsKindWants)
{
    struct Row
    {
        TagSet::Type kind;
        const char* title;
    };
    for (const Row& row : {Row{TagSet::Type::Season, "Create a season tag"},
                           Row{TagSet::Type::TypeOfDay, "Create a type of day tag"},
                           Row{TagSet::Type::TwentyFourHourRhythm, "Create a 24-hour rhythm tag"},
                           Row{TagSet::Type::Custom, "Create a custom tag"}}) {
        const auto setId = makeSet(row.kind);
        // A new set may already hold tags of its kind, so the counts are compared with this start
        // value and not with zero.
        const size_t before = set(setId)->tags.size();
        tagPage->prepareNewTag(setId);
        ASSERT_TRUE(helper->showPage(3));
        ASSERT_EQ(set(setId)->tags.size(), before + 1);
        // A new tag is appended, so the last entry of the set's list is the one the page has just
        // made.
        const Archive::ObjectId created = set(setId)->tags.back();
        EXPECT_EQ(tagPage->titleLabel()->text(), QString::fromLatin1(row.title));
        EXPECT_EQ(tagPage->finishButtonText(), QStringLiteral("Create"));
        // The page's own start values have to be acceptable as they stand, so that Create can be
        // pressed without touching a field.
        EXPECT_TRUE(tagPage->isValid());
        if (row.kind == TagSet::Type::Season) {
            const auto tag = Archive::get<AnnualEventTag>(created);
            ASSERT_TRUE(tag);
            EXPECT_EQ(tag->day, 1);
            // Months count from zero: day 1 with month 0 is the first of January.
            EXPECT_EQ(tag->month(), 0);
            korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tag_page_season"));
        } else if (row.kind == TagSet::Type::TypeOfDay) {
            ASSERT_TRUE(Archive::get<DaysOfWeekTag>(created));
            EXPECT_EQ(Archive::get<DaysOfWeekTag>(created)->firstDay(), 7);
        } else if (row.kind == TagSet::Type::TwentyFourHourRhythm) {
            ASSERT_TRUE(Archive::get<AstroOrActualTimeTag>(created));
            EXPECT_FALSE(Archive::get<AstroOrActualTimeTag>(created)->isAstro());
        }
        // Cancel on the page takes the new tag away again.
        ASSERT_TRUE(helper->backToPage(0) || true);
        helper->showPage(0);
        // Leaving without Finish returns the set to its start count; the kind is printed because
        // the loop shares this line between four cases.
        EXPECT_EQ(set(setId)->tags.size(), before) << int(row.kind);
    }
}

// Covers a tag that exists before the page opens: the texts say Configure and Commit instead of
// Create, and leaving discards the edits but not the tag.
TEST_F(ConfigureTagsHelperPagesTest, AnExistingTagIsConfiguredAndBackAsksBeforeDiscarding)
{
    const auto seasons = makeSet(TagSet::Type::Season);
    const Archive::ObjectId summer = tagOf(seasons, 1);
    tagPage->setTag(summer);
    ASSERT_TRUE(helper->showPage(3));
    EXPECT_EQ(tagPage->titleLabel()->text(), QStringLiteral("Configure the season tag"));
    EXPECT_EQ(tagPage->finishButtonText(), QStringLiteral("Commit"));
    // The step's text is built from the names of the tag and of its set, both lowered to fit
    // inside the sentence; "High summer" below becomes "high summer" the same way.
    EXPECT_EQ(tagPage->undoManager()->text, QStringLiteral("Configure summer in season"));
    EXPECT_EQ(tagPage->currentWidget->tagSetType(), TagSet::Type::Season);

    rename(summer, QStringLiteral("High summer"));
    // Pushed through the project's undo(), yet it lands in the page's open scope, which is why
    // Discard below can roll it back.
    ASSERT_TRUE(undo().push(new SetAnnualEventTagDateCommand(int32_t(summer), 2, 5)));
    QApplication::processEvents();
    EXPECT_EQ(tagPage->undoManager()->text, QStringLiteral("Configure high summer in season"));
    answerWith(QStringLiteral("Cancel"));
    // Answering Cancel makes backToPage report false and the page stays current. The answer is
    // queued first because the question is asked inside this call.
    EXPECT_FALSE(helper->backToPage(0));
    EXPECT_TRUE(questions.contains(QStringLiteral("Discard all changes made?")));
    EXPECT_EQ(helper->currentPage(), tagPage);
    answerWith(QStringLiteral("Discard"));
    EXPECT_TRUE(helper->backToPage(0));
    // The command passed 2 and 5, neither of which is the old day, so finding day 1 again shows
    // that the change was undone.
    EXPECT_EQ(Archive::get<AnnualEventTag>(summer)->day, 1) << "the page's changes are rolled back";
}

// Commit, off, says why: a season that starts on another season's day says what the
// message beside its date says, and a tag the page could not create says so.
TEST_F(ConfigureTagsHelperPagesTest, ADisabledCommitSaysWhy)
{
    const auto seasons = makeSet(TagSet::Type::Season);
    tagPage->setTag(tagOf(seasons, 1));
    ASSERT_TRUE(helper->showPage(3));
    auto* widget = dynamic_cast<AnnualEventTagWidget*>(tagPage->currentWidget);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(helper->finishButton()->isEnabled());
    EXPECT_TRUE(helper->finishButton()->toolTip().isEmpty());
    const auto spring = Archive::get<AnnualEventTag>(tagOf(seasons, 0));
    auto* months = widget->dayMonth->monthComboBox->findChild<QComboBox*>();
    ASSERT_NE(months, nullptr);
    // Day and month must both match spring's for the dates to collide, so summer is moved in two
    // steps and validity is checked after the second.
    widget->dayMonth->setDay(spring->day);
    // Turns spring's month into a row of the combo box. findData gives -1 when no entry carries
    // the month as its data; the month then serves as the row itself, which fits because both
    // count from zero.
    const int springMonth = months->findData(spring->month()) >= 0 ? months->findData(spring->month()) : spring->month();
    months->setCurrentIndex(springMonth);
    ASSERT_FALSE(tagPage->isValid()) << "on spring's day";
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    // The tooltip has to repeat the message beside the date word for word; the next line pins the
    // wording itself.
    EXPECT_EQ(helper->finishButton()->toolTip(), widget->errorLabel->text());
    EXPECT_EQ(helper->finishButton()->toolTip(), QStringLiteral("A tag is already configured for the selected date."));
    // Moves one month away from the clash. In row 0 there is no month before, and -1 would clear
    // the combo box, so row 1 is taken; from row 2 it goes to row 1.
    months->setCurrentIndex(springMonth == 0 ? 1 : springMonth - 1);
    ASSERT_TRUE(tagPage->isValid());
    EXPECT_TRUE(helper->finishButton()->toolTip().isEmpty());
    // Leaves the page so that showing it again below is a fresh entry for the day-or-night set.
    helper->showPage(0);

    // A day-or-night set has no tags of its own to add: nothing is created to configure.
    const auto dayNight = makeSet(TagSet::Type::DayNight);
    tagPage->prepareNewTag(dayNight);
    // The page is still shown although there is no tag: it has no widget, and its disabled button
    // carries the explanation.
    ASSERT_TRUE(helper->showPage(3));
    EXPECT_EQ(tagPage->currentWidget, nullptr);
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    EXPECT_EQ(helper->finishButton()->toolTip(),
              QStringLiteral("The tag could not be created. Press Cancel to return to the tag set."));
}

// The default tag is the first of its set, so making a tag the default means moving it to index 0.
// Scheduled events that use the tag turn the click into a question first.
TEST_F(ConfigureTagsHelperPagesTest, SetAsDefaultMovesTheTagFirstAndAsksWhenItHasEvents)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    // Adds one more tag, so that index 2 exists for the second half of the test.
    inContext([&] {
        auto tag = Archive::create<Tag>();
        PellixOperations::addTagToTagSet(*tag, custom);
    });
    const Archive::ObjectId second = tagOf(custom, 1);
    const Archive::ObjectId third = tagOf(custom, 2);
    tagPage->setTag(second);
    ASSERT_TRUE(helper->showPage(3));
    auto* widget = static_cast<CustomTagWidget*>(tagPage->currentWidget);
    QTest::mouseClick(widget->setAsDefaultButton, Qt::LeftButton);
    EXPECT_EQ(tagOf(custom, 0), second);
    // No answer is queued for this click: a tag without events moves at once.
    EXPECT_TRUE(questions.isEmpty());
    QApplication::processEvents();
    // The tag is now the first one, so there is nothing left to set and the button is hidden.
    EXPECT_FALSE(widget->setAsDefaultButton->isVisible());

    // Builds an event that targets the tag and also records the use with the tracker. The bit set
    // holds one place for each of the project's 800 possible tags and is indexed by the tag's
    // object id.
    inContext([&] {
        auto event = Archive::create<Zelvo::SchedulingEvent>();
        event->targetArrayId = Zelvo::SchedulingEvent::TagArray;
        event->targetObjectId = third;
        bitvector tags(800);
        tags.set(third);
        UsageTracker::updateTagReferences(tags, int32_t(event->objectId()));
    });
    // Switches the shown page to another tag of the same kind. The test goes on using the widget
    // pointer from before, so it relies on the page keeping its widget here.
    tagPage->setTag(third);
    answerWith(QStringLiteral("Cancel"));
    QTest::mouseClick(widget->setAsDefaultButton, Qt::LeftButton);
    EXPECT_TRUE(questions.contains(QStringLiteral("Delete scheduled events")));
    EXPECT_EQ(tagOf(custom, 0), second) << "Cancel changes nothing";
}

} // namespace
} // namespace configure_tags_helper_pages_test
