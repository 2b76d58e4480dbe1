#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

// Another instance of the program run by the same user beside the test's own: this test
// program in a process of its own, whose window opens a project file the way `ferrix FILE`
// does, with the user's data folder of the test's process, where the working folders of
// both and their locks lie. Its one test (ProjectLockOtherInstance.DISABLED_Opens, in
// project_lock_roads_gui_test.cpp) reads what to do from the environment and says on its
// output what came of it.
namespace other_instance {

inline constexpr const char* FILE_VARIABLE = "FERRIX_OTHER_INSTANCE_FILE";
inline constexpr const char* HOLD_VARIABLE = "FERRIX_OTHER_INSTANCE_HOLDS";
inline constexpr const char* DATA_HOME_VARIABLE = "FERRIX_OTHER_INSTANCE_DATA_HOME";
// Begins the line on which the other instance says what came of its open.
inline constexpr const char* SAYS = "OTHER INSTANCE: ";

// What the other instance's open of the file came to.
inline const QString LOCKED = QStringLiteral("locked");
inline const QString OPENED = QStringLiteral("opened");
inline const QString REFUSED = QStringLiteral("refused");
// A Save As of a new project (startSavingAs): ready to save, then what the save came to.
inline const QString READY = QStringLiteral("ready");
inline const QString SAVED = QStringLiteral("saved");

class OtherInstance
{
public:
    OtherInstance() = default;
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;
    ~OtherInstance() { letGo(); }

    // Starts it on the file; with hold, it keeps the project open (and its lock) until
    // letGo, else it ends once it has said what its open came to.
    void start(const QString& path, bool hold) { run(path, hold, QStringLiteral("DISABLED_Opens")); }

    // Starts it with a new project, which it saves with Save As under path once told to
    // (go): it says READY first, then SAVED or REFUSED, and keeps what it saved until letGo.
    void startSavingAs(const QString& path) { run(path, true, QStringLiteral("DISABLED_SavesAsNew")); }
    // Tells it to go on, on its input.
    void go()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten(120000);
    }

private:
    void run(const QString& path, bool hold, const QString& test)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(FILE_VARIABLE), path);
        environment.insert(QString::fromLatin1(HOLD_VARIABLE), hold ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QString::fromLatin1(DATA_HOME_VARIABLE), qEnvironmentVariable("XDG_DATA_HOME"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=ProjectLockOtherInstance.") + test});
    }

public:

    // What its open came to (LOCKED, OPENED, REFUSED), once it says; empty when it ended
    // or did not say within the deadline, with what it wrote in output().
    QString outcome(int milliseconds = 120000)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
                m_output += line + QLatin1Char('\n');
                if (line.startsWith(QLatin1String(SAYS)))
                    return line.mid(int(qstrlen(SAYS)));
            }
            if (m_process.state() == QProcess::NotRunning && !m_process.canReadLine()) {
                m_output += QString::fromLocal8Bit(m_process.readAll());
                return QString();
            }
            m_process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        }
        return QString();
    }

    // Ends it (closing the project it holds, as Exit does) and waits for it; whether it
    // ended with every expectation of its own met.
    bool letGo()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.write("\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(120000)) {
            m_process.kill();
            m_process.waitForFinished();
            return false;
        }
        m_output += QString::fromLocal8Bit(m_process.readAll());
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    const QString& output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace other_instance
