/*
 * Checks how a tag model announces its changes and how a library filter reacts to them. The first
 * tests attach a recorder to the model and compare signal counts, the reset state and the changed
 * range. The later ones bind the model to a filter: one counts filter runs, the other reads back
 * the names that pass. Signals arrive synchronously, so each expectation can follow directly on
 * the call it concerns. Counters add up across steps and are set to 0 where a step needs its own
 * count.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringListModel>

#include "preset_library/library_sort_filter_model.h"
#include "preset_library/preset_tag_model.h"

namespace preset_tag_filter_test {

using PresetTemplates::LibrarySortFilterModel;
using PresetTemplates::TagModel;

// Counts how often the filter is run over the one-row source.
class CountingFilter : public LibrarySortFilterModel
{
public:
    // Mutable because the filter hook that counts is const.
    mutable int filterRuns = 0;

protected:
    // Accepts every row and ignores the tags, so the count tells only that a refilter happened,
    // not what it decided.
    bool filterAcceptsRow(int, const QModelIndex&) const override
    {
        ++filterRuns;
        return true;
    }
};

struct Signals
{
    // The lambdas capture this and are connected without a context object, so the recorder must
    // stay at its address and the model must emit none of these signals once the recorder is gone.
    explicit Signals(TagModel& model)
    {
        QObject::connect(&model, &TagModel::checkedTagsChanged, [this, &model] {
            ++checkedChanges;
            // Keeps the state at the latest announcement: true when no reset was open at that
            // moment, also when there was no reset at all.
            resetDoneBeforeSignal = !resetting;
            (void)model;
        });
        QObject::connect(&model, &TagModel::modelAboutToBeReset, [this] { resetting = true; });
        QObject::connect(&model, &TagModel::modelReset, [this] { resetting = false; });
        QObject::connect(&model, &TagModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                             ++dataChanges;
                             lastRange = {from.row(), to.row()};
                             lastRoles = roles;
                         });
    }
    int checkedChanges = 0;
    int dataChanges = 0;
    bool resetting = false;
    bool resetDoneBeforeSignal = false;
    std::pair<int, int> lastRange{-1, -1};
    QList<int> lastRoles;
};

void check(TagModel& model, int row)
{
    model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole);
}

TEST(PresetTagFilter, SetTagsAnnouncesOnlyWhenATagWasChecked)
{
    TagModel model;
    Signals seen(model);
    model.setTags({QStringLiteral("Colour"), QStringLiteral("Pixel")});
    EXPECT_EQ(seen.checkedChanges, 0);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    check(model, 1);
    // Discards what the check itself announced, so that the 1 expected below comes from setTags
    // alone.
    seen.checkedChanges = 0;
    model.setTags({QStringLiteral("Chase")});
    EXPECT_EQ(seen.checkedChanges, 1);
    EXPECT_TRUE(seen.resetDoneBeforeSignal) << "announced after the reset";
    EXPECT_FALSE(model.anyChecked());
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Chase"));
}

TEST(PresetTagFilter, ClearChecks)
{
    TagModel model;
    Signals seen(model);
    model.clearChecks();
    EXPECT_EQ(seen.checkedChanges, 0) << "an empty model announces nothing";
    EXPECT_EQ(seen.dataChanges, 0);

    model.setTags({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    model.clearChecks();
    // setTags on a model without checks adds nothing to the count, so this 1 belongs to
    // clearChecks.
    EXPECT_EQ(seen.checkedChanges, 1) << "announced although nothing was checked";
    EXPECT_EQ(seen.dataChanges, 1);
    EXPECT_EQ(seen.lastRange, std::make_pair(0, 2));
    EXPECT_EQ(seen.lastRoles, QList<int>{Qt::CheckStateRole});

    check(model, 2);
    EXPECT_EQ(model.checkedTags(), QStringList{QStringLiteral("c")});
    model.clearChecks();
    EXPECT_FALSE(model.anyChecked());
}

TEST(PresetTagFilter, FilterFollowsTheBoundTagModel)
{
    QStringListModel source({QStringLiteral("Rainbow")});
    CountingFilter filter;
    filter.setSourceModel(&source);
    ASSERT_EQ(filter.rowCount(), 1); // maps the source, so that a refilter runs the filter
    TagModel tags;
    tags.setTags({QStringLiteral("a"), QStringLiteral("b")});
    check(tags, 0);

    // Attaching the source and mapping it already ran the filter, so counting restarts here. With
    // one source row, one refilter adds exactly 1.
    filter.filterRuns = 0;
    filter.setTagModel(&tags);
    EXPECT_TRUE(filter.tagFilterActive());
    EXPECT_EQ(filter.filterRuns, 1);

    filter.setTagModel(&tags);
    EXPECT_EQ(filter.filterRuns, 1) << "binding the same model again changes nothing";
    filter.filterRuns = 0;
    tags.clearChecks();
    EXPECT_FALSE(filter.tagFilterActive());
    // Had the repeated binding connected a second time, one clearChecks would refilter twice and
    // give 2.
    EXPECT_EQ(filter.filterRuns, 1) << "one connection only";

    // Leaves a tag checked in the old model, so the inactive filter below can only come from
    // switching to the other one.
    check(tags, 1);
    EXPECT_TRUE(filter.tagFilterActive());

    TagModel other;
    filter.setTagModel(&other);
    EXPECT_FALSE(filter.tagFilterActive());
    filter.filterRuns = 0;
    tags.clearChecks();
    EXPECT_EQ(filter.filterRuns, 0) << "the former model is disconnected";

    filter.setTagModel(nullptr);
    EXPECT_EQ(filter.tagModel(), nullptr);
    EXPECT_EQ(filter.filterRuns, 1) << "unbinding still refilters";
}

} // namespace preset_tag_filter_test

namespace preset_tag_filter_test {

// Preset templates by name with their categories in role 258.
class TemplateList : public QAbstractListModel
{
public:
    // Filling this directly emits no model signals, so it has to be done before a filter is
    // attached.
    std::vector<std::pair<QString, QStringList>> rows;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return rows[size_t(index.row())].first;
        if (role == LibrarySortFilterModel::CATEGORIES_ROLE)
            return rows[size_t(index.row())].second;
        return {};
    }
};

QStringList shown(const LibrarySortFilterModel& filter)
{
    QStringList names;
    for (int row = 0; row < filter.rowCount(); ++row)
        names.append(filter.index(row, 0).data().toString());
    return names;
}

TEST(PresetTagFilter, CheckedTagsMustAllBeAmongTheCategories)
{
    TemplateList templates;
    templates.rows = {{QStringLiteral("Chase"), {QStringLiteral("Colour"), QStringLiteral("Pixel")}},
                      {QStringLiteral("Burst"), {QStringLiteral("Colour")}},
                      {QStringLiteral("Media"), {}}};
    LibrarySortFilterModel filter;
    filter.setSourceModel(&templates);
    TagModel tags;
    tags.setTags({QStringLiteral("Colour"), QStringLiteral("Pixel"), QStringLiteral("colour")});
    filter.setTagModel(&tags);
    // The source order is Chase, Burst, Media, so this also shows the sorting by name. Media has
    // no categories and passes only while no tag is checked.
    EXPECT_EQ(shown(filter), (QStringList{QStringLiteral("Burst"), QStringLiteral("Chase"), QStringLiteral("Media")}));

    check(tags, 0);
    EXPECT_EQ(shown(filter), (QStringList{QStringLiteral("Burst"), QStringLiteral("Chase")}));
    check(tags, 1);
    EXPECT_EQ(shown(filter), QStringList{QStringLiteral("Chase")}) << "checked tags combine with AND";
    tags.clearChecks();
    check(tags, 2);
    EXPECT_TRUE(shown(filter).isEmpty()) << "tags compare case-sensitively";
    // The tag "colour" is still checked here, so the three rows return because the model is
    // unbound.
    filter.setTagModel(nullptr);
    EXPECT_EQ(shown(filter).size(), 3);
}

} // namespace preset_tag_filter_test
