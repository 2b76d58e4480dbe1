#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "interface/interface_configuration.h"
#include "interface/interface_control.h"
#include "interface/interface_page.h"
#include "interface/interface_theme.h"
#include "project_settings_test_support.h"
#include "stations/touch_station.h"

namespace interface_damaged_streams_test {

// Every proper prefix of a valid stream is a damaged one. Plain values read past the end
// come back as zeros (the load notices the failed stream afterwards), so a reader may
// finish; what it must never do is crash or raise anything but the stream's error.
TEST(InterfaceDamagedStreams, TruncatedStreamsAreReadSafely)
{
    InterfaceTheme theme;
    theme.name = QStringLiteral("t");
    auto skinSet = std::make_shared<InterfaceSkinSet>(1);
    InterfaceSkin skin(2, QStringLiteral("s"));
    skin.setProperty(std::make_unique<DoubleSkinProperty>(QStringLiteral("d"), QString(), 0.5));
    skinSet->skins.emplace(skin.name, skin);
    theme.skinSets.emplace(1, skinSet);
    theme.propertyValues[1][QStringLiteral("fontSize")] = 3;
    InterfaceSlider slider;
    slider.unit = QStringLiteral("lx");
    InterfacePage page;
    page.controlIds = {1, 2};
    InterfaceConfiguration configuration;
    configuration.setFontId(0, 3);
    TouchStation station;
    station.pageSets = {PageSet()};
    station.setWelcomeImageName(0, QStringLiteral("n"));
    station.visibleTagSets.resize(3);

    const Archive::ObjectBase* objects[] = {&theme, &slider, &page, &configuration, &station};
    for (const Archive::ObjectBase* object : objects) {
        SCOPED_TRACE(object->typeNumber());
        const QByteArray bytes = project_settings_test::bodyBytes(*object);
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            std::unique_ptr<Archive::ObjectBase> read(Archive::TypeRegistry::create(object->typeNumber()));
            try {
                lx_objects_test::readBinary(bytes.left(length), currentStreamVersion,
                                            [&](InStream& in) { read->read(in); });
            } catch (const std::runtime_error&) {
            }
        }
    }
}

TEST(InterfaceDamagedStreams, HugeCountsAreRefusedBeforeAnythingIsSized)
{
    // A skin set claiming four billion skins, a theme claiming as many property kinds.
    const QByteArray skinSet = QByteArray::fromHex("00000001" "ffffffff");
    InterfaceSkinSet set;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(skinSet, currentStreamVersion, [&](InStream& in) { set.read(in); });
              }),
              "Error reading from file");
    Gradient gradient;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(QByteArray::fromHex("ffffffff" "7fffffff"), currentStreamVersion,
                                              [&](InStream& in) { gradient.read(in); });
              }),
              "Error reading from file");
}

} // namespace interface_damaged_streams_test
