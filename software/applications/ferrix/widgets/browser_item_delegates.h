#pragma once

#include <QtCore/QIdentityProxyModel>
#include <QtGui/QIcon>

#include "widgets/style/space_child_item_delegate.h"

class SpaceGroupCache;
class SpaceMetaData;
class ZelvoStateMachine;

// Makes every row of the browser's fixture, station and space lists editable in place.
class EditBrowserItemProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// Makes the scene list's rows editable in place, except the Off scene, which has no number
// and no name of its own.
class SceneBrowserItemProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// Rows of the spaces-and-groups list: a space that holds nested spaces or groups starts its
// own nesting line, which its children's rows continue; group rows show the group's pattern.
class SpaceBrowserItemDelegate : public SpaceChildItemDelegate
{
    Q_OBJECT

public:
    SpaceBrowserItemDelegate(SpaceMetaData* spaces, SpaceGroupCache* groups, QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    SpaceMetaData* m_spaces;
    SpaceGroupCache* m_groups;
};

// Rows of the scene list: the scene's playback state as the row's tag and, while the project
// is simulated, a play button that starts the scene without selecting the row.
class SceneBrowserItemDelegate : public SpaceChildItemDelegate
{
    Q_OBJECT

public:
    static constexpr int PLAY_ACTION = 0;

    // The machine tells whether the project is simulated; it may be null.
    SceneBrowserItemDelegate(ZelvoStateMachine* machine, QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void updateIcons();

    bool isSimulating() const { return m_simulating; }

protected:
    // A press on the play button: the scene starts at once, over the engine's own clock.
    virtual bool actionPressed(int actionId, const QModelIndex& index);
    virtual bool actionReleased(int actionId, const QModelIndex& index);

private:
    bool m_simulating = false;
    QIcon m_playIcon;
};
