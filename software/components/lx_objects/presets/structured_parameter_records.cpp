/*
 * Turns the payload records of effect kinds 200 to 219 into stream bytes and back, and folds
 * change records into them. Each record has one overload of layout that returns a tuple of field
 * descriptors, and the generic walks for reading, writing and merging run over that tuple, so one
 * list settles all three. The pointer a layout takes is unnamed and only selects the overload.
 * Because the layouts return auto, each has to be defined above the code that calls it. Contours,
 * dynamic texts and images don't fit single descriptors and have hand-written routines, which the
 * layouts reach through contour, framed and custom. A kind number finds its record's operations
 * through the function at the end.
 */
#include "presets/structured_parameter_records.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QByteArray>

#include "presets/parameter_record_fields.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

namespace StructuredRecords {

// The u32 that streams before 89 derive from the second float: 3525 divided by it,
// truncated; 0 where that gives no 32-bit number.
constexpr uint16_t DERIVED_U32_BEFORE = 89;
// The range is tested before the cast because converting a double outside uint32_t's range is
// undefined. With 2.0 the quotient 1762.5 becomes 1762; 0 gives an infinity, a negative float a
// negative quotient and NaN fails both comparisons, so those give 0.
uint32_t derivedU32(float secondFloat)
{
    const double q = std::trunc(3525.0 / double(secondFloat));
    return q >= 0 && q <= 4294967295.0 ? uint32_t(q) : 0;
}

// The angle is converted only after the body is read, because the conversion needs both the angle
// and the contour's type.
void readContour(InStream& in, ContourParameters& contour, const ParameterReadContext& context)
{
    in.openTag(ContourParameters::TAG);
    contour.read(in);
    in.closeTag(ContourParameters::TAG);
    contour.convertAngle(context.version);
}

// The angle goes out as it stands in memory, so it must already be in the current convention,
// which readContour sees to for older streams.
void writeContour(OutStream& out, const ContourParameters& contour)
{
    out.openTag(ContourParameters::TAG, true);
    contour.write(out);
    out.closeTag(ContourParameters::TAG);
}

} // namespace StructuredRecords

// Each record's fields in stream order, with their sorts, unset markers and version gates.
namespace StructuredLayouts {

using namespace RecordFields;
using namespace ParameterMarker;

// A contour framed by its tag, its angle turned for streams before 439; a change applies
// by the contour's own rule.
template <class R>
struct Contour
{
    // A pointer to member rather than a reference, so that one constexpr layout serves every
    // instance of the record.
    ContourParameters R::*member;

    void read(R& r, InStream& in, const ParameterReadContext& context) const
    {
        StructuredRecords::readContour(in, r.*member, context);
    }
    void write(const R& r, OutStream& out) const { StructuredRecords::writeContour(out, r.*member); }
    // assignFrom has to do this, not plain assignment: the latter would copy unset markers and the
    // NONE type into the target.
    void merge(R& target, const R& change) const { (target.*member).assignFrom(change.*member); }
};
template <class R>
constexpr Contour<R> contour(ContourParameters R::*member)
{
    return {member};
}

// The fields that close kinds 211-213: two floats, the u32 that streams before 89 derive
// from the second float, a flag and a u16.
template <class R>
constexpr auto spreadFields()
{
    // The second float has to stay ahead of the u32, since for older streams the fallback computes
    // the u32 from the float just read and takes no bytes itself. Moving the u32 up would derive
    // it from whatever the record held before.
    return group(scalar(&R::firstFloat, FLOAT_MAX), scalar(&R::secondFloat, FLOAT_MAX),
                 since(StructuredRecords::DERIVED_U32_BEFORE, scalar(&R::u32, U32),
                       [](R& r, InStream&, const ParameterReadContext&) {
                           r.u32 = StructuredRecords::derivedU32(r.secondFloat);
                       }),
                 flag(&R::flag), scalar(&R::lastU16, U16));
}

// The four small 32-bit fields travel as one byte each.
constexpr auto layout(const TextProperties*)
{
    using R = TextProperties;
    // The markers of the byte-wide fields are 5, 3, 2 and 3, so an unset field still fits its
    // byte. A new marker or setting above 255 would not.
    return std::tuple{
        scalarAs<quint32>(&R::fontId, R::UNSET_FONT),
        scalarAs<quint8>(&R::scrollDirection, R::UNSET_SCROLL_DIRECTION),
        scalar(&R::continuous, R::UNSET_FLAG),
        scalarAs<quint8>(&R::alignment, R::UNSET_ALIGNMENT),
        scalarAs<quint8>(&R::rotation, R::UNSET_ROTATION),
        scalar(&R::flipVertical, R::UNSET_FLAG),
        scalar(&R::flipHorizontal, R::UNSET_FLAG),
        scalar(&R::verticalOffset, R::UNSET_VERTICAL_OFFSET),
        scalarAs<quint8>(&R::slotUpdateMode, R::UNSET_SLOT_UPDATE_MODE),
        scalar(&R::edgeFade, R::UNSET_EDGE_FADE),
    };
}

// Kind 210: merged as a whole, so no field has a marker.
constexpr auto layout(const ParticleSystem*)
{
    using R = ParticleSystem;
    // The image needs its own reader and writer, and its merge step is empty because
    // ParticleSystem::mergeFrom copies the whole record, image included. For streams before 90 the
    // flag becomes false instead of being read.
    return std::tuple{
        plain(&R::firstU32),
        plain(&R::secondU32),
        plain(&R::thirdU32),
        plain(&R::u16),
        plain(&R::firstFloat),
        custom([](R& r, InStream& in, const ParameterReadContext&) { R::readImage(in, r.image); },
               [](const R& r, OutStream& out) { R::writeImage(out, r.image); }, [](R&, const R&) {}),
        plain(&R::firstColour),
        plain(&R::firstPoint),
        plain(&R::secondPoint),
        plain(&R::fourFloats),
        plain(&R::thirdPoint),
        plain(&R::fiveFloats),
        plain(&R::threeFloats),
        plain(&R::secondColour),
        plain(&R::thirdColour),
        since(R::FLAG_FROM, plain(&R::flag), otherwise(false)),
        plain(&R::secondU16),
        plain(&R::lastFloats),
    };
}

// Kind 200.
namespace MediaStream {
constexpr uint16_t FOUR_U32_FROM = 109;
// Streams 105 to 108 carry the shorter form of the group, and streams before 105 carry none of it.
constexpr uint16_t TWO_U32_FROM = 105;
constexpr uint16_t LAST_U16_FROM = 120;
constexpr uint16_t LAST_BYTE_FROM = 183;
// From this version on a last byte of 2 is kept; streams 183 to 198 have it turned into 0 after
// reading.
constexpr uint16_t LAST_BYTE_TWO_KEPT_FROM = 199;
} // namespace MediaStream

constexpr auto layout(const MediaParameters*)
{
    using R = MediaParameters;
    using namespace MediaStream;
    // The order here is the stream order, and the version gates sit exactly where their bytes
    // appear. Moving an entry shifts all the fields behind it for existing streams.
    return std::tuple{
        scalar(&R::mediaClipId, U32),
        cycle(&R::timeFlag, &R::cycleValue),
        range(&R::rangeStart, &R::rangeEnd),
        scalar(&R::direction, THREE_VALUED),
        scalar(&R::u16, U16),
        flag(&R::reflectVertically),
        flag(&R::reflectHorizontally),
        since(FOUR_U32_FROM, group(scalar(&R::a, U32), scalar(&R::b, U32), scalar(&R::c, U32), scalar(&R::d, U32)),
              [](R& r, InStream& in, const ParameterReadContext& context) {
                  // 105-108 held a, c and two values that are dropped.
                  if (context.version < TWO_U32_FROM)
                      return;
                  // The two unwanted values must still be extracted, or the fields behind them
                  // would be read from the wrong place.
                  quint32 dropped = 0;
                  in >> r.a >> r.c >> dropped >> dropped;
                  // This form has no value for b and d, so they are set here rather than left with
                  // what the record held. Before 105 the early return leaves all four untouched.
                  r.b = 0;
                  r.d = 0;
              }),
        since(LAST_U16_FROM, scalar(&R::lastU16, U16)),
        since(LAST_BYTE_FROM, scalar(&R::lastByte, BYTE)),
        afterRead([](R& r, const ParameterReadContext& context) {
            // The lower bound matters: before 183 the stream has no last byte, so a 2 already in
            // the record is not the stream's and stays. For example, a 2 read at version 190
            // becomes 0, while at 199 it remains 2.
            if (context.version >= LAST_BYTE_FROM && context.version < LAST_BYTE_TWO_KEPT_FROM && r.lastByte == 2)
                r.lastByte = 0;
        }),
    };
}

// Kind 201.
constexpr auto layout(const RainbowContourParameters*)
{
    using R = RainbowContourParameters;
    // The contour entry brings its own tag frame and merge rule, so the direction behind it is
    // read only once that frame has been closed.
    return std::tuple{colour(&R::colour, 0), cycle(&R::timeFlag, &R::cycleValue), contour(&R::contour),
                      scalar(&R::direction, THREE_VALUED)};
}

// Kind 202.
constexpr auto layout(const GradientContourParameters*)
{
    using R = GradientContourParameters;
    return std::tuple{gradient(&R::gradient), contour(&R::contour)};
}

// Kind 203. Before 90 the flag and the fraction lived in the alpha bytes of the colours.
namespace EscapeStream {
constexpr uint16_t U16_FROM = 86;
constexpr uint16_t FLAG_AND_FRACTION_FROM = 90;
} // namespace EscapeStream

constexpr auto layout(const EscapeParameters*)
{
    using R = EscapeParameters;
    // Both colours come first because the fallback for streams before 90 takes the flag and the
    // fraction out of their alpha values. The two gates are independent: streams 86 to 89 hold the
    // u16 but still need that fallback.
    return std::tuple{
        colour(&R::firstColour, 0),
        colour(&R::secondColour, 1),
        scalar(&R::speed, U16),
        scalar(&R::count, U16),
        since(EscapeStream::U16_FROM, scalar(&R::u16, U16), otherwise(R::OLDER_STREAMS_U16)),
        since(EscapeStream::FLAG_AND_FRACTION_FROM, group(scalar(&R::flag, FLAG), scalar(&R::fraction, FLOAT_MAX)),
              [](R& r, InStream&, const ParameterReadContext&) {
                  // Alpha is read here before the next line overwrites it. An alpha of 0 gives
                  // flag 1, an alpha of 200 gives flag 0.
                  r.flag = r.firstColour.alpha < 128 ? 1 : 0;
                  // The byte held the flag and not an opacity, so the colour is made opaque once
                  // the flag is out.
                  r.firstColour.alpha = 255;
                  // The mask bit marks alpha as a chosen component, so that the new 255 counts as
                  // set when the colour is merged.
                  r.firstColour.componentMask |= RGBData::ALPHA_BIT;
                  // Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2. Again this has to come before
                  // the alpha is replaced.
                  r.fraction = float(r.secondColour.alpha) / 255.0f;
                  r.secondColour.alpha = 255;
                  r.secondColour.componentMask |= RGBData::ALPHA_BIT;
              }),
    };
}

// Kind 204. A density of 0 reads as 100.
constexpr auto layout(const TwoColourContourParameters*)
{
    using R = TwoColourContourParameters;
    return std::tuple{
        colour(&R::firstColour, 0),
        colour(&R::secondColour, 1),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::u16, U16),
        contour(&R::contour),
        scalar(&R::style, SEVEN_VALUED),
        scalar(&R::density, U16),
        scalar(&R::rotation, THREE_VALUED),
        flag(&R::flag),
        afterRead([](R& r, const ParameterReadContext&) {
            // The field holds hundredths, so the 100 put in stands for a density of 1. The version
            // is not looked at, so this holds for streams of any age.
            if (r.density == 0)
                r.density = 100;
        }),
    };
}

// Kind 205.
namespace WordStream {
// The four u32 came later than the last u16 but stand before it in the stream. In streams 120 to
// 122 the last u16 therefore follows the second u16 directly.
constexpr uint16_t FOUR_U32_FROM = 123;
constexpr uint16_t LAST_U16_FROM = 120;
} // namespace WordStream

constexpr auto layout(const WordParameters*)
{
    using R = WordParameters;
    return std::tuple{scalar(&R::firstU16, U16), scalar(&R::secondU16, U16),
                      since(WordStream::FOUR_U32_FROM, scalar(&R::fourU32, U32)),
                      since(WordStream::LAST_U16_FROM, scalar(&R::lastU16, U16))};
}

// Kind 206.
constexpr auto layout(const CustomPresetReferenceParameters*)
{
    using R = CustomPresetReferenceParameters;
    return std::tuple{scalar(&R::customPresetId, U32), cycle(&R::timeFlag, &R::cycleValue),
                      framed(&R::valueMap, CustomPresetValueMap::TAG, &CustomPresetValueMap::merge)};
}

// Kind 207. Before 356 the floats were u16, in another order; before 84 the second u16
// could exceed 8.
constexpr auto layout(const NoiseParameters*)
{
    using R = NoiseParameters;
    // The group under the FLOATS_FROM gate covers four fields, as the older form interleaves the
    // second u16 with the floats. Splitting the group would make that order impossible to read.
    return std::tuple{
        gradient(&R::gradient),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::u16, U16),
        since(R::FLOATS_FROM,
              group(scalar(&R::scale, FLOAT_INFINITY), scalar(&R::secondFloat, FLOAT_INFINITY),
                    scalar(&R::thirdFloat, FLOAT_INFINITY), scalar(&R::secondU16, U16)),
              [](R& r, InStream& in, const ParameterReadContext&) {
                  // The old values are read into 16-bit locals because extracting straight into
                  // the float members would take the wrong number of bytes. The second u16 needs
                  // no local: its type is unchanged and it merely comes third instead of fourth.
                  quint16 oldScale = 0;
                  quint16 oldSecond = 0;
                  quint16 oldThird = 0;
                  in >> oldScale >> oldSecond >> r.secondU16 >> oldThird;
                  // A float holds each 16-bit integer exactly, so the widening loses nothing.
                  r.scale = float(oldScale);
                  r.secondFloat = float(oldSecond);
                  r.thirdFloat = float(oldThird);
              }),
        since(R::BYTE_FROM, scalar(&R::byte, BYTE), otherwise(0)),
        scalar(&R::lastU16, U16),
        afterRead([](R& r, const ParameterReadContext& context) {
            // Clamping after the walk catches the value wherever it stood in the stream. At
            // version 83 a 12 becomes 8; from 84 on it is left as it is.
            if (context.version < ContourParameters::CLAMPED_FROM && r.secondU16 > 8)
                r.secondU16 = 8;
        }),
    };
}

// Kind 208. Before 103 one byte chose between a text on a coloured ground and a plain
// text. A dynamic text whose first part has kind 0 leaves the text alone.
namespace DynamicTextStream {
constexpr uint16_t PALETTE_COLOURS_FROM = 103;
} // namespace DynamicTextStream

constexpr auto layout(const DynamicTextParameters*)
{
    using R = DynamicTextParameters;
    return std::tuple{
        since(DynamicTextStream::PALETTE_COLOURS_FROM, group(colour(&R::firstColour, 0), colour(&R::secondColour, 1)),
              [](R& r, InStream& in, const ParameterReadContext& context) {
                  // The older form stores no colours, so both are built from the first palette
                  // entry, or from a default colour when the palette is empty.
                  const RGBData entry = context.palette.empty() ? RGBData() : context.palette.front();
                  r.firstColour = entry;
                  quint8 ground = 0;
                  in >> ground;
                  // With a ground, the first colour is the palette entry made transparent and the
                  // second is the entry itself. Without one, the first is the entry as it stands
                  // and the second is a transparent black.
                  if (ground != 0) {
                      r.firstColour.alpha = 0;
                      r.firstColour.componentMask |= RGBData::ALPHA_BIT;
                      r.secondColour = entry;
                  } else {
                      // The components are set one at a time and their bits are added to the mask,
                      // so the fifth component and its bit keep what the record had.
                      r.secondColour.red = 0;
                      r.secondColour.green = 0;
                      r.secondColour.blue = 0;
                      r.secondColour.alpha = 0;
                      r.secondColour.componentMask |=
                          RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT | RGBData::ALPHA_BIT;
                  }
              }),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::dynamicTextId, U16),
        framed(&R::dynamicText, DynamicText::TAG,
               [](DynamicText& target, const DynamicText& change) {
                   // A change with no parts at all does not count as unset, so it replaces the
                   // text, even with an empty one. The comparison spares copying an equal text and
                   // its parts.
                   if (!change.firstPartIsKindZero() && !(change == target))
                       target = change;
               }),
        framed(&R::textProperties, TextProperties::TAG,
               [](TextProperties& target, const TextProperties& change) { target.merge(change); }),
    };
}

// Kind 209.
constexpr auto layout(const ColourSequenceContourParameters*)
{
    using R = ColourSequenceContourParameters;
    // The rescaling is an afterRead step because it works on the finished record, and it must not
    // run while later fields are still unread. Streams before 100 have no last flag and get 0.
    return std::tuple{
        colourList(&R::colours),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::u16, U16),
        scalar(&R::i32, I32),
        scalar(&R::mode, THREE_VALUED),
        contour(&R::contour),
        since(R::LAST_FLAG_FROM, scalar(&R::lastFlag, FLAG), otherwise(0)),
        afterRead(rescaleOneWayCycle<R>),
    };
}

// Kinds 211 and 212.
constexpr auto layout(const OutbreakParameters*)
{
    using R = OutbreakParameters;
    // The number given with each colour is not its place in the stream: the first one streamed
    // carries 1 and the last carries 0. Keep number and field together when editing this list.
    return std::tuple{
        colour(&R::firstColour, 1),
        colour(&R::secondColour, 2),
        colour(&R::thirdColour, 0),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::density, U16),
        spreadFields<R>(),
    };
}

// Kind 213.
constexpr auto layout(const SingleColourSpreadParameters*)
{
    using R = SingleColourSpreadParameters;
    // Closes with the same tail as kinds 211 and 212, so a change to spreadFields alters the
    // format of all three kinds.
    return std::tuple{
        colour(&R::colour, 0),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::u16, U16),
        spreadFields<R>(),
    };
}

// Kind 214.
constexpr auto layout(const DotPatternParameters*)
{
    using R = DotPatternParameters;
    return std::tuple{
        gradient(&R::gradient),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::i32, I32),
        scalar(&R::firstByte, BYTE),
        scalar(&R::secondByte, BYTE),
        scalar(&R::width, BYTE),
        scalar(&R::height, BYTE),
        scalar(&R::fifthByte, BYTE),
        scalar(&R::lastU16, U16),
    };
}

// Kind 215.
constexpr auto layout(const GradientWordParameters*)
{
    using R = GradientWordParameters;
    return std::tuple{gradient(&R::gradient), cycle(&R::timeFlag, &R::cycleValue), scalar(&R::u16, U16),
                      scalar(&R::byte, BYTE),     scalar(&R::secondU16, U16),          scalar(&R::thirdU16, U16)};
}

// Kind 216: its colour is copied whole, only by a change with all five components chosen.
constexpr auto layout(const GradientColourParameters*)
{
    using R = GradientColourParameters;
    return std::tuple{
        gradient(&R::gradient),
        mergedBy(colour(&R::colour, 0),
                 [](R& target, const R& change) {
                     // The mask is compared for equality, so a change that lacks even one
                     // component leaves the colour as it was. A freshly made record has a complete
                     // mask, so a change meant to spare the colour has to clear a bit.
                     if (change.colour.componentMask == RGBData::COMPLETE)
                         target.colour = change.colour;
                 }),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::fiveU16, U16),
    };
}

// Kind 217.
constexpr auto layout(const DropsParameters*)
{
    using R = DropsParameters;
    // The stream order differs from the order in which the struct declares its members, so this
    // list must not be sorted to match the declaration.
    return std::tuple{
        cycle(&R::timeFlag, &R::cycleValue),
        colour(&R::colour, 0),
        gradient(&R::gradient),
        scalar(&R::s, U16),
        scalar(&R::t, U16),
        scalar(&R::q, U16),
        scalar(&R::value, FLOAT_INFINITY),
        scalar(&R::p, U16),
        scalar(&R::u, U16),
        scalar(&R::i32, I32),
        scalar(&R::r, U16),
        scalar(&R::v, U16),
    };
}

// Kind 218.
constexpr auto layout(const SingleContourParameters*)
{
    using R = SingleContourParameters;
    return std::tuple{
        colour(&R::firstColour, 0),
        colour(&R::secondColour, 1),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::u16, U16),
        contour(&R::contour),
        scalar(&R::threeValued, THREE_VALUED),
        scalar(&R::sevenValued, SEVEN_VALUED),
        flag(&R::flag),
        scalar(&R::twoU16, U16),
    };
}

// Kind 219.
constexpr auto layout(const ColourListWaveParameters*)
{
    using R = ColourListWaveParameters;
    return std::tuple{
        colourList(&R::colours),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::firstU16, U16),
        scalar(&R::secondU16, U16),
        flag(&R::firstFlag),
        scalar(&R::thirdU16, U16),
        scalar(&R::firstU32, U32),
        scalar(&R::secondU32, U32),
        flag(&R::secondFlag),
        scalar(&R::twoU16, U16),
    };
}

} // namespace StructuredLayouts

// Contours.

bool ContourParameters::equals(const ContourParameters& other) const
{
    // Types from NONE up are unequal even to themselves. The records that hold a contour default
    // their operator==, so a record whose contour is NONE also differs from its own copy, and
    // equality can't be used there to show that nothing changed.
    if (type != other.type || type >= NONE)
        return false;
    // Only the fields that belong to the type are compared. Values left over in the others from an
    // earlier type don't matter.
    if (hasFourU16(type))
        return fourU16 == other.fourU16;
    if (type == STRENGTH_TYPE)
        return strength == other.strength;
    return angle == other.angle && i16 == other.i16 && u32 == other.u32 && u16 == other.u16;
}

// Merges a change field by field. The type is taken first and decides which fields are looked at;
// a field at its marker keeps the target's value. With a target of type 0 and angle 90, a change
// of type 8 whose angle is at the marker gives type 8, still at 90.
void ContourParameters::assignFrom(const ContourParameters& change)
{
    if (change.type == NONE)
        return;
    type = change.type;
    // A type above NONE is taken over but brings no fields. NONE itself has already returned
    // above, without touching the type.
    if (type >= NONE)
        return;
    if (hasFourU16(type)) {
        for (std::size_t i = 0; i < fourU16.size(); ++i)
            mergeScalar(fourU16[i], change.fourU16[i], ParameterMarker::U16);
    } else if (type == STRENGTH_TYPE) {
        mergeScalar(strength, change.strength, STRENGTH_MARKER);
    } else {
        mergeScalar(angle, change.angle, ParameterMarker::U16);
        mergeScalar(i16, change.i16, I16_MARKER);
        // Since 0 is the marker here, a change can't set this field back to 0.
        mergeScalar(u32, change.u32, uint32_t(0));
        mergeScalar(u16, change.u16, LAST_U16_MARKER);
    }
}

// Reads just the fields the type calls for, so the others keep their former values, and a type of
// NONE or above is followed by nothing. The branches have to match those of write, as the stream
// holds no other hint of which fields follow.
void ContourParameters::read(InStream& in)
{
    in >> type;
    if (hasFourU16(type)) {
        in >> fourU16[0] >> fourU16[1] >> fourU16[2] >> fourU16[3];
        // Clamps the third value only: 12 in a stream of version 83 is read as 8. The version is
        // the stream's own, as no read context is passed in.
        if (in.version() < CLAMPED_FROM && fourU16[2] > 8)
            fourU16[2] = 8;
    } else if (type == STRENGTH_TYPE) {
        in >> strength;
    } else if (type < NONE) {
        in >> angle >> i16 >> u32 >> u16;
    }
}

void ContourParameters::write(OutStream& out) const
{
    out << type;
    if (hasFourU16(type))
        out << fourU16[0] << fourU16[1] << fourU16[2] << fourU16[3];
    else if (type == STRENGTH_TYPE)
        out << strength;
    else if (type < NONE)
        out << angle << i16 << u32 << u16;
}

// Dynamic text.

void DynamicTextPart::read(InStream& in)
{
    quint8 c = 0;
    in >> c >> text;
    kind = c;
}

void DynamicTextPart::write(OutStream& out) const
{
    out << quint8(kind) << text;
}

// Opens only the frames of the list and of its parts. The frame with DynamicText::TAG comes from
// the framed entry in the layout of DynamicTextParameters.
void DynamicText::read(InStream& in)
{
    in >> text;
    in.openTag(StreamTag::List);
    // The loop below appends, so parts from an earlier use of this object have to go first.
    parts.clear();
    quint32 count = in.readCount(5);
    for (quint32 i = 0; i < count; ++i) {
        DynamicTextPart part;
        in.openTag(PART_TAG);
        part.read(in);
        in.closeTag(PART_TAG);
        // Moving hands the text over without a copy; the part is made afresh on each round.
        parts.push_back(std::move(part));
    }
    in.closeTag(StreamTag::List);
}

void DynamicText::write(OutStream& out) const
{
    out << text;
    out.openTag(StreamTag::List, true);
    // The count stands inside the list frame and ahead of the parts, where read looks for it.
    out << quint32(parts.size());
    for (const DynamicTextPart& part : parts) {
        out.openTag(PART_TAG, true);
        part.write(out);
        out.closeTag(PART_TAG);
    }
    out.closeTag(StreamTag::List);
}

// Goes by the markers in the layout, so a source field at its marker leaves the field here alone.
// To let a change spare everything, set every field to its marker; a freshly made TextProperties
// holds real settings such as an edge fade of 4.
void TextProperties::merge(const TextProperties& source)
{
    RecordFields::mergeRecord(*this, source, StructuredLayouts::layout(this));
}

void TextProperties::read(InStream& in)
{
    // The kind 0 and the empty palette are mere fillers: no entry in this layout is gated by
    // version or looks at the context.
    RecordFields::readRecord(*this, in, ParameterReadContext(in.version(), 0, {}), StructuredLayouts::layout(this));
}

void TextProperties::write(OutStream& out) const
{
    RecordFields::writeRecord(*this, out, StructuredLayouts::layout(this));
}

// Kind 210.

bool ParticleSystem::sameImage(const Image& a, const Image& b)
{
    // The shapes must agree first, since equal bytes under another width or format are a different
    // picture.
    if (a.width() != b.width() || a.height() != b.height() || a.format() != b.format())
        return false;
    const int64_t size = a.planeSize(0);
    if (size != b.planeSize(0))
        return false;
    // With no plane bytes on either side the matching size and format are enough, and the plane
    // pointers are never used.
    if (size <= 0)
        return true;
    return std::equal(a.planeData(0), a.planeData(0) + size, b.planeData(0));
}

// The image comes last, so its bytes are walked only when all the cheaper fields agree.
bool ParticleSystem::operator==(const ParticleSystem& o) const
{
    return firstU32 == o.firstU32 && secondU32 == o.secondU32 && thirdU32 == o.thirdU32 && u16 == o.u16
           && firstFloat == o.firstFloat && firstColour == o.firstColour && firstPoint == o.firstPoint
           && secondPoint == o.secondPoint && fourFloats == o.fourFloats && thirdPoint == o.thirdPoint
           && fiveFloats == o.fiveFloats && threeFloats == o.threeFloats && secondColour == o.secondColour
           && thirdColour == o.thirdColour && flag == o.flag && secondU16 == o.secondU16 && lastFloats == o.lastFloats
           && sameImage(image, o.image);
}

void ParticleSystem::mergeFrom(const ParticleSystem& change)
{
    // A change equal to a fresh system means no change, so a system can't be put back to its
    // defaults this way. Otherwise everything is replaced, even the fields in which the change
    // holds default values.
    if (!(change == ParticleSystem()) && !(change == *this))
        *this = change;
}

void ParticleSystem::readImage(InStream& in, Image& image)
{
    // Width and height are signed in the stream. A negative height counts as 0 in the size check,
    // which leads to an empty image.
    qint32 width = 0;
    qint32 height = 0;
    quint32 format = 0;
    in >> width >> height >> format;
    // The plane's bytes follow: a size they could not fill is refused before any pixel is
    // made, so a short record cannot claim a picture of gigabytes.
    const quint64 size = in.checkSize({quint64(std::max(height, 0)), quint64(Image::rowBytes(width, int32_t(format)))});
    // The bytes are taken out of the stream before they are judged, so that the fields behind the
    // image are still read from the right place when the image is rejected.
    QByteArray bytes;
    in >> bytes;
    // Bytes that do not fill the plane exactly come from a damaged file: no image then.
    if (size == 0 || quint64(bytes.size()) != size) {
        // Clears the target explicitly, as the record may still hold the picture of an earlier
        // read.
        image = Image();
        return;
    }
    // Its plane is height times rowBytes, the size just checked; null past 2 GiB.
    Image read(width, height, int32_t(format));
    if (read.isNull()) {
        image = Image();
        return;
    }
    // The copy fits exactly, because the byte count was found equal to the plane size above.
    std::copy(bytes.constBegin(), bytes.constEnd(), reinterpret_cast<char*>(read.planeData(0)));
    image = read;
}

void ParticleSystem::writeImage(OutStream& out, const Image& image)
{
    // A null image is not asked for its plane; it goes out with no bytes, which readImage turns
    // back into an empty image.
    const int64_t size = image.isNull() ? 0 : image.planeSize(0);
    const QByteArray bytes =
        size > 0 ? QByteArray(reinterpret_cast<const char*>(image.planeData(0)), qsizetype(size)) : QByteArray("");
    // All four values are written even without pixels, since readImage expects each of them in
    // this order.
    out << qint32(image.width()) << qint32(image.height()) << quint32(image.format()) << bytes;
}

void ParticleSystem::read(InStream& in, const ParameterReadContext& context)
{
    in.openTag(TAG);
    readFields(in, context.version);
    in.closeTag(TAG);
}

// Takes the version from the caller rather than from the stream, so the unframed form can be read
// under a version of the caller's choice. It decides only whether the flag is stored.
void ParticleSystem::readFields(InStream& in, uint16_t version)
{
    RecordFields::readRecord(*this, in, ParameterReadContext(version, 210, {}), StructuredLayouts::layout(this));
}

void ParticleSystem::write(OutStream& out) const
{
    out.openTag(TAG, true);
    writeFields(out);
    out.closeTag(TAG);
}

void ParticleSystem::writeFields(OutStream& out) const
{
    RecordFields::writeRecord(*this, out, StructuredLayouts::layout(this));
}

// Supplies the mergeFrom, read and write that the header declares, built from the record's layout.
// ParticleSystem is not in these lists because it defines its own, with a frame and a merge of the
// whole record.
PARAMETER_RECORD_WALKS(StructuredLayouts, MediaParameters)

bool MediaParameters::fragmentFieldsDiffer(const MediaParameters& o) const
{
    // Leaves out the time flag, the cycle value, the direction, the u16 and the last byte: records
    // that differ only in those give false here although operator== calls them unequal. A new
    // field has to be placed on one side or the other.
    return mediaClipId != o.mediaClipId || rangeStart != o.rangeStart || rangeEnd != o.rangeEnd
           || reflectVertically != o.reflectVertically || reflectHorizontally != o.reflectHorizontally || a != o.a
           || b != o.b || c != o.c || d != o.d || lastU16 != o.lastU16;
}

PARAMETER_RECORD_WALKS(StructuredLayouts, RainbowContourParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, GradientContourParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, EscapeParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, TwoColourContourParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, WordParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, CustomPresetReferenceParameters)

bool CustomPresetReferenceParameters::fragmentFieldsDiffer(const CustomPresetReferenceParameters& o) const
{
    // The preset id is left out, so two references to different presets with the same timing and
    // values give false.
    return timeFlag != o.timeFlag || cycleValue != o.cycleValue || valueMap != o.valueMap;
}

PARAMETER_RECORD_WALKS(StructuredLayouts, NoiseParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, DynamicTextParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, ColourSequenceContourParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, OutbreakParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, SingleColourSpreadParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, DotPatternParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, GradientWordParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, GradientColourParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, DropsParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, SingleContourParameters)
PARAMETER_RECORD_WALKS(StructuredLayouts, ColourListWaveParameters)

const ParameterKindOps* structuredParameterRecordOps(int32_t kind)
{
    // Nineteen records cover twenty kinds, as OutbreakParameters answers to both 211 and 212. A
    // new record has to be added to this list, or its kind will find no operations.
    return kindOpsOf<MediaParameters, RainbowContourParameters, GradientContourParameters, EscapeParameters,
                     TwoColourContourParameters, WordParameters, CustomPresetReferenceParameters, NoiseParameters,
                     DynamicTextParameters, ColourSequenceContourParameters, ParticleSystem, OutbreakParameters,
                     SingleColourSpreadParameters, DotPatternParameters, GradientWordParameters,
                     GradientColourParameters, DropsParameters, SingleContourParameters, ColourListWaveParameters>(kind);
}
