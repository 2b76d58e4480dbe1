/*
 * Tests how project images reach a QML theme and how object names, colours and parents are looked
 * up. Encoded PNG bytes go into an image cache, come back through the image provider, and one
 * image is shown in a real QML window whose pixels are checked. The remaining tests cover the
 * lookup from a tag to its tag set, and an object that passes questions on to four lookups and
 * shares their ownership. Each test builds its own objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include "appengine/project_image_provider.h"
#include "models/image_cache.h"
#include "models/object_property_lookup.h"
#include "touch/touch_panel_constants.h"

namespace touch_engine_test {

namespace {

// The cache is given encoded bytes, not a QImage, so decoding is part of what is tested. PNG is
// lossless, which lets colours be compared exactly later.
QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

const QUuid LOGO = QUuid::fromString(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000001}"));

} // namespace

TEST(ProjectImageProvider, ImagesAreCappedPerSideAndKeepTheirRatio)
{
    auto cache = std::make_shared<Touch::ImageCache>();
    const QUuid wide = QUuid::createUuid();
    const QUuid square = QUuid::createUuid();
    const QUuid broken = QUuid::createUuid();
    cache->insert(wide, encoded(filled(4000, 1000, Qt::red)));
    cache->insert(square, encoded(filled(100, 100, Qt::blue)));
    cache->insert(broken, QByteArray("not an image"));
    Touch::ProjectImageProvider provider(cache);

    // The reported size caps each side on its own, while the returned image keeps its ratio: 4000
    // by 1000 is reported as 2048 by 1000 but returned as 2048 by 512. A requested size is a box
    // to fit into, so 100 by 100 asked for at 300 by 200 becomes 200 by 200.
    const struct
    {
        const char* what;
        QString id;
        QSize requested;
        QSize returned;
        QSize reported;
    } cases[] = {
        {"a wide image, no size asked", wide.toString(QUuid::WithoutBraces), {}, {2048, 512}, {2048, 1000}},
        {"with braces", wide.toString(), {}, {2048, 512}, {2048, 1000}},
        {"enlarged up to the size asked", square.toString(), {300, 200}, {200, 200}, {100, 100}},
        {"a requested size beyond the cap", square.toString(), {5000, 5000}, {2048, 2048}, {100, 100}},
        {"a zero height is no request", square.toString(), {300, 0}, {100, 100}, {100, 100}},
        {"no uuid", QStringLiteral("logo.png"), {}, {0, 0}, {0, 0}},
        {"not cached", QUuid::createUuid().toString(), {}, {0, 0}, {0, 0}},
        {"bytes that do not decode", broken.toString(), {}, {0, 0}, {0, 0}},
    };
    for (const auto& row : cases) {
        // Starts at a size no case expects, so a provider that leaves it unwritten fails, also in
        // the rows that find no image.
        QSize reported(-5, -5);
        const QImage image = provider.requestImage(row.id, &reported, row.requested);
        EXPECT_EQ(image.isNull() ? QSize(0, 0) : image.size(), row.returned) << row.what;
        EXPECT_EQ(reported, row.reported) << row.what;
    }
    // The size pointer may be null, so the provider has to check it before writing.
    EXPECT_FALSE(provider.requestImage(square.toString(), nullptr, {}).isNull());
}

TEST(ProjectImageProvider, AThemeShowsAProjectImageThroughTheProvider)
{
    auto cache = std::make_shared<Touch::ImageCache>();
    QImage image = filled(2, 1, Qt::red);
    image.setPixelColor(1, 0, Qt::blue);
    cache->insert(LOGO, encoded(image));

    QQuickView view;
    // The engine takes ownership of the provider, hence the bare new with no delete.
    view.engine()->addImageProvider(QLatin1String(TouchPanelConstants::projectImagesProviderId),
                                    new Touch::ProjectImageProvider(cache));
    view.setSource(QUrl::fromLocalFile(QDir(QStringLiteral(TOUCH_ENGINE_TEST_DATA)).filePath("project_image.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.rootObject()->setProperty("source", TouchPanelConstants::projectImageUrl(LOGO));
    auto* picture = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("picture"));
    ASSERT_TRUE(picture);
    // No event loop runs between setting the source and this check, so the image has to be loaded
    // synchronously.
    EXPECT_EQ(picture->property("status").toInt(), 1) << "Image.Ready";
    view.show();

    // Two source pixels fill 64 by 32, so the colours meet at x = 32. The sampled points, 8 and
    // 56, lie well away from that seam, where scaling may blend them.
    const QImage grabbed = view.grabWindow();
    ASSERT_EQ(grabbed.size(), QSize(64, 32));
    EXPECT_EQ(grabbed.pixelColor(8, 16), QColor(Qt::red)) << "the left half";
    EXPECT_EQ(grabbed.pixelColor(56, 16), QColor(Qt::blue)) << "the right half";

    // An image the project does not have shows nothing over the background.
    view.rootObject()->setProperty("source", TouchPanelConstants::projectImageUrl(QUuid::createUuid()));
    EXPECT_EQ(view.grabWindow().pixelColor(8, 16), QColor(Qt::black));
}

TEST(ParentTagSetLookup, NoneIsIgnoredAndATagMoves)
{
    // The tag set comes first in set(), then the tag. A missing id on either side is ignored, a
    // later call for the same tag replaces the earlier one, and -1 means no tag set is known.
    Touch::ParentTagSetLookup lookup;
    lookup.set(-1, 4);
    lookup.set(2, Touch::NO_ID);
    EXPECT_EQ(lookup.tagSetOf(4), -1);
    lookup.set(2, 4);
    lookup.set(3, 4);
    EXPECT_EQ(lookup.tagSetOf(4), 3);
    lookup.clear();
    EXPECT_EQ(lookup.tagSetOf(4), -1);
}

namespace {

// One object answering all four lookups with texts that name the call.
class NamingLookups : public Touch::ScenePropertyLookup,
                      public Touch::SpacePropertyLookup,
                      public Touch::TagPropertyLookup,
                      public Touch::TagSetPropertyLookup
{
public:
    // The added 100, and the 200 for tags below, tell the two parent questions apart, so a call
    // forwarded to the wrong one shows in the result.
    int sceneSpaceId(Touch::SceneId id) const override { return int(id) + 100; }
    QString sceneName(Touch::SceneId id) const override { return QStringLiteral("scene %1").arg(id); }
    QString spaceName(Touch::SpaceId id) const override { return QStringLiteral("space %1").arg(id); }
    QColor spaceColour(Touch::SpaceId id) const override { return QColor::fromRgb(id); }
    int largestSpaceId() const override { return -1; }
    int tagSetIdOfTag(Touch::TagId id) const override { return int(id) + 200; }
    QString tagName(Touch::TagId id) const override { return QStringLiteral("tag %1").arg(id); }
    QString tagSetName(Touch::TagSetId id) const override { return QStringLiteral("set %1").arg(id); }
    QColor tagSetColour(Touch::TagSetId) const override { return QColor(); }
    int largestTagSetId() const override { return 6; }
};

} // namespace

TEST(ObjectPropertyLookup, ForwardsEveryQuestionAndKeepsItsLookupsAlive)
{
    std::weak_ptr<NamingLookups> watch;
    std::unique_ptr<Touch::ObjectPropertyLookup> lookup;
    {
        // The local pointer ends with this block, leaving the lookup under test as the only owner.
        // If it kept plain pointers, watch would have expired by the check that follows.
        auto lookups = std::make_shared<NamingLookups>();
        watch = lookups;
        lookup = std::make_unique<Touch::ObjectPropertyLookup>(lookups, lookups, lookups, lookups);
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(lookup->sceneSpaceId(1), 101);
    EXPECT_EQ(lookup->sceneName(1), QStringLiteral("scene 1"));
    EXPECT_EQ(lookup->spaceName(2), QStringLiteral("space 2"));
    EXPECT_EQ(lookup->spaceColour(0x123456), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(lookup->largestSpaceId(), -1);
    EXPECT_EQ(lookup->tagSetIdOfTag(3), 203);
    EXPECT_EQ(lookup->tagName(3), QStringLiteral("tag 3"));
    EXPECT_EQ(lookup->tagSetName(4), QStringLiteral("set 4"));
    EXPECT_FALSE(lookup->tagSetColour(4).isValid());
    EXPECT_EQ(lookup->largestTagSetId(), 6);
    lookup.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace touch_engine_test
