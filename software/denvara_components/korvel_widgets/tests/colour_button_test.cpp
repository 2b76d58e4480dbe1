/*
 * Exercises a colour button, a swatch of three recent colours and the strip of buttons that
 * displays a swatch. Colours go in through setters or addColour, and the outcome is read back from
 * tool tips, grabbed pixels and logged signals. The strip learns of new colours from its swatch,
 * and a click on one of its buttons comes out again as the strip's own signal. The active swatch
 * is static state shared by the whole process. The last test only writes a picture and skips
 * itself when no folder is set for it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "input_test_support.h"
#include "korvel_widgets/colour/colour_button.h"
#include "review_pictures.h"
#include "signal_log.h"

namespace colour_button_test {

using widgets_test::SignalLog;

RGBData opaque(uint8_t r, uint8_t g, uint8_t b)
{
    return RGBData(r, g, b, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

std::vector<RGBData> coloursOf(const ColourSwatch& swatch)
{
    return {swatch.colours().begin(), swatch.colours().end()};
}

TEST(ColourButton, FillsCompleteColoursOnly)
{
    ColourButton button;
    button.resize(40, 30);
    EXPECT_EQ(button.toolTip(), QStringLiteral("rgb(0,0,0)"));
    button.setColour(opaque(200, 10, 20));
    EXPECT_EQ(button.toolTip(), QStringLiteral("rgb(200,10,20)"));
    QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 15), QColor(200, 10, 20));
    // Pins the top left corner of the fill: (4,4) already has the colour and (3,3) does not, so a
    // changed margin fails here.
    EXPECT_EQ(image.pixelColor(4, 4), QColor(200, 10, 20));
    EXPECT_NE(image.pixelColor(3, 3), QColor(200, 10, 20));

    // Half transparent: the checkerboard shows through, so neighbouring squares differ.
    button.setColour(RGBData(255, 0, 0, 128, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE));
    image = button.grab().toImage();
    EXPECT_NE(image.pixelColor(6, 6), image.pixelColor(16, 6));
    // Red 255 at alpha 128 gives about 128 plus half the square's own red, so a result above 150
    // needs a square whose red is over about 44.
    EXPECT_GT(image.pixelColor(6, 6).red(), 150);

    // Red not valid: the plain button, and the tool tip reads the invalid colour's zeros.
    button.setColour(RGBData(255, 0, 0, 128, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE & ~RGBData::RED_BIT));
    image = button.grab().toImage();
    // Compares red with green because the shade of a plain button depends on the style. A grey has
    // them nearly equal, while a half transparent red fill would put them over 100 apart.
    EXPECT_LT(image.pixelColor(20, 15).red() - image.pixelColor(20, 15).green(), 20);
    EXPECT_EQ(button.toolTip(), QStringLiteral("rgb(0,0,0)"));
}

TEST(ColourButton, ReportsItsColourBeforeTheCheckStateToggles)
{
    ColourButton button;
    button.setCheckable(true);
    button.setColour(opaque(1, 2, 3));
    // Starts as true so that a handler that never runs fails the EXPECT_FALSE below.
    bool checkedWhenReported = true;
    RGBData reported;
    QObject::connect(&button, qOverload<RGBData>(&ColourButton::clicked), [&](RGBData colour) {
        reported = colour;
        checkedWhenReported = button.isChecked();
    });
    button.click();
    EXPECT_EQ(reported, opaque(1, 2, 3));
    EXPECT_FALSE(checkedWhenReported);
    EXPECT_TRUE(button.isChecked());
}

TEST(ColourSwatch, KeepsNewestThreeWithoutRepeats)
{
    ColourSwatch swatch;
    EXPECT_EQ(coloursOf(swatch), std::vector<RGBData>(3, RGBData()));
    SignalLog<> changed(&swatch, &ColourSwatch::swatchChanged);
    const RGBData a = opaque(1, 0, 0), b = opaque(2, 0, 0), c = opaque(3, 0, 0), d = opaque(4, 0, 0);
    for (const RGBData& colour : {a, b, c, d})
        swatch.addColour(colour);
    // Newest comes first and the fourth colour pushes out the oldest, a. Adding b again then moves
    // it to the front and leaves the others in order, which is the fifth change.
    EXPECT_EQ(coloursOf(swatch), (std::vector<RGBData>{d, c, b}));
    swatch.addColour(b);
    EXPECT_EQ(coloursOf(swatch), (std::vector<RGBData>{b, d, c}));
    EXPECT_EQ(changed.count(), 5);
    // b is already in front, so nothing moves and no signal is sent.
    swatch.addColour(b);
    EXPECT_EQ(changed.count(), 5);
}

TEST(ColourSwatch, DestroyingTheActiveSwatchClearsIt)
{
    auto* swatch = new ColourSwatch;
    ColourSwatch::setActiveSwatch(swatch);
    int announced = 0;
    // Connected after the swatch became active, so the single announcement counted comes from its
    // destruction.
    QObject::connect(swatch, &ColourSwatch::activeSwatchChanged, [&] { ++announced; });
    delete swatch;
    EXPECT_EQ(ColourSwatch::activeSwatch(), nullptr);
    EXPECT_EQ(announced, 1);
}

TEST(ColourSwatchWidget, FollowsItsSwatchAndReportsClicks)
{
    QWidget window;
    auto* strip = new ColourSwatchWidget(&window);
    // isVisible is true only if the parent is shown too, so the window is shown first and the
    // later checks reflect the strip's own state.
    window.show();
    EXPECT_EQ(strip->count(), 0);

    auto* swatch = new ColourSwatch;
    strip->setSwatch(swatch);
    ASSERT_EQ(strip->count(), 3);
    EXPECT_TRUE(strip->isVisible());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strip->widget(i)->toolTip(), QStringLiteral("rgb(0,0,0)"));

    swatch->addColour(opaque(9, 8, 7));
    EXPECT_EQ(strip->widget(0)->colour(), opaque(9, 8, 7));
    SignalLog<RGBData> selected(strip, &ColourSwatchWidget::colourSelected);
    strip->widget(0)->click();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.lastValue(), opaque(9, 8, 7));

    // The buttons outlive the swatch until onSwatchChanged runs, which then finds no swatch,
    // empties the strip and hides it.
    delete swatch;
    EXPECT_EQ(strip->count(), 3);
    strip->onSwatchChanged();
    EXPECT_EQ(strip->count(), 0);
    EXPECT_FALSE(strip->isVisible());
}

TEST(ColourButton, PicturesForReview)
{
    if (korvel::test::reviewPictureFolder().isEmpty())
        GTEST_SKIP() << "KORVEL_WIDGET_SHOTS not set";
    // Declared before the strip, so the strip is destroyed first and never refers to a dead
    // swatch.
    ColourSwatch swatch;
    swatch.addColour(opaque(230, 40, 40));
    swatch.addColour(RGBData(40, 40, 230, 100, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE));
    ColourSwatchWidget strip;
    strip.setSwatch(&swatch);
    strip.resize(strip.sizeHint());
    strip.show();
    korvel::test::saveReviewPicture(&strip, QStringLiteral("colour_swatch"));
}

} // namespace colour_button_test
