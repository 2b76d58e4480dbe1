#include "project/resource_migration.h"

#include <gtest/gtest.h>

#include "archive/typed_access.h"
#include "interface/interface_theme.h"
#include "output/background_element.h"
#include "output/layout.h"
#include "output/media_clip.h"
#include "project/project_properties.h"
#include "project_test_support.h"

namespace resource_migration_test {

using project_test_support::readFile;
using project_test_support::writeFile;

// An old project's working folder: "layouts/plan.png" named by keys 1 and 2,
// "media_clips/intro.mov" by key 3, "layouts/unused.png" by no key, key 4 naming a file
// that is missing, and keys 5 and 6 holding the same absolute path.
class ResourceMigrationTest : public project_test_support::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        writeFile(old(QStringLiteral("layouts/plan.png")), "plan");
        writeFile(old(QStringLiteral("layouts/unused.png")), "unused");
        writeFile(old(QStringLiteral("media_clips/intro.mov")), "intro");
        m_absolute = path(QStringLiteral("elsewhere/loop.mov"));
        m_keys = {{1, QStringLiteral("layouts/plan.png")},      {2, QStringLiteral("layouts/plan.png")},
                  {3, QStringLiteral("media_clips/intro.mov")}, {4, QStringLiteral("layouts/missing.png")},
                  {5, m_absolute},                              {6, m_absolute}};
        Archive::EditContext context(m_databaseId);
        auto layout = Archive::ObjectPtr<Layout>::fromNewObject(new Layout());
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(Layout::ARRAY_ID, id, layout, m_databaseId);
        m_layoutId = id;
        context.commit();
    }

    QString old(const QString& relative) const { return m_project->folderPath() + QLatin1Char('/') + relative; }

    QString m_absolute;
    ResourceMigration::KeyTable m_keys;
    Archive::ObjectId m_layoutId = Archive::INVALID_OBJECT;
};

TEST_F(ResourceMigrationTest, MovesNamedFilesUnderNewUuidsAndResolvesKeys)
{
    ResourceMigration migration(m_project->folderPath(), m_databaseId);
    migration.moveOldFiles(m_keys);

    const auto& keyMap = migration.keyMap();
    ASSERT_EQ(keyMap.size(), 3u);
    EXPECT_EQ(keyMap.at(1), keyMap.at(2)) << "two keys naming one file share its UUID";
    EXPECT_NE(keyMap.at(1), keyMap.at(3));
    EXPECT_EQ(readFile(old(QStringLiteral("resources/")) + keyMap.at(1).toString() + QStringLiteral(".png")), "plan");
    EXPECT_EQ(readFile(old(QStringLiteral("resources/")) + keyMap.at(3).toString() + QStringLiteral(".mov")), "intro");
    EXPECT_FALSE(QFileInfo::exists(old(QStringLiteral("layouts/plan.png"))));
    EXPECT_TRUE(QFileInfo::exists(old(QStringLiteral("layouts/unused.png")))) << "files without a key stay";

    const auto moved = migration.resolve(2, m_keys);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->uuid, keyMap.at(1));
    EXPECT_EQ(moved->path, QStringLiteral("plan.png"));
    EXPECT_FALSE(migration.resolve(4, m_keys)) << "a relative key whose file was not moved";
    EXPECT_FALSE(migration.resolve(99, m_keys)) << "an unknown key";
    const auto first = migration.resolve(5, m_keys);
    const auto second = migration.resolve(6, m_keys);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->uuid, second->uuid) << "one UUID per distinct absolute path";
    EXPECT_EQ(first->path, m_absolute);
}

TEST_F(ResourceMigrationTest, OldBackgroundsBecomeElementsOfTheirLayouts)
{
    {
        Archive::EditContext context(m_databaseId);
        ResourceMigration migration(m_project->folderPath(), m_databaseId);
        const std::vector<ResourceMigration::OldBackground> backgrounds = {
            {23, m_layoutId, 1, 7},       // a moved file
            {23, m_layoutId, 4, 1},       // does not resolve: dropped
            {23, m_layoutId, 5, 3},       // an absolute path
            {19, 0, 1, 0},                // another target: dropped
            {23, m_layoutId + 40, 1, 0},  // a layout that does not exist
        };
        migration.run(61, m_keys, backgrounds, {});
        context.commit();
    }
    const auto layout = Archive::get<Layout>(m_layoutId, m_databaseId);
    ASSERT_EQ(layout->properties().backgroundElements.size(), 2u);
    const auto first = Archive::get<BackgroundElement>(Archive::ObjectId(layout->properties().backgroundElements[0]),
                                                       m_databaseId);
    const auto second = Archive::get<BackgroundElement>(Archive::ObjectId(layout->properties().backgroundElements[1]),
                                                        m_databaseId);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name(), QStringLiteral("plan.png"));
    EXPECT_EQ(first->extraByte(), 7);
    EXPECT_EQ(first->scale(), 10.0);
    EXPECT_FALSE(first->imageUuid().isNull());
    EXPECT_EQ(second->name(), m_absolute);
    EXPECT_EQ(Archive::objectCount(BackgroundElement::ARRAY_ID, m_databaseId), 2);
    EXPECT_TRUE(QFileInfo::exists(old(QStringLiteral("layouts")))) << "the old folders stay";
}

TEST_F(ResourceMigrationTest, DefaultBackgroundsGoToTheProjectProperties)
{
    {
        Archive::EditContext context(m_databaseId);
        ProjectDefaults::ensureObject<ProjectProperties>(0, ProjectProperties::OBJECT_ID, m_databaseId);
        ResourceMigration migration(m_project->folderPath(), m_databaseId);
        migration.run(40, m_keys, {{0, 0, 6, 2}, {0, 5, 6, 2}}, {});
        context.commit();
    }
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID, m_databaseId);
    ASSERT_EQ(properties->layout.backgroundElements.size(), 1u) << "only object 0 of array 0";
    const auto element = Archive::get<BackgroundElement>(Archive::ObjectId(properties->layout.backgroundElements[0]),
                                                         m_databaseId);
    EXPECT_EQ(element->name(), m_absolute);
    EXPECT_EQ(element->extraByte(), 2);
}

TEST_F(ResourceMigrationTest, MediaClipsTakeTheirResolvedFilesAndTheKeyTableGoes)
{
    const QString formerPath = QStringLiteral("unchanged.mov");
    Archive::ObjectId moved = Archive::INVALID_OBJECT;
    Archive::ObjectId unresolved = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context(m_databaseId);
        for (Archive::ObjectId* id : {&moved, &unresolved}) {
            auto clip = Archive::ObjectPtr<MediaClip>::fromNewObject(new MediaClip());
            clip->sourcePath = formerPath;
            Archive::add(MediaClip::ARRAY_ID, *id, clip, m_databaseId);
        }
        ProjectDefaults::ensureObject<ResourceKeys>(ResourceKeys::ARRAY_ID, ResourceKeys::OBJECT_ID, m_databaseId);
        context.commit();
    }
    ASSERT_TRUE(Archive::get<ResourceKeys>(ResourceKeys::OBJECT_ID, m_databaseId));

    ResourceMigration migration(m_project->folderPath(), m_databaseId);
    {
        Archive::EditContext context(m_databaseId);
        // Key 4 names a missing file; the third clip does not exist.
        migration.run(61, m_keys, {}, {{moved, 3}, {unresolved, 4}, {moved + 40, 5}});
        context.commit();
    }
    const auto clip = Archive::get<MediaClip>(moved, m_databaseId);
    EXPECT_EQ(clip->mediaResource, migration.keyMap().at(3));
    EXPECT_EQ(clip->sourcePath, QStringLiteral("intro.mov"));
    const auto untouched = Archive::get<MediaClip>(unresolved, m_databaseId);
    EXPECT_TRUE(untouched->mediaResource.isNull());
    EXPECT_EQ(untouched->sourcePath, formerPath);
    EXPECT_EQ(Archive::objectCount(MediaClip::ARRAY_ID, m_databaseId), 2);
    EXPECT_FALSE(Archive::get<ResourceKeys>(ResourceKeys::OBJECT_ID, m_databaseId));
}

TEST_F(ResourceMigrationTest, NewerProjectsAreLeftAlone)
{
    Archive::EditContext context(m_databaseId);
    ResourceMigration migration(m_project->folderPath(), m_databaseId);
    migration.run(62, m_keys, {{23, m_layoutId, 1, 0}}, {});
    context.commit();
    EXPECT_TRUE(QFileInfo::exists(old(QStringLiteral("layouts/plan.png"))));
    EXPECT_FALSE(QFileInfo::exists(old(QStringLiteral("resources"))));
    EXPECT_TRUE(migration.keyMap().empty());
    EXPECT_EQ(Archive::objectCount(BackgroundElement::ARRAY_ID, m_databaseId), 0);
}

TEST(MaskSource, ResetMakesAWhiteImageOfItsOwn)
{
    MaskSource mask;
    mask.kind = 2;
    mask.filePath = QStringLiteral("/x/mask.png");
    mask.resourceUuid = QUuid::createUuid();
    mask.image = Image(4, 2, Image::FormatGrey8);
    const Image stored = mask.image;

    resetMaskSource(mask, 3, 9, 4, 2);
    EXPECT_EQ(mask.kind, 1);
    EXPECT_EQ(mask.parameterA, 3);
    EXPECT_EQ(mask.parameterB, 9);
    EXPECT_TRUE(mask.filePath.isEmpty());
    EXPECT_TRUE(mask.resourceUuid.isNull());
    ASSERT_FALSE(mask.image.isNull());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mask.image.planeData(0)), int(mask.image.planeSize(0))),
              QByteArray(int(mask.image.planeSize(0)), char(255)));
    EXPECT_EQ(stored.planeData(0)[0], 0) << "the image the stored version shares stays as it was";

    resetMaskSource(mask, 0, 0, 6, 3);
    EXPECT_EQ(mask.image.width(), 6);
    EXPECT_EQ(mask.image.height(), 3);
    EXPECT_EQ(mask.image.format(), int32_t(Image::FormatGrey8));
    EXPECT_EQ(mask.image.planeData(0)[0], 255);
}

} // namespace resource_migration_test
