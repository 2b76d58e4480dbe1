#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace korvel::test {

// Watches one folder (not what lies below it) for anything made, written, moved in or
// changed in mode, through inotify: a refused unpack into the folder must do none of it,
// not even make a scratch folder and remove it again, which a look at the folder
// afterwards cannot tell.
class FolderWriteWatch
{
public:
    explicit FolderWriteWatch(const QString& folder)
    {
        m_descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_descriptor >= 0)
            m_watch = inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(),
                                        IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE);
    }
    ~FolderWriteWatch()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FolderWriteWatch(const FolderWriteWatch&) = delete;
    FolderWriteWatch& operator=(const FolderWriteWatch&) = delete;

    bool isWatching() const { return m_watch >= 0; }

    // The names of what was touched since the watch began or since the last call ("."
    // for the folder itself).
    QStringList touchedNames()
    {
        QStringList names;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t count = ::read(m_descriptor, buffer, sizeof buffer);
            if (count <= 0)
                break;
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                names << (event->len > 0 ? QFile::decodeName(event->name) : QStringLiteral("."));
                at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            }
        }
        return names;
    }

private:
    int m_descriptor = -1;
    int m_watch = -1;
};

} // namespace korvel::test
