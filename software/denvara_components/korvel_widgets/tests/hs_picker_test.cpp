#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "input_test_support.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/colour/hs_picker.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "review_shots.h"
#include "signal_log.h"

namespace hs_picker_test {

using widgets_test::SignalLog;

void sendMove(QWidget* widget, const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void sendWheel(QWidget* widget, int delta)
{
    QWheelEvent event(QPointF(5, 5), QPointF(widget->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST(ColourSlider, GradientFollowsComponentAndColour)
{
    ColourSlider slider(ColourSlider::Red, Qt::Horizontal);
    slider.setColour(QColor(10, 20, 30, 100));
    ASSERT_EQ(slider.gradientStops().size(), 2);
    EXPECT_EQ(slider.gradientStops()[0].second, QColor(0, 20, 30));
    EXPECT_EQ(slider.gradientStops()[1].second, QColor(255, 20, 30));

    slider.setComponent(ColourSlider::Yellow);
    EXPECT_EQ(slider.gradientStops()[0].second, QColor(10, 20, 255));
    EXPECT_EQ(slider.gradientStops()[1].second, QColor(10, 20, 0));

    slider.setComponent(ColourSlider::Alpha);
    EXPECT_EQ(slider.gradientStops()[0].second, QColor(10, 20, 30, 0));
    EXPECT_EQ(slider.gradientStops()[1].second, QColor(10, 20, 30, 100));
    // The grey copy keeps the alpha of each stop.
    const int grey = (11 * 10 + 16 * 20 + 5 * 30) >> 5;
    EXPECT_EQ(slider.disabledGradientStops()[1].second, QColor(grey, grey, grey, 100));

    slider.setComponent(ColourSlider::Hue);
    ASSERT_EQ(slider.gradientStops().size(), 7);
    EXPECT_DOUBLE_EQ(slider.gradientStops()[6].first, 1.0);
    EXPECT_EQ(slider.gradientStops()[6].second.hue(), 0);

    slider.setComponent(ColourSlider::NoComponent);
    EXPECT_TRUE(slider.gradientStops().isEmpty());

    // Without a colour (a selection of differing colours) the hue bar shows every hue at
    // full strength and the saturation bar runs from white, never a black bar.
    slider.setColour(QColor());
    slider.setComponent(ColourSlider::Hue);
    EXPECT_EQ(slider.gradientStops()[1].second.rgb(), QColor(255, 255, 0).rgb());
    slider.setComponent(ColourSlider::Saturation);
    EXPECT_EQ(slider.gradientStops()[0].second.rgb(), QColor(255, 255, 255).rgb());
    slider.setComponent(ColourSlider::Intensity);
    EXPECT_EQ(slider.gradientStops()[0].second.rgb(), QColor(0, 0, 0).rgb());
}

TEST(ColourSlider, OnlyTemperatureTakesOwnersStops)
{
    const QGradientStops stops{{0.0, QColor(255, 150, 50)}, {1.0, QColor(200, 220, 255)}};
    ColourSlider red(ColourSlider::Red, Qt::Horizontal);
    red.setColour(Qt::blue);
    const QGradientStops before = red.gradientStops();
    red.setGradientStops(stops);
    EXPECT_EQ(red.gradientStops(), before);

    ColourSlider temperature(ColourSlider::Temperature, Qt::Horizontal);
    temperature.setGradientStops(stops);
    temperature.setColour(Qt::red);
    EXPECT_EQ(temperature.gradientStops(), stops);
    EXPECT_EQ(temperature.disabledGradientStops().size(), 2);
}

TEST(ColourSlider, MouseReportsEndsAndClamps)
{
    ColourSlider vertical(ColourSlider::Intensity, Qt::Vertical);
    vertical.resize(20, 101);
    SignalLog<float> levels(&vertical, qOverload<float>(&ColourSlider::levelChanged));
    SignalLog<ColourSlider::Component, float> both(
        &vertical, qOverload<ColourSlider::Component, float>(&ColourSlider::levelChanged));
    SignalLog<> pressed(&vertical, &ColourSlider::pressed);
    SignalLog<> released(&vertical, &ColourSlider::released);

    // The level follows the painted bar, which leaves room at both ends for the handle.
    const QRect bar = vertical.barRect();
    EXPECT_EQ(bar.top(), vertical.handleMargin());
    EXPECT_EQ(bar.bottom(), 100 - vertical.handleMargin());
    input_test::sendMouse(&vertical, QEvent::MouseButtonPress, QPoint(5, 0));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_FLOAT_EQ(levels.lastValue(), 1.0f);
    EXPECT_EQ(std::get<0>(both.last()), ColourSlider::Intensity);
    sendMove(&vertical, QPoint(5, 100));
    EXPECT_FLOAT_EQ(levels.lastValue(), 0.0f);
    sendMove(&vertical, QPoint(5, 500));
    EXPECT_FLOAT_EQ(vertical.level(), 0.0f);
    sendMove(&vertical, QPoint(5, bar.top() + (bar.height() - 1) / 4));
    EXPECT_FLOAT_EQ(vertical.level(), 0.75f);
    sendMove(&vertical, QPoint(5, bar.top()));
    EXPECT_FLOAT_EQ(vertical.level(), 1.0f);
    sendMove(&vertical, QPoint(5, bar.bottom()));
    EXPECT_FLOAT_EQ(vertical.level(), 0.0f);
    sendMove(&vertical, QPoint(5, bar.top() + (bar.height() - 1) / 4));
    // A move with another button held is ignored.
    sendMove(&vertical, QPoint(5, 50), Qt::LeftButton | Qt::RightButton);
    EXPECT_FLOAT_EQ(vertical.level(), 0.75f);
    input_test::sendMouse(&vertical, QEvent::MouseButtonRelease, QPoint(5, 25));
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(levels.count(), 7);
    EXPECT_EQ(both.count(), 7);

    ColourSlider horizontal(ColourSlider::Red, Qt::Horizontal);
    horizontal.resize(101, 20);
    input_test::sendMouse(&horizontal, QEvent::MouseButtonPress, QPoint(0, 5));
    EXPECT_FLOAT_EQ(horizontal.level(), 0.0f);
    sendMove(&horizontal, QPoint(100, 5));
    EXPECT_FLOAT_EQ(horizontal.level(), 1.0f);
    sendMove(&horizontal, QPoint(-40, 5));
    EXPECT_FLOAT_EQ(horizontal.level(), 0.0f);
    const QRect horizontalBar = horizontal.barRect();
    sendMove(&horizontal, QPoint(horizontalBar.left() + (horizontalBar.width() - 1) / 2, 5));
    EXPECT_FLOAT_EQ(horizontal.level(), 0.5f);
}

TEST(ColourSlider, OwnerChangesEmitNothingAndWheelSteps)
{
    ColourSlider slider(ColourSlider::Hue, Qt::Horizontal);
    SignalLog<float> levels(&slider, qOverload<float>(&ColourSlider::levelChanged));
    slider.setLevel(0.5f);
    slider.clearLevel();
    EXPECT_EQ(levels.count(), 0);
    EXPECT_FLOAT_EQ(slider.level(), -1.0f);

    // With no level any turn starts from -1 and so lands on 0.
    sendWheel(&slider, 120);
    EXPECT_EQ(levels.count(), 1);
    EXPECT_FLOAT_EQ(slider.level(), 0.0f);
    sendWheel(&slider, 240);
    EXPECT_FLOAT_EQ(slider.level(), 2.0f / 360.0f);
    sendWheel(&slider, -720);
    EXPECT_FLOAT_EQ(slider.level(), 0.0f);
    EXPECT_EQ(levels.count(), 3);
    // Already at 0: nothing changes, nothing is emitted.
    sendWheel(&slider, -120);
    EXPECT_EQ(levels.count(), 3);

    slider.setComponent(ColourSlider::Green);
    sendWheel(&slider, 120);
    EXPECT_FLOAT_EQ(slider.level(), 1.0f / 255.0f);
}

TEST(ColourSlider, PaintsGradientHandleAndGreyWhenDisabled)
{
    ColourSlider slider(ColourSlider::Red, Qt::Horizontal);
    slider.setColour(QColor(0, 0, 0));
    slider.resize(200, 20);
    EXPECT_EQ(slider.sizeHint(), QSize(200, slider.fontMetrics().height()));
    EXPECT_EQ(slider.minimumSizeHint(), QSize(50, slider.fontMetrics().height()));
    const QRect bar = slider.barRect();

    QImage image = slider.grab().toImage();
    EXPECT_LT(image.pixelColor(bar.left() + 1, 10).red(), 10);
    EXPECT_GT(image.pixelColor(bar.right() - 1, 10).red(), 245);
    EXPECT_EQ(image.pixelColor(bar.right() - 1, 10).green(), 0);

    // Handles at both ends stay whole inside the widget: dark on top, light below, each
    // outlined in the other's colour.
    for (float level : {0.0f, 0.5f, 1.0f}) {
        slider.setLevel(level);
        image = slider.grab().toImage();
        const int x = bar.left() + int((bar.width() - 1) * level);
        EXPECT_LT(image.pixelColor(x, 2).lightness(), 60) << level;
        EXPECT_GT(image.pixelColor(x, 17).lightness(), 200) << level;
        const int halfBase = slider.handleMargin() - 1;
        EXPECT_GE(x - halfBase, 0) << level;
        EXPECT_LE(x + halfBase, slider.width() - 1) << level;
    }

    slider.clearLevel();
    slider.setEnabled(false);
    image = slider.grab().toImage();
    const QColor right = image.pixelColor(bar.right() - 1, 10);
    EXPECT_EQ(right.red(), right.green());
    EXPECT_EQ(right.green(), right.blue());
    EXPECT_NEAR(right.red(), (11 * 255) >> 5, 3);

    ColourSlider vertical(ColourSlider::Red, Qt::Vertical);
    EXPECT_EQ(vertical.sizeHint(), QSize(vertical.fontMetrics().height(), 200));
    EXPECT_EQ(vertical.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST(ColourSlider, TransparencyShowsOverTheCheckerboard)
{
    ColourSlider alpha(ColourSlider::Alpha, Qt::Horizontal);
    alpha.setColour(QColor(255, 255, 255));
    alpha.resize(200, 20);
    const QRect bar = alpha.barRect();
    const QImage image = alpha.grab().toImage();
    // At the transparent end the checkerboard's two greys alternate along the bar.
    int lightest = 0;
    int darkest = 255;
    for (int x = bar.left(); x < bar.left() + 20; ++x) {
        lightest = std::max(lightest, image.pixelColor(x, 10).lightness());
        darkest = std::min(darkest, image.pixelColor(x, 10).lightness());
    }
    EXPECT_GT(lightest - darkest, 40);
    EXPECT_GT(image.pixelColor(bar.right() - 1, 10).lightness(), 250);

    // An opaque gradient has no checkerboard under it.
    ColourSlider red(ColourSlider::Red, Qt::Horizontal);
    red.setColour(QColor(0, 0, 0));
    red.resize(200, 20);
    const QImage opaque = red.grab().toImage();
    EXPECT_LT(opaque.pixelColor(bar.left() + 3, 10).lightness(), 10);
}

TEST(HSPicker, SetHueSaturationClampsAndEmitsNothing)
{
    HSPicker picker;
    SignalLog<uint, uint> progress(&picker, &HSPicker::colourSelectInProgress);
    picker.setHueSaturation(400, 300);
    EXPECT_FLOAT_EQ(picker.hue(), 1.0f);
    EXPECT_FLOAT_EQ(picker.saturation(), 1.0f);
    picker.setHueSaturation(90, 51);
    EXPECT_FLOAT_EQ(picker.hue(), 0.25f);
    EXPECT_FLOAT_EQ(picker.saturation(), 0.2f);
    picker.clearSelection();
    EXPECT_FLOAT_EQ(picker.hue(), -1.0f);
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(picker.sizeHint(), QSize(200, 200));
    EXPECT_EQ(picker.minimumSizeHint(), QSize(100, 100));
    EXPECT_EQ(picker.heightForWidth(150), 150);
}

// A picker whose disc is 100 pixels across (radius 50) with its margin round it.
struct HSPickerDisc : ::testing::Test
{
    HSPickerDisc()
    {
        const int side = 100 + 2 * picker.discMargin();
        picker.resize(side, side);
        picker.grab();
    }
    QPoint at(int dx, int dy) const { return QPoint(picker.width() / 2 + dx, picker.height() / 2 + dy); }

    HSPicker picker;
};

TEST(HSPicker, DiscIsEvenAndRebuiltOnlyWhenItsSizeChanges)
{
    HSPicker picker;
    const int margin = picker.discMargin();
    // Room for half a marker, its ring and its edge round the rim.
    EXPECT_GE(margin, 6);
    picker.resize(101 + 2 * margin, 120 + 2 * margin);
    QImage image = picker.grab().toImage();
    ASSERT_NE(picker.discPixmaps(), nullptr);
    EXPECT_EQ(picker.discPixmaps()->first.width(), 100);
    EXPECT_EQ(picker.radius(), 50);
    const qint64 key = picker.discPixmaps()->first.cacheKey();
    picker.resize(100 + 2 * margin, 120);
    picker.grab();
    EXPECT_EQ(picker.discPixmaps()->first.cacheKey(), key);
    picker.resize(102 + 2 * margin, 120 + 2 * margin);
    picker.grab();
    EXPECT_NE(picker.discPixmaps()->first.cacheKey(), key);
    EXPECT_EQ(picker.radius(), 51);
}

TEST_F(HSPickerDisc, HueRunsClockwiseFromRedAtTheTop)
{
    // Hue 0 straight up is red, a quarter turn clockwise (right) is yellow-green, the
    // centre is white and the corner lies outside the disc.
    const QImage image = picker.grab().toImage();
    const QColor top = image.pixelColor(at(0, -47));
    EXPECT_GT(top.red(), 240);
    EXPECT_LT(top.blue(), 30);
    const QColor right = image.pixelColor(at(47, 0));
    EXPECT_EQ(right.hue() / 10, 9);
    const QColor centre = image.pixelColor(at(0, 0));
    EXPECT_GT(centre.saturation(), -1);
    EXPECT_LT(centre.saturation(), 15);
    // Nothing of the disc reaches the margin.
    EXPECT_EQ(image.pixelColor(at(0, -52)), image.pixelColor(1, 1));
}

TEST_F(HSPickerDisc, RimIsSmoothAndDiscSymmetric)
{
    const QImage disc = picker.discPixmaps()->first.toImage();
    ASSERT_EQ(disc.width(), 100);
    EXPECT_EQ(qAlpha(disc.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(disc.pixel(50, 50)), 255);
    // The rim pixels are partly covered: some lie strictly between clear and opaque.
    int partial = 0;
    for (int x = 0; x < 100; ++x) {
        for (int y = 0; y < 50; ++y) {
            const int alpha = qAlpha(disc.pixel(x, y));
            if (alpha > 0 && alpha < 255)
                ++partial;
        }
    }
    EXPECT_GT(partial, 50);
    // Mirror-symmetric about both centre lines, down to the rim's coverage.
    for (int y = 0; y < 50; y += 3)
        for (int x = 0; x < 50; x += 3)
            EXPECT_EQ(qAlpha(disc.pixel(x, y)), qAlpha(disc.pixel(99 - x, 99 - y))) << x << "," << y;
}

TEST(HSPicker, DiscIsBuiltAtTheDevicePixelRatio)
{
    HSPicker picker;
    const int side = 100 + 2 * picker.discMargin();
    picker.resize(side, side);
    QImage target(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    target.fill(Qt::transparent);
    picker.render(&target);
    ASSERT_NE(picker.discPixmaps(), nullptr);
    // Twice the pixels, not the scale-1 disc stretched.
    EXPECT_EQ(picker.discPixmaps()->first.width(), 200);
    EXPECT_EQ(picker.discPixmaps()->first.devicePixelRatio(), 2.0);
    EXPECT_EQ(picker.radius(), 50);
}

TEST_F(HSPickerDisc, MarkerOnTheRimStaysInsideAndShowsOnLightAndDark)
{
    picker.setHueSaturation(0, 255);
    const QImage image = picker.grab().toImage();
    const QPoint rim = picker.pointFor(0.0f, 1.0f);
    const int reach = int(std::ceil(Korvel::dpiScaled(9) / 2));
    EXPECT_GE(rim.y() - reach, 0);
    // Along the column through the marker: a light ring between dark edges.
    int darkest = 255;
    int lightest = 0;
    for (int y = std::max(0, rim.y() - reach - 2); y <= rim.y(); ++y) {
        darkest = std::min(darkest, image.pixelColor(rim.x(), y).lightness());
        lightest = std::max(lightest, image.pixelColor(rim.x(), y).lightness());
    }
    EXPECT_LT(darkest, 80);
    EXPECT_GT(lightest, 200);
}

TEST_F(HSPickerDisc, MouseSelectsWithinDisc)
{
    SignalLog<uint, uint> progress(&picker, &HSPicker::colourSelectInProgress);
    SignalLog<uint, uint> finished(&picker, &HSPicker::colourSelectFinished);

    input_test::sendMouse(&picker, QEvent::MouseButtonPress, at(0, 0));
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.last(), std::make_tuple(90u, 0u));
    sendMove(&picker, at(0, -25));
    EXPECT_EQ(progress.last(), std::make_tuple(0u, 127u));
    sendMove(&picker, at(-25, 0));
    EXPECT_EQ(progress.last(), std::make_tuple(270u, 127u));
    input_test::sendMouse(&picker, QEvent::MouseButtonRelease, at(-25, 0));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.last(), std::make_tuple(270u, 127u));
    EXPECT_EQ(picker.pointFor(0.25f, 1.0f), at(50, 0));
}

TEST_F(HSPickerDisc, PressOutsideSelectsNothingAndReleaseReportsNoWrappedHue)
{
    SignalLog<uint, uint> progress(&picker, &HSPicker::colourSelectInProgress);
    SignalLog<uint, uint> finished(&picker, &HSPicker::colourSelectFinished);
    input_test::sendMouse(&picker, QEvent::MouseButtonPress, QPoint(2, 2));
    EXPECT_EQ(progress.count(), 0);
    EXPECT_FLOAT_EQ(picker.hue(), -1.0f);
    input_test::sendMouse(&picker, QEvent::MouseButtonRelease, QPoint(2, 2));
    // Nothing was selected, so nothing is reported: never a hue of -1 wrapped to 2^32 - 360.
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(HSPickerDisc, DragOutsideStaysOnRim)
{
    SignalLog<uint, uint> progress(&picker, &HSPicker::colourSelectInProgress);
    input_test::sendMouse(&picker, QEvent::MouseButtonPress, at(49, 49));
    EXPECT_EQ(progress.count(), 0);
    sendMove(&picker, at(80, 0));
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.last(), std::make_tuple(90u, 255u));
    // The echo of the cursor move is swallowed; the next move selects again.
    sendMove(&picker, at(0, -5));
    EXPECT_EQ(progress.count(), 1);
    sendMove(&picker, at(0, -5));
    EXPECT_EQ(progress.count(), 2);
}

} // namespace hs_picker_test

namespace hs_picker_test {

// Pictures of the disc and the sliders for a person to look at: markers at the rim and at
// both ends of the bars, enabled and disabled, transparency over the checkerboard.
TEST(HSPicker, PicturesForReview)
{
    const QString folder = review_shots::folder();
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVEL_WIDGET_SHOTS not set";
    QWidget window;
    auto* grid = new QGridLayout(&window);
    auto* rim = new HSPicker;
    rim->setHueSaturation(0, 255);
    auto* inside = new HSPicker;
    inside->setHueSaturation(200, 120);
    auto* disabled = new HSPicker;
    disabled->setHueSaturation(120, 255);
    disabled->setEnabled(false);
    grid->addWidget(rim, 0, 0);
    grid->addWidget(inside, 0, 1);
    grid->addWidget(disabled, 0, 2);
    auto* bars = new QVBoxLayout;
    const struct
    {
        ColourSlider::Component component;
        QColor colour;
        float level;
        bool enabled;
    } horizontal[] = {
        {ColourSlider::Hue, QColor(200, 50, 50), 0.3f, true},
        {ColourSlider::Intensity, QColor(255, 255, 255), 1.0f, true},
        {ColourSlider::Saturation, QColor(40, 40, 230), 0.0f, true},
        {ColourSlider::Alpha, QColor(20, 50, 200, 200), 0.78f, true},
        {ColourSlider::Alpha, QColor(250, 250, 250, 255), 1.0f, true},
        {ColourSlider::Red, QColor(200, 60, 30), 0.8f, false},
    };
    for (const auto& row : horizontal) {
        auto* slider = new ColourSlider(row.component, Qt::Horizontal);
        slider->setColour(row.colour);
        slider->setLevel(row.level);
        slider->setEnabled(row.enabled);
        bars->addWidget(slider);
    }
    grid->addLayout(bars, 1, 0, 1, 2);
    auto* verticals = new QHBoxLayout;
    for (auto [component, level] : {std::pair{ColourSlider::Intensity, 1.0f}, std::pair{ColourSlider::Alpha, 0.0f},
                                    std::pair{ColourSlider::Alpha, 0.6f}}) {
        auto* slider = new ColourSlider(component, Qt::Vertical);
        slider->setColour(QColor(230, 200, 40, 230));
        slider->setLevel(level);
        slider->setMinimumHeight(120);
        verticals->addWidget(slider);
    }
    grid->addLayout(verticals, 1, 2);
    window.resize(window.sizeHint());
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(review_shots::saveLightAndDark(&window, QStringLiteral("hs_picker_and_sliders")));
}

} // namespace hs_picker_test
