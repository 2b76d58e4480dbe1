#include "canvas/station_plan_pictures.h"

#include <QtSvg/QSvgRenderer>

#include "output/remote_device.h"

namespace {

bool hasPlanPicture(int modelKind)
{
    return modelKind >= RemoteDevice::Vgw5 && modelKind <= RemoteDevice::Vgwa;
}

} // namespace

StationPlanPictures::StationPlanPictures() = default;
StationPlanPictures::~StationPlanPictures() = default;

QSvgRenderer* StationPlanPictures::picture(int modelKind) const
{
    return hasPlanPicture(modelKind) ? m_pictures[size_t(modelKind - RemoteDevice::Vgw5)].get() : nullptr;
}

void StationPlanPictures::setPicture(int modelKind, std::unique_ptr<QSvgRenderer> picture)
{
    if (hasPlanPicture(modelKind))
        m_pictures[size_t(modelKind - RemoteDevice::Vgw5)] = std::move(picture);
}
