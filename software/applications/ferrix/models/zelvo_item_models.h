#pragma once

#include <QtGui/QIcon>

#include "models/zelvo_object_list_model.h"

class Fixture;
class MediaClip;
class Station;

// The object lists of the fixtures, media clips and touch devices. The engine makes one of
// each, fills it when a project is activated, empties it (rebuild) when the project is
// deactivated and hands it every commit's changes of its array.
namespace ZelvoItemModels {

// The fixtures (array 2), shown as "number: name" and dragged from the browser.
class Fixtures : public ZelvoObjectListModel
{
    Q_OBJECT

public:
    enum Role
    {
        NumberRole = Qt::UserRole + 6,
        HoveredRole = Qt::UserRole + 7,
    };

    explicit Fixtures(const ObjectListServices& services);

    void populate();
    void onFixtureArrayChanged(const Archive::ArrayChange<Fixture>& change);

    static QString displayText(Archive::ObjectId fixtureId);

protected:
    QVariant objectData(const ObjectEntry& entry, int role) const override;
    Qt::ItemFlags addedFlags() const override { return Qt::ItemIsDragEnabled; }
    QString storedName(const ObjectEntry& entry) const override;
    StackableCommand* renameCommand(Archive::ObjectId objectId, const QString& name) const override;
    int hoverRole() const override { return HoveredRole; }
};

// The media clips (array 7), with their thumbnails. A thumbnail is never waited for: a
// placeholder stands in while the clip is computed, and the row changes when it is done.
class MediaClips : public ZelvoObjectListModel
{
    Q_OBJECT

public:
    explicit MediaClips(const ObjectListServices& services);

    void populate();
    void onMediaClipArrayChanged(const Archive::ArrayChange<MediaClip>& change);

    static QString displayText(Archive::ObjectId clipId);
    // What a row shows while its clip's thumbnail is computed.
    QIcon placeholderIcon() const;

protected:
    QVariant objectData(const ObjectEntry& entry, int role) const override;
    Qt::ItemFlags addedFlags() const override { return Qt::ItemIsEditable; }
    QString storedName(const ObjectEntry& entry) const override;
    StackableCommand* renameCommand(Archive::ObjectId objectId, const QString& name) const override;

private:
    void onMetaDataChanged(Archive::ObjectId clipId);

    mutable QIcon m_placeholder;
};

// The touch devices (array 50), with the facts of their space.
class Stations : public ZelvoObjectListModel
{
    Q_OBJECT

public:
    enum Role
    {
        NumberRole = Qt::UserRole + 6,
        HoveredRole = Qt::UserRole + 7,
    };

    explicit Stations(const ObjectListServices& services);

    void populate();
    void onStationArrayChanged(const Archive::ArrayChange<Station>& change);

    static QString displayText(Archive::ObjectId stationId);

protected:
    QVariant objectData(const ObjectEntry& entry, int role) const override;
    QString storedName(const ObjectEntry& entry) const override;
    StackableCommand* renameCommand(Archive::ObjectId objectId, const QString& name) const override;
    int hoverRole() const override { return HoveredRole; }
};

} // namespace ZelvoItemModels
