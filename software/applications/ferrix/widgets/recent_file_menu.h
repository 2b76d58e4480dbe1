#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

class RecentFiles;

// The recently used project files, newest first as the list keeps them: each entry shows
// the file's name, its tool tip the full path. Disabled while the list is empty.
class RecentFileMenu : public QMenu
{
    Q_OBJECT

public:
    explicit RecentFileMenu(RecentFiles* files, QWidget* parent = nullptr);

signals:
    // The full path of the chosen entry.
    void triggered(QString path);

private:
    void rebuild();

    QPointer<RecentFiles> m_files;
};
