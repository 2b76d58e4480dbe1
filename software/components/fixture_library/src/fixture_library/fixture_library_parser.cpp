/*
 * Turns the text of a fixture definition into a fixture model, and also reads the lists of
 * functions and manufacturers. Lines are stripped of comments and passed one at a time, in text
 * order, through a single parse state that holds the model being built, the open element, the
 * pending parameter and the next free channel offset. A parameter is built over several lines, so
 * it stays pending until a later line commits it, and elements are likewise closed by the lines
 * that follow them. Line handlers return false and fill an error text, which ends the parse at
 * that line. Once the text has been read without error, a completion step finishes the model.
 */
#include "fixture_library/fixture_library_parser.h"

#include <array>

#include <QtCore/QCoreApplication>
#include <QtCore/QIODevice>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include "fixture_library/fixture_library_parser_detail.h"
#include "output/fixture_definition_vocabulary.h"

namespace FixtureLibraryParser {

namespace detail {

// The text is looked up at run time under this one context, so translations must be filed under
// the same context name. A text without a translation comes back as it was passed in.
QString translate(const char* text)
{
    return QCoreApplication::translate("FixtureLibraryParser", text);
}

QString lineMessage(const ParseState& state, const char* text)
{
    return translate(text).arg(state.lineNumber);
}

// Both values go into a single arg call, which fills the placeholders in one pass. With two
// chained calls, a value taken from the definition that itself holds "%1" would be treated as
// another placeholder.
QString lineMessage(const ParseState& state, const char* text, const QString& argument)
{
    return translate(text).arg(QString::number(state.lineNumber), argument);
}

QString missingFunctionMessage(const ParseState& state, const QString& functionName)
{
    return lineMessage(state, "Line %1: Built-in function %2 is missing from the function list", functionName);
}

// Returns a reference, so the fallback has to be static: it must outlive the call. Callers can
// then search the result without checking the pointer.
const FunctionIds& functionIdsOf(const ParseState& state)
{
    static const FunctionIds none;
    return state.functionIds ? *state.functionIds : none;
}

// A function's id is its position in the function list, which is why it is used directly as an
// index. An id past the end, or a state without a list, gives an empty name instead of a bad read.
QString functionName(const ParseState& state, uint16_t functionId)
{
    if (!state.functions || functionId >= state.functions->size())
        return QString();
    return (*state.functions)[functionId].name;
}

} // namespace detail

namespace {

using detail::lineMessage;

// Where a keyword may stand. Lines of the "Anywhere" kind act even before the fixture
// line; "Parameter" lines change the pending parameter and have no check of their own.
enum class Where
{
    // This must stay the first enumerator. If the table below had fewer initialisers than its
    // declared size, the rest would be zero-initialised and so count as unrecognised.
    Unrecognised,
    Anywhere,
    Fixture,
    Element,
    Channel,
    Parameter,
};

// Indexed by the number that definitionKeywordIndex returns, so the entries must keep the order of
// the keyword list. Inserting a keyword in one place but not the other would apply the wrong check
// to the keywords after it.
constexpr std::array<Where, 46> keywordPlaces = {
    Where::Unrecognised, // "//"
    Where::Anywhere,     // version
    Where::Anywhere,     // count
    Where::Anywhere,     // fixture (its own check)
    Where::Fixture,      // manuid
    Where::Fixture,      // modelid
    Where::Fixture,      // modeid
    Where::Fixture,      // estaid
    Where::Fixture,      // rdmmodelid
    Where::Fixture,      // rdmmodeid
    Where::Fixture,      // rdmkey
    Where::Fixture,      // aliasid
    Where::Anywhere,     // uuid
    Where::Fixture,      // class
    Where::Unrecognised, // standard
    Where::Fixture,      // element
    Where::Element,      // hidden
    Where::Fixture,      // dimensions
    Where::Element,      // elementcount
    Where::Fixture,      // dimmercurve
    Where::Anywhere,     // output
    Where::Fixture,      // patchgroup
    Where::Channel,      // parameter
    Where::Anywhere,     // movement
    Where::Parameter,    // deflection
    Where::Parameter,    // offset
    Where::Parameter,    // default
    Where::Parameter,    // highlight
    Where::Parameter,    // crossfade
    Where::Parameter,    // type
    Where::Parameter,    // range
    Where::Anywhere,     // geometry
    Where::Anywhere,     // patchmap (needs a patch group)
    Where::Channel,      // constant
    Where::Fixture,      // shape
    Where::Anywhere,     // invert_intensity
    Where::Anywhere,     // white_mode
    Where::Anywhere,     // personality
    Where::Anywhere,     // generator
    Where::Channel,      // hueparams
    Where::Anywhere,     // huetable (needs hueparams)
    Where::Anywhere,     // huewhite (needs hueparams)
    Where::Channel,      // duplicate
    Where::Fixture,      // name
    Where::Fixture,      // yoke
    Where::Unrecognised, // patchdirection
};

// Accepts exactly three comma-separated groups of one to four hexadecimal digits, with no spaces
// between them. The caller relies on this when it indexes the three split parts.
const QRegularExpression& rdmKeyPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{1,4},[0-9a-fA-F]{1,4},[0-9a-fA-F]{1,4}$"));
    return pattern;
}

// Captures width and height with at most one digit after the point, the form that tenths expects.
// A value such as "12.5x8" gives "12.5" and "8".
const QRegularExpression& dimensionsPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(?:\\.\\d)?)x(\\d+(?:\\.\\d)?)"));
    return pattern;
}

const QRegularExpression& generatorPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+).(\\d+)"));
    return pattern;
}

// The accepted category letters are placed in a character class built from the vocabulary, so a
// new letter there is accepted here without a change. The name is matched lazily so that the
// spaces before the equals sign stay out of it.
const QRegularExpression& functionLinePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(.+?)\\s*=\\s*([%1])\\s*$")
            .arg(definitionCategoryLetter(FixtureDefinitionVocabulary::ALL_CATEGORY_LETTERS)));
    return pattern;
}

// The ESTA part is optional as a whole, and its number is hexadecimal while the id is decimal. The
// end anchor makes a line with other trailing text fail to match.
const QRegularExpression& manufacturerLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?<name>.+?)\\s*=\\s*(?<id>\\d+)(?:\\s*;\\s*ESTAId\\s*=\\s*(?<esta>[0-9a-fA-F]+))?$"));
    return pattern;
}

// Text that is not a number, or does not fit 32 bits, gives 0 without an error. Callers that must
// tell a bad number from a real 0 call toUInt with a flag themselves.
uint32_t decimal(const QString& value)
{
    return value.toUInt(nullptr, 10);
}

uint32_t hexadecimal(const QString& value)
{
    return value.toUInt(nullptr, 16);
}

// Removes the suffix from the end of the name and at most once. It is used for both the fixture
// and the name lines, so the two store names in the same form.
QString withoutLegacySuffix(const QString& name)
{
    const QLatin1String suffix(FixtureModelSpec::LEGACY_SUFFIX);
    return name.endsWith(suffix) ? name.left(name.size() - suffix.size()) : name;
}

// A dimension as written ("12" or "12.5") in tenths, computed without floating point so
// that "4.1" is exactly 41.
uint32_t tenths(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return decimal(text) * 10;
    // Adding the fraction unscaled is right because the pattern allows a single digit there:
    // "12.5" gives 12 * 10 + 5 = 125. Allowing two digits in the pattern would break this sum.
    return decimal(text.left(dot)) * 10 + decimal(text.mid(dot + 1));
}

void addRdmKey(ParseState& state, const RdmKey& key)
{
    state.model.spec.rdmKeys.insert(key);
}

// The common start of "parameter", "constant", "hueparams" and "duplicate".
bool beginChannelLine(ParseState& state, const QString& keyword, QString& error)
{
    if (state.patchGroup == ParseState::NO_PATCH_GROUP) {
        error = lineMessage(state, "Line %1: %2 keyword found before patchgroup keyword", keyword);
        return false;
    }
    // Channels may be listed without an element line, in which case they go into an element opened
    // here under a fixed name.
    if (!state.elementOpen) {
        state.element.name = QStringLiteral("default element");
        state.elementOpen = true;
    }
    // A new element without its own patchgroup line carries on in the group the previous element
    // ended with. If that was group 2, this element starts with a point for group 2 and 0
    // channels.
    if (state.element.patchPoints.empty() && !state.model.elements.empty()) {
        const FixtureModelElement& last = state.model.elements.back();
        if (!last.patchPoints.empty())
            state.element.patchPoints.emplace_back(last.patchPoints.back().patchGroup, 0);
    }
    if (state.parameterPending) {
        if (!commitParameter(state, error))
            return false;
        state.parameterPending = false;
    }
    return true;
}

// Channels are counted into the newest patch point because a new point is appended at each
// patchgroup line. Without a patch point this does nothing.
void growLastPatchPoint(ParseState& state, int channels)
{
    if (!state.element.patchPoints.empty()) {
        PatchPointData& point = state.element.patchPoints.back();
        point.channels = uint16_t(point.channels + channels);
    }
}

// Commits the pending parameter if there is one, and succeeds when there is none. Lines that end a
// parameter without starting another channel use it. The flag is cleared first, so the same
// parameter is not committed again after a failure.
bool commitPending(ParseState& state, QString& error)
{
    if (!state.parameterPending)
        return true;
    state.parameterPending = false;
    return commitParameter(state, error);
}

// Finds or creates the group named by the line, then opens an empty patch point for it in the
// current element. The channels that follow are counted into that point.
bool selectPatchGroup(ParseState& state, const QString& value, QString& error)
{
    std::map<int32_t, QString>& names = state.model.patchGroupNames;
    int32_t id = -1;
    const int reserved = FixtureDefinitionVocabulary::indexIn(FixtureDefinitionVocabulary::patchGroups(), value);
    // The cast turns a negative index into a very large number, so one comparison rejects results
    // on both sides of the list.
    if (size_t(reserved) < FixtureDefinitionVocabulary::patchGroups().size()) {
        // "intensity" is group 0 and "fixture" group 1, each declared once.
        id = reserved;
        const auto existing = names.find(id);
        if (existing != names.end() && !existing->second.isEmpty()) {
            error = lineMessage(state, "Line %1: Invalid patch group");
            return false;
        }
        names[id] = id == 0 ? detail::translate("Intensity") : detail::translate("Fixture");
    } else {
        // Other names may be repeated: a known name gives back its existing id, so several
        // elements can share one group.
        for (const auto& [groupId, name] : names) {
            if (name == value) {
                id = groupId;
                break;
            }
        }
        if (id < 0) {
            if (names.size() > 255) {
                error = lineMessage(state, "Line %1: Patch point %2 not found", value);
                return false;
            }
            // The map is ordered by id, so its last key is the highest one in use. With groups 0
            // and 1 present, a new name gets id 2.
            id = names.empty() ? 0 : names.rbegin()->first + 1;
            names[id] = value;
        }
    }

    const std::vector<PatchPointData>& points = state.element.patchPoints;
    // The loop stops before the last point, so naming the current group again is allowed. With
    // points in groups 0 and 2, a line for group 0 is refused while one for group 2 adds another
    // point.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (points[i].patchGroup == id) {
            error = lineMessage(state, "Line %1: Non-adjacent multiple patchgroups of the same name are not allowed");
            return false;
        }
    }
    state.element.patchPoints.emplace_back(id, 0);
    state.patchGroup = id;
    return true;
}

// Builds RDM keys either from one rdmkey line or from the sequence estaid, rdmmodelid, rdmmodeid.
// For the sequence, rdmState is 0 when nothing is known, 1 once the manufacturer is known and 2
// once the device model is known as well.
bool applyRdmLine(ParseState& state, DefinitionKeyword keyword, const QString& keywordText, const QString& value,
                  QString& error)
{
    switch (keyword) {
    case DefinitionKeyword::EstaId:
        // A device model that was not followed by an rdmmodeid line is stored with mode 0 here,
        // before the new manufacturer overwrites the pending key.
        if (state.rdmState == 2)
            addRdmKey(state, RdmKey(state.pendingRdmKey.manufacturerId, state.pendingRdmKey.deviceModelId, 0));
        state.pendingRdmKey.manufacturerId = uint16_t(hexadecimal(value));
        state.rdmState = 1;
        return true;
    case DefinitionKeyword::RdmModelId:
        if (state.rdmState != 1) {
            error = lineMessage(state, "Line %1: Unexpected %2", keywordText);
            return false;
        }
        state.pendingRdmKey.deviceModelId = uint16_t(hexadecimal(value));
        state.rdmState = 2;
        return true;
    case DefinitionKeyword::RdmModeId:
        if (state.rdmState != 2) {
            error = lineMessage(state, "Line %1: Unexpected %2", keywordText);
            return false;
        }
        addRdmKey(state, RdmKey(state.pendingRdmKey.manufacturerId, state.pendingRdmKey.deviceModelId,
                                uint8_t(hexadecimal(value))));
        state.pendingRdmKey = RdmKey(0xFFFF, 0xFFFF, 255);
        state.rdmState = 0;
        // When the fixture's manufacturer has a known ESTA id, the state goes back to 1 instead of
        // 0. The next rdmmodelid line is then accepted without a new estaid line.
        if (state.manufacturerEstaId != 0xFFFF) {
            state.pendingRdmKey.manufacturerId = state.manufacturerEstaId;
            state.rdmState = 1;
        }
        return true;
    default:
        break;
    }
    const QStringList parts = value.split(QLatin1Char(','));
    // The parts are indexed only after this check has proved that there are three of them.
    if (!rdmKeyPattern().match(value).hasMatch()) {
        error = lineMessage(state, "Line %1: Badly formed rdmkey");
        return false;
    }
    addRdmKey(state, RdmKey(uint16_t(hexadecimal(parts[0])), uint16_t(hexadecimal(parts[1])),
                            uint8_t(hexadecimal(parts[2]))));
    return true;
}

// Makes the model a copy of an existing one, found by key or, failing that, by the replacement for
// a legacy key. Without a lookup function no base can be found, and the line fails with the same
// message as an unknown alias.
bool applyAlias(ParseState& state, const QString& value, const FixtureModelLookup& lookup, QString& error)
{
    FixtureModelKey key;
    if (!key.fromString(value)) {
        error = lineMessage(state, "Line %1: Invalid Alias ID");
        return false;
    }
    const FixtureModel* base = lookup ? lookup(key) : nullptr;
    FixtureModelKey replacement;
    if (!base && lookup && FixtureModelKey::isLegacyModel(key, replacement))
        base = lookup(replacement);
    if (!base) {
        error = lineMessage(state, "Line %1: Alias is based on a fixture that is not present");
        return false;
    }
    // This has to be a copy rather than a reference, because the next line overwrites the whole
    // model. The fields put back below survive from earlier lines; others, such as a class set
    // before the alias, are replaced by those of the base.
    const FixtureModelSpec kept = state.model.spec;
    state.model = *base;
    FixtureModelSpec& spec = state.model.spec;
    spec.key = FixtureModelKey::customManufacturerKey();
    spec.name = kept.name;
    spec.uuid = kept.uuid;
    spec.elementWidth = kept.elementWidth;
    spec.elementHeight = kept.elementHeight;
    spec.shape = kept.shape;
    return true;
}

// Adds one hue parameter and one hue table per entry. The argument is either a count, giving
// unnamed 8-bit parameters, or a list of names in which a trailing "+" marks a 16-bit one.
bool applyHueParams(ParseState& state, const QString& value, QString& error)
{
    bool isNumber = false;
    const uint32_t count = value.toUInt(&isNumber, 10);
    QStringList names;
    if (value.contains(QLatin1Char(',')) || !isNumber) {
        // Empty entries are dropped, so "a,,b" gives two names and a lone comma gives none and is
        // refused.
        names = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (names.isEmpty()) {
            error = lineMessage(state, "Line %1: invalid hueparams argument");
            return false;
        }
    } else {
        if (count == 0) {
            error = lineMessage(state, "Line %1: invalid number of hueparams");
            return false;
        }
        // Checked before the loop below, so that a huge count cannot make it build a huge list.
        if (count > 10) {
            error = lineMessage(state, "Line %1: too many hueparams found");
            return false;
        }
        for (uint32_t i = 0; i < count; ++i)
            names.append(QString());
    }
    const size_t declared = state.model.hueTables.size();
    // This limits the total over all hueparams lines of the model to 10. With 8 tables declared,
    // two more are accepted and three are refused.
    if (declared + size_t(names.size()) >= 11) {
        error = lineMessage(state, "Line %1: too many hueparams found");
        return false;
    }

    std::vector<uint16_t> added;
    const uint16_t firstOffset = state.channelOffset;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = names[i].trimmed();
        bool wide = false;
        if (name.endsWith(QLatin1Char('+'))) {
            name.chop(1);
            wide = true;
            state.colour.hueChannel16Bit = true;
        }
        // Numbering starts at 0 and continues over several hueparams lines. The number of declared
        // tables is read before the loop, since the loop itself adds tables: with 2 declared, the
        // second new entry (i = 1) becomes "Hue Table 3".
        const QString functionName = QStringLiteral("Hue Table %1").arg(declared + size_t(i));
        if (!addHueParameter(state, functionName, name, wide ? Ltp16Bit : Ltp8Bit, state.channelOffset, added, error))
            return false;
        // The offset moves by the width of the entry just added. From offset 4, the list "a,b+"
        // puts a at 4 and b at 5 and 6, leaves the offset at 7 and grows the patch point by 3.
        state.channelOffset = uint16_t(state.channelOffset + (wide ? 2 : 1));
        HueTable table;
        table.functionId = added.back();
        table.name = name;
        state.model.hueTables.push_back(std::move(table));
    }
    growLastPatchPoint(state, state.channelOffset - firstOffset);
    state.element.flags |= FixtureModelElement::HueTableMixing;
    state.colour.hueTable = true;
    return true;
}

// Makes the next channel repeat one that the element already has. The preceding parameter has been
// committed by beginChannelLine by now, so it can be named here too.
bool applyDuplicate(ParseState& state, const QString& value, QString& error)
{
    const FunctionIds& ids = detail::functionIdsOf(state);
    const uint16_t functionId = functionIdByName(value, ids);
    if (functionId == NO_FUNCTION) {
        error = lineMessage(state, "Line %1: %2 is not a recognised function name", value);
        return false;
    }
    const Parameter* parameter = state.element.parameter(functionId);
    if (!parameter) {
        error = detail::translate("No parameter '%1' to duplicate").arg(value);
        return false;
    }
    const int source = parameter->patchOffset;
    const int target = state.channelOffset;
    const int lastPointChannels = state.element.patchPoints.empty() ? 0 : state.element.patchPoints.back().channels;
    // The last patch point ends just before the target, so the source lies inside it when the
    // point is at least as long as the distance. For source 3 and target 8 the distance is 5: a
    // point of 5 channels starts at 3 and passes, one of 4 starts at 4 and is refused.
    if (lastPointChannels < target - source) {
        error = detail::translate("Duplicate parameter must be with same patch group");
        return false;
    }
    state.element.duplicateChannels.emplace_back(uint16_t(target), uint16_t(source));
    int channels = 1;
    // A 16-bit parameter takes two channels, so both are repeated, in the same order and at
    // consecutive offsets.
    if (parameter->is16Bit()) {
        state.element.duplicateChannels.emplace_back(uint16_t(target + 1), uint16_t(source + 1));
        channels = 2;
    }
    state.channelOffset = uint16_t(state.channelOffset + channels);
    growLastPatchPoint(state, channels);
    return true;
}

// Starts a parameter but does not add it to the element yet. The lines after it, such as default,
// range or type, still change it while it is pending.
bool applyParameterLine(ParseState& state, const QString& value, QString& error)
{
    const uint16_t functionId = functionIdByName(value, detail::functionIdsOf(state));
    if (functionId == NO_FUNCTION) {
        error = lineMessage(state, "Line %1: %2 is not a recognised function name", value);
        return false;
    }
    state.pendingFunction = functionId;
    // Intensity takes over the fixture's dimmer curve as it stands now, so a dimmercurve line
    // further down does not reach this parameter through this assignment.
    if (detail::functionName(state, functionId) == QLatin1String("Intensity"))
        state.pendingParameter.dimmerCurve = uint16_t(state.model.spec.dimmerCurve);
    state.pendingParameter.patchOffset = state.channelOffset;
    state.parameterPending = true;
    return true;
}

// Serves both the deflection and the offset line. The number is stored in the element, not in the
// pending parameter, and the pending function decides whether it applies to pan or tilt.
bool applyMovement(ParseState& state, bool deflection, const QString& value, QString& error)
{
    // Without a pending function the name is empty and the line is refused like any other
    // function that has no movement.
    const QString name = state.pendingFunction == NO_FUNCTION ? QString()
                                                              : detail::functionName(state, state.pendingFunction);
    const uint16_t number = uint16_t(decimal(value));
    if (name == QLatin1String("Pan")) {
        (deflection ? state.element.panDeflection : state.element.panOffset) = number;
        return true;
    }
    if (name == QLatin1String("Tilt")) {
        (deflection ? state.element.tiltDeflection : state.element.tiltOffset) = number;
        return true;
    }
    error = lineMessage(state,
                        deflection ? "Line %1: deflection keyword is not allowed in function %2"
                                   : "Line %1: offset keyword is not allowed in function %2",
                        name);
    return false;
}

} // namespace

// Cuts the line at the first comment marker, even inside a value, then trims it. A line holding
// nothing but a comment becomes empty, and parseFixtureModel skips it.
QString prepareLine(const QString& line)
{
    QString text = line;
    const qsizetype comment = text.indexOf(definitionKeyword(int(DefinitionKeyword::Comment)));
    if (comment >= 0)
        text.truncate(comment);
    return text.trimmed();
}

// Applies one prepared line to the state in three steps: continuation of a multi-line value, check
// that the keyword may stand here, then the keyword's own action. On failure the state may be
// partly changed, so parsing must not go on with it.
bool parseLine(const QString& line, ParseState& state, QString& error, FixtureModelLookup fixtureModelLookup)
{
    // Further lines of a geometry, patch map or hue table carry no keyword. They have to be handed
    // over before the keyword search, which would refuse them.
    if (state.geometryContinues)
        return parseGeometry(line, state, error);
    if (state.patchMapContinues)
        return parsePatchMap(line, state, error);
    if (state.hueTableContinues)
        return parseHueTable(line, state, error);

    // The line is split at the first equals sign, so a value may contain more of them. A line
    // without one is reported as an unrecognised keyword.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    const int index = equals < 0 ? -1 : definitionKeywordIndex(QStringView(line).left(equals).trimmed());
    if (index < 0 || keywordPlaces[size_t(index)] == Where::Unrecognised) {
        error = detail::translate("Unrecognised keyword at line %1").arg(state.lineNumber);
        return false;
    }
    const QString keywordText = definitionKeyword(index);
    const QString value = line.mid(equals + 1).trimmed();
    const auto keyword = DefinitionKeyword(index);

    switch (keywordPlaces[size_t(index)]) {
    case Where::Fixture:
        if (!state.fixtureSeen) {
            error = lineMessage(state, "Line %1: %2 keyword found before fixture keyword", keywordText);
            return false;
        }
        break;
    case Where::Element:
        if (!state.elementOpen) {
            error = lineMessage(state, "Line %1: %2 keyword found before element keyword", keywordText);
            return false;
        }
        break;
    case Where::Channel:
        if (!beginChannelLine(state, keywordText, error))
            return false;
        break;
    default:
        break;
    }

    FixtureModelSpec& spec = state.model.spec;
    switch (keyword) {
    // The version is checked but not stored: 0 to 4 are accepted and parsed alike.
    case DefinitionKeyword::Version: {
        bool ok = false;
        const uint32_t version = value.toUInt(&ok, 10);
        if (!ok || version >= 5) {
            error = lineMessage(state, "Line %1: Unsupported syntax version: %2", value);
            return false;
        }
        return true;
    }
    // These keywords are accepted for the sake of definitions that contain them, but their values
    // are not used.
    case DefinitionKeyword::Count:
    case DefinitionKeyword::Output:
    case DefinitionKeyword::Movement:
        return true;
    case DefinitionKeyword::Fixture:
        if (state.fixtureSeen) {
            error = lineMessage(state, "Line %1: Duplicate fixture keyword found");
            return false;
        }
        state.fixtureSeen = true;
        spec.name = withoutLegacySuffix(value);
        return true;
    case DefinitionKeyword::ManufacturerId: {
        spec.key.setManufacturerId(decimal(value) & FixtureModelKey::MANUFACTURER_MASK);
        const FixtureLibraryTypes::Manufacturer* manufacturer =
            state.manufacturerLookup ? state.manufacturerLookup(spec.key.manufacturerId()) : nullptr;
        // A manufacturer with an ESTA id already supplies the first part of an RDM key, so
        // rdmmodelid may follow without an estaid line.
        if (manufacturer) {
            state.manufacturerEstaId = manufacturer->estaId;
            if (manufacturer->estaId != FixtureLibraryTypes::Manufacturer::NO_ESTA_ID) {
                state.pendingRdmKey.manufacturerId = manufacturer->estaId;
                state.rdmState = 1;
            }
        }
        return true;
    }
    case DefinitionKeyword::ModelId: {
        const uint32_t model = decimal(value);
        if (model >= 1024) {
            error = lineMessage(state, "Line %1: Model id is greater than allowed maximum (1023)");
            return false;
        }
        spec.key.setModelId(model);
        // The mode is kept in the state and set again here, so modeid and modelid may come in
        // either order.
        spec.key.setModeId(uint32_t(state.modeId));
        return true;
    }
    case DefinitionKeyword::ModeId: {
        const uint32_t mode = decimal(value);
        state.modeId = int(mode);
        if (mode >= 64) {
            error = lineMessage(state, "Line %1: Mode id is greater than allowed maximum (63)");
            return false;
        }
        spec.key.setModeId(mode);
        return true;
    }
    case DefinitionKeyword::EstaId:
    case DefinitionKeyword::RdmModelId:
    case DefinitionKeyword::RdmModeId:
    case DefinitionKeyword::RdmKey:
        return applyRdmLine(state, keyword, keywordText, value, error);
    case DefinitionKeyword::AliasId:
        return applyAlias(state, value, fixtureModelLookup, error);
    case DefinitionKeyword::Uuid:
        spec.uuid = QUuid::fromString(value);
        return true;
    case DefinitionKeyword::Class: {
        const int modelClass = definitionModelClassIndex(value);
        if (modelClass >= ModelClassCount) {
            error = lineMessage(state, "Line %1: Invalid model class");
            return false;
        }
        spec.modelClass = modelClass;
        if (modelClass == ModelClassFountain)
            spec.shape = FixtureModelSpec::Square;
        // Sizes are in tenths, so this default is 60.0 by 60.0. A dimensions line wins whether it
        // comes before or after the class line: before, through the flag, and after, by
        // overwriting the values.
        if (!state.dimensionsGiven
            && (modelClass == ModelClassSpot || modelClass == ModelClassWash || modelClass == ModelClassMirror)) {
            state.dimensionX = 600;
            state.dimensionY = 600;
        }
        return true;
    }
    case DefinitionKeyword::Element:
        if (state.parameterPending) {
            // The pending parameter belongs to the element that is ending, so it is committed
            // before that element is closed. Offsets count from the start of an element, hence the
            // reset to 0 after closing.
            if (!commitPending(state, error))
                return false;
            if (state.elementOpen) {
                if (!closeElement(state, error))
                    return false;
                state.channelOffset = 0;
            }
        }
        state.element.name = value;
        state.elementOpen = true;
        state.parameterPending = false;
        return true;
    case DefinitionKeyword::Hidden:
        state.element.flags |= FixtureModelElement::Hidden;
        return true;
    case DefinitionKeyword::Dimensions: {
        const QRegularExpressionMatch match = dimensionsPattern().match(value);
        // A value in another form is ignored rather than refused, and the dimensions stay as they
        // were.
        if (!match.hasMatch())
            return true;
        const uint32_t x = tenths(match.captured(1));
        const uint32_t y = tenths(match.captured(2));
        const QString low = QString::number(FixtureModelSpec::MIN_ELEMENT_SIZE);
        const QString high = QString::number(FixtureModelSpec::MAX_ELEMENT_SIZE);
        // Limits are checked on the 32-bit values, before they are narrowed to 16 bits below.
        // Narrowing first could wrap an oversized value into the allowed range.
        if (x < FixtureModelSpec::MIN_ELEMENT_SIZE || x > FixtureModelSpec::MAX_ELEMENT_SIZE) {
            error = detail::translate("Line %1: X dimension should be between %2 and %3")
                        .arg(QString::number(state.lineNumber), low, high);
            return false;
        }
        if (y < FixtureModelSpec::MIN_ELEMENT_SIZE || y > FixtureModelSpec::MAX_ELEMENT_SIZE) {
            error = detail::translate("Line %1: Y dimension should be between %2 and %3")
                        .arg(QString::number(state.lineNumber), low, high);
            return false;
        }
        state.dimensionX = uint16_t(x);
        state.dimensionY = uint16_t(y);
        state.dimensionsGiven = true;
        return true;
    }
    // Ends the current element. The count is set before closeElement so that it is in place when
    // the element is finished. Afterwards no element is open, so a hidden line, for example, is
    // refused until another one starts.
    case DefinitionKeyword::ElementCount:
        if (!commitPending(state, error))
            return false;
        state.repeatCount = int(decimal(value));
        if (!closeElement(state, error))
            return false;
        state.channelOffset = 0;
        state.elementOpen = false;
        return true;
    case DefinitionKeyword::DimmerCurve: {
        const int curve = definitionDimmerCurveIndex(value);
        if (size_t(curve) >= FixtureDefinitionVocabulary::dimmerCurves().size()) {
            error = lineMessage(state, "Line %1: Invalid dimmer curve");
            return false;
        }
        spec.dimmerCurve = curve;
        return true;
    }
    case DefinitionKeyword::PatchGroup:
        // Committed before the group changes, so that the pending parameter is handled while its
        // own group is still the current one.
        if (!commitPending(state, error))
            return false;
        return selectPatchGroup(state, value, error);
    case DefinitionKeyword::Parameter:
        return applyParameterLine(state, value, error);
    case DefinitionKeyword::Deflection:
    case DefinitionKeyword::Offset:
        return applyMovement(state, keyword == DefinitionKeyword::Deflection, value, error);
    case DefinitionKeyword::Default:
        state.pendingParameter.defaultValue = uint16_t(decimal(value));
        return true;
    case DefinitionKeyword::Highlight:
        state.pendingParameter.highlightValue = uint16_t(decimal(value));
        // The flag lets an explicit highlight of 0 be told apart from a missing highlight line.
        state.highlightGiven = true;
        return true;
    case DefinitionKeyword::Crossfade: {
        const int crossfade = FixtureDefinitionVocabulary::indexIn(FixtureDefinitionVocabulary::crossfadeTypes(), value);
        if (size_t(crossfade) >= FixtureDefinitionVocabulary::crossfadeTypes().size()) {
            error = lineMessage(state, "Line %1: Invalid crossfade type");
            return false;
        }
        // Stored one higher than the position in the list, so the first crossfade name gives 1 and
        // this line does not produce 0.
        state.pendingParameter.crossfade = crossfade + 1;
        return true;
    }
    case DefinitionKeyword::Type: {
        const int type = definitionParameterTypeIndex(value);
        if (size_t(type) >= FixtureDefinitionVocabulary::parameterTypes().size()) {
            error = lineMessage(state, "Line %1: Invalid parameter type");
            return false;
        }
        state.pendingParameter.type = type;
        return true;
    }
    case DefinitionKeyword::Range: {
        const std::optional<ParamRange> range = parseRange(value, state.lineNumber, error);
        if (!range)
            return false;
        state.pendingParameter.ranges.push_back(*range);
        return true;
    }
    // The value is either a grid, where "4x3" means 4 columns and 3 rows, or the start of a point
    // list that may run over several lines.
    case DefinitionKeyword::Geometry: {
        static const QRegularExpression grid(QStringLiteral("(\\d+)x(\\d+)"));
        state.geometryGiven = true;
        const QRegularExpressionMatch match = grid.match(value);
        if (match.hasMatch()) {
            state.gridColumns = int(decimal(match.captured(1)));
            state.gridRows = int(decimal(match.captured(2)));
            state.geometryIsPointList = false;
            return true;
        }
        state.geometryIsPointList = true;
        // Set before the call, so that parseGeometry handles the rest of this line in the same
        // state as the lines that continue it.
        state.geometryContinues = true;
        return parseGeometry(value, state, error);
    }
    case DefinitionKeyword::PatchMap:
        if (state.patchGroup == ParseState::NO_PATCH_GROUP) {
            error = lineMessage(state, "Line %1: %2 keyword found before patchgroup keyword", keywordText);
            return false;
        }
        return parsePatchMap(value, state, error);
    case DefinitionKeyword::Constant:
        // A constant takes one channel and is complete at once, so unlike a parameter it moves the
        // offset and grows the patch point here.
        state.element.constantChannels.emplace_back(state.channelOffset, uint8_t(decimal(value)));
        state.channelOffset = uint16_t(state.channelOffset + 1);
        growLastPatchPoint(state, 1);
        return true;
    case DefinitionKeyword::Shape: {
        const int shape = definitionShapeIndex(value);
        if (size_t(shape) >= FixtureDefinitionVocabulary::shapes().size()) {
            error = lineMessage(state, "Line %1: Invalid element shape");
            return false;
        }
        spec.shape = shape;
        return true;
    }
    case DefinitionKeyword::InvertIntensity:
        state.element.flags |= FixtureModelElement::InvertIntensity;
        return true;
    case DefinitionKeyword::WhiteMode:
        // Balanced is the mode without a flag, so there is nothing to set.
        if (value == QLatin1String("balanced"))
            return true;
        if (value == QLatin1String("subtractive")) {
            state.element.flags |= FixtureModelElement::WhiteModeSubtractive;
            return true;
        }
        if (value == QLatin1String("additive")) {
            state.element.flags |= FixtureModelElement::WhiteModeAdditive;
            return true;
        }
        error = lineMessage(state, "Line %1: Invalid white_mode \"%2\"", value);
        return false;
    case DefinitionKeyword::Personality:
        spec.personality = uint16_t(decimal(value));
        return true;
    case DefinitionKeyword::Generator: {
        const QRegularExpressionMatch match = generatorPattern().match(value);
        // The first number goes into the high byte and the second into the low byte: "1.2" gives 1
        // * 256 + 2 = 258. A value without a match leaves the generator unchanged.
        if (match.hasMatch())
            spec.generator = uint16_t(decimal(match.captured(1)) * 256 + decimal(match.captured(2)));
        return true;
    }
    case DefinitionKeyword::HueParams:
        return applyHueParams(state, value, error);
    case DefinitionKeyword::HueTable:
        // The flag is set on the current element by applyHueParams, so the hueparams line must
        // come first.
        if (!(state.element.flags & FixtureModelElement::HueTableMixing)) {
            error = lineMessage(state, "Line %1: huetable keyword without hueparams keyword");
            return false;
        }
        state.hueRow = 0;
        return parseHueTable(value, state, error);
    case DefinitionKeyword::HueWhite:
        return detail::parseHueWhite(value, state, error);
    case DefinitionKeyword::Duplicate:
        return applyDuplicate(state, value, error);
    case DefinitionKeyword::Name:
        spec.name = withoutLegacySuffix(value);
        return true;
    // The presence of the keyword is enough to set the class; its value is not read.
    case DefinitionKeyword::Yoke:
        spec.modelClass = ModelClassSpot;
        return true;
    // Keywords without a place are refused before the switch. This catches one that was given a
    // place in the table but has no case here.
    default:
        break;
    }
    error = detail::translate("Unrecognised keyword at line %1").arg(state.lineNumber);
    return false;
}

// Returns the model together with an error text, and the model comes back even after a failure,
// holding what was read until then. Callers must look at the text before using the model.
std::pair<FixtureModel, QString> parseFixtureModel(QIODevice& device, const ParseFixtureModelParams& params)
{
    static const std::vector<Function> noFunctions;
    static const FunctionIds noFunctionIds;

    ParseState state;
    state.functions = params.functions ? params.functions : &noFunctions;
    state.functionIds = params.functionIds ? params.functionIds : &noFunctionIds;
    state.manufacturerLookup = params.manufacturerLookup;
    // A definition without a "uuid" line has no UUID.
    state.model.spec.uuid = QUuid();

    QString error;
    QTextStream stream(&device);
    while (!stream.atEnd()) {
        const QString raw = stream.readLine();
        // Counted before blank and comment lines are skipped, so that the numbers in messages
        // match the text as written.
        ++state.lineNumber;
        const QString line = prepareLine(raw);
        if (line.isEmpty())
            continue;
        if (!parseLine(line, state, error, params.fixtureModelLookup))
            return {std::move(state.model), error};
    }
    if (!state.fixtureSeen) {
        // Nothing in the text describes a fixture type; an empty type must not pass as one.
        return {std::move(state.model), detail::translate("No fixture keyword found")};
    }
    completeFixtureModel(state, error);
    return {std::move(state.model), error};
}

// Reads one "name = letter" line and turns the letter into its category bit. Blank lines, comments
// and lines in another form give no value rather than an error.
std::optional<Function> parseFunctionLine(const QString& line)
{
    const QRegularExpressionMatch match = functionLinePattern().match(prepareLine(line));
    if (!match.hasMatch())
        return std::nullopt;
    Function function(match.captured(1), definitionCategoryBit(match.capturedView(2)));
    return function;
}

// Calls back in the order of the text and passes over lines that are not functions. Functions are
// identified by position in their list, so a receiver that builds the list should keep this order.
void parseFunctions(QIODevice& device, const std::function<void(const Function&)>& callback)
{
    QTextStream stream(&device);
    while (!stream.atEnd()) {
        if (const std::optional<Function> function = parseFunctionLine(stream.readLine()))
            callback(*function);
    }
}

// Reads lines such as "Example = 12; ESTAId = 1a2b", which give id 12 and ESTA id 0x1A2B (6699).
// Lines that do not match are skipped without a report.
void parseManufacturers(QIODevice& device,
                        const std::function<void(const FixtureLibraryTypes::Manufacturer&)>& callback)
{
    QTextStream stream(&device);
    while (!stream.atEnd()) {
        const QRegularExpressionMatch match = manufacturerLinePattern().match(prepareLine(stream.readLine()));
        if (!match.hasMatch())
            continue;
        FixtureLibraryTypes::Manufacturer manufacturer;
        manufacturer.name = match.captured(u"name");
        manufacturer.id = uint16_t(match.captured(u"id").toULongLong(nullptr, 10));
        // Without an ESTA part the field keeps the default of a new Manufacturer, so it must not
        // be overwritten with the 0 that an empty text would convert to.
        if (match.hasCaptured(u"esta"))
            manufacturer.estaId = uint16_t(match.captured(u"esta").toULongLong(nullptr, 16));
        callback(manufacturer);
    }
}

// Tries the exact name first and the beam effect spelling second, so an entry really called "Beam
// Fx 2" would win over the rewritten name. Callers must compare the result with NO_FUNCTION before
// using it as an index.
uint16_t functionIdByName(const QString& name, const FunctionIds& functionIds)
{
    auto found = functionIds.find(name);
    if (found != functionIds.end())
        return found->second;
    // The list names the beam effect "Beam Fx <>", with its number after that.
    static const QRegularExpression beamFx(QStringLiteral("^Beam Fx( \\d+)?$"));
    const QRegularExpressionMatch match = beamFx.match(name);
    if (match.hasMatch()) {
        // The captured part includes its leading space, so "Beam Fx 2" is looked up as "Beam Fx <>
        // 2". For plain "Beam Fx" the capture is empty and the name becomes "Beam Fx <>".
        found = functionIds.find(QStringLiteral("Beam Fx <>") + match.captured(1));
        if (found != functionIds.end())
            return found->second;
    }
    return NO_FUNCTION;
}

// The container is keyed by name, so finding an id means walking through the entries, which takes
// time in proportion to their number. An unknown id gives an empty string.
QString functionNameById(uint16_t id, const FunctionIds& functionIds)
{
    for (const auto& [name, functionId] : functionIds) {
        if (functionId == id)
            return name;
    }
    return QString();
}

} // namespace FixtureLibraryParser
