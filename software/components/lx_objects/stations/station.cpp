#include "stations/station.h"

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
        hardwareType = 255;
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
