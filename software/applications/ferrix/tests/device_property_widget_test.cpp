/*
 * Tests the device property page on top of the engine's property models: which lower pages show
 * for a selection, the order of its actions, and how the name editor passes text to the model.
 * Selections go through the engine's selection manager, and commits to the two arrays reach the
 * models through transponders set up before the page. Edits are checked both in the stored object
 * and on the undo stack.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "output/remote_device.h"
#include "property_model_test_support.h"
#include "property_models/device_name_property_model.h"
#include "property_models/remote_device_property_model.h"
#include "property_models/station_property_model.h"
#include "stations/touch_station.h"
#include "widgets/device_property_widget.h"

namespace device_property_widget_test {
namespace {

// The engine, models(), stack(), inContext and the arrays list are inherited; this fixture adds
// the transponders for two arrays and the page under test.
class DevicePropertyWidgetTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        for (const Archive::ArrayId array : {RemoteDevice::ARRAY_ID, Station::ARRAY_ID}) {
            arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
                array, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
        }
        page = std::make_unique<DevicePropertyWidget>(*engine.workspaceServices().propertyModels());
        page->resize(320, 160);
        page->show();
    }
    // TearDown runs before any member or base is destroyed, so the page goes while the engine's
    // property models it was built on still exist.
    void TearDown() override { page.reset(); }

    template <class T>
    Archive::ObjectId add(T* object)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
            Archive::add(Archive::arrayOf<T>(), id, handle);
        });
        return id;
    }

    void select(Archive::ArrayId array, std::initializer_list<Archive::ObjectId> ids)
    {
        ZelvoSelectionManager& selection = *engine.editingContext().selectionManager();
        SelectionManager::Bits bits(selection.selectionOfKind(array));
        for (const Archive::ObjectId id : ids)
            bits.set(id);
        selection.select(array, bits, SelectionManager::SelectExclusive);
    }

    // isVisibleTo asks whether the widget would show if the page did, so the answer depends on
    // hiding inside the page and not on the state of the window.
    bool shown(QWidget* widget) const { return widget->isVisibleTo(page.get()); }

    std::unique_ptr<DevicePropertyWidget> page;
};

TEST_F(DevicePropertyWidgetTest, TheLowerPagesFollowWhatIsSelected)
{
    EXPECT_TRUE(shown(page->namePage()));
    EXPECT_FALSE(shown(page->remoteDevicePage()));
    EXPECT_FALSE(shown(page->stationPage()));
    const Archive::ObjectId device = add(new RemoteDevice(RDKey('r', 1)));
    const Archive::ObjectId station = add<TouchStation>(new TouchStation());
    select(RemoteDevice::ARRAY_ID, {device});
    EXPECT_TRUE(shown(page->remoteDevicePage()));
    EXPECT_FALSE(shown(page->stationPage()));
    // The device stays selected: SelectExclusive replaces the selection within one array, so both
    // lower pages now show.
    select(Station::ARRAY_ID, {station});
    EXPECT_TRUE(shown(page->remoteDevicePage()));
    EXPECT_TRUE(shown(page->stationPage()));
    // An empty list clears one array, so it takes two calls to hide both pages.
    select(RemoteDevice::ARRAY_ID, {});
    select(Station::ARRAY_ID, {});
    EXPECT_FALSE(shown(page->remoteDevicePage()));
    EXPECT_FALSE(shown(page->stationPage()));

    StationPropertyModel* stations = models().stationPropertyModel();
    RemoteDevicePropertyModel* devices = models().remoteDevicePropertyModel();
    ASSERT_NE(devices->action(RemoteDevicePropertyModel::BeaconAction), nullptr) << "the engine's beacon toggle";
    // Lists compare in order: the two station actions come before the three device actions, and
    // the delete action stands alone at the trailing end.
    EXPECT_EQ(page->leadingActions(), (QList<QAction*>{stations->action(0), stations->action(1), devices->action(1),
                                                        devices->action(2), devices->action(3)}));
    EXPECT_EQ(page->trailingActions(), QList<QAction*>{devices->action(RemoteDevicePropertyModel::DeleteAction)});
}

TEST_F(DevicePropertyWidgetTest, TheNameShowsAGeneratedNameAsPlaceholder)
{
    const Archive::ObjectId one = add(new RemoteDevice(RDKey('r', 1)));
    auto* named = new RemoteDevice(RDKey('r', 2));
    named->setName(QStringLiteral("Rack"));
    const Archive::ObjectId two = add(named);
    QLineEdit* name = page->namePage()->nameEditor();
    select(RemoteDevice::ARRAY_ID, {one});
    // The generated name must not appear as text, or finishing the edit would send it as a typed
    // name.
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Remote DMX 1"));

    // Enter without typing sends the empty name; over one device there is nothing to clear.
    emit name->editingFinished();
    EXPECT_EQ(stack().count(), 0);

    select(RemoteDevice::ARRAY_ID, {two});
    EXPECT_EQ(name->text(), QStringLiteral("Rack"));
    EXPECT_TRUE(name->placeholderText().isEmpty());
    // setText does not emit editingFinished, so the test emits it by hand, as Enter or a loss of
    // focus would.
    name->setText(QStringLiteral("Stage rack"));
    emit name->editingFinished();
    EXPECT_EQ(Archive::get<RemoteDevice>(two)->name(), QStringLiteral("Stage rack"));

    select(RemoteDevice::ARRAY_ID, {one, two});
    // The names now are a generated one and "Stage rack". The count stays at 1, which is the
    // earlier rename.
    name->setText(QString());
    emit name->editingFinished();
    EXPECT_EQ(stack().count(), 1) << "an empty name over names that differ is refused";
    EXPECT_TRUE(name->text().isEmpty()) << "and stays as typed";

    // Optional: the picture is grabbed and checked in each run, but written to disk only when this
    // variable names a folder.
    const QString folder = qEnvironmentVariable("FERRIX_REVIEW_DIR");
    select(RemoteDevice::ARRAY_ID, {one});
    // Lets pending events, such as layout and repaint requests after the new selection, run before
    // the grab.
    QApplication::processEvents();
    const QImage picture = page->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("device_property_widget.png"))));
    }
}

} // namespace
} // namespace device_property_widget_test
