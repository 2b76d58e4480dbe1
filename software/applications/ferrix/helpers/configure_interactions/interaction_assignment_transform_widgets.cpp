// The transform widgets that give each scene a number or each tag a level.
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolBar>

#include "appengine/style/zelvo_app_theme.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_transform_widget_support.h"
#include "helpers/configure_interactions/interaction_transform_widgets.h"
#include "helpers/configure_interactions/number_level_input.h"
#include "models/scene_models.h"
#include "models/zelvo_application_models.h"
#include "naming/object_names.h"
#include "project/edition_constants.h"
#include "ru_dev/models/tag_filter_models.h"
#include "widgets/action_texts.h"
#include "widgets/overlay/zelvo_overlay_widget.h"
#include "widgets/zelvo_header_label.h"

namespace interaction_assignment_transform_widgets_detail {

// Role through which this widget reads and writes a row's value in either proxy. An invalid
// QVariant means that nothing is assigned.
constexpr int ASSIGNED_VALUE_ROLE = Qt::UserRole + 2;

} // namespace interaction_assignment_transform_widgets_detail

using namespace interaction_transform_widget_support;
using namespace interaction_assignment_transform_widgets_detail;

// Creates only the actions. The list needs a proxy that the subclass owns, so the subclass
// constructor calls build once that proxy exists.
ValueAssignmentTransformWidget::ValueAssignmentTransformWidget(QWidget* parent)
    : InteractionTransformPropertiesWidget(parent), m_edit(new QAction(this)), m_clear(new QAction(this))
{
    m_edit->setEnabled(false);
    m_clear->setEnabled(false);
}

void ValueAssignmentTransformWidget::build(QAbstractItemModel* proxy, QAbstractItemDelegate* delegate)
{
    m_subtitle = new ZelvoSubtitleLabel(this);
    auto* toolBar = new QToolBar(this);
    auto* spacer = new QWidget(toolBar);
    // The expanding spacer pushes the two actions to the far end of the tool bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    toolBar->addAction(m_edit);
    toolBar->addAction(m_clear);
    m_list = new QListView(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Values are changed through the dialog and the two actions, so the view must not open editors
    // in place.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(proxy);
    // A view does not take ownership of its delegate, so the delegate is made a child of the list
    // and is deleted with it.
    delegate->setParent(m_list);
    m_list->setItemDelegate(delegate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subtitle);
    layout->addWidget(toolBar);
    layout->addWidget(m_list, 1);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_list);
    // The filter sees key presses before the list does; otherwise typed digits would go to the
    // list's own keyboard search.
    m_list->installEventFilter(this);
    loadIcons();
    connect(m_edit, &QAction::triggered, this, [this] { openDialog(commonValue(), false); });
    connect(m_clear, &QAction::triggered, this, [this] { writeSelected(QVariant()); });
    // The dialog starts from the value of the clicked row, but its result goes to every selected
    // row.
    connect(m_list, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { openDialog(index.data(ASSIGNED_VALUE_ROLE), false); });
    // setModel gives the list a new selection model, so this connection has to come after it.
    // Another setModel later would leave it attached to the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ValueAssignmentTransformWidget::updateActions);
    // A model reset clears the selection without emitting selectionChanged, so the actions have to
    // be updated separately.
    connect(proxy, &QAbstractItemModel::modelReset, this, &ValueAssignmentTransformWidget::updateActions);
}

void ValueAssignmentTransformWidget::loadIcons()
{
    m_edit->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit")));
    m_clear->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
}

void ValueAssignmentTransformWidget::changeEvent(QEvent* event)
{
    // The icons come from the theme, so they are fetched again when the style changes.
    if (event->type() == QEvent::StyleChange)
        loadIcons();
    InteractionTransformPropertiesWidget::changeEvent(event);
}

void ValueAssignmentTransformWidget::updateActions()
{
    // Before build there is no list, and the actions then stay disabled.
    const bool any = m_list && m_list->selectionModel() && m_list->selectionModel()->hasSelection();
    m_edit->setEnabled(any);
    m_clear->setEnabled(any);
}

// The value shared by all selected rows, or an invalid QVariant if one row has none or two differ.
// Levels 0.5 and 0.5 give 0.5; 0.5 and 0.2 give nothing, and the dialog then opens empty.
QVariant ValueAssignmentTransformWidget::commonValue() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    QVariant common;
    for (const QModelIndex& row : rows) {
        const QVariant value = row.data(ASSIGNED_VALUE_ROLE);
        if (!value.isValid() || (common.isValid() && !sameValue(common, value)))
            return QVariant();
        common = value;
    }
    return common;
}

// Does nothing while the dialog is open or when no row is selected. typed tells that start comes
// from a digit key, which decides where the cursor goes.
void ValueAssignmentTransformWidget::openDialog(const QVariant& start, bool typed)
{
    if (dialogVisible() || !m_list->selectionModel()->hasSelection())
        return;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    prepareDialog(start, typed, rows.size() == 1 ? singleText(rows.front()) : pluralText());
    showDialog();
}

// An invalid result writes nothing. The focus returns to the list in both cases, so the keyboard
// keeps working on the same selection.
void ValueAssignmentTransformWidget::onDialogFinished(const QVariant& result)
{
    if (result.isValid())
        writeSelected(result);
    m_list->setFocus(Qt::OtherFocusReason);
}

// An invalid value is how the Clear action and the delete keys ask for the assignment to be
// removed.
void ValueAssignmentTransformWidget::writeSelected(const QVariant& value)
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Persistent: a write announces a change that may move nothing, but stays safe if it does.
    QList<QPersistentModelIndex> kept(rows.begin(), rows.end());
    for (const QPersistentModelIndex& row : kept)
        m_list->model()->setData(row, value, ASSIGNED_VALUE_ROLE);
}

bool ValueAssignmentTransformWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list || event->type() != QEvent::KeyPress)
        return InteractionTransformPropertiesWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A digit opens the dialog with that digit already entered, so no typing is lost. The key is
    // consumed even when nothing is selected and openDialog returns at once.
    if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) {
        openDialog(typedValue(key->key() - Qt::Key_0), true);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_list->selectionModel()->hasSelection())
            openDialog(commonValue(), false);
        // Consumed even without a selection, so Return does not travel on to the list or its
        // parents.
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (m_list->selectionModel()->hasSelection())
            writeSelected(QVariant());
        return true;
    // Other keys, such as the arrows, stay with the list.
    default: return false;
    }
}

// --- Scene numbers -------------------------------------------------------------------------------

SceneNumberTransformWidget::SceneNumberTransformWidget(ZelvoApplicationModels& models, QWidget* parent)
    : ValueAssignmentTransformWidget(parent)
    , m_scenes(new SceneFilterModel(this))
    , m_proxy(new SceneNumberProxyModel(this))
    , m_dialog(nullptr)
{
    setObjectName(QStringLiteral("sceneNumberTransformWidget"));
    // Rows pass from the application's scenes through the filter for one space to the proxy that
    // adds the numbers, and the list shows the proxy.
    m_scenes->setSourceModel(models.scenes());
    m_proxy->setSourceModel(m_scenes);
    build(m_proxy, new SceneNumberItemDelegate);
    // The host is looked up from the parent, or from this widget if it has none. The dialog stays
    // hidden until openDialog shows it.
    m_dialog = new NumberInputDialog(findDialogHostWidget(parent ? parent : this));
    m_dialog->hide();
    connect(m_dialog, &ZelvoOverlayDialog::finished, this, &SceneNumberTransformWidget::onDialogFinished);
}

void SceneNumberTransformWidget::retranslateUi()
{
    m_subtitle->setText(tr("Assign a number to a project scene."));
    setActionTextAndToolTip(
        m_edit, tr("Edit"),
        tr("Modify the DALI scene number associated with the selected %1 scenes").arg(EditionConstants::productName));
    setActionTextAndToolTip(m_clear, tr("Clear"),
                            tr("Remove DALI scene assignment from selected %1 scenes").arg(EditionConstants::productName));
}

void SceneNumberTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    auto definition = std::dynamic_pointer_cast<SceneNumberTransformDefinition>(editor.pendingTransform());
    // The scenes offered are those of the space on the source side of the binding, whereas the
    // advance widgets look at the target.
    m_scenes->setSceneFilter(providerOf(editor.binding().sourceKey(), SPACE_ARRAY));
    // The range must be read before the definition is moved into the proxy. Without a definition
    // of this type, the dialog keeps its earlier range.
    if (definition)
        m_dialog->setRange(definition->low, definition->high);
    m_proxy->setDefinition(std::move(definition));
    // A new filter can remove selected rows, so the actions are checked again.
    updateActions();
}

void SceneNumberTransformWidget::prepareDialog(const QVariant& start, bool typed, const QString& text)
{
    // After a typed digit the cursor goes to the end, so 7 followed by 5 makes 75. A value taken
    // from the rows is selected whole, so typing replaces it.
    if (start.isValid())
        m_dialog->setValue(start.toInt(), typed ? InputCursorMode::End : InputCursorMode::SelectAll);
    else
        m_dialog->clear();
    m_dialog->setSubtitle(text);
}

bool SceneNumberTransformWidget::dialogVisible() const
{
    return m_dialog->isVisible();
}

void SceneNumberTransformWidget::showDialog()
{
    m_dialog->show();
    m_dialog->setFocus(Qt::OtherFocusReason);
}

QString SceneNumberTransformWidget::singleText(const QModelIndex& row) const
{
    return tr("Assign a number to %1.").arg(ObjectNames::sceneName(row.data(SCENE_ID_ROLE).toUInt()));
}

QString SceneNumberTransformWidget::pluralText() const
{
    return tr("Assign a number to the selected scenes.");
}

QVariant SceneNumberTransformWidget::typedValue(int digit) const
{
    return digit;
}

bool SceneNumberTransformWidget::sameValue(const QVariant& a, const QVariant& b) const
{
    return a.toInt() == b.toInt();
}

// --- Tag levels ----------------------------------------------------------------------------------

TagFractionTransformWidget::TagFractionTransformWidget(ZelvoApplicationModels& models, QWidget* parent)
    : ValueAssignmentTransformWidget(parent)
    , m_tags(new TagSortFilterModel(this))
    , m_proxy(new TagFractionProxyModel(this))
    , m_dialog(nullptr)
{
    setObjectName(QStringLiteral("tagFractionTransformWidget"));
    // The list shows one tag set at a time, but here that is done through its root index in
    // loadTransform, not by a filter.
    m_tags->setSourceModel(models.tags());
    m_proxy->setSourceModel(m_tags);
    build(m_proxy, new TagFractionItemDelegate);
    m_dialog = new FractionInputDialog(findDialogHostWidget(parent ? parent : this));
    m_dialog->hide();
    connect(m_dialog, &ZelvoOverlayDialog::finished, this, &TagFractionTransformWidget::onDialogFinished);
}

void TagFractionTransformWidget::retranslateUi()
{
    m_subtitle->setText(tr("Assign levels to the tags."));
    setActionTextAndToolTip(m_edit, tr("Edit"), tr("Modify the intensity level associated with the selected tags"));
    setActionTextAndToolTip(m_clear, tr("Clear"), tr("Remove intensity level assignment from selected tags"));
}

void TagFractionTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    m_proxy->setDefinition(std::dynamic_pointer_cast<TagFractionTransformDefinition>(editor.pendingTransform()));
    const int32_t tagSet = providerOf(editor.binding().sourceKey(), TAG_SET_ARRAY);
    // The set's index belongs to m_tags and must be mapped, since the list works on the proxy. It
    // is taken after setDefinition, because a model reset would invalidate an index obtained
    // earlier.
    const QModelIndex root = tagSet == -1 ? QModelIndex() : m_proxy->mapFromSource(m_tags->indexOfTagSet(tagSet));
    m_list->setRootIndex(root);
    updateActions();
}

void TagFractionTransformWidget::prepareDialog(const QVariant& start, bool typed, const QString& text)
{
    // Works as for scene numbers, with the level passed as a double.
    if (start.isValid())
        m_dialog->setValue(start.toDouble(), typed ? InputCursorMode::End : InputCursorMode::SelectAll);
    else
        m_dialog->clear();
    m_dialog->setSubtitle(text);
}

bool TagFractionTransformWidget::dialogVisible() const
{
    return m_dialog->isVisible();
}

void TagFractionTransformWidget::showDialog()
{
    m_dialog->show();
    m_dialog->setFocus(Qt::OtherFocusReason);
}

QString TagFractionTransformWidget::singleText(const QModelIndex& row) const
{
    return tr("Assign a level to %1.").arg(ObjectNames::tagName(row.data(TAG_ID_ROLE).toUInt()));
}

QString TagFractionTransformWidget::pluralText() const
{
    return tr("Assign a level to the selected tags.");
}

QVariant TagFractionTransformWidget::typedValue(int digit) const
{
    // Levels are fractions, so a typed digit counts as hundredths: 7 becomes 0.07. The divisor is
    // a double, as integer division would give 0 for every digit.
    return digit / 100.0;
}

bool TagFractionTransformWidget::sameValue(const QVariant& a, const QVariant& b) const
{
    // An exact comparison without tolerance: levels that differ only slightly count as different,
    // and the dialog then opens empty.
    return a.toDouble() == b.toDouble();
}
