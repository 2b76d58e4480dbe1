/*
 * Checks the stored form, the copies and the scheduling answers of KVessaScene and
 * KVessaOutputTagSet. Bodies are compared as hex, while whole objects go through a base-class
 * pointer, so that the type number in the stream has to bring back the right class. A cast to the
 * derived type after each trip proves that it did.
 */
#include <memory>

#include <gtest/gtest.h>

#include "integrations/kvessa_output_tag_set.h"
#include "integrations/kvessa_scene.h"
#include "project_settings_test_support.h"

namespace kvessa_scene_test {

// Through the registry, as a project stream holds it.
std::shared_ptr<Archive::ObjectBase> viaRegistry(const std::shared_ptr<Archive::ObjectBase>& written, bool text)
{
    // Starts out null, so an object found here afterwards was created by the read itself, from the
    // type number in the stream. The callers test the result of their cast for null before using
    // it.
    std::shared_ptr<Archive::ObjectBase> read;
    if (text) {
        lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, written); },
                                       [&](InStream& in) { readStreamValue(in, read); });
    } else {
        EXPECT_TRUE(lx_objects_test::readBinary(
            lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, written); }),
            currentStreamVersion, [&](InStream& in) { readStreamValue(in, read); }));
    }
    return read;
}

TEST(KVessaScene, StreamsAsItsTags)
{
    auto scene = std::make_shared<KVessaScene>();
    EXPECT_EQ(project_settings_test::bodyBytes(*scene).toHex(), QByteArray("0018" "00000000"));
    // Tags are packed as bits, lowest bit first, and the count covers the highest tag set. Tags 0
    // and 17 need 0x12, that is 18 bits, in three bytes: 01 for bit 0, 00, and 02 for bit 17,
    // which is bit 1 of the third byte.
    scene->setTagged(0, true);
    scene->setTagged(17, true);
    EXPECT_EQ(project_settings_test::bodyBytes(*scene).toHex(), QByteArray("0018" "00000012" "010002"));

    // Framed by its own number, so a stream makes a KVessaScene again.
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, *scene); }).left(2).toHex(),
              QByteArray("02b2"));
    for (bool text : {false, true}) {
        const auto read = std::dynamic_pointer_cast<KVessaScene>(viaRegistry(scene, text));
        ASSERT_NE(read, nullptr) << text;
        EXPECT_EQ(read->tags, scene->tags);
    }
}

TEST(KVessaScene, CloneIsAKVessaScene)
{
    KVessaScene scene;
    // Gives the source an id of its own, so that the check below shows the clone starting with
    // INVALID_OBJECT and not with a copied 3.
    scene.setObjectId(3);
    scene.toggleTag(4);
    const std::unique_ptr<Archive::ObjectBase> clone(scene.clone());
    auto* copy = dynamic_cast<KVessaScene*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->typeNumber(), 690);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->tags, scene.tags);
}

TEST(KVessaOutputTagSet, NewSetByteForByte)
{
    const KVessaOutputTagSet set;
    // The body starts directly with the UserObjectId frame, without a type number of the set
    // itself. The integration's value comes last, so a change to an earlier field moves it.
    EXPECT_EQ(project_settings_test::bodyBytes(set).toHex(),
              QByteArray("01b9" "00000000" "ffffffff" // UserObjectId 0, no name
                         "01"                         // enabled
                         "00000000"                   // timeout
                         "00007530"                   // fade 30000 hundredths
                         "00"                         // set class
                         "00000000"                   // colour
                         "00"                         // no manual override
                         "00"                         // no scheduled changes
                         "0006" "00000000"            // no tags
                         "00"                         // default tag not schedulable
                         "10"));                      // the integration's value, 16
}

TEST(KVessaOutputTagSet, NeverScheduledAndRoundTrips)
{
    auto set = std::make_shared<KVessaOutputTagSet>();
    EXPECT_EQ(set->type(), TagSet::Type::KVessaOutput);
    // The stored flag and the answer differ: allowsScheduling stays false for this type even with
    // the flag on, yet the flag must still survive the streams below.
    set->allowScheduleEdits = true;
    EXPECT_FALSE(set->allowsScheduling());
    EXPECT_TRUE(set->hasDefaultTag());
    EXPECT_TRUE(set->showsDefaultTag());
    EXPECT_FALSE(set->isDialSet());
    EXPECT_EQ(TagSet::typeName(set->type()), QStringLiteral("kVessa Output"));

    // Differs from the 16 of a new set, so a read that skipped the field would show up.
    set->value = 3;
    set->tags = {40, 41};
    set->userObjectId = UserObjectId(2, QStringLiteral("Outputs"));
    for (bool text : {false, true}) {
        const auto read = std::dynamic_pointer_cast<KVessaOutputTagSet>(viaRegistry(set, text));
        ASSERT_NE(read, nullptr) << text;
        EXPECT_EQ(read->value, 3);
        EXPECT_EQ(read->tags, set->tags);
        EXPECT_EQ(read->userObjectId, set->userObjectId);
        EXPECT_TRUE(read->allowScheduleEdits);
        // The default tag is not set anywhere here; it comes out as 40, the first entry of tags.
        EXPECT_EQ(read->defaultTag(), 40u);
    }

    const std::unique_ptr<Archive::ObjectBase> clone(set->clone());
    auto& copy = dynamic_cast<KVessaOutputTagSet&>(*clone);
    EXPECT_EQ(copy.value, 3);
    EXPECT_EQ(copy.tags, set->tags);
}

} // namespace kvessa_scene_test
