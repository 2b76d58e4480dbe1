#pragma once

#include <memory>

#include <QtCore/QString>

class Function;

// The parts of the fixture library's file reading that project objects need.
class FixtureLibraryParser
{
public:
    // One line of the library's functions file: "name = letter", where the letter names
    // the category. Text from "//" on is a comment. Null for a line that is no function.
    static std::unique_ptr<Function> parseFunctionLine(const QString& line);
};
