#include "korvel_widgets/dialogs/file_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "os/file_system/file_system.h"

namespace {

QString fileDialogText(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

void setResultCode(int* result, int code)
{
    if (result)
        *result = code;
}

QString folderOf(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? path : info.absolutePath();
}

// Opens one or several files and remembers the first under the location's key.
QStringList openFiles(Korvel::FileDialogRequest::Kind kind, QWidget* parent, const Korvel::FileDialogLocation& location,
                      const QString& startFolder, const QString& caption, const QString& filter,
                      QString* selectedFilter)
{
    Korvel::FileDialogRequest request;
    request.kind = kind;
    request.parent = parent;
    request.caption = caption;
    // An empty start preselects the last file when it still exists.
    request.start = startFolder.isEmpty() ? Korvel::lastFileDialogLocation(location, false) : startFolder;
    request.filter = filter;
    request.selectedFilter = selectedFilter;
    const QStringList chosen = Korvel::execFileDialog(request);
    if (!chosen.isEmpty() && !location.key.isEmpty())
        VersionedSettings::instance().setValue(location.key, chosen.first());
    return chosen;
}

} // namespace

namespace Korvel {

QString lastFileDialogLocation(const FileDialogLocation& location, bool folderOnly)
{
    QString stored;
    if (!location.key.isEmpty())
        stored = VersionedSettings::instance().value(location.key, QString(), true).toString();

    if (stored.isEmpty()) {
        QString folder = QStandardPaths::writableLocation(location.standardLocation);
        if (!location.subFolder.isEmpty()) {
            folder += QLatin1Char('/') + location.subFolder;
            QDir(folder).mkpath(QStringLiteral("."));
        }
        return folder;
    }

    const QFileInfo info(stored);
    if (folderOnly)
        return info.isDir() ? stored : info.absolutePath();
    return info.exists() ? stored : info.absolutePath();
}

QString getOpenFileName(QWidget* parent, const FileDialogLocation& location, const QString& startFolder,
                        const QString& caption, const QString& filter, QString* selectedFilter)
{
    const QStringList chosen = openFiles(FileDialogRequest::OpenFile, parent, location, startFolder, caption, filter,
                                         selectedFilter);
    return chosen.isEmpty() ? QString() : chosen.first();
}

QStringList getOpenFileNames(QWidget* parent, const FileDialogLocation& location, const QString& startFolder,
                             const QString& caption, const QString& filter, QString* selectedFilter)
{
    return openFiles(FileDialogRequest::OpenFiles, parent, location, startFolder, caption, filter, selectedFilter);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& filterName, const QString& extension,
                        const QString& defaultName, const FileDialogLocation& location, unsigned flags, int* result)
{
    QString start = lastFileDialogLocation(location, true);
    if (!start.isEmpty() && !defaultName.isEmpty())
        start = QDir(folderOf(start)).filePath(defaultName);

    FileDialogRequest request;
    request.kind = FileDialogRequest::SaveFile;
    request.parent = parent;
    request.caption = caption;
    request.start = start;
    if (!filterName.isEmpty())
        request.filter = filterName + QStringLiteral(" (*.") + extension + QLatin1Char(')');
    const QStringList chosen = execFileDialog(request);
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        setResultCode(result, SaveFileCancelled);
        return QString();
    }

    QString path = chosen.first();
    const QFileInfo chosenInfo(path);
    QString name = chosenInfo.fileName();
    const QString original = name;
    FileSystem::sanitiseFileName(name, QLatin1Char('_'));
    if (name != original)
        path = QDir(chosenInfo.absolutePath()).filePath(name);

    const QString suffix = QLatin1Char('.') + extension;
    if (!path.endsWith(suffix, Qt::CaseSensitive))
        path += suffix;

    // Stored before any question, so that a later refusal still moves the location.
    if (!location.key.isEmpty())
        VersionedSettings::instance().setValue(location.key, QFileInfo(path).absoluteFilePath());

    // A folder of the name is never replaced by a file: asking whether to overwrite it would
    // only lead to a save that fails, and a message that blames the folder around it. The
    // name alone: the user has just chosen where it is.
    if (QFileInfo(path).isDir()) {
        QMessageBox box(QMessageBox::Warning, fileDialogText("Name taken by a folder"),
                        fileDialogText("%1 is a folder.").arg(QFileInfo(path).fileName()), QMessageBox::Ok, parent);
        box.setInformativeText(fileDialogText("A file cannot take the name of a folder. Nothing was saved: "
                                              "save again under another name."));
        execMessageBox(box);
        setResultCode(result, SaveFileIsFolder);
        return QString();
    }
    if (!(flags & AskBeforeOverwrite) || !QFileInfo::exists(path)) {
        setResultCode(result, SaveFileChosen);
        return path;
    }
    if (askOverwrite(path, false, parent) == CancelOverwrite) {
        setResultCode(result, SaveFileOverwriteDeclined);
        return QString();
    }
    if ((flags & RemoveExistingFile) && !QFile::remove(path)) {
        QMessageBox box(QMessageBox::Critical, fileDialogText("Error"), fileDialogText("Failed to remove %1").arg(path),
                        QMessageBox::Ok, parent);
        execMessageBox(box);
        setResultCode(result, SaveFileNotRemovable);
        return QString();
    }
    setResultCode(result, SaveFileChosen);
    return path;
}

int askOverwrite(const QString& path, bool offerSkip, QWidget* parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(fileDialogText("Overwrite"));
    box.setText(fileDialogText("%1 already exists.").arg(unbrokenPath(path)));
    box.setInformativeText(fileDialogText("Do you want to overwrite it?"));
    QPushButton* overwrite = box.addButton(fileDialogText("Overwrite"), QMessageBox::YesRole);
    QPushButton* skip = offerSkip ? box.addButton(fileDialogText("Skip"), QMessageBox::NoRole) : nullptr;
    // Not overwriting is the answer of Return, as in Qt's own file dialog.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    execMessageBox(box);
    if (box.clickedButton() == overwrite)
        return Overwrite;
    if (skip && box.clickedButton() == skip)
        return Skip;
    return CancelOverwrite;
}

QString unbrokenPath(const QString& path)
{
    // Lines break after a slash or a hyphen and at a space: each is held to what follows.
    // A path longer than a message's line on a small screen would then run past the box's
    // edge and be cut off: such a path may break after each separator but its first.
    constexpr QChar wordJoiner(0x2060);
    constexpr QChar zeroWidthSpace(0x200b);
    constexpr QChar noBreakSpace(0x00a0);
    constexpr qsizetype heldLength = 40;
    const QString native = QDir::toNativeSeparators(path);
    const bool mayBreak = native.size() > heldLength;
    QString held;
    held.reserve(native.size() * 2);
    int separators = 0;
    for (const QChar c : native) {
        if (c == QLatin1Char(' ')) {
            held += noBreakSpace;
            continue;
        }
        held += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            held += mayBreak && ++separators > 1 ? zeroWidthSpace : wordJoiner;
        else if (c == QLatin1Char('-'))
            held += wordJoiner;
    }
    return held;
}

} // namespace Korvel
