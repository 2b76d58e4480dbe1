/*
 * Builds the menu, the pages behind its cards and the page for choosing a certificate file, and
 * ties them to their models and undo handling. A card opens a page, whose accept action commits
 * its group and whose reject action drops it; both then lead back to the menu. The profile model
 * belongs to the helper and is filled again from the project on start, on opening its page and on
 * Cancel. The profile and the locale are committed as commands, while a certificate change is
 * recorded as a side step.
 */
#include "helpers/project_properties/project_properties_helper.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>

#include "appengine/zelvo_app_events.h"
#include "archive/typed_access.h"
#include "helpers/project_properties/project_locale_edit_page.h"
#include "helpers/project_properties/project_profile_properties_page.h"
#include "helpers/project_properties/web_interface_properties_editor.h"
#include "helpers/project_properties/web_interface_properties_page.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "project/project_properties.h"
#include "property_models/project_property_models.h"
#include "ru_dev/commands/project_profile_command.h"
#include "widgets/util/helper/helper_undo_manager.h"

// --- ProjectPropertiesMenuPage ---------------------------------------------------------------

ProjectPropertiesMenuPage::ProjectPropertiesMenuPage(HelperWidget* helper) : HelperMenuPage(helper)
{
    setObjectName(QStringLiteral("projectPropertiesMenuPage"));
    // The cards start without texts and carry their option as data. That data is the key by which
    // retranslateUi() finds a card and by which the helper knows which one was activated.
    setItems({HelperMenuItem{QString(), QString(), 1, QVariant::fromValue(Profile)},
              HelperMenuItem{QString(), QString(), 1, QVariant::fromValue(Locale)},
              HelperMenuItem{QString(), QString(), 1, QVariant::fromValue(WebInterface)}});
    retranslateUi();
}

void ProjectPropertiesMenuPage::retranslateUi()
{
    setTitle(tr("Edit the project properties"));
    setItemText(QVariant::fromValue(Profile), tr("Profile"), tr("Project name, author and notes"));
    setItemText(QVariant::fromValue(Locale), tr("Locale"), tr("Time and date settings"));
    setItemText(QVariant::fromValue(WebInterface), tr("Web Interface"), tr("Controller web interface settings"));
    setFinishButtonText(tr("Close"));
}

// --- ProjectPropertiesHelper -----------------------------------------------------------------

ProjectPropertiesHelper::ProjectPropertiesHelper(const HelperContext<>& context, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent), m_editing(context.editing()),
      m_webEditor(new WebInterfacePropertiesEditor(this)), m_profileModel(new ProjectProfilePropertyModel(this))
{
    setObjectName(QStringLiteral("ProjectPropertiesHelper"));
    // The pages receive the web editor and the profile model, so both must exist by now; the
    // initialiser list creates them.
    createPages();
    // The certificate lives beside the database: its change joins the helper's one step,
    // so that Cancel and a later Undo take it back with the other properties.
    m_webEditor->setChangeRecorder([this](std::function<void()> redo, std::function<void()> undo) {
        // Looked up on each call, since the scope may be absent or inactive by then. In that case
        // there is no step to join, and an event marks the project as modified; the event queue
        // takes ownership of that event.
        HelperUndoManager* scope = undoManager();
        if (scope && scope->isActive())
            scope->addSideStep(std::move(redo), std::move(undo));
        else
            QCoreApplication::postEvent(QCoreApplication::instance(), new SetProjectModifiedEvent());
    });
    // No card leads to the certificate page; this action of the web editor opens it.
    connect(m_webEditor->action(WebInterfacePropertiesEditor::SetCertificateAction), &QAction::triggered, this,
            [this] { showPage(CERTIFICATE_FILE_PAGE_ID); });
    showPage(MENU_PAGE_ID);
    retranslateUi();
}

ProjectPropertiesHelper::~ProjectPropertiesHelper() = default;

void ProjectPropertiesHelper::createPages()
{
    // Returns false because the move to the menu is already done and the helper has nothing
    // further to do. The page actions capture this lambda by value, as the local is gone once
    // createPages() returns.
    const auto backToMenu = [this] {
        backToPage(MENU_PAGE_ID);
        return false;
    };
    const HelperNavigationMask finishCancel = HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel;

    m_menuPage = new ProjectPropertiesMenuPage(this);
    addPage(MENU_PAGE_ID, m_menuPage);
    // Cancel is offered beside "Close": it rolls back every commit of this run.
    m_menuPage->setButtonMask(finishCancel);
    connect(m_menuPage, &HelperMenuPage::activated, this, [this](const QVariant& data) {
        // Data that holds no option opens nothing.
        if (!data.canConvert<ProjectPropertiesMenuPage::Option>())
            return;
        switch (data.value<ProjectPropertiesMenuPage::Option>()) {
        case ProjectPropertiesMenuPage::Profile:
            // The page opens on the project's profile, never on text an earlier visit dropped.
            reloadProfile();
            showPage(PROFILE_PAGE_ID);
            break;
        case ProjectPropertiesMenuPage::Locale:
            // No reload is needed here, as the locale page reads the project whenever it is
            // entered.
            showPage(LOCALE_PAGE_ID);
            break;
        case ProjectPropertiesMenuPage::WebInterface:
            showPage(WEB_INTERFACE_PAGE_ID);
            break;
        }
    });

    m_profilePage = new ProjectProfilePropertiesPage(this, m_profileModel);
    addPage(PROFILE_PAGE_ID, m_profilePage);
    m_profilePage->setButtonMask(finishCancel);
    m_profilePage->setAcceptAction([this, backToMenu] {
        commitProfile();
        return backToMenu();
    });
    m_profilePage->setRejectAction([this, backToMenu] {
        // Edits already handed to the model are replaced by the project's profile, and so is text
        // still standing in the fields.
        reloadProfile();
        return backToMenu();
    });

    // The page keeps a reference to this undo manager, which must therefore outlive it.
    m_localePage = new ProjectLocaleEditPage(this, *m_editing.undoManager());
    addPage(LOCALE_PAGE_ID, m_localePage);
    m_localePage->setButtonMask(finishCancel);
    m_localePage->setAcceptAction([this, backToMenu] {
        m_localePage->commit();
        return backToMenu();
    });
    // Nothing has to be reverted: the edited copy is overwritten on the next entry.
    m_localePage->setRejectAction(backToMenu);

    auto* webPage = new WebInterfacePropertiesPage(this, m_webEditor);
    addPage(WEB_INTERFACE_PAGE_ID, webPage);
    webPage->setButtonMask(finishCancel);
    // A change that could not be written keeps the page, its reason shown under the cards.
    webPage->setAcceptAction([this, backToMenu] { return m_webEditor->apply() ? backToMenu() : false; });
    webPage->setRejectAction([this, backToMenu] {
        m_webEditor->revert();
        return backToMenu();
    });

    auto* filePage = new BrowseForSslCertificatePage(this, m_webEditor);
    addPage(CERTIFICATE_FILE_PAGE_ID, filePage);
    filePage->setButtonMask(finishCancel);
    const auto backToWebPage = [this] {
        backToPage(WEB_INTERFACE_PAGE_ID);
        return false;
    };
    // Accept and reject both return to the web page and commit nothing here; apply() or revert()
    // there settles the change.
    filePage->setAcceptAction(backToWebPage);
    filePage->setRejectAction(backToWebPage);
}

void ProjectPropertiesHelper::retranslateUi()
{
    setTitle(tr("Project Properties"));
    if (HelperUndoManager* scope = undoManager()) {
        scope->text = tr("Edit Project Properties");
        scope->errorContext = tr("Project Properties");
    }
    // Unlike the locale page, the profile page sets only its title when retranslated, so its
    // button text is set here.
    if (m_profilePage)
        m_profilePage->setFinishButtonText(tr("Commit"));
    HelperWidget::retranslateUi();
}

bool ProjectPropertiesHelper::initialise()
{
    reloadProfile();
    return true;
}

void ProjectPropertiesHelper::reloadProfile()
{
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    // Without a properties object the model gets an empty profile, so the page still opens.
    m_profileModel->setProfile(properties ? properties->profile() : ProjectProfile());
    // The fields are refreshed explicitly, because text that never reached the model is no change
    // to the model and could stay on display.
    if (m_profilePage)
        m_profilePage->profileWidget()->showModelValues();
}

void ProjectPropertiesHelper::commitProfile()
{
    // The whole profile goes into one command, so name, author and notes are undone together.
    m_editing.undoManager()->push(makeSetProjectProfileCommand(m_profileModel->profile()));
}
