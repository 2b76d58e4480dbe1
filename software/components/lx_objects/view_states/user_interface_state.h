#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/fix_or_group_key.h"
#include "view_states/abstract_tab_bar_state.h"
#include "view_states/tab_bar_view_states.h"

// The single view state of projects saved before each view kept its own. It is only read;
// the project upgrade moves its content into the states of the views that took it over.
class UserInterfaceState : public Archive::PersistentClass<UserInterfaceState, 103, "UserInterfaceState", 35>
{
public:
    // Projects before stream version 67 kept it as object 1 of their misc array, where the
    // upgrade reads it.
    static constexpr Archive::ArrayId LEGACY_ARRAY_ID = 0;
    static constexpr Archive::ObjectId LEGACY_OBJECT_ID = 1;
    static constexpr uint16_t LAST_LEGACY_VERSION = 66;
    static constexpr Archive::OlderPlace OLDER_PLACES[] = {
        {LEGACY_ARRAY_ID, LEGACY_OBJECT_ID, LAST_LEGACY_VERSION}};

    // The tabs of one view.
    struct Tabs
    {
        std::vector<uint32_t> openIds;
        uint32_t currentId = Archive::INVALID_OBJECT;

        bool operator==(const Tabs&) const = default;
    };

    // The views' values in the order they were stored; the tabs after the pixel matrices'
    // from version 62, the reports from version 2, the export choices from version 18.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::vector<uint32_t> colours;
    std::vector<uint32_t> colourPalette;
    // Browser items, by key, and whether each was expanded. Keys of streams before
    // version 37 are converted by the key's own reader. Not carried over.
    std::list<std::pair<FixOrGroupKey, bool>> browserItems;
    Tabs layoutTabs;
    PlanTransforms layoutTransforms;
    Tabs daliTabs;
    Tabs pixelMatrixTabs;
    PlanTransforms pixelMatrixTransforms;
    // Tabs of a view that no longer has them (from version 62); not carried over.
    Tabs laterTabs;
    Tabs timelineTabs;
    std::map<uint32_t, TimelineTransformData> timelineTransforms;
    Tabs interfaceTabs;
    // The list stored after the interface tabs; not carried over.
    std::vector<int32_t> interfaceValues;
    Tabs triggerTabs;
    std::vector<std::map<uint32_t, std::pair<uint32_t, uint32_t>>> reports;
    std::map<uint32_t, std::set<QString>> exportChoices;
};
