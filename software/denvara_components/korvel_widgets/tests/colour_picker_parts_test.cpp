#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "input_test_support.h"
#include "korvel_widgets/colour/colour_picker_parts.h"
#include "signal_log.h"

namespace colour_picker_parts_test {

using widgets_test::SignalLog;

TEST(ColourSpinBox, ReportsTypedValuesOnceAndStepsAtOnce)
{
    ColourSpinBox hue(ColourSlider::Hue);
    EXPECT_EQ(hue.maximum(), 359);
    EXPECT_TRUE(hue.wrapping());
    SignalLog<ColourSlider::Component, int> reported(&hue, &ColourSpinBox::colourChanged);
    hue.show();
    hue.setFocus();
    hue.selectAll();
    QTest::keyClicks(&hue, QStringLiteral("300"));
    EXPECT_EQ(reported.count(), 0);
    QTest::keyClick(&hue, Qt::Key_Return);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.last(), std::make_tuple(ColourSlider::Hue, 300));
    QTest::keyClick(&hue, Qt::Key_Return);
    EXPECT_EQ(reported.count(), 1);

    hue.showValue(359);
    EXPECT_EQ(reported.count(), 1);
    hue.stepBy(1);
    EXPECT_EQ(hue.value(), 0);
    EXPECT_EQ(reported.last(), std::make_tuple(ColourSlider::Hue, 0));

    // A blank box left blank reports nothing.
    ColourSpinBox red(ColourSlider::Red);
    SignalLog<ColourSlider::Component, int> redReported(&red, &ColourSpinBox::colourChanged);
    red.clear();
    EXPECT_EQ(red.lastValue(), -1);
    red.emitColour();
    EXPECT_EQ(redReported.count(), 0);
}

TEST(ColourLabel, PaintsCompleteColoursAndReportsClicks)
{
    ColourLabel label;
    label.resize(40, 40);
    SignalLog<RGBData> clicked(&label, &ColourLabel::clicked);
    input_test::click(&label, QPoint(20, 20));
    EXPECT_EQ(clicked.count(), 0);
    QImage image = label.grab().toImage();
    // Not complete: only the checkerboard, whose squares differ.
    EXPECT_NE(image.pixelColor(5, 5), image.pixelColor(15, 5));

    const RGBData green(0, 200, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
    label.setColour(green);
    image = label.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 200, 0));
    input_test::click(&label, QPoint(20, 20));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.lastValue(), green);
}

TEST(MultipleHSOverlay, MarksEachColourOnTheDisc)
{
    HSPicker picker;
    picker.resize(100, 100);
    MultipleHSOverlay overlay;
    picker.addOverlay(&overlay);
    SignalLog<> changed(&overlay, &MultipleHSOverlay::changed);
    overlay.clear();
    EXPECT_EQ(changed.count(), 0);
    // Pure red sits at the top rim; pure cyan at the bottom rim.
    overlay.setColours({RGBData(255, 0, 0, 255, 128, RGBData::COMPLETE), RGBData(0, 255, 255, 255, 128, RGBData::COMPLETE)});
    EXPECT_EQ(changed.count(), 1);
    const QImage image = picker.grab().toImage();
    auto darkestInColumn = [&image](int x, int fromY, int toY) {
        int darkest = 255;
        for (int y = fromY; y <= toY; ++y)
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
        return darkest;
    };
    EXPECT_LT(darkestInColumn(50, 2, 6), 60);
    EXPECT_LT(darkestInColumn(50, 93, 98), 60);
    EXPECT_GT(darkestInColumn(50, 20, 80), 150);
    overlay.clear();
    EXPECT_EQ(changed.count(), 2);
}

} // namespace colour_picker_parts_test
