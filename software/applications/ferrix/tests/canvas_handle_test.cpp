/*
 * Checks two pieces of popover and toolbar user interface: a grip painted onto a zoomable scene
 * and a toolbar action whose icon follows a filter. The grip is painted into transparent images,
 * and its extent is read back pixel by pixel through paintedArea(). The action's icon is rendered
 * to an image by iconImage() and compared with icons loaded directly from the resources. Both
 * tests also save pictures of what they drew.
 */
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolBar>

#include "kit_test_support.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/plan_item_visibility_mask_action.h"
#include "widgets/popover_resize_grip.h"

using kit_test::forEachTheme;

namespace {

// The drawn extent of what the painter left on a transparent image.
QRect paintedArea(const QImage& image)
{
    // Starts as a null rectangle, which uniting with a pixel replaces outright, so an image with
    // nothing drawn gives an empty result.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                area |= QRect(x, y, 1, 1);
    return area;
}

QImage iconImage(const QIcon& icon)
{
    // A fixed size and a pixel ratio of 1.0 make two icons comparable pixel for pixel, whatever
    // screen the test runs on.
    return icon.pixmap(QSize(24, 24), 1.0, QIcon::Normal, QIcon::Off).toImage();
}

} // namespace

TEST(PopoverResizeGrip, KeepsItsSizeOnScreenAtAnyZoom)
{
    PopoverResizeGrip grip;
    EXPECT_FALSE(grip.visible);
    EXPECT_EQ(grip.size, 24);
    EXPECT_EQ(grip.viewScale, 1.0);
    ASSERT_FALSE(grip.pixmap.isNull()) << "the resize cursor's picture is a resource";

    grip.position = QPointF(100, 50);
    const double unit = Korvel::dpiScaled(1);
    // The square is 25 units wide, half a unit more than the 24-unit picture on each side. With a
    // unit of 1 it starts at (87.5, 37.5).
    EXPECT_EQ(grip.boundingRect(), QRectF(100 - 12.5 * unit, 50 - 12.5 * unit, 25 * unit, 25 * unit));
    grip.viewScale = 2;
    EXPECT_EQ(grip.boundingRect(), QRectF(100 - 6.25 * unit, 50 - 6.25 * unit, 12.5 * unit, 12.5 * unit))
        << "at twice the zoom the hit square is half as wide in scene units";

    QImage hidden(200, 100, QImage::Format_ARGB32);
    hidden.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&hidden);
        grip.paint(&painter);
    }
    EXPECT_TRUE(paintedArea(hidden).isEmpty()) << "a hidden grip draws nothing";

    for (double scale : {1.0, 2.0}) {
        grip.visible = true;
        grip.viewScale = scale;
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.scale(scale, scale);
            // Keeps the grip inside the image at both scales: (100, 50) maps to (50, 25) at scale
            // 1 and to (100, 50) at scale 2.
            painter.translate(-50, -25);
            grip.paint(&painter);
            EXPECT_EQ(painter.worldTransform(), QTransform::fromScale(scale, scale).translate(-50, -25))
                << "the painter's transform comes back";
            EXPECT_FALSE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
        }
        const QRect area = paintedArea(image);
        // Drawn as 24 device-independent pixels on screen whatever the zoom.
        EXPECT_LE(area.width(), int(24 * unit) + 2) << scale;
        // The picture may have transparent borders, so up to 8 pixels may be missing from the
        // nominal width.
        EXPECT_GE(area.width(), int(24 * unit) - 8) << scale;
        const QPointF centre = QTransform::fromScale(scale, scale).translate(-50, -25).map(grip.position);
        EXPECT_NEAR(area.center().x(), centre.x(), 2) << scale;
        EXPECT_NEAR(area.center().y(), centre.y(), 2) << scale;
        korvel::test::saveReviewPicture(image, QStringLiteral("resize_grip_scale_%1").arg(scale));
    }
}

TEST(PlanItemVisibilityMaskAction, IconShowsWhetherAnyKindIsHidden)
{
    forEachTheme([](const QString& theme) {
        // Declared before the toolbar, so it outlives the action, whose callback holds a reference
        // to it.
        bool hidden = false;
        QToolBar bar;
        auto* content = new QLabel(QStringLiteral("Item kinds"));
        auto* action = new PlanItemVisibilityMaskAction(content, [&hidden] { return hidden; }, &bar);
        bar.addAction(action);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        EXPECT_TRUE(action->isEnabled()) << "with content the action is on";
        EXPECT_EQ(action->popoverWidget(), content);

        QIcon normal;
        normal.addFile(QStringLiteral("ovnr:/icons/filter.svg"));
        QIcon active;
        active.addFile(QStringLiteral("ovnr:/icons/filter_active.svg"));
        EXPECT_EQ(iconImage(action->icon()), iconImage(normal));

        hidden = true;
        // The action is told after the flag has changed, so that its callback already answers with
        // the new value.
        action->onItemMaskChanged();
        EXPECT_TRUE(action->isFilterActive());
        EXPECT_EQ(iconImage(action->icon()), iconImage(active)) << "a hidden kind shows the active filter";
        kit_test::saveWidgetPicture(&bar, QStringLiteral("plan_item_filter_active"), theme);
        hidden = false;
        action->onItemMaskChanged();
        EXPECT_EQ(iconImage(action->icon()), iconImage(normal));
        // Refreshing with nothing changed must leave the same icon.
        action->updateIcon();
        EXPECT_EQ(iconImage(action->icon()), iconImage(normal));
        kit_test::saveWidgetPicture(&bar, QStringLiteral("plan_item_filter"), theme);

        // A QPointer turns null when its object is destroyed, so it can be tested after the
        // delete, where the plain pointer would dangle.
        QPointer<QLabel> guarded(content);
        delete action;
        EXPECT_TRUE(guarded.isNull()) << "the action owns its popover content";
    });
}

TEST(PlanItemVisibilityMaskAction, WithoutContentTheActionIsOff)
{
    // With neither content nor a callback, asking for the filter state must still work and answer
    // false.
    PlanItemVisibilityMaskAction action(nullptr, {});
    EXPECT_FALSE(action.isEnabled());
    EXPECT_FALSE(action.isFilterActive());
}
