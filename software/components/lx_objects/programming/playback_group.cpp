/*
 * Streams a playback group, which consists of its framed user id, and builds its display name. The
 * static displayName finds the group by id and leaves the text to the member overload.
 */
#include "programming/playback_group.h"

#include <QtCore/QCoreApplication>

#include "archive/archive_access.h"

void PlaybackGroup::read(InStream& in)
{
    readFramedUserObjectId(in, id);
}

void PlaybackGroup::write(OutStream& out) const
{
    writeFramedUserObjectId(out, id);
}

QString PlaybackGroup::displayName(bool withNumber, bool* usedDefault) const
{
    QString text = id.name();
    const bool fallback = text.isEmpty();
    if (fallback)
        text = QCoreApplication::translate("PlaybackGroup", "Group %1").arg(id.number());
    if (usedDefault)
        *usedDefault = fallback;
    // An unnamed group 7 reads "7: Group 7" when untranslated.
    if (withNumber)
        text = QString::number(id.number()) + QStringLiteral(": ") + text;
    return text;
}

QString PlaybackGroup::displayName(int32_t groupId, bool withNumber, bool* usedDefault,
                                   Archive::DatabaseId databaseId)
{
    // Without a matching group usedDefault is not written, so the caller has to initialise it.
    if (groupId < 0 || Archive::findArray(ARRAY_ID, databaseId) == nullptr)
        return QString();
    const auto object = Archive::getCurrent(ARRAY_ID, Archive::ObjectId(groupId), databaseId);
    const auto* group = dynamic_cast<const PlaybackGroup*>(object.get());
    return group ? group->displayName(withNumber, usedDefault) : QString();
}
