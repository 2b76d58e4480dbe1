/*
 * Resolves a __FILE__ value to a clean absolute path: with KORVEL_COMPILE_FOLDER as /w/build,
 * "../src/a.cpp" becomes /w/src/a.cpp, and its folder /w/src.
 */
#include "source_paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace korvel::test {

QString sourcePath(const char* file)
{
    const QString path = QString::fromUtf8(file);
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QStringLiteral(KORVEL_COMPILE_FOLDER "/") + path);
}

QString sourceFolder(const char* file)
{
    return QFileInfo(sourcePath(file)).path();
}

} // namespace korvel::test
