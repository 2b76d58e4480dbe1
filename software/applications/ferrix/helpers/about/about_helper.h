#pragma once

#include <QtCore/QObject>

#include "appengine/services/helper_context.h"
#include "helpers/about/about_documents.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_widget.h"

class CardButton;
class FlavourDefinition;
class HelpServices;
class QAction;
class QLabel;
class QToolButton;
class SvgView;

// The three ways from the About page to its documents. An action whose document is not
// installed stays hidden; the licences are always there.
class AboutHelperActions : public QObject
{
    Q_OBJECT

public:
    explicit AboutHelperActions(AboutDocuments& documents);
    void retranslate();

    QAction* releaseNotesAction() const { return m_releaseNotes; }
    QAction* whatsNewAction() const { return m_whatsNew; }
    QAction* licencesAction() const { return m_licences; }

private:
    QAction* m_releaseNotes;
    QAction* m_whatsNew;
    QAction* m_licences;
};

// The first page: the logos, copyright, version and build, the edition's social links and
// the cards that lead to the documents.
class AboutPage : public HelperPage
{
    Q_OBJECT

public:
    AboutPage(HelperWidget* helper, AboutHelperActions& actions, const FlavourDefinition& flavour);

    void retranslateUi() override;
    void updateIcons() override;

    SvgView* appLogo() const { return m_appLogo; }
    SvgView* vendorLogo() const { return m_vendorLogo; }
    QLabel* copyrightLabel() const { return m_copyright; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* buildLabel() const { return m_build; }
    CardButton* releaseNotesCard() const { return m_cards[0]; }
    CardButton* whatsNewCard() const { return m_cards[1]; }
    CardButton* licencesCard() const { return m_cards[2]; }
    // The social buttons, in the order Facebook, Instagram, LinkedIn, Twitter; only those
    // of usable links exist.
    const QList<QToolButton*>& socialButtons() const { return m_social; }

protected:
    void changeEvent(QEvent* event) override;

private:
    SvgView* m_appLogo;
    SvgView* m_vendorLogo;
    QLabel* m_copyright;
    QLabel* m_version;
    QLabel* m_build;
    CardButton* m_cards[3];
    QList<QToolButton*> m_social;
};

// The About window: the About page, and behind its cards the release notes, what is new in
// this version and the licences. Made for one use of the About action and run with exec.
class AboutHelper : public HelperWidget
{
    Q_OBJECT

public:
    static constexpr HelperPageId ABOUT_PAGE = 0;
    static constexpr HelperPageId RELEASE_NOTES_PAGE = 1;
    static constexpr HelperPageId NEW_FEATURES_PAGE = 2;
    static constexpr HelperPageId LICENCES_PAGE = 3;

    using Services = HelpServices;

    AboutHelper(const HelperContext<HelpServices>& context, QWidget* parent);
    // The same over documents and an edition of one's own.
    AboutHelper(AboutDocuments& documents, const FlavourDefinition& flavour, QWidget* parent);
    ~AboutHelper() override;

    void retranslateUi() override;
    QString finishButtonText() const override;
    bool closesOnEscape() const override { return true; }
    // The licence text takes its heading colour from the palette: built already, it is
    // built again.
    void updateIcons() override;

    AboutHelperActions& actions() { return m_actions; }
    LicenceDocument& licences() { return m_licences; }
    AboutPage* aboutPage() const { return m_about; }

private:
    AboutDocuments& m_documents;
    AboutHelperActions m_actions;
    LicenceDocument m_licences;
    AboutPage* m_about;
};
