// The start-time editor of astronomical-or-actual-time tags: the events it offers, how it
// shows a tag, the commands its three editors push and the comparable start it reports.
#include <gtest/gtest.h>

#include <memory>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/orvane_flavour_definition.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "commands/operations/tag_set_builder.h"
#include "commands/operations/time_id.h"
#include "helpers/configure_tags/astro_or_actual_time_component.h"
#include "kit_test_support.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace astro_or_actual_time_component_test {
namespace {

using Event = AstronomicalEvent;
using ZelvoOperations::TimeId;

// The definition is a function-local static, built at the first call, so the reference stays valid
// for each later createTagSet() call.
const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

// Reads the integer stored with each selector entry, in display order. These are the same values
// that pick() searches for, so a row such as {2, 5, 3, 0} is a list of event numbers and not of
// row indexes.
std::vector<int> itemEvents(const AstroOrActualTimeComponent& component)
{
    std::vector<int> events;
    for (int i = 0; i < component.eventSelector->count(); ++i)
        events.push_back(component.eventSelector->itemData(i).toInt());
    return events;
}

TEST(AstroOrActualTimeEventSets, EachSetOffersItsEventsInOrder)
{
    struct Row
    {
        int eventSet;
        std::vector<int> events;
    };
    // Event 2 leads every list and is the entry whose text is checked below as "Fixed time". The
    // last row casts 7, which is none of the three sets named above it, and expects the fixed time
    // to be all that is offered.
    const std::vector<Row> rows = {
        {AstroOrActualTimeComponent::AllEvents, {2, 5, 3, 0, 1, 4, 6}},
        {AstroOrActualTimeComponent::MorningEvents, {2, 5, 3, 0}},
        {AstroOrActualTimeComponent::EveningEvents, {2, 1, 4, 6}},
        {7, {2}},
    };
    // A new host and component per row keep the entries of one set from being counted in the next.
    for (const Row& row : rows) {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        AstroOrActualTimeComponent component{AstroOrActualTimeComponent::EventSet(row.eventSet)};
        component.addToColumn(layout);
        component.retranslate();
        EXPECT_EQ(itemEvents(component), row.events) << "event set " << row.eventSet;
        EXPECT_EQ(component.eventSelector->itemText(0), QStringLiteral("Fixed time"));
    }
}

TEST(AstroOrActualTimeIds, StartsCompareByTimeOfDayThenBySunOrder)
{
    struct Row
    {
        const char* what;
        TimeId id;
        QTime time;
        int order;
    };
    using Scheduling::AstroTime;
    using Scheduling::AstroType;
    // An offset is given in seconds and moves the event's nominal time: civil dawn plus 1800 s is
    // 06:00, and sunset minus 3600 s is 17:00. Five hours after nautical dusk lands on midnight
    // and is expected as 00:00. The order does not depend on the offset: it is positive for the
    // morning events, 0 for a fixed time and negative for the evening events.
    const std::vector<Row> rows = {
        {"fixed", TimeId(QTime(12, 0)), QTime(12, 0), 0},
        {"nautical dawn", TimeId(AstroTime{AstroType::NauticalDawn, 0}), QTime(5, 0), 3},
        {"civil dawn + 30 min", TimeId(AstroTime{AstroType::CivilDawn, 1800}), QTime(6, 0), 2},
        {"sunrise", TimeId(AstroTime{AstroType::Sunrise, 0}), QTime(6, 0), 1},
        {"sunset - 60 min", TimeId(AstroTime{AstroType::Sunset, -3600}), QTime(17, 0), -1},
        {"civil dusk", TimeId(AstroTime{AstroType::CivilDusk, 0}), QTime(18, 30), -2},
        {"nautical dusk + 5 h", TimeId(AstroTime{AstroType::NauticalDusk, 5 * 3600}), QTime(0, 0), -3},
        {"none", TimeId(AstroTime{AstroType::None, 0}), QTime(0, 0), -128},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.id.time(), row.time) << row.what;
        EXPECT_EQ(row.id.order(), row.order) << row.what;
    }
    // At the same time of day the dawn comes before sunrise, a fixed time between.
    EXPECT_TRUE(rows[2].id < rows[3].id);
    // Both ids stand at 06:00, so only the order decides, and the larger one comes first: 2 for
    // civil dawn, then 1 for sunrise, then 0 for the fixed time in the next check.
    EXPECT_FALSE(rows[3].id < rows[2].id);
    EXPECT_TRUE(rows[3].id < TimeId(QTime(6, 0)));
    EXPECT_TRUE(rows[1].id < rows[4].id);
}

// A 24-hour rhythm set: Morning at civil dawn, Afternoon at 12:00, Evening at sunset and
// Overnight at 00:00; the component is bound to one of them.
class AstroOrActualTimeComponentTest : public command_test::CommandTest
{
protected:
    // The set is written inside inContext(), as the later name edits are, while plain reads need
    // no context. Creating it leaves no undo step, which is why the tests can count the stack from
    // zero.
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([&] {
            rhythm = Archive::ObjectId(ZelvoOperations::createTagSet(uint8_t(TagSet::Type::TwentyFourHourRhythm), flavour()));
        });
        morning = Archive::get<TagSet>(rhythm)->tagAt(0);
        afternoon = Archive::get<TagSet>(rhythm)->tagAt(1);
        layout = new QVBoxLayout(&host);
    }

    // The order matters: objectId has to be set before refresh(), which reads the tag it names
    // into the editors. A spy made after bind() does not see what this first refresh does. The
    // host is shown and the pending events are handled so that the editors can take focus and
    // keys.
    void bind(Archive::ObjectId tagId, AstroOrActualTimeComponent::EventSet eventSet = AstroOrActualTimeComponent::AllEvents)
    {
        component = std::make_unique<AstroOrActualTimeComponent>(eventSet);
        component->addToColumn(layout);
        component->undoManager = &undo;
        component->retranslate();
        component->objectId = tagId;
        component->refresh();
        host.show();
        QApplication::processEvents();
    }

    // Selects by event number through the item data. An event that the bound set does not offer
    // gives index -1 and would clear the selector, and picking the entry already shown emits
    // nothing.
    void pick(Event event)
    {
        component->eventSelector->setCurrentIndex(component->eventSelector->findData(int(event)));
    }

    // Fetches the tag again at each call, so an expectation placed after a command or an undo
    // looks at the stored state.
    static Archive::ConstObjectPtr<AstroOrActualTimeTag> tag(Archive::ObjectId id)
    {
        return Archive::get<AstroOrActualTimeTag>(id);
    }

    Archive::ObjectId rhythm = 0;
    Archive::ObjectId morning = 0;
    Archive::ObjectId afternoon = 0;
    // Declared before the component, so it is destroyed after it. The layout is a child of the
    // host and goes with it, so the raw pointer below needs no delete.
    QWidget host;
    QVBoxLayout* layout = nullptr;
    std::unique_ptr<AstroOrActualTimeComponent> component;
};

TEST_F(AstroOrActualTimeComponentTest, RefreshingShowsTheTagSilently)
{
    bind(morning);
    QSignalSpy changes(component.get(), &FormComponent::valueChanged);
    component->refresh();
    EXPECT_EQ(component->eventSelector->currentData().toInt(), int(Event::CivilDawn));
    // Page 1 goes with an astronomical start and its offset, page 0 with a fixed time.
    EXPECT_EQ(component->pages->currentIndex(), 1);
    EXPECT_EQ(component->offsetEdit->value(), 0);
    EXPECT_EQ(component->label->text(), QStringLiteral("Start time"));

    // An existing component moves to another tag by a new objectId and a refresh, with no second
    // bind().
    component->objectId = afternoon;
    component->refresh();
    EXPECT_EQ(component->eventSelector->currentData().toInt(), int(Event::FixedTime));
    EXPECT_EQ(component->pages->currentIndex(), 0);
    EXPECT_EQ(component->timeEdit->time(), QTime(12, 0));
    // Filling the editors must not pass for user input: otherwise merely showing a tag would
    // announce changes and push commands.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(AstroOrActualTimeComponentTest, PickingAnEventPushesItAndAnnouncesTheChange)
{
    bind(morning);
    QSignalSpy changes(component.get(), &FormComponent::valueChanged);
    pick(Event::Sunrise);
    // Fatal on failure, because the next line reads the text of step 0.
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Astronomical Time"));
    EXPECT_EQ(tag(morning)->astronomicalEvent, uint8_t(Event::Sunrise));
    EXPECT_EQ(changes.count(), 1);

    // Fixed time puts the tag in actual-time mode; the page waits for the host's refresh.
    pick(Event::FixedTime);
    EXPECT_FALSE(tag(morning)->isAstro());
    EXPECT_EQ(component->pages->currentIndex(), 1);
    component->refresh();
    EXPECT_EQ(component->pages->currentIndex(), 0);
    // One announcement for each pick; the refresh in between added none.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AstroOrActualTimeComponentTest, PickingTheStoredEventLeavesNoStepButIsAnnounced)
{
    bind(morning);
    QSignalSpy changes(component.get(), &FormComponent::valueChanged);
    // Move the selector away and back without the tag changing in between.
    {
        // The blocker keeps the detour to Sunset from reaching the component, so the tag stays at
        // civil dawn while the selector shows something else. Without the detour the next pick
        // would set the index already current, and the combo box would emit nothing to test. The
        // braces end the blocking before that pick.
        const QSignalBlocker blocker(component->eventSelector);
        pick(Event::Sunset);
    }
    pick(Event::CivilDawn);
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(AstroOrActualTimeComponentTest, OffsetsMergeAndStopAtADay)
{
    bind(morning);
    QSignalSpy changes(component.get(), &FormComponent::valueChanged);
    component->offsetEdit->setFocus();
    QTest::keyClick(component->offsetEdit, Qt::Key_Up);
    QTest::keyClick(component->offsetEdit, Qt::Key_Up);
    QTest::keyClick(component->offsetEdit, Qt::Key_Up);
    // Each key press adds one minute. The component reports the same offset in seconds, hence the
    // 180 expected from time() below.
    EXPECT_EQ(tag(morning)->astroOffset(), 3);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Astronomical Offset"));
    // Merging concerns only the undo stack: the three presses share one step but are announced one
    // by one.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(component->time(), TimeId(Scheduling::AstroTime{Scheduling::AstroType::CivilDawn, 180}));

    // The spin box limits are one day in minutes, 24 * 60 = 1440, in both directions.
    component->offsetEdit->setValue(5000);
    EXPECT_EQ(component->offsetEdit->value(), 1440);
    component->offsetEdit->setValue(-5000);
    EXPECT_EQ(component->offsetEdit->value(), -1440);
    EXPECT_EQ(tag(morning)->astroOffset(), -1440);
    // A single undo goes from -1440 straight to 0, so the two typed values joined the same step as
    // the key presses.
    stack().undo();
    EXPECT_EQ(tag(morning)->astroOffset(), 0);
}

TEST_F(AstroOrActualTimeComponentTest, AFixedTimeIsAnnouncedOnlyWhenItChanges)
{
    bind(afternoon);
    QSignalSpy changes(component.get(), &FormComponent::valueChanged);
    // Without its seconds this is again 12:00, the time already stored.
    component->timeEdit->setTime(QTime(12, 0, 30));
    EXPECT_EQ(changes.count(), 0) << "hours and minutes are what the tag keeps";
    component->timeEdit->setTime(QTime(13, 15));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(tag(afternoon)->actualTime(), QTime(13, 15));
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Actual Time of Tag"));
    EXPECT_EQ(component->time(), TimeId(QTime(13, 15)));
}

TEST_F(AstroOrActualTimeComponentTest, TheCaptionCanNameTheTag)
{
    bind(morning, AstroOrActualTimeComponent::MorningEvents);
    component->setShowTagName(true);
    EXPECT_EQ(component->label->text(), QStringLiteral("Morning starts at"));
    // Renaming the tag in the archive does not touch the label by itself; the caption is built
    // again at the next refresh().
    inContext([&] { Archive::edit<Tag>(morning)->userObjectId.setName(QStringLiteral("Day")); });
    EXPECT_EQ(component->label->text(), QStringLiteral("Morning starts at"));
    component->refresh();
    EXPECT_EQ(component->label->text(), QStringLiteral("Day starts at"));
    // Without a name the caption falls back to a numbered one, "Tag 1" for the tag at index 0.
    inContext([&] { Archive::edit<Tag>(morning)->userObjectId.setName(QString()); });
    component->refresh();
    EXPECT_EQ(component->label->text(), QStringLiteral("Tag 1 starts at"));
    kit_test::forEachTheme([&](const QString& theme) {
        QApplication::processEvents();
        kit_test::saveWidgetPicture(&host, QStringLiteral("astro_or_actual_time_component"), theme);
    });
}

} // namespace
} // namespace astro_or_actual_time_component_test
