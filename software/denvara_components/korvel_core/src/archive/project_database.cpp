/*
 * Builds the fixed tables that describe the project database: its file settings, its arrays, the
 * arrays of the override database and the sizes of the selection sets. The constant row tables are
 * the source; a shared template turns rows into a descriptor list closed by an entry with id -1,
 * and the project list is then extended with one cue list array per further controller. Selection
 * sizes are looked up in the same project rows, so a capacity is stated once for both uses. Each
 * accessor builds its result on the first call and afterwards returns a reference to that same
 * constant object.
 */
#include "archive/project_database.h"
#include "io/project_folder_names.h"

#include <iterator>

#include "stream/version_exception.h"

namespace Archive {

namespace detail_project_database {

// One table row, kept to plain constants so that the tables can be constexpr; the QString names
// are made only when a list is built. An array's id is not its position: id 34 stands third in the
// project table.
struct ArrayRow
{
    ArrayId arrayId;
    // Chooses BinaryTransient instead of Binary as the descriptor's kind.
    bool transient;
    const char* name;
    // For a selectable array this is also the bit count of its selection set, so changing it
    // resizes both.
    int32_t capacity;
};

// In declaration order.
constexpr ArrayRow ProjectArrays[] = {
    {0, false, "misc", 26},
    {1, false, "function", 64},
    {34, false, "fixture_model", 64},
    {2, false, "fixture", 2000},
    {3, false, "fixture_element", 2000},
    {4, false, "fixture_instance", 4000},
    {5, false, "group", 1867},
    {6, false, "static_scene", 500},
    {7, false, "media_clip", 256},
    {8, false, "pixel_matrix", 1830},
    {9, false, "frame_array", 1000},
    {10, false, "custom_preset", 256},
    {11, false, "dynamic_text_font", 128},
    {12, false, "dali_interface", 17},
    {13, false, "dali_scene", 16},
    {14, false, "timeline", 500},
    {15, true, "cuelist", 500},
    {16, false, "trigger", 1024},
    {17, false, "condition", 4096},
    {18, false, "action", 4096},
    {19, false, "controller", 40},
    {20, false, "remote_device", 40},
    {21, false, "kinet_power_supply", 80},
    {23, false, "layout", 30},
    {28, false, "object_folder", 256},
    {29, false, "trigger_script", 256},
    {30, false, "universe", 80},
    {31, false, "dimmercurve", 32},
    {32, false, "crossfadepath", 16},
    {33, false, "fxtable", 32},
    {36, false, "composition", 100},
    {43, false, "adjustment", 100},
    {38, false, "pixture_container", 30},
    {40, false, "io_module", 256},
    {41, false, "io_module_instance", 32768},
    {42, false, "project_replication", 100},
    {44, false, "pixture_group", 2000},
    {45, false, "space", 30},
    {48, false, "scene", 500},
    {49, false, "fixture_sampler", 1830},
    {50, false, "station", 100},
    {51, false, "background_element", 300},
    {58, false, "third_party_devices", 1024},
    {22, false, "interface_configuration", 40},
    {24, false, "interface_page", 10240},
    {25, false, "interface_page_switcher", 10240},
    {26, false, "interface_control", 163840},
    {27, false, "interface_theme", 40},
    {39, false, "interface_font", 160},
    {35, false, "user_interface_state", 16},
    {37, true, "usage_tracker", 41},
    {46, false, "project_condition", 40},
    {47, false, "project_value", 800},
    {52, false, "schedule", 1000},
    {53, false, "integration_bindings", 1000},
    {54, false, "playback_groups", 100},
    {55, false, "dmx_recordings", 1000},
    {57, false, "edmx_pass_through_buses", 8000},
    {100, true, "cuelist0", 500},
};

// Both rows reuse ids and names of the project table, but "misc" has room for 1 object here
// against 26 there.
constexpr ArrayRow OverrideArrays[] = {
    {52, false, "schedule", 1000},
    {0, false, "misc", 1},
};

// Controllers, fixtures, fixture elements, fixture instances, groups, media clips,
// remote devices, scenes, spaces, stations, universes.
constexpr ArrayId SelectableArrays[] = {19, 2, 3, 4, 5, 7, 20, 48, 45, 50, 30};

// N is deduced from the table, so a row can be added without keeping a count in step.
template <std::size_t N>
ArrayDescriptorList makeList(const ArrayRow (&rows)[N])
{
    ArrayDescriptorList list;
    // One more than the rows, for the closing entry.
    list.reserve(N + 1);
    for (const ArrayRow& row : rows) {
        list.push_back({row.arrayId,
                        row.transient ? ArrayDescriptor::BinaryTransient : ArrayDescriptor::Binary,
                        QString::fromLatin1(row.name), row.capacity});
    }
    // The closing entry must stay last: its id of -1 marks the end, and projectArrayDescriptors()
    // takes it from the back of the list.
    list.push_back({-1, 0, QString(), 0});
    return list;
}

// Must equal the capacity of the "controller" row. If only that row were raised, controllers with
// ids from 40 up would get no cue list array.
constexpr int32_t ControllerCapacity = 40;
// With 40 controllers the cue lists take ids 100 to 139, so no other array may use an id in that
// range.
constexpr ArrayId ControllerCuelistArrayBase = 100;
// The same capacity as the "cuelist0" row, so that controller 0 has as much room as the others.
constexpr int32_t ControllerCuelistCapacity = 500;

} // namespace detail_project_database

const DatabaseDescriptor& projectDatabaseDescriptor()
{
    // A function-local static is initialised once even when several threads make the first call.
    static const DatabaseDescriptor descriptor = [] {
        DatabaseDescriptor d;
        d.name = QStringLiteral("Pellix");
        d.singleFile = false;
        d.binary = true;
        d.binaryExtension = QStringLiteral("dolk");
        d.textExtension = QStringLiteral("dolkt");
        d.headerFileName = QString::fromLatin1(ProjectFolderNames::databaseMarkerFileName);
        d.streamVersion = currentStreamVersion;
        // Both delays are at the largest int, which is what keeps automatic saving from coming
        // due.
        d.idleInterval = INT_MAX;
        d.maximumDelay = INT_MAX;
        return d;
    }();
    return descriptor;
}

const ArrayDescriptorList& projectArrayDescriptors()
{
    static const ArrayDescriptorList list = [] {
        ArrayDescriptorList arrays = detail_project_database::makeList(detail_project_database::ProjectArrays);
        // The frame builder addresses each controller's cue lists as array 100 plus the
        // controller's id, so every controller the "controller" array can hold gets its
        // own transient array, not only controller 0.
        const ArrayDescriptor terminator = arrays.back();
        // The closing entry is copied before it is popped, since a reference to it would dangle
        // here; it goes back on after the added arrays.
        arrays.pop_back();
        // Starts at 1 because the table already holds "cuelist0" as array 100; controller 2, for
        // example, adds array 102, "cuelist2".
        for (int32_t controller = 1; controller < detail_project_database::ControllerCapacity; ++controller) {
            arrays.push_back({detail_project_database::ControllerCuelistArrayBase + controller,
                              ArrayDescriptor::BinaryTransient, QStringLiteral("cuelist%1").arg(controller),
                              detail_project_database::ControllerCuelistCapacity});
        }
        arrays.push_back(terminator);
        return arrays;
    }();
    return list;
}

const std::vector<std::pair<ArrayId, std::size_t>>& selectionArraySizes()
{
    static const std::vector<std::pair<ArrayId, std::size_t>> sizes = [] {
        std::vector<std::pair<ArrayId, std::size_t>> list;
        // The outer loop runs over the selectable ids, so the result follows their order and not
        // the table's: it begins with {19, 40} and {2, 2000}.
        for (const ArrayId arrayId : detail_project_database::SelectableArrays) {
            for (const detail_project_database::ArrayRow& row : detail_project_database::ProjectArrays) {
                // An id without a row in the project table would add no entry, leaving the result
                // shorter than the list of ids.
                if (row.arrayId == arrayId)
                    list.emplace_back(arrayId, std::size_t(row.capacity));
            }
        }
        return list;
    }();
    return sizes;
}

const ArrayDescriptorList& overrideDatabaseArrayDescriptors()
{
    // Used as built, without the added controller arrays of the project list.
    static const ArrayDescriptorList list = detail_project_database::makeList(detail_project_database::OverrideArrays);
    return list;
}

} // namespace Archive
