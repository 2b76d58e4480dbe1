#pragma once

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtWidgets/QTextBrowser>

#include "appengine/services/help_services.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_widget.h"

class CardButton;
class QAction;
class QLabel;
class QListView;
class WalkthroughSortFilterModel;
class ZelvoHeaderLabel;
class ZelvoItemDelegate;

// The help documents' browser: it shows and loads only files inside the installed help
// folder, and hands web links to the system's browser.
class HelpTextBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpTextBrowser(QWidget* parent = nullptr);
    // Addresses outside it are refused; empty refuses everything.
    void setHelpFolder(const QString& folder) { m_folder = folder; }
    const QString& helpFolder() const { return m_folder; }
    // Whether the address is a file inside the help folder.
    bool isHelpDocument(const QUrl& address) const;
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void follow(const QUrl& link);
    QString m_folder;
};

class HelpCenterActions : public QObject
{
public:
    HelpCenterActions();
    void retranslate();
    QAction* browse;
    QAction* walkthroughs;
};

class HelpCenterHomePage : public HelperPage
{
    Q_OBJECT

public:
    HelpCenterHomePage(HelperWidget* helper, HelpCenterActions& actions);
    void retranslateUi() override;
    CardButton* browseButton() const { return m_browse; }
    CardButton* walkthroughsButton() const { return m_walkthroughs; }
    QLabel* mailLabel() const { return m_mail; }

private:
    CardButton* m_browse;
    CardButton* m_walkthroughs;
    QLabel* m_contact;
    QLabel* m_mail;
};

class HelpArticlePage : public HelperPage
{
    Q_OBJECT

public:
    explicit HelpArticlePage(HelperWidget* helper);
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    int historyState() const;
    void setSource(const QUrl& address);
    QUrl source() const;
    void clearHistory();
    HelpTextBrowser* browser() const { return m_browser; }

private:
    HelpTextBrowser* m_browser;
};

class WalkthroughsPage : public HelperPage
{
    Q_OBJECT

public:
    // The walkthroughs listed and the "seen" marks reset come from the help services; a
    // bundle without them leaves the list empty and the reset without effect.
    WalkthroughsPage(HelperWidget* helper, const HelpServices& help);
    void retranslateUi() override;
    QListView* view() const { return m_view; }
    CardButton* resetButton() const { return m_reset; }
    // Asks, then forgets every "seen" mark of the walkthroughs when the user agrees.
    void resetWalkthroughs();

signals:
    void walkthroughActivated(QUuid uuid);

private:
    HelpServices m_help;
    ZelvoHeaderLabel* m_header;
    QListView* m_view;
    WalkthroughSortFilterModel* m_model;
    ZelvoItemDelegate* m_delegate;
    CardButton* m_reset;
};

// The help centre: home (documentation, walkthroughs, contact), the help documents and
// the walkthroughs.
class HelpCenterHelper : public HelperWidget
{
    Q_OBJECT

public:
    static constexpr HelperPageId HOME_PAGE = 0;
    static constexpr HelperPageId ARTICLE_PAGE = 1;
    static constexpr HelperPageId WALKTHROUGHS_PAGE = 2;

    // A walkthrough chosen in it is started by posting a StartWalkthroughEvent to the
    // walkthrough receiver (the application engine); without one it only closes.
    HelpCenterHelper(const HelpServices& help, QObject* walkthroughReceiver, QWidget* parent,
                     const QString& helpFolder = defaultHelpFolder());
    bool initialise() override;
    void retranslateUi() override;
    QString finishButtonText() const override;
    // It shows only Close, and Escape closes it as well; it edits nothing, so the window's
    // keys beneath do nothing while it is open.
    bool closesOnEscape() const override { return true; }
    bool keepsKeysFromWindow() const override { return true; }
    void showHomeDocument();

    HelpCenterActions& actions() { return m_actions; }
    HelpCenterHomePage* homePage() const { return m_home; }
    HelpArticlePage* articlePage() const { return m_article; }
    WalkthroughsPage* walkthroughsPage() const { return m_walkthroughsPage; }

    static QString defaultHelpFolder();

private:
    QObject* m_walkthroughReceiver;
    QString m_helpFolder;
    HelpCenterActions m_actions;
    HelpCenterHomePage* m_home;
    HelpArticlePage* m_article;
    WalkthroughsPage* m_walkthroughsPage;
};

// The walkthroughs page alone, for the support pane's card.
class WalkthroughsHelper : public HelperWidget
{
    Q_OBJECT

public:
    // As the help centre: the help services list the walkthroughs, the receiver starts one.
    WalkthroughsHelper(const HelpServices& help, QObject* walkthroughReceiver, QWidget* parent);
    void retranslateUi() override;
    QString finishButtonText() const override;
    WalkthroughsPage* page() const { return m_page; }

private:
    WalkthroughsPage* m_page;
};

// Runs the walkthroughs helper over the window until it closes, then destroys it; a
// walkthrough chosen in it starts, through the help services' receiver, once it has closed.
// What the support pane's Walkthroughs card runs, handed to it by the engine.
void showWalkthroughs(const HelpServices& help, QWidget* window);

// Posts the start of the walkthrough to the receiver (the application engine), which runs it
// once the dialog has closed, and closes the helper.
void startWalkthroughFromHelper(QObject* walkthroughReceiver, HelperWidget* helper, const QUuid& id);

// Builds the help centre on the help services, with the walkthrough receiver (the application
// engine) starting a walkthrough chosen in it, shows the address in its article page (home
// first, so Back leads there) when one is given, and runs it modally. What the help centre
// service's action runs, handed to it by the engine.
void openHelpCentre(const HelpServices& help, QObject* walkthroughReceiver, const QUrl& address);
