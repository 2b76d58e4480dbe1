/*
 * Mirrors a list of recent paths as menu actions: a change of the list empties and refills the
 * menu, and choosing an entry passes on the full path kept as its data.
 */
#include "widgets/recent_file_menu.h"

#include <QtCore/QFileInfo>

#include "korvel_widgets/settings/recent_files.h"

RecentFileMenu::RecentFileMenu(RecentFiles* files, QWidget* parent) : QMenu(parent), m_files(files)
{
    // The entries show names only; the tool tip tells two files of one name apart.
    setToolTipsVisible(true);
    if (m_files)
        connect(m_files, &RecentFiles::changed, this, &RecentFileMenu::rebuild);
    connect(this, &QMenu::triggered, this, [this](QAction* action) { emit triggered(action->data().toString()); });
    rebuild();
}

void RecentFileMenu::rebuild()
{
    clear();
    const QStringList paths = m_files ? m_files->list() : QStringList();
    for (const QString& path : paths) {
        // The menu is the parent, so the next clear() deletes the action.
        auto* action = new QAction(QFileInfo(path).fileName(), this);
        action->setToolTip(path);
        action->setData(path);
        addAction(action);
    }
    setEnabled(!paths.isEmpty());
}
