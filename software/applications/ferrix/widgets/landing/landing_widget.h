#pragma once

#include <QtWidgets/QListView>

#include "korvel_widgets/widgets/proxy_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/util/helper/card_widgets.h"

class AnnouncementDatabase;
class CenterLayout;
class OnlineNotificationMonitor;
class QLabel;
class RecentFiles;
class RecentFilesModel;
class SvgView;

// A recent project's row: its name, then its full path and when the file was last
// modified, with the arrow mark at the row's end.
class RecentFilesItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit RecentFilesItemDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

    // The second line for a path: the path and its modification time in the system
    // locale; a file that is gone shows the label with neither date nor time.
    static QString detailText(const QString& path);
};

// The recently opened projects, most recent first; a click opens one as if it had been
// named on the command line.
class RecentProjectsWidget : public ProxyWidget<QListView>
{
    Q_OBJECT

public:
    explicit RecentProjectsWidget(RecentFiles* recentFiles, QWidget* parent = nullptr);

    QListView* listView() const { return widget(); }
    // As tall as its least height: the list has the column's stretch and takes whatever
    // room is left, so that on a short screen the cards and the version below it still fit.
    QSize sizeHint() const override;
    // At least as tall as its first card, which a shorter list would cut off at its foot.
    QSize minimumSizeHint() const override;
    // The width that shows the name and both detail lines of every card whole.
    int cardsWidth() const;
    RecentFilesModel* model() const { return m_model; }
    RecentFilesItemDelegate* delegate() const { return m_delegate; }

private:
    void open(const QModelIndex& index);

    RecentFilesModel* m_model;
    RecentFilesItemDelegate* m_delegate;
};

// The card that offers the newer releases the feed announced; hidden while there are none.
class SoftwareReleaseCardButton : public CardButton
{
    Q_OBJECT

public:
    explicit SoftwareReleaseCardButton(OnlineNotificationMonitor* monitor, QWidget* parent = nullptr);

protected:
    void fillCardStyle(CardStyle& card) const override;

private:
    OnlineNotificationMonitor* m_monitor;
};

// The card that sums up the unread notifications; an important one gives it the Negative
// stripe on its left.
class AnnouncementsCardButton : public CardButton
{
    Q_OBJECT

public:
    explicit AnnouncementsCardButton(AnnouncementDatabase* announcements, QWidget* parent = nullptr);

protected:
    void fillCardStyle(CardStyle& card) const override;

private:
    AnnouncementDatabase* m_announcements;
};

// What the main window shows while no project is open: the logo, New and Open, the recent
// projects, the release and notification cards and the version, in a column centred in
// the window and at least half as wide as it.
class LandingWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    // None of the three is owned; the monitor and the announcements may be null, which
    // leaves their cards out.
    LandingWidget(RecentFiles* recentFiles, OnlineNotificationMonitor* monitor,
                  AnnouncementDatabase* announcements, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    SvgView* logo() const { return m_logo; }
    CardButton* newCard() const { return m_newCard; }
    CardButton* openCard() const { return m_openCard; }
    RecentProjectsWidget* recentProjects() const { return m_recentProjects; }
    SoftwareReleaseCardButton* releaseCard() const { return m_releaseCard; }
    AnnouncementsCardButton* announcementsCard() const { return m_announcementsCard; }
    QLabel* versionLabel() const { return m_versionLabel; }

    // The software version, a space and "(Revision …)".
    static QString versionText();

    void retranslateUi() override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadLogo();
    // At least half the pane, wider where a recent project's card needs it, up to the whole.
    void fitColumnWidth();

    QWidget* m_content;
    SvgView* m_logo;
    CardButton* m_newCard;
    CardButton* m_openCard;
    RecentProjectsWidget* m_recentProjects;
    SoftwareReleaseCardButton* m_releaseCard = nullptr;
    AnnouncementsCardButton* m_announcementsCard = nullptr;
    QLabel* m_versionLabel;
    CenterLayout* m_centre;
};
