// Latitudes and longitudes typed into the location helper of the running main window, on a
// project saved and opened again: a value of the field's form but out of range (past the
// pole, past the date line, 60 minutes) was put to the nearest one that is not as it was
// confirmed, and the helper finished with it without a word; it is now refused under the
// field, with Finish off, and what is typed in range is what the reopened project holds.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "archive/typed_access.h"
#include "helpers/location/location_helper_pages.h"
#include "helpers/location/location_property_widget.h"
#include "helpers/location/set_location_helper.h"
#include "project/project_properties.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/geo_coord_edit_widget.h"
#include "widgets/util/helper/card_widgets.h"

namespace location_typed_values_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// A click into the field, its text selected and typed over; nothing confirms it.
void typeOver(QLineEdit* edit, const QString& text)
{
    ASSERT_TRUE(edit->isVisible());
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QCoreApplication::processEvents();
}

enum class Confirm { Tab, Return, Finish };

struct Refused
{
    bool latitude;
    const char* typed;
    Confirm confirm;
    const char* range;
};

using LocationTypedValuesGuiTest = WalkthroughWindowTest;

// Each value is typed and confirmed the user's way, without leaving the field first: Tab to
// the next field, Return (which finishes the helper), or a click on Finish.
TEST_F(LocationTypedValuesGuiTest, AnOutOfRangeCoordinateIsRefusedAloudAndATypedOneReachesTheReopenedProject)
{
    const Refused refused[] = {
        {true, "95", Confirm::Tab, "0 to 90"},
        {true, "90 30 0 N", Confirm::Return, "0 to 90"},
        {true, "45 60 0 S", Confirm::Finish, "0 to 59"},
        {true, "-90.5", Confirm::Return, "0 to 90"},
        {false, "45 75 80 E", Confirm::Tab, "0 to 59"},
        {false, "180 0 1 W", Confirm::Finish, "0 to 180"},
        {false, "-190.5", Confirm::Return, "0 to 180"},
    };
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Located.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ControlContextWidget* control = nullptr;
    ASSERT_NO_FATAL_FAILURE(main_window_test::reopenOnTheControlTab(control));
    const bool drove = driveModalHelper<SetLocationHelper>(
        control->card(ControlContextWidget::LocationCard), [&](SetLocationHelper& helper) {
            auto* menu = qobject_cast<SetLocationHelperMenuPage*>(helper.page(SetLocationHelper::MENU_PAGE_ID));
            ASSERT_NE(menu, nullptr);
            clickCentre(static_cast<QWidget*>(menu->button(QVariant::fromValue(SetLocationHelperMenuPage::CustomLocation))));
            auto* form = qobject_cast<LocationPropertiesHelperPage*>(helper.currentPage());
            ASSERT_NE(form, nullptr);
            LocationPropertyWidget& widget = *form->propertyWidget();
            for (const Refused& row : refused) {
                SCOPED_TRACE(row.typed);
                QLineEdit* edit = (row.latitude ? widget.latitudeEdit() : widget.longitudeEdit())->widget();
                QLabel* said = row.latitude ? widget.latitudeRefusal() : widget.longitudeRefusal();
                const QString typed = QString::fromUtf8(row.typed);
                typeOver(edit, typed);
                if (row.confirm == Confirm::Finish)
                    clickCentre(helper.finishButton());
                else
                    QTest::keyClick(edit, row.confirm == Confirm::Tab ? Qt::Key_Tab : Qt::Key_Return);
                QCoreApplication::processEvents();
                ASSERT_TRUE(helper.isVisible()) << "the helper did not finish with it";
                EXPECT_EQ(edit->text(), typed) << "what was typed stays to be mended";
                EXPECT_TRUE(said->isVisible());
                EXPECT_TRUE(said->text().contains(QString::fromUtf8(row.range))) << said->text().toStdString();
                EXPECT_FALSE(helper.finishButton()->isEnabled());
                EXPECT_EQ(helper.finishButton()->toolTip(), said->text());
                if (row.confirm == Confirm::Tab)
                    helper_gui_driver::picture(QStringLiteral("location_coordinate_refused"));
                typeOver(edit, typed.left(1));
                EXPECT_FALSE(said->isVisible()) << "typing again takes the refusal back";
                EXPECT_TRUE(helper.finishButton()->isEnabled());
            }
            typeOver(widget.latitudeEdit()->widget(), QStringLiteral("90 0 0 S"));
            QTest::keyClick(widget.latitudeEdit()->widget(), Qt::Key_Tab);
            typeOver(widget.longitudeEdit()->widget(), QStringLiteral("10 5 59 W"));
            clickCentre(helper.finishButton());
            EXPECT_FALSE(helper.isVisible());
        });
    ASSERT_TRUE(drove);

    main_window_test::FileDialogsAnswered again(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    ASSERT_TRUE(properties);
    EXPECT_EQ(formatCoordinate(properties->location.latitude, GeoCoord::LatitudeAxis), QString::fromUtf8("90° 0′ 0″ S"));
    EXPECT_EQ(formatCoordinate(properties->location.longitude, GeoCoord::LongitudeAxis),
              QString::fromUtf8("10° 5′ 59″ W"));
}

} // namespace
} // namespace location_typed_values_gui_test
