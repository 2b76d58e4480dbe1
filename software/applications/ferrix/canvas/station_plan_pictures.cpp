/*
 * Loads the station models' plan pictures into renderers and hands them out by model kind; the
 * path list, m_pictures and the kinds from Vgw5 to Vgwa must keep the same order, since a kind's
 * distance from Vgw5 is its slot.
 */
#include "canvas/station_plan_pictures.h"

#include <iterator>

#include <QtCore/QFile>
#include <QtSvg/QSvgRenderer>

#include "output/remote_device.h"

namespace {

bool hasPlanPicture(int modelKind)
{
    return modelKind >= RemoteDevice::Vgw5 && modelKind <= RemoteDevice::Vgwa;
}

} // namespace

void loadPlanPictures(std::span<const char* const> paths, std::span<std::unique_ptr<QSvgRenderer>> into)
{
    for (std::size_t i = 0; i < into.size() && i < paths.size(); ++i) {
        const QString path = QString::fromLatin1(paths[i]);
        into[i] = QFile::exists(path) ? std::make_unique<QSvgRenderer>(path) : nullptr;
    }
}

StationPlanPictures::StationPlanPictures() = default;
StationPlanPictures::~StationPlanPictures() = default;

void StationPlanPictures::load()
{
    // In the order of the model kinds, from RemoteDevice::Vgw5 on.
    static const char* const paths[] = {
        "ovnr:/images/vgw5.svg",
        "ovnr:/images/vgw8.svg",
        "ovnr:/images/vgwa.svg",
    };
    static_assert(std::size(paths) == std::tuple_size_v<decltype(m_pictures)>);
    static_assert(size_t(RemoteDevice::Vgwa - RemoteDevice::Vgw5 + 1) == std::size(paths));
    loadPlanPictures(paths, m_pictures);
}

QSvgRenderer* StationPlanPictures::picture(int modelKind) const
{
    // Kind 112 gives 112 - 111 = 1, the slot of vgw8.svg. The range check has to come first,
    // because a kind below Vgw5 would wrap round to a huge index.
    return hasPlanPicture(modelKind) ? m_pictures[size_t(modelKind - RemoteDevice::Vgw5)].get() : nullptr;
}
