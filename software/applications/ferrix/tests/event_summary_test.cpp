// The schedule helper's event summary and its page for deleting a repeating event.
#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtWidgets/QListView>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QListView>

#include "helpers/schedule/delete_recurring_event_page.h"
#include "helpers/schedule/event_summary.h"
#include "review_pictures.h"
#include "schedule_project_test_support.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_widget.h"

namespace event_summary_test {

using namespace schedule_test;
using Scheduling::EventSummaryProperty;

// A bare host for the pages under test, with a constant preferred size.
class SummaryHelper : public HelperWidget
{
public:
    explicit SummaryHelper(QWidget* parent) : HelperWidget(parent) {}
    QSize preferredSize() const override { return QSize(520, 420); }
};

// Events: 0 daily on Lively (Moods) from DAY 09:00 for an hour, its occurrence on DAY + 1
// moved to 12:00; 1 the Sun set's own on Day, sunrise to sunset; 2 a scene event that
// ends automatically.
class EventSummaryTest : public ScheduleProjectModelsFixture
{
protected:
    void SetUp() override
    {
        ScheduleProjectModelsFixture::SetUp();
        daily = addEvent(47, 1, DAY, QTime(9, 0), 3600, true);
        sun = addEvent(47, 3, DAY, QTime(6, 0), 3600, true);
        scene = addEvent(48, 0, DAY, QTime(18, 0), 3600);
        // The exception gives DAY + 1 its own start and a half-hour length, while other days keep
        // 09:00 and an hour. In an astronomical time the second value is an offset, and a negative
        // one lies before the event: -600 at sunset is worded as before sunset.
        inContext([&] {
            auto moved = Archive::edit<Zelvo::SchedulingEvent>(daily);
            Scheduling::Extent& exception = moved->exceptionFor(DAY.addDays(1));
            exception.setStartTime(QTime(12, 0));
            exception.setDuration(1800);
            auto generated = Archive::edit<Zelvo::SchedulingEvent>(sun);
            generated->baseExtent.setStartAstroTime({Scheduling::AstroType::Sunrise, 0});
            generated->baseExtent.setEndDate(DAY);
            generated->baseExtent.setEndAstroTime({Scheduling::AstroType::Sunset, -600});
            // Names the event in the tag as well, so that it counts as generated by its tag set
            // and not as scheduled by the user.
            Archive::edit<AstroOrActualTimeTag>(3)->scheduleEventId = sun;
            Archive::edit<Zelvo::SchedulingEvent>(scene)->baseExtent.setEndTypeOnly(Scheduling::EventEndType::Auto);
        });
    }

    // The property's number is its row, so Start can also be read as row 1, as the page test does.
    QString text(EventSummaryProperty row) const
    {
        return model.data(model.index(int(row)), Scheduling::EventSummaryModel::TextRole).toString();
    }
    bool enabled(EventSummaryProperty row) const { return model.flags(model.index(int(row))) & Qt::ItemIsEnabled; }
    // Without a format the system's short date is used. Expected texts are built from the same
    // locale as the model's, so the tests hold under any regional setting.
    static QString shortDate(const QDate& date, const QString& format = QString())
    {
        return format.isEmpty() ? QLocale::system().toString(date, QLocale::ShortFormat) : date.toString(format);
    }
    static QString shortTime(const QTime& time) { return QLocale::system().toString(time, QLocale::ShortFormat); }

    Archive::ObjectId daily = 0;
    Archive::ObjectId sun = 0;
    Archive::ObjectId scene = 0;
    EventSummaryModel model;
};

// An invalid date stands for the whole series, a valid one for a single occurrence. An occurrence
// locks the Task and Recurrence rows but leaves Start and End open. DAY + 1 must show 12:00 from
// its exception, DAY + 2 the 09:00 of the series.
TEST_F(EventSummaryTest, RowsDescribeTheEventAsTheUserScheduledIt)
{
    struct Case
    {
        const char* what;
        Archive::ObjectId event;
        QDate instance;
        QString task;
        QString start;
        bool taskEnabled;
        bool recurrenceEnabled;
    };
    const QString lively = QStringLiteral("Activate Lively in Moods");
    const std::vector<Case> cases = {
        {"the whole series", daily, QDate(), lively, shortDate(DAY) + " at " + shortTime(QTime(9, 0)), true, true},
        {"an occurrence changed on its own", daily, DAY.addDays(1), lively,
         shortDate(DAY.addDays(1)) + " at " + shortTime(QTime(12, 0)), false, false},
        {"an ordinary occurrence", daily, DAY.addDays(2), lively,
         shortDate(DAY.addDays(2)) + " at " + shortTime(QTime(9, 0)), false, false},
        {"a scene", scene, QDate(), QStringLiteral("Activate Welcome in Lobby"),
         shortDate(DAY) + " at " + shortTime(QTime(18, 0)), true, true},
    };
    // One model serves all the cases, so each step also tests changing from one event or date to
    // another.
    for (const Case& c : cases) {
        model.setEvent(int32_t(c.event), c.instance);
        EXPECT_EQ(text(EventSummaryProperty::Task), c.task) << c.what;
        EXPECT_EQ(text(EventSummaryProperty::Start), c.start) << c.what;
        EXPECT_EQ(enabled(EventSummaryProperty::Task), c.taskEnabled) << c.what;
        EXPECT_EQ(enabled(EventSummaryProperty::Recurrence), c.recurrenceEnabled) << c.what;
        EXPECT_TRUE(enabled(EventSummaryProperty::Start)) << c.what;
        EXPECT_TRUE(enabled(EventSummaryProperty::End)) << c.what;
        EXPECT_FALSE(model.flags(model.index(0)) & (Qt::ItemIsSelectable | Qt::ItemIsEditable));
    }
    // Names the event again, so the check does not depend on which case came last in the table.
    model.setEvent(int32_t(scene), QDate());
    EXPECT_EQ(text(EventSummaryProperty::End), QStringLiteral("When the active tag is next scheduled to change"));
}

TEST_F(EventSummaryTest, AGeneratedEventShowsNoDatesItsTagSetDecides)
{
    // The kind is set before the event, as it decides how the rows are worded. For this kind the
    // start is only At sunrise, although the event does have a date.
    model.setGeneratingKind(uint8_t(TagSet::Type::DayNight));
    model.setEvent(int32_t(sun), QDate());
    EXPECT_EQ(text(EventSummaryProperty::Start), QStringLiteral("At sunrise"));
    // Without a date: as the base words an astronomical time alone.
    const QString endWithoutDate = model.startText(QDate(), {Scheduling::AstroType::Sunset, -600});
    // Only the ending is checked literally. How the offset is worded is left to the model, whose
    // own text then serves as the expected value for the End row.
    EXPECT_TRUE(endWithoutDate.endsWith(QStringLiteral("before sunset"))) << endWithoutDate.toStdString();
    EXPECT_EQ(text(EventSummaryProperty::End), endWithoutDate);
    EXPECT_FALSE(enabled(EventSummaryProperty::Task));
    EXPECT_TRUE(enabled(EventSummaryProperty::Recurrence));
    model.setEvent(int32_t(sun), DAY.addDays(3));
    // This differs from the daily event, where choosing one occurrence locks the Recurrence row.
    EXPECT_TRUE(enabled(EventSummaryProperty::Recurrence)) << "even for one occurrence";

    // A season's dates come back every year: day and month only; its astronomical end
    // has no date at all.
    model.setGeneratingKind(uint8_t(TagSet::Type::Season));
    const QString format = EventSummaryModel::dateFormatFor(uint8_t(TagSet::Type::Season));
    EXPECT_FALSE(format.contains(QLatin1Char('y'))) << format.toStdString();
    EXPECT_EQ(model.dateFormat(), format);
    // The event is set again after the change of kind, so that its rows are read in the new
    // format. The start now carries DAY without its year.
    model.setEvent(int32_t(sun), QDate());
    EXPECT_EQ(text(EventSummaryProperty::Start), shortDate(DAY, format) + QStringLiteral(" at sunrise"));
    EXPECT_EQ(text(EventSummaryProperty::End), endWithoutDate);
    // The kind 255 brings back the system's short date, so the season's format does not stick to
    // the model.
    model.setGeneratingKind(255);
    EXPECT_EQ(model.dateFormat(), QLocale::system().dateFormat(QLocale::ShortFormat));
}

TEST_F(EventSummaryTest, TheSameEventDoesNotResetAndAMissingOneEmptiesTheModel)
{
    model.setEvent(int32_t(daily), QDate());
    // Made after the first setEvent(), so the reset from loading the event is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setEvent(int32_t(daily), QDate());
    EXPECT_EQ(resets.count(), 0);
    // No event has the id 40. The model resets once, reports -1 and gives no text, instead of
    // keeping the rows of the event before.
    model.setEvent(40, QDate());
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.eventId(), -1);
    EXPECT_FALSE(model.hasEvent());
    EXPECT_FALSE(model.data(model.index(1), Scheduling::EventSummaryModel::TextRole).isValid());
}

TEST_F(EventSummaryTest, ThePageReloadsOnEntryAndNamesItsRows)
{
    QWidget window;
    window.resize(600, 500);
    window.show();
    // Declared after the window, so it is destroyed first and the window has no helper left to
    // delete.
    auto helper = std::make_unique<SummaryHelper>(&window);
    auto* page = new EventSummaryPage(helper.get(), context->undoManager);
    page->setEvent(int32_t(daily), QDate());
    helper->addPage(0, page);
    helper->resize(520, 420);
    helper->show();
    QApplication::processEvents();
    EXPECT_EQ(page->finishButtonText(), QStringLiteral("Commit"));
    EXPECT_TRUE(page->isRowEnabled(EventSummaryProperty::Task));
    // Changes the event behind the page's back. Its id and date stay the same, a case in which the
    // model's setEvent() does not reset, so entering the page has to bring in the new 08:00 start.
    inContext([&] { Archive::edit<Zelvo::SchedulingEvent>(daily)->baseExtent.setStartTime(QTime(8, 0)); });
    page->pageEntered();
    EXPECT_EQ(page->model().data(page->model().index(1), Scheduling::EventSummaryModel::TextRole).toString(),
              shortDate(DAY) + " at " + shortTime(QTime(8, 0)));
    EXPECT_EQ(page->view()->model()->rowCount(), 4);
    // The last of the four rows needs a real height, which shows that the list was laid out down
    // to its end.
    EXPECT_GT(page->view()->visualRect(page->model().index(3)).height(), 20);
    EXPECT_TRUE(page->view()->isVisible());
    // The rows as the page lists them.
    korvel::test::saveReviewPicture(page->view(), QStringLiteral("event_summary_page"));
}

TEST_F(EventSummaryTest, OnlyOneOccurrenceOfAGeneratedEventMayBeDeleted)
{
    auto helper = std::make_unique<SummaryHelper>(nullptr);
    auto* page = new DeleteRecurringEventPage(helper.get());
    helper->addPage(0, page);
    using Option = DeleteRecurringEventPage::Option;
    // The buttons are looked up by their option, so the test does not depend on their order on the
    // page.
    auto isEnabled = [&](Option option) { return page->button(QVariant::fromValue(option))->isEnabled(); };
    ASSERT_EQ(page->count(), 3);
    EXPECT_EQ(page->button(QVariant::fromValue(Option::DeleteSeries))->text(),
              QStringLiteral("Delete all events in this series"));

    // The event is set first and the buttons are brought up to date on entry, so the two calls
    // belong together in this order. For the generated event only the single occurrence may go;
    // the series and its future stay locked.
    page->setEvent(sun, DAY);
    page->pageEntered();
    EXPECT_FALSE(isEnabled(Option::DeleteSeries));
    EXPECT_TRUE(isEnabled(Option::DeleteInstance));
    EXPECT_FALSE(isEnabled(Option::DeleteInstanceAndFuture));
    QSignalSpy chosen(page, &HelperMenuPage::activated);
    page->button(QVariant::fromValue(Option::DeleteInstance))->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().at(0).value<Option>(), Option::DeleteInstance);

    // Leaving succeeds and forgets the event. The next entry therefore starts with all options
    // open and not with the limits of the generated event.
    EXPECT_TRUE(page->pageLeft(HelperLeaveReason(0)));
    EXPECT_EQ(page->eventId(), Archive::INVALID_OBJECT);
    page->pageEntered();
    EXPECT_TRUE(isEnabled(Option::DeleteSeries)) << "no event: all three";
    EXPECT_TRUE(isEnabled(Option::DeleteInstanceAndFuture));

    // A repeating event that the user made has no such limits, so deleting the series or its
    // future is allowed.
    page->setEvent(daily, DAY);
    page->pageEntered();
    EXPECT_TRUE(isEnabled(Option::DeleteSeries));
    EXPECT_TRUE(isEnabled(Option::DeleteInstanceAndFuture));
    // isEnabled() and click() also work on hidden widgets, so the helper is sized and shown only
    // for the picture.
    helper->resize(520, 420);
    helper->show();
    QApplication::processEvents();
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("delete_recurring_event_page"));
}

} // namespace event_summary_test
