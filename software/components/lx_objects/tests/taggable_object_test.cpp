/*
 * Checks how TaggableObject keeps its tags as a bit vector, streams them and copies them. The
 * toggling test runs a list of steps on one object, so every step starts from the state the
 * previous one left. The streaming tests compare exact bytes, then read them into an object that
 * already holds other tags. The last test changes a clone and looks at the original.
 */
#include <memory>

#include <gtest/gtest.h>

#include "project_settings_test_support.h"
#include "stream/stream_errors.h"
#include "tags/taggable_object.h"

namespace taggable_object_test {

// Gives the set positions in ascending order. With no bit set, find_first returns npos at once and
// the result is empty.
std::vector<size_t> setBits(const bitvector& bits)
{
    std::vector<size_t> result;
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        result.push_back(i);
    return result;
}

TEST(TaggableObject, SettingAndTogglingTags)
{
    constexpr Archive::ObjectId none = Archive::INVALID_OBJECT;
    struct Step
    {
        const char* what;
        std::function<void(TaggableObject&)> apply;
        size_t size;
        std::vector<size_t> bits;
    };
    // The order matters: tag 9 must be set by one toggle before the next can clear it, and the
    // length of 10 it leaves behind is expected in all later rows.
    const Step steps[] = {
        {"set grows the vector to reach the tag", [](TaggableObject& o) { o.setTagged(5, true); }, 6, {5}},
        {"clearing beyond the end leaves the vector alone", [](TaggableObject& o) { o.setTagged(70, false); }, 6, {5}},
        {"-1 never sets", [](TaggableObject& o) { o.setTagged(none, true); }, 6, {5}},
        {"-1 is not toggled", [](TaggableObject& o) { o.toggleTag(none); }, 6, {5}},
        {"toggle grows and sets", [](TaggableObject& o) { o.toggleTag(9); }, 10, {5, 9}},
        {"toggle clears a set tag, keeping the length", [](TaggableObject& o) { o.toggleTag(9); }, 10, {5}},
        {"setting a set tag again keeps it", [](TaggableObject& o) { o.setTagged(5, true); }, 10, {5}},
        {"clear", [](TaggableObject& o) { o.setTagged(5, false); }, 10, {}},
        {"toggle tag 0", [](TaggableObject& o) { o.toggleTag(0); }, 10, {0}},
    };
    TaggableObject object;
    for (const Step& step : steps) {
        step.apply(object);
        EXPECT_EQ(object.tags.size(), step.size) << step.what;
        EXPECT_EQ(setBits(object.tags), step.bits) << step.what;
    }
}

TEST(TaggableObject, StreamsAsOneBitVector)
{
    TaggableObject object;
    // With no tags the body ends after a 32-bit bit count of zero.
    EXPECT_EQ(project_settings_test::bodyBytes(object).toHex(), QByteArray("0018" "00000000"));

    object.setTagged(3, true);
    object.setTagged(9, true);
    // Ten bits in two bytes, bit i in byte i / 8 at position i % 8.
    const QByteArray bytes = project_settings_test::bodyBytes(object);
    // The count 0x0a is ten bits, as tag 9 is the highest. Tag 3 gives 0x08 in the first byte, and
    // tag 9 gives bit 1, 0x02, in the second.
    EXPECT_EQ(bytes.toHex(), QByteArray("0018" "0000000a" "0802"));

    TaggableObject read;
    // Starts with 41 bits, so the read has to replace the length as well as the bits.
    read.setTagged(40, true);
    lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { read.read(in); });
    EXPECT_EQ(read.tags, object.tags);

    QString file;
    EXPECT_EQ(project_settings_test::textCopy(object, &file).tags, object.tags);
    EXPECT_TRUE(file.contains(QLatin1String("TaggableObject"))) << file.toStdString();
}

TEST(TaggableObject, DamagedBitCountIsAReadError)
{
    EXPECT_EQ(lx_objects_test::runtimeErrorText([] {
                  TaggableObject object;
                  // The count claims 0xffffffff bits but a single byte follows.
                  lx_objects_test::readBinary(QByteArray::fromHex("0018" "ffffffff" "01"), currentStreamVersion,
                                              [&](InStream& in) { object.read(in); });
              }),
              StreamError::ReadingFromFile);
}

TEST(TaggableObject, CopyOwnsItsTags)
{
    TaggableObject object;
    object.setObjectId(4);
    object.setTagged(2, true);
    const std::unique_ptr<Archive::ObjectBase> clone(object.clone());
    auto& copy = dynamic_cast<TaggableObject&>(*clone);
    // The id 4 set above is not carried over to the clone.
    EXPECT_EQ(copy.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy.tags, object.tags);
    copy.toggleTag(2);
    EXPECT_TRUE(object.tags.test(2));
}

} // namespace taggable_object_test
