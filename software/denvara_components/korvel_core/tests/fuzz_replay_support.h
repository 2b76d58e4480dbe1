#pragma once

// The inputs a fuzz target keeps: its corpus under fuzz/corpus/<target> and what it
// found under tests/data/<findings>.

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include "source_paths.h"
#include "stream_test_io.h"

namespace fuzz_replay {

inline QString sourceFolder()
{
    return korvel::test::sourceFolder(__FILE__);
}

inline QStringList filesIn(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// Every kept input of a target, corpus first.
inline QStringList inputsOf(const QString& target, const QString& findings)
{
    return filesIn(sourceFolder() + QStringLiteral("/../fuzz/corpus/") + target)
        + filesIn(sourceFolder() + QStringLiteral("/data/") + findings);
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace fuzz_replay
