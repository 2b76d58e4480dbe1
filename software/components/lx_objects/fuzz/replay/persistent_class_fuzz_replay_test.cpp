// Replays the persistent class fuzz target's corpus and findings, and checks a new
// object of every registered type the same way, so that a type added since the corpus
// was made is covered too.

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include "persistent_class_fuzz_input.h"
#include "test_main.h"

namespace {

// A missing folder lists no files and so adds nothing, and subfolders are not searched. Sorting by
// name replays the inputs in the same order on every run.
QStringList filesIn(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// Gives the text from checkInput, where an empty string means that the input passed.
std::string check(const QByteArray& input)
{
    return persistent_class_fuzz::checkInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

TEST(PersistentClassFuzzInputs, ReadWriteAndReadAgainAlike)
{
    const QStringList inputs = filesIn(QStringLiteral(KORVEL_FUZZ_CORPUS_DIR "/persistent_class"))
        + filesIn(QStringLiteral(KORVEL_FUZZ_FINDINGS_DIR "/persistent_class_findings"));
    // Without this the test would pass when both folders gave nothing, as the loop would then
    // check no input.
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString& path : inputs) {
        QFile file(path);
        // An unreadable file ends the test here, while a failed check below lets the remaining
        // files run.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(check(file.readAll()), std::string()) << path.toStdString();
    }
}

TEST(PersistentClassFuzzInputs, ANewObjectOfEveryTypeRoundTrips)
{
    const auto& types = persistent_class_fuzz::creatableTypes();
    ASSERT_FALSE(types.empty());
    for (const Archive::TypeRegistration& type : types) {
        if (type.typeNumber > 0xFFFF)
            continue;
        std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(type.typeNumber));
        // The object is written and then wrapped with its type number and the current version, so
        // this test does not reach the branches that read older streams.
        EXPECT_EQ(check(persistent_class_fuzz::inputFor(type.typeNumber, currentStreamVersion,
                                                        persistent_class_fuzz::written(*object))),
                  std::string());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return korvel::test::runTests(argc, argv, {&registerKorvelCoreTypes, &registerSchedulingTypes, &registerLxObjectsTypes});
}
