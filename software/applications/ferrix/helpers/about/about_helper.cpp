#include "helpers/about/about_helper.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include "appengine/flavour_definition.h"
#include "appengine/services/help_services.h"
#include "appengine/application_host.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "project/build_info.h"
#include "widgets/feed/feed_text_browser.h"
#include "widgets/style/card_style.h"
#include "widgets/svg_view.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_pages.h"

namespace about_helper_detail {

QLabel* centredLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

struct SocialLink
{
    int link;
    const char* icon;
    const char* name;
};

constexpr SocialLink SOCIAL_LINKS[] = {
    {FlavourDefinition::FacebookLink, "ovnr:/icons/third_party/facebook.png", "facebookButton"},
    {FlavourDefinition::InstagramLink, "ovnr:/icons/third_party/instagram.png", "instagramButton"},
    {FlavourDefinition::LinkedInLink, "ovnr:/icons/third_party/linked_in.png", "linkedInButton"},
    // The edition's spare link is where a Twitter page would go.
    {FlavourDefinition::SpareLink, "ovnr:/icons/third_party/twitter.png", "twitterButton"},
};

} // namespace about_helper_detail

// --- Actions ----------------------------------------------------------------------------------

AboutHelperActions::AboutHelperActions(AboutDocuments& documents)
    : m_releaseNotes(new QAction(this))
    , m_whatsNew(new QAction(this))
    , m_licences(new QAction(this))
{
    m_releaseNotes->setObjectName(QStringLiteral("releaseNotesAction"));
    m_whatsNew->setObjectName(QStringLiteral("whatsNewAction"));
    m_licences->setObjectName(QStringLiteral("licencesAction"));
    m_releaseNotes->setVisible(documents.releaseNotes().isAvailable());
    m_whatsNew->setVisible(documents.newFeatures().isAvailable());
    retranslate();
}

void AboutHelperActions::retranslate()
{
    m_releaseNotes->setText(tr("Read the release notes"));
    m_whatsNew->setText(AboutDocuments::whatsNewTitle());
    m_licences->setText(tr("View licences"));
}

// --- The About page ---------------------------------------------------------------------------

AboutPage::AboutPage(HelperWidget* helper, AboutHelperActions& actions, const FlavourDefinition& flavour)
    : HelperPage(helper)
    , m_appLogo(new SvgView(this))
    , m_vendorLogo(new SvgView(this))
    , m_copyright(about_helper_detail::centredLabel(this))
    , m_version(about_helper_detail::centredLabel(this))
    , m_build(about_helper_detail::centredLabel(this))
{
    using namespace about_helper_detail;
    setObjectName(QStringLiteral("aboutPage"));
    m_appLogo->setFixedHeight(int(Korvel::dpiScaled(100)));
    m_vendorLogo->setFixedHeight(int(Korvel::dpiScaled(30)));
    m_copyright->setObjectName(QStringLiteral("copyrightLabel"));
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_build->setObjectName(QStringLiteral("buildLabel"));
    // Version and revision are what a support request asks for.
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QAction* cardActions[] = {actions.releaseNotesAction(), actions.whatsNewAction(), actions.licencesAction()};
    for (int i = 0; i < 3; ++i) {
        m_cards[i] = new CardButton(this);
        m_cards[i]->cardStyle().flags |= CardStyle::Arrow;
        m_cards[i]->setDefaultAction(cardActions[i]);
        m_cards[i]->setObjectName(cardActions[i]->objectName() + QStringLiteral("Card"));
    }

    QHBoxLayout* social = nullptr;
    const int iconSide = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    for (const SocialLink& entry : SOCIAL_LINKS) {
        const QUrl link = flavour.link(entry.link);
        if (link.isEmpty() || !link.isValid())
            continue;
        if (!social) {
            social = new QHBoxLayout();
            social->setContentsMargins(0, 0, 0, 0);
            social->addStretch();
        }
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setIcon(QIcon(QString::fromLatin1(entry.icon)));
        button->setIconSize(QSize(iconSide, iconSide));
        button->setAutoRaise(true);
        button->setToolTip(link.toString());
        // Only secure addresses reach the browser, as with every link the program shows.
        connect(button, &QToolButton::clicked, this, [link] { openFeedLink(link); });
        social->addWidget(button);
        m_social.append(button);
    }
    if (social)
        social->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_appLogo);
    layout->addSpacing(int(Korvel::dpiScaled(10)));
    layout->addWidget(m_vendorLogo);
    layout->addStretch();
    layout->addWidget(m_copyright);
    layout->addWidget(m_version);
    layout->addWidget(m_build);
    if (social)
        layout->addLayout(social);
    for (CardButton* card : m_cards)
        layout->addWidget(card);
    updateIcons();
}

void AboutPage::retranslateUi()
{
    m_copyright->setText(AboutDocuments::copyrightNotice());
    m_version->setText(currentSoftwareVersion().toString() + tr(" (Revision %1)").arg(BuildInfo::sourceRevision()));
    // The day and time in the user's own way of writing them.
    const QLocale locale;
    const QDate day = BuildInfo::buildDay();
    const QTime time = BuildInfo::buildTimeOfDay();
    m_build->setText(tr("Built on %1 %2")
                         .arg(day.isValid() ? locale.toString(day, QLocale::LongFormat) : BuildInfo::buildDate(),
                              time.isValid() ? locale.toString(time, QLocale::ShortFormat) : BuildInfo::buildTime()));
}

void AboutPage::updateIcons()
{
    m_appLogo->setFile(QStringLiteral("ovnr:/images/app_logo.svg"));
    m_vendorLogo->setFile(QStringLiteral("ovnr:/images/vendor_logo.svg"));
}

void AboutPage::changeEvent(QEvent* event)
{
    HelperPage::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        updateIcons();
}

// --- The helper -------------------------------------------------------------------------------

AboutHelper::AboutHelper(const HelperContext<HelpServices>& context, QWidget* parent)
    : AboutHelper(*context.services().aboutDocuments(), context.flavour(), parent)
{
}

AboutHelper::AboutHelper(AboutDocuments& documents, const FlavourDefinition& flavour, QWidget* parent)
    : HelperWidget(parent)
    , m_documents(documents)
    , m_actions(documents)
{
    setObjectName(QStringLiteral("aboutHelper"));
    m_about = new AboutPage(this, m_actions, flavour);
    m_about->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    addPage(ABOUT_PAGE, m_about);

    connect(m_actions.releaseNotesAction(), &QAction::triggered, this, [this] { showPage(RELEASE_NOTES_PAGE); });
    connect(m_actions.whatsNewAction(), &QAction::triggered, this, [this] { showPage(NEW_FEATURES_PAGE); });
    connect(m_actions.licencesAction(), &QAction::triggered, this, [this] { showPage(LICENCES_PAGE); });

    const auto addDocumentPage = [this](HelperPageId id, AbstractDocumentProvider* provider, const char* name) {
        auto* page = new HelperDocumentPage(this, provider);
        page->setObjectName(QString::fromLatin1(name));
        page->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
        addPage(id, page);
    };
    if (m_documents.releaseNotes().isAvailable())
        addDocumentPage(RELEASE_NOTES_PAGE, &m_documents.releaseNotes(), "releaseNotesPage");
    if (m_documents.newFeatures().isAvailable())
        addDocumentPage(NEW_FEATURES_PAGE, &m_documents.newFeatures(), "newFeaturesPage");
    addDocumentPage(LICENCES_PAGE, &m_licences, "licencesPage");
    retranslateUi();
}

AboutHelper::~AboutHelper()
{
    // The licence text dies with this object, before the base deletes the page showing it.
    if (auto* page = static_cast<HelperDocumentPage*>(this->page(LICENCES_PAGE)))
        page->releaseDocument();
}

void AboutHelper::retranslateUi()
{
    setTitle(tr("About %1").arg(QString::fromLatin1(ApplicationHost::APPLICATION_NAME)));
    m_documents.retranslate();
    m_actions.retranslate();
    HelperWidget::retranslateUi();
}

QString AboutHelper::finishButtonText() const
{
    return tr("Close");
}

void AboutHelper::updateIcons()
{
    m_licences.reloadIfLoaded();
}
