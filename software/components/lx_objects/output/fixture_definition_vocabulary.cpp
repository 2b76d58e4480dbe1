/*
 * Maps between the words of definition files and their numeric values through fixed tables, in
 * which the position of a word is its value. Text lookups go through indexIn, which answers with
 * the table's size for an unknown word; position lookups go through entryOrEmpty, which answers
 * with a null string for anything outside the table. The public functions mostly just choose the
 * table, and the keyword writer uses the same table to build complete lines. Reordering or
 * inserting entries therefore changes the meaning of values on both paths.
 */
#include "output/fixture_definition_vocabulary.h"

#include <array>

#include <QtCore/QIODevice>

namespace FixtureDefinitionVocabulary {

namespace detail {

// Must stay in the order of DefinitionKeyword, from "//" at Comment = 0 to "patchdirection" at
// PatchDirection = 45. Too many words for the stated size fail to compile, but too few would
// compile and leave null pointers at the end.
constexpr std::array<const char*, 46> keywordTable = {
    "//", "version", "count", "fixture", "manuid", "modelid", "modeid", "estaid",
    "rdmmodelid", "rdmmodeid", "rdmkey", "aliasid", "uuid", "class", "standard", "element",
    "hidden", "dimensions", "elementcount", "dimmercurve", "output", "patchgroup", "parameter", "movement",
    "deflection", "offset", "default", "highlight", "crossfade", "type", "range", "geometry",
    "patchmap", "constant", "shape", "invert_intensity", "white_mode", "personality", "generator", "hueparams",
    "huetable", "huewhite", "duplicate", "name", "yoke", "patchdirection",
};

// "unknown" is a word of its own at position 0, distinct from a word that is not listed, which
// gives 12.
constexpr std::array<const char*, 12> modelClassTable = {
    "unknown", "conventional", "accessory", "controller", "led", "spot",
    "wash", "mirror", "media", "dali", "fountain", "kvessa",
};

// Positions 0 to 7 are the numbers of the built-in curves that DimmerCurveId refers to, so a new
// word cannot be put between these.
constexpr std::array<const char*, 8> dimmerCurveTable = {
    "linear", "nondim", "prewarm5", "prewarm10", "accelerate", "brake", "damped", "squarelaw",
};

constexpr std::array<const char*, 4> parameterTypeTable = {"ltp8bit", "htp8bit", "ltp16bit", "htp16bit"};

constexpr std::array<const char*, 2> shapeTable = {"square", "circular"};

constexpr std::array<const char*, 2> crossfadeTable = {"linear", "snap"};

constexpr std::array<const char*, 2> patchGroupTable = {"intensity", "fixture"};

// The spin words differ only in their last character, which is enough because lookups compare the
// whole word and never a prefix.
constexpr std::array<const char*, 11> rangeModeTable = {
    "continuous", "snap", "spin>", "spin<", "spin=", "index", ">>", "<<", "<>", "shake", "scan",
};

constexpr std::array<const char*, 3> rangeFlagTable = {"%", "CENTRE", "WRAP"};

// The first eight entries are the single letters whose position gives the category bit. The last
// two are not categories, and definitionCategoryBit leaves them out.
constexpr std::array<const char*, 10> categoryLetterTable = {
    "i", "p", "c", "b", "s", "m", "l", "a", "", "ipcbsmla",
};

// Look entries up by their number field, not by index: index 10 holds number 11 (Colour) and index
// 11 holds number 10 (Colour Mode), and 13 and 12 are swapped likewise. The third value is a bit
// position, so Amber with 7 belongs to category bit 1 << 7 = 128.
constexpr std::array<BuiltInFunction, 28> builtInFunctionTable = {{
    {0, "Intensity", 0},
    {1, "Cyan", 2},
    {2, "Magenta", 2},
    {3, "Yellow", 2},
    {4, "Colour Temperature", 2},
    {5, "Amber", 7},
    {6, "White", 7},
    {7, "Strobe", 0},
    {8, "Pan", 1},
    {9, "Tilt", 1},
    {11, "Colour", 2},
    {10, "Colour Mode", 2},
    {13, "Colour 2", 2},
    {12, "Colour Mode 2", 2},
    {14, "Gobo Mode", 3},
    {15, "Gobo", 3},
    {16, "Gobo <> Mode", 3},
    {17, "Gobo <>", 3},
    {18, "Gobo Mode 2", 3},
    {19, "Gobo 2", 3},
    {20, "Gobo <> Mode 2", 3},
    {21, "Gobo <> 2", 3},
    {22, "Iris", 4},
    {23, "Warm White", 7},
    {24, "Cool White", 7},
    {25, "Hue", 7},
    {26, "Saturation", 7},
    {27, "Brightness", 7},
}};

QString entryOrEmpty(std::span<const char* const> table, int position)
{
    // The negative test comes before the conversion to an unsigned size. The table's size itself
    // is also refused, so a "not found" result from indexIn passed on to here gives a null string.
    if (position < 0 || size_t(position) >= table.size())
        return QString();
    return QString::fromLatin1(table[position]);
}

} // namespace detail

// The spans view constant tables with static storage, so callers may keep them for as long as the
// program runs.
std::span<const BuiltInFunction> builtInFunctions() { return detail::builtInFunctionTable; }
std::span<const char* const> keywords() { return detail::keywordTable; }
std::span<const char* const> modelClasses() { return detail::modelClassTable; }
std::span<const char* const> dimmerCurves() { return detail::dimmerCurveTable; }
std::span<const char* const> parameterTypes() { return detail::parameterTypeTable; }
std::span<const char* const> shapes() { return detail::shapeTable; }
std::span<const char* const> crossfadeTypes() { return detail::crossfadeTable; }
std::span<const char* const> patchGroups() { return detail::patchGroupTable; }
std::span<const char* const> rangeModes() { return detail::rangeModeTable; }
std::span<const char* const> rangeFlagWords() { return detail::rangeFlagTable; }
std::span<const char* const> categoryLetters() { return detail::categoryLetterTable; }

int indexIn(std::span<const char* const> table, QStringView text)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (text == QLatin1String(table[i]))
            return int(i);
    }
    return int(table.size());
}

} // namespace FixtureDefinitionVocabulary

int definitionKeywordIndex(QStringView text)
{
    const auto table = FixtureDefinitionVocabulary::keywords();
    const int index = FixtureDefinitionVocabulary::indexIn(table, text);
    // Turns the table-size answer into -1. The other index functions pass that answer on
    // unchanged, so their callers must test against the size of the table in question instead.
    return size_t(index) == table.size() ? -1 : index;
}

int definitionModelClassIndex(QStringView text)
{
    return FixtureDefinitionVocabulary::indexIn(FixtureDefinitionVocabulary::modelClasses(), text);
}

int definitionDimmerCurveIndex(QStringView text)
{
    return FixtureDefinitionVocabulary::indexIn(FixtureDefinitionVocabulary::dimmerCurves(), text);
}

int definitionParameterTypeIndex(QStringView text)
{
    return FixtureDefinitionVocabulary::indexIn(FixtureDefinitionVocabulary::parameterTypes(), text);
}

int definitionShapeIndex(QStringView text)
{
    return FixtureDefinitionVocabulary::indexIn(FixtureDefinitionVocabulary::shapes(), text);
}

// The unchecked lookups still refuse a bad position quietly rather than read past a table.
QString definitionKeyword(int position)
{
    return FixtureDefinitionVocabulary::detail::entryOrEmpty(FixtureDefinitionVocabulary::keywords(), position);
}

QString definitionCrossfadeName(int position)
{
    return FixtureDefinitionVocabulary::detail::entryOrEmpty(FixtureDefinitionVocabulary::crossfadeTypes(), position);
}

QString definitionCategoryLetter(int position)
{
    return FixtureDefinitionVocabulary::detail::entryOrEmpty(FixtureDefinitionVocabulary::categoryLetters(), position);
}

QString definitionPatchGroupName(int position)
{
    return FixtureDefinitionVocabulary::detail::entryOrEmpty(FixtureDefinitionVocabulary::patchGroups(), position);
}

QString definitionRangeModeWord(int position)
{
    return FixtureDefinitionVocabulary::detail::entryOrEmpty(FixtureDefinitionVocabulary::rangeModes(), position);
}

QString definitionRangeFlagWord(int position)
{
    return FixtureDefinitionVocabulary::detail::entryOrEmpty(FixtureDefinitionVocabulary::rangeFlagWords(), position);
}

int definitionCategoryBit(QStringView letter)
{
    // Searching only the eight letters keeps the last two table entries from matching, which would
    // yield the bits 256 and 512. "c" at position 2 gives 1 << 2 = 4.
    const auto letters = FixtureDefinitionVocabulary::categoryLetters().first(8);
    const int position = FixtureDefinitionVocabulary::indexIn(letters, letter);
    return size_t(position) < letters.size() ? 1 << position : 0;
}

bool writeDefinitionKeywordLine(QIODevice& device, int keyword, const QString& value)
{
    const auto table = FixtureDefinitionVocabulary::keywords();
    if (keyword < 0 || size_t(keyword) >= table.size())
        return false;
    // The whole line is built first so that the device gets it in one call. Keyword 1 with the
    // value "3" becomes "version = 3" and a CR LF pair, 13 bytes in all.
    const QByteArray line = (QLatin1String(table[keyword]) + QStringLiteral(" = ") + value
                             + QStringLiteral("\r\n"))
                                .toUtf8();
    // A failed write gives -1 and so false, but a partial write still counts as success; a caller
    // that needs the full line on the device has to check that itself.
    return device.write(line) > 0;
}
