// Builds a database folder from arbitrary bytes and loads it; a folder that loads must
// save and load again unchanged. With KORVEL_FUZZ_WRITE_SEEDS set to a folder, it first
// writes seed inputs there: folders that a save of a small database leaves, whole and
// interrupted.

#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include "archive/edit_context.h"
#include "archive/staged_files.h"
#include "archive/typed_access.h"
#include "database_folder_fuzz_input.h"

namespace database_folder_fuzz {

// Only files whose names are in fileNames() get into the seed, since inputForFolder looks up just
// those; a seed already there under this name is overwritten.
void writeSeed(const QString& folder, const QString& name, const QString& from)
{
    QFile seed(QDir(folder).filePath(name));
    seed.open(QIODevice::WriteOnly | QIODevice::Truncate);
    seed.write(inputForFolder(from));
}

void writeSeeds(const QString& folder)
{
    registerTypes();
    QDir().mkpath(folder);
    QTemporaryDir scratch;
    const QString project = scratch.filePath(QStringLiteral("project"));
    // Declared after scratch, so the database is destroyed before the temporary folder under it is
    // removed.
    Databases databases;
    const Archive::DatabaseId id = databases.create();
    Archive::LoadParameters parameters;
    parameters.path = project;
    parameters.highestStreamVersion = currentStreamVersion;
    parameters.loadExisting = false;
    Archive::loadDatabase(parameters, id);
    {
        Archive::EditContext context(id);
        // Block files hold 10 slots, so 14 objects fill block/0-9.dolk and run on into
        // block/10-19.dolk.
        for (int i = 0; i < 14; ++i) {
            auto block = Archive::ObjectPtr<Block>::fromNewObject(new Block());
            block->value = i;
            block->items = {quint16(i), 7};
            Archive::ObjectId objectId = Archive::INVALID_OBJECT;
            Archive::add(Block::ARRAY_ID, objectId, block, id);
        }
        auto lamp = Archive::ObjectPtr<Lamp>::fromNewObject(new Lamp());
        lamp->label = QStringLiteral("lamp");
        Archive::ObjectId lampId = Archive::INVALID_OBJECT;
        Archive::add(Lamp::ARRAY_ID, lampId, lamp, id);
        auto note = Archive::ObjectPtr<Note>::fromNewObject(new Note());
        note->text = QStringLiteral("note <&> text");
        Archive::ObjectId noteId = Archive::INVALID_OBJECT;
        Archive::add(Note::ARRAY_ID, noteId, note, id);
        context.commit();
    }
    Archive::saveDatabase(id);
    // Must be packed before the second save below changes the same folder.
    writeSeed(folder, QStringLiteral("saved"), project);

    // The same folder with a save that stopped after its journal and two renames.
    {
        // One edit in each array gives the next save changes for three files (block 12 lies in
        // block/10-19.dolk), more than the two renames it is allowed.
        Archive::EditContext context(id);
        Archive::edit<Block>(12, id)->value = 99;
        Archive::edit<Lamp>(0, id)->value = 98;
        Archive::edit<Note>(0, id)->text = QStringLiteral("changed");
        context.commit();
    }
    Archive::StagedFiles::afterRenameForTesting = [](std::size_t renamed) {
        if (renamed == 2)
            throw std::runtime_error("stopped");
    };
    try {
        // The hook's exception is expected here; swallowing it leaves the folder as the stopped
        // save left it, ready to be packed.
        Archive::saveDatabase(id);
    } catch (const std::exception&) {
    }
    // The hook is static, so left in place it would also stop later saves in this process.
    Archive::StagedFiles::afterRenameForTesting = nullptr;
    writeSeed(folder, QStringLiteral("interrupted"), project);
}

} // namespace database_folder_fuzz

// libFuzzer calls this once before the first input, so the seeds are written first and fuzzing
// then goes on.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("KORVEL_FUZZ_WRITE_SEEDS"))
        database_folder_fuzz::writeSeeds(QString::fromLocal8Bit(folder));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder serves the whole run; checkInput clears its input and copy folders for each
    // input.
    static QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/database_folder_fuzz-XXXXXX"));
    const std::string fault = database_folder_fuzz::checkInput(scratch.path(), data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "database folder fuzz: %s\n", fault.c_str());
        // Abort makes libFuzzer report the input as a crash. It also skips static destructors, so
        // the scratch folder stays on disk with the files that failed.
        std::abort();
    }
    return 0;
}
