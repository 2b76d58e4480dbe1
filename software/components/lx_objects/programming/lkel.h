#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "archive/persistent_class.h"
#include "os/failed_check.h"
#include "programming/compact_duration.h"

class BinaryInStream;
class InStream;
class OutStream;

// One look element: what a look does to one function of one fixture element (a value
// with its fade and delay, an effect on it, a release) or to the whole look (a reference
// to a static scene, a frame array or one of the look's sequences).
//
// Looks hold their elements by value in one vector that the playback engine walks every
// frame and that is copied with plain memory copies, so the record is four 32-bit words
// and two 16-bit time codes, 20 bytes with no owned memory. Fields are bit ranges of the
// words (bit 0 the least significant):
//
//   word 0: fixelId 0-15, orderKey 16-27, fadeCurve 28-31
//   word 1: funcId 0-7, type 8-11, nibbleField 12-15, valueOrId 16-31
//   word 2: optionFlags 0-4, smallField 5-7, effectType 8-12, exponent 13-15,
//           sub-index low nibble 16-19, valueA 20-31
//   word 3: sub-index 0-7, valueB 8-19, valueC 20-31 (kinds 4, 9, 10: two 16-bit
//           words; kind 6: four flicker bytes; kind 12: a 32-bit channel offset)
//
// Values are 12-bit mantissas (valueA-C) sharing one decimal exponent.
struct Lkel : Archive::PersistentValue<171, "Lkel">
{
    enum Type : uint8_t {
        LKEL_VALUE = 0,
        LKEL_RELEASE = 1,
        LKEL_REFERENCE = 2,
        LKEL_FRAME_REF = 3,
        LKEL_LIVE_VIDEO = 4,
        LKEL_SEQUENCE_REF = 5,
        LKEL_FLICKER = 6,
        LKEL_FLICKER_COLOUR = 7,
        LKEL_TRANSPARENCY = 8,
        LKEL_TEXT_TRANSPARENCY = 9,
        LKEL_TEXT = 10,
        LKEL_PIXEL_MATRIX = 11,
        LKEL_DMX_RECORDING = 12,
    };

    static constexpr uint16_t NO_FIXEL = 0xffff;
    static constexpr uint8_t NO_FUNCTION = 255;
    // The effect type of an element that plays no effect.
    static constexpr uint8_t NO_EFFECT = 0;
    static constexpr uint32_t MANTISSA_MAX = 4095;

    // Construction and setting.
    void clear() { *this = Lkel(); }
    // The whole-scene reference to a static scene.
    void initReference(uint16_t staticSceneId);
    void setTimeA(uint32_t centiseconds) { timeACode = encodeDuration(centiseconds); }
    void setTimeB(uint32_t centiseconds) { timeBCode = encodeDuration(centiseconds); }
    // Stores a, b and c as mantissas with the smallest exponent that fits them; which of
    // them the kind keeps is in the .cpp.
    // Inline, always: the renderers set them for every element they build, and a call
    // would keep the element in memory while it is built.
    [[gnu::always_inline]] void setValues(uint32_t a, uint32_t b, uint32_t c)
    {
        uint8_t e = 0;
        switch (getType()) {
        case LKEL_FLICKER:
        case LKEL_TEXT_TRANSPARENCY:
        case LKEL_TEXT:
        case LKEL_PIXEL_MATRIX:
        case LKEL_DMX_RECORDING:
            while (a > MANTISSA_MAX) {
                a /= 10;
                ++e;
            }
            setValueA(uint16_t(a));
            break;
        case LKEL_SEQUENCE_REF:
            while (std::max(a, b) > MANTISSA_MAX) {
                a /= 10;
                b /= 10;
                ++e;
            }
            setValueA(uint16_t(a));
            setValueB(uint16_t(b));
            setValueC(uint16_t(c));
            break;
        default:
            while (std::max(a, std::max(b, c)) > MANTISSA_MAX) {
                a /= 10;
                b /= 10;
                c /= 10;
                ++e;
            }
            setValueA(uint16_t(a));
            setValueB(uint16_t(b));
            setValueC(uint16_t(c));
            break;
        }
        setExponent(e);
    }
    [[gnu::always_inline]] void setSubIndex(uint8_t n)
    {
        if (isText()) {
            setNibbleBits(n >> 4);
            setSubIndexLowNibble(n & 0xf);
        } else {
            setSubIndexByte(n);
        }
    }

    // Queries.
    Type getType() const { return Type(bits<1, 8, 4>()); }
    uint32_t timeA() const { return decodeDuration(timeACode); }
    uint32_t timeB() const { return decodeDuration(timeBCode); }
    uint64_t scaledValue() const { return scaled(valueA()); }
    uint64_t primaryValue() const
    {
        if (oneValueEffect())
            return scaled(valueA());
        return getType() == LKEL_SEQUENCE_REF ? valueC() : scaled(valueC());
    }
    uint64_t secondaryValue() const { return oneValueEffect() ? 0 : scaled(valueB()); }
    uint8_t subIndex() const { return isText() ? uint8_t(nibbleBits() << 4 | subIndexLowNibble()) : subIndexByte(); }
    uint8_t smallField() const { return oneValueEffect() ? 0 : smallBits(); }
    uint8_t nibbleField() const { return oneValueEffect() ? 0 : nibbleBits(); }
    uint8_t fiveBitField() const { return isText() ? 0 : effectType(); }
    // The target value of a non-reference element; the id-carrying queries below check
    // the kind the same way. Callers dispatch on getType() first, so a failed check is a
    // programming error that stops the program.
    uint16_t value() const
    {
        KORVEL_TRAP(getType() == LKEL_REFERENCE || getType() == LKEL_FRAME_REF || getType() == LKEL_SEQUENCE_REF || getType() == LKEL_FLICKER_COLOUR);
        return valueOrId();
    }
    uint16_t referenceIdChecked() const
    {
        KORVEL_ASSERT(getType() == LKEL_REFERENCE);
        return valueOrId();
    }
    uint16_t frameReferenceId() const
    {
        KORVEL_ASSERT(getType() == LKEL_FRAME_REF);
        return valueOrId();
    }
    uint16_t sequenceReferenceId() const
    {
        KORVEL_ASSERT(getType() == LKEL_SEQUENCE_REF || getType() == LKEL_FLICKER_COLOUR);
        return valueOrId();
    }

    bool isReference() const
    {
        const Type t = getType();
        return t == LKEL_REFERENCE || t == LKEL_FRAME_REF || t == LKEL_SEQUENCE_REF || t == LKEL_FLICKER_COLOUR;
    }

    // The fields themselves, as stored.
    uint16_t fixelId() const { return uint16_t(bits<0, 0, 16>()); }
    uint16_t orderKey() const { return uint16_t(bits<0, 16, 12>()); }
    uint8_t fadeCurve() const { return uint8_t(bits<0, 28, 4>()); }
    uint8_t funcId() const { return uint8_t(bits<1, 0, 8>()); }
    uint8_t nibbleBits() const { return uint8_t(bits<1, 12, 4>()); }
    uint16_t valueOrId() const { return uint16_t(bits<1, 16, 16>()); }
    uint8_t optionFlags() const { return uint8_t(bits<2, 0, 5>()); }
    uint8_t smallBits() const { return uint8_t(bits<2, 5, 3>()); }
    uint8_t effectType() const { return uint8_t(bits<2, 8, 5>()); }
    uint8_t exponent() const { return uint8_t(bits<2, 13, 3>()); }
    uint8_t subIndexLowNibble() const { return uint8_t(bits<2, 16, 4>()); }
    uint16_t valueA() const { return uint16_t(bits<2, 20, 12>()); }
    uint8_t subIndexByte() const { return uint8_t(bits<3, 0, 8>()); }
    uint16_t valueB() const { return uint16_t(bits<3, 8, 12>()); }
    uint16_t valueC() const { return uint16_t(bits<3, 20, 12>()); }
    uint32_t word3() const { return words[3]; }

    void setFixelId(uint16_t v) { setBits<0, 0, 16>(v); }
    void setOrderKey(uint16_t v) { setBits<0, 16, 12>(v); }
    void setFadeCurve(uint8_t v) { setBits<0, 28, 4>(v); }
    void setFuncId(uint8_t v) { setBits<1, 0, 8>(v); }
    void setType(Type v) { setBits<1, 8, 4>(v); }
    void setNibbleBits(uint8_t v) { setBits<1, 12, 4>(v); }
    void setValueOrId(uint16_t v) { setBits<1, 16, 16>(v); }
    void setOptionFlags(uint8_t v) { setBits<2, 0, 5>(v); }
    void setSmallBits(uint8_t v) { setBits<2, 5, 3>(v); }
    void setEffectType(uint8_t v) { setBits<2, 8, 5>(v); }
    void setExponent(uint8_t v) { setBits<2, 13, 3>(v); }
    void setSubIndexLowNibble(uint8_t v) { setBits<2, 16, 4>(v); }
    void setValueA(uint16_t v) { setBits<2, 20, 12>(v); }
    void setSubIndexByte(uint8_t v) { setBits<3, 0, 8>(v); }
    void setValueB(uint16_t v) { setBits<3, 8, 12>(v); }
    void setValueC(uint16_t v) { setBits<3, 20, 12>(v); }
    void setWord3(uint32_t v) { words[3] = v; }

    // Unframed; looks frame each element with tag 171. The reader converts the layouts
    // of older streams.
    void read(InStream& in);
    void write(OutStream& out) const;
    // Reads a look's elements as `in >> elements` does. From a binary file in memory the
    // elements are taken from its bytes directly: a large project holds millions of them,
    // and a call per field is most of its load. Where the array's read decodes beside it
    // (BinaryInStream::deferredDecoding), a long list whose bytes all hold elements is
    // stepped over and decoded there: it is complete once the array's read is, and is then
    // moved into `elements`, which must therefore stay where it is until then (read in
    // place, never into a temporary that is moved away).
    static void readElements(InStream& in, std::vector<Lkel>& elements);

    bool operator==(const Lkel&) const = default;

    uint32_t words[4] = {0, 0, 0, 0};
    uint16_t timeACode = 0;   // the fade
    uint16_t timeBCode = 0;   // the delay; kinds 11 and 12 a frame-array object id

private:
    // The deferred read of readElements, after the count; false where the list is read at
    // once.
    static bool readElementsDeferred(BinaryInStream& binary, uint32_t count, std::vector<Lkel>& elements);
    // The fields from any source of big-endian numbers, as the given stream version laid them out.
    template <class Source>
    void readFields(Source& in, uint16_t version);

    template <int Word, int Shift, int Width>
    uint32_t bits() const
    {
        static_assert(Shift + Width <= 32);
        return (words[Word] >> Shift) & ((uint64_t(1) << Width) - 1);
    }

    template <int Word, int Shift, int Width>
    void setBits(uint32_t v)
    {
        static_assert(Shift + Width <= 32);
        constexpr uint32_t mask = uint32_t(((uint64_t(1) << Width) - 1) << Shift);
        words[Word] = (words[Word] & ~mask) | ((v << Shift) & mask);
    }

    // Kinds 6, 9 and 10 keep one value and no effect options in the usual fields.
    bool oneValueEffect() const
    {
        const Type t = getType();
        return t == LKEL_FLICKER || t == LKEL_TEXT_TRANSPARENCY || t == LKEL_TEXT;
    }
    bool isText() const { return getType() == LKEL_TEXT_TRANSPARENCY || getType() == LKEL_TEXT; }
    uint64_t scaled(uint32_t mantissa) const
    {
        constexpr uint64_t powersOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        return mantissa * powersOfTen[exponent()];
    }
};

static_assert(sizeof(Lkel) == 20, "looks copy their elements as 20-byte records");
static_assert(std::is_trivially_copyable_v<Lkel>, "looks copy their elements with plain memory copies");
