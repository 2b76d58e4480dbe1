/*
 * Checks the list model that adds space facts to preset templates, and the proxy that filters and
 * sorts it. The fixture writes spaces, scenes and a clip to a scratch database, lets the library
 * number and add their templates, and fills a table of space facts that differs on purpose from
 * the database. Data runs from the library through the model, which looks up the facts, to the
 * proxy, which picks rows by kind, space, restriction and tag. Tests change the proxy's settings
 * or the table and compare the scene ids left in view.
 */
#include <gtest/gtest.h>

#include <set>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/zelvo_preset_library.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "models/zelvo_preset_library_models.h"
#include "output/media_clip.h"
#include "preset_library/preset_tag_model.h"
#include "project/preset_template_state.h"
#include "ru_dev/media_meta_data_provider.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "space_facts_test_support.h"

namespace zelvo_preset_library_models_test {

using Restriction = PresetSpaceRestriction;
using space_facts_test::TableSpaceMetaData;

// The project space 0 holds spaces 1 and 3; space 2 lies in 1. A static scene sits in each
// space, a second one in space 1 and one in space 9, which the metadata does not know; a
// dynamic scene has no template. One media clip.
class ZelvoPresetLibraryModelsTest : public ::testing::Test
{
protected:
    // Initialisers use members declared above them, and destruction runs the other way, so the
    // proxy and model go before the library and the facts they were built on. Keep this order.
    ScratchProjectDatabase m_database;
    MediaMetaDataProvider m_provider;
    ZelvoPresetLibrary m_library{m_provider};
    TableSpaceMetaData m_spaces;
    ZelvoPresetLibraryModel m_model{m_library, m_spaces};
    ZelvoPresetLibrarySortFilterModel m_proxy{m_library};

    void SetUp() override
    {
        {
            Archive::EditContext context;
            addSpace(0, -1);
            addSpace(1, 0);
            addSpace(2, 1);
            addSpace(3, 0);
            // This space exists in the database but gets no entry in the facts below, which makes
            // it the case of an unknown space.
            addSpace(9, 0);
            addScene(10, Scene::Static, 0, "Lobby");
            addScene(11, Scene::Static, 1, "Hall 10");
            addScene(12, Scene::Static, 1, "Hall 9");
            addScene(13, Scene::Static, 2, "Stage");
            addScene(14, Scene::Static, 3, "Bar");
            addScene(15, Scene::Static, 9, "Attic");
            addScene(16, Scene::Dynamic, 1, "Party");
            auto* clip = new MediaClip();
            // A version 5 UUID is computed from the name, so the clip has the same resource id in
            // every run.
            clip->mediaResource = QUuid::createUuidV5(QUuid(), QStringLiteral("sunset"));
            clip->id = UserObjectId(1, QStringLiteral("Sunset"));
            addNewObject<MediaClip>(1, clip);
            // The project numbers its scene and media templates as they are created.
            auto* state = new PresetTemplateState();
            state->templateNumbers[clip->mediaResource] = 99;
            // Scenes 10 to 15 get the numbers 110 to 115, clear of the clip's 99. Scene 16 is
            // dynamic and gets none.
            for (int32_t scene = 10; scene <= 15; ++scene)
                state->templateNumbers[scenePresetTemplateId(scene)] = uint16_t(100 + scene);
            addNewObject<PresetTemplateState>(PresetTemplateState::OBJECT_ID, state);
            context.commit();
        }
        {
            Archive::EditContext context;
            // The numbers are assigned in a second context, after the objects are committed, and
            // the templates are added once that context is committed too.
            m_library.assignTemplateNumbers();
            context.commit();
        }
        m_library.addProjectTemplates();
        // A depth-first order that differs from the id order, to tell the two apart.
        m_spaces.facts = {{0, {QColor(Qt::white), 1, 0, {}}},
                          {1, {QColor(Qt::red), 2, 2, {QColor(Qt::white)}}},
                          {2, {QColor(Qt::green), 3, 3, {QColor(Qt::white), QColor(Qt::red)}}},
                          {3, {QColor(Qt::blue), 2, 1, {QColor(Qt::white)}}}};
        m_proxy.setSourceModel(&m_model);
    }

    static void addSpace(Archive::ObjectId id, int32_t parent)
    {
        auto* space = new Space();
        space->location.spaceId = Archive::ObjectId(parent);
        addNewObject<Space>(id, space);
    }
    static void addScene(Archive::ObjectId id, uint8_t type, Archive::ObjectId spaceId, const char* name)
    {
        auto* scene = new Scene();
        scene->type = type;
        // The content id equals the object id, so the tests can use one number for a scene in both
        // roles.
        scene->contentId = int32_t(id);
        scene->location.spaceId = spaceId;
        // One number for all, so that the names alone order scenes of one space.
        scene->userId = UserObjectId(1, QString::fromLatin1(name));
        addNewObject<Scene>(id, scene);
    }

    int32_t sceneAt(const QAbstractItemModel& model, int row) const
    {
        // Role 257 holds the template id. For a template that belongs to no scene the result is
        // negative, which shownScenes relies on to skip effects and media.
        return m_library.sceneOf(PresetTemplates::PresetTemplateId(model.index(row, 0).data(257).toInt()));
    }
    // The scenes the proxy shows, in its order.
    std::vector<int32_t> shownScenes() const
    {
        std::vector<int32_t> scenes;
        for (int row = 0; row < m_proxy.rowCount(); ++row)
            if (sceneAt(m_proxy, row) >= 0)
                scenes.push_back(sceneAt(m_proxy, row));
        return scenes;
    }
    QModelIndex sourceRowOfScene(int32_t sceneId) const
    {
        for (int row = 0; row < m_model.rowCount(); ++row)
            if (sceneAt(m_model, row) == sceneId)
                return m_model.index(row, 0);
        // An invalid index means that no row shows the scene, so callers check isValid before they
        // read from it.
        return {};
    }
};

TEST_F(ZelvoPresetLibraryModelsTest, SpaceRolesDescribeTheScenesSpace)
{
    QAbstractItemModelTester tester(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // 51 effect templates, one media clip and the six static scenes 10 to 15. The dynamic scene
    // adds no row.
    ASSERT_EQ(m_model.rowCount(), 51 + 1 + 6);

    // The expected order is the third entry of a space's facts, and the depth is one less than the
    // second: scene 13 lies in space 2, whose facts hold 3 and 3, so order 3 and depth 2. A space
    // without facts, or a template without a space, gets order 30, depth 0 and the default colour.
    struct Case
    {
        int32_t scene;
        uint order;
        QVariant space;
        QColor colour;
        uint depth;
        std::vector<QColor> enclosing;
    } cases[] = {
        {13, 3, 2u, Qt::green, 2, {Qt::white, Qt::red}},
        {14, 1, 3u, Qt::blue, 1, {Qt::white}},
        {10, 0, 0u, Qt::white, 0, {}},
        {15, 30, 9u, m_spaces.defaultColour(), 0, {}},
        {-1, 30, 0, m_spaces.defaultColour(), 0, {}}, // an effect template
    };
    for (const Case& c : cases) {
        const QModelIndex row = c.scene < 0 ? m_model.index(0, 0) : sourceRowOfScene(c.scene);
        ASSERT_TRUE(row.isValid()) << c.scene;
        EXPECT_EQ(row.data(260), QVariant(c.order)) << c.scene;
        EXPECT_EQ(row.data(261), c.space) << c.scene;
        EXPECT_EQ(row.data(262).value<QColor>(), c.colour) << c.scene;
        EXPECT_EQ(row.data(263), QVariant(c.depth)) << c.scene;
        EXPECT_EQ(row.data(264).value<std::vector<QColor>>(), c.enclosing) << c.scene;
    }
    EXPECT_EQ(sourceRowOfScene(13).data(259).toInt(), 100) << "the base roles still answer";
    EXPECT_FALSE(m_model.data(QModelIndex(), 260).isValid());

    QSignalSpy changed(&m_model, &ZelvoPresetLibraryModel::dataChanged);
    // The table is a plain member that a test can change silently, so the model relies on these
    // signals. Each leads to one dataChanged.
    emit m_spaces.orderChanged();
    emit m_spaces.coloursChanged();
    EXPECT_EQ(changed.size(), 2) << "the space roles follow the metadata";
}

TEST_F(ZelvoPresetLibraryModelsTest, KindsSpaceAndRestrictionChooseTheRows)
{
    QAbstractItemModelTester tester(&m_proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The kinds are bits that can be combined: 1 for effects, 2 for scenes, 4 for media.
    const int all = 1 | 2 | 4;
    // Space and restriction affect scenes, not effects or media, and a scene must pass both. For
    // space 1, scene 10 lies around it, 11 and 12 in it and 13 inside it, while 14 is in the
    // sibling space 3. Adding within(1) drops 13, because its space 2 does not contain space 1.
    // With space -1 no scene is shown, whatever the kinds.
    struct Case
    {
        int kinds;
        int32_t space;
        Restriction restriction;
        int effects;
        int media;
        std::set<int32_t> scenes;
    } cases[] = {
        {1, -1, Restriction::none(), 51, 0, {}},
        {1, 1, Restriction::none(), 51, 0, {}},
        {4, 1, Restriction::none(), 0, 1, {}},
        {all, -1, Restriction::none(), 51, 1, {}},
        // Scenes in the space, in spaces inside it and in spaces around it; not in siblings.
        {all, 1, Restriction::none(), 51, 1, {10, 11, 12, 13}},
        {2, 1, Restriction::none(), 0, 0, {10, 11, 12, 13}},
        {2, 2, Restriction::none(), 0, 0, {10, 11, 12, 13}},
        {2, 3, Restriction::none(), 0, 0, {10, 14}},
        {2, 0, Restriction::none(), 0, 0, {10, 11, 12, 13, 14, 15}},
        {2, 1, Restriction::excludeScenes(), 0, 0, {}},
        {2, 1, Restriction::within(-1), 0, 0, {}},
        // The restriction's space must lie within the scene's.
        {2, 1, Restriction::within(2), 0, 0, {10, 11, 12, 13}},
        {2, 1, Restriction::within(1), 0, 0, {10, 11, 12}},
        {2, 1, Restriction::within(3), 0, 0, {10}},
        {2, 0, Restriction::within(0), 0, 0, {10}},
    };
    // One proxy serves all cases, so each case sets all three values and takes nothing over from
    // the one before.
    for (const Case& c : cases) {
        m_proxy.setKinds(c.kinds);
        m_proxy.setSpace(c.space);
        m_proxy.setSpaceRestriction(c.restriction);
        int effects = 0;
        int media = 0;
        std::set<int32_t> scenes;
        for (int row = 0; row < m_proxy.rowCount(); ++row) {
            const int kind = m_proxy.index(row, 0).data(259).toInt();
            // Role 259 tells the kind: 100 is a scene and 200 is media. Any other value counts as
            // an effect here.
            if (kind == 100)
                scenes.insert(sceneAt(m_proxy, row));
            else
                ++(kind == 200 ? media : effects);
        }
        const std::string label = std::to_string(c.kinds) + "/" + std::to_string(c.space) + "/" +
                                  std::to_string(c.restriction.state) + ":" + std::to_string(c.restriction.spaceId);
        EXPECT_EQ(effects, c.effects) << label;
        EXPECT_EQ(media, c.media) << label;
        EXPECT_EQ(scenes, c.scenes) << label;
    }
}

TEST_F(ZelvoPresetLibraryModelsTest, ACheckedTagHidesMediaButNotScenes)
{
    PresetTemplates::TagModel tags;
    tags.setTags(m_library.allCategories());
    m_proxy.setTagModel(&tags);
    m_proxy.setKinds(1 | 2 | 4);
    m_proxy.setSpace(2);
    QAbstractItemModelTester tester(&m_proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Without a tag there would be nothing to check, and the index used next would be invalid.
    ASSERT_GT(tags.rowCount(), 0);
    tags.setData(tags.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    const QString tag = tags.index(0, 0).data().toString();
    int effects = 0;
    for (int row = 0; row < m_proxy.rowCount(); ++row) {
        const QModelIndex index = m_proxy.index(row, 0);
        EXPECT_NE(index.data(259).toInt(), 200);
        if (index.data(259).toInt() != 100) {
            // Role 258 lists a template's tags. An effect has to carry the checked tag to stay,
            // whereas scenes pass without one.
            EXPECT_TRUE(index.data(258).toStringList().contains(tag));
            ++effects;
        }
    }
    // The two bounds together show that the tag kept some effects and removed others.
    EXPECT_GT(effects, 0);
    EXPECT_LT(effects, 51);
    // These are scenes 10 to 13, the same four that space 2 shows with no tag checked.
    EXPECT_EQ(shownScenes().size(), 4u);
}

TEST_F(ZelvoPresetLibraryModelsTest, ScenesComeLastBySpaceOrderThenSpaceIdThenName)
{
    m_proxy.setKinds(1 | 2 | 4);
    // Space 0 encloses the others, so all six scenes are in view and their full order can be
    // compared.
    m_proxy.setSpace(0);
    QAbstractItemModelTester tester(&m_proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int total = m_proxy.rowCount();
    ASSERT_EQ(total, 51 + 1 + 6);
    for (int row = 0; row < 52; ++row)
        EXPECT_NE(m_proxy.index(row, 0).data(259).toInt(), 100) << row;
    // Orders: 0 → 0, 3 → 1, 1 → 2, 2 → 3, 9 unknown → 30; "Hall 9" before "Hall 10".
    EXPECT_EQ(shownScenes(), (std::vector<int32_t>{10, 14, 12, 11, 13, 15}));

    // Effect and media presets mix by name.
    QStringList others;
    for (int row = 0; row < 52; ++row)
        others << m_proxy.index(row, 0).data().toString();
    EXPECT_LT(others.indexOf(QStringLiteral("Strobe")), others.indexOf(QStringLiteral("Sunset")));
    // indexOf gives -1 for a missing name, which would satisfy the less-than check that follows,
    // so presence is tested first.
    EXPECT_GT(others.indexOf(QStringLiteral("Chase")), -1);
    EXPECT_LT(others.indexOf(QStringLiteral("Chase")), others.indexOf(QStringLiteral("Sunset")));

    // Unknown spaces sort by space id among themselves.
    m_spaces.facts.erase(3);
    // Spaces 1, 3 and 9 now share order 30 and fall back to their ids. Space 2 keeps order 3, so
    // scene 13 moves up behind 10, followed by 12 and 11 from space 1, 14 from space 3 and 15 from
    // space 9.
    m_spaces.facts.erase(1);
    // Erasing entries sends no signal, so the proxy learns of the new order through this one.
    emit m_spaces.orderChanged();
    EXPECT_EQ(shownScenes(), (std::vector<int32_t>{10, 13, 12, 11, 14, 15}));
}

// Counts the filter runs.
class CountingProxy : public ZelvoPresetLibrarySortFilterModel
{
public:
    using ZelvoPresetLibrarySortFilterModel::ZelvoPresetLibrarySortFilterModel;
    // Mutable because filterAcceptsRow is const and still has to count.
    mutable int runs = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        ++runs;
        return ZelvoPresetLibrarySortFilterModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

TEST_F(ZelvoPresetLibraryModelsTest, SettingAnUnchangedValueDoesNotRerunTheFilter)
{
    CountingProxy proxy(m_library);
    proxy.setSourceModel(&m_model);
    proxy.setKinds(3);
    proxy.setSpace(1);
    proxy.setSpaceRestriction(Restriction::within(2));
    // Setting up the proxy has already run the filter, so the count starts again from 0 before the
    // same values are set once more.
    proxy.runs = 0;
    proxy.setKinds(3);
    proxy.setSpace(1);
    proxy.setSpaceRestriction(Restriction::within(2));
    EXPECT_EQ(proxy.runs, 0);
    proxy.setSpaceRestriction(Restriction::within(3));
    EXPECT_GT(proxy.runs, 0) << "another space is another restriction";

    // Restrictions without a space compare by state alone.
    EXPECT_EQ(Restriction({Restriction::ExcludeScenes, 4}), Restriction::excludeScenes());
    // For within the space does count, so 4 and 5 differ, although the state is the same.
    EXPECT_FALSE(Restriction::within(4) == Restriction::within(5));
    EXPECT_FALSE(Restriction::none() == Restriction::excludeScenes());
}

} // namespace zelvo_preset_library_models_test
