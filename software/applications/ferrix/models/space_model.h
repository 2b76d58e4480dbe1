#pragma once

#include <map>

#include <QtGui/QIcon>

#include "models/zelvo_object_list_model.h"

class Space;

// The application's one list of spaces (array 45): each space's name, colour swatch,
// nesting depth, the colours of the spaces around it, its place in the order of spaces,
// its number and whether the pointer is over it on the canvas. Renames go through an undo
// command. Swatches are painted once per space and colour and kept until the colour or the
// theme changes. Spaces are selected through the space-and-group selection model.
class SpaceModel : public ZelvoObjectListModel
{
    Q_OBJECT

public:
    enum Role
    {
        DepthRole = Qt::UserRole + 2,
        OutlineRole = Qt::UserRole + 3,
        ColourRole = Qt::UserRole + 4,
        OrderRole = Qt::UserRole + 5,
        NumberRole = Qt::UserRole + 6,
        HoveredRole = Qt::UserRole + 7,
    };

    explicit SpaceModel(const ObjectListServices& services);

    void populate();
    // Every row and every swatch dropped.
    void clear();
    void onSpaceArrayChanged(const Archive::ArrayChange<Space>& change);
    // After a theme change.
    void clearIconCache();

    static QString displayText(Archive::ObjectId spaceId);
    // How many swatches are kept.
    size_t cachedIconCount() const { return m_icons.size(); }

protected:
    QVariant objectData(const ObjectEntry& entry, int role) const override;
    QString storedName(const ObjectEntry& entry) const override;
    StackableCommand* renameCommand(Archive::ObjectId objectId, const QString& name) const override;
    int hoverRole() const override { return HoveredRole; }

private:
    QIcon swatch(Archive::ObjectId spaceId) const;

    mutable std::map<Archive::ObjectId, QIcon> m_icons;
};
