#pragma once

#include <QtCore/QSortFilterProxyModel>

#include "appengine/services/helper_context.h"
#include "archive/archive_ids.h"
#include "stream/bitvector.h"
#include "widgets/object_view_widget.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"

class FlavourDefinition;
class TagModel;
class UndoManager;
class WorkspaceServices;

// The tags of the tag sets of the application's tag tree, numbered and with a subtitle
// that says when each applies; tags are renamed in place through an undo command. Tag-set
// rows are the roots the lists show: they have no flags and no data of their own.
class TagProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    static constexpr int SubtitleRole = Qt::UserRole + 1;

    TagProxyModel(TagModel* tagModel, UndoManager* undoManager, const FlavourDefinition& flavour,
                  QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The source is the tag model given at construction, for good.
    void setSourceModel(QAbstractItemModel*) override {}

    TagModel* tagModel() const { return m_tagModel; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool isTagRow(const QModelIndex& index) const;
    QString displayText(const QModelIndex& index) const;
    QString subtitle(Archive::ObjectId tagId, Archive::ObjectId tagSetId) const;

    TagModel* m_tagModel;
    UndoManager* m_undoManager;
    const FlavourDefinition& m_flavour;
};

// Rows of the tag list: the subtitle right of the title.
class TagDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    using AbstractZelvoItemDelegate::AbstractZelvoItemDelegate;

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// The tags of one tag set with Add, Edit and Delete; a click on a selected tag renames it.
// Adding and editing are the owner's: the list only asks for them.
class TagListWidget : public ObjectViewWidget
{
    Q_OBJECT

public:
    TagListWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    ~TagListWidget() override;

    void setTagSet(Archive::ObjectId tagSetId);
    void setAddDeleteEnabled(bool enabled);

    void setAddActionText(QAction* action) override;
    void setEditActionText(QAction* action) override;
    void setDeleteActionText(QAction* action) override;

    TagProxyModel* proxyModel() const { return m_proxyModel; }
    const bitvector& selectedTags() const { return m_selectedTags; }

signals:
    void newTag();
    void editTag(Archive::ObjectId tagId);

private:
    void createModel();
    void updateActions();
    void onDoubleClicked(const QModelIndex& index);
    void onEditItems();
    void onDeleteItems();
    void onRowsInserted(const QModelIndex& sourceParent, int first);
    void onRowsMoved();

    HelperContext<WorkspaceServices> m_context;
    TagProxyModel* m_proxyModel = nullptr;
    bitvector m_selectedTags;
    bool m_addDeleteEnabled = true;
};
