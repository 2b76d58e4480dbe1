#pragma once

#include <QStandardPaths>
#include <QString>
#include <QStringList>

class QWidget;

namespace Korvel {

// Where a file dialog starts: the last file chosen under the settings key, else the
// standard location (with the sub-folder appended when not empty).
struct FileDialogLocation
{
    // Empty: nothing is remembered.
    QString key;
    QStandardPaths::StandardLocation standardLocation = QStandardPaths::DocumentsLocation;
    QString subFolder;
};

// Result codes of getSaveFileName.
enum SaveFileResult : int {
    SaveFileChosen = 0,
    SaveFileNotRemovable = 1,
    SaveFileCancelled = 2,
    SaveFileOverwriteDeclined = 3,
    // A folder has the chosen name (the user was told).
    SaveFileIsFolder = 4,
};

// Flags of getSaveFileName.
enum SaveFileFlag : unsigned {
    AskBeforeOverwrite = 1,
    RemoveExistingFile = 2,
};

// Answers of askOverwrite.
enum OverwriteAnswer : int { Overwrite = 0, Skip = 1, CancelOverwrite = 2 };

QString lastFileDialogLocation(const FileDialogLocation& location, bool folderOnly);

// One existing file, or empty when cancelled. An empty start folder starts at the last
// file chosen under the location's key.
QString getOpenFileName(QWidget* parent, const FileDialogLocation& location, const QString& startFolder,
                        const QString& caption, const QString& filter, QString* selectedFilter = nullptr);
QStringList getOpenFileNames(QWidget* parent, const FileDialogLocation& location, const QString& startFolder,
                             const QString& caption, const QString& filter, QString* selectedFilter = nullptr);

// A path to write, with a clean file name and the extension; empty with a result code
// other than 0 when nothing may be written.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& filterName, const QString& extension,
                        const QString& defaultName, const FileDialogLocation& location, unsigned flags,
                        int* result = nullptr);

// 0 overwrite, 1 skip (only offered with offerSkip), 2 cancel. Return answers Cancel:
// a stray key press replaces no file.
int askOverwrite(const QString& path, bool offerSkip, QWidget* parent);

// A path for a message's text: with native separators, and held together after each of
// them (a word joiner), so that the text breaks its line before the path, never at the
// path's first slash. A path too long for a line on a small screen (over 40 characters)
// may break after its later separators, where it would otherwise be cut off.
QString unbrokenPath(const QString& path);

} // namespace Korvel
