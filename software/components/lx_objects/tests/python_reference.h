#pragma once

#include <optional>

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Runs a short Python script against an independent library, for checks of our own
// calculations. Empty when no Python interpreter can import the module, so the caller
// can skip.
namespace lx_objects_test {

inline std::optional<QStringList> runPythonReference(const QString& module, const QString& script, const QString& input)
{
    // Debian's interpreter holds the Debian packages even where another comes first.
    for (const QString& interpreter : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(interpreter, {QStringLiteral("-c"), QStringLiteral("import ") + module});
        if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            continue;
        QProcess process;
        process.start(interpreter, {QStringLiteral("-c"), script});
        process.write(input.toUtf8());
        process.closeWriteChannel();
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QStringList{QStringLiteral("error: ") + QString::fromUtf8(process.readAllStandardError())};
        return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return std::nullopt;
}

} // namespace lx_objects_test
