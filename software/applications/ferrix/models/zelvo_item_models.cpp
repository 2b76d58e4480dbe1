/*
 * Implements three object lists over one pattern: populate and the array-change handler name the
 * rows through displayText, objectData reads further roles from the object in the row's entry, and
 * renameCommand builds the undo command that the base's setData pushes. Fixtures and stations also
 * answer the space roles through spaceData and call connectRefreshes for the space and hover
 * signals. Media clips skip that call and listen to the metadata provider instead, which refreshes
 * one row at a time.
 */
#include "models/zelvo_item_models.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/usage_tracker.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "output/media_clip.h"
#include "ru_dev/commands/set_property_command.h"
#include "ru_dev/media_meta_data_provider.h"
#include "stations/station.h"

namespace zelvo_item_models_detail {

// Each id is used twice, for the list's array and for the array its rename command reports, so the
// two cannot drift apart.
constexpr Archive::ArrayId FIXTURE_ARRAY = 2;
constexpr Archive::ArrayId MEDIA_CLIP_ARRAY = 7;
constexpr Archive::ArrayId STATION_ARRAY = 50;

// Relies on the space roles being consecutive, Qt::UserRole + 2 to + 5. NumberRole and HoveredRole
// start right above them at + 6 and + 7, so a new space role would collide with those.
bool isSpaceRole(int role)
{
    return role >= ZelvoObjectListModel::SpaceDepthRole && role <= ZelvoObjectListModel::SpaceOrderRole;
}

using FixtureNameCommand = SetPropertyCommand<Fixture, QString, const QString&>;
using MediaClipNameCommand = SetPropertyCommand<MediaClip, QString, const QString&>;
using StationNameCommand = SetPropertyCommand<Station, QString, const QString&>;

} // namespace zelvo_item_models_detail

namespace ZelvoItemModels {

// --- Fixtures -----------------------------------------------------------------------------

Fixtures::Fixtures(const ObjectListServices& services)
    : ZelvoObjectListModel(zelvo_item_models_detail::FIXTURE_ARRAY, services)
{
    // hoverRole is virtual, so the call belongs in the constructor of the class that overrides it;
    // made from the base's constructor, it would get 0 and hovering would refresh nothing.
    connectRefreshes();
}

QString Fixtures::displayText(Archive::ObjectId fixtureId)
{
    return ObjectNames::fixtureName(fixtureId, true);
}

void Fixtures::populate()
{
    populateObjects<Fixture>(&Fixtures::displayText);
}

void Fixtures::onFixtureArrayChanged(const Archive::ArrayChange<Fixture>& change)
{
    // Uses the same naming function as populate, so that a changed row reads like a freshly filled
    // one.
    applyTypedChange(change, &Fixtures::displayText);
}

QVariant Fixtures::objectData(const ObjectEntry& entry, int role) const
{
    const auto fixture = Archive::ConstObjectPtr<Fixture>::castFrom(entry.object);
    if (!fixture)
        return {};
    // The editor gets the bare name: a row shown as "12: Spot" edits "Spot", which is also what
    // setData compares through storedName.
    if (role == Qt::EditRole)
        return fixture->userId.name();
    // A fixture's space is asked of the usage tracker by id. A negative answer needs no check
    // here, as spaceData treats it as no space.
    if (zelvo_item_models_detail::isSpaceRole(role))
        return spaceData(UsageTracker::spaceOfFixture(int32_t(entry.id)), role);
    if (role == NumberRole)
        return uint(fixture->userId.number());
    if (role == HoveredRole)
        return services().itemUnderMouse && services().itemUnderMouse->isFixtureHovered(entry.id);
    return {};
}

QString Fixtures::storedName(const ObjectEntry& entry) const
{
    const auto fixture = Archive::ConstObjectPtr<Fixture>::castFrom(entry.object);
    return fixture ? fixture->userId.name() : QString();
}

// The command gets the object's id and two accessors instead of the object itself. The caller
// receives a bare pointer and has to hand it on; setData gives it to the undo manager.
StackableCommand* Fixtures::renameCommand(Archive::ObjectId objectId, const QString& name) const
{
    return new zelvo_item_models_detail::FixtureNameCommand(
        objectId, name, [](const Fixture* fixture) { return fixture->userId.name(); },
        [](Fixture* fixture, const QString& text) { fixture->userId.setName(text); }, tr("Set Fixture Name"),
        [](const Fixture*) { return unsigned(zelvo_item_models_detail::FIXTURE_ARRAY); }, false, -1);
}

// --- Media clips --------------------------------------------------------------------------

MediaClips::MediaClips(const ObjectListServices& services)
    : ZelvoObjectListModel(zelvo_item_models_detail::MEDIA_CLIP_ARRAY, services)
{
    // The provider announces from its own threads; the row changes on the GUI thread.
    if (MediaMetaDataProvider* provider = services.mediaMetaData)
        connect(provider, &MediaMetaDataProvider::metaDataChanged, this, &MediaClips::onMetaDataChanged,
                Qt::QueuedConnection);
}

QString MediaClips::displayText(Archive::ObjectId clipId)
{
    return ObjectNames::mediaClipName(clipId);
}

void MediaClips::populate()
{
    populateObjects<MediaClip>(&MediaClips::displayText);
}

void MediaClips::onMediaClipArrayChanged(const Archive::ArrayChange<MediaClip>& change)
{
    applyTypedChange(change, &MediaClips::displayText);
}

QIcon MediaClips::placeholderIcon() const
{
    // Drawn at first use, when the application and its palette exist, and then shared by all
    // waiting rows; the member is mutable because data is const.
    if (m_placeholder.isNull()) {
        // A faint square of the thumbnail's size, so that rows keep their height.
        const int side = MediaMetaDataProvider::THUMBNAIL_SIZE;
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const QPalette palette = QGuiApplication::palette();
        painter.setPen(palette.color(QPalette::Mid));
        painter.setBrush(palette.color(QPalette::AlternateBase));
        // The half-pixel inset centres the one-pixel pen on the outermost pixels. With a side of
        // 64 the rectangle runs from 0.5 to 63.5, so the whole outline stays inside the pixmap.
        painter.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        m_placeholder = QIcon(pixmap);
    }
    return m_placeholder;
}

QVariant MediaClips::objectData(const ObjectEntry& entry, int role) const
{
    // The icon needs only the clip's id, so the stored object is not cast for it.
    if (role == Qt::DecorationRole) {
        MediaMetaDataProvider* provider = services().mediaMetaData;
        if (!provider)
            return {};
        // Asking starts the clip's computation; the GUI thread never waits for it.
        if (const std::optional<QIcon> thumbnail = provider->thumbnail(entry.id, false))
            return *thumbnail;
        // No thumbnail yet: a clip still being computed shows the placeholder, while one that is
        // not pending has nothing to wait for and shows no icon.
        return provider->isPending(entry.id) ? QVariant(placeholderIcon()) : QVariant();
    }
    if (role == Qt::EditRole)
        return storedName(entry);
    return {};
}

void MediaClips::onMetaDataChanged(Archive::ObjectId clipId)
{
    // The announcement is queued, so the clip may have lost its row by the time it arrives; the
    // negative row is then ignored.
    const int row = rowOfObject(clipId);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

QString MediaClips::storedName(const ObjectEntry& entry) const
{
    const auto clip = Archive::ConstObjectPtr<MediaClip>::castFrom(entry.object);
    return clip ? clip->id.name() : QString();
}

StackableCommand* MediaClips::renameCommand(Archive::ObjectId objectId, const QString& name) const
{
    return new zelvo_item_models_detail::MediaClipNameCommand(
        objectId, name, [](const MediaClip* clip) { return clip->id.name(); },
        [](MediaClip* clip, const QString& text) { clip->id.setName(text); }, tr("Set Media Name"),
        [](const MediaClip*) { return unsigned(zelvo_item_models_detail::MEDIA_CLIP_ARRAY); }, false, -1);
}

// --- Touch devices ------------------------------------------------------------------------

Stations::Stations(const ObjectListServices& services)
    : ZelvoObjectListModel(zelvo_item_models_detail::STATION_ARRAY, services)
{
    connectRefreshes();
}

QString Stations::displayText(Archive::ObjectId stationId)
{
    return Station::displayName(int32_t(stationId), false);
}

void Stations::populate()
{
    populateObjects<Station>(&Stations::displayText);
}

void Stations::onStationArrayChanged(const Archive::ArrayChange<Station>& change)
{
    applyTypedChange(change, &Stations::displayText);
}

QVariant Stations::objectData(const ObjectEntry& entry, int role) const
{
    const auto station = Archive::ConstObjectPtr<Station>::castFrom(entry.object);
    // An entry that holds no station answers none of the roles below; its id and display text come
    // from the base and do not pass through here.
    if (!station)
        return {};
    if (role == Qt::EditRole)
        return station->userObjectId.name();
    // Unlike a fixture's, a station's space is stored in the object itself.
    if (zelvo_item_models_detail::isSpaceRole(role))
        return spaceData(int32_t(station->location.spaceId), role);
    if (role == NumberRole)
        return uint(station->userObjectId.number());
    // Without the hover service no station counts as hovered, and the role still answers a valid
    // false.
    if (role == HoveredRole)
        return services().itemUnderMouse && services().itemUnderMouse->hoveredStation() == entry.id;
    return {};
}

QString Stations::storedName(const ObjectEntry& entry) const
{
    const auto station = Archive::ConstObjectPtr<Station>::castFrom(entry.object);
    return station ? station->userObjectId.name() : QString();
}

StackableCommand* Stations::renameCommand(Archive::ObjectId objectId, const QString& name) const
{
    return new zelvo_item_models_detail::StationNameCommand(
        objectId, name, [](const Station* station) { return station->userObjectId.name(); },
        [](Station* station, const QString& text) { station->userObjectId.setName(text); }, tr("Set Device Name"),
        [](const Station*) { return unsigned(zelvo_item_models_detail::STATION_ARRAY); }, false, -1);
}

} // namespace ZelvoItemModels
