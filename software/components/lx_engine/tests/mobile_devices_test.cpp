/*
 * Checks the built-in device list twice: read directly from the library, and read through the item
 * model that the library creates. Each test starts from its own create() call, and the second also
 * follows the library's lifetime after the test gives up its own reference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "simulation/mobile_devices.h"

namespace mobile_devices_test {

TEST(MobileDevices, LibraryHoldsTheBuiltInList)
{
    const auto library = Mobile::DeviceLibrary::create();
    ASSERT_EQ(library->count(), 14);
    EXPECT_EQ(library->device(0).name, QStringLiteral("iPhone 15"));
    EXPECT_EQ(library->device(3).screen, (Mobile::ScreenProperties{6.7, QSize(1440, 3120), 2.8125}));
    EXPECT_EQ(library->device(9).name, QStringLiteral("Asus Zenfone 10"));
    EXPECT_EQ(library->device(9).manufacturer, Mobile::OtherManufacturer);
    EXPECT_EQ(library->device(13).name, QStringLiteral("Large Tablet"));
    EXPECT_TRUE(library->device(14).name.isEmpty()) << "past the end gives the empty entry";
    EXPECT_TRUE(library->device(-1).name.isEmpty());
    // fromName finds only a type registered under exactly this string, so the comparison fails if
    // the qualified name was not registered by now.
    EXPECT_EQ(QMetaType::fromName("Mobile::ScreenProperties"), QMetaType::fromType<Mobile::ScreenProperties>());
}

TEST(MobileDevices, ModelRolesAndSharedOwnership)
{
    auto library = Mobile::DeviceLibrary::create();
    std::unique_ptr<Mobile::DeviceModel> model(library->createModel());
    // A weak_ptr observes without owning, so expired() shows whether the model holds a strong
    // reference.
    std::weak_ptr<Mobile::DeviceLibrary> watch = library;
    library.reset();
    ASSERT_FALSE(watch.expired()) << "the model keeps the library alive";

    ASSERT_EQ(model->rowCount(), 14);
    const QModelIndex row = model->index(6, 0);
    EXPECT_EQ(model->data(row).toString(), QStringLiteral("Huawei Mate 20 Pro"));
    // 256 is Qt::UserRole, the first role free for custom data; it gives the same name as the
    // default display role.
    EXPECT_EQ(model->data(row, 256).toString(), QStringLiteral("Huawei Mate 20 Pro"));
    EXPECT_EQ(model->data(row, 257).value<Mobile::ScreenProperties>(),
              (Mobile::ScreenProperties{6.39, QSize(1440, 3120), 4.0}));
    EXPECT_EQ(model->data(row, 258).value<Mobile::Manufacturer>(), Mobile::HuaweiManufacturer);
    // The model held the last strong reference; a reference cycle would keep the library alive
    // here.
    model.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace mobile_devices_test
