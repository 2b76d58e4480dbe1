/*
 * Runs the dialog flow for editing interaction bindings: a list leads to a summary of one binding,
 * and from there side trips pick its two ends or its transform and return to the summary. The
 * editor holds the binding across all pages, while the editor models remember which end, property
 * and provider are being chosen. Picking an end walks from property to provider to instance,
 * skipping a page whenever the models report a single answer. The key found goes into the editor
 * as source or sink, depending on the accessor set when the trip began. Committing or cancelling
 * the binding leads back to the list.
 */
#include "helpers/configure_interactions/configure_interaction_bindings_helper.h"

#include "appengine/services/library_services.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_binding_summary_page.h"
#include "helpers/configure_interactions/interaction_bindings_list_page.h"
#include "helpers/configure_interactions/interaction_property_pages.h"
#include "helpers/configure_interactions/interaction_transform_pages.h"
#include "interactions/interaction_transform_library.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace configure_interaction_bindings_helper_detail {

// The first flag is wrapped in a mask so that the second is added to a HelperNavigationMask, not
// to a bare enum value.
constexpr HelperNavigationMask bindingsFinishAndCancel()
{
    return HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel;
}

} // namespace configure_interaction_bindings_helper_detail

using namespace configure_interaction_bindings_helper_detail;

// The context's undo manager is dereferenced here, so it must exist before the helper is built.
// The editor and its models are created ahead of the pages, which receive them by reference.
ConfigureInteractionBindingsHelper::ConfigureInteractionBindingsHelper(const HelperContext<LibraryServices>& context,
                                                                       ZelvoApplicationModels& models, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent)
    , m_context(context)
    , m_applicationModels(models)
    , m_editor(std::make_unique<InteractionBindingEditor>(context, context.services().interactionTransformLibrary()))
    , m_models(std::make_unique<InteractionBindingEditorModels>(context.flavour()))
{
    setObjectName(QStringLiteral("ConfigureInteractionBindingsHelper"));
    // The waypoint strip puts three stations side by side.
    setSizeFactor(0.6);
    createBindingsListPage();
    // Must run before createTransformPages, because addTransformPages ends with a call on
    // m_summaryPage.
    createBindingSummaryPage();
    createPropertyPages();
    createTransformPages();
    // Whatever starts an edit, the editor's signal is what opens the summary, so the list page
    // needs no navigation of its own.
    connect(m_editor.get(), &InteractionBindingEditor::editStarted, this, [this] { showPage(BindingSummaryPage); });
    connect(m_editor.get(), &InteractionBindingEditor::error, this,
            [this](const QString& message) { showMessage(this, message, QString(), tr("Ok")); });
    showPage(BindingsListPage);
    retranslateUi();
}

// Defined here because the header only forward-declares InteractionBindingEditor, and unique_ptr
// needs the complete type to delete it.
ConfigureInteractionBindingsHelper::~ConfigureInteractionBindingsHelper() = default;

void ConfigureInteractionBindingsHelper::createBindingsListPage()
{
    m_listPage = new InteractionBindingsListPage(this, m_context, &m_applicationModels, *m_editor);
    addPage(BindingsListPage, m_listPage);
    m_listPage->setButtonMask(bindingsFinishAndCancel());
    m_listPage->setRejectAction([this] { return cancelHelper(); });
}

void ConfigureInteractionBindingsHelper::createBindingSummaryPage()
{
    m_summaryPage = new InteractionBindingSummaryPage(this, *m_editor);
    addPage(BindingSummaryPage, m_summaryPage);
    // Both actions return false in every case: Finish and Cancel on this page end the work on one
    // binding, not the helper.
    m_summaryPage->setAcceptAction([this] { return commitBinding(); });
    m_summaryPage->setRejectAction([this] { return cancelBinding(); });
    connect(m_summaryPage, &InteractionBindingSummaryPage::sourceClicked, this,
            [this] { chooseEnd(InteractionInputAccessor); });
    connect(m_summaryPage, &InteractionBindingSummaryPage::sinkClicked, this,
            [this] { chooseEnd(InteractionOutputAccessor); });
    // The page checks matter because addTransformPages accepts null for either page, so a
    // transform page may not be registered.
    connect(m_summaryPage, &InteractionBindingSummaryPage::transformClicked, this, [this] {
        if (hasPage(TransformPage))
            showPage(TransformPage);
    });
    connect(m_summaryPage, &InteractionBindingSummaryPage::editTransformClicked, this, [this] {
        if (hasPage(TransformPropertiesPage))
            showPage(TransformPropertiesPage);
    });
    // A null transform removes the current one; the summary is already showing, so no page change
    // follows.
    connect(m_summaryPage, &InteractionBindingSummaryPage::deleteTransformClicked, this,
            [this] { m_editor->setTransform(nullptr); });
}

void ConfigureInteractionBindingsHelper::createPropertyPages()
{
    m_propertyPage = new InteractionPropertyPage(this, *m_editor, *m_models);
    addPage(PropertyPage, m_propertyPage);
    connect(m_propertyPage, &InteractionPropertyPage::propertyActivated, this,
            &ConfigureInteractionBindingsHelper::onPropertyActivated);
    m_providerPage = new InteractionPropertyProviderPage(this, *m_editor, *m_models);
    addPage(PropertyProviderPage, m_providerPage);
    connect(m_providerPage, &InteractionPropertyProviderPage::propertyProviderActivated, this,
            &ConfigureInteractionBindingsHelper::onProviderActivated);
    // Whatever its signal is called, this page delivers a complete key, which goes straight to
    // useKey as the last step of the choice.
    m_instancePage = new InteractionPropertyInstancePage(this, *m_editor, *m_models);
    addPage(PropertyInstancePage, m_instancePage);
    connect(m_instancePage, &InteractionPropertyInstancePage::propertyProviderActivated, this,
            &ConfigureInteractionBindingsHelper::useKey);
}

void ConfigureInteractionBindingsHelper::createTransformPages()
{
    m_transformPage = new InteractionTransformPage(this, *m_editor);
    // The activation is connected here and not in addTransformPages, so a caller that registers
    // its own choice page has to connect that page to onTransformActivated itself.
    connect(m_transformPage, &InteractionTransformPage::transformActivated, this,
            &ConfigureInteractionBindingsHelper::onTransformActivated);
    m_transformPropertiesPage = new InteractionTransformPropertiesPage(this, m_applicationModels, *m_editor);
    addTransformPages(m_transformPage, m_transformPropertiesPage);
}

void ConfigureInteractionBindingsHelper::addTransformPages(HelperPage* choice, HelperPage* properties)
{
    if (choice) {
        addPage(TransformPage, choice);
        choice->setButtonMask(HelperNavigationMask(HelperNavigation::Back));
    }
    if (properties) {
        addPage(TransformPropertiesPage, properties);
        properties->setButtonMask(bindingsFinishAndCancel());
        properties->setAcceptAction([this] { return returnToSummary(); });
        properties->setRejectAction([this] { return returnToSummary(); });
    }
    // Asks hasPage instead of testing the two pointers, so a page registered by an earlier call
    // still counts when this call passes null for it.
    m_summaryPage->setTransformPagesAvailable(hasPage(TransformPage), hasPage(TransformPropertiesPage));
}

void ConfigureInteractionBindingsHelper::retranslateUi()
{
    const QString title = tr("Configure Interactions");
    setTitle(title);
    // The undo scope carries the same translated title, so the project step is renamed along with
    // the window text when the language changes.
    if (HelperUndoManager* scope = undoManager())
        scope->text = title;
    HelperWidget::retranslateUi();
}

// The accessor has to be set before the trip starts: useKey reads it at the end to decide between
// source and sink.
void ConfigureInteractionBindingsHelper::chooseEnd(InteractionPropertyAccessor accessor)
{
    m_models->setAccessor(accessor);
    showPage(PropertyPage);
}

// Takes the shortest way to a key. If the property has one instance, it is used at once; with one
// provider but several instances, the instance page opens directly; with two providers, the
// provider page comes first.
void ConfigureInteractionBindingsHelper::onPropertyActivated(const QUuid& propertyId)
{
    m_models->setPropertyId(propertyId);
    // Drops the provider left from an earlier choice, so that it does not take part in resolving
    // the new property.
    m_models->setProvider({0, 0});
    if (useSingleInstance())
        return;
    if (const auto provider = m_models->singleProvider()) {
        m_models->setProvider(*provider);
        if (!useSingleInstance())
            showPage(PropertyInstancePage);
        return;
    }
    showPage(PropertyProviderPage);
}

void ConfigureInteractionBindingsHelper::onProviderActivated(const InteractionPropertyProvider& provider)
{
    m_models->setProvider(provider);
    if (!useSingleInstance())
        showPage(PropertyInstancePage);
}

// True means the key has been stored and the summary is already showing, so the caller must not
// open another page.
bool ConfigureInteractionBindingsHelper::useSingleInstance()
{
    const auto key = m_models->singleInstance();
    if (!key)
        return false;
    useKey(*key);
    return true;
}

void ConfigureInteractionBindingsHelper::useKey(const InteractionPropertyKey& key)
{
    switch (m_models->accessor()) {
    case InteractionInputAccessor: m_editor->setSource(key); break;
    case InteractionOutputAccessor: m_editor->setSink(key); break;
    }
    // The trip may be one, two or three pages deep here, depending on which pages were skipped, so
    // it returns to a named page instead of one step back.
    backToPage(BindingSummaryPage);
}

void ConfigureInteractionBindingsHelper::onTransformActivated(InteractionTransformId id)
{
    // Valid ids run from 0 to count() - 1: with five entries, id 5 is ignored, as is any id when
    // there is no library.
    const InteractionTransformLibrary* library = m_context.services().interactionTransformLibrary();
    if (!library || id >= library->count())
        return;
    // The editor gets the new definition before the properties page opens, since the transform
    // widgets read the pending transform from the editor when they load.
    m_editor->setTransform(library->createDefinition(size_t(id)));
    if (hasPage(TransformPropertiesPage))
        showPage(TransformPropertiesPage);
}

bool ConfigureInteractionBindingsHelper::returnToSummary()
{
    backToPage(BindingSummaryPage);
    return false;
}

// Validity is tested first, so commit is never tried on an invalid binding. If either check fails,
// the summary stays up and the user can go on editing.
bool ConfigureInteractionBindingsHelper::commitBinding()
{
    // Finish is offered only for a valid binding; a press that slips through is refused.
    if (m_editor->isValid() && m_editor->commit())
        backToPage(BindingsListPage);
    return false;
}

// Asks only when something was changed; an untouched binding is dropped without a question.
// Declining leaves the editor and the page as they are.
bool ConfigureInteractionBindingsHelper::cancelBinding()
{
    if (m_editor->isModified() && !confirmDiscardChanges(this))
        return false;
    m_editor->cancel();
    backToPage(BindingsListPage);
    return false;
}

// Passes the answer on, so unlike the summary's actions this one can let the helper close.
bool ConfigureInteractionBindingsHelper::cancelHelper()
{
    return confirmDiscardKeptChanges();
}
