/*
 * Puts its own Qt message handler in place for the life of an object and gathers the text of
 * warnings and worse; meanwhile no message reaches the previous handler.
 */
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

namespace touch_engine_test {

// The warnings (and worse) written while it lives, QML's included.
class WarningLog
{
public:
    WarningLog()
    {
        // The handler must be a plain function, so its lambda captures nothing and finds the list
        // through this static.
        s_log = &m_messages;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg && s_log)
                s_log->push_back(text);
        });
    }
    ~WarningLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }

    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    QString joined() const { return m_messages.join(QLatin1Char('\n')); }

private:
    static inline QStringList* s_log = nullptr;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace touch_engine_test
