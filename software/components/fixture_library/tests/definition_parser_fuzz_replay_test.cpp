/*
 * Runs stored fuzzer inputs through the same check as the fuzzer, as an ordinary test.
 * keptInputs() gathers the file paths, and the test reads each file, passes its bytes to
 * checkInput() and expects no complaint in return.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>

#include "definition_parser_fuzz_input.h"
#include "source_paths.h"

namespace definition_parser_fuzz_replay_test {

QStringList keptInputs()
{
    const QString here = korvel::test::sourceFolder(__FILE__);
    QStringList paths;
    for (const QString& folder : {here + QStringLiteral("/../fuzz/corpus/definition_parser"),
                                  here + QStringLiteral("/data/definition_parser_findings")}) {
        const QDir dir(folder);
        // Sorted by name, so the order within a folder is the same in each run. A folder that does
        // not exist adds nothing.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            paths << dir.filePath(name);
    }
    return paths;
}

// The fuzzer's corpus and what it found are read again by every test run, so a fixed
// crash stays fixed without clang.
TEST(DefinitionParserFuzzInputs, ParseAlikeTwice)
{
    const definition_parser_fuzz::FunctionList functions =
        definition_parser_fuzz::readFunctions(QStringLiteral(KORVEL_FUZZ_FUNCTIONS_FILE));
    ASSERT_GT(functions.functions.size(), 10u) << "the shipped function list";
    const QStringList inputs = keptInputs();
    // Without this, wrong folder paths would let the loop run zero times.
    ASSERT_FALSE(inputs.isEmpty());
    int parsed = 0;
    for (const QString& input : inputs) {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << input.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(definition_parser_fuzz::checkInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                     size_t(bytes.size()), functions),
                  std::string())
            << input.toStdString();
        // Inputs that are rejected with a message are fine; the count only shows that some
        // definitions get through to the end.
        if (definition_parser_fuzz::parseOnce(bytes, functions).second.isEmpty())
            ++parsed;
    }
    EXPECT_GT(parsed, 0) << "the shipped definitions parse";
}

} // namespace definition_parser_fuzz_replay_test
