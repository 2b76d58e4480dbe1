#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "views/calendar/navigation_bar.h"

using namespace Scheduling::Calendar;

namespace {

std::pair<int, int> lastEmitted(const QSignalSpy& spy)
{
    const QList<QVariant> arguments = spy.last();
    return {arguments.at(0).value<Korvel::Month>(), arguments.at(1).toInt()};
}

TEST(MonthAndYearTest, SetDateEmitsOnlyForAnotherMonth)
{
    MonthAndYear value;
    EXPECT_EQ(value.month(), Korvel::NoMonth);
    EXPECT_EQ(value.year(), 0);
    QSignalSpy spy(&value, &MonthAndYear::valueChanged);
    value.setDate(QDate(2026, 3, 2));
    ASSERT_EQ(spy.count(), 1);
    value.setDate(QDate(2026, 3, 31));
    value.setDate(QDate());
    EXPECT_EQ(spy.count(), 1);
    value.setDate(QDate(2026, 4, 1));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(lastEmitted(spy), std::make_pair(3, 2026));
}

TEST(MonthAndYearTest, SteppingWrapsYearsAndAlwaysEmits)
{
    MonthAndYear value;
    value.setDate(QDate(2026, 12, 5));
    QSignalSpy spy(&value, &MonthAndYear::valueChanged);
    value.next();
    EXPECT_EQ(lastEmitted(spy), std::make_pair(0, 2027));
    value.previous();
    EXPECT_EQ(lastEmitted(spy), std::make_pair(11, 2026));
    value.setDate(QDate(2026, 1, 5));
    value.previous();
    EXPECT_EQ(lastEmitted(spy), std::make_pair(11, 2025));

    // A receiver that sets the old value back does not stop the next step from emitting.
    QObject::connect(&value, &MonthAndYear::valueChanged, &value, [&value] { value.setDate(QDate(2025, 12, 1)); });
    const int before = spy.count();
    value.next();
    value.next();
    EXPECT_EQ(spy.count(), before + 4);
}

TEST(NavigationBarTest, TitleFollowsTheSharedValue)
{
    BasicNavigationBar bar;
    // Its own value is unset until the host hands one over.
    EXPECT_EQ(bar.text(), QStringLiteral(" 0"));
    auto value = std::make_shared<MonthAndYear>();
    value->setDate(QDate(2027, 1, 10));
    bar.setValue(value);
    EXPECT_EQ(bar.text(), QStringLiteral("January 2027"));
    bar.nextAction()->trigger();
    EXPECT_EQ(value->month(), Korvel::February);
    EXPECT_EQ(bar.text(), QStringLiteral("February 2027"));
    bar.previousAction()->trigger();
    bar.previousAction()->trigger();
    EXPECT_EQ(bar.text(), QStringLiteral("December 2026"));
    EXPECT_EQ(bar.nextAction()->toolTip(), QStringLiteral("Next month"));
    EXPECT_EQ(bar.previousAction()->toolTip(), QStringLiteral("Previous month"));

    bar.setValue(nullptr);
    bar.nextAction()->trigger();
    EXPECT_EQ(bar.text(), QStringLiteral("December 2026"));
    value->next();
    EXPECT_EQ(bar.text(), QStringLiteral("December 2026"));
}

TEST(NavigationBarTest, ABarBuiltWithAValueFollowsIt)
{
    auto value = std::make_shared<MonthAndYear>();
    BasicNavigationBar bar(value, nullptr);
    value->setDate(QDate(2026, 3, 1));
    EXPECT_EQ(bar.text(), QStringLiteral("March 2026"));
}

} // namespace
