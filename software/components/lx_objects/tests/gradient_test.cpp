/*
 * Tests a gradient as a handle on a shared record that holds a name and an ordered set of colour
 * stops. Copies share the record until one of them is changed, and default gradients share a
 * single empty record. Gradients are streamed in the project's own form and through Qt's data
 * stream, which also carries them inside a QVariant. A read replaces name and stops together, must
 * not reach other handles of the old record, and on damaged Qt data leaves the target as it was.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QVariant>

#include "output/gradient.h"
#include "stream_version_test_support.h"

namespace gradient_test {

using stream_version_test::StreamBytes;

// The set sorts the stops and drops equal ones, so the order in the braces does not matter.
std::set<GradientStop> stopsOf(std::initializer_list<GradientStop> stops)
{
    return std::set<GradientStop>(stops);
}

// Level 128 and the complete mask are what a read fills in, so these colours compare equal to ones
// that come from a stream.
constexpr RGBData red(255, 0, 0, 255, 128, RGBData::COMPLETE);
constexpr RGBData blue(0, 0, 255, 255, 128, RGBData::COMPLETE);

// Takes the gradient by value: the copy starts on the caller's record, so the read has to detach
// from it and the caller's handle must stay unchanged.
Gradient readGradient(const QByteArray& bytes, Gradient gradient = Gradient())
{
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { gradient.read(in); }));
    return gradient;
}

TEST(Gradient, DefaultsShareOneEmptyRecord)
{
    const Gradient a;
    const Gradient b;
    EXPECT_TRUE(a.sharesRecordWith(b));
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.name().isNull());
    EXPECT_TRUE(a.stops().empty());

    // A null name and no stops leave a default gradient on the shared record.
    const Gradient read = readGradient(StreamBytes().string(QString()).u32(0));
    EXPECT_TRUE(read.sharesRecordWith(a));
}

TEST(Gradient, ChangesDetachFromSharedRecords)
{
    Gradient first;
    first.setName(QStringLiteral("Dusk"));
    Gradient second = first;
    Gradient third = second;
    EXPECT_TRUE(second.sharesRecordWith(first));
    // Only second moves to a record of its own. third was copied from second but holds the record
    // itself, so it stays with first.
    second.setName(QStringLiteral("Dawn"));
    EXPECT_FALSE(second.sharesRecordWith(first));
    EXPECT_TRUE(third.sharesRecordWith(first));
    EXPECT_EQ(first.name(), QStringLiteral("Dusk"));
    EXPECT_EQ(third.name(), QStringLiteral("Dusk"));
    EXPECT_TRUE(Gradient().name().isNull()) << "the empty record stays empty";

    // A null and an empty name are equal; names are compared case by case.
    Gradient empty;
    empty.setName(QStringLiteral(""));
    EXPECT_EQ(empty, Gradient());
    Gradient upper;
    upper.setName(QStringLiteral("DUSK"));
    EXPECT_FALSE(upper == first);
}

TEST(Gradient, StreamFormPacksColoursAsArgb)
{
    Gradient g;
    g.setName(QStringLiteral("A"));
    g.setStops(stopsOf({{0.25, RGBData(255, 0, 0, 128, 200, 3)}}));
    // The colour is packed as alpha, red, green, blue from the top byte down: alpha 128 is 80 and
    // red 255 is FF, giving 80FF0000. Level 200 and mask 3 have no place in it.
    const QByteArray expected = StreamBytes().string(QStringLiteral("A")).u32(1).f64(0.25).u32(0x80FF0000);
    const auto form = stream_version_test::bodyForm<Gradient>();
    stream_version_test::expectCurrentBytes(form, g, expected);

    // Level and mask are not stored: a stop reads back with level 128 and a complete mask.
    const Gradient read = readGradient(expected);
    ASSERT_EQ(read.stops().size(), 1u);
    EXPECT_EQ(read.stops().begin()->colour, RGBData(255, 0, 0, 128, 128, RGBData::COMPLETE));
    EXPECT_EQ(read.stops().begin()->position, 0.25);

    Gradient sample;
    sample.setName(QStringLiteral("Sunrise"));
    // These stops already have level 128 and the complete mask. Other values would be lost in the
    // stream and the round trip would not match.
    sample.setStops(stopsOf({{0.0, red}, {0.3, blue}, {1.0, RGBData(1, 2, 3, 4, 128, RGBData::COMPLETE)}}));
    stream_version_test::expectRoundTrip(form, sample);
}

TEST(Gradient, StopsAreASetOrderedByPositionThenColour)
{
    const Gradient g = readGradient(StreamBytes()
                                        .string(QStringLiteral("x")).u32(4)
                                        .f64(0.5).u32(0xff200000)
                                        .f64(0.5).u32(0xff100000)
                                        .f64(0.5).u32(0xff200000)
                                        .f64(0.1).u32(0xff000000));
    // Four stops are read, but the repeated one at 0.5 with red 0x20 counts once. 0.1 comes first
    // although it is stored last, and at 0.5 the lower red goes first.
    ASSERT_EQ(g.stops().size(), 3u);
    auto stop = g.stops().begin();
    EXPECT_EQ(stop->position, 0.1);
    ++stop;
    EXPECT_EQ(stop->colour.red, 0x10);
    ++stop;
    EXPECT_EQ(stop->colour.red, 0x20);
}

// A read replaces the whole gradient: no stop or name of what the handle held before
// survives, whichever of the two the stream leaves empty.
TEST(Gradient, ReadingLeavesNothingStale)
{
    Gradient used;
    used.setName(QStringLiteral("Mine"));
    used.setStops(stopsOf({{0.5, red}}));
    // A second handle on the same record, which must still be joined to used after all the reads
    // below.
    const Gradient sharer = used;

    const Gradient noStops = readGradient(StreamBytes().string(QStringLiteral("Theirs")).u32(0), used);
    EXPECT_EQ(noStops.name(), QStringLiteral("Theirs"));
    EXPECT_TRUE(noStops.stops().empty());

    // ff0000ff is alpha 255 and blue 255, the constant blue from above.
    const Gradient nullName = readGradient(StreamBytes().string(QString()).u32(1).f64(0.1).u32(0xff0000ff), used);
    EXPECT_TRUE(nullName.name().isNull());
    EXPECT_EQ(nullName.stops(), stopsOf({{0.1, blue}}));

    const Gradient empty = readGradient(StreamBytes().string(QString()).u32(0), used);
    EXPECT_TRUE(empty.sharesRecordWith(Gradient())) << "back on the shared empty record";
    EXPECT_TRUE(empty.name().isNull());
    EXPECT_TRUE(empty.stops().empty());

    // Reading into a handle changes no other handle of its record.
    EXPECT_EQ(used.name(), QStringLiteral("Mine"));
    EXPECT_EQ(used.stops(), stopsOf({{0.5, red}}));
    EXPECT_TRUE(sharer.sharesRecordWith(used));

    // The same on a Qt data stream.
    for (const QString& name : {QString(), QStringLiteral("Theirs")}) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << name << qint32(0);
        }
        Gradient target = used;
        QDataStream in(bytes);
        in >> target;
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_EQ(target.name(), name);
        EXPECT_TRUE(target.stops().empty());
        // Only a null name together with no stops leads back to the shared empty record. With a
        // name the target needs a record of its own.
        EXPECT_EQ(target.sharesRecordWith(Gradient()), name.isNull());
    }

    // The count claims 4294967295 stops, but the stream ends inside the first one, after its
    // position. The read must then fail with the stream error and not return a partial gradient.
    EXPECT_EQ(lx_objects_test::runtimeErrorText(
                  [] { readGradient(StreamBytes().string(QString()).u32(0xffffffff).f64(0.1)); }),
              StreamError::ReadingFromFile);
}

TEST(Gradient, StopPositionsMatchWithinRelativeTolerance)
{
    struct Row
    {
        double a, b;
        bool equal;
    };
    // The allowed difference grows with the position: 1e-13 at 0.5 is 2e-13 of it and passes,
    // 1e-11 is 2e-11 of it and fails, and 1e-12 at -2 is 5e-13 of it and passes. At 0 there is no
    // room at all, so even 1e-300 differs.
    const Row rows[] = {
        {0.5, 0.5 + 1e-13, true},
        {0.5, 0.5 + 1e-11, false},
        {0.0, 1e-300, false},
        {0.0, 0.0, true},
        {-2.0, -2.0 - 1e-12, true},
    };
    for (const Row& row : rows) {
        Gradient a;
        a.setStops(stopsOf({{row.a, red}}));
        Gradient b;
        b.setStops(stopsOf({{row.b, red}}));
        EXPECT_EQ(a == b, row.equal) << row.a << " and " << row.b;
    }
    Gradient a;
    a.setStops(stopsOf({{0.0, red}, {1.0, blue}}));
    Gradient b;
    // The positions agree and only the first colour differs, which is enough to make the gradients
    // unequal.
    b.setStops(stopsOf({{0.0, blue}, {1.0, blue}}));
    EXPECT_FALSE(a == b);
}

TEST(Gradient, TravelsInQVariantsAndDataStreams)
{
    Gradient g;
    g.setName(QStringLiteral("Theme"));
    g.setStops(stopsOf({{0.0, RGBData(0, 0, 0, 0, 128, RGBData::COMPLETE)},
                        {0.3, RGBData(0x3f, 0x3f, 0x3f, 0, 128, RGBData::COMPLETE)}}));
    const QVariant variant = QVariant::fromValue(g);
    // Qt writes a custom type in a QVariant under this name and looks it up again on reading, so
    // changing the name would make stored variants unreadable.
    EXPECT_EQ(QByteArray(variant.metaType().name()), QByteArray("Gradient"));
    EXPECT_EQ(variant, QVariant::fromValue(g));
    EXPECT_EQ(variant.value<Gradient>(), g);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << variant;
    }
    QVariant back;
    {
        QDataStream in(bytes);
        in >> back;
        EXPECT_EQ(in.status(), QDataStream::Ok);
    }
    EXPECT_EQ(back.value<Gradient>(), g);

    // A stop list cut short changes nothing.
    QByteArray cut;
    {
        QDataStream out(&cut, QIODevice::WriteOnly);
        // Three stops are announced but one follows: position 0.5 and a 32-bit colour with all
        // bits set. That complete stop must not reach target either, so stops may be put in place
        // only once the whole list has been read.
        out << QStringLiteral("x") << qint32(3) << 0.5 << qint32(-1);
    }
    Gradient target = g;
    QDataStream in(cut);
    in >> target;
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_EQ(target.stops(), g.stops());

    // A negative count is damaged data, not an empty list.
    QByteArray negative;
    {
        QDataStream out(&negative, QIODevice::WriteOnly);
        out << QStringLiteral("x") << qint32(-1);
    }
    QDataStream damaged(negative);
    damaged >> target;
    EXPECT_EQ(damaged.status(), QDataStream::ReadCorruptData);
    // target was used for the cut read as well, and equality includes the name, so this shows that
    // neither failed read left its "x" behind.
    EXPECT_EQ(target, g);
}

} // namespace gradient_test
