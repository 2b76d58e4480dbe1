/*
 * Drives the colour slider and the hue and saturation disc with synthetic mouse and wheel events,
 * then reads back levels, emitted signals and painted pixels. Setters are expected to stay silent
 * while user input emits, so signal logs are attached around both kinds of change. Levels, hue and
 * saturation are kept as fractions from 0 to 1, with -1 for nothing selected, while the picker's
 * signals carry whole degrees and a saturation up to 255. Painting checks grab the widget into an
 * image and sample single pixels. The last test writes pictures and is skipped unless a folder is
 * set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include "input_test_support.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/colour/hs_picker.h"
#include "review_pictures.h"
#include "signal_log.h"

namespace hs_picker_test {

using widgets_test::SignalLog;

// Sends a move as Qt delivers one: no button caused the event, and the held buttons are given
// separately. input_test::sendMouse names one button for both, so it could not express a move with
// two buttons held.
void sendMove(QWidget* widget, const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The delta goes in as the vertical angle delta, where 120 is one notch of a common wheel, and the
// pixel delta stays empty. The position is fixed at (5, 5), so the widget must be at least that
// large for it to lie inside.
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
    // Red runs over its whole range while green and blue stay at 20 and 30. Both stops are opaque
    // although the slider's colour has alpha 100.
    EXPECT_EQ(slider.gradientStops()[0].second, QColor(0, 20, 30));
    EXPECT_EQ(slider.gradientStops()[1].second, QColor(255, 20, 30));

    slider.setComponent(ColourSlider::Yellow);
    // Yellow is the absence of blue, so this gradient runs blue downwards, from 255 to 0.
    EXPECT_EQ(slider.gradientStops()[0].second, QColor(10, 20, 255));
    EXPECT_EQ(slider.gradientStops()[1].second, QColor(10, 20, 0));

    slider.setComponent(ColourSlider::Alpha);
    // The alpha gradient ends at the colour's own alpha of 100 rather than at 255.
    EXPECT_EQ(slider.gradientStops()[0].second, QColor(10, 20, 30, 0));
    EXPECT_EQ(slider.gradientStops()[1].second, QColor(10, 20, 30, 100));
    // The grey copy keeps the alpha of each stop.
    const int grey = (11 * 10 + 16 * 20 + 5 * 30) >> 5;
    // The weights 11, 16 and 5 add up to 32, hence the shift by 5. Here 110 + 320 + 150 = 580
    // gives a grey of 18.
    EXPECT_EQ(slider.disabledGradientStops()[1].second, QColor(grey, grey, grey, 100));

    slider.setComponent(ColourSlider::Hue);
    // Seven stops divide the colour circle into six equal parts, and the last one returns to hue 0
    // so that both ends of the slider show red.
    ASSERT_EQ(slider.gradientStops().size(), 7);
    EXPECT_DOUBLE_EQ(slider.gradientStops()[6].first, 1.0);
    EXPECT_EQ(slider.gradientStops()[6].second.hue(), 0);

    slider.setComponent(ColourSlider::NoComponent);
    EXPECT_TRUE(slider.gradientStops().isEmpty());
}

// A slider whose gradient follows from its colour ignores stops from outside. The temperature
// slider keeps them, even when a colour is set afterwards, and still derives a grey copy with as
// many stops.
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
    // A height of 101 puts the last pixel at y = 100, so one pixel is a hundredth of the range.
    // The vertical slider has its maximum at the top: y = 25 gives 1 - 0.25 = 0.75.
    vertical.resize(20, 101);
    SignalLog<float> levels(&vertical, qOverload<float>(&ColourSlider::levelChanged));
    // levelChanged has two overloads, one with the component and one without. Both are logged, and
    // their counts must agree at the end.
    SignalLog<ColourSlider::Component, float> both(
        &vertical, qOverload<ColourSlider::Component, float>(&ColourSlider::levelChanged));
    SignalLog<> pressed(&vertical, &ColourSlider::pressed);
    SignalLog<> released(&vertical, &ColourSlider::released);

    input_test::sendMouse(&vertical, QEvent::MouseButtonPress, QPoint(5, 0));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_FLOAT_EQ(levels.lastValue(), 1.0f);
    EXPECT_EQ(std::get<0>(both.last()), ColourSlider::Intensity);
    sendMove(&vertical, QPoint(5, 100));
    EXPECT_FLOAT_EQ(levels.lastValue(), 0.0f);
    sendMove(&vertical, QPoint(5, 500));
    EXPECT_FLOAT_EQ(vertical.level(), 0.0f);
    sendMove(&vertical, QPoint(5, 25));
    EXPECT_FLOAT_EQ(vertical.level(), 0.75f);
    // A move with another button held is ignored.
    sendMove(&vertical, QPoint(5, 50), Qt::LeftButton | Qt::RightButton);
    EXPECT_FLOAT_EQ(vertical.level(), 0.75f);
    input_test::sendMouse(&vertical, QEvent::MouseButtonRelease, QPoint(5, 25));
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(levels.count(), 4);
    EXPECT_EQ(both.count(), 4);

    ColourSlider horizontal(ColourSlider::Red, Qt::Horizontal);
    horizontal.resize(101, 20);
    input_test::sendMouse(&horizontal, QEvent::MouseButtonPress, QPoint(0, 5));
    EXPECT_FLOAT_EQ(horizontal.level(), 0.0f);
    sendMove(&horizontal, QPoint(100, 5));
    EXPECT_FLOAT_EQ(horizontal.level(), 1.0f);
    // A drag may leave the widget; the position is clamped, so x = -40 gives the same level as x =
    // 0.
    sendMove(&horizontal, QPoint(-40, 5));
    EXPECT_FLOAT_EQ(horizontal.level(), 0.0f);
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
    // One notch moves the hue by one degree, so 240 is two steps of 1/360. The turn by -720 below
    // would be six steps down from 2 and stops at 0.
    sendWheel(&slider, 240);
    EXPECT_FLOAT_EQ(slider.level(), 2.0f / 360.0f);
    sendWheel(&slider, -720);
    EXPECT_FLOAT_EQ(slider.level(), 0.0f);
    EXPECT_EQ(levels.count(), 3);
    // Already at 0: nothing changes, nothing is emitted.
    sendWheel(&slider, -120);
    EXPECT_EQ(levels.count(), 3);

    // The size of a step follows the component: green has 255 steps where hue has 360.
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

    QImage image = slider.grab().toImage();
    // The samples lie two pixels in from the ends, so they are not quite the end colours: about 3
    // at x = 2 and about 252 at x = 197. The limits of 10 and 245 leave room for that.
    EXPECT_LT(image.pixelColor(2, 10).red(), 10);
    EXPECT_GT(image.pixelColor(197, 10).red(), 245);
    EXPECT_EQ(image.pixelColor(197, 10).green(), 0);

    slider.setLevel(0.5f);
    image = slider.grab().toImage();
    // The handle's column is worked out over 199, the last pixel index, giving 99. It is sampled
    // near the top and near the bottom because the handle is black in one part and white in the
    // other.
    const int x = int(199 * 0.5f);
    EXPECT_EQ(image.pixelColor(x, 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(x, 17), QColor(Qt::white));

    slider.clearLevel();
    slider.setEnabled(false);
    image = slider.grab().toImage();
    const QColor right = image.pixelColor(197, 10);
    EXPECT_EQ(right.red(), right.green());
    EXPECT_EQ(right.green(), right.blue());
    // Full red turns into a grey of 2805 >> 5 = 87. The sample is just short of the end of the
    // gradient, so a difference of 3 is allowed.
    EXPECT_NEAR(right.red(), (11 * 255) >> 5, 3);

    ColourSlider vertical(ColourSlider::Red, Qt::Vertical);
    EXPECT_EQ(vertical.sizeHint(), QSize(vertical.fontMetrics().height(), 200));
    EXPECT_EQ(vertical.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST(HSPicker, SetHueSaturationClampsAndEmitsNothing)
{
    HSPicker picker;
    SignalLog<uint, uint> progress(&picker, &HSPicker::colourSelectInProgress);
    // Hue is given in degrees up to 360 and saturation up to 255. Both values here are too large
    // and end at 1.0; below, 90 / 360 gives 0.25 and 51 / 255 gives 0.2.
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

TEST(HSPicker, DiscIsEvenAndRebuiltOnlyWhenItsSizeChanges)
{
    HSPicker picker;
    // The disc takes the shorter side, rounded down to an even number: 101 gives a width of 100
    // and a radius of 50. Going from 101 to 100 therefore keeps the same pixmap, which its cache
    // key shows, while 102 needs a new one.
    picker.resize(101, 120);
    QImage image = picker.grab().toImage();
    ASSERT_NE(picker.discPixmaps(), nullptr);
    EXPECT_EQ(picker.discPixmaps()->first.width(), 100);
    EXPECT_EQ(picker.radius(), 50);
    const qint64 key = picker.discPixmaps()->first.cacheKey();
    picker.resize(100, 120);
    picker.grab();
    EXPECT_EQ(picker.discPixmaps()->first.cacheKey(), key);
    picker.resize(102, 120);
    picker.grab();
    EXPECT_NE(picker.discPixmaps()->first.cacheKey(), key);
    EXPECT_EQ(picker.radius(), 51);

    // Hue 0 straight up is red, a quarter turn clockwise (right) is yellow-green, the
    // centre is white and the corner lies outside the disc.
    picker.resize(100, 100);
    image = picker.grab().toImage();
    const QColor top = image.pixelColor(50, 2);
    EXPECT_GT(top.red(), 240);
    EXPECT_LT(top.blue(), 30);
    const QColor right = image.pixelColor(97, 50);
    // The division by 10 accepts hues from 90 to 99, as the sampled pixel need not hit a quarter
    // turn exactly.
    EXPECT_EQ(right.hue() / 10, 9);
    const QColor centre = image.pixelColor(50, 50);
    EXPECT_GT(centre.saturation(), -1);
    EXPECT_LT(centre.saturation(), 15);
    // The disc is mirror-symmetric about both centre lines.
    const QImage disc = picker.discPixmaps()->first.toImage();
    EXPECT_EQ(disc.pixelColor(1, 1).alpha(), 0);
    // Compares whether a pixel is fully transparent with the pixel opposite it through the centre.
    // The disc is 100 pixels wide, so the partner of x is 99 - x.
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 50; x += 5)
            EXPECT_EQ(disc.pixel(x, y) == 0, disc.pixel(99 - x, 99 - y) == 0) << x << "," << y;
}

TEST(HSPicker, MouseSelectsWithinDisc)
{
    HSPicker picker;
    picker.resize(100, 100);
    picker.grab();
    SignalLog<uint, uint> progress(&picker, &HSPicker::colourSelectInProgress);
    SignalLog<uint, uint> finished(&picker, &HSPicker::colourSelectFinished);

    input_test::sendMouse(&picker, QEvent::MouseButtonPress, QPoint(50, 50));
    ASSERT_EQ(progress.count(), 1);
    // The centre has no direction of its own; it reports hue 90 with saturation 0.
    EXPECT_EQ(progress.last(), std::make_tuple(90u, 0u));
    sendMove(&picker, QPoint(50, 25));
    // Straight up is hue 0. The point is 25 pixels from the centre with a radius of 50, so the
    // saturation is half of 255, cut down to 127.
    EXPECT_EQ(progress.last(), std::make_tuple(0u, 127u));
    sendMove(&picker, QPoint(25, 50));
    EXPECT_EQ(progress.last(), std::make_tuple(270u, 127u));
    input_test::sendMouse(&picker, QEvent::MouseButtonRelease, QPoint(25, 50));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.last(), std::make_tuple(270u, 127u));
    EXPECT_EQ(picker.pointFor(0.25f, 1.0f), QPoint(100, 50));
}

TEST(HSPicker, PressOutsideSelectsNothingAndReleaseReportsNoWrappedHue)
{
    HSPicker picker;
    picker.resize(100, 100);
    picker.grab();
    SignalLog<uint, uint> progress(&picker, &HSPicker::colourSelectInProgress);
    SignalLog<uint, uint> finished(&picker, &HSPicker::colourSelectFinished);
    // The point is about 68 pixels from the centre, beyond the radius of 50, though still within
    // the square widget.
    input_test::sendMouse(&picker, QEvent::MouseButtonPress, QPoint(2, 2));
    EXPECT_EQ(progress.count(), 0);
    EXPECT_FLOAT_EQ(picker.hue(), -1.0f);
    input_test::sendMouse(&picker, QEvent::MouseButtonRelease, QPoint(2, 2));
    // Nothing was selected, so nothing is reported: never a hue of -1 wrapped to 2^32 - 360.
    EXPECT_EQ(finished.count(), 0);
}

TEST(HSPicker, DragOutsideStaysOnRim)
{
    HSPicker picker;
    picker.resize(100, 100);
    picker.grab();
    SignalLog<uint, uint> progress(&picker, &HSPicker::colourSelectInProgress);
    // A press outside the disc selects nothing, yet the drag that follows it does.
    input_test::sendMouse(&picker, QEvent::MouseButtonPress, QPoint(99, 99));
    EXPECT_EQ(progress.count(), 0);
    // The pointer is 80 pixels right of the centre. Its direction still gives hue 90, and the
    // saturation is held at 255, the value on the rim.
    sendMove(&picker, QPoint(130, 50));
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.last(), std::make_tuple(90u, 255u));
    // The echo of the cursor move is swallowed; the next move selects again.
    sendMove(&picker, QPoint(50, 45));
    EXPECT_EQ(progress.count(), 1);
    sendMove(&picker, QPoint(50, 45));
    EXPECT_EQ(progress.count(), 2);
}

} // namespace hs_picker_test

namespace hs_picker_test {

// Writes pictures of the widgets for a person to look at when KORVEL_WIDGET_SHOTS names a folder.
TEST(HSPicker, PicturesForReview)
{
    // Ordinary runs have no folder set and stop here, so they write no pictures.
    if (korvel::test::reviewPictureFolder().isEmpty())
        GTEST_SKIP() << "KORVEL_WIDGET_SHOTS not set";
    HSPicker picker;
    picker.resize(200, 200);
    picker.setHueSaturation(200, 180);
    korvel::test::saveReviewPicture(&picker, QStringLiteral("hs_picker"));
    picker.setEnabled(false);
    korvel::test::saveReviewPicture(&picker, QStringLiteral("hs_picker_disabled"));
    ColourSlider hue(ColourSlider::Hue, Qt::Horizontal);
    hue.setColour(QColor(200, 50, 50));
    hue.resize(200, 20);
    hue.setLevel(0.3f);
    korvel::test::saveReviewPicture(&hue, QStringLiteral("slider_hue"));
    ColourSlider alpha(ColourSlider::Alpha, Qt::Vertical);
    alpha.setColour(QColor(20, 50, 200, 200));
    alpha.resize(20, 200);
    alpha.setLevel(0.7f);
    korvel::test::saveReviewPicture(&alpha, QStringLiteral("slider_alpha_vertical"));
}

} // namespace hs_picker_test
