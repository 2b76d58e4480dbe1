#pragma once

// What the project archive fuzzer does, shared with the test that replays its inputs. An
// input is a database folder, laid out as the database folder fuzzer lays it out (a run of
// records: a file name of a database folder, a 16-bit length, the file's bytes). The folder
// goes whole into a project file's archive, as a save packs it; the file is opened as a
// project is: unpacked into a working folder, whose database is then loaded. The archive is
// whole, so it must unpack; the database may be refused, but only with the database's own
// error (or a newer version's): anything else the load lets escape would reach the program's
// event loop. A refused load leaves the database empty and without a path, and the working
// folder discarded as a refused open discards it leaves nothing in the data folder.

#include <cstdint>
#include <exception>
#include <string>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/archive_exception.h"
#include "archive/load_parameters.h"
#include "database_folder_fuzz_input.h"
#include "io/archive_project.h"
#include "io/file_archive.h"
#include "io/project_folder_names.h"

namespace project_archive_fuzz {

// A project file that is its archive alone, unpacked under a root of the fuzzer's own.
class FuzzProject : public ArchiveProject
{
public:
    explicit FuzzProject(const QString& root) : ArchiveProject(false, 4), m_root(root)
    {
        setProjectUuid(QUuid(QStringLiteral("{5b0c7e51-8a52-4bb6-9d43-3c1f0d6a2e77}")));
    }
    QString workingFolderRoot() const override { return m_root; }

private:
    QString m_root;
};

// The files under folder packed as a project file's archive at file, each under
// "<database folder>/" and its path in the folder; false when it could not be written.
inline bool packProjectFile(const QString& folder, const QString& file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &out, FileArchive::TarGzip))
        return false;
    const QString database = QString::fromLatin1(ProjectFolderNames::archiveFolderName);
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)
            || !archive.addData(in.readAll(), database + QLatin1Char('/') + QDir(folder).relativeFilePath(path)))
            return false;
    }
    return archive.close();
}

// Opens the project file built from the input; empty when all went as it should, else what
// went wrong.
inline std::string checkInput(const QString& scratch, const uint8_t* data, size_t size)
{
    database_folder_fuzz::registerTypes();
    const QString source = scratch + QStringLiteral("/source");
    const QString file = scratch + QStringLiteral("/project.file");
    const QString root = scratch + QStringLiteral("/working");
    database_folder_fuzz::buildFolder(source, data, size);
    if (!packProjectFile(source, file))
        return "the project file could not be written";
    QDir().mkpath(root);

    database_folder_fuzz::Databases databases;
    const Archive::DatabaseId id = databases.create();
    {
        FuzzProject project(root);
        if (project.extract(file, nullptr) != WorkingFolder::Extracted)
            return "a whole archive was refused: " + project.errorReason().toStdString() + " "
                   + project.errorText().toStdString();
        Archive::LoadParameters parameters;
        parameters.path = project.folderPath() + QLatin1Char('/') + QLatin1String(ProjectFolderNames::archiveFolderName);
        parameters.highestStreamVersion = currentStreamVersion;
        parameters.scratch = true;
        bool refused = false;
        try {
            Archive::loadDatabase(parameters, id);
        } catch (const Archive::archive_exception&) {
            refused = true;
        } catch (const version_exception&) {
            refused = true;
        } catch (const std::exception& error) {
            return std::string("the load let another error escape: ") + error.what();
        } catch (...) {
            return "the load let something that is no error escape";
        }
        if (refused) {
            for (const std::string& slot : database_folder_fuzz::slotsOf(id)) {
                if (slot.find(':') != std::string::npos)
                    return "a refused load left an object: " + slot;
            }
            if (!Archive::resolveDatabase(id).path().isEmpty())
                return "a refused load left the path";
            project.discardFolder();
            if (!QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                return "the refused open left something in the data folder";
        }
    }
    // A project that opened is closed as the program closes it: its folder goes.
    if (!QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        return "the closed project left something in the data folder";
    return std::string();
}

} // namespace project_archive_fuzz
