#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QUuid>

#include "appengine/services/helper_context.h"
#include "helpers/configure_interactions/interaction_binding_editor_models.h"
#include "widgets/util/helper/helper_widget.h"

class InteractionBindingEditor;
class InteractionBindingsListPage;
class InteractionBindingSummaryPage;
class InteractionPropertyInstancePage;
class InteractionPropertyPage;
class InteractionPropertyProviderPage;
class InteractionTransformPage;
class InteractionTransformPropertiesPage;
class LibraryServices;
class ZelvoApplicationModels;

// The position of an entry in the engine's InteractionTransformLibrary.
using InteractionTransformId = quint64;

// "Configure Interactions": lists the project's interaction bindings and creates, changes
// and deletes them. One InteractionBindingEditor holds the binding being worked on; the
// summary page shows it, the property pages choose its input and output. Everything done
// while the helper is open lands in its own undo scope: Finish on the list leaves one
// project step "Configure Interactions", Cancel rolls it all back (asking first).
//
// Transform pages: the page that chooses a transform (TransformPage) and the page that
// edits its properties (TransformPropertiesPage), registered through addTransformPages.
class ConfigureInteractionBindingsHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = LibraryServices;

    enum Page : HelperPageId
    {
        BindingsListPage = 0,
        BindingSummaryPage = 1,
        PropertyPage = 2,
        PropertyProviderPage = 3,
        PropertyInstancePage = 4,
        TransformPage = 5,
        TransformPropertiesPage = 6,
    };

    // The interaction transform library is a library service; the bindings and the
    // transforms' property models are the application models.
    ConfigureInteractionBindingsHelper(const HelperContext<LibraryServices>& context, ZelvoApplicationModels& models,
                                       QWidget* parent = nullptr);
    ~ConfigureInteractionBindingsHelper() override;

    void retranslateUi() override;

    // Registers the transform choice page (navigation Back; its activation calls
    // onTransformActivated) and the transform properties page (Finish and Cancel, both
    // returning to the summary page through returnToSummary, the page itself applying or
    // discarding the pending transform as it is left). Either may be null.
    void addTransformPages(HelperPage* choice, HelperPage* properties);
    // A new definition of library entry id for the binding, then the properties page.
    void onTransformActivated(InteractionTransformId id);
    // Finish and Cancel of the transform properties page; false, so the helper stays open.
    bool returnToSummary();

    InteractionBindingEditor* editor() const { return m_editor.get(); }
    InteractionBindingEditorModels* models() const { return m_models.get(); }
    InteractionBindingsListPage* listPage() const { return m_listPage; }
    InteractionBindingSummaryPage* summaryPage() const { return m_summaryPage; }
    InteractionPropertyPage* propertyPage() const { return m_propertyPage; }
    InteractionPropertyProviderPage* providerPage() const { return m_providerPage; }
    InteractionPropertyInstancePage* instancePage() const { return m_instancePage; }
    InteractionTransformPage* transformPage() const { return m_transformPage; }
    InteractionTransformPropertiesPage* transformPropertiesPage() const { return m_transformPropertiesPage; }

private:
    void createBindingsListPage();
    void createBindingSummaryPage();
    void createPropertyPages();
    void createTransformPages();
    void chooseEnd(InteractionPropertyAccessor accessor);
    void onPropertyActivated(const QUuid& propertyId);
    void onProviderActivated(const InteractionPropertyProvider& provider);
    // The single instance when there is one; otherwise nothing.
    bool useSingleInstance();
    void useKey(const InteractionPropertyKey& key);
    bool commitBinding();
    bool cancelBinding();
    bool cancelHelper();

    HelperContext<LibraryServices> m_context;
    ZelvoApplicationModels& m_applicationModels;
    std::unique_ptr<InteractionBindingEditor> m_editor;
    std::unique_ptr<InteractionBindingEditorModels> m_models;
    InteractionBindingsListPage* m_listPage = nullptr;
    InteractionBindingSummaryPage* m_summaryPage = nullptr;
    InteractionPropertyPage* m_propertyPage = nullptr;
    InteractionPropertyProviderPage* m_providerPage = nullptr;
    InteractionPropertyInstancePage* m_instancePage = nullptr;
    InteractionTransformPage* m_transformPage = nullptr;
    InteractionTransformPropertiesPage* m_transformPropertiesPage = nullptr;
};
