#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtCore/QPersistentModelIndex>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "ru_dev/commands/tag_commands.h"
#include "ru_dev/models/tag_filter_models.h"
#include "ru_dev/models/tag_model.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace tag_model_test {
namespace {

// A project of tag sets whose commits reach the tag model as the engine hands them over:
// the tag sets' changes, then the tags'.
class TagModelTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        sets = std::make_unique<Archive::ArrayTransponder>(
            TagSet::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
                model.onTagSetArrayChanged(Archive::ArrayChange<TagSet>(signal));
            });
        tags = std::make_unique<Archive::ArrayTransponder>(
            Tag::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
                model.onTagArrayChanged(Archive::ArrayChange<Tag>(signal));
            });
        tester = std::make_unique<QAbstractItemModelTester>(&model,
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        tester.reset();
        sets.reset();
        tags.reset();
    }

    template <class T>
    static Archive::ObjectId addSet(int32_t number, const QString& name = QString())
    {
        auto set = Archive::create<T>();
        set->userObjectId = UserObjectId(number, name);
        UsageTracker::addTagSet(*set);
        return set->objectId();
    }

    static Archive::ObjectId addTag(Archive::ObjectId setId, const QString& name)
    {
        auto tag = Archive::create<Tag>();
        PellixOperations::addTagToTagSet(*tag, setId);
        tag->userObjectId.setName(name);
        return tag->objectId();
    }

    // The names shown under a tag set, in row order.
    QStringList childNames(const QAbstractItemModel& view, const QModelIndex& parent) const
    {
        QStringList names;
        for (int row = 0; row < view.rowCount(parent); ++row)
            names << view.index(row, 0, parent).data().toString();
        return names;
    }

    QModelIndex setIndex(Archive::ObjectId id) const { return model.indexOfTagSet(int32_t(id)); }

    TagModel model;
    std::unique_ptr<Archive::ArrayTransponder> sets;
    std::unique_ptr<Archive::ArrayTransponder> tags;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// A custom set "Zones" with the tags a to e, and an empty occupancy set.
class FilledTagModelTest : public TagModelTest
{
protected:
    void SetUp() override
    {
        TagModelTest::SetUp();
        inContext([this] {
            zones = addSet<CustomTagSet>(1, QStringLiteral("Zones"));
            for (const char* name : {"a", "b", "c", "d", "e"})
                t.push_back(addTag(zones, QString::fromLatin1(name)));
            empty = addSet<OccupancyTagSet>(2, QStringLiteral("Rooms"));
        });
        model.reload();
    }

    Archive::ObjectId zones = 0;
    Archive::ObjectId empty = 0;
    std::vector<Archive::ObjectId> t;
};

TEST_F(TagModelTest, AProjectWithoutTagSetsIsEmpty)
{
    model.reload();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
    EXPECT_FALSE(model.indexOfTagSet(0).isValid());
    EXPECT_FALSE(model.indexOfTag(-1).isValid());
}

TEST_F(FilledTagModelTest, TagSetsHoldTheirTagsInOrderWithRolesAndFlags)
{
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex set = setIndex(zones);
    ASSERT_TRUE(set.isValid());
    EXPECT_EQ(set.data().toString(), QStringLiteral("Zones"));
    EXPECT_EQ(set.data(TagModel::ObjectIdRole).metaType(), QMetaType::fromType<uint>());
    EXPECT_EQ(set.data(TagModel::ObjectIdRole).toUInt(), uint(zones));
    EXPECT_EQ(set.data(TagModel::ArrayIdRole).toUInt(), 46u);
    EXPECT_FALSE(set.data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.flags(set), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(childNames(model, set), (QStringList{"a", "b", "c", "d", "e"}));

    const QModelIndex rooms = setIndex(empty);
    EXPECT_EQ(model.rowCount(rooms), 0) << "a set without tags has no children";
    ASSERT_NE(model.tagsOfTagSet(int32_t(empty)), nullptr);
    EXPECT_TRUE(model.tagsOfTagSet(int32_t(empty))->empty());

    const QModelIndex c = model.index(2, 0, set);
    EXPECT_EQ(c.data(TagModel::ArrayIdRole).toUInt(), 47u);
    EXPECT_EQ(c.data(TagModel::ObjectIdRole).toUInt(), uint(t[2]));
    EXPECT_EQ(model.flags(c), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    EXPECT_EQ(model.rowCount(c), 0);
    EXPECT_EQ(c.parent(), set);
    EXPECT_EQ(model.indexOfTag(int32_t(t[2])), c);
    EXPECT_EQ(model.tagSetOfTag(int32_t(t[2])), int32_t(zones));
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model.tagsOfTagSet(999), nullptr);
    EXPECT_NE(qobject_cast<TagSetAndTagMapperInterface*>(&model), nullptr);
    EXPECT_NE(model.qt_metacast("TagSetAndTagMapperInterface"), nullptr);
    EXPECT_NE(model.qt_metacast("TagModel"), nullptr);
}

TEST_F(FilledTagModelTest, ClearLeavesNoRowsAndNoIndexes)
{
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    for (const Archive::ObjectId id : {zones, empty})
        EXPECT_FALSE(model.indexOfTagSet(int32_t(id)).isValid());
    EXPECT_FALSE(model.indexOfTag(int32_t(t[0])).isValid());
    model.reload();
    model.reload();
    EXPECT_EQ(model.rowCount(setIndex(zones)), 5) << "a second fill lists every tag once";
}

TEST_F(FilledTagModelTest, DeletingATagRemovesOneChildRow)
{
    QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    inContext([this] { PellixOperations::deleteTag(t[1]); });
    ASSERT_EQ(removing.count(), 1);
    EXPECT_EQ(removing[0][0].value<QModelIndex>(), setIndex(zones));
    EXPECT_EQ(removing[0][1].toInt(), 1);
    EXPECT_EQ(removing[0][2].toInt(), 1);
    EXPECT_EQ(childNames(model, setIndex(zones)), (QStringList{"a", "c", "d", "e"}));
}

TEST_F(FilledTagModelTest, DeletingATagSetRemovesItsRowAndNoChildRows)
{
    QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    const int row = setIndex(zones).row();
    inContext([this] { PellixOperations::deleteTagSet(zones); });
    ASSERT_EQ(removing.count(), 1);
    EXPECT_FALSE(removing[0][0].value<QModelIndex>().isValid());
    EXPECT_EQ(removing[0][1].toInt(), row);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.tagsOfTagSet(int32_t(zones)), nullptr);
    EXPECT_FALSE(model.indexOfTag(int32_t(t[0])).isValid());
}

TEST_F(FilledTagModelTest, AnAddedTagTakesItsPlaceInTheSet)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    Archive::ObjectId added = 0;
    inContext([&] {
        auto tag = Archive::create<Tag>();
        tag->userObjectId = UserObjectId(9, QStringLiteral("new"));
        Archive::edit<TagSet>(zones)->insertTag(tag->objectId(), 2);
        UsageTracker::setTagValue(*tag, int32_t(zones));
        added = tag->objectId();
    });
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].value<QModelIndex>(), setIndex(zones));
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(childNames(model, setIndex(zones)), (QStringList{"a", "b", "new", "c", "d", "e"}));
    EXPECT_EQ(model.indexOfTag(int32_t(added)).row(), 2);
}

// A new set whose tags were listed in an order unlike their ids (as the undo of deleting
// a reordered set brings them back) shows them in the set's order.
TEST_F(TagModelTest, TagsAddedInOneCommitFollowTheSetsOrder)
{
    model.reload();
    Archive::ObjectId set = 0;
    inContext([&] {
        set = addSet<CustomTagSet>(1, QStringLiteral("Mixed"));
        std::vector<Archive::ObjectId> ids;
        for (const char* name : {"w", "x", "y", "z"})
            ids.push_back(addTag(set, QString::fromLatin1(name)));
        // Stored order z, w, y, x: ids 3, 0, 2, 1.
        Archive::edit<TagSet>(set)->tags = {ids[3], ids[0], ids[2], ids[1]};
    });
    EXPECT_EQ(childNames(model, setIndex(set)), (QStringList{"z", "w", "y", "x"}));
}

TEST_F(FilledTagModelTest, ShownFewerTagsThanStoredInsertsAfterTheLastShown)
{
    model.clear();
    // The model shows only a and b of the five (as after a filter of a stale project).
    inContext([this] {
        auto set = Archive::edit<TagSet>(zones);
        set->tags.resize(2);
    });
    model.reload();
    inContext([this] { Archive::edit<TagSet>(zones)->tags = {t[0], t[1], t[2], t[3], t[4]}; });
    ASSERT_EQ(model.rowCount(setIndex(zones)), 2);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    inContext([this] {
        auto tag = Archive::create<Tag>();
        Archive::edit<TagSet>(zones)->insertTag(tag->objectId(), 4);
        UsageTracker::setTagValue(*tag, int32_t(zones));
    });
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
}

TEST_F(FilledTagModelTest, MakingTheFourthTagDefaultMovesItAndItsUndoIsALayoutChange)
{
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const QPersistentModelIndex d = model.indexOfTag(int32_t(t[3]));
    const QPersistentModelIndex b = model.indexOfTag(int32_t(t[1]));
    ASSERT_TRUE(undo.push(new ReorderTagCommand(int32_t(t[3]), 0)));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].value<QModelIndex>(), setIndex(zones));
    EXPECT_EQ(moved[0][1].toInt(), 3);
    EXPECT_EQ(moved[0][2].toInt(), 3);
    EXPECT_EQ(moved[0][4].toInt(), 0);
    EXPECT_EQ(childNames(model, setIndex(zones)), (QStringList{"d", "a", "b", "c", "e"}));
    EXPECT_EQ(d.row(), 0);
    EXPECT_EQ(b.row(), 2);

    stack().undo();
    EXPECT_EQ(layout.count(), 1) << "the undo announces itself";
    EXPECT_EQ(childNames(model, setIndex(zones)), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(d.row(), 3) << "views keep the row through the undo";
    EXPECT_EQ(b.row(), 1);

    stack().redo();
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(childNames(model, setIndex(zones)), (QStringList{"d", "a", "b", "c", "e"}));
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(FilledTagModelTest, AMoveWithinTheSetIsALayoutChange)
{
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    const QPersistentModelIndex a = model.indexOfTag(int32_t(t[0]));
    ASSERT_TRUE(undo.push(new ReorderTagCommand(int32_t(t[0]), 3)));
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(childNames(model, setIndex(zones)), (QStringList{"b", "c", "a", "d", "e"}));
    EXPECT_EQ(a.row(), 2);
}

TEST_F(FilledTagModelTest, RenamingATagChangesItsRowOnly)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    inContext([this] { Archive::edit<Tag>(t[2])->userObjectId.setName(QStringLiteral("Centre")); });
    ASSERT_EQ(changed.count(), 1);
    const QModelIndex row = model.indexOfTag(int32_t(t[2]));
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), row);
    EXPECT_EQ(changed[0][1].value<QModelIndex>(), row);
    EXPECT_EQ(row.data().toString(), QStringLiteral("Centre"));
}

TEST_F(FilledTagModelTest, RenamingATagSetChangesItsRowAndANewSetIsAppended)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    inContext([this] { Archive::edit<TagSet>(zones)->userObjectId.setName(QStringLiteral("Areas")); });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), setIndex(zones));
    EXPECT_EQ(setIndex(zones).data().toString(), QStringLiteral("Areas"));
    Archive::ObjectId added = 0;
    inContext([&] {
        added = addSet<CustomTagSet>(3);
        addTag(added, QStringLiteral("only"));
    });
    EXPECT_EQ(inserted.count(), 2) << "the set, then its tag";
    EXPECT_EQ(setIndex(added).row(), 2);
    EXPECT_EQ(setIndex(added).data().toString(), QStringLiteral("Custom 3"));
    EXPECT_EQ(childNames(model, setIndex(added)), QStringList{"only"});
}

// --- The proxies --------------------------------------------------------------------------

// Sets of several kinds under the filters:
// - "Alarm" (emergency, enabled, no manual override): normal, alarm;
// - "Sun" (day or night): day, night;
// - "Zone 10" (custom, disabled): z10a, z10b;
// - "Zone 9" (custom, no schedule edits): z9a, z9b; z9b has a scheduled event;
// - "Seasons" (season, schedule edits allowed): spring, summer;
// - "Floors" (custom, default tag not schedulable): f0, f1, f2.
class TagFilterTest : public TagModelTest
{
protected:
    void SetUp() override
    {
        TagModelTest::SetUp();
        inContext([this] {
            alarm = addSet<EmergencyTagSet>(6, QStringLiteral("Alarm"));
            Archive::edit<TagSet>(alarm)->allowManualOverride = false;
            addTag(alarm, QStringLiteral("normal"));
            addTag(alarm, QStringLiteral("alarm"));
            sun = addSet<DayNightTagSet>(5, QStringLiteral("Sun"));
            addTag(sun, QStringLiteral("day"));
            addTag(sun, QStringLiteral("night"));
            zone10 = addSet<CustomTagSet>(1, QStringLiteral("Zone 10"));
            Archive::edit<TagSet>(zone10)->enabled = false;
            addTag(zone10, QStringLiteral("z10a"));
            addTag(zone10, QStringLiteral("z10b"));
            zone9 = addSet<CustomTagSet>(2, QStringLiteral("Zone 9"));
            Archive::edit<TagSet>(zone9)->allowScheduleEdits = false;
            addTag(zone9, QStringLiteral("z9a"));
            const Archive::ObjectId scheduled = addTag(zone9, QStringLiteral("z9b"));
            auto event = Archive::create<Zelvo::SchedulingEvent>();
            event->targetArrayId = Zelvo::SchedulingEvent::TagArray;
            event->targetObjectId = scheduled;
            bitvector marked(800);
            marked.set(scheduled);
            UsageTracker::updateTagReferences(marked, int32_t(event->objectId()));
            seasons = addSet<SeasonTagSet>(3, QStringLiteral("Seasons"));
            Archive::edit<TagSet>(seasons)->allowScheduleEdits = true;
            addTag(seasons, QStringLiteral("spring"));
            addTag(seasons, QStringLiteral("summer"));
            floors = addSet<CustomTagSet>(4, QStringLiteral("Floors"));
            Archive::edit<TagSet>(floors)->allowDefaultTagScheduling = false;
            for (const char* name : {"f0", "f1", "f2"})
                addTag(floors, QString::fromLatin1(name));
        });
        model.reload();
        sorted.setSourceModel(&model);
    }

    // Each top-level row's name, with its tags in brackets.
    static QString tree(const QAbstractItemModel& view)
    {
        QStringList rows;
        for (int row = 0; row < view.rowCount(); ++row) {
            const QModelIndex set = view.index(row, 0);
            QStringList children;
            for (int child = 0; child < view.rowCount(set); ++child)
                children << view.index(child, 0, set).data().toString();
            rows << set.data().toString() + "[" + children.join(",") + "]";
        }
        return rows.join(" ");
    }

    template <class Proxy>
    std::unique_ptr<Proxy> over(QAbstractItemModel& source)
    {
        auto proxy = std::make_unique<Proxy>();
        proxy->setSourceModel(&source);
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            proxy.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        return proxy;
    }

    void TearDown() override
    {
        testers.clear();
        TagModelTest::TearDown();
    }

    Archive::ObjectId alarm = 0, sun = 0, zone10 = 0, zone9 = 0, seasons = 0, floors = 0;
    TagSortFilterModel sorted;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(TagFilterTest, TheSortProxyOrdersNamesNaturallyOrByNumber)
{
    QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(tree(sorted), QStringLiteral("Alarm[normal,alarm] Floors[f0,f1,f2] Seasons[spring,summer] "
                                           "Sun[day,night] Zone 9[z9a,z9b] Zone 10[z10a,z10b]"));
    sorted.setTagSetSortMode(TagSortFilterModel::BY_NUMBER);
    EXPECT_EQ(tree(sorted), QStringLiteral("Zone 10[z10a,z10b] Zone 9[z9a,z9b] Seasons[spring,summer] "
                                           "Floors[f0,f1,f2] Sun[day,night] Alarm[normal,alarm]"));
    const QModelIndex z9b = sorted.indexOfTag(int32_t(model.tagsOfTagSet(int32_t(zone9))->at(1)));
    EXPECT_EQ(z9b.data().toString(), QStringLiteral("z9b"));
    EXPECT_EQ(z9b.parent(), sorted.indexOfTagSet(int32_t(zone9)));
    EXPECT_EQ(sorted.indexOfTagSet(int32_t(zone9)).row(), 1);
}

TEST_F(TagFilterTest, HiddenDefaultTagsAndEnabledAndEditableSets)
{
    auto hidden = over<HiddenDefaultTagFilterModel>(sorted);
    EXPECT_EQ(tree(*hidden), QStringLiteral("Alarm[alarm] Floors[f0,f1,f2] Seasons[spring,summer] "
                                            "Sun[day,night] Zone 9[z9a,z9b] Zone 10[z10a,z10b]"));
    auto enabled = over<EnabledTagSetFilterModel>(*hidden);
    EXPECT_EQ(tree(*enabled), QStringLiteral("Alarm[alarm] Floors[f0,f1,f2] Seasons[spring,summer] "
                                             "Sun[day,night] Zone 9[z9a,z9b]"));
    auto editable = over<EditableTagSetFilterModel>(sorted);
    EXPECT_EQ(tree(*editable), QStringLiteral("Floors[f0,f1,f2] Seasons[spring,summer] Sun[day,night] "
                                              "Zone 9[z9a,z9b] Zone 10[z10a,z10b]"));
    // The mapping passes through the whole stack; a dropped row has no index.
    EXPECT_EQ(enabled->indexOfTagSet(int32_t(sun)).data().toString(), QStringLiteral("Sun"));
    EXPECT_FALSE(enabled->indexOfTagSet(int32_t(zone10)).isValid());
    EXPECT_FALSE(hidden->indexOfTag(int32_t(model.tagsOfTagSet(int32_t(alarm))->front())).isValid());

    // Enabling the set in a commit brings it back through the dynamic filter.
    inContext([this] { Archive::edit<TagSet>(zone10)->enabled = true; });
    EXPECT_TRUE(enabled->indexOfTagSet(int32_t(zone10)).isValid());

    EnabledTagSetFilterModel unmapped;
    EXPECT_FALSE(unmapped.indexOfTagSet(int32_t(sun)).isValid()) << "no source, no mapping";
}

TEST_F(TagFilterTest, SchedulableSetsWithBothOptionsOnAndOff)
{
    auto enabled = over<EnabledTagSetFilterModel>(sorted);
    auto events = over<SchedulableTagSetsFilterModel>(*enabled);
    // The emergency set is not scheduled; default tags are left out where they may not be
    // scheduled; Zone 9 allows no schedule edits but has a scheduled tag; the season set
    // has no default tag.
    EXPECT_EQ(tree(*events).toStdString(), "Floors[f1,f2] Seasons[spring,summer] Sun[day,night] Zone 9[z9b]");
    auto objects = over<SchedulableTagSetsFilterModel>(*enabled);
    objects->setIncludeScheduled(false);
    objects->setIncludeAllKinds(false);
    // Zone 9 allows no schedule edits; the season set schedules itself and has no default.
    EXPECT_EQ(tree(*objects).toStdString(), "Floors[f1,f2] Sun[day,night]");
    EXPECT_EQ(objects->indexOfTagSet(int32_t(sun)).data().toString(), QStringLiteral("Sun"));
}

TEST_F(TagFilterTest, TheSimulationMarksActiveTagsOnly)
{
    auto enabled = over<EnabledTagSetFilterModel>(sorted);
    auto simulation = over<TagSetSimulationProxyModel>(*enabled);
    const int32_t night = int32_t(model.tagsOfTagSet(int32_t(sun))->at(1));
    QSignalSpy changed(simulation.get(), &QAbstractItemModel::dataChanged);
    bitvector active(800);
    active.set(size_t(night));
    simulation->setActiveTags(active);
    EXPECT_EQ(changed.count(), simulation->rowCount()) << "one announcement per tag set with tags";
    for (const QList<QVariant>& args : changed)
        EXPECT_EQ(args[2].value<QList<int>>(), QList<int>{TagSetSimulationProxyModel::ActiveRole});
    const QModelIndex sunRow = simulation->mapFromSource(enabled->indexOfTagSet(int32_t(sun)));
    EXPECT_FALSE(sunRow.data(TagSetSimulationProxyModel::ActiveRole).toBool());
    EXPECT_TRUE(simulation->index(1, 0, sunRow).data(TagSetSimulationProxyModel::ActiveRole).toBool());
    EXPECT_FALSE(simulation->index(0, 0, sunRow).data(TagSetSimulationProxyModel::ActiveRole).toBool());
    EXPECT_EQ(simulation->index(1, 0, sunRow).data().toString(), QStringLiteral("night"));
    EXPECT_FALSE(simulation->isActive(5000)) << "beyond the set";
    simulation->clearActiveTags();
    EXPECT_FALSE(simulation->index(1, 0, sunRow).data(TagSetSimulationProxyModel::ActiveRole).toBool());
}

} // namespace
} // namespace tag_model_test
