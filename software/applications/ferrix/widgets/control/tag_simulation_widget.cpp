/*
 * Shows the tag tree and turns a press on a tag into an activation in the playback engine. The
 * delegate handles painting and input, while the widget holds the view and chooses where the
 * headers stand. A press does not mark the tag itself: the highlight follows the model's
 * ActiveRole, so it shows what the model reports and not what was clicked.
 */
#include "widgets/control/tag_simulation_widget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QVBoxLayout>

#include "models/zelvo_application_models.h"
#include "playback/playback_api.h"
#include "ru_dev/models/tag_filter_models.h"
#include "widgets/tags_view.h"

TagSimulationDelegate::TagSimulationDelegate(QObject* parent)
    : TaggingItemDelegate(parent), m_activate([](int32_t tagId, int64_t time) { PlaybackAPI::activateTag(tagId, time); })
{
}

// The tree is read as two levels: a row with a valid parent is a tag, and anything else, an
// invalid index included, counts as a tag set.
int TagSimulationDelegate::arrayIdOf(const QModelIndex& index) const
{
    return index.parent().isValid() ? TAG_ARRAY : TAG_SET_ARRAY;
}

void TagSimulationDelegate::updateCard(CardStyle& card, const QModelIndex& index) const
{
    if (index.data(TagSetSimulationProxyModel::ActiveRole).toBool()) {
        // Taking the palette's current group lets the highlight follow the enabled and active
        // state of the card.
        const QPalette::ColorGroup group = card.palette.currentColorGroup();
        const QColor highlight = card.palette.color(group, QPalette::Highlight);
        card.borderColour = highlight;
        card.backgroundColour = highlight;
        card.titleColour = card.palette.color(group, QPalette::HighlightedText);
    }
    // A tag set is a header, never a place the keyboard rests on.
    if (arrayIdOf(index) == TAG_SET_ARRAY)
        card.state &= ~int(QStyle::State_HasFocus);
    // Cutting the middle keeps both the start and the end of a long name readable.
    card.elideMode = Qt::ElideMiddle;
}

bool TagSimulationDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    if (!index.isValid() || arrayIdOf(index) != TAG_ARRAY)
        return TaggingItemDelegate::editorEvent(event, model, option, index);
    bool activates = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case two quick clicks
    // would activate the tag only once.
    case QEvent::MouseButtonDblClick:
        activates = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        activates = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!activates)
        return TaggingItemDelegate::editorEvent(event, model, option, index);
    // The time is read at the moment of the press. With an empty function nothing is activated,
    // yet the event is still consumed.
    if (m_activate)
        m_activate(int32_t(index.data(Qt::UserRole).toUInt()), PlaybackAPI::engineTime());
    event->accept();
    return true;
}

// The view is made first because the delegate takes it as its parent. A view does not own the
// delegate set on it, so this parent is what frees it. The view itself gets its parent from the
// layout below.
TagSimulationWidget::TagSimulationWidget(ZelvoApplicationModels* models, QWidget* parent)
    : QWidget(parent), m_view(new TagsView()), m_delegate(new TagSimulationDelegate(m_view))
{
    setObjectName(QStringLiteral("tagSimulationWidget"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setChipSpacing(0);
    m_view->setMouseTracking(true);
    if (models)
        m_view->setModel(models->tagSimulation());
    m_view->setItemDelegate(m_delegate);
    // The viewport is watched rather than this widget, as a scroll bar that appears narrows the
    // viewport without resizing the widget.
    m_view->viewport()->installEventFilter(this);
    // Needs the model set above: the connections belong to that model, and one set on the view
    // later would not update the layout mode.
    if (QAbstractItemModel* model = m_view->model()) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, &TagSimulationWidget::updateLayoutMode);
        connect(model, &QAbstractItemModel::modelReset, this, &TagSimulationWidget::updateLayoutMode);
        connect(model, &QAbstractItemModel::dataChanged, this, &TagSimulationWidget::updateLayoutMode);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
}

TagSimulationWidget::~TagSimulationWidget() = default;

bool TagSimulationWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        updateLayoutMode();
    return QWidget::eventFilter(watched, event);
}

void TagSimulationWidget::updateLayoutMode()
{
    // An exact fit still counts as room: headers needing 320 stand at the side in a viewport of
    // 320 and go on top in one of 319.
    const bool sideBySide = m_view->sideHeadersWidth() <= m_view->viewport()->width();
    m_view->setLayoutMode(sideBySide ? TagsView::SideHeaders : TagsView::TopHeaders);
}
