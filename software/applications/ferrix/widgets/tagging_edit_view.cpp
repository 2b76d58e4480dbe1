#include "widgets/tagging_edit_view.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QMouseEvent>

#include "korvel_widgets/commands/undo_manager.h"
#include "ru_dev/commands/toggle_tag_command.h"
#include "tagging/display_data_cache.h"
#include "widgets/style/tagging_delegate.h"

TaggingEditView::TaggingEditView(UndoManager& undoManager, QAbstractItemModel* model, Tagging::DisplayDataCache* cache,
                                 QWidget* parent)
    : TagsView(parent), m_undoManager(undoManager), m_cache(cache)
{
    setObjectName(QStringLiteral("tagsView"));
    setModel(model);
    setItemDelegate(new TaggingDelegate(this));
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameStyle(0);
    setLayoutMode(TopHeaders);

    // The keyboard's activation toggles the current chip; a mouse press toggles the chip
    // pressed. The activation a click brings as well, where the desktop opens items with
    // one click, would toggle it straight back.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (!m_inMouseActivation)
            toggleTag(index);
    });
    connect(this, &QAbstractItemView::pressed, this, &TaggingEditView::toggleTag);
    connect(this, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        if (isTag(index))
            m_cache->setHoveredTag(Archive::ObjectId(index.data(OBJECT_ID_ROLE).toInt()));
    });
    connect(this, &TagsView::exited, this, [this](const QModelIndex& index) {
        if (isTag(index))
            m_cache->setHoveredTag(Archive::INVALID_OBJECT);
    });
}

void TaggingEditView::mouseReleaseEvent(QMouseEvent* event)
{
    const QScopedValueRollback<bool> fromMouse(m_inMouseActivation, true);
    TagsView::mouseReleaseEvent(event);
}

void TaggingEditView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The double click's first press has toggled the chip: the double click toggles it no
    // further, on any desktop.
    const QScopedValueRollback<bool> fromMouse(m_inMouseActivation, true);
    TagsView::mouseDoubleClickEvent(event);
}

bool TaggingEditView::isTag(const QModelIndex& index)
{
    return index.data(ARRAY_ID_ROLE).toInt() == TaggingItemDelegate::TAG_ARRAY;
}

void TaggingEditView::toggleTag(const QModelIndex& index)
{
    if (!isTag(index))
        return;
    const int tagId = index.data(OBJECT_ID_ROLE).toInt();
    bitvector objects = m_cache->selectedObjects();
    // Where only some selected objects carry the tag, it goes onto the others and stays on
    // those; otherwise every selected object flips (all gain it, or all lose it).
    if (m_cache->tagStateOfTag(Archive::ObjectId(tagId)) == Qt::PartiallyChecked) {
        const bitvector& selected = m_cache->selectedObjects();
        for (size_t id = selected.find_first(); id != bitvector::npos; id = selected.find_next(id))
            if (m_cache->isTagged(Archive::ObjectId(id), Archive::ObjectId(tagId)))
                objects.reset(id);
    }
    m_undoManager.push(new ToggleTagCommand(tr("Toggle Tag"), int(m_cache->arrayId()), objects, tagId));
}
