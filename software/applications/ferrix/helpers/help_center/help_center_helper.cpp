/*
 * Shows the installed help documents and the walkthrough list in modal dialogs. The full help
 * centre joins a home page, an article page and a walkthroughs page; a smaller dialog reuses the
 * walkthroughs page alone. Clicks on the home page's cards reach the dialog through two shared
 * actions. Article addresses pass the browser's folder check before a page is shown or a resource
 * loaded. A chosen walkthrough leaves its page as a signal carrying its id, is posted as an event
 * to the receiver, and closes the dialog.
 */
#include "helpers/help_center/help_center_helper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "appengine/help_center.h"
#include "appengine/walkthrough/walkthrough.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "project/edition_constants.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace help_center_helper_detail {

// Edits a copy of the palette and sets it back, for all three colour groups: a palette keeps its
// colours per group, so a group left out would still paint its old background, for instance when
// the window loses focus.
void transparentBase(QWidget* widget)
{
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
}

QVBoxLayout* bareLayout(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Only http and https count. A mailto or file link yields false, and follow() then drops it unless
// it is a help document.
bool isWebLink(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

} // namespace help_center_helper_detail

// --- HelpTextBrowser ----------------------------------------------------------------------------

HelpTextBrowser::HelpTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // With both settings off, a click only emits anchorClicked and the browser does not navigate
    // by itself, so follow() decides where each click leads.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpTextBrowser::follow);
}

bool HelpTextBrowser::isHelpDocument(const QUrl& address) const
{
    // An empty folder refuses everything here, before the prefix test below, where it would
    // otherwise leave a bare "/" that matches any absolute Unix path.
    if (m_folder.isEmpty() || !address.isLocalFile())
        return false;
    // The canonical path has symbolic links and ".." resolved and is empty for a file that does
    // not exist, so missing files are refused too. With the folder "/opt/help",
    // "/opt/help/a/../b.html" becomes "/opt/help/b.html" and passes, while "/opt/help2/b.html"
    // fails on the added slash. The folder is compared as plain text, so it has to be held in
    // canonical form without a trailing slash.
    const QString path = QFileInfo(address.toLocalFile()).canonicalFilePath();
    return !path.isEmpty() && path.startsWith(m_folder + QLatin1Char('/'));
}

void HelpTextBrowser::follow(const QUrl& link)
{
    // A relative link such as "b.html" is completed from the current document before the folder
    // test. The web test takes the link as written, so only a link that names its own scheme can
    // go to the system's browser; whatever passes neither test is ignored.
    const QUrl resolved = source().resolved(link);
    if (isHelpDocument(resolved))
        setSource(resolved);
    else if (help_center_helper_detail::isWebLink(link))
        QDesktopServices::openUrl(link);
}

// setSource() ends up here, so addresses set from code meet the same test as clicked links. A
// refused address leaves the current document and the history as they were.
void HelpTextBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    if (!isHelpDocument(name))
        return;
    QTextBrowser::doSetSource(name, type);
}

// Covers what a document pulls in, such as images and style sheets, as well as the document
// itself. The empty variant makes a refused resource count as not found.
QVariant HelpTextBrowser::loadResource(int type, const QUrl& name)
{
    const QUrl resolved = source().resolved(name);
    if (!isHelpDocument(resolved))
        return {};
    return QTextBrowser::loadResource(type, resolved);
}

// --- HelpCenterActions --------------------------------------------------------------------------

HelpCenterActions::HelpCenterActions() : browse(new QAction(this)), walkthroughs(new QAction(this))
{
    browse->setObjectName(QStringLiteral("browseDocumentationAction"));
    walkthroughs->setObjectName(QStringLiteral("walkthroughsAction"));
    retranslate();
}

// The context is spelled out because the class has no Q_OBJECT macro, so tr() would look the texts
// up under the base class's name.
void HelpCenterActions::retranslate()
{
    browse->setText(QCoreApplication::translate("HelpCenterActions", "Browse the documentation"));
    walkthroughs->setText(QCoreApplication::translate("HelpCenterActions", "Walkthroughs"));
}

// --- HelpCenterHomePage -------------------------------------------------------------------------

HelpCenterHomePage::HelpCenterHomePage(HelperWidget* helper, HelpCenterActions& actions) : HelperPage(helper)
{
    setObjectName(QStringLiteral("helpCenterHomePage"));
    // Each card takes its text and its click from the action it is given, so the page needs
    // neither a click handler nor a text of its own for it.
    const auto card = [this](QAction* action, const char* name) {
        auto* button = new CardButton(this);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        button->cardStyle().flags |= CardStyle::Arrow;
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return button;
    };
    m_browse = card(actions.browse, "browseDocumentationButton");
    m_walkthroughs = card(actions.walkthroughs, "walkthroughsButton");
    m_contact = new QLabel(this);
    m_contact->setWordWrap(true);
    m_mail = new QLabel(this);
    m_mail->setObjectName(QStringLiteral("supportMailLabel"));
    // The address is escaped before it goes into rich text, where a character such as "&" or "<"
    // would be read as markup. The single arg() call fills both places marked %1.
    const QString address = EditionConstants::supportEmailAddress().toHtmlEscaped();
    m_mail->setTextFormat(Qt::RichText);
    m_mail->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(address));
    m_mail->setOpenExternalLinks(true);
    // An edition without a support address hides the label, which would otherwise hold an empty
    // link.
    m_mail->setVisible(!address.isEmpty());
    QVBoxLayout* layout = help_center_helper_detail::bareLayout(this);
    layout->addWidget(m_browse);
    layout->addWidget(m_walkthroughs);
    layout->addStretch(1);
    layout->addWidget(m_contact);
    layout->addWidget(m_mail);
    setFocusProxy(m_browse);
    retranslateUi();
}

// Sets the contact line only. The card texts belong to the actions, which the help centre
// retranslates itself.
void HelpCenterHomePage::retranslateUi()
{
    m_contact->setText(tr("Can't find what you are looking for? Contact us."));
}

// --- HelpArticlePage ----------------------------------------------------------------------------

HelpArticlePage::HelpArticlePage(HelperWidget* helper) : HelperPage(helper)
{
    setObjectName(QStringLiteral("helpArticlePage"));
    m_browser = new HelpTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setFrameShape(QFrame::NoFrame);
    help_center_helper_detail::transparentBase(m_browser);
    help_center_helper_detail::bareLayout(this)->addWidget(m_browser);
    // The browser's history decides canGoBack() and canGoForward(), so each change is passed on as
    // both page signals for listeners to ask again.
    connect(m_browser, &QTextBrowser::historyChanged, this, &HelperPage::historyChanged);
    connect(m_browser, &QTextBrowser::historyChanged, this, &HelperPage::validityChanged);
}

bool HelpArticlePage::canGoBack() const
{
    return m_browser->isBackwardAvailable();
}

bool HelpArticlePage::canGoForward() const
{
    return m_browser->isForwardAvailable();
}

void HelpArticlePage::goBack()
{
    m_browser->backward();
}

void HelpArticlePage::goForward()
{
    m_browser->forward();
}

// Packs both directions into one number: 0 for neither, 1 for back only, 2 for forward only and 3
// for both.
int HelpArticlePage::historyState() const
{
    return (canGoBack() ? 1 : 0) | (canGoForward() ? 2 : 0);
}

void HelpArticlePage::setSource(const QUrl& address)
{
    m_browser->setSource(address);
}

QUrl HelpArticlePage::source() const
{
    return m_browser->source();
}

void HelpArticlePage::clearHistory()
{
    m_browser->clearHistory();
}

// --- WalkthroughsPage ---------------------------------------------------------------------------

WalkthroughsPage::WalkthroughsPage(HelperWidget* helper, const HelpServices& help) : HelperPage(helper), m_help(help)
{
    setObjectName(QStringLiteral("walkthroughsPage"));
    m_header = new ZelvoHeaderLabel(this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("walkthroughsView"));
    m_view->setFrameShape(QFrame::NoFrame);
    // Without tracking, the view gets mouse moves only while a button is held, so rows could not
    // react to the pointer passing over them.
    m_view->setMouseTracking(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_model = new WalkthroughSortFilterModel(this);
    // Without a library the model keeps no source and the list stays empty.
    if (m_help.walkthroughLibrary())
        m_model->setSourceModel(m_help.walkthroughLibrary());
    m_model->sort(0);
    m_view->setModel(m_model);
    m_delegate = new ZelvoItemDelegate(this);
    m_delegate->card.kind = CardStyle::Row;
    m_delegate->card.flags = CardStyle::Arrow;
    m_view->setItemDelegate(m_delegate);
    // The index belongs to the sorted model, so the id is read through its role and not by row
    // number, which may differ in the library. A click on a disabled row emits nothing.
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.flags() & Qt::ItemIsEnabled)
            emit walkthroughActivated(index.data(WalkthroughLibrary::IdRole).toUuid());
    });
    m_reset = new CardButton(this);
    m_reset->setObjectName(QStringLiteral("resetWalkthroughsButton"));
    m_reset->cardStyle().kind = CardStyle::Row;
    m_reset->cardStyle().flags |= CardStyle::Arrow;
    m_reset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_reset, &CardButton::clicked, this, &WalkthroughsPage::resetWalkthroughs);

    QVBoxLayout* layout = help_center_helper_detail::bareLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_reset);
    setTabOrder(m_view, m_reset);
    setFocusProxy(m_view);
    retranslateUi();
}

void WalkthroughsPage::retranslateUi()
{
    m_header->setTitle(tr("Walkthroughs"));
    m_header->setSubtitle(tr("Step-by-step guided tasks."));
    m_reset->setText(tr("Reset all walkthroughs"));
}

// Each button carries the value the dialog answers with: false for Cancel, true for Reset. An
// invalid answer counts as a refusal, and missing walkthrough settings leave an agreed reset
// without effect.
void WalkthroughsPage::resetWalkthroughs()
{
    const QVariant answer = execDialog(tr("Do you want to reset all of the walkthrough triggers?"),
                                       tr("This will cause all automatically triggered walkthroughs to appear at "
                                          "appropriate times again."),
                                       {{tr("Cancel"), 3, false}, {tr("Reset"), 4, true}});
    if (answer.isValid() && answer.toBool() && m_help.walkthroughSettings())
        resetWalkthroughsSeen(*m_help.walkthroughSettings());
}

// --- Helpers ------------------------------------------------------------------------------------

void showWalkthroughs(const HelpServices& help, QWidget* window)
{
    auto* helper = new WalkthroughsHelper(help, help.walkthroughReceiver(), window);
    helper->exec();
    delete helper;
}

// The event is posted, not sent, so the receiver does not run the walkthrough inside the click
// that chose it. Qt's event queue takes ownership of the event, which therefore has to be created
// with new.
void startWalkthroughFromHelper(QObject* walkthroughReceiver, HelperWidget* helper, const QUuid& id)
{
    if (walkthroughReceiver)
        QCoreApplication::postEvent(walkthroughReceiver, new StartWalkthroughEvent(id), Qt::NormalEventPriority);
    helper->accept();
}

HelpCenterHelper::HelpCenterHelper(const HelpServices& help, QObject* walkthroughReceiver, QWidget* parent,
                                   const QString& helpFolder)
    : HelperWidget(parent), m_walkthroughReceiver(walkthroughReceiver), m_helpFolder(helpFolder)
{
    setObjectName(QStringLiteral("helpCenterHelper"));
    m_home = new HelpCenterHomePage(this, m_actions);
    m_home->setButtonMask(HelperNavigationMask::fromInt(4));
    addPage(HOME_PAGE, m_home);
    m_article = new HelpArticlePage(this);
    // The folder has to be set before any address, since the browser refuses every address while
    // its folder is empty.
    m_article->browser()->setHelpFolder(m_helpFolder);
    m_article->setButtonMask(HelperNavigationMask::fromInt(21));
    addPage(ARTICLE_PAGE, m_article);
    m_walkthroughsPage = new WalkthroughsPage(this, help);
    m_walkthroughsPage->setButtonMask(HelperNavigationMask::fromInt(5));
    addPage(WALKTHROUGHS_PAGE, m_walkthroughsPage);
    // The page knows only the id; the receiver and the dialog to close are added here.
    connect(m_walkthroughsPage, &WalkthroughsPage::walkthroughActivated, this,
            [this](const QUuid& id) { startWalkthroughFromHelper(m_walkthroughReceiver, this, id); });
    connect(m_actions.browse, &QAction::triggered, this, &HelpCenterHelper::showHomeDocument);
    connect(m_actions.walkthroughs, &QAction::triggered, this, [this] { showPage(WALKTHROUGHS_PAGE); });
    // Comes last because it needs the pages and actions set up above.
    retranslateUi();
}

QString HelpCenterHelper::defaultHelpFolder()
{
    return HelpCenter::helpFolder();
}

// The history is cleared after the home document is loaded, so Back cannot return to an article
// read before the card was clicked.
void HelpCenterHelper::showHomeDocument()
{
    m_article->setSource(HelpCenter::homeUrl(m_helpFolder));
    m_article->clearHistory();
    showPage(ARTICLE_PAGE);
}

// Loads the home document only when the article page has none. An address that openHelpCentre()
// set earlier is kept, and one that the browser refused leaves the source empty, so the home
// document takes its place.
bool HelpCenterHelper::initialise()
{
    if (m_article->source().isEmpty()) {
        m_article->setSource(HelpCenter::homeUrl(m_helpFolder));
        m_article->clearHistory();
    }
    return true;
}

void HelpCenterHelper::retranslateUi()
{
    setTitle(tr("Help Center"));
    m_actions.retranslate();
    HelperWidget::retranslateUi();
}

QString HelpCenterHelper::finishButtonText() const
{
    return tr("Close");
}

WalkthroughsHelper::WalkthroughsHelper(const HelpServices& help, QObject* walkthroughReceiver, QWidget* parent)
    : HelperWidget(parent)
{
    setObjectName(QStringLiteral("walkthroughsHelper"));
    m_page = new WalkthroughsPage(this, help);
    m_page->setButtonMask(HelperNavigationMask::fromInt(4));
    addPage(0, m_page);
    // The receiver is captured in the lambda, as this class keeps no member for it; it has to
    // outlive the dialog.
    connect(m_page, &WalkthroughsPage::walkthroughActivated, this,
            [this, walkthroughReceiver](const QUuid& id) {
                startWalkthroughFromHelper(walkthroughReceiver, this, id);
            });
    retranslateUi();
}

void WalkthroughsHelper::retranslateUi()
{
    setTitle(tr("Walkthroughs"));
    HelperWidget::retranslateUi();
}

QString WalkthroughsHelper::finishButtonText() const
{
    return tr("Close");
}

// The helper lives on the stack and is gone when exec() returns. The address is set before the
// page sequence, so the article page already has its document when it appears. With an empty
// address neither step is taken and the dialog opens without a preset sequence.
void openHelpCentre(const HelpServices& help, QObject* walkthroughReceiver, const QUrl& address)
{
    HelpCenterHelper helper(help, walkthroughReceiver, nullptr);
    if (!address.isEmpty()) {
        helper.articlePage()->setSource(address);
        helper.showPageSequence({HelpCenterHelper::HOME_PAGE, HelpCenterHelper::ARTICLE_PAGE});
    }
    helper.exec();
}
