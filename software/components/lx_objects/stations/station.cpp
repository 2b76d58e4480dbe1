/*
 * Streams a station and its model to and from the archive, and builds the label shown for a
 * station. Writing produces only the newest layout, while reading branches on the stream version,
 * giving later fields a fallback and dropping retired ones. Both directions must keep the same
 * field order.
 */
#include "stations/station.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

void StationModel::read(InStream& in)
{
    in >> name >> key >> modelClass;
    if (in.version() >= 388)
        in >> screenSize;
    else
        screenSize = QSize(800, 480);
    if (in.version() >= 789)
        in >> hardwareType;
    else
        hardwareType = NO_HARDWARE;
}

void StationModel::write(OutStream& out) const
{
    out << name << key << modelClass << screenSize << hardwareType;
}

void Station::read(InStream& in)
{
    readFramedUserObjectId(in, userObjectId);
    Archive::readFramed(in, location);
    Archive::readFramed(in, model);
    // Older streams carry these two values after the model; they must be consumed, or
    // TouchStation::read, which goes on from here, would start at the wrong position.
    if (in.version() < 790) {
        quint32 droppedValue = 0;
        quint64 droppedSize = 0;
        in >> droppedValue >> droppedSize;
    }
}

void Station::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userObjectId);
    Archive::writeFramed(out, location);
    Archive::writeFramed(out, model);
}

QString Station::displayName(int32_t stationId, bool withNumber, bool* nameWasEmpty, Archive::DatabaseId database)
{
    if (stationId == -1 || Archive::findArray(ARRAY_ID, database) == nullptr)
        return QString();
    const auto station = Archive::getCurrent<Station>(Archive::ObjectId(stationId), database);
    if (!station)
        return QString();
    const int32_t number = station->userObjectId.number();
    QString text = station->userObjectId.name();
    const bool unnamed = text.isEmpty();
    // Number 7 of a model named M gives "M 7", and with the number in front "7: M 7".
    if (unnamed)
        text = station->model.name + QLatin1Char(' ') + QString::number(number);
    if (nameWasEmpty)
        *nameWasEmpty = unnamed;
    if (withNumber)
        text = QString::number(number) + QStringLiteral(": ") + text;
    return text;
}
