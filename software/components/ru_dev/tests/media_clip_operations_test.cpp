/*
 * Creates, places and removes media clips and checks the three things that must agree afterwards:
 * the clip array, the folder's list of entries and the use counts in the resource table. A
 * MediaClipUndoData record travels through the calls: the caller fills in the folder and perhaps a
 * position or clip id, and the operation writes back what undo will need. The edits run inside
 * inContext, and the checks then read the stored objects by id.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include "archive/typed_access.h"
#include "command_test_support.h"
#include "io/resource_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/media_clip.h"
#include "project/object_folder.h"
#include "ru_dev/operations/media_clip_operations.h"
#include "ru_dev/operations/resource_table.h"

namespace media_clip_operations_test {
namespace {

using namespace PellixOperations;
using command_test::TestResources;

// A project with media folders 0 and 1 and a resource table; two files with the same
// bytes and a third with other bytes.
class MediaClipOperationsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        // The first two files differ only in name, which lets the tests tell sharing by content
        // from sharing by path.
        first = writeFile("first.mp4", "movie one");
        twin = writeFile("twin.mp4", "movie one");
        other = writeFile("other.png", "a picture");
        inContext([] {
            // The folders get fixed ids, 0 and 1, because the records and checks name them by
            // number.
            for (const Archive::ObjectId id : {0u, 1u}) {
                auto* folder = new ObjectFolder();
                folder->name = QStringLiteral("Folder %1").arg(id);
                addNewObject(id, folder);
            }
            auto resources = Archive::ObjectPtr<TestResources>::fromNewObject(new TestResources());
            Archive::ObjectId id = 27;
            Archive::add(37, id, resources);
        });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { boxes.emplace_back(box.text(), box.informativeText()); });
    }

    void TearDown() override { Korvel::setMessageBoxRunner({}); }

    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file object is closed as it goes out of scope, so the bytes are on disk before a
        // clip is made from the path.
        return path;
    }

    // A new clip in folder 0, committed; its record.
    MediaClipUndoData create(const QString& path, const QString& name)
    {
        MediaClipUndoData record;
        // The position stays at its default of -1, which puts the clip at the end of the folder;
        // the operation then writes the real index into the record.
        record.folderId = 0;
        inContext([&] {
            // The holder lives until the lambda ends, so the table opened for editing stays held
            // for the whole call.
            Archive::ObjectPtr<Archive::ObjectBase> holder;
            createMediaClip(path, name, editResourceTable(holder), record);
        });
        return record;
    }

    static uint32_t mediaUses(const QUuid& uuid)
    {
        // Slot 2 is the count that rises and falls with the clips using a resource. A resource
        // that is not in the table reads as 0, just like one that is not used.
        const auto table = Archive::get(37, 27);
        const ResourceEntry* entry = dynamic_cast<const TestResources&>(*table).find(uuid);
        return entry ? entry->useCounts[2] : 0;
    }

    static QList<ObjectTag> folderEntries(Archive::ObjectId folderId)
    {
        return Archive::get<ObjectFolder>(folderId)->entries;
    }

    // Builds the tag under which a folder lists a clip. Records keep clip ids signed so that -1
    // can mean none, hence the cast; pass only ids of clips that were made.
    static ObjectTag entryOf(int32_t clipId) { return ObjectTag{0, MediaClip::ARRAY_ID, Archive::ObjectId(clipId)}; }

    QString first;
    QString twin;
    QString other;
    std::vector<std::pair<QString, QString>> boxes;

private:
    QTemporaryDir m_files;
};

TEST_F(MediaClipOperationsTest, AFreshRecordPointsAtNothing)
{
    // The ids and the position use -1 for unset, because 0 is a valid clip id, folder and index.
    const MediaClipUndoData record;
    EXPECT_EQ(record.clipId, -1);
    EXPECT_FALSE(record.clip);
    EXPECT_EQ(record.folderId, -1);
    EXPECT_EQ(record.position, -1);
    EXPECT_TRUE(record.values.empty());
}

TEST_F(MediaClipOperationsTest, TheCapacityCheckCountsWhatIsLeft)
{
    const uint64_t capacity = Archive::arrayCapacity(MediaClip::ARRAY_ID, Archive::CURRENT_DATABASE);
    ASSERT_EQ(capacity, 256u);
    inContext([] {
        for (int i = 0; i < 250; ++i)
            Archive::create<MediaClip>();
    });
    // 250 of 256 places are taken, so 6 more just fit and 7 do not.
    EXPECT_TRUE(checkMediaCapacity(6));
    EXPECT_FALSE(checkMediaCapacity(7));
    inContext([] {
        for (int i = 0; i < 6; ++i)
            Archive::create<MediaClip>();
    });
    // Asking for no places succeeds even when the array is full.
    EXPECT_TRUE(checkMediaCapacity(0));
    EXPECT_FALSE(checkMediaCapacity(1));
    // Only the two failed checks show a box. The text differs by what is left: a number while
    // there is room, and a plain statement at zero.
    const std::vector<std::pair<QString, QString>> expected = {
        {"There is insufficient capacity to add this media.",
         "You can only add 6 more piece(s) of media in this project."},
        {"There is insufficient capacity to add this media.", "The limit has been reached."},
    };
    EXPECT_EQ(boxes, expected);
}

TEST_F(MediaClipOperationsTest, ClipsOfOneFileShareItsResourceAndNumbersOnlyGrow)
{
    const MediaClipUndoData a = create(first, QStringLiteral("Intro"));
    const MediaClipUndoData b = create(twin, QString());
    const MediaClipUndoData c = create(other, QStringLiteral("Still"));
    const auto clipA = Archive::get<MediaClip>(Archive::ObjectId(a.clipId));
    const auto clipB = Archive::get<MediaClip>(Archive::ObjectId(b.clipId));
    const auto clipC = Archive::get<MediaClip>(Archive::ObjectId(c.clipId));
    ASSERT_TRUE(clipA && clipB && clipC);
    EXPECT_EQ(a.clip.get(), clipA.get()) << "the record holds the stored clip";
    EXPECT_EQ(clipA->id.name(), QStringLiteral("Intro"));
    EXPECT_EQ(clipB->id.name(), QString()) << "no name given, none made up";
    EXPECT_EQ(clipB->id.number(), clipA->id.number() + 1);
    EXPECT_EQ(clipC->id.number(), clipB->id.number() + 1);
    EXPECT_EQ(clipA->sourcePath, first);
    EXPECT_EQ(clipB->sourcePath, twin);
    EXPECT_FALSE(clipA->mediaResource.isNull());
    EXPECT_EQ(clipA->mediaResource, clipB->mediaResource) << "equal bytes are one resource";
    EXPECT_NE(clipA->mediaResource, clipC->mediaResource);
    // Two clips on one resource count as 2, so removing one of them must not make the file look
    // unused.
    EXPECT_EQ(mediaUses(clipA->mediaResource), 2u);
    EXPECT_EQ(mediaUses(clipC->mediaResource), 1u);
    EXPECT_EQ(std::make_tuple(a.position, b.position, c.position), std::make_tuple(0, 1, 2));
    EXPECT_EQ(folderEntries(0), (QList<ObjectTag>{entryOf(a.clipId), entryOf(b.clipId), entryOf(c.clipId)}));

    // Removal needs only the clip and its folder. It fills in the clip object and its old index,
    // so that undo can put both back.
    MediaClipUndoData removal;
    removal.clipId = a.clipId;
    removal.folderId = 0;
    inContext([&] {
        Archive::ObjectPtr<Archive::ObjectBase> holder;
        removeMediaClip(removal, editResourceTable(holder));
    });
    EXPECT_FALSE(Archive::get<MediaClip>(Archive::ObjectId(a.clipId)));
    EXPECT_EQ(removal.clip.get(), clipA.get()) << "the removed clip is kept for undo";
    EXPECT_EQ(removal.position, 0);
    // The count drops from 2 to 1 and the shared resource stays, because the twin clip still uses
    // it.
    EXPECT_EQ(mediaUses(clipB->mediaResource), 1u);
    EXPECT_EQ(folderEntries(0), (QList<ObjectTag>{entryOf(b.clipId), entryOf(c.clipId)}));

    // A clip made again gets a new number: numbers are never reused.
    const MediaClipUndoData d = create(first, QString());
    // Three clips were made before, so this one follows the third even though the first clip's
    // number is no longer in use.
    EXPECT_EQ(Archive::get<MediaClip>(Archive::ObjectId(d.clipId))->id.number(), clipC->id.number() + 1);
}

TEST_F(MediaClipOperationsTest, AClipGoesWhereTheRecordSaysAndAFolderThatLacksItStaysAsItIs)
{
    const MediaClipUndoData a = create(first, QString());
    MediaClipUndoData front;
    front.folderId = 0;
    // A position that is set inserts there and moves later entries back; compare the -1 that
    // create() leaves.
    front.position = 0;
    // The callback sets up the new clip inside the same edit, so it is stored with its name.
    inContext([&] { addMediaClip(front, [](MediaClip& clip) { clip.id.setName(QStringLiteral("Front")); }); });
    EXPECT_EQ(front.position, 0);
    EXPECT_EQ(Archive::get<MediaClip>(Archive::ObjectId(front.clipId))->id.name(), QStringLiteral("Front"));
    EXPECT_EQ(folderEntries(0), (QList<ObjectTag>{entryOf(front.clipId), entryOf(a.clipId)}));

    MediaClipUndoData elsewhere;
    elsewhere.clipId = a.clipId;
    elsewhere.folderId = 1;
    // Folder 1 does not list this clip, so there is no index to report and the position stays -1,
    // yet the clip itself is still removed. A null table is accepted and means that no use count
    // is touched.
    inContext([&] { removeMediaClip(elsewhere, nullptr); });
    EXPECT_EQ(elsewhere.position, -1);
    EXPECT_TRUE(folderEntries(1).isEmpty());
    EXPECT_FALSE(Archive::get<MediaClip>(Archive::ObjectId(a.clipId)));
}

} // namespace
} // namespace media_clip_operations_test
