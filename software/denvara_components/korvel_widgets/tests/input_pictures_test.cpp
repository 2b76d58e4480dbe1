/*
 * Builds one window holding the input widgets in a form and saves a picture of it in both
 * palettes. It checks little by itself beyond the pictures being saved, as the result is meant to
 * be judged by eye. Without a picture folder the test is skipped before any widget is made. Values
 * are set before the window is measured and shown, so the size and the painting match the final
 * contents.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QFormLayout>
#include <QHostAddress>
#include <QIcon>

#include "korvel_widgets/input/day_in_month_spin_box.h"
#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/input/ip_configuration_widget.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/korvel_slider.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/input/month_combo_box.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/input/search_field.h"
#include "korvel_widgets/input/searchable_combo_box.h"
#include "korvel_widgets/input/segmented_control.h"
#include "korvel_widgets/input/show_more_combo_box.h"
#include "review_shots.h"

namespace input_pictures_test {

// Every input widget of the framework in one form, for a person to look at in the light
// and the dark palette: values, blank (indeterminate) fields, a disabled row.
TEST(InputWidgets, PicturesForReview)
{
    const QString folder = review_shots::folder();
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVEL_WIDGET_SHOTS not set";
    QWidget window;
    // The layout belongs to the window, and widgets added to it become the window's children. They
    // are therefore created without a parent and are deleted when the window on the stack goes
    // away.
    auto* form = new QFormLayout(&window);

    auto* delta = new DeltaSpinBox;
    delta->setRange(0, 255);
    delta->setValue(128);
    form->addRow(QStringLiteral("Delta spin box"), delta);
    auto* blankDelta = new DeltaSpinBox;
    blankDelta->setRange(0, 255);
    // No value is set on this box, so in delta mode it shows the blank state beside the filled one
    // above.
    blankDelta->setDeltaMode(true);
    form->addRow(QStringLiteral("Delta, blank"), blankDelta);
    auto* rotation = new RotationSpinBox;
    rotation->setValue(45);
    form->addRow(QStringLiteral("Rotation"), rotation);
    auto* real = new KorvelDoubleSpinBox;
    real->setRange(0, 100);
    real->setValue(12.5);
    form->addRow(QStringLiteral("Double spin box"), real);
    auto strategy = std::make_shared<Korvel::LengthStrategy>();
    // The strategy is shared with the spin box and has its unit before the box receives it, so the
    // length is shown in centimetres from the start.
    strategy->setUnit(Korvel::LengthUnit::Centimeters);
    auto* length = new LengthSpinBox(strategy);
    length->setRange(0, 100000);
    length->setValueSilently(1234);
    form->addRow(QStringLiteral("Length"), length);
    auto* address = new IPAddressEdit;
    address->setText(QStringLiteral("192.168.1.20"));
    form->addRow(QStringLiteral("IP address"), address);
    auto* configuration = new IpConfigurationWidget;
    // Switched off so that the picture shows a fixed configuration with the three addresses set
    // below.
    configuration->setDhcp(false);
    configuration->setIpAddress(QHostAddress(QStringLiteral("10.0.0.5")));
    configuration->setSubnetMask(QHostAddress(QStringLiteral("255.255.255.0")));
    configuration->setDefaultGateway(QHostAddress(QStringLiteral("10.0.0.1")));
    form->addRow(QStringLiteral("IP configuration"), configuration);
    auto* time = new NaturalTimeEditWidget;
    time->setTime(90500);
    form->addRow(QStringLiteral("Time"), time);
    form->addRow(QStringLiteral("Day in month"), new DayInMonthSpinBox);
    form->addRow(QStringLiteral("Month"), new MonthComboBox);
    auto* path = new FilePathWidget;
    path->setMode(FilePathWidget::Folder);
    form->addRow(QStringLiteral("File path"), path);
    form->addRow(QStringLiteral("Search"), new SearchField);
    auto* searchable = new SearchableComboBox;
    searchable->addItems({QStringLiteral("Arizona"), QStringLiteral("Ohio")});
    form->addRow(QStringLiteral("Searchable combo"), searchable);
    auto* showMore = new ShowMoreComboBox;
    showMore->addItem(QStringLiteral("24"), 24);
    form->addRow(QStringLiteral("Show-more combo"), showMore);
    auto* segments = new SegmentedControl;
    segments->addSegment(QStringLiteral("Day"));
    segments->addSegment(QStringLiteral("Week"));
    segments->addSegment(QStringLiteral("Month"));
    // Index 1 selects the middle segment, which shows a selected segment with a neighbour on both
    // sides.
    segments->setCurrentIndex(1);
    form->addRow(QStringLiteral("Segmented"), segments);
    auto* disabledSegments = new SegmentedControl;
    disabledSegments->addSegment(QStringLiteral("On"));
    disabledSegments->addSegment(QStringLiteral("Off"));
    disabledSegments->setCurrentIndex(0);
    disabledSegments->setEnabled(false);
    form->addRow(QStringLiteral("Segmented, disabled"), disabledSegments);
    auto* slider = new KorvelSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    // The default of 50 differs from the value of 80, so the picture shows a slider moved off its
    // default. In the disabled row both are 30.
    slider->setDefaultValue(50);
    slider->setValue(80);
    form->addRow(QStringLiteral("Slider"), slider);
    auto* disabledSlider = new KorvelSlider(Qt::Horizontal);
    disabledSlider->setRange(0, 100);
    disabledSlider->setDefaultValue(30);
    disabledSlider->setValue(30);
    disabledSlider->setEnabled(false);
    form->addRow(QStringLiteral("Slider, disabled"), disabledSlider);

    // Gives the form a width of at least 420. The 0 leaves the height to the size hint, since
    // expandedTo takes the larger of each pair.
    window.resize(window.sizeHint().expandedTo(QSize(420, 0)));
    window.show();
    // Delivers the pending show, layout and paint events before the pictures are taken.
    QApplication::processEvents();
    // One call makes both pictures, and a failure to save them fails the test.
    EXPECT_TRUE(review_shots::saveLightAndDark(&window, QStringLiteral("input_widgets")));
}

} // namespace input_pictures_test
