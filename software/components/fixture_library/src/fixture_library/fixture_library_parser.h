#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QString>

#include "fixture_library/fixture_library_types.h"
#include "output/fixture_model.h"
#include "output/function.h"

class QIODevice;

// Reads the fixture library's texts: fixture definitions ("keyword = value" lines) into
// fixture types, and the side lists "functions.txt" and "manufacturers.txt". Failures are
// returned as one translated message, never thrown; messages about a line read
// "Line %1: ..." with lines counted from 1.
namespace FixtureLibraryParser {

// Function ids are 16 bits wide; all bits set means "no function".
inline constexpr uint16_t NO_FUNCTION = 0xFFFF;

using FunctionIds = std::map<QString, uint16_t>;
using FixtureModelLookup = std::function<const FixtureModel*(FixtureModelKey)>;
using ManufacturerLookup = std::function<const FixtureLibraryTypes::Manufacturer*(uint16_t)>;

// What the caller knows: the function list (indexed by function id), function ids by
// name, the loaded fixture types (for aliases) and the manufacturers. The two containers
// are borrowed for the duration of one read.
struct ParseFixtureModelParams
{
    const std::vector<Function>* functions = nullptr;
    const FunctionIds* functionIds = nullptr;
    FixtureModelLookup fixtureModelLookup;
    ManufacturerLookup manufacturerLookup;
};

// The colour content of the element under construction, by function name.
struct ColourFlags
{
    bool intensity = false;
    bool colourTemperature = false;
    bool cyan = false;
    bool magenta = false;
    bool yellow = false;
    bool white = false;
    bool warmWhite = false;
    bool coolWhite = false;
    bool amber = false;
    bool hue = false;
    bool saturation = false;
    bool brightness = false;
    bool hueTable = false;
    bool intensity16Bit = false;
    bool cmy16Bit = false;
    bool hueChannel16Bit = false;
};

struct ParseState
{
    static constexpr int32_t NO_PATCH_GROUP = 256;

    int lineNumber = 0;
    const std::vector<Function>* functions = nullptr;
    const FunctionIds* functionIds = nullptr;
    ManufacturerLookup manufacturerLookup;

    FixtureModel model;
    FixtureModelElement element;
    int modeId = 0;

    // The manufacturer's ESTA id and the RDM key being assembled: state 0 nothing known,
    // 1 an ESTA id, 2 an ESTA id and an RDM model id.
    uint16_t manufacturerEstaId = 0xFFFF;
    RdmKey pendingRdmKey{0xFFFF, 0xFFFF, 255};
    int rdmState = 0;

    int repeatCount = 1;
    uint16_t pendingFunction = NO_FUNCTION;
    Parameter pendingParameter;
    int32_t patchGroup = NO_PATCH_GROUP;
    uint16_t channelOffset = 0;

    bool fixtureSeen = false;
    bool elementOpen = false;
    bool parameterPending = false;

    // Tenths of a millimetre as read; all ones until a line gives them.
    uint16_t dimensionX = 0xFFFF;
    uint16_t dimensionY = 0xFFFF;
    bool dimensionsGiven = false;

    int gridColumns = 1;
    int gridRows = 1;
    std::vector<std::pair<float, float>> geometryPoints;
    bool geometryIsPointList = false;
    bool geometryContinues = false;
    bool geometryGiven = false;
    bool patchMapContinues = false;
    bool hueTableContinues = false;
    bool highlightGiven = false;
    int patchMapPosition = 0;
    int hueRow = 0;

    ColourFlags colour;
};

// Reads one definition from a device open for reading, to its end or its first error.
// The read succeeded exactly when the returned text is empty; otherwise the fixture type
// is partial and must not be used.
std::pair<FixtureModel, QString> parseFixtureModel(QIODevice& device, const ParseFixtureModelParams& params);

// One prepared line (comment cut, trimmed, not empty). False with error set on failure.
bool parseLine(const QString& line, ParseState& state, QString& error, FixtureModelLookup fixtureModelLookup);

// The value languages of ranges, element positions, patch maps and hue tables.
std::optional<ParamRange> parseRange(const QString& value, int lineNumber, QString& error);
bool parseGeometry(const QString& line, ParseState& state, QString& error);
bool parsePatchMap(const QString& line, ParseState& state, QString& error);
bool parseHueTable(const QString& line, ParseState& state, QString& error);
bool addHueParameter(ParseState& state, const QString& functionName, const QString& channelName, int32_t type,
                     uint16_t channelOffset, std::vector<uint16_t>& addedFunctionIds, QString& error);

// Completion of a parameter, of an element and of the whole text.
bool commitParameter(ParseState& state, QString& error);
// Adds a parameter without a channel of its own; nothing when the element already has
// the function. Fails only when the function list lacks the name.
bool addDerivedParameter(ParseState& state, const QString& functionName, int32_t type, uint16_t defaultValue,
                         QString& error);
bool closeElement(ParseState& state, QString& error);
bool completeFixtureModel(ParseState& state, QString& error);

// The side lists: the callback runs once per accepted line, in file order; other lines
// are skipped without a message.
void parseFunctions(QIODevice& device, const std::function<void(const Function&)>& callback);
void parseManufacturers(QIODevice& device, const std::function<void(const FixtureLibraryTypes::Manufacturer&)>& callback);
// One line of "functions.txt": "name = letter"; nothing for a line that is no function.
std::optional<Function> parseFunctionLine(const QString& line);

// NO_FUNCTION when the name is unknown. "Beam Fx" and "Beam Fx 2" are also found as
// "Beam Fx <>" and "Beam Fx <> 2", the names the function list uses for them.
uint16_t functionIdByName(const QString& name, const FunctionIds& functionIds);
// The first name with that id in name order; empty when none.
QString functionNameById(uint16_t id, const FunctionIds& functionIds);

// A line with everything from "//" on removed, trimmed.
QString prepareLine(const QString& line);

} // namespace FixtureLibraryParser
