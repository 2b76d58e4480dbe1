#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "fixture_library/fixture_library_parser.h"

// Helpers shared by the files of the definition parser.
namespace FixtureLibraryParser::detail {

// Translated in the parser's context.
QString translate(const char* text);
// text with %1 the line number (and %2 the argument).
QString lineMessage(const ParseState& state, const char* text);
QString lineMessage(const ParseState& state, const char* text, const QString& argument);
// The caller's function ids; an empty map when the state was given none.
const FunctionIds& functionIdsOf(const ParseState& state);
// The name of a function of the caller's list; empty for an id outside it.
QString functionName(const ParseState& state, uint16_t functionId);

// A function the parser adds by itself is not in the caller's list.
QString missingFunctionMessage(const ParseState& state, const QString& functionName);

bool parseHueWhite(const QString& value, ParseState& state, QString& error);

} // namespace FixtureLibraryParser::detail
