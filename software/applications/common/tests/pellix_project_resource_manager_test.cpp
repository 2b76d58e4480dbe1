/*
 * Checks the table that lists a project's resource files by UUID, with the places that use them
 * and the conflicts where one UUID stands for different files. Most tests write small files, add
 * objects that refer to them inside an edit context, commit, and then run setUpTable(), which
 * fills the table from the database and the working folder. What they compare afterwards is the
 * entries, the use counts and the conflict list. The order in which objects are added matters,
 * because the first file registered under a UUID is kept and a later, different one becomes a
 * conflict.
 */
#include "project/pellix_project_resource_manager.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>

#include "archive/typed_access.h"
#include "output/background_element.h"
#include "output/composition.h"
#include "output/fixture_model.h"
#include "output/layout.h"
#include "output/media_clip.h"
#include "project/project_properties.h"
#include "project_test_support.h"
#include "stations/touch_station.h"

namespace pellix_project_resource_manager_test {

using project_test_support::writeFile;

// Fixed UUIDs that several objects share on purpose: two objects with the same UUID but different
// files are what makes a conflict.
const QUuid ImageUuid = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
const QUuid TypeUuid = QUuid::fromString(QStringLiteral("{5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9}"));

// The add helpers write to the project's database and open no edit context themselves, so a test
// must have one open around them and commit it before the table is set up.
class PellixProjectResourceManagerTest : public project_test_support::ProjectFixture
{
protected:
    Archive::ObjectId addBackground(const QUuid& uuid, const QString& file)
    {
        auto element = Archive::ObjectPtr<BackgroundElement>::fromNewObject(new BackgroundElement());
        element->setImageUuid(uuid);
        // The element's name carries the path of its file; this is the path that comes back as the
        // entry's externalPath or as the filePath of a conflict.
        element->setName(file);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(BackgroundElement::ARRAY_ID, id, element, m_databaseId);
        // Layouts refer to backgrounds by object id, so the id chosen by add() is handed back.
        return id;
    }

    // Backgrounds are counted through the layouts that list them, so the list is stored as given,
    // duplicates included. Each layout gets the number 1; with an empty name that number is all
    // that is left to name it by.
    void addLayout(const QString& name, const std::vector<uint32_t>& backgrounds)
    {
        auto layout = Archive::ObjectPtr<Layout>::fromNewObject(new Layout());
        layout->setUserObjectId(UserObjectId(1, name));
        layout->properties().backgroundElements = backgrounds;
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(Layout::ARRAY_ID, id, layout, m_databaseId);
    }

    // A null UUID is allowed and gives a type that the table passes over.
    void addFixtureType(const QUuid& uuid, const QString& file, const QString& name, bool legacy)
    {
        auto model = Archive::ObjectPtr<FixtureModel>::fromNewObject(new FixtureModel());
        model->definitionResource = uuid;
        model->definitionFile = file;
        model->spec.name = name;
        model->spec.legacy = legacy;
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(FixtureModel::ARRAY_ID, id, model, m_databaseId);
    }

    template <class T>
    void addObject(T* object)
    {
        // Takes an object fresh from new and stores it in the array its class names; callers
        // finish setting its fields before they pass it.
        auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(T::ARRAY_ID, id, handle, m_databaseId);
    }

    // An unnamed adjustment whose mask of the kind names the resource and file.
    void addAdjustment(int number, uint8_t maskKind, const QUuid& uuid, const QString& file)
    {
        // The number matters because the name is empty: a conflict then shows the adjustment as
        // its kind and number, such as "Adjustment 4".
        auto* adjustment = new Adjustment();
        adjustment->userId = UserObjectId(number, QString());
        adjustment->mask.kind = maskKind;
        adjustment->mask.resourceUuid = uuid;
        adjustment->mask.resourceName = file;
        addObject(adjustment);
    }

    // An unnamed composition with one content target (by key) masked by the file.
    void addComposition(int number, uint32_t targetKey, const QUuid& uuid, const QString& file)
    {
        auto* composition = new Composition();
        composition->userId = UserObjectId(number, QString());
        ContentTarget target;
        target.mask.kind = OutputMask::FromResource;
        target.mask.resourceUuid = uuid;
        target.mask.resourceName = file;
        // The key selects the target and shows in the conflict's name: 0x00 gives "Primary" and
        // 0x12 gives "Secondary".
        composition->contentTargets[targetKey] = target;
        addObject(composition);
    }

    // setUp on the project's table inside an edit context, as activation runs it.
    const PellixProjectResourceManager& setUpTable()
    {
        Archive::EditContext context(m_databaseId);
        auto table = Archive::edit<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID, m_databaseId);
        EXPECT_TRUE(table);
        table->setUp(m_project->folderPath(), m_databaseId);
        context.commit();
        return *Archive::get<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID, m_databaseId);
    }
};

// The table exists before any set-up, which is why setUpTable() can edit it without creating it.
// It is rebuilt from the project, so no file for it may appear in the database folder.
TEST_F(PellixProjectResourceManagerTest, TheDefaultsHoldOneEmptyTableThatIsNeverStored)
{
    const auto table = Archive::get<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID, m_databaseId);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->isEmpty());
    EXPECT_EQ(table->typeNumber(), 52);
    EXPECT_FALSE(QFileInfo::exists(databaseFolder() + QStringLiteral("/usage_tracker.dolk")));
}

TEST_F(PellixProjectResourceManagerTest, CountsEveryReferenceAndCollectsConflicts)
{
    const QString plan = path(QStringLiteral("plan.png"));
    const QString otherPlan = path(QStringLiteral("other-plan.png"));
    const QString definition = path(QStringLiteral("custom.txt"));
    writeFile(plan, "plan image");
    writeFile(otherPlan, "another image");
    writeFile(definition, "fixture = custom");
    // A copy left by an earlier save in the working folder.
    const QUuid savedUuid = QUuid::createUuid();
    // No object refers to this file. Its entry comes from the folder alone, with the UUID taken
    // from the file name without the extension.
    writeFile(m_project->folderPath() + QStringLiteral("/resources/") + savedUuid.toString() + QStringLiteral(".jpg"),
              "saved");
    {
        Archive::EditContext context(m_databaseId);
        const Archive::ObjectId shared = addBackground(ImageUuid, plan);
        const Archive::ObjectId clash = addBackground(ImageUuid, otherPlan);
        // The count expected below is 4: two from this layout, which lists the same background
        // twice, and two from "First floor", one of them the clashing background. The two
        // background objects add nothing by themselves.
        addLayout(QStringLiteral("Ground floor"), {uint32_t(shared), uint32_t(shared)});
        addLayout(QStringLiteral("First floor"), {uint32_t(shared), uint32_t(clash)});
        addFixtureType(TypeUuid, definition, QStringLiteral("Spot"), true);
        // Has the same definition file as the type before it but no UUID, so it must neither add
        // an entry nor raise the count of the other.
        addFixtureType(QUuid(), definition, QStringLiteral("Library type"), false);
        context.commit();
    }

    const PellixProjectResourceManager& table = setUpTable();
    EXPECT_EQ(table.workingFolder(), m_project->folderPath());
    // Five objects and one saved file lead to three entries: both backgrounds share one UUID and
    // so one entry, the layouts are no resources, and the type without UUID is left out.
    ASSERT_EQ(table.entries().size(), 3u) << "the saved copy, the image and the definition";
    // The saved copy comes first because the folder is read before the objects are.
    EXPECT_EQ(table.entries()[0].uuid, savedUuid);
    EXPECT_TRUE(table.entries()[0].inFolder);

    const ResourceEntry* image = table.find(ImageUuid);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->externalPath, plan) << "the table keeps the file registered first";
    EXPECT_EQ(image->useCounts[1], 4u) << "a background listed twice counts twice; the clash counts too";
    EXPECT_EQ(image->usageFlags, uint32_t(ResourceUsage::BackgroundElements));

    const ResourceEntry* type = table.find(TypeUuid);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->useCounts[7], 1u) << "a fixture type without UUID takes no part";

    // The conflict bears the name of the layout that uses the clashing background, not that of the
    // background. "Ground floor" uses only the file that was kept, so it is absent.
    const std::vector<PellixProjectResourceManager::ConflictEntry> expected = {
        {QStringLiteral("First floor"), ImageUuid, otherPlan, uint16_t(ResourceUsage::BackgroundElements)}};
    EXPECT_EQ(table.conflicts(), expected);
    EXPECT_EQ(table.conflictingUuids(), std::set<QUuid>{ImageUuid});
}

TEST_F(PellixProjectResourceManagerTest, DefaultLayoutBackgroundsCountWithTheLayouts)
{
    const QString plan = path(QStringLiteral("plan.png"));
    const QString other = path(QStringLiteral("other.png"));
    writeFile(plan, "plan");
    writeFile(other, "other");
    {
        Archive::EditContext context(m_databaseId);
        const Archive::ObjectId shared = addBackground(ImageUuid, plan);
        const Archive::ObjectId clash = addBackground(ImageUuid, other);
        // Makes sure there is a properties object, so that the edit on the next line has something
        // to change.
        ProjectDefaults::ensureObject<ProjectProperties>(0, ProjectProperties::OBJECT_ID, m_databaseId);
        Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, m_databaseId)->layout.backgroundElements = {
            uint32_t(shared), uint32_t(clash)};
        addLayout(QStringLiteral("A"), {uint32_t(shared)});
        addLayout(QStringLiteral("B"), {uint32_t(shared)});
        context.commit();
    }
    const PellixProjectResourceManager& table = setUpTable();
    EXPECT_EQ(table.find(ImageUuid)->externalPath, plan);
    // The sum is 2 + 1 + 1: the properties list the shared and the clashing background, and the
    // layouts A and B list the shared one once each.
    EXPECT_EQ(table.find(ImageUuid)->useCounts[1], 4u) << "twice by the properties, once by each layout";
    ASSERT_EQ(table.conflicts().size(), 1u);
    // The project properties have no name of their own to show, so a fixed text takes its place.
    EXPECT_EQ(table.conflicts()[0].displayName, QStringLiteral("Default layout background"));
    EXPECT_EQ(table.conflicts()[0].filePath, other);
}

TEST_F(PellixProjectResourceManagerTest, ConflictNamesOfFixtureTypesMarkLegacyTypes)
{
    const QString first = path(QStringLiteral("a.txt"));
    const QString second = path(QStringLiteral("b.txt"));
    writeFile(first, "one definition");
    writeFile(second, "another definition");
    {
        Archive::EditContext context(m_databaseId);
        addFixtureType(TypeUuid, first, QStringLiteral("Wash"), false);
        // Both types have the same name and only the second is legacy. The first one registers its
        // file, so the conflict belongs to the second, and the suffix tells the user which of the
        // two "Wash" types is meant.
        addFixtureType(TypeUuid, second, QStringLiteral("Wash"), true);
        context.commit();
    }
    const PellixProjectResourceManager& table = setUpTable();
    ASSERT_EQ(table.conflicts().size(), 1u);
    EXPECT_EQ(table.conflicts()[0].displayName, QStringLiteral("Wash (Legacy)"));
    // 128 is 1 << 7, which matches index 7 of useCounts, where fixture types are counted.
    EXPECT_EQ(table.conflicts()[0].usageBit, 128);
}

// Runs the remaining kinds through one pattern: the first object registers the first file under a
// UUID, and a later one brings the second file under the same UUID.
TEST_F(PellixProjectResourceManagerTest, StationsClipsRecordingsAndMasksAreIndexedAndCounted)
{
    const QString first = path(QStringLiteral("first.bin"));
    const QString second = path(QStringLiteral("second.bin"));
    writeFile(first, "first content");
    writeFile(second, "second content");
    const QUuid stationUuid = QUuid::createUuid();
    const QUuid clipUuid = QUuid::createUuid();
    const QUuid recordingUuid = QUuid::createUuid();
    const QUuid maskUuid = QUuid::createUuid();
    {
        Archive::EditContext context(m_databaseId);
        auto* lobby = new TouchStation();
        lobby->userObjectId = UserObjectId(1, QStringLiteral("Lobby"));
        lobby->setWelcomeImageResource(0, stationUuid);
        lobby->setWelcomeImageName(0, first);
        // The same station uses the UUID again for its second welcome image, so an object can be
        // in conflict with itself. With one image of the panel the stations reach a count of 3.
        lobby->setWelcomeImageResource(1, stationUuid);
        lobby->setWelcomeImageName(1, second);
        addObject(lobby);
        auto* panel = new TouchStation();
        // Without a name of its own the station is shown by its model's name and its number, here
        // "Panel 3".
        panel->userObjectId = UserObjectId(3, QString());
        panel->model.name = QStringLiteral("Panel");
        panel->setWelcomeImageResource(0, stationUuid);
        panel->setWelcomeImageName(0, second);
        addObject(panel);

        // Both clips have the number 1 and differ by name, so the conflict list shows which of
        // them brought the second file.
        for (const auto& [name, file] : {std::pair{"Intro", first}, std::pair{"Outro", second}}) {
            auto* clip = new MediaClip();
            clip->id = UserObjectId(1, QString::fromLatin1(name));
            clip->mediaResource = clipUuid;
            clip->sourcePath = file;
            addObject(clip);
        }
        for (const auto& [name, file] : {std::pair{"Show", first}, std::pair{"Rehearsal", second}}) {
            auto* recording = new DmxRecording();
            recording->name = QString::fromLatin1(name);
            recording->dataResource = recordingUuid;
            recording->sourceText = file;
            addObject(recording);
        }

        // A file mask is indexed; a generated one with the same UUID is only counted.
        addAdjustment(5, OutputMask::FromResource, maskUuid, first);
        // Its file differs from the registered one and would be a conflict if it were indexed. The
        // count of 3 for the mask UUID includes it, but the conflict list below does not.
        addAdjustment(5, OutputMask::Generated, maskUuid, second);
        addComposition(2, 0x12, maskUuid, second);
        context.commit();
    }

    const PellixProjectResourceManager& table = setUpTable();
    // Each row gives the one usage expected for the UUID, the index of its counter and the number
    // of uses.
    const struct
    {
        QUuid uuid;
        uint32_t usage;
        int countIndex;
        uint32_t count;
    } counted[] = {
        {stationUuid, ResourceUsage::TouchStations, 5, 3},
        {clipUuid, ResourceUsage::MediaClips, 2, 2},
        {recordingUuid, ResourceUsage::DmxRecordings, 6, 2},
        {maskUuid, ResourceUsage::Masks, 4, 3},
    };
    for (const auto& row : counted) {
        const ResourceEntry* entry = table.find(row.uuid);
        ASSERT_NE(entry, nullptr) << row.usage;
        EXPECT_EQ(entry->externalPath, first) << row.usage;
        // Compared for equality, so a bit of another kind set by mistake would fail as well.
        EXPECT_EQ(entry->usageFlags, row.usage);
        EXPECT_EQ(entry->useCounts[row.countIndex], row.count) << row.usage;
    }

    // The comparison includes the order: conflicts come kind by kind, and within the stations in
    // the order they were added.
    const std::vector<PellixProjectResourceManager::ConflictEntry> expected = {
        {QStringLiteral("Lobby"), stationUuid, second, uint16_t(ResourceUsage::TouchStations)},
        {QStringLiteral("Panel 3"), stationUuid, second, uint16_t(ResourceUsage::TouchStations)},
        {QStringLiteral("Outro"), clipUuid, second, uint16_t(ResourceUsage::MediaClips)},
        {QStringLiteral("Rehearsal"), recordingUuid, second, uint16_t(ResourceUsage::DmxRecordings)},
        {QStringLiteral("Composition 2 - Secondary"), maskUuid, second, uint16_t(ResourceUsage::Masks)},
    };
    EXPECT_EQ(table.conflicts(), expected);
}

// Renders the kinds' default words of the naming tables in another language, so that a
// name built from a text of its own ("Composition %1") would show.
class DefaultWordsTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // The naming tables translate in the context "QObject"; texts from elsewhere stay
        // untouched.
        if (qstrcmp(context, "QObject") != 0)
            return {};
        if (qstrcmp(sourceText, "Composition") == 0)
            return QStringLiteral("Komposition");
        if (qstrcmp(sourceText, "Adjustment") == 0)
            return QStringLiteral("Anpassung");
        if (qstrcmp(sourceText, "Layout %1") == 0)
            return QStringLiteral("Plan %1");
        // A null string tells Qt that there is no translation here, so the source text is used.
        // That is why "Primary" stays English in the names expected below.
        return {};
    }
    // A translator that has loaded no file counts as empty, and installTranslator() returns false
    // for an empty one. This one builds its answers in code, so it has to say that it is not
    // empty.
    bool isEmpty() const override { return false; }
};

TEST_F(PellixProjectResourceManagerTest, UnnamedObjectsAreNamedByTheNamingTables)
{
    const QString first = path(QStringLiteral("first.bin"));
    const QString second = path(QStringLiteral("second.bin"));
    writeFile(first, "first content");
    writeFile(second, "second content");
    const QUuid maskUuid = QUuid::createUuid();
    {
        Archive::EditContext context(m_databaseId);
        // This adjustment registers the first file for the mask UUID, so it is not in conflict
        // itself; the next adjustment and the composition both are. In the same way only the
        // second of the two layouts is.
        addAdjustment(4, OutputMask::FromResource, maskUuid, first);
        addAdjustment(4, OutputMask::FromResource, maskUuid, second);
        addComposition(6, 0x00, maskUuid, second);
        addLayout(QString(), {uint32_t(addBackground(ImageUuid, first))});
        addLayout(QString(), {uint32_t(addBackground(ImageUuid, second))});
        context.commit();
    }
    DefaultWordsTranslator translator;
    // Installed before the set-up, because the display names are built while the table is filled
    // and are kept as finished strings. It can therefore be removed again before the names are
    // read.
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    const PellixProjectResourceManager& table = setUpTable();
    QCoreApplication::removeTranslator(&translator);

    std::vector<QString> names;
    for (const auto& conflict : table.conflicts())
        names.push_back(conflict.displayName);
    // The layout comes first although it was added last, so the order follows the kinds and not
    // the order of adding. "Plan 1" comes from the translated pattern "Plan %1"; the other two
    // join a translated word and the number.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Plan 1"), QStringLiteral("Anpassung 4"),
                                           QStringLiteral("Komposition 6 - Primary")}));
}

TEST_F(PellixProjectResourceManagerTest, MovingTheWorkingFolderMovesFolderCopiesOnly)
{
    const QString outside = path(QStringLiteral("outside.png"));
    writeFile(outside, "outside");
    {
        Archive::EditContext context(m_databaseId);
        addLayout(QStringLiteral("Plan"), {uint32_t(addBackground(ImageUuid, outside))});
        context.commit();
    }
    const QUuid saved = QUuid::createUuid();
    // A saved copy may also have no extension; the UUID is then the whole file name.
    writeFile(m_project->folderPath() + QStringLiteral("/resources/") + saved.toString(), "saved");
    setUpTable();

    // A second context, opened after the one in setUpTable() has closed. It is not committed: the
    // checks read through the same edit handle, so they see the change at once.
    Archive::EditContext context(m_databaseId);
    auto table = Archive::edit<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID, m_databaseId);
    // The new folder is never created here; what the test looks at is the paths recorded in the
    // table. The part below the working folder, "resources/" and the file name, is kept and only
    // the folder in front of it is exchanged.
    table->moveWorkingFolder(path(QStringLiteral("new-folder")));
    EXPECT_EQ(table->find(saved)->folderPath, path(QStringLiteral("new-folder/resources/")) + saved.toString());
    // A file outside the working folder does not move with the project, so its path must stay as
    // it was.
    EXPECT_EQ(table->find(ImageUuid)->externalPath, outside);
    EXPECT_EQ(table->workingFolder(), path(QStringLiteral("new-folder")));

    // A table outside any database that has not been through setUp(). It has no working folder to
    // move from, so the call must not give it one.
    PellixProjectResourceManager empty;
    empty.moveWorkingFolder(path(QStringLiteral("x")));
    EXPECT_TRUE(empty.workingFolder().isEmpty()) << "nothing happens before a set-up";
}

} // namespace pellix_project_resource_manager_test
