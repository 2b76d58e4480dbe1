/*
 * Turns one text line into a Function by cutting the comment, trimming, and matching the rest
 * against a pattern that is built once.
 */
#include "output/fixture_library_parser.h"

#include <QtCore/QRegularExpression>

#include "output/fixture_definition_vocabulary.h"
#include "output/function.h"

namespace fixture_library_parser_detail {

const QRegularExpression& functionLinePattern()
{
    // The name group is lazy, so blanks before the equals sign stay out of it.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(.+?)\\s*=\\s*([%1])\\s*$")
            .arg(definitionCategoryLetter(FixtureDefinitionVocabulary::ALL_CATEGORY_LETTERS)));
    return pattern;
}

} // namespace fixture_library_parser_detail

std::unique_ptr<Function> FixtureLibraryParser::parseFunctionLine(const QString& line)
{
    QString text = line;
    // Cut before matching, because the pattern allows nothing but blanks after the category
    // letter.
    const qsizetype comment = text.indexOf(definitionKeyword(int(DefinitionKeyword::Comment)));
    if (comment >= 0)
        text.truncate(comment);
    text = text.trimmed();

    const QRegularExpressionMatch match = fixture_library_parser_detail::functionLinePattern().match(text);
    if (!match.hasMatch())
        return nullptr;
    return std::make_unique<Function>(match.captured(1), definitionCategoryBit(match.capturedView(2)));
}
