/*
 * Writes one value of each listed kind to a file and reads it back, in both the binary and the
 * text form. A table of cases pairs a writer with a reader that also compares, so a single
 * parameterized test can run values of unrelated types. Each test instance picks a form and a row
 * by index, and puts a sentinel on both sides of the value. Types whose own equality is too loose,
 * too strict or absent for this purpose get a comparison function of their own.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTime>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include "core/date_time.h"
#include "stream/object_tag_stream.h"
#include "stream/software_version_stream.h"
#include "stream_test_support.h"

namespace stream_round_trip_test {

using stream_test::Form;

// Written before and after every value, so a value that reads more or less than it
// wrote shows up.
constexpr qint32 kSentinel = 0x5A5A1234;

// Hides the value's type behind two functions, so rows of different types fit in one vector. Both
// functions work on the same expected value.
struct Case
{
    // Becomes part of the test name, so it must be unique and use only letters, digits and
    // underscores.
    std::string name;
    std::function<void(OutStream&)> write;
    std::function<::testing::AssertionResult(InStream&)> readAndCheck;
};

// T is deduced from the argument and selects the stream overload under test, which is why rows
// spell out types: qint8(-5) tests the 8-bit reader, a plain -5 would test the int one. T must be
// copyable and default constructible.
template <typename T, typename Equal = std::equal_to<>>
Case makeCase(std::string name, T value, Equal equal = {})
{
    // Both lambdas hold their own copy of the value, since the rows outlive this call.
    return {std::move(name), [value](OutStream& out) { writeStreamValue(out, value); },
            [value, equal](InStream& in) -> ::testing::AssertionResult {
                T read {};
                readStreamValue(in, read);
                if (equal(read, value))
                    return ::testing::AssertionSuccess();
                // PrintToString falls back to a dump of the bytes for a type it can't print, so no
                // row needs a printer.
                return ::testing::AssertionFailure() << "read back " << ::testing::PrintToString(read)
                                                     << ", wrote " << ::testing::PrintToString(value);
            }};
}

// Compares floating-point values by representation, because == would take -0.0 for 0.0 and would
// reject a NaN that came back correctly. Two NaNs match even if their bits differ.
template <typename Real>
bool sameBits(Real a, Real b)
{
    return std::memcmp(&a, &b, sizeof(Real)) == 0 || (std::isnan(a) && std::isnan(b));
}

// QVariant's == converts between number types, so an int 1 would equal a double 1.0; comparing the
// meta types first rules that out. The null check tells a null int from one that holds 0.
bool sameVariant(const QVariant& a, const QVariant& b)
{
    return a.metaType() == b.metaType() && a.isNull() == b.isNull() && a == b;
}

// QDateTime's == compares only the moment in time: 03:04:05 at offset 19800 equals 21:34:05 UTC on
// the day before. The other checks make sure that the way the time was expressed survives too.
bool sameDateTime(const QDateTime& a, const QDateTime& b)
{
    return a == b && a.timeSpec() == b.timeSpec() && a.offsetFromUtc() == b.offsetFromUtc()
        && a.timeZone() == b.timeZone() && a.isValid() == b.isValid();
}

// Reading creates new objects, so the pointers themselves never match and the contents are
// compared instead. Entries must agree in order and in which of them are null.
bool sameObjects(const std::vector<std::shared_ptr<Archive::ObjectBase>>& a,
                 const std::vector<std::shared_ptr<Archive::ObjectBase>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i] || !b[i]) {
            // At least one side is null here, so the pointers are equal only if both are.
            if (a[i] != b[i])
                return false;
            continue;
        }
        const auto* left = dynamic_cast<const stream_test::TestFunction*>(a[i].get());
        const auto* right = dynamic_cast<const stream_test::TestFunction*>(b[i].get());
        // An object of another class fails both here and above, as the cast gives null. Rows that
        // use this comparison may therefore hold only TestFunction objects or null.
        if (!left || !right || left->name != right->name || left->value != right->value)
            return false;
    }
    return true;
}

// Every field gets a different number, so two fields swapped on the way can't go unnoticed.
DateTime someDateTime()
{
    DateTime value;
    value.second = 5;
    value.minute = 4;
    value.hour = 3;
    value.weekday = 2;
    value.day = 1;
    value.month = 11;
    value.year = 24;
    return value;
}

// Each index must be below size, as set doesn't grow the vector.
bitvector bitsSet(size_t size, std::initializer_list<size_t> bits)
{
    bitvector value(size);
    for (size_t bit : bits)
        value.set(bit);
    return value;
}

// Covers the zero byte, markup characters and bytes that aren't valid UTF-8 in one value. The
// counter is an int because a char can't reach 256.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// The table is built on the first call and then stays fixed, so an index always means the same
// row. That first call comes from the test instantiation, before any SetUp has run, so building a
// row must not depend on types registered there.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = [] {
        const auto floatBits = [](float a, float b) { return sameBits(a, b); };
        const auto doubleBits = [](double a, double b) { return sameBits(a, b); };
        const auto variants = [](const QVariant& a, const QVariant& b) { return sameVariant(a, b); };
        const auto dateTimes = [](const QDateTime& a, const QDateTime& b) { return sameDateTime(a, b); };
        // Compares the first seven bytes of the record as raw memory, which is why it doesn't look
        // at fields by name.
        const auto dateTimeBytes = [](const DateTime& a, const DateTime& b) { return std::memcmp(&a, &b, 7) == 0; };
        const auto objects = [](const auto& a, const auto& b) { return sameObjects(a, b); };

        std::vector<Case> rows;
        rows.push_back(makeCase("int32_min", std::numeric_limits<qint32>::min()));
        rows.push_back(makeCase("int32_max", std::numeric_limits<qint32>::max()));
        rows.push_back(makeCase("int16_negative", qint16(-12345)));
        rows.push_back(makeCase("int8_minus_five", qint8(-5)));
        rows.push_back(makeCase("int8_min", std::numeric_limits<qint8>::min()));
        rows.push_back(makeCase("int64_min", std::numeric_limits<qint64>::min()));
        rows.push_back(makeCase("uint32_max", std::numeric_limits<quint32>::max()));
        rows.push_back(makeCase("uint16_max", std::numeric_limits<quint16>::max()));
        rows.push_back(makeCase("uint8_max", std::numeric_limits<quint8>::max()));
        rows.push_back(makeCase("uint64_max", std::numeric_limits<quint64>::max()));
        // Needs more than 32 bits, so a long that was cut down to an int on the way would come
        // back changed.
        rows.push_back(makeCase("long_negative", long(-1234567890123L)));
        rows.push_back(makeCase("unsigned_long_max", std::numeric_limits<unsigned long>::max()));
        rows.push_back(makeCase("float_tenth", 0.1f, floatBits));
        rows.push_back(makeCase("float_third", 1.0f / 3.0f, floatBits));
        // The smallest positive float; a conversion that flushes tiny values to zero would lose
        // it.
        rows.push_back(makeCase("float_subnormal", std::numeric_limits<float>::denorm_min(), floatBits));
        rows.push_back(makeCase("float_max", std::numeric_limits<float>::max(), floatBits));
        rows.push_back(makeCase("float_minus_infinity", -std::numeric_limits<float>::infinity(), floatBits));
        rows.push_back(makeCase("float_nan", std::numeric_limits<float>::quiet_NaN(), floatBits));
        rows.push_back(makeCase("double_tenth", 0.1, doubleBits));
        rows.push_back(makeCase("double_third", 1.0 / 3.0, doubleBits));
        // Only the comparison by bits can see a lost sign here.
        rows.push_back(makeCase("double_minus_zero", -0.0, doubleBits));
        rows.push_back(makeCase("double_subnormal", std::numeric_limits<double>::denorm_min(), doubleBits));
        rows.push_back(makeCase("double_max", std::numeric_limits<double>::max(), doubleBits));
        rows.push_back(makeCase("double_nan", std::numeric_limits<double>::quiet_NaN(), doubleBits));
        rows.push_back(makeCase("bool_true", true));
        rows.push_back(makeCase("bool_false", false));
        rows.push_back(makeCase("string_plain", QStringLiteral("Red")));
        rows.push_back(makeCase("string_empty", QString(QLatin1StringView(""))));
        rows.push_back(makeCase("string_markup", QStringLiteral("a<b&c")));
        // Text that already looks like escaped markup must come back as these characters and not
        // be decoded to shorter text.
        rows.push_back(makeCase("string_entity_text", QStringLiteral("&amp &lt;")));
        rows.push_back(makeCase("string_quotes", QStringLiteral("\"it's\" > ")));
        // The last character lies outside the 16-bit range and takes two QChars, which must stay
        // together.
        rows.push_back(makeCase("string_unicode", QStringLiteral(u"Grüße ✓ 𝄞")));
        // Blanks at both ends, line breaks and tabs would vanish if a reader trimmed or normalized
        // white space.
        rows.push_back(makeCase("string_white_space", QStringLiteral("  two\nlines\t\r ")));
        rows.push_back(makeCase("uuid", QUuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"))));
        rows.push_back(makeCase("uuid_null", QUuid()));
        rows.push_back(makeCase("point", QPoint(-3, 7)));
        rows.push_back(makeCase("pointf", QPointF(0.1, -2.5e-300)));
        rows.push_back(makeCase("size", QSize(640, -1)));
        rows.push_back(makeCase("sizef", QSizeF(1.0 / 3.0, 1e20)));
        rows.push_back(makeCase("rect", QRect(-5, 6, 70, 80)));
        // Sizes wider than an int, from corners a file may give.
        rows.push_back(makeCase("rect_whole_int_range", QRect(QPoint(std::numeric_limits<int>::min(), std::numeric_limits<int>::min()),
                                                              QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()))));
        // The right edge lies left of the left one: the width is -2147483648 - 2147483647 + 1 =
        // -4294967294, which overflows an int, while the height is -1 - 0 + 1 = 0.
        rows.push_back(makeCase("rect_inverted_extremes", QRect(QPoint(std::numeric_limits<int>::max(), 0),
                                                                QPoint(std::numeric_limits<int>::min(), -1))));
        rows.push_back(makeCase("rectf", QRectF(0.1, 0.2, 1e10, -3.75)));
        rows.push_back(makeCase("bytes_text", QByteArray("plain text > more")));
        rows.push_back(makeCase("bytes_every_value", everyByte()));
        rows.push_back(makeCase("bytes_markup", QByteArray("<&>")));
        // FF and FE never occur in valid UTF-8, so these bytes would be damaged by a detour
        // through a decoded string.
        rows.push_back(makeCase("bytes_invalid_utf8", QByteArray("\xff\xfe ok")));
        rows.push_back(makeCase("bytes_empty", QByteArray("")));
        rows.push_back(makeCase("date", QDate(2024, 2, 29)));
        rows.push_back(makeCase("date_null", QDate()));
        rows.push_back(makeCase("time", QTime(23, 59, 58)));
        rows.push_back(makeCase("time_with_milliseconds", QTime(1, 2, 3, 456)));
        rows.push_back(makeCase("time_null", QTime()));
        rows.push_back(makeCase("datetime_local", QDateTime(QDate(2021, 6, 1), QTime(12, 0, 1)), dateTimes));
        rows.push_back(makeCase("datetime_utc_milliseconds", QDateTime(QDate(2021, 6, 1), QTime(12, 0, 1, 7), Qt::UTC),
                                dateTimes));
        // 19800 seconds is five and a half hours, an offset that whole hours can't express.
        rows.push_back(makeCase("datetime_offset",
                                QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 19800), dateTimes));
        // The zone itself has to survive: in July, Berlin has the same offset as a fixed two
        // hours, but sameDateTime tells them apart.
        rows.push_back(makeCase("datetime_zone",
                                QDateTime(QDate(2020, 7, 2), QTime(3, 4, 5), QTimeZone("Europe/Berlin")), dateTimes));
        rows.push_back(makeCase("datetime_null", QDateTime(), dateTimes));
        rows.push_back(makeCase("stringlist_with_empty_entries",
                                QStringList {QString(), QStringLiteral("a"), QString(), QStringLiteral("b<c")}));
        // Must stay distinct from the empty list in the next row; entries simply joined by a
        // separator would give the same text for both.
        rows.push_back(makeCase("stringlist_one_empty_entry", QStringList {QString()}));
        rows.push_back(makeCase("stringlist_empty", QStringList {}));
        rows.push_back(makeCase("variant_invalid", QVariant(), variants));
        rows.push_back(makeCase("variant_int", QVariant(-7), variants));
        rows.push_back(makeCase("variant_uint", QVariant(7u), variants));
        // This is -1099511627776, beyond the range of a 32-bit int.
        rows.push_back(makeCase("variant_longlong", QVariant(qlonglong(-1) << 40), variants));
        // All 64 bits set, a value too large for a signed 64-bit reader.
        rows.push_back(makeCase("variant_ulonglong", QVariant(~qulonglong(0)), variants));
        rows.push_back(makeCase("variant_bool", QVariant(true), variants));
        rows.push_back(makeCase("variant_double", QVariant(0.1), variants));
        rows.push_back(makeCase("variant_string_markup", QVariant(QStringLiteral("x<y & 'z'")), variants));
        rows.push_back(makeCase("variant_empty_string", QVariant(QString(QLatin1StringView(""))), variants));
        rows.push_back(makeCase("variant_stringlist_empty_entries",
                                QVariant(QStringList {QString(), QStringLiteral("z"), QString()}), variants));
        rows.push_back(makeCase("variant_nested_list",
                                QVariant(QVariantList {1, QStringLiteral("two"), QVariantList {3.5, QVariant()}}),
                                variants));
        rows.push_back(makeCase("variant_map",
                                QVariant(QVariantMap {{QStringLiteral("k"), 1}, {QString(), QStringLiteral("")}}),
                                variants));
        rows.push_back(makeCase("variant_hash", QVariant(QVariantHash {{QStringLiteral("h"), 2.5}}), variants));
        // Has a type but no value, unlike the invalid variant above, which has neither.
        rows.push_back(makeCase("variant_null_int", QVariant(QMetaType::fromType<int>()), variants));
        // The length is passed because the data starts with a zero byte, where a plain C string
        // would end.
        rows.push_back(makeCase("variant_bytes", QVariant(QByteArray("\0\1<", 3)), variants));
        rows.push_back(makeCase("variant_datetime", QVariant(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC)),
                                variants));
        rows.push_back(makeCase("variant_pointf", QVariant(QPointF(1.5, -2)), variants));
        // 0.25 is exact as float and as double, so only the type check would notice a float that
        // came back as a double.
        rows.push_back(makeCase("variant_float", QVariant(0.25f), variants));
        // QVariant compares two of these through the payload's own ==, so VariantPayload has to
        // keep that operator.
        rows.push_back(makeCase("variant_own_type",
                                QVariant::fromValue(stream_test::VariantPayload {-4, QStringLiteral("own")}), variants));
        rows.push_back(makeCase("date_time_record", someDateTime(), dateTimeBytes));
        rows.push_back(makeCase("date_time_record_unset", DateTime {}, dateTimeBytes));
        rows.push_back(makeCase("bitvector_empty", bitvector()));
        // One bit more than 32, with that last bit set, so a reader that stops at a 32-bit
        // boundary loses it.
        rows.push_back(makeCase("bitvector_33_bits", bitsSet(33, {0, 5, 32})));
        // Fills two 32-bit halves exactly and sets the top bit of each, so no unused bits remain
        // at the end.
        rows.push_back(makeCase("bitvector_64_bits", bitsSet(64, {1, 31, 63})));
        rows.push_back(makeCase("vector_uint32", std::vector<quint32> {1, 2, 0xFFFFFFFF}));
        rows.push_back(makeCase("vector_empty", std::vector<qint16> {}));
        // The empty inner vector must keep its place between its neighbours.
        rows.push_back(makeCase("vector_of_vectors", std::vector<std::vector<qint32>> {{1}, {}, {2, 3}}));
        rows.push_back(makeCase("list_strings", std::list<QString> {QStringLiteral("x"), QString()}));
        rows.push_back(makeCase("qlist_int16", QList<qint16> {-1, 0, 1}));
        rows.push_back(makeCase("array_bytes", std::array<quint8, 3> {9, 8, 7}));
        rows.push_back(makeCase("set_strings", std::set<QString> {QStringLiteral("b"), QStringLiteral("a")}));
        rows.push_back(makeCase("map_of_vectors",
                                std::map<quint32, std::vector<quint32>> {{4, {1, 2}}, {9, {}}}));
        // The map compares its doubles exactly, so the text form has to carry enough digits.
        rows.push_back(makeCase("qmap_doubles", QMap<QString, double> {{QStringLiteral("pi"), 3.14159}}));
        rows.push_back(makeCase("pair", std::pair<qint32, QString> {-2, QStringLiteral("pair")}));
        rows.push_back(makeCase("optional_absent", std::optional<QString>()));
        rows.push_back(makeCase("optional_present", std::optional<QString>(QStringLiteral("here"))));
        // The pattern is 1010 0101 0001, which isn't symmetric: read in reverse bit order it would
        // be 0x8A5.
        rows.push_back(makeCase("bitset_12", std::bitset<12>(0xA51)));
        rows.push_back(makeCase("objects_with_null",
                                std::vector<std::shared_ptr<Archive::ObjectBase>> {
                                    std::make_shared<stream_test::TestFunction>(QStringLiteral("Red"), 3), nullptr},
                                objects));
        rows.push_back(makeCase("object_tag", ObjectTag {2, 7, 9}));
        rows.push_back(makeCase("object_tags", std::vector<ObjectTag> {ObjectTag {}, ObjectTag {0, 1, 2}}));
        // The stage and its number share the last argument. The number 3 needs the stage beside
        // it, as a number without a stage is dropped on reading.
        rows.push_back(makeCase("software_version", SoftwareVersion(2, 1, 1, SoftwareVersion::ReleaseCandidate | 3)));
        return rows;
    }();
    return all;
}

// The parameter holds an index instead of the Case itself, so it is cheap to copy and easy to
// print.
class StreamRoundTrip : public ::testing::TestWithParam<std::tuple<Form, size_t>>
{
protected:
    void SetUp() override { stream_test::registerStreamTestTypes(); }
};

TEST_P(StreamRoundTrip, ValueReadsBackAsWritten)
{
    const auto [form, index] = GetParam();
    const Case& row = cases().at(index);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("value"));

    stream_test::writeStream(form, path, [&](OutStream& out) {
        out << kSentinel;
        row.write(out);
        out << kSentinel;
    });
    // Reads the same path with a new stream, so nothing but the file carries the value over.
    stream_test::readStream(form, path, [&](InStream& in) {
        qint32 before = 0;
        in >> before;
        EXPECT_EQ(before, kSentinel);
        // An EXPECT lets the lambda go on to the second sentinel, so one run shows both a wrong
        // value and a reader that stopped at the wrong place.
        EXPECT_TRUE(row.readAndCheck(in));
        qint32 after = 0;
        in >> after;
        EXPECT_EQ(after, kSentinel);
    });
}

// Combines both forms with every index from 0 up to the table's size, so a new row is tested in
// both forms without further changes here.
INSTANTIATE_TEST_SUITE_P(EveryKind, StreamRoundTrip,
                         ::testing::Combine(::testing::Values(Form::Binary, Form::Text),
                                            ::testing::Range(size_t(0), cases().size())),
                         [](const ::testing::TestParamInfo<StreamRoundTrip::ParamType>& info) {
                             // Joins the form's name and the row's name, so a failure names the
                             // value and not just an index.
                             return std::string(stream_test::formName(std::get<0>(info.param))) + "_"
                                 + cases().at(std::get<1>(info.param)).name;
                         });

} // namespace stream_round_trip_test
