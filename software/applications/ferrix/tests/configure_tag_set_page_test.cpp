// The tag-set page inside a real helper with the kind widgets the tag helper registers:
// which views it shows for each kind, the set's name, number and colour, the checks before
// it is finished, and the values the properties widgets show.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTimeEdit>

#include "appengine/services/workspace_services.h"
#include "configure_tags_test_support.h"
#include "helpers/configure_tags/astro_or_actual_time_component.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/form_components.h"
#include "helpers/configure_tags/tag_list_widget.h"
#include "helpers/configure_tags/tag_set_kind_widgets.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "review_pictures.h"
#include "ru_dev/commands/tag_commands.h"
#include "tags/tag_set_kinds.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace configure_tag_set_page_test {
namespace {

using configure_tags_test::ConfigureTagsModelsTest;
using P = TagSetPropertiesWidget;

// Puts the page into a shown HelperWidget together with its kind widgets, so navigation, the
// Finish button, focus and visibility behave as in use. Tests call open() to enter the page with a
// set, and page->setTagSet() to change the set while it is showing.
class ConfigureTagSetPageTest : public ConfigureTagsModelsTest
{
protected:
    void SetUp() override
    {
        ConfigureTagsModelsTest::SetUp();
        services = std::make_unique<WorkspaceServices>(models->workspaceServices());
        window.resize(900, 700);
        window.show();
        // The helper has the window as parent and is also held by a unique_ptr. Deleting it
        // through the pointer takes it out of the window's children, so it is destroyed once.
        helper = std::make_unique<HelperWidget>(std::make_unique<HelperUndoManager>(undo()), &window);
        const HelperContext<WorkspaceServices> context = helperContext();
        page = new ConfigureTagSetPage(helper.get(), context);
        page->setButtonMask(HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel);
        ConfigureTagsModelsTest* self = this;
        (void)self;
        // Six kinds get a tags view. Emergency, occupancy and opening times are left out here and
        // appear only in the next list, so the page has a single view to offer for them.
        for (ConfigureTagSetWidget* widget : std::initializer_list<ConfigureTagSetWidget*>{
                 new CustomTagsWidget(context), new DayOrNightTagsWidget(context),
                 new TwentyFourHourRhythmTagsWidget(context), new TypeOfDayTagsWidget(context),
                 new SeasonTagsWidget(context), new RotaryDialTagsWidget(context)})
            page->addTagsWidget(widget);
        // All nine kinds get a properties view, so currentPropertiesWidget is set for each kind
        // the tests open.
        for (ConfigureTagSetWidget* widget : std::initializer_list<ConfigureTagSetWidget*>{
                 new CustomTagsPropertiesWidget(context), new DayOrNightTagsPropertiesWidget(context),
                 new EmergencyTagsPropertiesWidget(context), new OccupancyTagsPropertiesWidget(context),
                 new OpeningTimesTagsPropertiesWidget(context), new RotaryDialTagsPropertiesWidget(context),
                 new SeasonTagsPropertiesWidget(context), new TwentyFourHourRhythmTagsPropertiesWidget(context),
                 new TypeOfDayTagsPropertiesWidget(context)})
            page->addPropertiesWidget(widget);
        // A plain page besides the tested one, so that open() has somewhere to navigate from.
        helper->addPage(0, new HelperPage(helper.get()));
        helper->addPage(2, page);
        helper->undoManager()->activate();
        helper->show();
        // Lets the show and layout events run before a test asks about visibility or clicks at a
        // position.
        QApplication::processEvents();
    }

    // The helper goes first, because its undo manager and its pages work on the project that the
    // base class tears down. The page pointer is dangling from here on.
    void TearDown() override
    {
        helper.reset();
        ConfigureTagsModelsTest::TearDown();
    }

    // The set is given to the page before the helper shows it, so the page is entered with its
    // content in place. If the page is already current, only the set changes.
    void open(Archive::ObjectId tagSetId)
    {
        page->setTagSet(tagSetId);
        if (helper->currentPage() != page) {
            // A fatal assertion leaves this function only; the calling test continues.
            ASSERT_TRUE(helper->showPage(2));
        }
        QApplication::processEvents();
    }

    // Queues the answer to a message that is about to open, so it must be called before the step
    // that opens it. The message blocks that step in an event loop of its own, and the zero timer
    // fires inside that loop.
    void answerWith(const QString& buttonText)
    {
        QTimer::singleShot(0, &window, [this, buttonText] {
            auto* dialog = window.findChild<ZelvoMessageOverlayDialog*>();
            ASSERT_NE(dialog, nullptr);
            // The texts are copied before the click, since the dialog may be gone afterwards.
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                messages << label->text();
            for (QAbstractButton* button : dialog->buttonBox()->buttons())
                if (button->text() == buttonText) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            // Without a button of that text the dialog is still closed; otherwise it would stay
            // open and the test would hang.
            dialog->reject();
        });
    }

    template <class W>
    W* propertiesAs() const
    {
        return dynamic_cast<W*>(page->currentPropertiesWidget);
    }
    // Reads a component whether or not it is visible. The casts are unchecked and the component is
    // used directly, so the current properties widget must exist and have the property asked for.
    QVariant shown(P::Property property) const
    {
        return static_cast<P*>(page->currentPropertiesWidget)->component(property)->value();
    }
    // A property the widget lacks counts as not visible. Visibility is asked relative to the
    // properties widget, so the answer holds even while the stack shows the tags view.
    bool visible(P::Property property) const
    {
        FormComponent* component = static_cast<P*>(page->currentPropertiesWidget)->component(property);
        return component && component->editor->isVisibleTo(page->currentPropertiesWidget);
    }

    QWidget window;
    std::unique_ptr<HelperWidget> helper;
    ConfigureTagSetPage* page = nullptr;
    // The label texts answerWith() found in the message, kept for the test to check.
    QStringList messages;
};

TEST_F(ConfigureTagSetPageTest, EachKindShowsItsViewsAndTheSwitchOnlyWithBoth)
{
    // Segment 0 is the tags view and segment 1 the properties view, the same numbers in the switch
    // and in the page stack.
    struct Row
    {
        TagSet::Type kind;
        bool switchVisible;
        int segment;
        bool tags;
    };
    // The kinds with one view come first, so the page has to return from segment 1 to segment 0
    // when a kind with both views follows.
    for (const Row& row : {Row{TagSet::Type::Emergency, false, 1, false}, Row{TagSet::Type::Occupancy, false, 1, false},
                           Row{TagSet::Type::Custom, true, 0, true}, Row{TagSet::Type::DayNight, true, 0, true}}) {
        open(makeSet(row.kind));
        EXPECT_EQ(page->viewSwitch()->isVisibleTo(page), row.switchVisible) << int(row.kind);
        EXPECT_EQ(page->viewSwitch()->currentIndex(), row.segment) << int(row.kind);
        EXPECT_EQ(page->pageStack()->currentIndex(), row.segment) << int(row.kind);
        EXPECT_EQ(page->currentTagsWidget != nullptr, row.tags) << int(row.kind);
        ASSERT_NE(page->currentPropertiesWidget, nullptr);
        EXPECT_EQ(page->currentPropertiesWidget->tagSetKind(), uint8_t(row.kind));
    }
    EXPECT_EQ(page->finishButtonText(), QStringLiteral("Commit"));
    // Three quarters across falls into the second of the two segments: at a width of 200 the click
    // lands at 150. The last set opened has both views, so the switch is visible here.
    QTest::mouseClick(page->viewSwitch(), Qt::LeftButton, {},
                      QPoint(page->viewSwitch()->width() * 3 / 4, page->viewSwitch()->height() / 2));
    EXPECT_EQ(page->pageStack()->currentIndex(), 1);
}

TEST_F(ConfigureTagSetPageTest, TheNameFieldShowsTheOwnNameOrTheDefaultAsPlaceholder)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    const auto season = makeSet(TagSet::Type::Season);
    // A number without a name: the field stays empty and the placeholder is built from kind and
    // number, "Custom 3".
    inContext([&] { Archive::edit<TagSet>(custom)->userObjectId.setNumber(3); });
    open(custom);
    EXPECT_EQ(page->nameComponent()->lineEdit->text(), QString());
    EXPECT_EQ(page->nameComponent()->lineEdit->placeholderText(), QStringLiteral("Custom 3"));
    EXPECT_EQ(page->numberComponent()->value().toUInt(), 3u);
    page->setTagSet(season);
    EXPECT_EQ(page->nameComponent()->lineEdit->placeholderText(), QStringLiteral("Season"));
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Configure the season tag set"));
    // Changed in the archive behind the page's back; the page must pick it up without another
    // setTagSet().
    inContext([&] { Archive::edit<TagSet>(season)->userObjectId.setName(QStringLiteral("Garden SEASONS")); });
    EXPECT_EQ(page->nameComponent()->lineEdit->text(), QStringLiteral("Garden SEASONS"));
    // The undo text takes the set's name in lower case, so "Garden SEASONS" becomes "garden
    // seasons".
    EXPECT_EQ(page->undoManager()->text, QStringLiteral("Configure garden seasons"));
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tag_set_page_season"));
}

TEST_F(ConfigureTagSetPageTest, ASecondWidgetOfAKindReplacesTheFirst)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    open(custom);
    // A QPointer turns null when its widget is deleted, so the old widget can be checked without
    // touching freed memory.
    QPointer<ConfigureTagSetWidget> first = page->currentPropertiesWidget;
    auto* second = new CustomTagsPropertiesWidget(helperContext());
    page->addPropertiesWidget(second);
    // The page switches to the new widget at once, although the kind is showing. The old one still
    // exists at this point, so the two addresses cannot coincide.
    EXPECT_NE(page->currentPropertiesWidget, first.data());
    // The old widget is removed by deleteLater(), and no event loop runs here to carry that out,
    // so the deferred deletions are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    page->setTagSet(custom);
    EXPECT_EQ(page->currentPropertiesWidget, second);
}

TEST_F(ConfigureTagSetPageTest, ATypeOfDaySetWithUnassignedDaysCannotBeFinished)
{
    const auto typeOfDay = makeSet(TagSet::Type::TypeOfDay);
    const Archive::ObjectId weekend = tagOf(typeOfDay, 0);
    // Days count from 0 for Sunday to 6 for Saturday. Both are taken from the first tag, which
    // leaves them without one.
    ASSERT_TRUE(undo().push(new SetDayInDayOfWeekTagCommand(0, int32_t(weekend), false)));
    ASSERT_TRUE(undo().push(new SetDayInDayOfWeekTagCommand(6, int32_t(weekend), false)));
    open(typeOfDay);
    // Has to be queued before pageLeft(), which does not return until the message is answered.
    answerWith(QStringLiteral("Ok"));
    EXPECT_FALSE(page->pageLeft(HelperLeaveReason::Finish));
    EXPECT_TRUE(messages.contains(QStringLiteral("All days must have an assigned tag.")));
    EXPECT_TRUE(messages.contains(QStringLiteral("The following day(s) are unassigned: Sunday, Saturday.")))
        << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(undo().push(new SetDayInDayOfWeekTagCommand(0, int32_t(weekend), true)));
    // Saturday goes to the other tag this time: the check asks whether a day has a tag, not which
    // one.
    ASSERT_TRUE(undo().push(new SetDayInDayOfWeekTagCommand(6, int32_t(tagOf(typeOfDay, 1)), true)));
    page->setTagSet(typeOfDay);
    EXPECT_TRUE(page->currentTagsWidget->canCommit()) << "every day, one of them twice";
}

TEST_F(ConfigureTagSetPageTest, DayBeforeNightIsCheckedFromTheFirstCommitOn)
{
    const auto dayNight = makeSet(TagSet::Type::DayNight);
    open(dayNight);
    auto* widget = dynamic_cast<DayOrNightTagsWidget*>(page->currentTagsWidget);
    ASSERT_NE(widget, nullptr);
    // Night at a fixed 05:00, before sunrise.
    widget->nightComponent->eventSelector->setCurrentIndex(0);
    // Brings the component in line with the event just selected, before a fixed time is typed into
    // its time field.
    widget->nightComponent->refresh();
    widget->nightComponent->timeEdit->setTime(QTime(5, 0));
    EXPECT_TRUE(page->isValid()) << "not checked before the first commit";
    EXPECT_FALSE(widget->dayComponent->errorLabel->isVisible());
    EXPECT_TRUE(page->invalidReason().isEmpty());

    // The first attempt to finish switches the check on and is refused. No answer is queued,
    // because this problem is shown in the page's own label and not in a blocking message.
    EXPECT_FALSE(page->pageLeft(HelperLeaveReason::Finish));
    EXPECT_FALSE(page->isValid());
    EXPECT_TRUE(widget->dayComponent->errorLabel->isVisible());
    EXPECT_EQ(widget->dayComponent->errorLabel->text(), QStringLiteral("Night-time start must be later than Daytime start"));
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    EXPECT_EQ(helper->finishButton()->toolTip(), widget->dayComponent->errorLabel->text())
        << "the disabled Commit says what the message says";
    // A refused finish moves the focus to the day field; the focus may sit on the editor itself or
    // on a child of it.
    EXPECT_TRUE(widget->dayComponent->editor->isAncestorOf(QApplication::focusWidget()) ||
                widget->dayComponent->editor == QApplication::focusWidget());
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tag_set_page_day_night"));

    // With the check switched on, each change is judged immediately: 22:00 lies after the daytime
    // start, so the error and the disabled button go without a second attempt to finish.
    widget->nightComponent->timeEdit->setTime(QTime(22, 0));
    EXPECT_TRUE(page->isValid()) << "corrected at once";
    EXPECT_FALSE(widget->dayComponent->errorLabel->isVisible());
    EXPECT_TRUE(helper->finishButton()->isEnabled());
    EXPECT_TRUE(helper->finishButton()->toolTip().isEmpty());

    // Leaving and coming back starts unarmed.
    widget->nightComponent->timeEdit->setTime(QTime(4, 0));
    // Leaving forward is allowed although 04:00 is again too early; only finishing insists on a
    // valid order.
    EXPECT_TRUE(page->pageLeft(HelperLeaveReason::Forward));
    open(dayNight);
    EXPECT_TRUE(page->isValid());
}

TEST_F(ConfigureTagSetPageTest, PropertiesShowTheStoredValuesInTheirUnits)
{
    const auto occupancy = makeSet(TagSet::Type::Occupancy);
    const auto emergency = makeSet(TagSet::Type::Emergency);
    const auto custom = makeSet(TagSet::Type::Custom);
    const auto dayNight = makeSet(TagSet::Type::DayNight);
    // The stored units differ: timeouts are in seconds, fades in hundredths of a second.
    inContext([&] {
        Archive::edit<TagSet>(occupancy)->timeout = 90;
        Archive::edit<TagSet>(emergency)->fadeTime = 150;
        Archive::edit<TagSet>(custom)->timeout = 30;
    });
    open(occupancy);
    // 90 seconds are shown as whole minutes, so the half minute is dropped and 1 remains.
    EXPECT_EQ(shown(P::OccupancyTimeout).toInt(), 1);
    page->setTagSet(emergency);
    // 150 hundredths are 1.5 seconds; this field shows whole seconds, given in milliseconds, hence
    // 1000.
    EXPECT_EQ(shown(P::EnteringEmergencyFade).toLongLong(), 1000);
    page->setTagSet(custom);
    // The plain timeout is given in milliseconds, so 30 seconds read as 30000. The value is
    // readable even though the field is hidden, as the next check shows.
    EXPECT_EQ(shown(P::Timeout).toLongLong(), 30000);
    EXPECT_FALSE(visible(P::Timeout)) << "outside developer mode";
    EXPECT_TRUE(visible(P::ScheduleEdits));
    page->setTagSet(dayNight);
    EXPECT_FALSE(visible(P::ScheduleEdits));
    EXPECT_TRUE(visible(P::FadeTime));

    // An edit lands in the project, and the page shows it again.
    page->viewSwitch()->setCurrentIndex(1);
    auto* fade = static_cast<FadeTimeComponent*>(static_cast<P*>(page->currentPropertiesWidget)->component(P::FadeTime));
    fade->timeEdit->setFocus();
    // Selected so that the typing replaces the old time instead of adding to it.
    fade->timeEdit->selectAll();
    QTest::keyClicks(fade->timeEdit, QStringLiteral("2.5s"));
    // Typing alone stores the value, without Return: 2.5 seconds are 250 hundredths.
    EXPECT_EQ(set(dayNight)->fadeTime, 250u);
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tag_set_page_properties"));
}

TEST_F(ConfigureTagSetPageTest, TheDialListOnlyEditsAndAChangeOfAnotherSetIsIgnored)
{
    const auto dial = makeSet(TagSet::Type::RotaryDial);
    const auto custom = makeSet(TagSet::Type::Custom);
    open(dial);
    auto* widget = dynamic_cast<RotaryDialTagsWidget*>(page->currentTagsWidget);
    ASSERT_NE(widget, nullptr);
    // The dial's tags can be edited but not added or deleted, so both actions are hidden.
    EXPECT_FALSE(widget->tagList->action(ObjectViewWidget::AddAction)->isVisible());
    EXPECT_FALSE(widget->tagList->action(ObjectViewWidget::DeleteAction)->isVisible());
    const QString title = page->titleLabel()->text();
    // Both a tag and the name of the other set change while the dial is open. A page that reacted
    // to any set would take "Other" into its title or its undo text.
    rename(tagOf(custom, 0), QStringLiteral("Elsewhere"));
    inContext([&] { Archive::edit<TagSet>(custom)->userObjectId.setName(QStringLiteral("Other")); });
    EXPECT_EQ(page->titleLabel()->text(), title);
    EXPECT_EQ(page->undoManager()->text, QStringLiteral("Configure rotary dial"));
}

} // namespace
} // namespace configure_tag_set_page_test
