/*
 * Converts fixture type keys to and from text and streams, turning older layouts into the present
 * three fields. Older text and stream forms end in fromLegacy, which splits the combined model
 * number. Embedded keys add a frame around the content, and the stream version decides separately
 * about the frame and about the content.
 */
#include "output/fixture_model_key.h"

#include <QtCore/QRegularExpression>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace fixture_model_key_detail {

// Compiled once; \A and \z so that a trailing line feed fails like any other blank.
const QRegularExpression& fullForm()
{
    static const QRegularExpression pattern(QStringLiteral("\\Afmk:(\\d+)/(\\d+)/(\\d+)\\z"));
    return pattern;
}

const QRegularExpression& legacyPrefixedForm()
{
    static const QRegularExpression pattern(QStringLiteral("\\Afmk:(\\d+)/(\\d+)\\z"));
    return pattern;
}

const QRegularExpression& legacyForm()
{
    static const QRegularExpression pattern(QStringLiteral("\\A(\\d+)/(\\d+)\\z"));
    return pattern;
}

const QRegularExpression& numberForm()
{
    static const QRegularExpression pattern(QStringLiteral("\\A(\\d+)\\z"));
    return pattern;
}

// Too large for 32 bits converts to 0.
uint32_t number(const QRegularExpressionMatch& match, int index)
{
    return match.capturedView(index).toUInt();
}

} // namespace fixture_model_key_detail

// Fields that are not given are printed as their all-ones numbers. The null key becomes
// "fmk:32767/1023/127", which fromString turns back into the null key.
QString FixtureModelKey::toString() const
{
    return QStringLiteral("fmk:%1/%2/%3").arg(manufacturerId()).arg(modelId()).arg(modeId());
}

bool FixtureModelKey::fromString(const QString& text)
{
    using namespace fixture_model_key_detail;

    QRegularExpressionMatch match = fullForm().match(text);
    if (match.hasMatch()) {
        *this = FixtureModelKey(number(match, 1), number(match, 2), number(match, 3));
        return true;
    }
    match = legacyPrefixedForm().match(text);
    if (!match.hasMatch())
        match = legacyForm().match(text);
    // In "5/1091" the legacy number splits into model 1091 >> 6 = 17 and mode 1091 & 63 = 3, the
    // same key as "fmk:5/17/3".
    if (match.hasMatch()) {
        *this = fromLegacy(number(match, 1), uint16_t(number(match, 2)));
        return true;
    }
    match = numberForm().match(text);
    if (match.hasMatch()) {
        // The single number 328771 is 5 * 65536 + 1091, so it gives that same key.
        const uint32_t packed = number(match, 1);
        *this = fromLegacy(packed >> 16, uint16_t(packed));
        return true;
    }
    return false;
}

void FixtureModelKey::write(OutStream& out) const
{
    out << quint16(manufacturerId()) << quint16(modelId()) << quint16(modeId());
}

void FixtureModelKey::read(InStream& in)
{
    // Versions 264 and 265 already frame an embedded key but still hold the legacy pair inside, so
    // this limit differs from the one in readEmbedded.
    if (in.version() < 266) {
        readLegacy(in);
        return;
    }
    quint16 manufacturer = 0;
    quint16 model = 0;
    quint16 mode = 0;
    in >> manufacturer >> model >> mode;
    *this = FixtureModelKey(manufacturer, model, mode);
}

// The legacy mode has 6 bits and can't reach NO_MODE: a model number of 65535 gives model 1023 and
// mode 63, which is neither valid nor the null key.
void FixtureModelKey::readLegacy(InStream& in)
{
    quint16 manufacturer = 0;
    quint16 legacyModel = 0;
    in >> manufacturer >> legacyModel;
    *this = fromLegacy(manufacturer, legacyModel);
}

void FixtureModelKey::readEmbedded(InStream& in)
{
    if (in.version() >= 264)
        Archive::readFramed(in, *this);
    else
        readLegacy(in);
}

void FixtureModelKey::writeEmbedded(OutStream& out) const
{
    Archive::writeFramed(out, *this);
}

// Leaves replacement untouched when it returns false. New ids start at 64, above the modes listed
// here, so a replaced key is not replaced again.
bool FixtureModelKey::isLegacyModel(FixtureModelKey key, FixtureModelKey& replacement)
{
    struct LegacyModes
    {
        uint16_t modelId;
        uint8_t firstMode;
        uint8_t lastMode;
        // n is the mode's low bit, or its distance from the first mode.
        bool byLowBit;
    };
    static constexpr LegacyModes legacyModes[] = {
        {17, 4, 5, true},
        {11, 2, 3, true},
        {83, 2, 3, true},
        {12, 6, 9, false},
    };
    if (key.manufacturerId() != 0)
        return false;
    for (const LegacyModes& entry : legacyModes) {
        if (key.modelId() != entry.modelId || key.modeId() < entry.firstMode || key.modeId() > entry.lastMode)
            continue;
        // Model 17 maps modes 4 and 5 to 64 and 65; model 12 maps modes 6 to 9 to 64 to 67.
        const int n = entry.byLowBit ? key.modeId() & 1 : key.modeId() - entry.firstMode;
        replacement = key;
        replacement.setModeId(64 + n);
        return true;
    }
    return false;
}
