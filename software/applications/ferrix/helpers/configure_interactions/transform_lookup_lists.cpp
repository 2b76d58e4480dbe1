/*
 * Shows numbered lists whose slots each hold a scene, a tag or nothing, and lets the user empty a
 * slot. The models turn the base model's object ids into names; the delegate draws a name as a
 * numbered card and a missing name as a disabled "Empty" one. A click on a card's delete action
 * goes from editorEvent() to triggerCardAction(), which writes to the model at the index
 * remembered in between. The view installs the delegate, accepts drops and renews the delete icon
 * when the style changes.
 */
#include "helpers/configure_interactions/transform_lookup_lists.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_mime_data.h"
#include "naming/object_names.h"
#include "project/edition_constants.h"
#include "widgets/action_texts.h"

namespace transform_lookup_lists_detail {

constexpr Archive::ArrayId SCENE_ARRAY = 48;
constexpr Archive::ArrayId TAG_ARRAY = 47;

Archive::ObjectId slotId(const std::vector<Archive::ObjectId>& ids, const QModelIndex& index)
{
    // A row past the end of the stored ids counts as an empty slot, just like one that stores
    // INVALID_OBJECT.
    if (!index.isValid() || index.row() >= int(ids.size()))
        return Archive::INVALID_OBJECT;
    return ids[size_t(index.row())];
}

} // namespace transform_lookup_lists_detail

using namespace transform_lookup_lists_detail;

// --- Models ------------------------------------------------------------------------------------

SceneLookupModel::SceneLookupModel(QObject* parent) : TransformLookupModel(ZelvoMimeTypes::SceneIds, SCENE_ARRAY, parent)
{
    // Passes the base model's signal on under the name this class offers, so both fire for one
    // change.
    connect(this, &TransformLookupModel::objectIdsChanged, this, &SceneLookupModel::sceneIdsChanged);
}

QVariant SceneLookupModel::data(const QModelIndex& index, int role) const
{
    const Archive::ObjectId id = slotId(objectIds(), index);
    // An empty slot returns an invalid variant, which the delegate reads as an empty name and
    // draws as "Empty".
    if (role != Qt::DisplayRole || id == Archive::INVALID_OBJECT)
        return QVariant();
    return ObjectNames::sceneName(id);
}

TagLookupModel::TagLookupModel(QObject* parent) : TransformLookupModel(ZelvoMimeTypes::TagIds, TAG_ARRAY, parent)
{
    connect(this, &TransformLookupModel::objectIdsChanged, this, &TagLookupModel::tagIdsChanged);
}

QVariant TagLookupModel::data(const QModelIndex& index, int role) const
{
    const Archive::ObjectId id = slotId(objectIds(), index);
    if (role != Qt::DisplayRole || id == Archive::INVALID_OBJECT)
        return QVariant();
    return ObjectNames::tagName(id);
}

// --- Delegates ---------------------------------------------------------------------------------

TransformLookupItemDelegate::TransformLookupItemDelegate(QObject* parent)
    : AbstractZelvoItemDelegate(parent), m_deleteIcon(ZelvoAppTheme::icon(QStringLiteral("delete")))
{
    card.kind = CardStyle::Row;
}

void TransformLookupItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    const QString name = index.data(Qt::DisplayRole).toString();
    if (name.isEmpty()) {
        // Slots are numbered from 0, as the rows are: the first one reads "0: Empty".
        row.title = tr("%1: Empty").arg(index.row());
        // Without these states the card is drawn neither enabled nor hovered, and the return below
        // leaves it without a delete action.
        row.state &= ~int(QStyle::State_Enabled | QStyle::State_MouseOver);
        // No outline: the card melts into the list's background.
        row.borderColour = row.palette.color(QPalette::Window);
        row.backgroundColour = row.palette.color(QPalette::Window);
        return;
    }
    // The name is inserted last, so a marker such as "%1" inside it stays plain text.
    row.title = QStringLiteral("%1: %2").arg(index.row()).arg(name);
    if (row.state & QStyle::State_MouseOver)
        row.actions.append({ClearAction, m_deleteIcon, int(QStyle::State_Enabled)});
}

bool TransformLookupItemDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                              const QModelIndex& index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return false;
    QStyleOptionViewItem hovered = option;
    // updateStyleOption() adds the delete action only to a hovered row, so the state is forced on
    // here for the hit test to find it. An empty slot still gets no action.
    hovered.state |= QStyle::State_MouseOver;
    const CardStyle row = rowOptions(hovered, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A move runs nothing; it only reports whether the pointer is over an action, where -1 stands
    // for none.
    if (type == QEvent::MouseMove)
        return ZelvoStyle::hitTestRowAction(row, mouse->position().toPoint()).first != -1;
    // triggerCardAction() receives only an action id, so the slot is kept here while the click is
    // dispatched. It is cleared afterwards, so that a call at another time finds no valid index
    // and returns.
    m_actionIndex = index;
    const bool ran = dispatchCardAction<int>(*this, row, *mouse);
    m_actionIndex = QPersistentModelIndex();
    return ran;
}

void TransformLookupItemDelegate::triggerCardAction(int id)
{
    if (id != ClearAction || !m_actionIndex.isValid())
        return;
    // An index hands out its model as const, but emptying the slot has to write to it.
    auto* model = const_cast<QAbstractItemModel*>(m_actionIndex.model());
    model->setData(m_actionIndex, -1, Qt::EditRole);
}

bool TransformLookupItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || event->type() != QEvent::ToolTip)
        return AbstractZelvoItemDelegate::helpEvent(event, view, option, index);
    // Hover is forced on as in editorEvent(), so that the action is present for the hit test.
    QStyleOptionViewItem hovered = option;
    hovered.state |= QStyle::State_MouseOver;
    const CardStyle row = rowOptions(hovered, index);
    if (ZelvoStyle::hitTestRowAction(row, event->pos()).first == ClearAction) {
        QToolTip::showText(event->globalPos(), formatToolTipTable(tr("Clear"), QKeySequence(), clearDescription()),
                           view);
        return true;
    }
    // Away from the action, a tip still on display is hidden. Returning true without calling the
    // base class keeps its default tip from appearing.
    QToolTip::hideText();
    event->ignore();
    return true;
}

QString SceneLookupItemDelegate::clearDescription() const
{
    return tr("Remove %1 scene assignment from mapping").arg(EditionConstants::productName);
}

QString TagLookupItemDelegate::clearDescription() const
{
    return tr("Remove tag assignment from mapping");
}

// --- Views -------------------------------------------------------------------------------------

TransformLookupListView::TransformLookupListView(TransformLookupItemDelegate* delegate, QWidget* parent)
    : QListView(parent), m_delegate(delegate)
{
    // setItemDelegate() takes no ownership, so a delegate without a parent is given to the view;
    // one that has a parent stays with it.
    if (!m_delegate->parent())
        m_delegate->setParent(this);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held, and the MouseMove branch of
    // editorEvent() would miss plain hovering.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // A drop replaces the content of existing slots instead of inserting rows between them, which
    // would renumber the slots after it.
    setDragDropOverwriteMode(true);
    // Copying leaves the dragged objects in the list they come from.
    setDefaultDropAction(Qt::CopyAction);
}

void TransformLookupListView::changeEvent(QEvent* event)
{
    // The delegate holds its own copy of the icon, so it is fetched again before the base class
    // handles the new style.
    if (event->type() == QEvent::StyleChange)
        m_delegate->setDeleteIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    QListView::changeEvent(event);
}

// The delegate is passed without a parent, so the base constructor makes the view its owner.
SceneLookupListView::SceneLookupListView(QWidget* parent)
    : TransformLookupListView(new SceneLookupItemDelegate(), parent)
{
}

TagLookupListView::TagLookupListView(QWidget* parent) : TransformLookupListView(new TagLookupItemDelegate(), parent)
{
}
