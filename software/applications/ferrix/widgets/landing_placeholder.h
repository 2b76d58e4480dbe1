#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class RecentFiles;

// What the main window shows while no project is open, until the landing pane is built:
// New and Open, and the recent projects to open with a click.
class LandingPlaceholder : public QWidget
{
    Q_OBJECT

public:
    LandingPlaceholder(RecentFiles* recentFiles, QAction* newAction, QAction* openAction, QWidget* parent = nullptr);

    QListWidget* recentList() const { return m_recentList; }
    void retranslate();

private:
    void refillRecentFiles();
    void openItem(QListWidgetItem* item);

    RecentFiles* m_recentFiles;
    QLabel* m_heading;
    QLabel* m_recentHeading;
    QLabel* m_noRecentFiles;
    QListWidget* m_recentList;
};
