#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "appengine/zelvo_preset_library.h"
#include "archive/archive_access.h"
#include "archive/array_change.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/media_clip.h"
#include "presets/parameter_value.h"
#include "presets/parameter_records.h"
#include "project/preset_template_state.h"
#include "ru_dev/media_meta_data_provider.h"
#include "ru_dev/presets/built_in_preset_templates.h"
#include "ru_dev/presets/chase_preset_templates.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"

namespace zelvo_preset_library_test {

using PresetTemplates::NO_TEMPLATE_ID;

QUuid builtInId(std::size_t row)
{
    return QUuid(QString::fromLatin1(PresetTemplates::builtInPresetTemplates()[row].id));
}

// A project database holding the template state and what each test adds.
class ZelvoPresetLibraryTest : public ::testing::Test
{
protected:
    ScratchProjectDatabase m_database;
    MediaMetaDataProvider m_provider;
    ZelvoPresetLibrary m_library{m_provider};

    void SetUp() override
    {
        Archive::EditContext context;
        addNewObject<PresetTemplateState>(PresetTemplateState::OBJECT_ID, new PresetTemplateState());
        context.commit();
    }

    void setNumbers(const std::map<QUuid, uint16_t>& numbers)
    {
        Archive::EditContext context;
        Archive::edit<PresetTemplateState>(PresetTemplateState::OBJECT_ID)->templateNumbers = numbers;
        context.commit();
    }

    std::map<QUuid, uint16_t> storedNumbers() const
    {
        return Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID)->templateNumbers;
    }

    bool activate()
    {
        Archive::EditContext context;
        const bool numbered = m_library.assignTemplateNumbers();
        context.commit();
        m_library.addProjectTemplates();
        return numbered;
    }

    void addScene(Archive::ObjectId id, uint8_t type, int32_t contentId, Archive::ObjectId spaceId, const QString& name)
    {
        auto* scene = new Scene();
        scene->type = type;
        scene->contentId = contentId;
        scene->location.spaceId = spaceId;
        scene->userId = UserObjectId(int32_t(id) + 1, name);
        Archive::EditContext context;
        addNewObject<Scene>(id, scene);
        context.commit();
    }

    void addClip(Archive::ObjectId id, const QUuid& resource)
    {
        auto* clip = new MediaClip();
        clip->mediaResource = resource;
        clip->id = UserObjectId(1, QString());
        Archive::EditContext context;
        addNewObject<MediaClip>(id, clip);
        context.commit();
    }
};

TEST_F(ZelvoPresetLibraryTest, ANewProjectNumbersTheBuiltInTemplatesInTableOrder)
{
    ASSERT_EQ(m_library.size(), 51u);
    EXPECT_EQ(m_library.builtInCount(), 51u);
    for (std::size_t i = 0; i < m_library.size(); ++i)
        EXPECT_EQ(m_library.number(i), NO_TEMPLATE_ID) << i;

    QSignalSpy idsChanged(&m_library, &ZelvoPresetLibrary::idsChanged);
    ASSERT_TRUE(activate());
    EXPECT_EQ(idsChanged.size(), 1);
    const std::map<QUuid, uint16_t> stored = storedNumbers();
    EXPECT_EQ(stored.size(), 51u);
    for (std::size_t i = 0; i < 51; ++i) {
        EXPECT_EQ(m_library.id(i), builtInId(i)) << i;
        EXPECT_EQ(m_library.number(i), i) << i;
        EXPECT_EQ(stored.at(builtInId(i)), i) << i;
    }
    EXPECT_EQ(m_library.numberOf(PresetTemplates::ChasePresetTemplate::staticId()), 5);
    EXPECT_EQ(m_library.factory(5).name(), QStringLiteral("Chase"));
    EXPECT_EQ(m_library.defaultPresetTemplate(), builtInId(11)) << "Colour Sequence";

    auto chase = m_library.createPresetTemplate(5);
    ASSERT_NE(chase, nullptr);
    ParameterValue value;
    chase->setDefaults(value);
    EXPECT_EQ(value.templateNumber, 5);
    EXPECT_FALSE(m_library.icon(5).isNull());
}

TEST_F(ZelvoPresetLibraryTest, StoredNumbersAreKeptAndMissingTemplatesFollowTheLargest)
{
    setNumbers({{builtInId(5), 40}, {builtInId(0), 3}});
    ASSERT_TRUE(activate());
    EXPECT_EQ(m_library.number(5), 40);
    EXPECT_EQ(m_library.number(0), 3);
    EXPECT_EQ(m_library.number(1), 41);
    EXPECT_EQ(m_library.number(4), 44);
    EXPECT_EQ(m_library.number(6), 45);
    EXPECT_EQ(m_library.number(50), 89);
}

TEST_F(ZelvoPresetLibraryTest, NumbersThatWouldReachNoneOrWrapAreRefused)
{
    const QUuid other = QUuid::createUuidV5(QUuid(), QStringLiteral("other"));
    struct Row
    {
        uint16_t largest;
        std::size_t numbered;
    } rows[] = {{0xfffc, 2}, {0xfffe, 0}, {0xffff, 0}};
    for (const Row& row : rows) {
        setNumbers({{other, row.largest}});
        EXPECT_FALSE(activate()) << row.largest;
        const std::map<QUuid, uint16_t> stored = storedNumbers();
        EXPECT_EQ(stored.size(), 1 + row.numbered) << row.largest;
        for (const auto& [uuid, number] : stored)
            EXPECT_TRUE(number != NO_TEMPLATE_ID || uuid == other) << row.largest;
        EXPECT_EQ(m_library.number(row.numbered), NO_TEMPLATE_ID) << row.largest;
        m_library.removeProjectTemplates();
    }
}

TEST_F(ZelvoPresetLibraryTest, StaticScenesHaveTemplatesThatFollowTheSceneArray)
{
    addScene(4, Scene::Static, 9, 6, QStringLiteral("Evening"));
    addScene(5, Scene::Dynamic, 2, 6, QStringLiteral("Party"));
    setNumbers({{scenePresetTemplateId(4), 60}});
    ASSERT_TRUE(activate());
    ASSERT_EQ(m_library.size(), 52u) << "only the static scene has a template";
    EXPECT_EQ(m_library.id(51), scenePresetTemplateId(4));
    EXPECT_EQ(m_library.number(51), 60);
    EXPECT_TRUE(m_library.factory(51).categories().isEmpty());
    EXPECT_EQ(m_library.factory(51).kind(), 100);
    EXPECT_TRUE(m_library.factory(51).name().contains(QStringLiteral("Evening")));
    EXPECT_EQ(m_library.sceneOf(60), 4);
    EXPECT_EQ(m_library.sceneSpaceOf(60), 6);
    EXPECT_EQ(m_library.sceneOf(5), -1) << "Chase";
    EXPECT_EQ(m_library.sceneSpaceOf(500), -1);

    auto recall = m_library.createPresetTemplate(60);
    ASSERT_NE(recall, nullptr);
    ParameterValue value;
    recall->setDefaults(value);
    EXPECT_EQ(value.kind(), 100);
    EXPECT_EQ(value.templateNumber, 60);
    EXPECT_EQ(value.record<StaticSceneParameters>()->staticSceneId, 9u);

    // A second static scene is created (its number entered as the scene commands do), the
    // first is renamed and the dynamic one becomes static: one commit.
    const auto evening = Archive::get<Scene>(4);
    const auto party = Archive::get<Scene>(5);
    addScene(7, Scene::Static, 12, 1, QStringLiteral("Night"));
    setNumbers({{scenePresetTemplateId(4), 60}, {scenePresetTemplateId(7), 61}});
    Archive::ArrayChange<Scene> change;
    change.added.push_back(Archive::get<Scene>(7));
    auto* renamed = new Scene(*evening);
    renamed->userId.setName(QStringLiteral("Late evening"));
    auto* retyped = new Scene(*party);
    retyped->type = Scene::Static;
    change.changed.emplace_back(evening, Archive::ConstObjectPtr<Scene>(Archive::ObjectPtr<Scene>::fromNewObject(renamed)));
    change.changed.emplace_back(party, Archive::ConstObjectPtr<Scene>(Archive::ObjectPtr<Scene>::fromNewObject(retyped)));
    QSignalSpy dataChanged(&m_library, &ZelvoPresetLibrary::presetDataChanged);
    QSignalSpy idsChanged(&m_library, &ZelvoPresetLibrary::idsChanged);
    m_library.onScenesChanged(change);
    ASSERT_EQ(m_library.size(), 53u) << "a change of type adds nothing";
    EXPECT_EQ(m_library.number(52), 61);
    EXPECT_EQ(idsChanged.size(), 1);
    EXPECT_EQ(dataChanged.size(), 1);

    Archive::ArrayChange<Scene> removal;
    removal.removed.push_back(evening);
    m_library.onScenesChanged(removal);
    EXPECT_EQ(m_library.indexOfId(scenePresetTemplateId(4)), -1);
    EXPECT_EQ(m_library.size(), 52u);

    m_library.removeProjectTemplates();
    ASSERT_EQ(m_library.size(), 51u);
    for (std::size_t i = 0; i < m_library.size(); ++i)
        EXPECT_EQ(m_library.number(i), NO_TEMPLATE_ID) << i;
}

TEST_F(ZelvoPresetLibraryTest, MediaClipsHaveTemplatesWhoseIconsRefreshWhenMetadataArrives)
{
    ASSERT_TRUE(activate());
    const QUuid resource = QUuid::createUuidV5(QUuid(), QStringLiteral("clip"));
    addClip(3, resource);
    setNumbers({{resource, 51}});
    Archive::ArrayChange<MediaClip> change;
    change.added.push_back(Archive::get<MediaClip>(3));
    QSignalSpy idsChanged(&m_library, &ZelvoPresetLibrary::idsChanged);
    m_library.onMediaClipsChanged(change);
    ASSERT_EQ(m_library.size(), 52u);
    EXPECT_EQ(m_library.id(51), resource);
    EXPECT_EQ(m_library.number(51), 51);
    EXPECT_EQ(m_library.factory(51).kind(), 200);
    EXPECT_EQ(m_library.factory(51).name(), QStringLiteral("Media 1"));
    EXPECT_EQ(idsChanged.size(), 1);

    QSignalSpy dataChanged(&m_library, &ZelvoPresetLibrary::presetDataChanged);
    emit m_provider.metaDataChanged(3);
    EXPECT_EQ(dataChanged.size(), 1) << "the media template's icon was rendered again";
    emit m_provider.metaDataChanged(8);
    EXPECT_EQ(dataChanged.size(), 1) << "no template for that clip";

    // Two clips renamed in one commit redraw the names once.
    const auto clip = Archive::get<MediaClip>(3);
    Archive::ArrayChange<MediaClip> renaming;
    for (const char* name : {"Waves", "Sunrise"}) {
        auto* renamed = new MediaClip(*clip);
        renamed->id.setName(QString::fromLatin1(name));
        renaming.changed.emplace_back(clip, Archive::ConstObjectPtr<MediaClip>(
                                                Archive::ObjectPtr<MediaClip>::fromNewObject(renamed)));
    }
    m_library.onMediaClipsChanged(renaming);
    EXPECT_EQ(dataChanged.size(), 2);
    EXPECT_EQ(m_library.size(), 52u);

    Archive::ArrayChange<MediaClip> removal;
    removal.removed.push_back(Archive::get<MediaClip>(3));
    m_library.onMediaClipsChanged(removal);
    EXPECT_EQ(m_library.size(), 51u);
    emit m_provider.metaDataChanged(3);
    EXPECT_EQ(dataChanged.size(), 2) << "the removed clip's template is gone";
}

} // namespace zelvo_preset_library_test
