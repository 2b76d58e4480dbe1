#pragma once

#include <map>

#include <QtCore/QIdentityProxyModel>
#include <QtGui/QIcon>

#include "archive/archive_ids.h"
#include "stations/touch_types.h"
#include "stream/bitvector.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/style/checked_item_delegate.h"

class SpaceGroupCache;
class SpaceMetaData;

// The project page cards: a check mark, and on the checked Tags and Welcome cards a
// settings button whose press asks for that page's settings instead of toggling the card.
class ProjectPageCardDelegate : public CheckedItemDelegate
{
    Q_OBJECT

public:
    static constexpr int SETTINGS_ACTION = 0;

    explicit ProjectPageCardDelegate(QObject* parent = nullptr);

    // After a change of the application style.
    void reloadIcons();
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

    // The card action handler: true when the press or release is handled.
    bool actionPressed(int actionId, const QModelIndex& index);
    bool actionReleased(int actionId, const QModelIndex& index);

signals:
    void settingsClicked(Touch::PageTemplateType type);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QIcon m_settingsIcon;
};

// The rows of the space and group tree of the fixture pages: the space's colour, or the
// group's striped brush, on the left, and a second line only while the node has pages.
class SpaceItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    SpaceItemDelegate(SpaceMetaData* spaceMetaData, SpaceGroupCache* groups, QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    // As wide as the row's name and its second line need, so that a list can be kept wide
    // enough to name every space whole.
    int defaultWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    SpaceMetaData* m_spaceMetaData;
    SpaceGroupCache* m_groups;
};

// Checkable tag-set rows with the tag set's colour on the left; colourRole is the role
// that carries the tag set's id (-1: no colour).
class TagSetItemDelegate : public CheckedItemDelegate
{
    Q_OBJECT

public:
    explicit TagSetItemDelegate(QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

    int colourRole = -1;
};

// The tag sets as checkable rows over the hidden-tag-set bit vectors of the configured
// stations: checked where every station shows the set, unchecked where every one hides
// it, partly checked otherwise. Checking shows the set on all stations, unchecking hides
// it on all of them.
class CheckableTagSetProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using HiddenTagSets = std::map<Archive::ObjectId, bitvector>;

    using QIdentityProxyModel::QIdentityProxyModel;

    // The rows' check states follow.
    void setHiddenTagSets(const HiddenTagSets& hidden);
    const HiddenTagSets& hiddenTagSets() const { return m_hidden; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    HiddenTagSets m_hidden;
};
