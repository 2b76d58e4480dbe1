#include "helpers/configure_interactions/interaction_bindings_list_page.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QVBoxLayout>

#include "archive/typed_access.h"
#include "commands/interaction_binding_commands.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "interactions/interaction_binding.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/interaction_binding_model.h"
#include "models/interaction_summary_texts.h"
#include "models/zelvo_application_models.h"
#include "widgets/action_texts.h"
#include "widgets/zelvo_header_label.h"

namespace interaction_bindings_list_page_detail {

// The binding's object id in the binding list.
constexpr int BINDING_ID_ROLE = Qt::UserRole + 1;

Archive::ObjectId bindingIdOf(const QModelIndex& index)
{
    bool ok = false;
    const int id = index.data(BINDING_ID_ROLE).toInt(&ok);
    return ok && id >= 0 ? Archive::ObjectId(id) : Archive::INVALID_OBJECT;
}

} // namespace interaction_bindings_list_page_detail

using namespace interaction_bindings_list_page_detail;

// --- InteractionBindingItemDelegate ------------------------------------------------------------

InteractionBindingItemDelegate::InteractionBindingItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    secondTextRole = ZelvoItemModels::InteractionBindings::ValidationTextRole;
}

void InteractionBindingItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    const QVariant valid = index.data(ZelvoItemModels::InteractionBindings::ValidRole);
    if (!valid.isValid() || valid.toBool()) {
        card.flags &= ~CardStyle::DetailedText;
        card.subtitle.clear();
        return;
    }
    card.flags |= CardStyle::DetailedText;
    card.subtitle = index.data(ZelvoItemModels::InteractionBindings::ValidationTextRole).toString();
    const QColor negative = ZelvoStyle::colour(ZelvoStyle::Negative);
    card.borderColour = negative;
    card.subtitleColour = negative;
}

// --- InteractionBindingsListPage ---------------------------------------------------------------

InteractionBindingsListPage::InteractionBindingsListPage(HelperWidget* helper, const HelperContext<>& context,
                                                         ZelvoApplicationModels* models,
                                                         InteractionBindingEditor& editor)
    : HelperPage(helper), m_context(context), m_editor(editor), m_selected(BINDING_CAPACITY)
{
    setObjectName(QStringLiteral("interactionBindingsListPage"));
    m_title = new ZelvoTitleLabel();
    m_view = ObjectViewWidget::createListView(this);
    m_view->setObjectName(QStringLiteral("interactionBindingList"));
    m_view->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_view, 1);

    m_model = new QSortFilterProxyModel(this);
    m_model->setDynamicSortFilter(true);
    if (models)
        m_model->setSourceModel(models->interactionBindings());
    m_model->sort(0, Qt::AscendingOrder);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &InteractionBindingsListPage::updateActions);
    connect(m_model, &QAbstractItemModel::modelReset, this, &InteractionBindingsListPage::updateActions);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new InteractionBindingItemDelegate(m_view->view()));
    connect(m_view->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &InteractionBindingsListPage::onSelectionChanged);
    // Deleted rows leave the selection; the ids must not outlive them.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &InteractionBindingsListPage::onSelectionChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &InteractionBindingsListPage::onSelectionChanged);

    connect(m_view, &ObjectViewWidget::addNewItem, &m_editor, &InteractionBindingEditor::startCreate);
    connect(m_view, &ObjectViewWidget::editItems, this, &InteractionBindingsListPage::editSelected);
    connect(m_view, &ObjectViewWidget::deleteItems, this, &InteractionBindingsListPage::deleteSelected);
    connect(m_view->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const Archive::ObjectId id = bindingIdOf(index);
        if (id != Archive::INVALID_OBJECT)
            m_editor.startEdit(id);
    });
    setFocusProxy(m_view->view());
    updateActions();
    onSelectionChanged();
}

InteractionBindingsListPage::~InteractionBindingsListPage()
{
    m_view->view()->setModel(nullptr);
}

void InteractionBindingsListPage::retranslateUi()
{
    updateTitle();
}

void InteractionBindingsListPage::setAddActionText(QAction* action)
{
    setActionTextAndToolTip(action, tr("Add"), tr("Create a new interaction"));
}

void InteractionBindingsListPage::setEditActionText(QAction* action)
{
    setActionTextAndToolTip(action, tr("Edit"), tr("Modify the selected interaction"));
}

void InteractionBindingsListPage::setDeleteActionText(QAction* action)
{
    setActionTextAndToolTip(action, tr("Delete"), tr("Remove the selected interaction"));
}

void InteractionBindingsListPage::updateActions()
{
    const bool any = m_model->rowCount() > 0;
    m_view->action(ObjectViewWidget::EditAction)->setVisible(any);
    m_view->action(ObjectViewWidget::DeleteAction)->setVisible(any);
    updateTitle();
}

void InteractionBindingsListPage::updateTitle()
{
    m_title->setText(m_model->rowCount() > 0 ? tr("Interactions") : tr("There are no interactions."));
}

void InteractionBindingsListPage::onSelectionChanged()
{
    m_selected.reset();
    for (const QModelIndex& index : m_view->view()->selectionModel()->selectedIndexes()) {
        const Archive::ObjectId id = bindingIdOf(index);
        if (id != Archive::INVALID_OBJECT && id < BINDING_CAPACITY)
            m_selected.set(size_t(id));
    }
    // Off, the buttons say which selection they wait for.
    setEnabledOrSayWhy(m_view->action(ObjectViewWidget::EditAction), m_selected.count() == 1,
                       m_selected.any() ? tr("Select one interaction to edit.") : tr("Select an interaction first."));
    setEnabledOrSayWhy(m_view->action(ObjectViewWidget::DeleteAction), m_selected.any(),
                       tr("Select the interactions to delete first."));
}

void InteractionBindingsListPage::editSelected()
{
    if (m_selected.count() != 1)
        return;
    m_editor.startEdit(Archive::ObjectId(m_selected.find_first()));
}

void InteractionBindingsListPage::deleteSelected()
{
    const size_t count = m_selected.count();
    if (count == 0)
        return;
    const QString title = count == 1 ? tr("Delete an interaction") : tr("Delete interactions");
    QString text;
    if (count == 1) {
        const auto binding = Archive::get<InteractionBinding>(Archive::ObjectId(m_selected.find_first()));
        if (binding)
            text = tr("Do you want to delete the interaction between %1 and %2?")
                       .arg(interactionSummaryText(binding->sourceKey(), m_context.flavour()),
                            interactionSummaryText(binding->targetKey(), m_context.flavour()));
    } else {
        text = tr("Do you want to delete %1 interactions?").arg(count);
    }
    const QVariant answer = execDialog(title, text, {{tr("Cancel"), 3, false}, {tr("Delete"), 4, true}});
    if (!answer.isValid() || !answer.toBool())
        return;
    if (UndoManager* undo = m_context.undoManager())
        undo->push(new DeleteInteractionBindingsCommand(m_selected, m_context.editing()));
}
