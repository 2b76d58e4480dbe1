#include "widgets/tagging_edit_view.h"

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

    connect(this, &QAbstractItemView::activated, this, &TaggingEditView::toggleTag);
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
