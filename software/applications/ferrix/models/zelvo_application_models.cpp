#include "models/zelvo_application_models.h"

#include "appengine/zelvo_app_engine.h"
#include "archive/array_change.h"
#include "archive/change_signal.h"
#include "canvas/space_meta_data.h"
#include "canvas/space_meta_data_source.h"
#include "models/zelvo_item_colour_model.h"
#include "models/zelvo_item_models.h"
#include "models/zelvo_kinet_power_supply_model.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/kinet_power_supply.h"
#include "output/media_clip.h"
#include "output/universe.h"
#include "stations/station.h"

ZelvoApplicationModels::ZelvoApplicationModels(ZelvoAppEngine& engine)
    : m_noSpaceMetaData(std::make_unique<NoSpaceMetaData>())
{
    // The engine's space metadata answers once it exists; it is made before the models.
    if (SpaceMetaData* spaces = engine.spaceMetaData())
        m_spaceMetaData = spaces;
    else
        m_spaceMetaData = m_noSpaceMetaData.get();
    ObjectListServices services;
    services.undoManager = engine.undoManager();
    services.itemUnderMouse = engine.itemUnderMouse();
    services.spaceMetaData = m_spaceMetaData;
    services.mediaMetaData = engine.mediaMetaDataProvider();
    m_fixtures = std::make_unique<ZelvoItemModels::Fixtures>(services);
    m_mediaClips = std::make_unique<ZelvoItemModels::MediaClips>(services);
    m_stations = std::make_unique<ZelvoItemModels::Stations>(services);
    m_itemColours = std::make_unique<ZelvoItemColourModel>();
    m_kinetPowerSupplies = std::make_unique<ZelvoKinetPowerSupplyModel>(engine);
}

ZelvoApplicationModels::~ZelvoApplicationModels() = default;

SpaceMetaDataSource* ZelvoApplicationModels::spaceMetaData() const
{
    return m_spaceMetaData;
}

void ZelvoApplicationModels::setSpaceMetaData(SpaceMetaDataSource* source)
{
    m_spaceMetaData = source ? source : m_noSpaceMetaData.get();
    for (ZelvoObjectListModel* list : {static_cast<ZelvoObjectListModel*>(m_fixtures.get()),
                                       static_cast<ZelvoObjectListModel*>(m_mediaClips.get()),
                                       static_cast<ZelvoObjectListModel*>(m_stations.get())})
        list->setSpaceMetaData(m_spaceMetaData);
}

void ZelvoApplicationModels::populate()
{
    m_fixtures->populate();
    m_mediaClips->populate();
    m_stations->populate();
    m_kinetPowerSupplies->reset();
}

void ZelvoApplicationModels::rebuild()
{
    m_fixtures->rebuild();
    m_mediaClips->rebuild();
    m_stations->rebuild();
    m_kinetPowerSupplies->rebuild();
}

void ZelvoApplicationModels::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    switch (signal.arrayId) {
    case Fixture::ARRAY_ID:
        m_fixtures->onFixtureArrayChanged(Archive::ArrayChange<Fixture>(signal));
        break;
    case FixtureInstance::ARRAY_ID:
        // A fixture's space follows from its instances.
        m_fixtures->emitDataChangedForRole(ZelvoObjectListModel::SpaceColourRole);
        break;
    case MediaClip::ARRAY_ID:
        m_mediaClips->onMediaClipArrayChanged(Archive::ArrayChange<MediaClip>(signal));
        break;
    case Station::ARRAY_ID:
        m_stations->onStationArrayChanged(Archive::ArrayChange<Station>(signal));
        break;
    case KinetPowerSupply::ARRAY_ID:
        m_kinetPowerSupplies->onKinetPowerSupplyArrayChanged(signal);
        break;
    case Universe::ARRAY_ID:
        m_kinetPowerSupplies->onUniverseArrayChanged(signal);
        break;
    default:
        break;
    }
}

void ZelvoApplicationModels::updateIcons()
{
    ZelvoItemColourModel::fill(*m_itemColours);
}
