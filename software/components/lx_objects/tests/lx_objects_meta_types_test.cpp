#include <gtest/gtest.h>

#include <QMetaType>
#include <QVariant>

#include "lx_objects_meta_types.h"
#include "output/gradient.h"

// Queued connections and settings look value types up by their names: every name must
// resolve after registration, and registering twice is harmless.
TEST(LegacyMetaTypes, EveryNameResolvesAfterRegistration)
{
    registerLegacyMetaTypes();
    registerLegacyMetaTypes();
    const char* names[] = {"Archive::ObjectChangeSignal", "Archive::ArrayChangeSignal", "SoftwareVersion",
                           "GeoCoord", "Korvel::Month", "Gradient", "RGBData", "Rdm::UniverseKey",
                           "TagSet::Type", "IoMVariable", "SerialResource", "DigitalInputResource",
                           "DigitalOutputResource", "AnalogInputResource"};
    for (const char* name : names)
        EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
    EXPECT_EQ(QMetaType::fromName("Gradient"), QMetaType::fromType<Gradient>());
}
