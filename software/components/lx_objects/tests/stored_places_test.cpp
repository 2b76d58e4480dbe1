// Where a stored file may hold an object of each class at top level, as the array reader
// checks it: a class's own array, the places older files kept it in (by stream version),
// and nowhere for a class that is only ever read inside another object.
#include <gtest/gtest.h>

#include <cstdint>

#include "archive/archive_ids.h"
#include "integrations/kvessa_scene.h"
#include "interface/interface_font.h"
#include "interface/interface_theme.h"
#include "output/fixture_overrides.h"
#include "stream/type_registry.h"
#include "stream/version_exception.h"
#include "tags/taggable_object.h"
#include "util/scheduling_event.h"
#include "view_states/tab_bar_view_states.h"
#include "view_states/user_interface_state.h"

namespace stored_places_test {
namespace {

struct PlaceRow
{
    const char* what;
    int32_t typeNumber;
    int32_t arrayId;
    uint32_t objectId;
    uint16_t version;
    bool stored;
};

constexpr uint32_t kAny = 3;

TEST(StoredPlaces, EachClassIsTakenWhereTheFileFormatHasHeldIt)
{
    const PlaceRow rows[] = {
        // The single view state of projects before 67: object 1 of misc, read by the upgrade.
        {"the old view state at misc 1 of version 66", UserInterfaceState::TYPE_NUMBER, 0, 1, 66, true},
        {"the old view state at misc 1 of version 61", UserInterfaceState::TYPE_NUMBER, 0, 1, 61, true},
        {"the old view state at misc 1 of version 1", UserInterfaceState::TYPE_NUMBER, 0, 1, 1, true},
        {"the old view state at misc 1 of version 67", UserInterfaceState::TYPE_NUMBER, 0, 1, 67, false},
        {"the old view state at misc 1 of this version", UserInterfaceState::TYPE_NUMBER, 0, 1, currentStreamVersion,
         false},
        {"the old view state at misc 2 of version 66", UserInterfaceState::TYPE_NUMBER, 0, 2, 66, false},
        {"the old view state at misc 0 of version 66", UserInterfaceState::TYPE_NUMBER, 0, 0, 66, false},
        // The resource keys of projects before 62, object 12 of misc, converted and removed.
        {"the resource keys at misc 12 of version 61", ResourceKeys::TYPE_NUMBER, 0, 12, 61, true},
        {"the resource keys in the view states", ResourceKeys::TYPE_NUMBER, 35, 12, 61, false},
        // The IO module state of projects before 141, object 10 of the view states, removed.
        {"the IO module state at view state 10 of version 140", IoMManagerState::TYPE_NUMBER, 35, 10, 140, true},
        {"the IO module state in misc", IoMManagerState::TYPE_NUMBER, 0, 10, 140, false},
        // Scheduled events: the schedule array, of a project and of an override database.
        {"a scheduled event in the schedule", Scheduling::Event::TYPE_NUMBER, 52, kAny, currentStreamVersion, true},
        {"a project's scheduled event in the schedule", Zelvo::SchedulingEvent::TYPE_NUMBER, 52, kAny,
         currentStreamVersion, true},
        {"a scheduled event in misc", Scheduling::Event::TYPE_NUMBER, 0, 0, currentStreamVersion, false},
        // Themes: the project's interface theme array.
        {"a theme reference among the themes", Theme::TYPE_NUMBER, 27, kAny, currentStreamVersion, true},
        {"an interface theme among the themes", InterfaceTheme::TYPE_NUMBER, 27, kAny, 300, true},
        {"a theme reference in misc", Theme::TYPE_NUMBER, 0, kAny, currentStreamVersion, false},
        // A kVessa scene is kept with the scenes.
        {"a kVessa scene among the scenes", KVessaScene::TYPE_NUMBER, 48, kAny, currentStreamVersion, true},
        {"a kVessa scene among the tag sets", KVessaScene::TYPE_NUMBER, 46, kAny, currentStreamVersion, false},
        // Only ever read as the base of a stored object.
        {"a bare taggable object among the scenes", TaggableObject::TYPE_NUMBER, 48, kAny, currentStreamVersion,
         false},
        {"a bare taggable object in misc", TaggableObject::TYPE_NUMBER, 0, kAny, currentStreamVersion, false},
        // The controller's overrides, object 0 of misc.
        {"the overrides at misc 0", FixtureOverrides::TYPE_NUMBER, 0, 0, currentStreamVersion, true},
    };
    for (const PlaceRow& row : rows) {
        EXPECT_EQ(Archive::TypeRegistry::isStoredAt(row.typeNumber, row.arrayId, row.objectId, row.version), row.stored)
            << row.what;
    }
}

} // namespace
} // namespace stored_places_test
