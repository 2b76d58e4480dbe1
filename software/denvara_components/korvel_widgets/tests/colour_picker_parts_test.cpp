/*
 * Tests the smaller pieces of a colour picker: the channel spin box, the colour preview label and
 * the overlay that marks several colours on the hue and saturation disc. They share one pattern,
 * in which values set from code are shown without being reported as user edits, while typing,
 * stepping or clicking sends a signal. Painting is checked by sampling pixels of a grabbed image,
 * at points chosen to fall inside a known square, half or ring.
 */
#include <gtest/gtest.h>

#include <algorithm>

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
    // Typing alone reports nothing; Return commits the value. A second Return with the same value
    // is not reported again.
    QTest::keyClicks(&hue, QStringLiteral("300"));
    EXPECT_EQ(reported.count(), 0);
    QTest::keyClick(&hue, Qt::Key_Return);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.last(), std::make_tuple(ColourSlider::Hue, 300));
    QTest::keyClick(&hue, Qt::Key_Return);
    EXPECT_EQ(reported.count(), 1);

    // showValue only displays. The step from 359 wraps to 0 and is reported at once, with no
    // Return needed.
    hue.showValue(359);
    EXPECT_EQ(reported.count(), 1);
    hue.stepBy(1);
    EXPECT_EQ(hue.value(), 0);
    EXPECT_EQ(reported.last(), std::make_tuple(ColourSlider::Hue, 0));

    // A blank box left blank reports nothing; it shows a dash and says why it is blank.
    ColourSpinBox red(ColourSlider::Red);
    SignalLog<ColourSlider::Component, int> redReported(&red, &ColourSpinBox::colourChanged);
    red.clear();
    // -1 stands for no value, and emitColour then sends nothing.
    EXPECT_EQ(red.lastValue(), -1);
    red.emitColour();
    EXPECT_EQ(redReported.count(), 0);
    // The dash is a placeholder and not text, so the box still reads as empty. Showing a real
    // value later also clears the tool tip.
    const auto* edit = red.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("\u2013"));
    EXPECT_FALSE(red.toolTip().isEmpty());
    red.showValue(12);
    EXPECT_TRUE(red.toolTip().isEmpty());
}

TEST(ColourLabel, PaintsCompleteColoursAndReportsClicks)
{
    ColourLabel label;
    label.resize(40, 40);
    SignalLog<RGBData> clicked(&label, &ColourLabel::clicked);
    // The label has no complete colour yet, so the click has nothing to report.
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
    picker.grab();
    MultipleHSOverlay overlay;
    picker.addOverlay(&overlay);
    SignalLog<> changed(&overlay, &MultipleHSOverlay::changed);
    // The overlay is already empty, so clearing it is no change and sends no signal.
    overlay.clear();
    EXPECT_EQ(changed.count(), 0);
    // Pure red sits at the top rim; pure cyan at the bottom rim; each mark stays inside
    // the widget and shows as a light ring between dark edges.
    overlay.setColours({RGBData(255, 0, 0, 255, 128, RGBData::COMPLETE), RGBData(0, 255, 255, 255, 128, RGBData::COMPLETE)});
    EXPECT_EQ(changed.count(), 1);
    const QImage image = picker.grab().toImage();
    // Gives the darkest or the lightest pixel in a stretch of one column. The range is cut to the
    // image because a mark near the rim can start outside it: with top.y() at 5, top.y() - 6 is
    // -1. The result starts at the opposite extreme so that the first pixel read replaces it.
    auto lightnessInColumn = [&image](int x, int fromY, int toY, bool darkest) {
        int result = darkest ? 255 : 0;
        for (int y = std::max(0, fromY); y <= std::min(image.height() - 1, toY); ++y) {
            const int lightness = image.pixelColor(x, y).lightness();
            result = darkest ? std::min(result, lightness) : std::max(result, lightness);
        }
        return result;
    };
    // Hue runs from 0 to 1 around the disc, so red is 0.0 and cyan, at 180 degrees, is 0.5.
    // Saturation 1.0 puts both on the rim.
    const QPoint top = picker.pointFor(0.0f, 1.0f);
    const QPoint bottom = picker.pointFor(0.5f, 1.0f);
    EXPECT_GE(top.y() - 5, 0);
    EXPECT_LE(bottom.y() + 5, 99);
    // The same four pixels must hold both a dark and a light one, which a ring with edges gives
    // and a plain dot would not.
    EXPECT_LT(lightnessInColumn(top.x(), top.y() - 6, top.y() - 3, true), 60);
    EXPECT_GT(lightnessInColumn(top.x(), top.y() - 6, top.y() - 3, false), 200);
    EXPECT_LT(lightnessInColumn(bottom.x(), bottom.y() + 3, bottom.y() + 6, true), 60);
    // The middle of the disc stays light, so no mark has been drawn there by mistake.
    EXPECT_GT(lightnessInColumn(50, 25, 75, true), 150);
    overlay.clear();
    EXPECT_EQ(changed.count(), 2);
}

TEST(ColourLabel, ShowsTheColoursOfASelectionSideBySide)
{
    ColourLabel label;
    label.resize(40, 40);
    const RGBData red(255, 0, 0, 255, 128, RGBData::COMPLETE);
    const RGBData blue(0, 0, 255, 255, 128, RGBData::COMPLETE);
    label.setColour(RGBData());
    label.setSelectionColours({red, blue, red, RGBData()});
    // Repeated and incomplete colours are left out.
    EXPECT_EQ(label.selectionColours(), (std::vector<RGBData>{red, blue}));
    QImage image = label.grab().toImage();
    // Two colours share the 40 pixel width, 20 each, so x = 10 and x = 30 are the middles of the
    // halves.
    EXPECT_EQ(image.pixelColor(10, 20), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(30, 20), QColor(0, 0, 255));
    // A colour of its own replaces the selection.
    label.setColour(RGBData());
    EXPECT_TRUE(label.selectionColours().empty());
    // Even an incomplete colour ends the selection, and the checkerboard shows again.
    image = label.grab().toImage();
    EXPECT_NE(image.pixelColor(5, 5), image.pixelColor(15, 5));
}

} // namespace colour_picker_parts_test
