/*
 * Puts a tool bar above a stack that shows either an item view or an empty-state page, depending
 * on whether the model has rows under the view's root. Row insertions, removals and resets in the
 * model lead to updatePage(), which picks the page; setModel() and setRootIndex() call it
 * themselves. The edit and delete actions only pass the selection on as signals, so the model is
 * changed by whoever listens. An event filter on the tool bar keeps the separator in step with the
 * actions shown.
 */
#include "widgets/object_view_widget.h"

#include <QtGui/QAction>
#include <QtGui/QActionEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "widgets/action_texts.h"
#include "widgets/zelvo_header_label.h"

// --- ObjectViewActionInterface -------------------------------------------------------------------

void ObjectViewActionInterface::setAddActionText(QAction* action)
{
    setActionTextAndToolTip(action, tr("Add"), QString());
}

void ObjectViewActionInterface::setEditActionText(QAction* action)
{
    setActionTextAndToolTip(action, tr("Edit"), QString());
}

void ObjectViewActionInterface::setDeleteActionText(QAction* action)
{
    setActionTextAndToolTip(action, tr("Delete"), QString());
}

void ObjectViewActionInterface::setSettingsActionText(QAction* action)
{
    setActionTextAndToolTip(action, tr("Settings"), QString());
}

// --- ObjectViewWidget ------------------------------------------------------------------------------

ObjectViewWidget::ObjectViewWidget(QAbstractItemView* view, ObjectViewActionInterface* actionTexts,
                                   QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_titleLabel(new QLabel)
    , m_emptyStateHeader(new ZelvoHeaderLabel)
    , m_emptyStatePage(new QWidget)
    , m_toolBar(new QToolBar(this))
    , m_stack(new QStackedWidget(this))
    , m_view(view)
    , m_addAction(new QAction(this))
    , m_deleteAction(new QAction(this))
    , m_editAction(new QAction(this))
    , m_settingsAction(new QAction(this))
    , m_separator(nullptr)
    , m_actionTexts(actionTexts ? actionTexts : this)
{
    connect(m_addAction, &QAction::triggered, this, &ObjectViewWidget::addNewItem);
    // Delete and edit start disabled and hidden, and settings hidden; action() hands them out to
    // be turned on where they apply. A disabled action ignores its shortcuts too, so Delete and
    // Backspace do nothing until then.
    m_deleteAction->setEnabled(false);
    m_deleteAction->setVisible(false);
    m_deleteAction->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    // The selection is read when the action fires, not when it is connected, and the list sent can
    // be empty.
    connect(m_deleteAction, &QAction::triggered, this, [this] { emit deleteItems(selectedIndexes()); });
    m_editAction->setEnabled(false);
    m_editAction->setVisible(false);
    connect(m_editAction, &QAction::triggered, this, [this] { emit editItems(selectedIndexes()); });
    m_settingsAction->setVisible(false);

    // Without tracking, the view gets mouse moves only while a button is held, and could not
    // follow the item under the pointer.
    m_view->setMouseTracking(true);
    if (auto* frame = qobject_cast<QFrame*>(m_view))
        frame->setFrameStyle(0);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_toolBar->addWidget(m_titleLabel);
    auto* spacer = new QWidget;
    // The expanding spacer keeps the title at the start of the bar and pushes the actions to its
    // end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(m_addAction);
    m_toolBar->addAction(m_editAction);
    m_toolBar->addAction(m_deleteAction);
    m_separator = m_toolBar->addSeparator();
    m_toolBar->addAction(m_settingsAction);
    m_toolBar->installEventFilter(this);

    auto* emptyLayout = new QVBoxLayout(m_emptyStatePage);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    m_emptyStateHeader->setHideWhenEmpty(ZelvoHeaderLabel::HideEmptyTitle | ZelvoHeaderLabel::HideEmptySubtitle, true);
    emptyLayout->addWidget(m_emptyStateHeader);
    emptyLayout->addStretch();
    m_stack->addWidget(m_emptyStatePage);
    // The stack becomes the parent of both pages, so the view passed in is deleted with this
    // widget.
    m_stack->addWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_stack, 1);
    setTabOrder(m_toolBar, m_view);
    setFocusProxy(m_view);

    // Has to come after addSeparator(): m_separator is null until then.
    updateSeparator();
    updateIcons();
    // The view may arrive with a model already set, so it is connected and the page chosen here as
    // well as in setModel().
    connectModel();
    updatePage();
}

ObjectViewWidget::~ObjectViewWidget() = default;

ObjectViewWidget* ObjectViewWidget::createListView(ObjectViewActionInterface* actionTexts, QWidget* parent)
{
    return new ObjectViewWidget(new QListView, actionTexts, parent);
}

QAction* ObjectViewWidget::action(int kind) const
{
    switch (kind) {
    case AddAction: return m_addAction;
    case DeleteAction: return m_deleteAction;
    case EditAction: return m_editAction;
    case SettingsAction: return m_settingsAction;
    // An unknown kind gives null, which callers have to allow for.
    default: return nullptr;
    }
}

void ObjectViewWidget::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

QModelIndex ObjectViewWidget::checkedRoot(const QModelIndex& root) const
{
    // An index of another model becomes the invalid index, which stands for the top level. The
    // model must therefore be set on the view before its root is checked: compared with the
    // previous model, a root of the new one would be dropped.
    return root.isValid() && root.model() == m_view->model() ? root : QModelIndex();
}

void ObjectViewWidget::setModel(QAbstractItemModel* model, const QModelIndex& root)
{
    // The previous model may live on and would keep calling updatePage(). Setting the same model
    // again would also connect it twice.
    if (QAbstractItemModel* previous = m_view->model())
        disconnect(previous, nullptr, this, nullptr);
    m_view->setModel(model);
    m_view->setRootIndex(checkedRoot(root));
    updatePage();
    connectModel();
    updatePage();
}

void ObjectViewWidget::setRootIndex(const QModelIndex& root)
{
    m_view->setRootIndex(checkedRoot(root));
    // A new root changes no rows, so no model signal would bring the page up to date.
    updatePage();
}

QModelIndex ObjectViewWidget::rootIndex() const
{
    return m_view->rootIndex();
}

QModelIndexList ObjectViewWidget::selectedIndexes() const
{
    const QItemSelectionModel* selection = m_view->selectionModel();
    // A view has no selection model until it is given a model; that counts as nothing selected.
    return selection ? selection->selectedIndexes() : QModelIndexList();
}

void ObjectViewWidget::setItemDelegate(QAbstractItemDelegate* delegate)
{
    // The view does not take ownership of the delegate, so the caller has to keep it alive.
    m_view->setItemDelegate(delegate);
}

bool ObjectViewWidget::isShowingView() const
{
    return m_stack->currentWidget() == m_view;
}

void ObjectViewWidget::connectModel()
{
    QAbstractItemModel* model = m_view->model();
    if (!model)
        return;
    // updatePage() ignores which rows changed and asks the model afresh, so these signals can
    // share it.
    connect(model, &QAbstractItemModel::rowsInserted, this, &ObjectViewWidget::updatePage);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ObjectViewWidget::updatePage);
    connect(model, &QAbstractItemModel::modelReset, this, &ObjectViewWidget::updatePage);
}

void ObjectViewWidget::updatePage()
{
    const QAbstractItemModel* model = m_view->model();
    // Asked of the root shown, not of the whole model: with ten rows at the top level and one of
    // them as root, the empty page still shows if that row has no children.
    const bool rows = model && model->hasChildren(m_view->rootIndex());
    m_stack->setCurrentWidget(rows ? static_cast<QWidget*>(m_view) : m_emptyStatePage);
}

void ObjectViewWidget::updateSeparator()
{
    // The separator needs something on both sides. With add and settings visible it shows; with
    // either of them alone it is hidden.
    const bool before = m_addAction->isVisible() || m_deleteAction->isVisible() || m_editAction->isVisible();
    m_separator->setVisible(m_settingsAction->isVisible() && before);
}

void ObjectViewWidget::updateIcons()
{
    m_addAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("add")));
    m_deleteAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    m_editAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit")));
    m_settingsAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("settings")));
}

void ObjectViewWidget::retranslateUi()
{
    // m_actionTexts is the object given to the constructor or, without one, this widget itself. It
    // is used again at each retranslation, so an object passed in must stay alive as long as that
    // can happen.
    m_actionTexts->setAddActionText(m_addAction);
    m_actionTexts->setEditActionText(m_editAction);
    m_actionTexts->setDeleteActionText(m_deleteAction);
    m_actionTexts->setSettingsActionText(m_settingsAction);
}

bool ObjectViewWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ActionChanged to the widgets an action was added to, so visibility set from outside
    // through action() is noticed here. The separator is left out because updateSeparator()
    // changes it and would cause a further call.
    if (watched == m_toolBar && event->type() == QEvent::ActionChanged &&
        static_cast<QActionEvent*>(event)->action() != m_separator)
        updateSeparator();
    return TranslatableWidget<QWidget, Ui::NoForm>::eventFilter(watched, event);
}

void ObjectViewWidget::changeEvent(QEvent* event)
{
    // The actions hold icons of the theme that was in force when they were set, so they are
    // fetched again.
    if (event->type() == QEvent::StyleChange)
        updateIcons();
    TranslatableWidget<QWidget, Ui::NoForm>::changeEvent(event);
}
