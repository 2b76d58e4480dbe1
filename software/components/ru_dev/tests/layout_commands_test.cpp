/*
 * Checks that layout commands change the stored properties, the root space's outline and the
 * placed objects together, and that undo takes the changes back. The fixture builds its objects in
 * one edit context and keeps only their ids, so the getters look the objects up again after a
 * push. Where the whole effect matters, pushAndCompare hands the one-line state() to the base
 * fixture. Elsewhere the tests read the result of undo.push, which is false for a command that is
 * refused or changes nothing, the stack's count, which shows merging, and the message boxes that
 * were caught.
 */
#include <gtest/gtest.h>

#include <string>

#include <QMessageBox>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPolygonF>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "groups/space.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/background_element.h"
#include "output/controller.h"
#include "output/fixture_instance.h"
#include "output/layout.h"
#include "ru_dev/commands/layout_commands.h"
#include "ru_dev/operations/space_operations.h"
#include "spaces/space_geometry.h"

namespace layout_commands_test {
namespace {

// An 8000 x 6000 layout whose root space holds one fixture instance at (7500, 100) and a
// child space at (1000, 1000); message boxes are recorded with their title.
class LayoutCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] {
            // The parent id -1 makes this space a root. The child comes second because it needs
            // the root's id.
            root = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 8000, 6000)), -1);
            child = PellixOperations::createSpace(QPointF(1000, 1000), QPolygonF(QRectF(0, 0, 500, 500)), root);
            auto layout = Archive::create<Layout>();
            // The layout carries its root space's id here. The commands are given only the
            // layout's id, so this link leads them to the outline that has to follow the size.
            layout->setExtraInt(root);
            layoutId = int32_t(layout->objectId());
            auto instance = Archive::create<FixtureInstance>();
            instance->location = SpaceLocation(Archive::ObjectId(root), QPointF(7500, 100));
            instanceId = instance->objectId();
            // The tracker is told last, when the instance already has its space and position.
            UsageTracker::updateFixtureInstance(*instance);
        });
        // A refused command adds a line to boxes instead of waiting for a click. The runner
        // captures this fixture, so TearDown has to clear it before the fixture is destroyed.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) {
            boxes << box.windowTitle() + QStringLiteral(": ") + box.text() + QStringLiteral(" / ") +
                         box.informativeText();
        });
    }
    void TearDown() override { Korvel::setMessageBoxRunner({}); }

    // Fetches the stored layout on every call, so the checks after a push or an undo see its
    // current values and not an earlier copy.
    Archive::ConstObjectPtr<Layout> layout() const { return Archive::get<Layout>(Archive::ObjectId(layoutId)); }
    QSize size() const { return layout()->properties().size; }
    QPolygonF rootOutline() const { return PellixOperations::polygonFromPoints(*Archive::get<Space>(root)); }

    // The layout, its root outline and what is placed on it, one line.
    std::string state() const
    {
        const LayoutProperties& p = layout()->properties();
        QStringList row;
        row << QStringLiteral("size %1x%2 bg %3 grid %4 %5 spacing %6,%7 sub %8,%9")
                   .arg(p.size.width())
                   .arg(p.size.height())
                   .arg(p.backgroundColour, 0, 16)
                   .arg(p.gridVisible)
                   .arg(p.gridColour, 0, 16)
                   .arg(p.gridSpacing.x())
                   .arg(p.gridSpacing.y())
                   .arg(p.gridSubdivisions.x())
                   .arg(p.gridSubdivisions.y());
        const QRectF outline = rootOutline().boundingRect();
        row << QStringLiteral("outline %1,%2 %3x%4").arg(outline.x()).arg(outline.y()).arg(outline.width()).arg(outline.height());
        // Both positions belong in the line because fitting to the background moves placed content
        // along with the images.
        const QPointF at = Archive::get<FixtureInstance>(instanceId)->location.position;
        const QPointF childAt = Archive::get<Space>(child)->location.position;
        row << QStringLiteral("instance %1,%2 child %3,%4").arg(at.x()).arg(at.y()).arg(childAt.x()).arg(childAt.y());
        for (const uint32_t id : p.backgroundElements) {
            const QPointF position = Archive::get<BackgroundElement>(id)->position();
            row << QStringLiteral("image %1 at %2,%3").arg(id).arg(position.x()).arg(position.y());
        }
        return row.join(QStringLiteral("; ")).toStdString();
    }

    // The state goes over as a callable, not as a finished string, so it can be taken again at a
    // later moment and compared.
    void pushAndCompare(StackableCommand* command)
    {
        pushAndCompareState(command, [this] { return state(); });
    }

    // Leaves the requested size alone, so the limit and the no-change check meet exactly the
    // number given to the command.
    static void keep(int32_t, QSize&) {}
    // As the canvas page: never smaller than the content of the root space.
    AbstractSetLayoutSizeCommand::SizeAdjuster aroundContent() const
    {
        // Width and height are widened independently and rounded up, so content ending at 7500.2
        // would need 7501. With the instance at 7500, a request for 7000 x 6000 becomes 7500 x
        // 6000.
        return [this](int32_t, QSize& size) {
            const QRectF content = PellixOperations::spaceContentBounds(root);
            size = size.expandedTo(QSize(int(std::ceil(content.right())), int(std::ceil(content.bottom()))));
        };
    }

    int32_t root = -1;
    int32_t child = -1;
    int32_t layoutId = -1;
    Archive::ObjectId instanceId = 0;
    QStringList boxes;
};

TEST_F(LayoutCommandsTest, TheRootOutlineFollowsTheSizeUpToTheLimitThatTheMessageStates)
{
    // Exactly the limit is still accepted. The text is read before the push because the pointer is
    // not used once the stack has the command.
    auto* width = new SetLayoutWidthCommand(layoutId, 81920, &keep);
    EXPECT_EQ(width->text(), QStringLiteral("Set Layout Width"));
    pushAndCompare(width);
    EXPECT_EQ(size(), QSize(81920, 6000));
    EXPECT_EQ(rootOutline().boundingRect(), QRectF(0, 0, 81920, 6000));

    // One above the limit is refused: push returns false and a box appears, titled with the
    // command's text.
    EXPECT_FALSE(undo.push(new SetLayoutHeightCommand(layoutId, 81921, &keep)));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Set Layout Height: The new layout dimensions are too large. / "
                                                "The maximum layout dimensions are 81920 x 81920")});
    EXPECT_EQ(AbstractSetLayoutSizeCommand::maximumSize(layoutId), 81920);
}

TEST_F(LayoutCommandsTest, ALayoutThatAControllerShowsStopsAt16384)
{
    inContext([this] {
        auto controller = Archive::create<Controller>();
        controller->setKind(Controller::Zmv);
        // The kind has to be set first, since std::get throws when the block holds another
        // alternative.
        std::get<Controller::Kind4Or5Block>(controller->kindBlock()).pixtureContainerId = uint32_t(layoutId);
    });
    // Runs in a context of its own after the controller is stored; the lower limit is expected
    // only once the tracker has been activated with it.
    inContext([] { UsageTracker::activateProject(); });
    ASSERT_EQ(AbstractSetLayoutSizeCommand::maximumSize(layoutId), 16384);
    EXPECT_FALSE(undo.push(new SetLayoutWidthCommand(layoutId, 16385, &keep)));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Set Layout Width: The new layout dimensions are too large. / "
                                                "The maximum layout dimensions are 16384 x 16384")});
    EXPECT_TRUE(undo.push(new SetLayoutWidthCommand(layoutId, 16384, &keep)));
}

TEST_F(LayoutCommandsTest, SizesThatChangeNothingAreDroppedAndTheContentIsKeptInside)
{
    // A command that would change nothing is not stacked.
    EXPECT_FALSE(undo.push(new SetLayoutWidthCommand(layoutId, 8000, &keep))) << "current width";
    ASSERT_TRUE(undo.push(new SetLayoutWidthCommand(layoutId, 9000, aroundContent())));
    // 9000 lies beyond the content and was taken as it stood; 7000 would cut off the instance and
    // is widened to 7500.
    ASSERT_TRUE(undo.push(new SetLayoutWidthCommand(layoutId, 7000, aroundContent())));
    EXPECT_EQ(size(), QSize(7500, 6000)) << "widened to the instance at 7500";
    EXPECT_EQ(stack().count(), 1) << "changes of one layout's width merge";
    // The comparison with the current size uses the adjusted width, 7500 against 7500, not the
    // requested 7000.
    EXPECT_FALSE(undo.push(new SetLayoutWidthCommand(layoutId, 7000, aroundContent())))
        << "widened to 7500 again, which it is already";
    // An empty adjuster is allowed and leaves the size as requested.
    ASSERT_TRUE(undo.push(new SetLayoutHeightCommand(layoutId, 5000, {})));
    EXPECT_EQ(stack().count(), 2) << "width and height do not merge";
    stack().undo();
    // The first undo took back the height. This one takes back the merged width command and
    // returns to 8000, the width before the first of the merged changes, not to 9000.
    stack().undo();
    EXPECT_EQ(size(), QSize(8000, 6000));
    EXPECT_EQ(rootOutline().boundingRect(), QRectF(0, 0, 8000, 6000));
    // Dropped commands are silent; a box is shown for sizes that are too large.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LayoutCommandsTest, GridPairsTakeYOnlyFromAnAsymmetricGrid)
{
    // While the grid is symmetric the y value is ignored, and with no x value either there is
    // nothing left to change.
    EXPECT_FALSE(undo.push(new SetLayoutGridSpacingCommand(layoutId, std::nullopt, 100))) << "symmetric grid";
    pushAndCompare(new SetLayoutGridSpacingCommand(layoutId, 100, 300));
    // The 300 is ignored and y keeps its 240.
    EXPECT_EQ(layout()->properties().gridSpacing, QPoint(100, 240));

    // This flag makes the grid asymmetric, so from here a y value is taken. The missing x value
    // then leaves x at 4.
    inContext([this] { Archive::edit<Layout>(Archive::ObjectId(layoutId))->properties().extraBool = true; });
    pushAndCompare(new SetLayoutGridSubdivisionsCommand(layoutId, std::nullopt, 7));
    EXPECT_EQ(layout()->properties().gridSubdivisions, QPoint(4, 7));
}

TEST_F(LayoutCommandsTest, ColourAndVisibilityChangesOfOneFieldMerge)
{
    auto* first = new SetLayoutBackgroundColourCommand(layoutId, 0xFF000000);
    EXPECT_EQ(first->text(), QStringLiteral("Set Layout Background Colour"));
    ASSERT_TRUE(undo.push(first));
    ASSERT_TRUE(undo.push(new SetLayoutBackgroundColourCommand(layoutId, 0xFF101010)));
    EXPECT_EQ(stack().count(), 1);
    ASSERT_TRUE(undo.push(new SetLayoutGridColourCommand(layoutId, 0xFF202020)));
    ASSERT_TRUE(undo.push(new SetLayoutGridVisibleCommand(layoutId, false)));
    EXPECT_EQ(stack().count(), 3) << "other fields do not merge";
    EXPECT_EQ(layout()->properties().backgroundColour, 0xFF101010u);
    // Three undos are enough for four pushes, because the two background colours share one entry
    // that goes straight back to the default.
    stack().undo();
    stack().undo();
    stack().undo();
    EXPECT_EQ(layout()->properties().backgroundColour, LayoutProperties::DEFAULT_BACKGROUND_COLOUR);
    EXPECT_EQ(layout()->properties().gridColour, LayoutProperties::DEFAULT_GRID_COLOUR);
    EXPECT_TRUE(layout()->properties().gridVisible);
}

TEST_F(LayoutCommandsTest, FittingToTheBackgroundMovesImagesAndContentByTheSameShift)
{
    EXPECT_FALSE(undo.push(new FitLayoutToBackgroundCommand(layoutId))) << "no images";
    // A 142 x 140 image at scale 50 from (-100.5, 0.2): it ends at (6999.5, 7000.2).
    QTemporaryDir files;
    const QString imagePath = files.filePath(QStringLiteral("plan.png"));
    QImage picture(142, 140, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(imagePath));
    inContext([&] {
        // The table has to be stored with the picture imported, since the image element names its
        // picture by UUID and its size in the layout is the pixel size times the scale.
        auto resources = Archive::ObjectPtr<command_test::TestResources>::fromNewObject(new command_test::TestResources());
        const QUuid uuid = resources->importFile(imagePath);
        Archive::ObjectId tableId = 27;
        Archive::add(37, tableId, resources);
        auto image = Archive::create<BackgroundElement>();
        image->setImageUuid(uuid);
        image->setName(imagePath);
        image->setScale(50.0);
        image->setPosition(QPointF(-100.5, 0.2));
        Archive::edit<Layout>(Archive::ObjectId(layoutId))->properties().backgroundElements.push_back(image->objectId());
    });
    auto* command = new FitLayoutToBackgroundCommand(layoutId);
    EXPECT_EQ(command->text(), QStringLiteral("Fit Layout to Background"));
    // The left edge -100.5 rounds down to -101 and the bottom 7000.2 up to 7001, while the right
    // edge comes from the instance at 7500. QRect counts both corners as inside, so the size is
    // 7500 + 101 + 1 = 7602 by 7001 + 1 = 7002.
    EXPECT_EQ(command->rectangles().at(layoutId), QRect(QPoint(-101, 0), QPoint(7500, 7001)));
    pushAndCompare(command);
    EXPECT_EQ(size(), QSize(7602, 7002));
    EXPECT_EQ(rootOutline().boundingRect(), QRectF(0, 0, 7602, 7002));
    // The left edge moves from -101 to 0, so 101 is added to every x: 7500 becomes 7601, 1000
    // becomes 1101 and -100.5 becomes 0.5. The top is already 0, so y stays.
    EXPECT_EQ(Archive::get<FixtureInstance>(instanceId)->location.position, QPointF(7601, 100));
    EXPECT_EQ(Archive::get<Space>(child)->location.position, QPointF(1101, 1000));
    EXPECT_EQ(Archive::get<BackgroundElement>(layout()->properties().backgroundElements.front())->position(),
              QPointF(0.5, 0.2));
    // After the shift the rectangle runs from (0, 0) to (7601, 7001), which is again 7602 x 7002,
    // so a second fit has no effect.
    EXPECT_FALSE(undo.push(new FitLayoutToBackgroundCommand(layoutId))) << "fits already";
}

} // namespace
} // namespace layout_commands_test
