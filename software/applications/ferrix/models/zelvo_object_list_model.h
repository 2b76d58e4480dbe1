#pragma once

#include <cstdint>

#include "archive/array_change.h"
#include "archive/typed_access.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/models/model_rows.h"

class ItemUnderMouse;
class MediaMetaDataProvider;
class SpaceMetaDataSource;
class StackableCommand;
class UndoManager;

// The services an object list reads besides the project: the undo manager that takes its
// renames, the hovered object, the facts of the spaces and the media clips' thumbnails.
// Any of them may be absent; the engine gives all of them.
struct ObjectListServices
{
    UndoManager* undoManager = nullptr;
    ItemUnderMouse* itemUnderMouse = nullptr;
    SpaceMetaDataSource* spaceMetaData = nullptr;
    MediaMetaDataProvider* mediaMetaData = nullptr;
};

// What every object list of the application shares: one column over one array, rows in
// the order the objects came (sorting is the proxies' business), the cached display text
// and the id of each row, the rename path through an undo command, the roles that
// describe an object's space, and the refresh of one role over the whole column. A member
// adds its own roles, flags and rename command and hands each commit's typed changes to
// applyChange. GUI thread only.
class ZelvoObjectListModel : public ArchiveObjectModel, public ModelHelper
{
    Q_OBJECT

public:
    // The roles about the space an object lies in.
    enum SpaceRole
    {
        SpaceDepthRole = Qt::UserRole + 2,
        SpaceOutlineRole = Qt::UserRole + 3,
        SpaceColourRole = Qt::UserRole + 4,
        SpaceOrderRole = Qt::UserRole + 5,
    };

    ZelvoObjectListModel(Archive::ArrayId arrayId, const ObjectListServices& services);

    Archive::ArrayId arrayId() const { return m_arrayId; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edit role only: pushes the member's rename command when the name differs from the
    // stored one; true when the undo manager took it. The row changes with the commit.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override;
    // One dataChanged over every row of column 0 with the one role; nothing for no rows.
    void emitDataChangedForRole(int role) { ModelHelper::emitDataChangedForRole(this, role); }

    // The space facts as the space roles give them, for the members and their proxies.
    QVariant spaceData(int32_t spaceId, int role) const;

    // The engine's space metadata replaces the one in use; null knows no space. The
    // refreshes of the colour and order roles follow it.
    void setSpaceMetaData(SpaceMetaDataSource* source);

protected:
    // A member's roles besides the common ones, for a row that passed the index check.
    virtual QVariant objectData(const ObjectEntry& entry, int role) const;
    virtual Qt::ItemFlags addedFlags() const { return Qt::NoItemFlags; }
    // The stored name the rename compares with; a member without renames answers nothing.
    virtual QString storedName(const ObjectEntry& entry) const;
    // The member's rename command for one object, or null when the member has none.
    virtual StackableCommand* renameCommand(Archive::ObjectId objectId, const QString& name) const;
    // The roles refreshed over the column when the space colours, the order of spaces or
    // the hovered object change; 0 for none. Asked once, by connectRefreshes.
    virtual int spaceColourRefreshRole() const { return SpaceColourRole; }
    virtual int spaceOrderRefreshRole() const { return SpaceOrderRole; }
    virtual int hoverRole() const { return 0; }
    // Members with whole-column refreshes call it from their constructor.
    void connectRefreshes();

    // One row per object of T in the array's order, in a model reset.
    template <class T>
    void populateObjects(const NameFunction& nameOf)
    {
        beginResetModel();
        clearEntries();
        auto it = Archive::iterate<T>();
        while (it.advance()) {
            const Archive::ObjectId id = it.current().objectId();
            appendEntry({id, nameOf(id), it.current()});
        }
        endResetModel();
    }

    const ObjectListServices& services() const { return m_services; }
    // A valid index of this model's rows.
    bool isRowIndex(const QModelIndex& index) const;

private:
    void connectSpaceRefreshes();

    Archive::ArrayId m_arrayId;
    ObjectListServices m_services;
    int m_colourRole = 0;
    int m_orderRole = 0;
    QMetaObject::Connection m_colourRefresh;
    QMetaObject::Connection m_orderRefresh;
};
