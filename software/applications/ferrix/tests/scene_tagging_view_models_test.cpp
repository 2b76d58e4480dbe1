// The view state of a scene tagging run: the (scene, tag) pairs, the selection and hover,
// the none/some/all states of tags and tag sets, and the item roles and row refreshes the
// two tagging views paint from.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "models/scene_models.h"
#include "models/zelvo_application_models.h"
#include "ru_dev/models/tag_model.h"
#include "scene_tagging_test_support.h"
#include "tagging/display_data_cache.h"
#include "tagging/tag_set_model.h"
#include "tagging/tagging_data.h"
#include "tagging/tagging_proxy_model.h"

namespace scene_tagging_view_models_test {
namespace {

using scene_tagging_test::inContext;

// Tests the view state without the helper's widgets. The cache holds the selection, the hover and
// its own copy of the (scene, tag) pairs; the tag-set model presents them per tag. After editing a
// scene's tags, a test calls updateObjects itself to bring the pairs up to date.
class SceneTaggingViewModelsTest : public scene_tagging_test::SceneTaggingModelsProject
{
protected:
    void SetUp() override
    {
        // The base class makes the project and the models that the cache and the tag-set model are
        // built on.
        SceneTaggingModelsProject::SetUp();
        cache = std::make_unique<Tagging::DisplayDataCache>(Scene::ARRAY_ID);
        tagSets = std::make_unique<Tagging::TagSetModel>(cache.get(), models->applicationModels.tags());
    }
    void TearDown() override
    {
        // The tag-set model was given a plain pointer to the cache, so it must be destroyed first.
        tagSets.reset();
        cache.reset();
        SceneTaggingModelsProject::TearDown();
    }

    void select(std::initializer_list<Archive::ObjectId> scenes)
    {
        // Ids 0 to 7 cover all the project's scenes, so nothing stays selected from an earlier
        // call.
        for (Archive::ObjectId id = 0; id < 8; ++id)
            cache->setObjectSelected(id, false);
        for (const Archive::ObjectId id : scenes)
            cache->setObjectSelected(id, true);
    }
    void retag(Archive::ObjectId scene, std::initializer_list<Archive::ObjectId> tags)
    {
        inContext([&] {
            auto edited = Archive::edit<Scene>(scene);
            // The given tags replace the old ones: retagging Warm with Calm and Lively also takes
            // Summer away.
            edited->tags.reset();
            for (const Archive::ObjectId tag : tags)
                edited->setTagged(tag, true);
        });
    }
    // The tag-set model's row of a tag or (with no tag) of a tag set.
    QModelIndex rowOf(Archive::ObjectId arrayId, Archive::ObjectId id) const
    {
        // The array id decides which level is searched, 46 for tag sets and 47 for tags. The id
        // alone would not do, because Seasons and Summer are both 0.
        const QAbstractItemModel* model = tagSets->model();
        for (int set = 0; set < model->rowCount(); ++set) {
            const QModelIndex parent = model->index(set, 0);
            if (arrayId == 46 && parent.data(Qt::UserRole).toUInt() == id)
                return parent;
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (arrayId == 47 && index.data(Qt::UserRole).toUInt() == id)
                    return index;
            }
        }
        // Reading from this invalid index gives 0 or false, the same as an unchecked row that is
        // not hovered.
        return {};
    }

    std::unique_ptr<Tagging::DisplayDataCache> cache;
    std::unique_ptr<Tagging::TagSetModel> tagSets;
};

TEST_F(SceneTaggingViewModelsTest, TagsAndTagSetsReportNoneSomeOrAllOfTheSelectedScenes)
{
    constexpr auto U = Qt::Unchecked;
    constexpr auto P = Qt::PartiallyChecked;
    constexpr auto C = Qt::Checked;
    // A selection and the states expected for three tags and the two enabled tag sets.
    struct Row
    {
        const char* what;
        std::initializer_list<Archive::ObjectId> selection;
        Qt::CheckState summer, winter, calm, seasons, moods;
    };
    // A tag is checked when all selected scenes carry it and partly checked when just some do.
    // With Bright and Warm selected, Summer is on both, while Calm is on Warm only, which makes
    // Calm and its set Moods partial. An empty selection gives unchecked, not "all of none".
    const Row rows[] = {
        {"nothing selected", {}, U, U, U, U, U},
        {"Bright alone carries Summer", {Bright}, C, U, U, C, U},
        {"Warm carries Summer and Calm", {Warm}, C, U, C, C, C},
        {"Bright and Dim: Summer on one of two", {Bright, Dim}, P, U, U, P, U},
        {"Bright and Warm: Summer on both, Calm on one", {Bright, Warm}, C, U, P, C, P},
        {"Dim carries nothing", {Dim}, U, U, U, U, U},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        select(row.selection);
        EXPECT_EQ(cache->tagStateOfTag(Summer), row.summer);
        EXPECT_EQ(cache->tagStateOfTag(Winter), row.winter);
        EXPECT_EQ(cache->tagStateOfTag(Calm), row.calm);
        EXPECT_EQ(cache->tagStateOfTagSet(Seasons), row.seasons);
        EXPECT_EQ(cache->tagStateOfTagSet(Moods), row.moods);
        // No tag set has id 7; asking for it gives unchecked.
        EXPECT_EQ(cache->tagStateOfTagSet(7), U) << "a missing tag set";
        // The proxy shows the same states on the tag side.
        EXPECT_EQ(rowOf(47, Summer).data(Tagging::TagStateRole).toInt(), int(row.summer));
        EXPECT_EQ(rowOf(46, Moods).data(Tagging::TagStateRole).toInt(), int(row.moods));
    }
    // A set counts a scene that carries any of its tags: Bright has Summer, Dim nothing,
    // and with Winter on Dim both carry a Seasons tag though neither tag is on both.
    retag(Dim, {Winter});
    // The retagging changed the stored scene only. The cache has to read Dim again before Winter
    // counts in the states below.
    cache->updateObjects(bitsOf({Dim}));
    select({Bright, Dim});
    EXPECT_EQ(cache->tagStateOfTag(Summer), P);
    EXPECT_EQ(cache->tagStateOfTag(Winter), P);
    // The set's state is worked out per scene and not from the states of its tags: two partial
    // tags still make a checked set.
    EXPECT_EQ(cache->tagStateOfTagSet(Seasons), C);
}

TEST_F(SceneTaggingViewModelsTest, TheTagSideListsTheEnabledTagSetsWithTheirTagsAsTaggingRows)
{
    // The tester watches the model's consistency as long as it lives. In this mode it logs a
    // problem as a warning and does not fail the test itself.
    QAbstractItemModelTester tester(tagSets->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    const QAbstractItemModel* model = tagSets->model();
    EXPECT_FALSE(tagSets->isEmpty());
    ASSERT_EQ(model->rowCount(), 2) << "the disabled Alarm set is left out";
    QStringList rows;
    for (int set = 0; set < model->rowCount(); ++set) {
        const QModelIndex parent = model->index(set, 0);
        EXPECT_EQ(parent.data(Tagging::ArrayIdRole).toUInt(), 46u);
        QStringList tags;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex tag = model->index(row, 0, parent);
            EXPECT_EQ(tag.data(Tagging::ArrayIdRole).toUInt(), 47u);
            EXPECT_EQ(tag.data(Tagging::TagNamesRole).toString(), QString()) << "only objects have tag names";
            tags << tag.data().toString();
        }
        rows << parent.data().toString() + QStringLiteral(": ") + tags.join(QLatin1Char(','));
    }
    // By id Seasons (0) would come before Moods (1), so this order shows that the names decide.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Moods: Calm,Lively"), QStringLiteral("Seasons: Summer,Winter")}))
        << "sorted by name";
}

TEST_F(SceneTaggingViewModelsTest, SceneRowsCarryTheirSelectionTagNamesAndTheHoveredTag)
{
    TaggingProxyModel scenes(cache.get(), SceneModel::ArrayRole, Qt::UserRole + 1);
    scenes.setSourceModel(models->applicationModels.scenes());
    QAbstractItemModelTester tester(&scenes, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Looked up anew on each call, so no index is kept across the changes made below.
    const auto row = [&](Archive::ObjectId scene) { return SceneModel::indexForScene(&scenes, scene); };
    ASSERT_TRUE(row(Warm).isValid());
    EXPECT_EQ(row(Warm).data(Tagging::ArrayIdRole).toUInt(), 48u);
    EXPECT_EQ(row(Warm).data(Tagging::TagNamesRole).toString(), QStringLiteral("Summer, Calm"));
    EXPECT_EQ(row(Dim).data(Tagging::TagNamesRole).toString(), QString()) << "no tags, no subtitle";
    // On a scene row this role tells whether the scene is selected, whereas on a tag row it tells
    // how many of the selected scenes carry the tag.
    EXPECT_EQ(row(Warm).data(Tagging::TagStateRole).toInt(), int(Qt::Unchecked));
    cache->setObjectSelected(Warm, true);
    EXPECT_EQ(row(Warm).data(Tagging::TagStateRole).toInt(), int(Qt::Checked)) << "a selected scene";
    EXPECT_EQ(scenes.arrayIdOf(row(Warm)), 48u);
    EXPECT_EQ(scenes.objectIdOf(row(Warm)), Warm);

    // Hovering Summer marks its own row and every scene carrying it.
    cache->setHoveredTag(Summer);
    EXPECT_TRUE(rowOf(47, Summer).data(Tagging::HoverRole).toBool());
    EXPECT_FALSE(rowOf(47, Calm).data(Tagging::HoverRole).toBool());
    EXPECT_FALSE(rowOf(46, Seasons).data(Tagging::HoverRole).toBool()) << "a tag set is never hovered";
    EXPECT_TRUE(row(Bright).data(Tagging::HoverRole).toBool());
    EXPECT_TRUE(row(Warm).data(Tagging::HoverRole).toBool());
    EXPECT_FALSE(row(Dim).data(Tagging::HoverRole).toBool());
    // INVALID_OBJECT stands for no hovered tag.
    cache->setHoveredTag(Archive::INVALID_OBJECT);
    EXPECT_FALSE(row(Warm).data(Tagging::HoverRole).toBool()) << "leaving the tag removes the outlines";

    // An unnamed tag is named by its number.
    inContext([] { Archive::edit<Tag>(Calm)->userObjectId.setName(QString()); });
    // The number is the tag's user id: Calm has id 2 and was created with user id 3. The new name
    // shows without a call to updateObjects, since the cache's pairs hold ids and not names.
    EXPECT_EQ(row(Warm).data(Tagging::TagNamesRole).toString(), QStringLiteral("Summer, Tag 3"));
}

TEST_F(SceneTaggingViewModelsTest, SelectionAndHoverAreAnnouncedOnlyWhenTheyChange)
{
    // The spy can record the signal's bitvector argument only if the type is registered.
    qRegisterMetaType<bitvector>("bitvector");
    QSignalSpy selections(cache.get(), &Tagging::DisplayDataCache::objectSelectionChanged);
    QSignalSpy hovers(cache.get(), &Tagging::DisplayDataCache::hoveredTagChanged);
    cache->setObjectSelected(Warm, true);
    cache->setObjectSelected(Warm, true);
    // Three calls, one signal: the second changes nothing, and an invalid id is ignored.
    cache->setObjectSelected(Archive::INVALID_OBJECT, true);
    ASSERT_EQ(selections.count(), 1) << "selecting a selected scene again";
    EXPECT_EQ(selections.at(0).at(0).value<Archive::ObjectId>(), Warm);
    const bitvector tags = selections.at(0).at(1).value<bitvector>();
    // The signal carries the scene's tags as one bit for each possible tag id, 800 in all. For
    // Warm, the bits of Summer and Calm are set.
    EXPECT_EQ(tags.size(), 800u);
    EXPECT_EQ(tags.count(), 2u);
    EXPECT_TRUE(tags.test(Summer) && tags.test(Calm));
    EXPECT_TRUE(cache->isObjectSelected(Warm));
    EXPECT_FALSE(cache->isObjectSelected(Dim));

    cache->setHoveredTag(Calm);
    cache->setHoveredTag(Calm);
    cache->setHoveredTag(Archive::INVALID_OBJECT);
    ASSERT_EQ(hovers.count(), 2) << "hovering the hovered tag again";
    // The signal gives the old tag, then the new one. The three calls go from none to Calm, stay
    // there silently, and go back to none.
    EXPECT_EQ(hovers.at(0).at(0).value<Archive::ObjectId>(), Archive::INVALID_OBJECT);
    EXPECT_EQ(hovers.at(0).at(1).value<Archive::ObjectId>(), Calm);
    EXPECT_EQ(hovers.at(1).at(0).value<Archive::ObjectId>(), Calm);
}

TEST_F(SceneTaggingViewModelsTest, ReReadingASceneAnnouncesTheRemovedPairsThenTheAddedOnes)
{
    // Both signals write into one list, so the order between removed and added pairs can be
    // checked.
    QList<std::pair<QString, TagInstance>> heard;
    QObject::connect(&cache->data(), &Tagging::Data::tagAdded,
                     [&](TagInstance pair) { heard.append({QStringLiteral("added"), pair}); });
    QObject::connect(&cache->data(), &Tagging::Data::tagRemoved,
                     [&](TagInstance pair) { heard.append({QStringLiteral("removed"), pair}); });
    int forwarded = 0;
    QObject::connect(cache.get(), &Tagging::DisplayDataCache::tagsChanged, [&](TagInstance) { ++forwarded; });

    // Reading the scenes again compares them with the pairs already held, and equal tags are not
    // announced.
    cache->updateObjects(bitsOf({Bright, Dim, Warm}));
    EXPECT_TRUE(heard.isEmpty()) << "scenes whose tags did not change";
    retag(Warm, {Calm, Lively});
    // Warm goes from Summer and Calm to Calm and Lively. Calm is in both, so only Summer is
    // removed and only Lively added.
    cache->updateObjects(bitsOf({Warm, 40}));
    const QList<std::pair<QString, TagInstance>> expected{{QStringLiteral("removed"), TagInstance{Warm, Summer}},
                                                          {QStringLiteral("added"), TagInstance{Warm, Lively}}};
    EXPECT_EQ(heard, expected) << "scene 40 does not exist and is skipped";
    // The cache passes on one signal for each pair, whether it was added or removed.
    EXPECT_EQ(forwarded, 2);
    EXPECT_EQ(cache->data().objectsWithTag(Summer), bitsOf({Bright}));
    EXPECT_EQ(cache->data().objectsWithTagSet(Moods), bitsOf({Warm}));
    EXPECT_EQ(cache->data().objectsWithTagSet(9), bitsOf({})) << "a missing tag set";
    EXPECT_TRUE(cache->isTagged(Warm, Lively));
    EXPECT_FALSE(cache->isTagged(Warm, Summer));
    // Left are Bright with Summer, and Warm with Calm and with Lively.
    EXPECT_EQ(cache->data().instances().size(), 3u);
}

TEST_F(SceneTaggingViewModelsTest, TheTagSideRefreshesOnlyTheRowsConcerned)
{
    QStringList refreshed;
    QObject::connect(tagSets->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         // The handler notes only the first row of a range, so a wider range would
                         // hide rows from the list below.
                         EXPECT_EQ(from, to) << "one row at a time";
                         refreshed << from.data().toString();
                     });
    cache->setHoveredTag(Winter);
    cache->setHoveredTag(Calm);
    // The first hover refreshes Winter. The second refreshes Winter again, which loses its mark,
    // and then Calm, which gains it.
    EXPECT_EQ(refreshed, (QStringList{QStringLiteral("Winter"), QStringLiteral("Winter"), QStringLiteral("Calm")}));
    refreshed.clear();
    cache->setObjectSelected(Warm, true);
    // Warm carries Summer and Calm. Moods comes before Seasons because the sets are sorted by
    // name.
    EXPECT_EQ(refreshed, (QStringList{QStringLiteral("Summer"), QStringLiteral("Calm"), QStringLiteral("Moods"),
                                      QStringLiteral("Seasons")}))
        << "the scene's tags, then each tag set once, in row order";
    refreshed.clear();
    retag(Dim, {Lively});
    cache->updateObjects(bitsOf({Dim}));
    // Dim is not selected, so no check state changes, yet the rows of the added tag and its set
    // are still refreshed.
    EXPECT_EQ(refreshed, (QStringList{QStringLiteral("Lively"), QStringLiteral("Moods")}));

    // A tag that is gone refreshes nothing.
    refreshed.clear();
    inContext([] {
        // The tag is deleted and taken off Dim in one commit, so by the time the cache reads Dim
        // again, the removed pair names a tag that no longer exists.
        Archive::remove(47, Archive::get<Tag>(Lively));
        Archive::edit<Scene>(Dim)->setTagged(Lively, false);
    });
    cache->updateObjects(bitsOf({Dim}));
    // Not even the row of Moods is refreshed. The message lists the rows that were, if the check
    // fails.
    EXPECT_TRUE(refreshed.isEmpty()) << refreshed.join(QLatin1Char(',')).toStdString();
}

} // namespace
} // namespace scene_tagging_view_models_test
