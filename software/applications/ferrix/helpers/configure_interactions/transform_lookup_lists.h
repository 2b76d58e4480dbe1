#pragma once

#include <vector>

#include <QtGui/QIcon>
#include <QtWidgets/QListView>

#include "widgets/card_styled_widget.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/transform_lookup_model.h"

// The numbered list of a scene mapping: slot n names the scene that input number n selects.
class SceneLookupModel : public TransformLookupModel
{
    Q_OBJECT

public:
    explicit SceneLookupModel(QObject* parent = nullptr);
    // The scene's name without its number; nothing for an empty slot.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void sceneIdsChanged(std::vector<Archive::ObjectId> sceneIds);
};

// The same for a tag mapping.
class TagLookupModel : public TransformLookupModel
{
    Q_OBJECT

public:
    explicit TagLookupModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void tagIdsChanged(std::vector<Archive::ObjectId> tagIds);
};

// Draws a numbered slot: "n: name" with a delete action while the pointer is over an
// assigned slot, "n: Empty" without outline or action for an empty one. The action empties
// the slot.
class TransformLookupItemDelegate : public AbstractZelvoItemDelegate, public CardActionEventHandler<>
{
    Q_OBJECT

public:
    static constexpr int ClearAction = 0;

    explicit TransformLookupItemDelegate(QObject* parent = nullptr);

    void setDeleteIcon(const QIcon& icon) { m_deleteIcon = icon; }
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    void triggerCardAction(int id) override;

protected:
    // The second line of the action's tool tip.
    virtual QString clearDescription() const = 0;

private:
    QIcon m_deleteIcon;
    QPersistentModelIndex m_actionIndex;
};

class SceneLookupItemDelegate : public TransformLookupItemDelegate
{
    Q_OBJECT

public:
    using TransformLookupItemDelegate::TransformLookupItemDelegate;

protected:
    QString clearDescription() const override;
};

class TagLookupItemDelegate : public TransformLookupItemDelegate
{
    Q_OBJECT

public:
    using TransformLookupItemDelegate::TransformLookupItemDelegate;

protected:
    QString clearDescription() const override;
};

// A numbered list that takes drops onto its slots and nothing else: no frame, no
// selection, each drop overwriting the slots from the one under the pointer.
class TransformLookupListView : public QListView
{
    Q_OBJECT

public:
    TransformLookupListView(TransformLookupItemDelegate* delegate, QWidget* parent = nullptr);

    TransformLookupItemDelegate* lookupDelegate() const { return m_delegate; }

protected:
    void changeEvent(QEvent* event) override;

private:
    TransformLookupItemDelegate* m_delegate;
};

class SceneLookupListView : public TransformLookupListView
{
    Q_OBJECT

public:
    explicit SceneLookupListView(QWidget* parent = nullptr);
};

class TagLookupListView : public TransformLookupListView
{
    Q_OBJECT

public:
    explicit TagLookupListView(QWidget* parent = nullptr);
};
