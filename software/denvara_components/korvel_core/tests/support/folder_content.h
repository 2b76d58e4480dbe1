#pragma once

// Every file and folder under a folder with its bytes, the working folder's lock aside: what
// a test compares to say that a folder was left whole.

#include <map>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include "io/working_folder.h"

namespace korvel::test {

inline std::map<QString, QByteArray> folderContent(const QString& folder)
{
    std::map<QString, QByteArray> content;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (relative == QLatin1String(WorkingFolder::LOCK_FILE_NAME))
            continue;
        if (QFileInfo(path).isDir()) {
            content[relative] = QByteArray("<folder>");
        } else {
            QFile file(path);
            content[relative] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
    }
    return content;
}

} // namespace korvel::test
