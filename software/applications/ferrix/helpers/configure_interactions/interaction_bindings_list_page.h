#pragma once

#include "appengine/services/helper_context.h"
#include "archive/archive_ids.h"
#include "stream/bitvector.h"
#include "widgets/object_view_widget.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/util/helper/helper_page.h"

class InteractionBindingEditor;
class QSortFilterProxyModel;
class ZelvoApplicationModels;
class ZelvoTitleLabel;

// A binding of the list: drawn as usual while it is sound; otherwise its validation text
// is its second line and the card's frame and second line take the style's Negative colour.
class InteractionBindingItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit InteractionBindingItemDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// Helper page 0: the project's interaction bindings in order of their texts, with Add, Edit
// and Delete. Adding and editing go through the editor; deleting asks first and pushes one
// command for the selected bindings.
class InteractionBindingsListPage : public HelperPage, public ObjectViewActionInterface
{
    Q_OBJECT

public:
    // The capacity of the project's binding array.
    static constexpr size_t BINDING_CAPACITY = 1000;

    // The list shows the models' interaction bindings, none without models.
    InteractionBindingsListPage(HelperWidget* helper, const HelperContext<>& context, ZelvoApplicationModels* models,
                                InteractionBindingEditor& editor);
    ~InteractionBindingsListPage() override;

    void retranslateUi() override;
    void setAddActionText(QAction* action) override;
    void setEditActionText(QAction* action) override;
    void setDeleteActionText(QAction* action) override;

    ObjectViewWidget* listView() const { return m_view; }
    QSortFilterProxyModel* model() const { return m_model; }
    ZelvoTitleLabel* titleLabel() const { return m_title; }
    const bitvector& selectedBindings() const { return m_selected; }

private:
    void updateActions();
    void updateTitle();
    void onSelectionChanged();
    void editSelected();
    void deleteSelected();

    HelperContext<> m_context;
    InteractionBindingEditor& m_editor;
    QSortFilterProxyModel* m_model = nullptr;
    ZelvoTitleLabel* m_title = nullptr;
    ObjectViewWidget* m_view = nullptr;
    bitvector m_selected;
};
