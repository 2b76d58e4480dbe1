/*
 * Pins the exact bytes that a DALI scene and the scene directory write, and checks that reading
 * them back restores the same state. Expected bytes are built field by field with StreamBytes or
 * given as hex text, and copies travel through both the binary and the text stream. bytesOf calls
 * write directly, so the object's own type number does not lead these bytes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dali/dali_scene.h"
#include "devices_test_support.h"

namespace dali_scene_test {

using devices_test::StreamBytes;

TEST(DaliScene, BytesAndLevels)
{
    DaliScene scene;
    EXPECT_EQ(scene.level(3), 255) << "a fixture missing from the scene takes no part in it";
    scene.name = QStringLiteral("Evening");
    // The higher id goes in first, yet fixture 3 is expected first in the stream: insertion order
    // must not show.
    scene.levels[0x0102] = 0;
    scene.levels[3] = 254;

    StreamBytes expected;
    expected.string(QStringLiteral("Evening"));
    expected.tag(8).u32(2).u32(3).u8(254).u32(0x0102).u8(0); // ascending by fixture id
    EXPECT_EQ(devices_test::bytesOf(scene).toHex(), expected.bytes().toHex());
    EXPECT_EQ(scene.level(3), 254);
    // A stored 0 is a real level and must stay distinct from the 255 that a missing fixture
    // yields.
    EXPECT_EQ(scene.level(0x0102), 0);
    EXPECT_EQ(scene.level(4), 255);

    const QByteArray bytes = devices_test::bytesOf(scene);
    for (uint16_t version : {uint16_t(1), currentStreamVersion}) // no version gates
        EXPECT_EQ(devices_test::bytesOf(devices_test::readAs<DaliScene>(bytes, version)), bytes) << version;
    EXPECT_EQ(devices_test::bytesOf(devices_test::textCopy(scene)), bytes);
}

TEST(DaliScene, EmptySceneAndReaderClearsLevels)
{
    const DaliScene empty;
    const QByteArray bytes = devices_test::bytesOf(empty);
    // The name was never set, so it is a null string: length ffffffff and no characters. Map tag 8
    // and a count of 0 follow.
    EXPECT_EQ(bytes.toHex(), QByteArray("ffffffff" "0008" "00000000"));

    DaliScene scene;
    scene.levels[1] = 10;
    // The stream lists no levels, so entry 1 survives only if the reader fails to empty the map
    // first.
    devices_test::readInto(scene, bytes);
    EXPECT_TRUE(scene.levels.empty());
    EXPECT_TRUE(devices_test::textCopy(empty).levels.empty());

    const std::unique_ptr<Archive::ObjectBase> clone(scene.clone());
    ASSERT_NE(dynamic_cast<DaliScene*>(clone.get()), nullptr);
    EXPECT_EQ(clone->typeNumber(), 133);
}

TEST(DaliSceneDirectory, RegisteredAsAProjectSingleton)
{
    EXPECT_EQ(Archive::TypeRegistry::typeName(201), QStringLiteral("DaliSceneDirectory"));
    const std::unique_ptr<Archive::ObjectBase> created(Archive::TypeRegistry::create(201));
    auto* directory = dynamic_cast<DaliSceneDirectory*>(created.get());
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(DaliSceneDirectory::NUMBERED_ARRAY, DaliScene::ARRAY_ID);
    EXPECT_EQ(DALI_SCENE_DIRECTORY_OBJECT_ID, 8u);

    // The number 15 travels as a double in both maps (402e000000000000 is 15.0), while object id 4
    // takes 32 bits. The two maps therefore mirror each other's key and value widths.
    directory->numberMap[15] = 4;
    directory->objectMap[4] = 15;
    // The object blocks 52 and 53, then the number map and the object map.
    EXPECT_EQ(devices_test::bytesOf(*directory).toHex(),
              QByteArray("0034" "0035" "0008" "00000001" "402e000000000000" "00000004"
                         "0008" "00000001" "00000004" "402e000000000000"));
}

} // namespace dali_scene_test
