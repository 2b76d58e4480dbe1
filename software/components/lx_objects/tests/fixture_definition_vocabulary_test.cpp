/*
 * Pins down the word tables of fixture definitions: which word stands at which position, which bit
 * a category letter selects and how a keyword line is written. The positions are spelled out as
 * numbers, because a reordered table would otherwise go unnoticed. Among the lookups checked here,
 * those by text give -1 for an unknown word, those by position give an empty word, and the
 * category lookup gives 0.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>

#include "output/fixture_definition_vocabulary.h"

namespace fixture_definition_vocabulary_test {

TEST(FixtureDefinitionVocabulary, LookupsByTextAreExactAndCaseSensitive)
{
    struct Row
    {
        const char* what;
        int (*lookup)(QStringView);
        const char* text;
        int index;
    };
    // Near misses matter as much as hits: "led" is 4 and "LED" is 12, so folding case would merge
    // two model classes, and "name " with its trailing space is no keyword because nothing is
    // trimmed.
    const Row rows[] = {
        {"keyword", &definitionKeywordIndex, "version", 1},
        {"keyword", &definitionKeywordIndex, "Version", -1},
        {"keyword", &definitionKeywordIndex, "//", 0},
        {"keyword", &definitionKeywordIndex, "patchdirection", 45},
        {"keyword", &definitionKeywordIndex, "name ", -1},
        {"keyword", &definitionKeywordIndex, "", -1},
        {"model class", &definitionModelClassIndex, "led", 4},
        {"model class", &definitionModelClassIndex, "LED", 12},
        {"model class", &definitionModelClassIndex, "kvessa", 11},
        {"dimmer curve", &definitionDimmerCurveIndex, "squarelaw", 7},
        {"dimmer curve", &definitionDimmerCurveIndex, "square", 8},
        {"parameter type", &definitionParameterTypeIndex, "htp16bit", 3},
        {"parameter type", &definitionParameterTypeIndex, "htp16", 4},
        {"shape", &definitionShapeIndex, "square", 0},
        {"shape", &definitionShapeIndex, "circular", 1},
        {"shape", &definitionShapeIndex, "round", 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.lookup(QString::fromLatin1(row.text)), row.index) << row.what << " \"" << row.text << "\"";
}

TEST(FixtureDefinitionVocabulary, KeywordPositionsMatchTheirNames)
{
    // Valid positions run from 0 to 45. The loop checks that word and position lead back to each
    // other, which also fails if a word occurs twice.
    EXPECT_EQ(FixtureDefinitionVocabulary::keywords().size(), 46u);
    for (int position = 0; position < 46; ++position)
        EXPECT_EQ(definitionKeywordIndex(definitionKeyword(position)), position) << position;
    EXPECT_EQ(definitionKeyword(int(DefinitionKeyword::Uuid)), QStringLiteral("uuid"));
    EXPECT_EQ(definitionKeyword(int(DefinitionKeyword::Name)), QStringLiteral("name"));
    EXPECT_EQ(definitionKeyword(int(DefinitionKeyword::InvertIntensity)), QStringLiteral("invert_intensity"));
    EXPECT_EQ(definitionKeyword(int(DefinitionKeyword::PatchDirection)), QStringLiteral("patchdirection"));
}

TEST(FixtureDefinitionVocabulary, LookupsByPosition)
{
    struct Row
    {
        QString (*lookup)(int);
        int position;
        const char* word;
    };
    // Rows with an empty word show that a position without a word is answered, not rejected.
    // Category 8 has no letters, while 9 gives all eight in bit order.
    const Row rows[] = {
        {&definitionRangeModeWord, 10, "scan"},
        {&definitionRangeModeWord, 6, ">>"},
        {&definitionRangeModeWord, 11, ""},
        {&definitionRangeFlagWord, 1, "CENTRE"},
        {&definitionRangeFlagWord, 3, ""},
        {&definitionPatchGroupName, 1, "fixture"},
        {&definitionPatchGroupName, 2, ""},
        {&definitionCrossfadeName, 1, "snap"},
        {&definitionCategoryLetter, 8, ""},
        {&definitionCategoryLetter, 9, "ipcbsmla"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.lookup(row.position), QString::fromLatin1(row.word)) << row.position;
}

TEST(FixtureDefinitionVocabulary, CategoryLettersGiveTheirBits)
{
    // The place in this string is the bit number: "i" gives 1, "c" gives 4 and "a" gives 128.
    // Longer strings give 0 even if each letter is valid, so bits are not combined.
    const char* letters = "ipcbsmla";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(definitionCategoryBit(QString(QChar(letters[i]))), 1 << i) << letters[i];
    for (const char* other : {"", "x", "B", "ipcbsmla", "ip"})
        EXPECT_EQ(definitionCategoryBit(QString::fromLatin1(other)), 0) << other;
}

TEST(FixtureDefinitionVocabulary, WritesOneKeywordLine)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writeDefinitionKeywordLine(buffer, 43, QStringLiteral("Foo")));
    EXPECT_TRUE(writeDefinitionKeywordLine(buffer, int(DefinitionKeyword::Uuid),
                                           QStringLiteral("{0b7c3a1e-8f52-4d6b-9a0e-2c4f6e8d1b3a}")));
    EXPECT_TRUE(writeDefinitionKeywordLine(buffer, 43, QStringLiteral("Zo\u00eb")));
    // Lines end in CR LF, and U+00EB comes out as the two UTF-8 bytes c3 ab.
    EXPECT_EQ(buffer.data(), QByteArray("name = Foo\r\n"
                                        "uuid = {0b7c3a1e-8f52-4d6b-9a0e-2c4f6e8d1b3a}\r\n"
                                        "name = Zo\xc3\xab\r\n"));

    QBuffer untouched;
    untouched.open(QIODevice::WriteOnly);
    // 46 and -1 lie just outside the table; the call has to refuse them before writing, since the
    // buffer must stay empty.
    EXPECT_FALSE(writeDefinitionKeywordLine(untouched, 46, QStringLiteral("Foo")));
    EXPECT_FALSE(writeDefinitionKeywordLine(untouched, -1, QStringLiteral("Foo")));
    EXPECT_TRUE(untouched.data().isEmpty());

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(writeDefinitionKeywordLine(readOnly, 43, QStringLiteral("Foo")));
}

TEST(FixtureDefinitionVocabulary, BuiltInFunctionsInTheirFixedOrder)
{
    const auto functions = FixtureDefinitionVocabulary::builtInFunctions();
    // Fatal on a mismatch, because the loop below indexes the 28 entries of numbers by position
    // and a longer list would run past them.
    ASSERT_EQ(functions.size(), 28u);
    // "Colour" (11) comes before "Colour Mode" (10), "Colour 2" (13) before "Colour Mode 2" (12).
    const int numbers[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 13, 12,
                           14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
    // Position and number differ only at 10 to 13: position 10 holds number 11, position 11 holds
    // 10.
    for (size_t i = 0; i < functions.size(); ++i)
        EXPECT_EQ(functions[i].number, numbers[i]) << functions[i].name;
    EXPECT_STREQ(functions[10].name, "Colour");
    EXPECT_STREQ(functions[17].name, "Gobo <>");
    EXPECT_EQ(functions[17].kind, 3);
    EXPECT_STREQ(functions[27].name, "Brightness");
    EXPECT_EQ(functions[27].kind, 7);
    // Every kind names a category letter.
    for (const auto& function : functions)
        EXPECT_EQ(definitionCategoryBit(definitionCategoryLetter(function.kind)), 1 << function.kind) << function.name;
    // Outside the keyword lookup, a word that is no keyword has the table size.
    EXPECT_EQ(FixtureDefinitionVocabulary::indexIn(FixtureDefinitionVocabulary::keywords(), u"Version"), 46);
}

} // namespace fixture_definition_vocabulary_test
