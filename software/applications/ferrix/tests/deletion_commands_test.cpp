#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

#include "commands/deletion_commands.h"
#include "fixture_commands_test_support.h"
#include "held_timeline_builder.h"
#include "framebuilding/frame_array_files.h"
#include "framebuilding/timeline_builder.h"
#include "output/media_clip.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"
#include "project/object_folder.h"
#include "project/preset_template_state.h"
#include "ru_dev/operations/media_clip_operations.h"
#include "ru_dev/operations/timeline_operations.h"

namespace deletion_commands_test {
namespace {

using namespace fixture_commands_test;

// Fixtures as the fixture commands' tests make them, plus media: folder 0 and 1, the
// preset-template state, and clips whose folder, template number and timeline use the
// state rows show.
class DeletionCommandsTest : public FixtureCommandsContextTest
{
protected:
    void SetUp() override
    {
        FixtureCommandsContextTest::SetUp();
        inContext([] {
            for (const Archive::ObjectId id : {0u, 1u})
                addNewObject(id, new ObjectFolder());
            addNewObject(PresetTemplateState::OBJECT_ID, new PresetTemplateState());
        });
    }

    QStringList extraStateRows() const override
    {
        QStringList rows;
        for (auto it = Archive::iterate<MediaClip>(); it.advance();)
            rows << QStringLiteral("clip %1 #%2 %3 uses %4")
                        .arg(it.current().objectId())
                        .arg(it->id.number())
                        .arg(it->id.name())
                        .arg(UsageTracker::elementsUsingMediaClip(int32_t(it.current().objectId())).size());
        for (auto it = Archive::iterate<ObjectFolder>(); it.advance();) {
            QStringList entries;
            for (const ObjectTag& tag : it->entries)
                entries << QString::number(tag.objectId);
            rows << QStringLiteral("folder %1 [%2]").arg(it.current().objectId()).arg(entries.join(QLatin1Char(',')));
        }
        if (const auto state = Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID))
            for (const auto& [uuid, number] : state->templateNumbers)
                rows << QStringLiteral("template %1 %2").arg(uuid.toString()).arg(number);
        return rows;
    }

    // A clip in the folder, with a template number of its own resource.
    Archive::ObjectId addClip(const QString& name, Archive::ObjectId folder = 0)
    {
        PellixOperations::MediaClipUndoData record;
        record.folderId = int32_t(folder);
        const QUuid resource = QUuid::createUuid();
        inContext([&] {
            PellixOperations::addMediaClip(record, [&](MediaClip& clip) {
                clip.id.setName(name);
                clip.mediaResource = resource;
            });
            auto state = Archive::edit<PresetTemplateState>(PresetTemplateState::OBJECT_ID);
            state->templateNumbers[resource] = *state->nextTemplateNumber();
        });
        return Archive::ObjectId(record.clipId);
    }

    // A timeline that plays the clip.
    void useClip(Archive::ObjectId clipId)
    {
        inContext([&] {
            auto timeline = Archive::create<Timeline>();
            timeline->setLength(1000);
            TimelineEl element;
            element.value.setKind(200);
            element.value.record<MediaParameters>()->mediaClipId = clipId;
            TimelineBuilder::Operations ops;
            PellixOperations::addTimelineElement(*timeline, element, 0, 100, 0, 0, -1, -1, QString(), ops);
        });
    }

    static bitvector clipSet(std::initializer_list<Archive::ObjectId> ids)
    {
        bitvector set(256);
        for (const Archive::ObjectId id : ids)
            set.set(id);
        return set;
    }

    // Message boxes are answered by clicking the button with that text; an empty text
    // leaves them unanswered.
    void answerWith(const QString& button)
    {
        Korvel::setMessageBoxRunner([this, button](QMessageBox& box) {
            messages << box.text();
            for (QAbstractButton* candidate : box.buttons())
                if (!button.isEmpty() && candidate->text() == button)
                    candidate->click();
        });
    }
};

TEST_F(DeletionCommandsTest, DeletingFixturesTakesTheirPatchInstancesAndSelectionWithThem)
{
    Archive::ObjectId instance = 0;
    const Archive::ObjectId placed = placeFixture(spotType, {10, 10}, &instance);
    const Archive::ObjectId unplaced = addPatchedFixture(barType, 2, 20);
    const Archive::ObjectId stays = placeFixture(spotType, {30, 10});
    patchFixture(placed, 1);
    selectionManager().selectFixture(placed, SelectionManager::Select);
    selectionManager().selectFixtureInstance(instance, SelectionManager::Select);

    EXPECT_FALSE(undo.push(new DeleteFixturesCommand(bitvector(2000),
                                                     editing()))) << "nothing to delete";
    bitvector fixtures(2000);
    fixtures.set(placed);
    fixtures.set(unplaced);
    auto* command = new DeleteFixturesCommand(fixtures, editing());
    EXPECT_EQ(command->text(), QStringLiteral("Delete Fixtures"));
    pushAndCompare(command, [&](const QStringList& done) {
        EXPECT_FALSE(Archive::get<Fixture>(placed));
        EXPECT_FALSE(Archive::get<Fixture>(unplaced));
        EXPECT_FALSE(Archive::get<FixtureInstance>(instance));
        EXPECT_TRUE(Archive::get<Fixture>(stays));
        EXPECT_FALSE(done.join(QLatin1Char('\n')).contains(QStringLiteral("patch"))) << "no patch is left";
    });
    EXPECT_TRUE(command->spaces().test(size_t(space)));
    EXPECT_FALSE(command->spaces().test(size_t(space) + 1));
    undo.baseStack()->undo();
    EXPECT_EQ(recordsOf(placed).size(), 1u) << "undo puts the patch back";
    EXPECT_EQ(recordsOf(unplaced).size(), 2u);
    EXPECT_TRUE(selected(Fixture::ARRAY_ID).none()) << "the selection is given up once, for good";
    EXPECT_TRUE(selected(FixtureInstance::ARRAY_ID).none());
}

TEST_F(DeletionCommandsTest, UnusedClipsGoWithTheirFolderEntryAndTemplate)
{
    const Archive::ObjectId first = addClip(QStringLiteral("First"));
    const Archive::ObjectId second = addClip(QStringLiteral("Second"), 1);
    const Archive::ObjectId third = addClip(QStringLiteral("Third"));
    selectionManager().selectMediaClip(first, SelectionManager::Select);
    answerWith({});
    EXPECT_FALSE(undo.push(new DeleteMediaClipsCommand(clipSet({}), editing()))) << "nothing to delete";

    auto* command = new DeleteMediaClipsCommand(clipSet({first, second}), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Delete Media"));
    const QUuid firstResource = Archive::get<MediaClip>(first)->mediaResource;
    pushAndCompare(command, [&](const QStringList& done) {
        EXPECT_TRUE(done.contains(QStringLiteral("folder 0 [%1]").arg(third)));
        EXPECT_TRUE(done.contains(QStringLiteral("folder 1 []"))) << "each clip leaves the folder that lists it";
        EXPECT_FALSE(Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID)
                         ->templateNumbers.contains(firstResource));
    });
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(selected(MediaClip::ARRAY_ID).none());
}

TEST_F(DeletionCommandsTest, ClipsInUseAreRefusedOrLeftOut)
{
    const Archive::ObjectId used = addClip(QStringLiteral("Intro"));
    const Archive::ObjectId alsoUsed = addClip(QStringLiteral("Outro"));
    const Archive::ObjectId unused = addClip(QStringLiteral("Spare"));
    useClip(used);
    useClip(alsoUsed);
    const std::string before = state();

    answerWith({});
    EXPECT_FALSE(undo.push(new DeleteMediaClipsCommand(clipSet({used}), editing())));
    EXPECT_FALSE(undo.push(new DeleteMediaClipsCommand(clipSet({used, alsoUsed}), editing())));
    EXPECT_FALSE(undo.push(new DeleteMediaClipsCommand(clipSet({used, unused}),
                                                       editing()))) << "cancelled";
    EXPECT_EQ(state(), before);
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("Intro is in use and cannot be deleted."),
                           QStringLiteral("All of the selected media is in use and cannot be deleted."),
                           QStringLiteral("Some of the selected media is in use and cannot be deleted.\nDo you want "
                                          "to delete the unused media?")}));

    answerWith(QStringLiteral("Delete unused media"));
    auto* command = new DeleteMediaClipsCommand(clipSet({used, unused}), editing());
    pushAndCompare(command, [&](const QStringList&) {
        EXPECT_TRUE(Archive::get<MediaClip>(used));
        EXPECT_FALSE(Archive::get<MediaClip>(unused));
    });
    EXPECT_EQ(command->clips(), clipSet({unused}));
}


TEST_F(DeletionCommandsTest, WhileTheBuilderIsBusyTheDeletionIsPushedAgainOnceItIsIdle)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    uint32_t timelineId = 0;
    inContext([&] {
        auto timeline = Archive::create<Timeline>();
        timeline->setLength(10000);
        timelineId = uint32_t(timeline->objectId());
    });
    const Archive::ObjectId clip = addClip(QStringLiteral("Loop"));
    const std::string before = state();
    timeline_test::HeldTimelineBuilder builder(folder.path());
    ASSERT_TRUE(builder.hold(timelineId));

    QUndoStack& stack = *context->undoManager.baseStack();
    // Anything the push ran from the event loop would show here, inside it.
    bool eventRanInsidePush = false;
    QTimer::singleShot(0, [&] { eventRanInsidePush = true; });
    EXPECT_FALSE(context->undoManager.push(new DeleteMediaClipsCommand(clipSet({clip}), editing())));
    EXPECT_FALSE(eventRanInsidePush);
    EXPECT_TRUE(Archive::get<MediaClip>(clip)) << "nothing is deleted while a build may read the clip";
    EXPECT_EQ(stack.count(), 0);

    QCoreApplication::processEvents();
    EXPECT_TRUE(Archive::get<MediaClip>(clip)) << "still busy";
    builder.release();
    ASSERT_TRUE(QTest::qWaitFor([&stack] { return stack.count() != 0; }, 30000));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_FALSE(Archive::get<MediaClip>(clip));
    compareUndoAndRedo(stack, before);
}

} // namespace
} // namespace deletion_commands_test
