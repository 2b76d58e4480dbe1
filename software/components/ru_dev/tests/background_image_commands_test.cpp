/*
 * Runs the background element commands through an undo stack and checks what they leave in the
 * archive. The fixture builds a layout, project properties and a resource table, and create()
 * pushes a command that imports the shared image file. Most tests compare text snapshots from
 * state(), which cover the elements, the owner lists, the ownership index and the uses of one
 * resource. That resource is the one in m_lastUuid, so a test that cares about its count must set
 * it before the first snapshot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QMessageBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGui/QImage>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "io/resource_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/background_element.h"
#include "output/layout.h"
#include "project/project_properties.h"
#include "ru_dev/commands/background_image_commands.h"
#include "ru_dev/operations/background_operations.h"

namespace background_image_commands_test {
namespace {

using command_test::TestResources;
using Ids = std::vector<uint32_t>;

// A layout, the project properties, the resource table and an image file "plan.png".
class BackgroundImageCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        imagePath = m_files.filePath(QStringLiteral("plan.png"));
        ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(imagePath));
        inContext([this] {
            layoutId = int32_t(Archive::create<Layout>()->objectId());
            addNewObject(ProjectProperties::OBJECT_ID, new ProjectProperties());
            // The table is stored under array 37 and id 27, the place from which useCount() reads
            // it back.
            auto resources = Archive::ObjectPtr<TestResources>::fromNewObject(new TestResources());
            Archive::ObjectId id = 27;
            Archive::add(37, id, resources);
        });
        // Records the text of a message box instead of showing it, so a refused command cannot
        // block the test. The main text comes first in the string, which lets a test match it with
        // startsWith.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { boxes << box.text() + QStringLiteral(" ") + box.informativeText(); });
    }
    // The runner captures this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override { Korvel::setMessageBoxRunner({}); }

    Ids layoutList() const { return PellixOperations::backgroundListOf(23, layoutId); }

    // Creates an element of the layout from the image file (or with the values given).
    uint32_t create(const QPointF& position, const QString& name = {})
    {
        // The default argument is a null string and stands for the image file. An empty but
        // non-null string would pass through and give an element without an image.
        BackgroundElement values;
        values.setName(name.isNull() ? imagePath : name);
        values.setPosition(position);
        auto* command = new CreateBackgroundElementCommand(values, 23, layoutId);
        EXPECT_TRUE(undo.push(command));
        return uint32_t(command->elementId());
    }

    // Sized for ids below 64, which is ample for the few elements a test creates.
    static bitvector ids(const Ids& list)
    {
        bitvector set(64);
        for (const uint32_t id : list)
            set.set(id);
        return set;
    }

    // The elements, the owner lists, the owners in the index and the image uses.
    std::string state() const
    {
        // The image id appears only as none or set, so the snapshot does not show which resource
        // an element uses; checks that need this compare ids or use counts directly.
        QStringList rows;
        for (auto it = Archive::iterate<BackgroundElement>(); it.advance();) {
            const ObjectAddress owner = UsageTracker::ownerOfBackgroundElement(it.current().objectId());
            rows << QStringLiteral("%1 '%2' at %3,%4 scale %5 owner %6/%7 image %8")
                        .arg(it.current().objectId())
                        .arg(QFileInfo(it->name()).fileName())
                        .arg(it->position().x())
                        .arg(it->position().y())
                        .arg(it->scale())
                        .arg(owner.arrayId)
                        .arg(owner.objectId)
                        .arg(it->imageUuid().isNull() ? QStringLiteral("none") : QStringLiteral("set"));
        }
        // Entries of the project list get a p in front: ids 0 and 1 in the layout and 2 in the
        // project give "order 0,1,p2". An id that lands in the wrong list thus changes the text.
        QStringList order;
        for (const uint32_t id : layoutList())
            order << QString::number(id);
        for (const uint32_t id : PellixOperations::backgroundListOf(0, 0))
            order << QStringLiteral("p%1").arg(id);
        rows << QStringLiteral("order %1").arg(order.join(QLatin1Char(',')));
        rows << QStringLiteral("uses %1").arg(useCount(m_lastUuid));
        return rows.join(QLatin1Char('\n')).toStdString();
    }
    // The background uses of the resource; 0 when the table does not know it.
    static uint32_t useCount(const QUuid& uuid)
    {
        // A null id is answered before the table is searched. The cast to a reference throws if
        // the stored object is of another type, so a wrong setup fails loudly.
        const auto table = Archive::get(37, 27);
        const ResourceEntry* entry =
            uuid.isNull() || !table ? nullptr : dynamic_cast<const ResourceManager&>(*table).find(uuid);
        return entry ? entry->useCounts[1] : 0;
    }
    // Returns the first image found, which is enough while all images come from the same file.
    // With no image left it falls back to the remembered id.
    QUuid imageUuid() const
    {
        for (auto it = Archive::iterate<BackgroundElement>(); it.advance();)
            if (!it->imageUuid().isNull())
                return it->imageUuid();
        return m_lastUuid;
    }

    void pushAndCompare(StackableCommand* command)
    {
        pushAndCompareState(command, [this] { return state(); });
    }

    QTemporaryDir m_files;
    QString imagePath;
    int32_t layoutId = -1;
    QStringList boxes;
    // The resource whose uses state() reports. While it is null that row reads 0.
    QUuid m_lastUuid;
};

TEST_F(BackgroundImageCommandsTest, CreatingImportsOnceAndUndoRemovesElementListEntryAndOwner)
{
    const uint32_t first = create({10, 20});
    ASSERT_FALSE(imageUuid().isNull());
    // Taken before the undo, because the only element that carries the id disappears with it.
    m_lastUuid = imageUuid();
    stack().undo();
    // Taken after an undo rather than before the first create, so that m_lastUuid is already set
    // and both snapshots count the same resource.
    const std::string empty = state();
    stack().redo();
    const uint32_t second = create({30, 40});
    const std::string done = state();
    EXPECT_EQ(layoutList(), (Ids{first, second}));
    EXPECT_EQ(useCount(m_lastUuid), 2) << "the same file is one resource used twice";
    EXPECT_EQ(UsageTracker::ownerOfBackgroundElement(second), (ObjectAddress{0, 23, layoutId}));
    stack().undo();
    EXPECT_EQ(layoutList(), (Ids{first}));
    // An address of three times -1 means that the index knows no owner.
    EXPECT_EQ(UsageTracker::ownerOfBackgroundElement(second), (ObjectAddress{-1, -1, -1}));
    stack().undo();
    EXPECT_EQ(state(), empty);
    stack().redo();
    stack().redo();
    EXPECT_EQ(state(), done) << "redo restores both under the same ids";

    // Without a name there is no image; the project canvas is an owner as well.
    BackgroundElement blank;
    // The pair 0, 0 names the project as the owner, in place of 23 and a layout id.
    auto* project = new CreateBackgroundElementCommand(blank, 0, 0);
    EXPECT_EQ(project->text(), QStringLiteral("Create Background"));
    pushAndCompare(project);
    EXPECT_EQ(PellixOperations::backgroundListOf(0, 0), (Ids{uint32_t(project->elementId())}));
}

TEST_F(BackgroundImageCommandsTest, CreatingWithoutRoomShowsTheCapacityMessage)
{
    // The test builds a second database whose background array has capacity 0, so the very first
    // element does not fit.
    Archive::ArrayDescriptorList arrays = Archive::projectArrayDescriptors();
    for (Archive::ArrayDescriptor& array : arrays)
        if (array.arrayId == BackgroundElement::ARRAY_ID)
            array.capacity = 0;
    const auto previous = Archive::currentDatabase();
    const auto database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), arrays);
    // Current only for the one push. The previous database is put back before this one is
    // destroyed, so the current one is never a destroyed one.
    Archive::setCurrentDatabase(database);
    EXPECT_FALSE(undo.push(new CreateBackgroundElementCommand(BackgroundElement(), 23, 0)));
    Archive::setCurrentDatabase(previous);
    Archive::destroyDatabase(database);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front().startsWith(
        QStringLiteral("There is insufficient capacity to create these background elements.")))
        << boxes.front().toStdString();
    // Counts in the restored database, which shows that the refused command did not write there
    // either.
    EXPECT_EQ(Archive::objectCount(BackgroundElement::ARRAY_ID), 0);
}

TEST_F(BackgroundImageCommandsTest, DeletingTwoElementsOfALayoutKeepsTheRestInOrder)
{
    const uint32_t a = create({0, 0});
    const uint32_t b = create({1, 0});
    const uint32_t c = create({2, 0});
    m_lastUuid = imageUuid();
    // Deletes the first and the last of three, so undo has to put them back on both sides of b and
    // not simply append them.
    auto* command = new DeleteBackgroundElementCommand(ids({a, c}));
    EXPECT_EQ(command->text(), QStringLiteral("Delete Background"));
    pushAndCompare(command);
    EXPECT_EQ(layoutList(), (Ids{b}));
    // The three elements share one resource, so deleting two takes its uses from 3 to 1.
    EXPECT_EQ(useCount(m_lastUuid), 1);
    stack().undo();
    EXPECT_EQ(layoutList(), (Ids{a, b, c}));
}

TEST_F(BackgroundImageCommandsTest, ReplaceAndOffsetSwapValues)
{
    const uint32_t a = create({10, 10});
    const uint32_t b = create({20, 20});
    // Repeats what create() set for a, with the other values left at their defaults, so the
    // command finds nothing to change and the push is refused.
    BackgroundElement same;
    same.setName(Archive::get<BackgroundElement>(a)->name());
    same.setImageUuid(Archive::get<BackgroundElement>(a)->imageUuid());
    same.setPosition({10, 10});
    EXPECT_FALSE(undo.push(new ReplaceBackgroundElementCommand(a, same))) << "identical values";
    BackgroundElement changed = same;
    changed.setScale(2.5);
    // changed still carries the image id copied from a. The test shows that the empty name decides
    // and the id is dropped.
    changed.setName(QString());
    pushAndCompare(new ReplaceBackgroundElementCommand(a, changed));
    EXPECT_TRUE(Archive::get<BackgroundElement>(a)->imageUuid().isNull()) << "no name, no image";
    // m_lastUuid is not set in this test, so the snapshots do not follow the uses; the count is
    // checked here through b, which keeps the shared image.
    EXPECT_EQ(useCount(Archive::get<BackgroundElement>(b)->imageUuid()), 1);

    // Moves by an offset rather than to a position: b goes from 20, 20 to 25, 15.
    pushAndCompare(new OffsetBackgroundElementPositionCommand(ids({a, b}), {5, -5}));
    EXPECT_EQ(Archive::get<BackgroundElement>(b)->position(), QPointF(25, 15));
}

TEST_F(BackgroundImageCommandsTest, TheSelectionGathersInFrontOfTheTarget)
{
    // gathered() is static and works on the list alone, so these cases use made-up ids and need no
    // elements in the archive.
    const Ids order{1, 2, 3, 4, 5}; // A B C D E
    const bitvector bd = ids({2, 4});
    using Z = SetBackgroundElementZOrderCommand;
    EXPECT_EQ(Z::gathered(order, bd, 3), (Ids{1, 2, 4, 3, 5})) << "to C: A B D C E";
    EXPECT_EQ(Z::gathered(order, bd, -1), (Ids{1, 3, 5, 2, 4})) << "to the end: A C E B D";
    EXPECT_EQ(Z::gathered(order, bd, 1), (Ids{2, 4, 1, 3, 5})) << "to the first";
    EXPECT_EQ(Z::gathered(order, bd, 9), (Ids{1, 3, 5, 2, 4})) << "a target not in the list is the end";

    Ids created;
    for (int i = 0; i < 5; ++i)
        created.push_back(create({double(i), 0}));
    // Gathering B before C gives the same order again, so the command has no effect and the push
    // returns false.
    EXPECT_FALSE(undo.push(new Z(ids({created[1]}), int32_t(created[2])))) << "B is in front of C already";
    // B and D move behind E and keep their own order, which gives A C E B D.
    pushAndCompare(new Z(ids({created[1], created[3]}), -1));
    EXPECT_EQ(layoutList(), (Ids{created[0], created[2], created[4], created[1], created[3]}));
}

} // namespace
} // namespace background_image_commands_test
