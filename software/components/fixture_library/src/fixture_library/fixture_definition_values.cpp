// The small value languages of definition lines: parameter ranges, element positions,
// patch maps and hue tables.

#include <QtCore/QRegularExpression>

#include "fixture_library/fixture_library_parser.h"
#include "fixture_library/fixture_library_parser_detail.h"
#include "output/fixture_definition_vocabulary.h"

namespace FixtureLibraryParser {

namespace {

using detail::lineMessage;

// Numbers or empty fields separated by commas (at least one), optionally ending in a
// backslash that continues the list on the next line.
const QRegularExpression& continuedListPattern()
{
    // Blanks are accepted at the start and after a comma but not before one: "1, 2" matches, "1
    // ,2" does not. The backslash stays outside the capture, so "1,,3\" yields the fields "1", ""
    // and "3".
    static const QRegularExpression pattern(QStringLiteral("^\\s*((?:(?:\\d+)?,\\s*)+(?:\\d+)?)\\\\?$"));
    return pattern;
}

// The same list without the continuation mark, for a value that has to be complete on its line:
// "10,20\" is refused here.
const QRegularExpression& closedListPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*((?:(?:\\d+)?,\\s*)+(?:\\d+)?)$"));
    return pattern;
}

const QRegularExpression& pointPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\((-?(?:\\d*.)\\d*),(-?(?:\\d*.)\\d*)\\)"));
    return pattern;
}

bool endsWithBackslash(const QString& text)
{
    return text.endsWith(QLatin1Char('\\'));
}

// The fields of a list, empty ones kept; an empty field reads as 0.
QStringList listFields(const QRegularExpressionMatch& match)
{
    // A trailing comma counts as one more empty field: "1,2," gives three fields, which matters to
    // callers that compare the count or advance a position per field.
    return match.captured(1).split(QLatin1Char(','));
}

} // namespace

// Accepts "low,label", "low,high,label", "low,high,flag" and "low,high,label,flag", with decimal
// numbers. The split is at each comma, so a label cannot contain one.
std::optional<ParamRange> parseRange(const QString& value, int lineNumber, QString& error)
{
    const auto bad = [&]() -> std::optional<ParamRange> {
        error = detail::translate("Line %1: Invalid parameter range").arg(lineNumber);
        return std::nullopt;
    };

    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > 4)
        return bad();
    bool ok = false;
    const uint32_t first = parts[0].trimmed().toUInt(&ok, 10);
    if (!ok || first > 0xFFFF)
        return bad();

    ParamRange range;
    range.low = uint16_t(first);
    // With two fields the range covers one value: "10,Open" becomes 10 to 10 with SingleValue set.
    range.high = uint16_t(first);
    range.flags = 0;
    QString label;
    if (parts.size() == 2) {
        range.flags |= ParamRange::SingleValue;
        label = parts[1].trimmed();
    } else {
        const uint32_t second = parts[1].trimmed().toUInt(&ok, 10);
        if (!ok)
            return bad();
        range.high = uint16_t(second);
        // Keeps low <= high in the result and moves the direction into a flag: "255,0,Dimmer" is
        // stored as 0 to 255 with Inverted.
        if (range.high < range.low) {
            std::swap(range.low, range.high);
            range.flags |= ParamRange::Inverted;
        }
        const QString third = parts[2].trimmed();
        if (parts.size() == 3) {
            // Three fields are ambiguous. Text equal to flag word 0 is taken as the flag and
            // leaves the label empty; other text, including the remaining flag words, becomes the
            // label.
            if (third == definitionRangeFlagWord(0))
                range.flags |= ParamRange::Proportional;
            else
                label = third;
        } else {
            label = third;
            // Indexed by the position of the word in rangeFlagWords(), so both lists must keep the
            // same order.
            static const uint16_t modifierFlags[] = {ParamRange::Proportional, ParamRange::Centre, ParamRange::Wrap};
            const int modifier =
                FixtureDefinitionVocabulary::indexIn(FixtureDefinitionVocabulary::rangeFlagWords(), parts[3].trimmed());
            // The cast turns a negative index into a huge number, so this one test refuses it
            // together with an index past the three flags.
            if (size_t(modifier) >= std::size(modifierFlags))
                return bad();
            range.flags |= modifierFlags[modifier];
        }
    }
    // The plus sign is only noted in the flags; it stays part of rawLabel.
    if (label.endsWith(QLatin1Char('+')))
        range.flags |= ParamRange::HiddenMarker;
    const auto words = FixtureDefinitionVocabulary::rangeModes();
    for (size_t bit = 0; bit < words.size(); ++bit) {
        // A case-sensitive search for the word anywhere in the label, so several modes can be set
        // at once. Bit n belongs to word n: a label holding words 0 and 3 sets the bits 1 and 8.
        // Reordering the vocabulary would change the meaning of the bits.
        if (label.contains(QLatin1String(words[bit])))
            range.modes |= uint16_t(1u << bit);
    }
    range.rawLabel = label;
    return range;
}

// Appends the points of one line to those already in the state, so continuation lines add up. Text
// between points is skipped; the line fails only if it holds no point at all.
bool parseGeometry(const QString& line, ParseState& state, QString& error)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    QString text = line;
    // Without blanks the backslash test at the end also works for a line with spaces after the
    // mark.
    text.remove(whiteSpace);
    QRegularExpressionMatchIterator matches = pointPattern().globalMatch(text);
    bool any = false;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        state.geometryPoints.emplace_back(match.captured(1).toFloat(), match.captured(2).toFloat());
        any = true;
    }
    if (!any) {
        error = lineMessage(state, "Line %1: Badly formed geometry");
        return false;
    }
    state.geometryContinues = endsWithBackslash(text);
    return true;
}

// Lays one line of a patch map into the model's list. patchMapPosition carries the write position
// over to a continuation line, and a later map starts again at 0 on top of the earlier one. Group
// A with "1,,3" followed by group B with ",2," gives A, B, A.
bool parsePatchMap(const QString& line, ParseState& state, QString& error)
{
    const QRegularExpressionMatch match = continuedListPattern().match(line);
    if (!match.hasMatch()) {
        error = lineMessage(state, "Line %1: Badly formed patchmap");
        return false;
    }
    std::vector<PatchMapEntry>& lookup = state.model.patchMap;
    for (const QString& field : listFields(match)) {
        const QString number = field.trimmed();
        // The position advances before the test for an empty field, because an empty field also
        // uses up a slot.
        const size_t position = size_t(state.patchMapPosition++);
        if (number.isEmpty()) {
            // A placeholder that a later patch map of another group may fill.
            if (position >= lookup.size())
                lookup.emplace_back(PatchMapEntry::NO_GROUP, PatchMapEntry::NO_INDEX);
            continue;
        }
        // Numbers in the definition count from 1, stored indexes from 0: "5" is stored as 4.
        const PatchMapEntry entry(state.patchGroup, uint16_t(number.toUInt(nullptr, 10) - 1));
        if (position >= lookup.size())
            lookup.push_back(entry);
        else
            lookup[position] = entry;
    }
    state.patchMapContinues = endsWithBackslash(line);
    // Only the last line of a list resets the position; resetting on a continued line would make
    // the next line overwrite this one.
    if (!state.patchMapContinues)
        state.patchMapPosition = 0;
    return true;
}

// Builds a parameter that spans its whole channel, 0 to 65535 for the two 16-bit types and 0 to
// 255 for the others, with the top value as highlight. The function is looked up first, so an
// unknown name adds nothing. The id is also handed back through addedFunctionIds.
bool addHueParameter(ParseState& state, const QString& functionName, const QString& channelName, int32_t type,
                     uint16_t channelOffset, std::vector<uint16_t>& addedFunctionIds, QString& error)
{
    const uint16_t functionId = functionIdByName(functionName, detail::functionIdsOf(state));
    if (functionId == NO_FUNCTION) {
        error = detail::missingFunctionMessage(state, functionName);
        return false;
    }
    const uint16_t full = type == Ltp16Bit || type == Htp16Bit ? 0xFFFF : 0xFF;
    Parameter parameter;
    parameter.type = type;
    parameter.patchOffset = channelOffset;
    parameter.highlightValue = full;
    parameter.ranges = {ParamRange(0, full, channelName, ParamRange::Proportional, 0)};
    state.element.parameters.emplace(functionId, std::move(parameter));
    addedFunctionIds.push_back(functionId);
    return true;
}

// One line is one row of the table: field c goes to table c at level hueRow. The tables must
// already exist, since their number decides how many fields a row needs.
bool parseHueTable(const QString& line, ParseState& state, QString& error)
{
    const QRegularExpressionMatch match = continuedListPattern().match(line);
    if (!match.hasMatch()) {
        error = lineMessage(state, "Line %1: Badly formed huetable");
        return false;
    }
    const QStringList fields = listFields(match);
    std::vector<HueTable>& tables = state.model.hueTables;
    if (size_t(fields.size()) != tables.size()) {
        error = lineMessage(state, "Line %1: Incorrect hue channel count");
        return false;
    }
    // Has to come before the write, as hueRow indexes the fixed number of levels.
    if (state.hueRow >= HueTable::POSITIONS) {
        error = detail::translate("Hue table is too large");
        return false;
    }
    for (qsizetype c = 0; c < fields.size(); ++c)
        tables[size_t(c)].levels[size_t(state.hueRow)] = uint8_t(fields[c].trimmed().toUInt(nullptr, 10));
    ++state.hueRow;

    state.hueTableContinues = endsWithBackslash(line);
    // Too few rows can only be noticed when the list ends, so the count is compared on the line
    // without a backslash.
    if (!state.hueTableContinues && state.hueRow != HueTable::POSITIONS) {
        error = detail::translate("Hue table is incorrect size");
        return false;
    }
    return true;
}

namespace detail {

// Sets the white level of each hue table from one complete list. Both checks come before the first
// write, so a refused line leaves the tables as they were.
bool parseHueWhite(const QString& value, ParseState& state, QString& error)
{
    if (!(state.element.flags & FixtureModelElement::HueTableMixing)) {
        error = lineMessage(state, "Line %1: huetable keyword without hueparams keyword");
        return false;
    }
    const QRegularExpressionMatch match = closedListPattern().match(value);
    std::vector<HueTable>& tables = state.model.hueTables;
    const QStringList fields = match.hasMatch() ? listFields(match) : QStringList();
    if (!match.hasMatch() || size_t(fields.size()) != tables.size()) {
        error = lineMessage(state, "Line %1: Badly formed huewhite");
        return false;
    }
    for (qsizetype i = 0; i < fields.size(); ++i)
        tables[size_t(i)].white = uint8_t(fields[i].trimmed().toUInt(nullptr, 10));
    return true;
}

} // namespace detail

} // namespace FixtureLibraryParser
