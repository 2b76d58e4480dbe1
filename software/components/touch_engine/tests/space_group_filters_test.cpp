#include <gtest/gtest.h>

#include <functional>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "v1/qml_group_sort_filter_model.h"
#include "v1/qml_space_group_model.h"
#include "v1/qml_space_sort_filter_model.h"
#include "v1_lists_fixture.h"

namespace touch_engine_test {

namespace {

using SpaceFilter = Touch::V1::QmlSpaceSortFilterModel;
using Pages = TouchProjectBuilder::Pages;

// 1 -> (2 -> (4), 3), sort numbers 1, 30, 20, 10: every space offers a page.
TouchProjectBuilder sortedTree()
{
    TouchProjectBuilder builder;
    builder.root(1)
        .space(1, -1, 1, "Building", TouchProjectBuilder::spacePages(), 1)
        .space(2, 1, 2, "Hall", TouchProjectBuilder::spacePages(), 30)
        .space(3, 1, 3, "Office", TouchProjectBuilder::spacePages(), 20)
        .space(4, 2, 4, "Stage", TouchProjectBuilder::spacePages(), 10);
    return builder;
}

// 1 -> (2 -> (4 -> (6)), 3, 5): only 6 offers a space page, and 5 holds a group with one.
TouchProjectBuilder pagelessTree()
{
    TouchProjectBuilder builder;
    builder.root(1)
        .space(1, -1, 1, "Building", {})
        .space(2, 1, 2, "Hall", {})
        .space(4, 2, 4, "Stage", {})
        .space(6, 4, 6, "Pit")
        .space(3, 1, 3, "Office", {})
        .space(5, 1, 5, "Store", {})
        .group(50, 5, 1, "Shelves");
    return builder;
}

// Siblings 2 and 3 of 1 with the same sort number.
TouchProjectBuilder equalSortNumbers()
{
    TouchProjectBuilder builder;
    builder.root(1)
        .space(1, -1, 1, "Building")
        .space(3, 1, 3, "Office", TouchProjectBuilder::spacePages(), 7)
        .space(2, 1, 2, "Hall", TouchProjectBuilder::spacePages(), 7)
        .space(4, 1, 4, "Stage", TouchProjectBuilder::spacePages(), 1);
    return builder;
}

} // namespace

TEST(SpaceSortFilterModel, ListsTheSpacesBelowAParentAsItsSettingsSay)
{
    const struct
    {
        const char* what;
        std::function<TouchProjectBuilder()> project;
        uint parent;
        bool includeParent;
        bool allDescendants;
        SpaceFilter::TemplatelessPageFilter mode;
        QList<int> spacesWithGroupPages;
        QStringList expected;
    } cases[] = {
        {"no parent lists nothing", sortedTree, Touch::NO_ID, true, true, SpaceFilter::ShowTemplatelessSpaces, {}, {}},
        {"all descendants by sort number", sortedTree, 1, false, true, SpaceFilter::ShowTemplatelessSpaces, {},
         {"4", "3", "2"}},
        {"direct children only", sortedTree, 1, false, false, SpaceFilter::ShowTemplatelessSpaces, {}, {"3", "2"}},
        {"the parent as well", sortedTree, 1, true, true, SpaceFilter::ShowTemplatelessSpaces, {}, {"1", "4", "3", "2"}},
        {"a deeper parent", sortedTree, 2, false, true, SpaceFilter::ShowTemplatelessSpaces, {}, {"4"}},
        {"a parent that is not held", sortedTree, 9, false, true, SpaceFilter::ShowTemplatelessSpaces, {}, {}},
        {"equal sort numbers keep user-number order", equalSortNumbers, 1, false, true,
         SpaceFilter::ShowTemplatelessSpaces, {}, {"4", "2", "3"}},
        {"spaces without pages shown", pagelessTree, 1, true, true, SpaceFilter::ShowTemplatelessSpaces, {},
         {"1", "2", "3", "4", "5", "6"}},
        {"spaces without pages hidden, the parent too", pagelessTree, 1, true, true,
         SpaceFilter::HideTemplatelessSpaces, {}, {"6"}},
        {"parents of spaces with pages, at any depth, and listed spaces", pagelessTree, 1, false, true,
         SpaceFilter::ShowTemplatelessParentsOfChildrenWithTemplatePage, {5}, {"2", "4", "5", "6"}},
        {"parents of spaces with pages, without the list", pagelessTree, 1, true, true,
         SpaceFilter::ShowTemplatelessParentsOfChildrenWithTemplatePage, {}, {"1", "2", "4", "6"}},
    };
    for (const auto& row : cases) {
        LoadedV1Lists lists(row.project());
        SpaceFilter filter;
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
        filter.setSourceModel(lists.spaces.get());
        filter.setIncludeParent(row.includeParent);
        filter.setIncludeAllDescendants(row.allDescendants);
        filter.setTemplatelessPageFilterMode(row.mode);
        filter.setSpaceIdsWithGroupTemplatePage(row.spacesWithGroupPages);
        filter.setParentSpaceId(row.parent);
        EXPECT_EQ(rowTexts(filter, {257}), row.expected) << row.what;
        EXPECT_EQ(filter.count(), row.expected.size()) << row.what;
    }
}

TEST(SpaceSortFilterModel, DefaultsAndChangesAreAnnounced)
{
    LoadedV1Lists lists(sortedTree());
    SpaceFilter filter;
    EXPECT_EQ(filter.parentSpaceId(), Touch::NO_ID);
    EXPECT_FALSE(filter.includeParent());
    EXPECT_TRUE(filter.includeAllDescendants());
    EXPECT_EQ(filter.templatelessPageFilterMode(), SpaceFilter::ShowTemplatelessSpaces);
    filter.setSourceModel(lists.spaces.get());
    QSignalSpy changed(&filter, &SpaceFilter::modelChanged);
    filter.setParentSpaceId(1);
    EXPECT_GE(changed.count(), 1);
    changed.clear();
    filter.setParentSpaceId(1);
    filter.setIncludeAllDescendants(true);
    EXPECT_EQ(changed.count(), 0) << "an equal value changes nothing";

    // A source that is not the space list lists nothing.
    Touch::V1::QmlSpaceSortFilterModel wrongSource;
    wrongSource.setSourceModel(lists.groups.get());
    wrongSource.setParentSpaceId(1);
    EXPECT_EQ(wrongSource.rowCount(), 0);
}

TEST(GroupSortFilterModel, ListsTheGroupsOfOneSpaceByUserNumber)
{
    TouchProjectBuilder builder;
    builder.root(5)
        .space(5, -1, 5, "Hall")
        .space(6, 5, 6, "Stage")
        .group(51, 5, 12, "Twelve")
        .group(52, 5, 3, "Three", {})
        .group(53, 5, 7, "Seven")
        .group(61, 6, 1, "Elsewhere");
    LoadedV1Lists lists(std::move(builder));

    Touch::V1::QmlGroupSortFilterModel filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filter.setSourceModel(lists.groups.get());
    EXPECT_EQ(filter.count(), 0) << "no space chosen";
    QSignalSpy changed(&filter, &Touch::V1::QmlGroupSortFilterModel::modelChanged);
    filter.setParentSpaceId(5);
    EXPECT_EQ(rowTexts(filter, {258}), (QStringList{"7", "12"}));
    EXPECT_GE(changed.count(), 1);
    filter.setTemplatelessPagesVisible(true);
    EXPECT_EQ(rowTexts(filter, {258}), (QStringList{"3", "7", "12"}));

    Touch::V1::QmlGroupSortFilterModel forSpace(lists.groups.get(), 6);
    EXPECT_EQ(rowTexts(forSpace, {257}), (QStringList{"61"}));
}

class SpaceGroupModelTest : public ::testing::Test
{
protected:
    // 1 -> (2, 3); 2 holds groups 20 and 21 (user numbers 5 and 1), 1 holds group 10,
    // 3 holds none. Space 3 offers no page; group 22 of space 2 neither.
    static TouchProjectBuilder project()
    {
        TouchProjectBuilder builder;
        builder.root(1)
            .space(1, -1, 1, "Building")
            .space(2, 1, 2, "Hall")
            .space(3, 1, 3, "Office", {})
            .group(10, 1, 9, "Facade")
            .group(20, 2, 5, "Downlights")
            .group(21, 2, 1, "Wallwash", {{Touch::ColourOverride, 0}})
            .group(22, 2, 7, "Service", {});
        return builder;
    }

    void SetUp() override
    {
        m_spaceFilter.setSourceModel(m_lists.spaces.get());
        m_spaceFilter.setParentSpaceId(1);
        m_spaceFilter.setIncludeAllDescendants(false);
        m_model.setRootSpaceId(1);
        m_model.setTemplatelessPagesVisible(true);
        m_model.setSpaceSortFilterModel(&m_spaceFilter);
        m_model.setGroupProxyModel(m_lists.groups.get());
    }

    QStringList entries() const
    {
        QStringList rows;
        for (int row = 0; row < m_model.rowCount(); ++row) {
            const QModelIndex index = m_model.index(row, 0);
            rows << QStringLiteral("%1 %2")
                        .arg(index.data(Touch::V1::QmlSpaceGroupModel::IsSpaceRole).toBool() ? "space" : "group")
                        .arg(index.data(Touch::V1::QmlSpaceGroupModel::IdRole).toUInt());
        }
        return rows;
    }

    LoadedV1Lists m_lists{project()};
    SpaceFilter m_spaceFilter;
    Touch::V1::QmlSpaceGroupModel m_model;
    QAbstractItemModelTester m_tester{&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SpaceGroupModelTest, EachSpaceIsFollowedByItsGroupsByUserNumber)
{
    EXPECT_EQ(entries(), (QStringList{"space 2", "group 21", "group 20", "group 22", "space 3"}));
    EXPECT_EQ(m_model.count(), 5);

    const struct
    {
        const char* what;
        std::function<void(SpaceFilter&, Touch::V1::QmlSpaceGroupModel&)> change;
        QStringList expected;
    } cases[] = {
        {"without pages, space 3 and group 22 are left out",
         [](SpaceFilter&, Touch::V1::QmlSpaceGroupModel& m) { m.setTemplatelessPagesVisible(false); },
         {"space 2", "group 21", "group 20"}},
        {"the root space listed by the filter",
         [](SpaceFilter& f, Touch::V1::QmlSpaceGroupModel&) { f.setIncludeParent(true); },
         {"space 1", "group 10", "space 2", "group 21", "group 20", "group 22", "space 3"}},
        {"the root's own row left out, its groups kept",
         [](SpaceFilter& f, Touch::V1::QmlSpaceGroupModel& m) {
             f.setIncludeParent(true);
             m.setIncludeParent(false);
         },
         {"group 10", "space 2", "group 21", "group 20", "group 22", "space 3"}},
        {"groups hidden",
         [](SpaceFilter&, Touch::V1::QmlSpaceGroupModel& m) { m.setGroupsVisible(false); }, {"space 2", "space 3"}},
        {"an empty space filter lists the root's groups",
         [](SpaceFilter& f, Touch::V1::QmlSpaceGroupModel&) { f.setParentSpaceId(Touch::NO_ID); }, {"group 10"}},
        {"and nothing when groups are hidden",
         [](SpaceFilter& f, Touch::V1::QmlSpaceGroupModel& m) {
             f.setParentSpaceId(Touch::NO_ID);
             m.setGroupsVisible(false);
         },
         {}},
        {"no group list: the entries stay",
         [](SpaceFilter& f, Touch::V1::QmlSpaceGroupModel& m) {
             m.setGroupProxyModel(nullptr);
             f.setParentSpaceId(Touch::NO_ID);
         },
         {"space 2", "group 0", "group 0", "group 0", "space 3"}},
    };
    for (const auto& row : cases) {
        SpaceFilter filter;
        filter.setSourceModel(m_lists.spaces.get());
        filter.setParentSpaceId(1);
        filter.setIncludeAllDescendants(false);
        Touch::V1::QmlSpaceGroupModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRootSpaceId(1);
        model.setTemplatelessPagesVisible(true);
        model.setSpaceSortFilterModel(&filter);
        model.setGroupProxyModel(m_lists.groups.get());
        row.change(filter, model);
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex index = model.index(r, 0);
            rows << QStringLiteral("%1 %2")
                        .arg(index.data(Touch::V1::QmlSpaceGroupModel::IsSpaceRole).toBool() ? "space" : "group")
                        .arg(index.data(Touch::V1::QmlSpaceGroupModel::IdRole).toUInt());
        }
        EXPECT_EQ(rows, row.expected) << row.what;
    }
}

TEST_F(SpaceGroupModelTest, RowsAnswerWithTheirSpaceOrGroupRoles)
{
    const QModelIndex hall = m_model.index(0, 0);
    const QModelIndex wallwash = m_model.index(1, 0);
    EXPECT_EQ(hall.data(257).toUInt(), 2u);
    EXPECT_EQ(hall.data(258).toUInt(), 2u);
    EXPECT_EQ(hall.data(259).toUInt(), 2u);
    EXPECT_EQ(hall.data(260).toString(), "Hall");
    EXPECT_EQ(hall.data(Qt::DisplayRole).toString(), "Hall");
    EXPECT_TRUE(hall.data(264).toBool());
    EXPECT_TRUE(hall.data(269).toBool());
    EXPECT_EQ(wallwash.data(257).toUInt(), 21u);
    EXPECT_EQ(wallwash.data(258).toUInt(), 1u);
    EXPECT_EQ(wallwash.data(260).toString(), "Wallwash");
    EXPECT_EQ(wallwash.data(Qt::DisplayRole).toString(), "Wallwash");
    EXPECT_EQ(wallwash.data(263).value<QColor>(), QColor::fromRgba(0xff800000u + 21));
    EXPECT_FALSE(wallwash.data(266).toBool());
    EXPECT_TRUE(wallwash.data(268).toBool());
    EXPECT_FALSE(wallwash.data(269).toBool());
    for (int role : {259, 261, 262, 264, 265, 270})
        EXPECT_FALSE(wallwash.data(role).isValid()) << role;
    EXPECT_FALSE(m_model.index(9, 0).data(257).isValid());
    const QHash<int, QByteArray> names = m_model.roleNames();
    EXPECT_EQ(names.value(257), "id");
    EXPECT_EQ(names.value(259), "sortNumber");
    EXPECT_EQ(names.value(269), "isSpace");
}

TEST_F(SpaceGroupModelTest, RebuildsOnItsSettingsAndItsSpaceFilterOnly)
{
    QSignalSpy resets(&m_model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy changed(&m_model, &Touch::V1::QmlSpaceGroupModel::modelChanged);
    m_model.setRootSpaceId(1);
    m_model.setSpaceSortFilterModel(&m_spaceFilter);
    m_model.setGroupsVisible(true);
    EXPECT_EQ(resets.count(), 0) << "equal values change nothing";

    m_spaceFilter.setIncludeParent(true);
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(entries().value(0), "space 1");
    EXPECT_EQ(changed.count(), resets.count());

    // A space filter that was replaced is no longer followed.
    SpaceFilter other;
    other.setSourceModel(m_lists.spaces.get());
    m_model.setSpaceSortFilterModel(&other);
    EXPECT_EQ(entries(), QStringList{"group 10"});
    resets.clear();
    m_spaceFilter.setParentSpaceId(2);
    EXPECT_EQ(resets.count(), 0);
}

} // namespace touch_engine_test
