/*
 * Tests the complete colour picker and its dialog through the child widgets a user would touch,
 * found by their object names. A control's signal is emitted by hand, the picker turns it into a
 * new colour, updates the other controls and reports the change once. Colours set from code update
 * the controls without a report, and channels on which several colours disagree go blank. The view
 * and dialog tests also use the shared palette model and the static active swatch, and put both
 * back before they end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QToolButton>

#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/colour/colour_palette.h"
#include "korvel_widgets/colour/colour_picker.h"
#include "korvel_widgets/colour/colour_picker_dialog.h"
#include "review_pictures.h"
#include "signal_log.h"

namespace colour_picker_test {

using widgets_test::SignalLog;

RGBData complete(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255, uint8_t t = 128)
{
    return RGBData(r, g, b, a, t, RGBData::COMPLETE);
}

// Returns null when no child has both this type and this object name, so the names in the picker
// are part of what these tests depend on.
template <class T>
T* child(ColourPicker& picker, const char* name)
{
    return picker.findChild<T*>(QLatin1String(name));
}

// Moves a slider as the user would: the slider reports, the picker handles it.
void moveSlider(ColourSlider* slider, float level)
{
    // Both overloads are emitted, so the picker is reached whichever of them it listens to. The
    // slider's own level is not set here.
    emit slider->levelChanged(level);
    emit slider->levelChanged(slider->component(), level);
}

TEST(ColourPicker, StartsOpaqueBlackInPickerView)
{
    ColourPicker picker;
    EXPECT_EQ(picker.colour(), complete(0, 0, 0));
    EXPECT_EQ(picker.view(), ColourPicker::PickerView);
    EXPECT_EQ(picker.colourModel(), ColourPicker::RGB);
    EXPECT_TRUE(picker.saveAction()->isEnabled());
    EXPECT_NE(child<ColourSlider>(picker, "temperatureslider"), nullptr);
    EXPECT_NE(child<HSPicker>(picker, "hsPicker"), nullptr);
}

TEST(ColourPicker, SlidersAndSpinBoxesEditTheColour)
{
    ColourPicker picker;
    SignalLog<RGBData> changed(&picker, &ColourPicker::colourChanged);
    moveSlider(child<ColourSlider>(picker, "redSlider"), 1.0f);
    // A single report, although the spin boxes and the disc are updated as well: those updates
    // must not come back as further edits.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.lastValue(), complete(255, 0, 0));
    EXPECT_EQ(child<ColourSpinBox>(picker, "redSpinBox")->value(), 255);
    // The spin box shows saturation from 0 to 255, while the disc below uses 0 to 1.
    EXPECT_EQ(child<ColourSpinBox>(picker, "saturationSpinBox")->value(), 255);
    EXPECT_FLOAT_EQ(child<HSPicker>(picker, "hsPicker")->saturation(), 1.0f);

    // Hue is in degrees here. Saturation and value stay full from the red above, so 120 gives pure
    // green.
    emit child<ColourSpinBox>(picker, "hueSpinBox")->colourChanged(ColourSlider::Hue, 120);
    EXPECT_EQ(picker.colour(), complete(0, 255, 0));

    // CMY shows the complement.
    picker.setColour(complete(200, 0, 0));
    picker.setColourModel(ColourPicker::CMY);
    // 255 - 200 = 55, and the slider shows the same as a fraction, about 0.216. The widgets named
    // after red are reused for cyan, so only their component changes.
    EXPECT_EQ(child<ColourSpinBox>(picker, "redSpinBox")->value(), 55);
    EXPECT_FLOAT_EQ(child<ColourSlider>(picker, "redSlider")->level(), 1.0f - 200.0f / 255.0f);
    EXPECT_EQ(child<ColourSlider>(picker, "redSlider")->component(), ColourSlider::Cyan);
}

TEST(ColourPicker, SeveralColoursLeaveDisagreeingChannelsBlank)
{
    ColourPicker picker;
    SignalLog<RGBData> changed(&picker, &ColourPicker::colourChanged);
    // Equal colours collapse into one complete colour, just as if it had been set alone.
    picker.setColours({complete(255, 0, 0), complete(255, 0, 0)});
    EXPECT_EQ(picker.colour(), complete(255, 0, 0));
    EXPECT_EQ(changed.count(), 0);

    // Both have red 255, so that box stays filled. Green is 0 in one and 255 in the other, and the
    // hues are 0 and 60 degrees, so those controls go blank, which the slider and the disc express
    // as -1.
    picker.setColours({complete(255, 0, 0), complete(255, 255, 0)});
    EXPECT_FALSE(picker.colour().isComplete());
    EXPECT_EQ(child<ColourSpinBox>(picker, "redSpinBox")->value(), 255);
    EXPECT_TRUE(child<ColourSpinBox>(picker, "greenSpinBox")->cleanText().isEmpty());
    EXPECT_FLOAT_EQ(child<ColourSlider>(picker, "greenSlider")->level(), -1.0f);
    EXPECT_FLOAT_EQ(child<HSPicker>(picker, "hsPicker")->hue(), -1.0f);
    EXPECT_EQ(picker.overlay()->colours().size(), 2u);
    // There is no single complete colour to save.
    EXPECT_FALSE(picker.saveAction()->isEnabled());
    EXPECT_EQ(changed.count(), 0);

    // One incomplete entry blanks everything.
    picker.setColours({complete(255, 0, 0), RGBData()});
    EXPECT_TRUE(child<ColourSpinBox>(picker, "redSpinBox")->cleanText().isEmpty());
}

TEST(ColourPicker, HueOnBlankChannelsGivesWhiteAndDiscLightsBlack)
{
    ColourPicker picker;
    // An empty list leaves all channels blank. A hue alone does not settle a colour, and the
    // picker answers with white whatever the hue.
    picker.setColours({});
    moveSlider(child<ColourSlider>(picker, "hueSlider"), 0.5f);
    EXPECT_EQ(picker.colour(), complete(255, 255, 255));

    picker.setColour(complete(0, 0, 0));
    // Black has no brightness, so a hue and saturation applied to it would still be black. The
    // picker raises the brightness to full, which makes hue 0 at saturation 255 pure red.
    emit child<HSPicker>(picker, "hsPicker")->colourSelectInProgress(0, 255);
    EXPECT_EQ(picker.colour(), complete(255, 0, 0));
}

TEST(ColourPicker, OptionsForceAlphaAndTemperature)
{
    ColourPicker picker;
    picker.setOption(ColourPicker::ShowAlpha, true);
    picker.setColour(complete(10, 20, 30, 128));
    EXPECT_EQ(picker.colour().alpha, 128);
    SignalLog<RGBData> changed(&picker, &ColourPicker::colourChanged);
    // Hiding alpha makes the current colour opaque at once and reports it, as the colour really
    // changes from alpha 128 to 255.
    picker.setOption(ColourPicker::ShowAlpha, false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.lastValue().alpha, 255);
    picker.setColour(complete(10, 20, 30, 255, 40));
    // The colour was set with level 40, but no option for temperature is on, so the next edit
    // brings the level back to 128.
    moveSlider(child<ColourSlider>(picker, "redSlider"), 0.0f);
    EXPECT_EQ(picker.colour().level, 128);
}

TEST(ColourPicker, ModesSwitchViews)
{
    ColourPicker picker;
    SignalLog<ColourPicker::View> views(&picker, &ColourPicker::viewChanged);
    picker.setView(ColourPicker::SlidersView);
    EXPECT_EQ(picker.view(), ColourPicker::SlidersView);
    EXPECT_EQ(views.count(), 1);
    // With no palette in the shared model the palette view is refused and the current view stays.
    picker.setView(ColourPicker::PaletteView);
    EXPECT_EQ(picker.view(), ColourPicker::SlidersView);
    EXPECT_FALSE(picker.hasPalettes());

    ColourPalette palette;
    ColourPaletteModel::instance()->addPalette(&palette);
    EXPECT_TRUE(picker.hasPalettes());
    picker.show();
    picker.setView(ColourPicker::PaletteView);
    EXPECT_EQ(picker.view(), ColourPicker::PaletteView);
    // Saving puts the picker's colour into the only palette there is.
    picker.saveAction()->trigger();
    EXPECT_EQ(palette.count(), 1);
    // Taking out the last palette while its view is open sends the picker back to the disc, not to
    // the sliders shown earlier.
    ColourPaletteModel::instance()->removePalette(&palette);
    EXPECT_EQ(picker.view(), ColourPicker::PickerView);
}

TEST(ColourPickerDialog, AcceptAddsToTheActiveSwatchOnly)
{
    ColourSwatch swatch;
    // The pointer is static, so it is set back to null at the end and no later test adds colours
    // to this local swatch.
    ColourSwatch::setActiveSwatch(&swatch);
    {
        ColourPickerDialog dialog;
        dialog.setColour(complete(1, 2, 3));
        // Rejecting leaves the swatch alone, and accepting the same dialog afterwards still adds
        // the colour.
        dialog.reject();
        EXPECT_NE(swatch.colours().front(), complete(1, 2, 3));
        dialog.accept();
        EXPECT_EQ(swatch.colours().front(), complete(1, 2, 3));
    }
    ColourSwatch::setActiveSwatch(nullptr);
}

TEST(ColourPicker, PicturesForReview)
{
    if (korvel::test::reviewPictureFolder().isEmpty())
        GTEST_SKIP() << "KORVEL_WIDGET_SHOTS not set";
    ColourPickerDialog dialog;
    dialog.setColour(complete(200, 60, 30));
    dialog.resize(dialog.sizeHint());
    dialog.show();
    QApplication::processEvents();
    korvel::test::saveReviewPicture(&dialog, QStringLiteral("colour_picker"));
    dialog.picker()->setView(ColourPicker::SlidersView);
    // Lets the layout settle after the change of view, before the picture is taken.
    QApplication::processEvents();
    korvel::test::saveReviewPicture(&dialog, QStringLiteral("colour_picker_sliders"));
    dialog.setColours({complete(255, 0, 0), complete(0, 0, 255)});
    dialog.picker()->setView(ColourPicker::PickerView);
    QApplication::processEvents();
    korvel::test::saveReviewPicture(&dialog, QStringLiteral("colour_picker_several"));
}

} // namespace colour_picker_test

// The mode buttons show drawn icons from the framework's resources.
TEST(ColourPickerIcons, EveryModeIconIsInTheResources)
{
    for (const char* name : {"hs_picker", "rgb_sliders", "cmy_sliders", "palettes"}) {
        const QString path = QStringLiteral(":/korvel_widgets/icons/colour_picker/%1.svg").arg(QLatin1String(name));
        // The first check proves the file is built into the resources, the second that it can be
        // drawn: a broken SVG exists but gives no pixmap.
        EXPECT_TRUE(QFile::exists(path)) << name;
        EXPECT_FALSE(QIcon(path).pixmap(16, 16).isNull()) << name;
    }
}
