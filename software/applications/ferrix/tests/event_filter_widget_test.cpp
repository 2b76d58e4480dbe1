// The calendar's event filter: ticking tag sets and spaces writes the view state, which
// the schedule model follows, and the splitter keeps its place.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QSplitter>

#include "models/space_model.h"
#include "ru_dev/models/tag_model.h"
#include "models/zelvo_application_models.h"
#include "review_pictures.h"
#include "schedule_project_test_support.h"
#include "view_states/project_view_states.h"
#include "widgets/schedule/event_filter_widget.h"
#include "widgets/schedule/schedule_colours.h"
#include "widgets/schedule/schedule_view_state_edit.h"

namespace event_filter_widget_test {

using namespace schedule_test;

// Holds one event for each half of the filter: calm appears when tag set 0 is ticked, welcome when
// space 1 is. A click passes from the filter's signal to the view state and from there to the
// model, and the tests look at all of these stages.
class EventFilterWidgetTest : public ScheduleProjectModelsFixture
{
protected:
    void SetUp() override
    {
        ScheduleProjectModelsFixture::SetUp();
        calm = addEvent(47, 1, DAY, QTime(9, 0), 3600);
        welcome = addEvent(48, 0, DAY, QTime(11, 0), 3600);
        // The range is the single day on which both events lie, so ticking alone decides whether
        // they are shown.
        model().setDateRange(DAY, DAY);
    }

    // The filter only reports ticks; these connections store them in the view state. Without them
    // a click would still emit its signal, but the stored state would not follow.
    std::unique_ptr<EventFilterWidget> makeFilter()
    {
        auto filter = std::make_unique<EventFilterWidget>(models->applicationModels.tags(),
                                                          models->applicationModels.spaces(), colours);
        // What the calendar page does with the ticks.
        QObject::connect(filter.get(), &EventFilterWidget::tagSetVisibilityChanged, [](Archive::ObjectId id, bool on) {
            editScheduleViewState([&](ScheduleViewState& state) { state.setTagSetChecked(id, on); });
        });
        QObject::connect(filter.get(), &EventFilterWidget::spaceVisibilityChanged, [](Archive::ObjectId id, bool on) {
            editScheduleViewState([&](ScheduleViewState& state) { state.setSpaceChecked(id, on); });
        });
        filter->resize(260, 420);
        // The list must be shown and laid out before visualRect() gives a place that can be
        // clicked.
        filter->show();
        QApplication::processEvents();
        return filter;
    }

    // Searches by id rather than by position, so the tests do not depend on the order of the rows.
    // An id that is not found gives an invalid index.
    static QModelIndex rowOf(const QAbstractItemModel& rows, int role, uint32_t id)
    {
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.index(row, 0).data(role).toUInt() == id)
                return rows.index(row, 0);
        return {};
    }

    static void click(QListView* list, const QModelIndex& index)
    {
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QApplication::processEvents();
    }

    // Asks the schedule model, not the filter, so it shows whether a tick took effect at the far
    // end.
    bool shown(Archive::ObjectId eventId) const
    {
        for (const Scheduling::Instance& instance : model().instancesByTime())
            if (instance.eventId == int32_t(eventId))
                return true;
        return false;
    }

    static Archive::ConstObjectPtr<ScheduleViewState> state()
    {
        return Archive::get<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
    }

    Archive::ObjectId calm = 0;
    Archive::ObjectId welcome = 0;
    // A member, so it outlives the filters that tests hold as locals. The swatch test asks this
    // same object for the event's colour.
    ScheduleColours colours{nullptr};
};

TEST_F(EventFilterWidgetTest, TickingATagSetShowsItsEventsAndUntickingHidesThem)
{
    auto filter = makeFilter();
    QSignalSpy ticks(filter.get(), &EventFilterWidget::tagSetVisibilityChanged);
    // Role 256 gives the id of a tag set. The index is read again after the clicks, which works
    // only while the rows stay in place.
    const QModelIndex moods = rowOf(*filter->tagSetModel(), 256, 0);
    ASSERT_TRUE(moods.isValid());
    EXPECT_EQ(moods.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(moods.data(Qt::DecorationRole).isValid()) << "no icons";
    EXPECT_TRUE(moods.flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(shown(calm));

    click(filter->tagSetList(), moods);
    ASSERT_EQ(ticks.count(), 1);
    EXPECT_EQ(ticks.front().at(0).value<Archive::ObjectId>(), 0u);
    EXPECT_TRUE(ticks.front().at(1).toBool());
    EXPECT_TRUE(state()->isTagSetChecked(0));
    EXPECT_EQ(moods.data(Qt::CheckStateRole).toInt(), Qt::Checked) << "read back from the view state";
    EXPECT_TRUE(shown(calm));

    // The spy keeps earlier signals, so the second click is read from the back of the list.
    click(filter->tagSetList(), moods);
    EXPECT_FALSE(ticks.back().at(1).toBool());
    EXPECT_FALSE(state()->isTagSetChecked(0));
    EXPECT_FALSE(shown(calm));
}

TEST_F(EventFilterWidgetTest, UntickingASpaceHidesItsSceneEventsAndTickingShowsThemAgain)
{
    auto filter = makeFilter();
    const QModelIndex lobby = rowOf(*filter->spaceModel(), 257, 1);
    ASSERT_TRUE(lobby.isValid());
    // The space starts unticked, so the first click ticks it. The second hides the event and the
    // third shows it again.
    click(filter->spaceList(), lobby);
    EXPECT_TRUE(state()->isSpaceChecked(1));
    EXPECT_TRUE(shown(welcome));
    EXPECT_FALSE(shown(calm)) << "nothing else changes";
    click(filter->spaceList(), lobby);
    EXPECT_FALSE(shown(welcome));
    click(filter->spaceList(), lobby);
    EXPECT_TRUE(shown(welcome));
}

TEST_F(EventFilterWidgetTest, ATagSetsSwatchIsTheColourOfItsEvents)
{
    auto filter = makeFilter();
    const QModelIndex moods = rowOf(*filter->tagSetModel(), 256, 0);
    auto* delegate = qobject_cast<AbstractZelvoItemDelegate*>(filter->tagSetList()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The delegate is asked for its row style directly, so the colour is compared exactly and not
    // through painted pixels. initFrom() takes over the list's look, but the row's rectangle has
    // to be set by hand.
    QStyleOptionViewItem option;
    option.initFrom(filter->tagSetList());
    option.rect = filter->tagSetList()->visualRect(moods);
    const CardStyle card = delegate->rowOptions(option, moods);
    EXPECT_TRUE(card.has(CardStyle::LeftColourTag));
    EXPECT_EQ(card.kind, CardStyle::Row);
    EXPECT_EQ(card.leftBrush.color(), colours.eventColour(calm));
    EXPECT_EQ(card.leftBrush.color(), ScheduleColours::paletteColour(0)) << "the first set asked for";
    korvel::test::saveReviewPicture(filter.get(), QStringLiteral("event_filter_widget"));
}

TEST_F(EventFilterWidgetTest, WithoutASchedulableTagSetOnlyTheSpacesAreShown)
{
    // Both sets are disabled before the filter is built, so this covers its first state, not a
    // later change.
    inContext([] {
        Archive::edit<TagSet>(0)->enabled = false;
        Archive::edit<TagSet>(1)->enabled = false;
    });
    QApplication::processEvents();
    auto filter = makeFilter();
    EXPECT_EQ(filter->tagSetModel()->rowCount(), 0);
    EXPECT_FALSE(filter->tagSetHalf()->isVisible());
    EXPECT_TRUE(filter->spaceList()->isVisible());
}

TEST_F(EventFilterWidgetTest, TheSplitterComesBackWhereTheUserLeftIt)
{
    auto filter = makeFilter();
    QSplitter* splitter = filter->splitter();
    const QList<int> before = splitter->sizes();
    // Handle 1 lies between the two halves; QSplitter keeps handle 0 hidden.
    QWidget* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 60));
    const QList<int> dragged = splitter->sizes();
    // Makes sure that the drag moved something, as the comparison at the end would otherwise prove
    // nothing.
    ASSERT_NE(dragged, before);
    EXPECT_EQ(state()->layoutData, splitter->saveState());
    // The layout is already stored before the filter goes. The second filter is made at the same
    // size, so equal pixel sizes can only come from the stored state.
    filter.reset();

    auto again = makeFilter();
    EXPECT_EQ(again->splitter()->sizes(), dragged);
}

} // namespace event_filter_widget_test
