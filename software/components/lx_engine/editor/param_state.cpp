/*
 * Converts between the editor's wide fields and the packed look element. `fromLkel` writes only
 * the fields the element supplies, so it relies on `reset` having run; `toLkel` clears its target
 * first and cuts values to their packed width.
 */
#include "editor/param_state.h"

#include <algorithm>

#include "programming/lkel.h"

namespace {
// Bits of the option field (third word, bits 0-4).
constexpr uint8_t INVERT_BIT = 0x01;
constexpr uint8_t OPTION_BIT = 0x02;
constexpr uint8_t EXTRA_BIT = 0x10;
} // namespace

void ParamState::reset()
{
    const uint8_t keptExtra = extra;
    *this = ParamState();
    extra = keptExtra;
}

void ParamState::fromLkel(const Lkel& lkel)
{
    // A release carries no value: `value` stays unset and only the flag tells it from an untouched
    // state.
    if (lkel.getType() == Lkel::LKEL_RELEASE) {
        flags = Released;
        return;
    }
    flags = InLook;
    value = lkel.valueOrId();
    editCode = lkel.fadeCurve();
    effectKind = lkel.fiveBitField();
    // Returning here leaves `extra` as `reset` kept it; only a stored effect overwrites it.
    if (effectKind == Lkel::NO_EFFECT)
        return;
    effectSize = uint32_t(lkel.subIndexByte()) << 8;
    effectPeriod = uint32_t(lkel.scaledValue());
    effectOffset = uint32_t(lkel.secondaryValue());
    elementPeriod = uint32_t(lkel.primaryValue());
    offsetMode = lkel.nibbleField();
    modeBits = lkel.smallField();
    const uint8_t options = lkel.optionFlags();
    invert = (options & INVERT_BIT) ? 1 : 0;
    option = (options & OPTION_BIT) ? 1 : 0;
    extra = (options & EXTRA_BIT) ? 1 : 0;
    flags |= EffectSet;
}

void ParamState::toLkel(uint16_t elementId, uint8_t functionId, Lkel& lkel) const
{
    lkel.clear();
    lkel.setFixelId(elementId);
    lkel.setFuncId(functionId);
    lkel.setValueOrId(value);
    lkel.setFadeCurve(uint8_t(editCode & 0xF));
    if ((effectKind & 0x1F) == Lkel::NO_EFFECT)
        return;
    lkel.setEffectType(uint8_t(effectKind & 0x1F));
    // Only the high byte is stored, so 0x12FF reads back as 0x1200. The limit comes before the
    // shift, so 70000 becomes 255 instead of wrapping to 17.
    lkel.setSubIndexByte(uint8_t(std::min<uint32_t>(effectSize, 65535) >> 8));
    lkel.setValues(effectPeriod, effectOffset, elementPeriod);
    lkel.setNibbleBits(uint8_t(offsetMode & 0xF));
    lkel.setSmallBits(uint8_t(modeBits & 0x7));
    lkel.setOptionFlags(uint8_t((invert ? INVERT_BIT : 0) | (option ? OPTION_BIT : 0) | (extra ? EXTRA_BIT : 0)));
}

void makeReleaseLkel(uint16_t elementId, uint8_t functionId, Lkel& lkel)
{
    lkel.clear();
    lkel.setFuncId(functionId);
    lkel.setType(Lkel::LKEL_RELEASE);
    lkel.setFixelId(elementId);
}
