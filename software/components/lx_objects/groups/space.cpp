/*
 * Streams a space, names its type and answers whether it lies inside another. The ancestor walk
 * starts from this object's own location and then follows the stored spaces, so a changed parent
 * counts at once for this object, but for its ancestors only once stored.
 */
#include "groups/space.h"

#include <set>

#include <QtCore/QCoreApplication>

#include "archive/typed_access.h"

#include "output/stream_context.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace SpaceStream {
// Before this version the root space's type byte meant nothing and reads as Dependent.
constexpr uint16_t ROOT_TYPE_KEPT_FROM = 552;
constexpr Archive::ObjectId ROOT_SPACE = 0;
} // namespace SpaceStream

QString spaceTypeName(int type)
{
    switch (type) {
    case int(SpaceType::Dependent):
        return QCoreApplication::translate("SpaceType name", "Dependent");
    case int(SpaceType::Independent):
        return QCoreApplication::translate("SpaceType name", "Independent");
    case int(SpaceType::IndependentExceptOff):
        return QCoreApplication::translate("SpaceType name", "Independent Except Off");
    default:
        return QString();
    }
}

void Space::read(InStream& in)
{
    readFramedUserObjectId(in, userId);
    in >> colour;
    Archive::readFramed(in, location);
    in >> outline;
    in >> spaceType;
    // The type byte is read in any case, to keep the stream in step, and then replaced for the
    // root.
    if (in.version() < SpaceStream::ROOT_TYPE_KEPT_FROM && objectIdBeingRead(in) == SpaceStream::ROOT_SPACE)
        spaceType = uint8_t(SpaceType::Dependent);
    in >> pixelMatrixId;
}

void Space::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userId);
    out << colour;
    Archive::writeFramed(out, location);
    out << outline;
    out << spaceType;
    out << pixelMatrixId;
}

bool Space::isInside(int32_t otherId) const
{
    std::set<Archive::ObjectId> passed;
    // Declared outside the loop because space points into the object it holds.
    Archive::ConstObjectPtr<Space> ancestor;
    const Space* space = this;
    while (true) {
        // For room 3 in floor 2 in building 1, isInside(1) compares 2, then 1, and gives true. A
        // repeated parent or a missing space ends the walk with false.
        const Archive::ObjectId parent = space->location.spaceId;
        if (static_cast<int32_t>(parent) == otherId)
            return true;
        if (parent == Archive::INVALID_OBJECT || !passed.insert(parent).second)
            return false;
        ancestor = Archive::get<Space>(parent);
        if (!ancestor)
            return false;
        space = ancestor.get();
    }
}
