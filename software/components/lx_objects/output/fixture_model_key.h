#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The 32-bit key of a fixture type: manufacturer (bits 0-14), model (bits 15-24) and
// mode (bits 25-31). A field whose bits are all ones is not given; all ones in every
// field is the null key.
class FixtureModelKey : public Archive::PersistentValue<421, "FixtureModelKey">
{
public:
    static constexpr uint32_t NULL_KEY = 0xFFFFFFFFu;
    static constexpr uint32_t MANUFACTURER_MASK = 0x7FFF;
    static constexpr uint32_t MODEL_MASK = 0x3FF;
    static constexpr uint32_t MODE_MASK = 0x7F;
    static constexpr int MODEL_SHIFT = 15;
    static constexpr int MODE_SHIFT = 25;
    static constexpr uint16_t NO_MODEL = 1023;
    static constexpr uint8_t NO_MODE = 127;
    // The manufacturer under which the user's own fixture definitions are filed.
    static constexpr uint16_t CUSTOM_MANUFACTURER = 100;

    constexpr FixtureModelKey() = default;
    constexpr explicit FixtureModelKey(uint32_t word) : m_word(word) {}
    // Each id is cut to the width of its field.
    constexpr FixtureModelKey(uint32_t manufacturerId, uint32_t modelId, uint32_t modeId)
        : m_word((manufacturerId & MANUFACTURER_MASK) | (modelId & MODEL_MASK) << MODEL_SHIFT
                 | (modeId & MODE_MASK) << MODE_SHIFT)
    {
    }

    // Older files pack model and mode into one 16-bit number: model x 64 + mode.
    static constexpr FixtureModelKey fromLegacy(uint32_t manufacturerId, uint16_t legacyModelNumber)
    {
        return FixtureModelKey(manufacturerId, legacyModelNumber >> 6, legacyModelNumber & 0x3F);
    }

    static constexpr FixtureModelKey customManufacturerKey()
    {
        return FixtureModelKey(CUSTOM_MANUFACTURER, NO_MODEL, NO_MODE);
    }

    constexpr uint32_t value() const { return m_word; }
    constexpr uint16_t manufacturerId() const { return uint16_t(m_word & MANUFACTURER_MASK); }
    constexpr uint16_t modelId() const { return uint16_t(m_word >> MODEL_SHIFT & MODEL_MASK); }
    constexpr uint8_t modeId() const { return uint8_t(m_word >> MODE_SHIFT & MODE_MASK); }

    void setManufacturerId(uint32_t id) { m_word = (m_word & ~MANUFACTURER_MASK) | (id & MANUFACTURER_MASK); }
    void setModelId(uint32_t id)
    {
        m_word = (m_word & ~(MODEL_MASK << MODEL_SHIFT)) | (id & MODEL_MASK) << MODEL_SHIFT;
    }
    void setModeId(uint32_t id) { m_word = (m_word & ~(MODE_MASK << MODE_SHIFT)) | (id & MODE_MASK) << MODE_SHIFT; }

    constexpr bool isSet() const { return m_word != NULL_KEY; }
    // A valid key may still name a model that the library lacks.
    constexpr bool isValid() const { return modelId() != NO_MODEL && modeId() != NO_MODE; }
    void makeManufacturerOnly() { m_word |= ~MANUFACTURER_MASK; }

    // "fmk:" manufacturer "/" model "/" mode, in decimal.
    QString toString() const;
    // Accepts "fmk:m/n/o", "fmk:m/legacy", "m/legacy" and one 32-bit number holding the
    // manufacturer in bits 16-30 and the legacy model number below. Leaves the key as it
    // was and returns false for any other text.
    bool fromString(const QString& text);

    // The field content of the framed form.
    void write(OutStream& out) const;
    void read(InStream& in);
    // Manufacturer id and legacy model number, whatever the stream version.
    void readLegacy(InStream& in);

    // The key as other objects embed it: framed from stream version 264, the bare
    // legacy form before.
    void readEmbedded(InStream& in);
    void writeEmbedded(OutStream& out) const;

    // Some modes of manufacturer 0 moved to new mode ids (64 + n); true with the new key
    // for those, false for every other key.
    static bool isLegacyModel(FixtureModelKey key, FixtureModelKey& replacement);

    bool operator==(const FixtureModelKey&) const = default;
    auto operator<=>(const FixtureModelKey&) const = default;

private:
    uint32_t m_word = NULL_KEY;
};

static_assert(sizeof(FixtureModelKey) == 4);
