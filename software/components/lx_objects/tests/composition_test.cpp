/*
 * Checks how compositions and adjustments hand out instance ids and how their stream layouts read
 * across versions. Instances are added through the composition, which passes back one byte holding
 * the target key in the high four bits and the instance key in the low four. The stream tests
 * write an object, compare its bytes with a layout spelled out by hand, and then read older
 * layouts to see the converted values. Reading an adjustment also depends on context values set on
 * the stream beforehand, so those tests fill them in before calling read.
 */
#include <gtest/gtest.h>

#include "archive/legacy_streamed_data.h"
#include "output/composition.h"
#include "stream_version_test_support.h"

namespace composition_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// Two objects count as equal when they write the same bytes. A member that write leaves out goes
// unnoticed by such a comparison, which is why the tests below also spell out expected bytes or
// check members directly.
template <class T>
stream_version_test::StreamForm<T> bytesEqualForm()
{
    stream_version_test::StreamForm<T> form = stream_version_test::bodyForm<T>();
    form.equal = [](const T& a, const T& b) {
        return lx_objects_test::binaryBytes([&](OutStream& out) { a.write(out); })
               == lx_objects_test::binaryBytes([&](OutStream& out) { b.write(out); });
    };
    return form;
}

TEST(Composition, InstancesTakeTheSmallestFreeKeys)
{
    // With keys 0, 1 and 3 taken, the gap at 2 is filled first. Four more calls then take 4 to 7,
    // which makes eight instances, and the next call is refused with NO_INSTANCE.
    ContentTarget target;
    for (uint8_t key : {0, 1, 3})
        target.instances[key] = ContentTargetInstance();
    EXPECT_EQ(target.addInstance(), 2u);
    for (int i = 0; i < 4; ++i)
        target.addInstance();
    EXPECT_EQ(target.instances.size(), 8u);
    EXPECT_EQ(target.addInstance(), ContentTarget::NO_INSTANCE);
    target.clearInstances();
    EXPECT_TRUE(target.instances.empty());

    Composition composition;
    EXPECT_EQ(composition.firstInstance(), Composition::NO_INSTANCE);
    // Target 2 does not exist yet, so the call creates it with the given size. The id is 2 in the
    // high four bits and instance 0 in the low four: 0x20, then 0x21 for the second instance.
    EXPECT_EQ(composition.addInstance(2, QSize(10, 3), QPointF(1, 2)), 0x20);
    ASSERT_TRUE(composition.hasEntry(2));
    EXPECT_EQ(composition.findEntry(2)->size, QSize(10, 3));
    EXPECT_EQ(composition.findEntry(2)->instances.at(0).position, QPointF(1, 2));
    EXPECT_EQ(composition.addInstance(2, QSize(99, 99), QPointF()), 0x21);
    EXPECT_EQ(composition.findEntry(2)->size, QSize(10, 3));  // an existing target keeps its size
    EXPECT_EQ(composition.findEntry(5), nullptr);
    // Two instances exist already; six more fill the target's eight places, so the ninth request
    // fails.
    for (int i = 0; i < 6; ++i)
        composition.addInstance(2, QSize(), QPointF());
    EXPECT_EQ(composition.addInstance(2, QSize(), QPointF()), Composition::NO_INSTANCE);
}

TEST(Composition, WalkingInstancesInKeyOrder)
{
    Composition composition;
    composition.addInstance(1, QSize(4, 4), QPointF());
    composition.addInstance(1, QSize(4, 4), QPointF());
    composition.contentTargets[2] = ContentTarget();  // no instances: skipped
    composition.addInstance(3, QSize(4, 4), QPointF());
    std::vector<uint8_t> walked;
    for (uint8_t id = composition.firstInstance(); id != Composition::NO_INSTANCE; id = composition.nextInstance(id))
        walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<uint8_t>{0x10, 0x11, 0x30}));
    // Target 5 was not added and no key follows it, so the walk ends here too.
    EXPECT_EQ(composition.nextInstance(0x50), Composition::NO_INSTANCE);
}

TEST(Composition, StreamForms)
{
    Composition composition;
    composition.userId = UserObjectId(3, QStringLiteral("Wall"));
    composition.controllerId = 12;
    composition.addInstance(1, QSize(3, 2), QPointF(0.5, 0.5));
    stream_version_test::expectRoundTrip(bytesEqualForm<Composition>(), composition);

    const Composition empty;
    // An untouched composition writes its user id under tag 441 as number 0 and an empty name,
    // then a controller id with all bits set, then an empty map under tag 8.
    stream_version_test::expectCurrentBytes(bytesEqualForm<Composition>(), empty,
                                            StreamBytes().tag(441).u32(0).string(QString()).u32(0xFFFFFFFF).tag(8).u32(0));
    // Up to version 62 at least, the name comes before the number and has no tag around it, the
    // reverse of the current order.
    const VersionRow<Composition> rows[] = {
        {"name then number, no targets up to 61", 61, StreamBytes().string(QStringLiteral("Old")).u32(4).u32(7),
         [](const Composition& c) {
             EXPECT_EQ(c.userId, UserObjectId(4, QStringLiteral("Old")));
             EXPECT_EQ(c.controllerId, 7);
             EXPECT_TRUE(c.contentTargets.empty());
         }},
        {"targets from 62", 62, StreamBytes().string(QString()).u32(4).u32(7).tag(8).u32(0),
         [](const Composition& c) { EXPECT_TRUE(c.contentTargets.empty()); }},
    };
    stream_version_test::expectVersionRows(bytesEqualForm<Composition>(), rows);
}

// The mask image is made from the adjustment's own size, so size has to be set before it. The
// three factors that are not set keep their default of 1, which the expected bytes below rely on.
Adjustment sampleAdjustment()
{
    Adjustment adjustment;
    adjustment.userId = UserObjectId(2, QStringLiteral("Left"));
    adjustment.controllerId = 5;
    adjustment.offset = QPointF(1, 2);
    adjustment.size = QSize(10, 3);
    adjustment.rotation = 90;
    adjustment.position = QPointF(4, 5);
    adjustment.mask.kind = OutputMask::Generated;
    adjustment.mask.image = OutputMask::makeImage(adjustment.size);
    adjustment.firstFactor = 0.5f;
    adjustment.flag = true;
    return adjustment;
}

TEST(Adjustment, StreamFormsAndTheMaskImage)
{
    const Adjustment adjustment = sampleAdjustment();
    stream_version_test::expectRoundTrip(bytesEqualForm<Adjustment>(), adjustment);
    // Rows of 10 pixels are padded to 12 bytes: 36 bytes of image.
    const QByteArray bytes = stream_version_test::currentBytes(bytesEqualForm<Adjustment>(), adjustment);
    // A generated mask is a two-byte tag, then kind, switch and two parameters of one byte each,
    // then the image.
    const QByteArray maskBytes = lx_objects_test::binaryBytes([&](OutStream& out) { OutputMask::writeFramed(out, adjustment.mask); });
    EXPECT_EQ(maskBytes.size(), 2 + 1 + 1 + 1 + 1 + 36);
    EXPECT_TRUE(bytes.contains(maskBytes));
    stream_version_test::expectCurrentBytes(bytesEqualForm<Adjustment>(), adjustment,
                                            StreamBytes()
                                                .tag(441).u32(2).string(QStringLiteral("Left"))
                                                .u32(5)
                                                .f64(1).f64(2)
                                                .u32(10).u32(3)
                                                .u32(90)
                                                .f64(4).f64(5)
                                                .append(maskBytes)
                                                .f64(0.5).f64(1).f64(1).f64(1)  // floats travel as doubles
                                                .boolean(true));

    // Two 32-bit mask words stand where the framed mask is now, and the layout ends after the four
    // factors, so the flag stays false. The stored position is the centre: for 10 x 4 pixels at
    // (5, 2), the corner is 5 + 0.5 - 5 and 2 + 0.5 - 2, which is (0.5, 0.5).
    const QByteArray old = StreamBytes().u32(2).string(QStringLiteral("Old")).u32(5)
                               .f64(1).f64(2).u32(10).u32(4).u32(0).f64(5).f64(2)
                               .u32(0).u32(0)
                               .f64(1).f64(1).f64(1).f64(1);
    const VersionRow<Adjustment> rows[] = {
        {"number then name, centre position, old mask words before 174", 173, old,
         [](const Adjustment& a) {
             EXPECT_EQ(a.userId, UserObjectId(2, QStringLiteral("Old")));
             EXPECT_EQ(a.position, QPointF(5 + 0.5 - 5, 2 + 0.5 - 2));
             EXPECT_EQ(a.mask.kind, OutputMask::None);
             EXPECT_FALSE(a.flag);
         }},
    };
    stream_version_test::expectVersionRows(bytesEqualForm<Adjustment>(), rows);
}

TEST(Adjustment, OldMaskWordsMarkTheAdjustmentForTheUpgradeAndKeepTheLoadContext)
{
    const auto legacy = std::make_shared<LegacyStreamedData>();
    // Context value 0 carries the id of the object being loaded, and the collector sits in its own
    // slot. Both must be set before read, which has no other source for them here.
    const auto readOld = [&](uint32_t word, Archive::ObjectId objectId) {
        const QByteArray old = StreamBytes().u32(2).string(QString()).u32(5)
                                   .f64(0).f64(0).u32(4).u32(4).u32(0).f64(0).f64(0)
                                   .u32(word).u32(0)
                                   .f64(0).f64(0).f64(0).f64(0);
        Adjustment adjustment;
        EXPECT_TRUE(lx_objects_test::readBinary(old, 173, [&](InStream& in) {
            in.setContextValue(0, QVariant(uint(objectId)));
            in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(legacy));
            adjustment.read(in);
        }));
    };
    readOld(0, 3);
    readOld(1, 4);
    // Object 3 had a first mask word of 0 and is not listed; object 4 had 1 and is.
    EXPECT_EQ(legacy->section<AdjustmentLegacySection>().adjustmentsToUpgrade, (std::set<Archive::ObjectId>{4}));

    // From 174 the mask borrows context value 2 for its size and gives the load's data back.
    const QByteArray bytes = stream_version_test::currentBytes(bytesEqualForm<Adjustment>(), sampleAdjustment());
    Adjustment adjustment;
    QVariant after;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) {
        in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(legacy));
        adjustment.read(in);
        after = in.contextValue(LegacyStreamedData::ContextValueIndex);
    }));
    // The same collector object must come back, not merely an equal one, since later objects of a
    // load add to it.
    EXPECT_EQ(LegacyStreamedData::fromVariant(after), legacy);
    // The stream holds no size for the mask, so 36 bytes show that the adjustment's 10 x 3 size
    // reached it.
    EXPECT_EQ(adjustment.mask.image.planeSize(0), 36u);
}

} // namespace composition_test
