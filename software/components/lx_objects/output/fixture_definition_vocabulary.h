#pragma once

#include <cstdint>
#include <span>

#include <QtCore/QString>
#include <QtCore/QStringView>

class QIODevice;

// The words of the fixture library's definition files ("keyword = value" lines) and of
// their enumerated values. A word's position in its table is the value it stands for.
// Lookups by text are case-sensitive and compare whole words.

// The keywords, by position.
enum class DefinitionKeyword : int
{
    Comment = 0,
    Version,
    Count,
    Fixture,
    ManufacturerId,
    ModelId,
    ModeId,
    EstaId,
    RdmModelId,
    RdmModeId,
    RdmKey,
    AliasId,
    Uuid,
    Class,
    Standard,
    Element,
    Hidden,
    Dimensions,
    ElementCount,
    DimmerCurve,
    Output,
    PatchGroup,
    Parameter,
    Movement,
    Deflection,
    Offset,
    Default,
    Highlight,
    Crossfade,
    Type,
    Range,
    Geometry,
    PatchMap,
    Constant,
    Shape,
    InvertIntensity,
    WhiteMode,
    Personality,
    Generator,
    HueParams,
    HueTable,
    HueWhite,
    Duplicate,
    Name,
    Yoke,
    PatchDirection,
};

namespace FixtureDefinitionVocabulary {

// One fixture function every new project starts with. The kind k stands for the category
// bit 1 << k (the k-th category letter).
struct BuiltInFunction
{
    int32_t number;
    const char* name;
    int32_t kind;
};

// The 28 built-in functions in their fixed order, which is not the order of their numbers.
std::span<const BuiltInFunction> builtInFunctions();

// Position 9 of the category letters: every letter, the character class of the
// functions-file line pattern.
inline constexpr int ALL_CATEGORY_LETTERS = 9;

std::span<const char* const> keywords();
std::span<const char* const> modelClasses();
std::span<const char* const> dimmerCurves();
std::span<const char* const> parameterTypes();
std::span<const char* const> shapes();
std::span<const char* const> crossfadeTypes();
std::span<const char* const> patchGroups();
std::span<const char* const> rangeModes();
std::span<const char* const> rangeFlagWords();
std::span<const char* const> categoryLetters();

// The position of the first entry equal to text, or the table's size when none is
// (46 for a word that is no keyword).
int indexIn(std::span<const char* const> table, QStringView text);

} // namespace FixtureDefinitionVocabulary

// -1 when the text is no keyword.
int definitionKeywordIndex(QStringView text);
// 12, 8, 4 and 2 (the table sizes) when not found.
int definitionModelClassIndex(QStringView text);
int definitionDimmerCurveIndex(QStringView text);
int definitionParameterTypeIndex(QStringView text);
int definitionShapeIndex(QStringView text);

// Callers pass valid positions (0..45, 0..1, 0..9).
QString definitionKeyword(int position);
QString definitionCrossfadeName(int position);
QString definitionCategoryLetter(int position);
// An empty string past the end of the table.
QString definitionPatchGroupName(int position);
QString definitionRangeModeWord(int position);
QString definitionRangeFlagWord(int position);

// The function-category bit of a letter ("i" 1 up to "a" 128); 0 for any other text.
int definitionCategoryBit(QStringView letter);

// Writes "keyword = value\r\n" as UTF-8 in one write. False without writing for a
// position that is no keyword; otherwise true when the device took any bytes.
bool writeDefinitionKeywordLine(QIODevice& device, int keyword, const QString& value);
