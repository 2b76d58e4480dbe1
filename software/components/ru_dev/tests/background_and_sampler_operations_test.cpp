/*
 * Tests operations on background images, gobo pictures, fixture samplers and list gathering by
 * calling them directly, without commands or an undo stack. The background tests write small image
 * files to a temporary folder, attach them to elements through swapBackgroundImage and then read
 * the use counts or the measured bounds. The sampler test creates and deletes matrix and sampler
 * pairs that share an id. The gobo and gather tests need no archive and work on a local cache and
 * on plain vectors.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "io/resource_manager.h"
#include "output/background_element.h"
#include "output/fixture_sampler.h"
#include "output/layout.h"
#include "output/pixel_matrix.h"
#include "patch_test_support.h"
#include "ru_dev/operations/background_operations.h"
#include "ru_dev/plan/plan_feedback_resources.h"
#include "ru_dev/operations/fixture_samplers.h"
#include "ru_dev/operations/gather.h"

namespace background_and_sampler_operations_test {

using namespace PellixOperations;

// Provides two image files of different sizes, 40 x 30 and 10 x 10, so that a bounds result shows
// which file was measured. The resource table starts empty; files enter it through the calls each
// test makes.
class BackgroundOperationsTest : public patch_test::OpenContextTest
{
protected:
    void SetUp() override
    {
        OpenContextTest::SetUp();
        ASSERT_TRUE(files.isValid());
        planPath = files.filePath(QStringLiteral("plan.png"));
        otherPath = files.filePath(QStringLiteral("other.png"));
        QImage plan(40, 30, QImage::Format_RGB32);
        plan.fill(Qt::white);
        ASSERT_TRUE(plan.save(planPath));
        QImage other(10, 10, QImage::Format_RGB32);
        other.fill(Qt::black);
        ASSERT_TRUE(other.save(otherPath));
    }

    // Reads the background slot of the use counts. An unknown resource also gives 0, so a 0 alone
    // does not tell whether the entry is still in the table.
    uint32_t uses(const QUuid& uuid) const
    {
        const ResourceEntry* entry = resources.find(uuid);
        return entry ? entry->useCounts[1] : 0;
    }

    // A layout listing the elements.
    static int32_t addLayout(const std::vector<uint32_t>& elements)
    {
        // The ids are stored unchecked, in the given order. The returned id is signed because
        // layoutBackgroundBounds is called with it.
        auto layout = Archive::create<Layout>();
        layout->properties().backgroundElements = elements;
        return int32_t(layout->objectId());
    }

    QTemporaryDir files;
    QString planPath;
    QString otherPath;
    command_test::TestResources resources;
};

TEST_F(BackgroundOperationsTest, ANewElementHasTheDefaults)
{
    // The id is looked up in the current edit state, since nothing has been committed yet.
    const uint32_t id = createBackgroundElement();
    const auto element = Archive::getCurrent<BackgroundElement>(Archive::ObjectId(id));
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->imageUuid().isNull());
    EXPECT_TRUE(element->name().isEmpty());
    EXPECT_EQ(element->scale(), 1.0);
    EXPECT_EQ(element->position(), QPointF(0, 0));
    EXPECT_TRUE(element->clipRect().isNull());
    EXPECT_EQ(element->extraByte(), 0);
    EXPECT_NE(createBackgroundElement(), id);
}

TEST_F(BackgroundOperationsTest, SwappingTwiceGivesTheFirstImageBackWithTheUseCounts)
{
    BackgroundElement element;
    QUuid uuid;
    // uuid and path carry values both ways: they go in as the new image and come back holding what
    // the element had before. A null uuid with a path asks for an import of that file.
    QString path = planPath;
    swapBackgroundImage(element, uuid, path, &resources);
    const QUuid plan = element.imageUuid();
    ASSERT_FALSE(plan.isNull());
    EXPECT_EQ(element.name(), planPath);
    EXPECT_EQ(uses(plan), 1u);
    EXPECT_TRUE(uuid.isNull());
    EXPECT_TRUE(path.isEmpty()) << "the element had no image";

    // A second pair of arguments, because each swap needs its own pair to be undone: this one
    // comes back holding the plan image.
    QUuid otherUuid;
    QString other = otherPath;
    swapBackgroundImage(element, otherUuid, other, &resources);
    EXPECT_EQ(uses(plan), 0u);
    EXPECT_EQ(uses(element.imageUuid()), 1u);
    EXPECT_EQ(otherUuid, plan);
    EXPECT_EQ(other, planPath);
    // Remembered before the undo, which takes this id out of the element; its use count is checked
    // afterwards.
    const QUuid second = element.imageUuid();

    // Undo: the same arguments again.
    swapBackgroundImage(element, otherUuid, other, &resources);
    EXPECT_EQ(element.imageUuid(), plan);
    EXPECT_EQ(element.name(), planPath);
    EXPECT_EQ(uses(plan), 1u);
    EXPECT_EQ(uses(second), 0u);

    // An empty path clears the image and drops its use.
    QUuid none;
    // With both arguments empty there is nothing to import, so the call only takes the present
    // image away.
    QString empty;
    swapBackgroundImage(element, none, empty, &resources);
    EXPECT_TRUE(element.imageUuid().isNull());
    EXPECT_TRUE(element.name().isEmpty());
    EXPECT_EQ(uses(plan), 0u);
}

TEST_F(BackgroundOperationsTest, AFormerNameWithoutAResourceIsNotImportedOnUndo)
{
    // A damaged element names a file but has no resource.
    BackgroundElement element;
    // Only the name is set, so the image id stays null and the two disagree.
    element.setName(planPath);
    QUuid uuid;
    QString path = otherPath;
    swapBackgroundImage(element, uuid, path, &resources);
    // The former name is dropped along with the null id. If planPath came back here, the second
    // swap would take it for a file to import.
    EXPECT_TRUE(uuid.isNull());
    EXPECT_TRUE(path.isEmpty());
    swapBackgroundImage(element, uuid, path, &resources);
    EXPECT_TRUE(element.imageUuid().isNull());
    EXPECT_TRUE(resources.findByContent(planPath).isNull()) << "the named file was never read into the table";
}

TEST_F(BackgroundOperationsTest, BoundsAreTheImagesAsReadWithinTheirClipTimesTheirScale)
{
    // Attaches the image first and sets the geometry after it. The swap changes its uuid and name
    // arguments, so it gets local copies and the caller's path stays intact.
    const auto addElement = [&](const QString& path, const QPointF& position, double scale, const QRectF& clip) {
        auto element = Archive::create<BackgroundElement>();
        QUuid uuid;
        QString name = path;
        swapBackgroundImage(*element, uuid, name, &resources);
        element->setPosition(position);
        element->setScale(scale);
        element->setClipRect(clip);
        return element->objectId();
    };
    // The folder copy of a resource lies in the project's resource folder.
    const uint32_t plain = addElement(planPath, QPointF(100, 200), 2.0, QRectF());
    const uint32_t clipped = addElement(otherPath, QPointF(-50, 0), 3.0, QRectF(2, 2, 4, 5));
    // Runs after both imports, so that the table finds the files in this folder; the bounds below
    // are measured from them.
    resources.scanFolder(files.path());

    // 40 x 30 times 2.0 is 80 x 60 at the element's position. For the clipped element the 4 x 5
    // clip times 3.0 gives 12 x 15, and the clip's own offset of 2, 2 does not shift the result.
    EXPECT_EQ(layoutBackgroundBounds(addLayout({plain}), &resources), QRectF(100, 200, 80, 60));
    EXPECT_EQ(layoutBackgroundBounds(addLayout({clipped}), &resources), QRectF(-50, 0, 12, 15))
        << "the clipped size times the scale";
    // The union runs from -50 to 180 across and from 0 to 260 down, hence 230 x 260.
    EXPECT_EQ(layoutBackgroundBounds(addLayout({plain, clipped}), &resources), QRectF(-50, 0, 230, 260));
    EXPECT_TRUE(layoutBackgroundBounds(99, &resources).isNull()) << "a missing layout";

    // The only file is gone: nothing is left to measure, clip rectangle or not.
    const int32_t onlyClipped = addLayout({clipped});
    // The clip rectangle alone would be enough to work out a size, so a null result shows that the
    // file itself has to be readable.
    ASSERT_TRUE(QFile::remove(otherPath));
    EXPECT_TRUE(layoutBackgroundBounds(onlyClipped, &resources).isNull());
}

TEST_F(BackgroundOperationsTest, AResourceFileOutsideTheProjectFoldersIsNotOpened)
{
    // A resource that a project file named, with its copy outside every resource folder.
    QTemporaryDir elsewhere;
    // The file exists and is a valid image, so a null result below cannot come from a missing or
    // broken file.
    const QString outside = elsewhere.filePath(QStringLiteral("outside.png"));
    ASSERT_TRUE(QImage(20, 20, QImage::Format_RGB32).save(outside));
    const QUuid uuid = QUuid::createUuid();
    // Enters the path into the table directly, with no import and no folder scan. The element then
    // names the same path, so neither the entry nor the name may lead to the file being opened.
    resources.addResource(2, uuid, outside);
    auto element = Archive::create<BackgroundElement>();
    element->setImageUuid(uuid);
    element->setName(outside);
    EXPECT_TRUE(layoutBackgroundBounds(addLayout({element->objectId()}), &resources).isNull());
}

TEST(GoboPixmaps, ARotatingSlotIsTheBaseWithItsOverlayMadeOnce)
{
    PlanFeedbackResources cache;
    QImage base(4, 4, QImage::Format_ARGB32);
    // The base has one colour and alpha 100 throughout, so any differing pixel in the result comes
    // from the overlay.
    base.fill(qRgba(0, 0, 255, 100));
    cache.pixmaps[QStringLiteral("Stars")] = QPixmap::fromImage(base);
    // All overlays are filled, not just the forward one, because the lookups at the end of the
    // test ask for other rotations too.
    for (QImage& overlay : cache.overlays) {
        overlay = QImage(4, 4, QImage::Format_ARGB32);
        overlay.fill(Qt::transparent);
    }
    // The forward overlay marks one pixel half opaque and one nearly transparent.
    cache.overlays[PlanFeedbackResources::Forward].setPixel(1, 1, qRgba(255, 0, 0, 200));
    // Alpha 10 lies below the base's 100, and the 200 above it lies over it, so the two pixels
    // cover both outcomes of taking the larger alpha.
    cache.overlays[PlanFeedbackResources::Forward].setPixel(2, 2, qRgba(0, 255, 0, 10));

    const QPixmap& spun = goboPixmap(cache, QStringLiteral("Stars >>"));
    ASSERT_FALSE(spun.isNull());
    // Converted so that pixel() gives values comparable with qRgba, whatever format the pixmap
    // uses internally.
    const QImage image = spun.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(1, 1), qRgba(255, 0, 0, 200)) << "the overlay's colour, the larger alpha";
    EXPECT_EQ(image.pixel(2, 2), qRgba(0, 255, 0, 100)) << "the base's alpha where it is larger";
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 255, 100)) << "the base elsewhere";
    EXPECT_EQ(cache.rotated.size(), 1u);
    // Compares addresses, not contents: the function returns a reference to the cached picture, so
    // a rebuilt copy would show up here.
    EXPECT_EQ(&goboPixmap(cache, QStringLiteral("Stars >>")), &spun) << "made once";

    struct Row
    {
        const char* name;
    };
    // Covers an unknown base with a rotation suffix, a suffix that is not one of the rotations, a
    // suffix without the space before it, an empty name, an unknown plain name and a suffix with
    // no base.
    for (const Row row : {Row{"Moons <>"}, Row{"Stars spin>"}, Row{"Stars>>"}, Row{""}, Row{"Unknown"}, Row{" >>"}}) {
        EXPECT_TRUE(goboPixmap(cache, QString::fromUtf8(row.name)).isNull()) << row.name;
    }
    // One base and one rotated picture make 2. The count is taken before the lookups below, which
    // ask for further rotations.
    EXPECT_EQ(cache.pixmaps.size() + cache.rotated.size(), 2u) << "nothing is kept for a name that has no picture";
    EXPECT_FALSE(goboPixmap(cache, QStringLiteral("Stars <>")).isNull());
    EXPECT_FALSE(goboPixmap(cache, QStringLiteral("Stars <<")).isNull());
}

// --- Pixel matrices and fixture samplers ---------------------------------------------

class SamplerOperationsTest : public patch_test::OpenContextTest
{
};

TEST_F(SamplerOperationsTest, ASamplerTakesTheIdOfItsMatrixAndBothGoTogether)
{
    // Takes id 0, so that the matrix under test has another id and one matrix stays outside the
    // deleted set.
    Archive::create<PixelMatrix>();
    const uint32_t matrix = Archive::create<PixelMatrix>()->objectId();
    createFixtureSampler(matrix);
    EXPECT_TRUE(Archive::getCurrent<FixtureSampler>(Archive::ObjectId(matrix)));
    // Creates both objects in one call; the returned id is valid for the matrix and for its
    // sampler.
    const uint32_t sampled = createSampledPixelMatrix();
    commit();

    bitvector set(40);
    set.set(matrix);
    set.set(sampled);
    // The same set serves both calls, because a sampler and its matrix share the id. The deleted
    // objects are returned, so their ids can still be read afterwards.
    const auto samplers = deleteFixtureSamplers(set);
    const auto matrices = deletePixelMatrices(set);
    ASSERT_EQ(samplers.size(), 2u);
    ASSERT_EQ(matrices.size(), 2u);
    EXPECT_EQ(samplers[0].objectId(), matrix);
    EXPECT_EQ(samplers[1].objectId(), sampled);
    EXPECT_EQ(matrices[1].objectId(), sampled);
    EXPECT_FALSE(Archive::getCurrent<PixelMatrix>(Archive::ObjectId(matrix)));
    EXPECT_FALSE(Archive::getCurrent<FixtureSampler>(Archive::ObjectId(sampled)));
    EXPECT_TRUE(Archive::getCurrent<PixelMatrix>(0)) << "outside the set";

    // Neither a set with no bits on nor a set of size zero deletes anything.
    EXPECT_TRUE(deleteFixtureSamplers(bitvector(40)).empty());
    EXPECT_TRUE(deletePixelMatrices(bitvector()).empty());
}

// --- Gathering -----------------------------------------------------------------------

TEST(Gather, TheSelectedElementsBecomeNeighboursAroundThePosition)
{
    struct Row
    {
        const char* what;
        std::vector<int> order;
        std::vector<int> selected;
        int at;  // the element whose position gathers them; 0 for the end
        std::vector<int> expected;
        // start and end are offsets of the half-open range that holds the gathered elements.
        int start;
        int end;
    };
    // In the first row 1 and 3 stay in front, 2 moves up to the position, 5 moves down to it, and
    // 4 and 6 follow. The second row lists the selection as 5, 2 but expects 2, 5: the order in
    // the list counts, not the order of selection. With nothing selected the range is empty and
    // lies at the position.
    const Row rows[] = {
        {"around element 4", {1, 2, 3, 4, 5, 6}, {2, 5}, 4, {1, 3, 2, 5, 4, 6}, 2, 4},
        {"at the end", {1, 2, 3, 4, 5, 6}, {5, 2}, 0, {1, 3, 4, 6, 2, 5}, 4, 6},
        {"at the front", {1, 2, 3, 4}, {4, 3}, 1, {3, 4, 1, 2}, 0, 2},
        {"nothing selected", {1, 2, 3}, {}, 2, {1, 2, 3}, 1, 1},
    };
    for (const Row& row : rows) {
        std::vector<int> order = row.order;
        // The position is an iterator into the local copy, which gather rearranges in place, so it
        // is looked up anew for each row.
        const auto position = row.at == 0 ? order.end() : std::find(order.begin(), order.end(), row.at);
        const auto isSelected = [&](int id) {
            return std::find(row.selected.begin(), row.selected.end(), id) != row.selected.end();
        };
        const auto [start, end] = gather(order.begin(), order.end(), position, isSelected);
        EXPECT_EQ(order, row.expected) << row.what;
        EXPECT_EQ(start - order.begin(), row.start) << row.what;
        EXPECT_EQ(end - order.begin(), row.end) << row.what;
    }
}

} // namespace background_and_sampler_operations_test
