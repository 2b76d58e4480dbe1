/*
 * Checks the model that offers device types for simulating a station, where the rows of a source
 * model come first and appended touch panels follow. The fixture's tests use the devices of the
 * library, while the last test brings small sources of its own to cover missing screens, changing
 * rows and a zero pixel ratio. Screen sizes are expected in logical pixels, whatever form the
 * source holds them in.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QStringListModel>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "simulation/mobile_devices.h"
#include "simulation/station_simulation_device_type_model.h"
#include "stations/station.h"

namespace station_simulation_device_type_model_test {


// Sets only the four values these tests depend on; everything else keeps the defaults of
// StationModel.
StationModel stationModel(const char* name, uint8_t modelClass, QSize screen, uint8_t hardwareType)
{
    StationModel model;
    model.name = QString::fromUtf8(name);
    model.modelClass = modelClass;
    model.screenSize = screen;
    model.hardwareType = hardwareType;
    return model;
}

// The touch panels and the touch application as the station library describes them.
const StationModel PANEL_8 = stationModel("Varuz 8", StationModel::TouchScreen, QSize(1024, 768), 112);
const StationModel PANEL_5 = stationModel("Rezar 5", StationModel::TouchScreen, QSize(800, 480), 111);
// Has no screen size and is not of the touch screen class, so the model is expected to refuse it.
const StationModel APPLICATION = stationModel("Dezod Uro", StationModel::MobileTouchApplication, QSize(), 113);

class DeviceTypeModelTest : public ::testing::Test
{
protected:
    DeviceTypeModelTest() : devices(Mobile::DeviceLibrary::create()->createModel())
    {
        model.setSourceModel(devices.get());
    }

    // Gives a default-constructed value if the role holds some other type, so a wrong type shows
    // up as a failed comparison.
    DeviceScreenProperties screenAt(int row) const
    {
        return model.index(row, 0).data(StationSimulationDeviceTypeModel::ScreenRole).value<DeviceScreenProperties>();
    }

    // The order matters: the source must outlive the model that reads it, and the tester must go
    // before the model it watches. The tester is already attached when the constructor sets the
    // source, so that step is checked as well. In Fatal mode an inconsistency ends the whole test
    // program.
    std::unique_ptr<Mobile::DeviceModel> devices;
    StationSimulationDeviceTypeModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};


TEST_F(DeviceTypeModelTest, LibraryDevicesShowTheirLogicalScreens)
{
    ASSERT_EQ(model.rowCount(), 14);
    // The list is flat: a device row has no children.
    EXPECT_EQ(devices->rowCount(devices->index(0, 0)), 0);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("iPhone 15"));
    EXPECT_EQ(devices->index(2, 0).data(Mobile::DeviceModel::ManufacturerRole).value<Mobile::Manufacturer>(), 7);
    const struct {
        const char* name;
        // The sizes are already divided by the pixel ratio: a logical width of 512 at 2.8125
        // stands for 1440 physical pixels.
        DeviceScreenProperties expected;
    } rows[] = {
        {"Google Pixel 8", {6.2, QSize(411, 914), 2.625}},
        {"Samsung Galaxy S24+", {6.7, QSize(512, 1109), 2.8125}},
    };
    for (const auto& row : rows) {
        // Rows are looked up by name, so the test does not depend on the library's order; -1
        // remains if the name is missing.
        int found = -1;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.index(r, 0).data().toString() == QString::fromUtf8(row.name))
                found = r;
        ASSERT_GE(found, 0) << row.name;
        EXPECT_EQ(screenAt(found), row.expected) << row.name;
        EXPECT_TRUE(model.index(found, 0).data(StationSimulationDeviceTypeModel::LibraryDeviceRole).toBool());
        // Other roles are the source's.
        EXPECT_EQ(model.index(found, 0).data(Mobile::DeviceModel::ManufacturerRole),
                  devices->index(found, 0).data(Mobile::DeviceModel::ManufacturerRole));
    }
    EXPECT_EQ(model.flags(model.index(0, 0)), devices->flags(devices->index(0, 0)));
    // Valid rows run from 0 to 13.
    EXPECT_FALSE(model.index(14, 0).isValid());
    EXPECT_EQ(QMetaType::fromName("DeviceScreenProperties"), QMetaType::fromType<DeviceScreenProperties>());
}

TEST_F(DeviceTypeModelTest, TouchPanelsAreAppendedBelowTheDevicesAndTheApplicationIsNot)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // A refused model must leave no trace: no added row and no signal.
    EXPECT_FALSE(model.appendStationModel(APPLICATION));
    EXPECT_EQ(model.rowCount(), 14);
    EXPECT_EQ(inserted.count(), 0);

    ASSERT_TRUE(model.appendStationModel(PANEL_8));
    ASSERT_EQ(model.rowCount(), 15);
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row; argument 0 is the parent.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 14);
    const QModelIndex panel = model.index(14, 0);
    EXPECT_EQ(panel.data().toString(), QStringLiteral("Varuz 8"));
    // StationModel is given no diagonal here; the 8.0 follows from hardware type 112, as 5.0 does
    // from 111 below. The ratio of 1.0 leaves the panel's size unscaled.
    EXPECT_EQ(screenAt(14), (DeviceScreenProperties{8.0, QSize(1024, 768), 1.0}));
    EXPECT_FALSE(panel.data(StationSimulationDeviceTypeModel::LibraryDeviceRole).toBool());
    EXPECT_EQ(model.flags(panel), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_FALSE(panel.data(Mobile::DeviceModel::ManufacturerRole).isValid());
    // Appended rows have no counterpart in the source, so code that maps to the source must expect
    // an invalid index for them.
    EXPECT_FALSE(model.mapToSource(panel).isValid());

    ASSERT_TRUE(model.appendStationModel(PANEL_5));
    EXPECT_EQ(screenAt(15), (DeviceScreenProperties{5.0, QSize(800, 480), 1.0}));

    // A panel of an older project without a known hardware type has no screen diagonal.
    EXPECT_FALSE(model.appendStationModel(stationModel("Old panel", StationModel::TouchScreen, QSize(800, 480), 255)));
    // The 14 devices and the two accepted panels; the refused one added nothing.
    EXPECT_EQ(model.rowCount(), 16);
}

TEST(StationSimulationDeviceTypeModel, SourcesWithoutScreensOrWithOddRatiosAreAnsweredSafely)
{
    // A source whose rows carry no screen: role 256 is the source's own.
    QStringListModel names({"Phone A"});
    StationSimulationDeviceTypeModel model;
    model.setSourceModel(&names);
    // A string list holds nothing under this role, so the value passed through is an invalid one.
    EXPECT_EQ(model.index(0, 0).data(StationSimulationDeviceTypeModel::ScreenRole), names.index(0, 0).data(Qt::UserRole));
    // The mark depends on the row coming from the source, not on the data it carries.
    EXPECT_TRUE(model.index(0, 0).data(StationSimulationDeviceTypeModel::LibraryDeviceRole).toBool());

    // Rows follow their source.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    names.insertRows(1, 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_TRUE(model.appendStationModel(PANEL_5));
    // The source shrinks from two rows to one, so the panel moves from row 2 to row 1.
    names.removeRows(0, 1);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Rezar 5")) << "appended rows stay after the source's";

    // A screen without a usable pixel ratio counts one logical pixel per physical one,
    // never a division by zero.
    QStandardItemModel odd;
    auto* item = new QStandardItem(QStringLiteral("Odd"));
    // Stored in the source's own screen type and role, which is the form the model converts from.
    item->setData(QVariant::fromValue(Mobile::ScreenProperties{5.0, QSize(1000, 2000), 0.0}),
                  Mobile::DeviceModel::ScreenRole);
    odd.appendRow(item);
    StationSimulationDeviceTypeModel oddModel;
    oddModel.setSourceModel(&odd);
    const auto screen =
        oddModel.index(0, 0).data(StationSimulationDeviceTypeModel::ScreenRole).value<DeviceScreenProperties>();
    // A ratio of 0.0 is treated as 1, so 1000 by 2000 comes through unchanged.
    EXPECT_EQ(screen.size, QSize(1000, 2000));
    EXPECT_EQ(screen.diagonal, 5.0);
}

} // namespace station_simulation_device_type_model_test
