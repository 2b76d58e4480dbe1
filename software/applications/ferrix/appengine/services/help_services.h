#pragma once

class AboutDocuments;
class AnnouncementDatabase;
class HelpCenter;
class HelperLaunchActions;
class OnlineNotificationMonitor;
class QObject;
class QWidget;
class VersionedSettings;
class WalkthroughExecutor;
class WalkthroughLibrary;

// What helps the user along: the help centre, the walkthroughs and their "Seen" flags, the
// notifications and the feed monitor, the About documents and the helper launch actions.
// A walkthrough chosen anywhere is started by posting a StartWalkthroughEvent to the
// walkthrough receiver, so that it starts once the dialog or menu it was chosen in is gone.
//
// A view the application engine fills in once every member is built: it owns none of them
// and lives as long as the engine. Tests fill in only what the code under test reads.
class HelpServices
{
public:
    struct Members
    {
        HelpCenter* helpCenter = nullptr;
        WalkthroughExecutor* walkthroughExecutor = nullptr;
        WalkthroughLibrary* walkthroughLibrary = nullptr;
        VersionedSettings* walkthroughSettings = nullptr;
        AnnouncementDatabase* announcementDatabase = nullptr;
        AboutDocuments* aboutDocuments = nullptr;
        OnlineNotificationMonitor* notificationMonitor = nullptr;
        HelperLaunchActions* helperLaunchActions = nullptr;
        QObject* walkthroughReceiver = nullptr;
        // Runs the walkthroughs helper over the window until it closes: the helpers lie above
        // the panes that offer it, so the engine hands it in.
        void (*showWalkthroughs)(const HelpServices& help, QWidget* window) = nullptr;
    };

    explicit HelpServices(const Members& members) : m(members) {}

    HelpCenter* helpCenter() const { return m.helpCenter; }
    WalkthroughExecutor* walkthroughExecutor() const { return m.walkthroughExecutor; }
    WalkthroughLibrary* walkthroughLibrary() const { return m.walkthroughLibrary; }
    VersionedSettings* walkthroughSettings() const { return m.walkthroughSettings; }
    AnnouncementDatabase* announcementDatabase() const { return m.announcementDatabase; }
    AboutDocuments* aboutDocuments() const { return m.aboutDocuments; }
    OnlineNotificationMonitor* notificationMonitor() const { return m.notificationMonitor; }
    HelperLaunchActions* helperLaunchActions() const { return m.helperLaunchActions; }
    QObject* walkthroughReceiver() const { return m.walkthroughReceiver; }
    bool canShowWalkthroughs() const { return m.showWalkthroughs != nullptr; }
    void showWalkthroughs(QWidget* window) const
    {
        if (m.showWalkthroughs)
            m.showWalkthroughs(*this, window);
    }

private:
    Members m;
};
