/*
 * Drives a slider that marks its default value and snaps to it, and a tool button that follows its
 * action's visibility. The slider tests compare two views of the same geometry: the position the
 * slider reports for its default and the handle rectangle its style computes. Input arrives as
 * synthetic mouse events, and painting is judged by the colour of single pixels in a grabbed
 * image. Values are reset between steps, because a handle already at the default would make a snap
 * look successful.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "input_test_support.h"
#include "korvel_widgets/input/korvel_slider.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "korvel_widgets/painting/painting_utils.h"

namespace slider_test {

// A slider from 1 to 255 with a default of 100, as the station pages have.
struct SliderFixture : ::testing::Test
{
    // The value 200 keeps the handle clear of the marker at 100. Pure red as the text colour lets
    // the tests recognise the marker by exact pixel colour.
    SliderFixture()
    {
        slider.setOrientation(Qt::Horizontal);
        slider.setRange(1, 255);
        slider.setDefaultValue(100);
        slider.setValue(200);
        slider.resize(300, 30);
        QPalette palette = slider.palette();
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        slider.setPalette(palette);
        slider.show();
    }

    // Fills in the style option by hand from the slider's public state and asks the style, so the
    // result does not depend on the slider's own position code.
    QRect handleRect()
    {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.sliderPosition();
        option.sliderValue = slider.value();
        // Qt draws a vertical slider with its minimum at the bottom, which the style calls upside
        // down. So a plain horizontal slider gives false, an inverted horizontal one true, and a
        // plain vertical one true.
        option.upsideDown = slider.invertedAppearance() != (slider.orientation() == Qt::Vertical);
        option.subControls = QStyle::SC_All;
        return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    }

    // Drags the handle by its centre to a handle start position along the slider.
    void dragHandleTo(int handleStart, Qt::KeyboardModifiers modifiers)
    {
        const QRect handle = handleRect();
        const QPoint grab = handle.center();
        input_test::sendMouse(&slider, QEvent::MouseButtonPress, grab, Qt::LeftButton, modifiers);
        // Keeps the pointer's distance from the handle's left edge. With the edge at 150 and the
        // grab at 155, a handleStart of 80 sends the pointer to 85, and the handle's edge lands on
        // 80.
        const QPoint target(handleStart + (grab.x() - handle.left()), grab.y());
        input_test::sendMouse(&slider, QEvent::MouseMove, target, Qt::LeftButton, modifiers);
        input_test::sendMouse(&slider, QEvent::MouseButtonRelease, target, Qt::LeftButton, modifiers);
    }

    // defaultPosition() is where the handle's left edge stands at the default, while the line is
    // drawn under the handle's centre, so half a handle is added.
    int markerColumn()
    {
        const QRect handle = handleRect();
        return slider.defaultPosition() + (handle.center().x() - handle.left());
    }

    KorvelSlider slider;
};

TEST_F(SliderFixture, DraggingNearTheMarkerSnapsToTheDefaultUnlessAltIsHeld)
{
    const int tolerance = static_cast<int>(Korvel::dpiScaled(5.0));
    const int at = slider.defaultPosition();
    ASSERT_GE(at, 0);
    // With a tolerance of 5 these are -4, 0 and 4: just inside the reach on both sides, and
    // exactly on the marker.
    for (int delta : {-(tolerance - 1), 0, tolerance - 1}) {
        slider.setValue(200);
        dragHandleTo(at + delta, Qt::NoModifier);
        EXPECT_EQ(slider.value(), 100) << delta;
    }
    slider.setValue(200);
    // The same spot that snapped in the loop now gives the plain value for that pixel; false as
    // the second argument of valueFromPixel() asks for it without snapping.
    dragHandleTo(at + tolerance - 1, Qt::AltModifier);
    EXPECT_GT(slider.value(), 100);
    EXPECT_EQ(slider.value(), slider.valueFromPixel(at + tolerance - 1, false));
    slider.setValue(200);
    dragHandleTo(at + tolerance + 3, Qt::NoModifier);
    EXPECT_GT(slider.value(), 100);
}

TEST_F(SliderFixture, DoubleClickOnTheHandleReturnsToTheDefault)
{
    const QPoint groove(slider.width() - 5, slider.height() / 2);
    // A real double click ends with a release; without it the application would go on
    // believing the button held, which later tests of pointer state would see.
    QTest::mouseDClick(&slider, Qt::LeftButton, Qt::NoModifier, groove);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, groove);
    EXPECT_NE(slider.value(), 100);
    // The clicks on the groove may have moved the handle, so it is put back before its rectangle
    // is read.
    slider.setValue(200);
    const QPoint handle = handleRect().center();
    QTest::mouseDClick(&slider, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, handle);
    EXPECT_EQ(slider.value(), 100);
}

TEST_F(SliderFixture, MarkerIsALineOfTheTextColourWhereTheHandleStandsAtTheDefault)
{
    const QImage image = slider.grab().toImage();
    const int x = markerColumn();
    // Red in both the first and the last row shows that the line spans the full height; two
    // columns further on it must have ended.
    EXPECT_EQ(image.pixelColor(x, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(x, slider.height() - 1), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(x + 2, 0), QColor(255, 0, 0));
    slider.setValue(100);
    EXPECT_EQ(handleRect().left(), slider.defaultPosition());
    EXPECT_FALSE(slider.statusTip().isEmpty());
}

TEST_F(SliderFixture, MarkerMovesWithResizeAndRangeChanges)
{
    const int before = slider.defaultPosition();
    slider.resize(600, 30);
    EXPECT_GT(slider.defaultPosition(), before);
    const int wide = slider.defaultPosition();
    // The default now lies 99/119 of the way along instead of 99/254, so the marker moves right
    // without any change of size.
    slider.setRange(1, 120);
    EXPECT_GT(slider.defaultPosition(), wide);
    EXPECT_EQ(slider.grab().toImage().pixelColor(markerColumn(), 0), QColor(255, 0, 0));
}

TEST_F(SliderFixture, InvertedSliderSnapsWhereItsHandleShowsTheDefault)
{
    slider.setInvertedAppearance(true);
    slider.setValue(100);
    EXPECT_EQ(handleRect().left(), slider.defaultPosition());
    // Moves the handle well away, so that the drag to two pixels beside the marker has to snap to
    // reach 100.
    slider.setValue(20);
    dragHandleTo(slider.defaultPosition() + 2, Qt::NoModifier);
    EXPECT_EQ(slider.value(), 100);
}

TEST_F(SliderFixture, NoDefaultOrOneOutsideTheRangeDrawsAndSnapsNothing)
{
    // 400 lies above the maximum of 255 and is treated like no default at all: position -1, no
    // line, and the same value with snapping as without.
    for (int value : {KorvelSlider::NoDefault, 400}) {
        slider.setDefaultValue(value);
        EXPECT_EQ(slider.defaultPosition(), -1);
        const QImage image = slider.grab().toImage();
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixelColor(x, 0), QColor(255, 0, 0)) << value << " at " << x;
        EXPECT_EQ(slider.valueFromPixel(50, true), slider.valueFromPixel(50, false));
    }
    slider.setDefaultValue(KorvelSlider::NoDefault);
    EXPECT_TRUE(slider.statusTip().isEmpty());
}

TEST(KorvelSlider, VerticalMarkerIsARowAcrossTheSlider)
{
    KorvelSlider slider(Qt::Vertical);
    slider.setRange(0, 200);
    slider.setDefaultValue(100);
    slider.setValue(20);
    slider.resize(30, 200);
    QPalette palette = slider.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    slider.setPalette(palette);
    slider.show();
    // Minimum at the bottom: the default lies halfway up, so the marker is near the middle.
    const QImage image = slider.grab().toImage();
    // -1 means not found yet; the search down the left edge stops at the first blue pixel.
    int row = -1;
    for (int y = 0; y < image.height() && row < 0; ++y) {
        if (image.pixelColor(0, y) == QColor(0, 0, 255))
            row = y;
    }
    ASSERT_GE(row, 0);
    // The range 0 to 200 on a height of 200 puts the default near row 100; the margin of 12 allows
    // for the style's handle size.
    EXPECT_NEAR(row, 100, 12);
    EXPECT_EQ(image.pixelColor(slider.width() - 1, row), QColor(0, 0, 255));
    slider.setValue(100);
    // With the handle standing on the default, the line must still show at the slider's edge.
    EXPECT_EQ(slider.grab().toImage().pixelColor(0, row), QColor(0, 0, 255));
}

TEST(KorvelToolButton, FollowsTheVisibilityOfItsAction)
{
    QWidget window;
    auto* button = new KorvelToolButton(&window);
    QAction action(QStringLiteral("Act"));
    button->setDefaultAction(&action);
    window.show();
    EXPECT_TRUE(button->isVisible());
    action.setVisible(false);
    EXPECT_FALSE(button->isVisible());
    action.setVisible(true);
    EXPECT_TRUE(button->isVisible());

    // A button of a hidden action stays hidden when its window is shown.
    QWidget second;
    auto* hiddenButton = new KorvelToolButton(&second);
    QAction hiddenAction(QStringLiteral("Hidden"));
    hiddenAction.setVisible(false);
    hiddenButton->setDefaultAction(&hiddenAction);
    second.show();
    // Even a direct show() on the button must not override its hidden action.
    hiddenButton->show();
    EXPECT_FALSE(hiddenButton->isVisible());
}

} // namespace slider_test
