#pragma once

#include "widgets/tags_view.h"

class UndoManager;

namespace Tagging {
class DisplayDataCache;
}

// The tags view of the tagging panel: its tag sets with their tags, one header line each
// above the tags. Pressing a tag switches it on or off for every selected object at once,
// as one undoable command; the tag under the mouse is the cache's hovered tag.
class TaggingEditView : public TagsView
{
    Q_OBJECT

public:
    // Item data read from the model: the item's array id (a tag is 47) and a tag's id.
    static constexpr int ARRAY_ID_ROLE = Qt::UserRole + 1;
    static constexpr int OBJECT_ID_ROLE = Qt::UserRole;

    // The undo manager, model and cache belong to the panel and outlive the view.
    TaggingEditView(UndoManager& undoManager, QAbstractItemModel* model, Tagging::DisplayDataCache* cache,
                    QWidget* parent = nullptr);

    void toggleTag(const QModelIndex& index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    static bool isTag(const QModelIndex& index);

    UndoManager& m_undoManager;
    Tagging::DisplayDataCache* m_cache;
    // While the view handles a release or a double click: an activation then comes from the
    // mouse, whose press has toggled the tag already.
    bool m_inMouseActivation = false;
};
