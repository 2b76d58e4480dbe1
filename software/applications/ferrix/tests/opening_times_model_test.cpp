#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtTest/QSignalSpy>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "models/opening_times_model.h"
#include "scratch_project_database.h"
#include "tags/tag_set_kinds.h"

namespace opening_times_model_test {

constexpr uint8_t SUNDAY = 0;
constexpr uint8_t MONDAY = 1;
const QDate FIRST_DAY(1, 1, 1);

// Puts a locale in force for as long as it lives.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

class OpeningTimesModelTest : public ::testing::Test
{
protected:
    // An opening-times set (after a custom one) with the periods, numbered 10, 11, ...
    Archive::ObjectId storeSet(const std::vector<OpenPeriod>& periods)
    {
        Archive::EditContext context;
        Archive::create<CustomTagSet>();
        auto set = Archive::create<OpeningTimesTagSet>();
        set->periods = periods;
        for (size_t i = 0; i < periods.size(); ++i)
            set->periods[i].eventId = uint32_t(10 + i);
        const Archive::ObjectId id = set->objectId();
        context.commit();
        return id;
    }

    // Edits the stored set and hands the model the change, as the engine does.
    template <class F>
    void change(Archive::ObjectId id, F&& edit)
    {
        const auto before = Archive::get<TagSet>(id);
        {
            Archive::EditContext context;
            edit(*Archive::edit<OpeningTimesTagSet>(id));
            context.commit();
        }
        Archive::ArrayChange<TagSet> changes;
        changes.changed.emplace_back(before, Archive::get<TagSet>(id));
        model.onTagSetArrayChanged(changes);
    }

    ScratchProjectDatabase database;
    OpeningTimesModel model;
};

TEST_F(OpeningTimesModelTest, PeriodsArePlacedInTheWeekOfTheFirstOfJanuary)
{
    const ScopedLocale monday(QLocale(QLocale::English, QLocale::UnitedKingdom));
    storeSet({
        OpenPeriod(MONDAY, QTime(9, 0), MONDAY, QTime(17, 0)),
        OpenPeriod(MONDAY, QTime(9, 0), MONDAY, QTime(9, 0)),
        OpenPeriod(SUNDAY, QTime(22, 0), MONDAY, QTime(2, 0)),
        OpenPeriod(5, QTime(18, 0), 6, QTime(2, 0)),
    });
    QSignalSpy changed(&model, &OpeningTimesModel::itemsChanged);
    model.load();
    EXPECT_EQ(changed.count(), 1);
    struct Row
    {
        const char* what;
        QDateTime start;
        int64_t duration;
        QDate ends;
    } rows[] = {
        {"a working day", QDateTime(FIRST_DAY, QTime(9, 0), Qt::UTC), 28800, FIRST_DAY},
        {"a whole week, a week earlier", QDateTime(FIRST_DAY.addDays(-7), QTime(9, 0), Qt::UTC), 604800, FIRST_DAY},
        {"Sunday night into Monday", QDateTime(FIRST_DAY.addDays(-1), QTime(22, 0), Qt::UTC), 14400, FIRST_DAY},
        {"Friday night", QDateTime(FIRST_DAY.addDays(4), QTime(18, 0), Qt::UTC), 28800, FIRST_DAY.addDays(5)},
    };
    ASSERT_EQ(model.items().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Scheduling::Instance& item = model.items()[i];
        EXPECT_EQ(item.eventId, int32_t(10 + i)) << rows[i].what;
        EXPECT_EQ(item.start, rows[i].start) << rows[i].what;
        EXPECT_EQ(item.duration, rows[i].duration) << rows[i].what;
        EXPECT_EQ(item.seriesDate, rows[i].start.date()) << rows[i].what;
        EXPECT_EQ(item.end().date(), rows[i].ends) << rows[i].what;
    }
    EXPECT_EQ(model.findItem(12)->start, rows[2].start);
    EXPECT_FALSE(model.findItem(99));
}

// Where the week starts on Sunday, Sunday night stays in the reference week.
TEST_F(OpeningTimesModelTest, TheWeekStartsOnTheLocalesFirstDay)
{
    const ScopedLocale sunday(QLocale(QLocale::English, QLocale::UnitedStates));
    storeSet({OpenPeriod(SUNDAY, QTime(22, 0), MONDAY, QTime(2, 0))});
    model.load();
    ASSERT_EQ(model.items().size(), 1u);
    EXPECT_EQ(model.items()[0].start, QDateTime(FIRST_DAY.addDays(6), QTime(22, 0), Qt::UTC));
}

TEST_F(OpeningTimesModelTest, OnlyChangedPeriodsRebuild)
{
    const Archive::ObjectId id = storeSet({OpenPeriod(MONDAY, QTime(9, 0), MONDAY, QTime(17, 0))});
    model.load();
    QSignalSpy changed(&model, &OpeningTimesModel::itemsChanged);

    change(id, [](OpeningTimesTagSet& set) { set.userObjectId.setName(QStringLiteral("Hours")); });
    EXPECT_EQ(changed.count(), 0) << "a new name";

    change(id, [](OpeningTimesTagSet& set) { set.periods[0].endTime = QTime(18, 0); });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.items().at(0).duration, 32400);

    const auto last = Archive::get<TagSet>(id);
    {
        Archive::EditContext context;
        Archive::remove(TagSet::ARRAY_ID, last);
        context.commit();
    }
    Archive::ArrayChange<TagSet> removal;
    removal.removed.push_back(last);
    model.onTagSetArrayChanged(removal);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(model.items().empty());

    model.clear();
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(OpeningTimesModelTest, AnAddedSetIsTakenAndAProjectWithoutOneIsEmpty)
{
    QSignalSpy changed(&model, &OpeningTimesModel::itemsChanged);
    model.load();
    EXPECT_TRUE(model.items().empty());
    EXPECT_EQ(changed.count(), 0);
    const Archive::ObjectId id = storeSet({OpenPeriod(2, QTime(8, 0), 2, QTime(12, 0))});
    Archive::ArrayChange<TagSet> addition;
    addition.added.push_back(Archive::get<TagSet>(id));
    model.onTagSetArrayChanged(addition);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(model.items().size(), 1u);
    EXPECT_EQ(model.items()[0].start, QDateTime(FIRST_DAY.addDays(1), QTime(8, 0), Qt::UTC));
}

} // namespace opening_times_model_test
