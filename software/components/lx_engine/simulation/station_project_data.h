#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "editor/selection_sets.h"
#include "simulation/touch_project_data.h"
#include "stream/bitvector.h"

class TouchStation;


// The engine input for one simulated touch station, read from the stored project. Always
// a new object; filled only when the station exists.
std::unique_ptr<Touch::ProjectData> buildStationProjectData(uint32_t stationId);

// The enabled tag sets of the stored project with their tags, as every station's project
// data carries them.
std::vector<Touch::ProjectData::TagSetEntry> buildTouchTagData();

// The spaces (ids below SelectionSets::SPACE_BITS) that the station covers.
bitvector spacesOfStation(const TouchStation& station);

// Whether the station covers the space: it has no space, or it is in the space or in one of
// the space's ancestors.
bool stationCoversSpace(int32_t stationSpace, int32_t spaceId);
