/*
 * Tests the operations that create, copy, theme, delete and restore stations, called directly in
 * an open edit context and, at the end, as an undo step. touchModel() and description() supply the
 * input, and results are read back from the current archive state and from the usage tracker,
 * which knows the numbers in use and the remote device of a station. A deletion hands back a
 * RemovedStation that the restore takes as its input, so the caller has to keep it. commit()
 * separates the steps of the deletion test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "device_index_facts.h"
#include "io/resource_manager.h"
#include "output/remote_device.h"
#include "patch_test_support.h"
#include "ru_dev/operations/station_operations.h"
#include "step_command.h"
#include "stations/station.h"
#include "stations/touch_station.h"

namespace station_operations_test {

using namespace PellixOperations;

// Selects the number pool of the stations in the tracker calls below.
constexpr int32_t STATION_KIND = 50;

// The class of the model decides what createStation makes: TouchScreen gives a TouchStation and
// NoClass a plain station. The hardware type comes back in the key of the remote device.
StationModel touchModel()
{
    StationModel model;
    model.name = QStringLiteral("Rezar 5");
    model.key = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));
    model.modelClass = StationModel::TouchScreen;
    model.screenSize = QSize(800, 480);
    model.hardwareType = RemoteDevice::Vgw5;
    return model;
}

StationDescription description(int32_t number, const StationModel& model = touchModel())
{
    StationDescription result;
    result.model = model;
    result.number = number;
    // The line break is input for the creation test, which expects it to be stored as a space.
    result.name = QStringLiteral("Lobby\npanel");
    result.location = SpaceLocation(0, QPointF(120, 40));
    // One page set with a single empty page is enough to tell whether a station took its pages
    // from the description.
    PageSet pageSet;
    pageSet.fixturePages[Touch::FixturePageKey{Touch::PageKey::SPACE, 0}] = {};
    result.pageSets = {pageSet};
    return result;
}

// The theme library's face that the operation uses.
struct FakeThemeLibrary
{
    struct Skin
    {
        uint8_t id = 0;
    };
    struct Entry
    {
        int revision = 0;
        std::vector<Skin> skins;
    };
    // The map is sorted by uuid, so the first theme is the one with the smallest uuid, whatever
    // the order of insertion.
    std::map<QUuid, Entry> themes;

    // An empty library gives a null uuid, and begin() is not dereferenced then.
    QUuid firstThemeUuid() const { return themes.empty() ? QUuid() : themes.begin()->first; }
    const Entry* findByUuid(const QUuid& uuid) const
    {
        // The returned pointer leads into the map, so it sees later changes to the entry and ends
        // with the entry. An unknown uuid gives nullptr.
        const auto it = themes.find(uuid);
        return it == themes.end() ? nullptr : &it->second;
    }
};

class StationOperationsTest : public patch_test::OpenContextTest
{
protected:
    // Reads the current state, so changes of the open context show before they are committed. The
    // result tests as false once the station is deleted.
    static Archive::ConstObjectPtr<Station> station(int32_t id)
    {
        return Archive::getCurrent<Station>(Archive::ObjectId(id));
    }
};

TEST_F(StationOperationsTest, ANewStationTakesItsDescriptionAndNumber)
{
    const uint32_t touch = createStation(description(3));
    const auto stored = Archive::getCurrent<TouchStation>(Archive::ObjectId(touch));
    ASSERT_TRUE(stored) << "a touch model makes a touch station";
    EXPECT_EQ(stored->userObjectId.number(), 3);
    EXPECT_EQ(stored->userObjectId.name(), QStringLiteral("Lobby panel"));
    EXPECT_EQ(stored->location, SpaceLocation(0, QPointF(120, 40)));
    EXPECT_EQ(stored->pageSets.size(), 1u);
    EXPECT_EQ(stored->model, touchModel());
    EXPECT_FALSE(UsageTracker::isNumberFree(STATION_KIND, 3, -1));
    // Numbers 1 and 2 are still free, yet the next number is 4: the hint follows the number just
    // taken and does not go back to fill gaps.
    EXPECT_EQ(UsageTracker::peekNextNumber(STATION_KIND, -1), 4u) << "the pool's hint moves to the number";

    StationModel plain = touchModel();
    plain.modelClass = StationModel::NoClass;
    const uint32_t other = createStation(description(5, plain));
    // The typed read comes back empty for a station of another class. Together with the next check
    // it shows that the station exists and is a plain one.
    EXPECT_FALSE(Archive::getCurrent<TouchStation>(Archive::ObjectId(other)));
    EXPECT_TRUE(station(int32_t(other)));
}

TEST_F(StationOperationsTest, ACopyClonesTheSourceWithTheDescriptionsNumberAndPlace)
{
    const uint32_t source = createStation(description(1));
    // The target description in this test sets no skin, so a 4 in the copy must come from the
    // source.
    Archive::edit<TouchStation>(Archive::ObjectId(source))->defaultSkin = 4;
    StationDescription target = description(2);
    target.location = SpaceLocation(0, QPointF(5, 6));
    // The source has one page set and the target has none, so an empty list in the copy shows that
    // the description wins over the source here.
    target.pageSets.clear();
    const int32_t copy = copyStation(source, target);
    const auto stored = Archive::getCurrent<TouchStation>(Archive::ObjectId(copy));
    ASSERT_TRUE(stored);
    EXPECT_NE(uint32_t(copy), source);
    EXPECT_EQ(stored->defaultSkin, 4) << "the source's settings come along";
    EXPECT_EQ(stored->userObjectId.number(), 2);
    EXPECT_EQ(stored->location.position, QPointF(5, 6));
    EXPECT_TRUE(stored->pageSets.empty()) << "the description's pages";
    // No station has the id 77. A missing source is reported as -1, which is why the copy returns
    // a signed id.
    EXPECT_EQ(copyStation(77, target), -1);
}

TEST_F(StationOperationsTest, TheDefaultThemeIsTheLibrarysFirst)
{
    const uint32_t touch = createStation(description(1));
    FakeThemeLibrary library;
    applyDefaultTheme(touch, library);
    EXPECT_TRUE(Archive::getCurrent<TouchStation>(Archive::ObjectId(touch))->theme.first.isNull())
        << "an empty library changes nothing";
    const QUuid first = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    // The larger uuid goes in first, so the test would notice if the order of insertion decided.
    // The braces mean revision 9 and one skin with id 7.
    library.themes[QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000002}"))] = {9, {{7}}};
    library.themes[first] = {4, {{3}, {5}}};
    applyDefaultTheme(touch, library);
    // The station stores the uuid together with the revision of the library entry, here 4.
    EXPECT_EQ(Archive::getCurrent<TouchStation>(Archive::ObjectId(touch))->theme,
              (std::pair<QUuid, uint32_t>{first, 4u}));
    EXPECT_EQ(Archive::getCurrent<TouchStation>(Archive::ObjectId(touch))->defaultSkin, 3) << "the theme's first skin";

    // A station that has a skin keeps it; a theme without skins leaves it.
    library.themes[first].skins = {{6}};
    // The first skin of the theme is now 6, but the station has had skin 3 since the call above.
    applyDefaultTheme(touch, library);
    EXPECT_EQ(Archive::getCurrent<TouchStation>(Archive::ObjectId(touch))->defaultSkin, 3);
    const uint32_t bare = createStation(description(2));
    // The theme stays in the library without skins, so there is none to pick and the new station
    // keeps NO_SKIN.
    library.themes[first].skins.clear();
    applyDefaultTheme(bare, library);
    EXPECT_EQ(Archive::getCurrent<TouchStation>(Archive::ObjectId(bare))->defaultSkin, TouchStation::NO_SKIN);
}

TEST_F(StationOperationsTest, DeletingATouchStationTakesItsDeviceAlongAndUndoBringsBothBack)
{
    const StationDescription made = description(7);
    const uint32_t touch = createStation(made);
    // Both calls get the same description, so the device key carries the station's number 7. The
    // station id becomes the primary value of the device and links the two.
    const int32_t deviceId = createStationRemoteDevice(made, touch);
    const auto device = Archive::getCurrent<RemoteDevice>(Archive::ObjectId(deviceId));
    EXPECT_EQ(device->key(), RDKey(RemoteDevice::Vgw5, 7));
    EXPECT_EQ(device->primaryValue(), touch);
    EXPECT_EQ(device->controllerId(), 0);
    // Ends the creation as a step of its own, so the deletion below starts from committed objects.
    commit();

    bitvector stations(STATION_SLOTS);
    stations.set(touch);
    std::vector<RemovedStation> removed = deleteStations(stations);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_FALSE(station(int32_t(touch)));
    // The call named the station alone; the deletion has to find the linked device by itself.
    EXPECT_FALSE(Archive::getCurrent<RemoteDevice>(Archive::ObjectId(deviceId)));
    // The number goes back to the pool with the deletion. The restore must take it again, or
    // another station could be given number 7.
    EXPECT_TRUE(UsageTracker::isNumberFree(STATION_KIND, 7, -1));
    commit();

    restoreStation(removed[0]);
    EXPECT_TRUE(station(int32_t(touch)));
    EXPECT_TRUE(Archive::getCurrent<RemoteDevice>(Archive::ObjectId(deviceId)));
    EXPECT_FALSE(UsageTracker::isNumberFree(STATION_KIND, 7, -1));
    commit();
    // Restoring the two objects is not enough, because the way from station to device goes through
    // the tracker's index.
    EXPECT_EQ(UsageTracker::remoteDeviceOfStation(int32_t(touch)), deviceId);
}

TEST_F(StationOperationsTest, APageImageCountsOneUseOfItsResource)
{
    QTemporaryDir files;
    const QString first = files.filePath(QStringLiteral("welcome.png"));
    const QString second = files.filePath(QStringLiteral("night.png"));
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(first));
    // Size and colour differ from the first image, so the two files differ in content as well as
    // in name.
    QImage other(9, 9, QImage::Format_RGB32);
    other.fill(Qt::red);
    ASSERT_TRUE(other.save(second));
    ResourceManager resources;
    // A resource that is no longer found counts as 0 uses, so the checks hold whether an unused
    // entry is kept or dropped.
    const auto uses = [&](const QUuid& uuid) {
        const ResourceEntry* entry = resources.find(uuid);
        return entry ? entry->useCounts[5] : 0u;
    };
    // A local object outside the archive is enough, since the operation works on the station it is
    // given. It hides the station() helper here.
    TouchStation station;

    setStationPageImage(0, station, &resources, first);
    const QUuid firstUuid = station.welcomeImageResource(0);
    ASSERT_FALSE(firstUuid.isNull());
    EXPECT_EQ(station.welcomeImageName(0), first);
    EXPECT_EQ(uses(firstUuid), 1u);

    // Counting the same path again would leave 2 uses, and a single replacement could not bring
    // them back to 0.
    setStationPageImage(0, station, &resources, first);
    EXPECT_EQ(uses(firstUuid), 1u) << "the same path changes nothing";

    setStationPageImage(0, station, &resources, second);
    // A replacement has two halves: the old resource goes from 1 use to 0 and the new one gets its
    // first.
    EXPECT_EQ(uses(firstUuid), 0u);
    EXPECT_EQ(uses(station.welcomeImageResource(0)), 1u);

    // Remembered before the clearing, because the station then holds a null uuid and no longer
    // leads to the resource.
    const QUuid secondUuid = station.welcomeImageResource(0);
    setStationPageImage(0, station, &resources, QString());
    EXPECT_TRUE(station.welcomeImageResource(0).isNull());
    EXPECT_TRUE(station.welcomeImageName(0).isEmpty());
    EXPECT_EQ(uses(secondUuid), 0u) << "clearing drops one use";
    EXPECT_TRUE(station.welcomeImageName(1).isEmpty()) << "the other zone stays";
}

// --- Through commands: the usage index after apply, undo and redo --------------------

class StationCommandIndexTest : public device_test::DeviceCommandTest
{
protected:
    // Writes a short token for each station and device. Station 4 with number 2 and device 9
    // linked to it give "s4:2 d9:4 ".
    static std::string state()
    {
        std::string text;
        for (auto it = Archive::iterateCurrent<Station>(); it.advance();)
            text.append(1, 's').append(std::to_string(it->objectId())).append(1, ':')
                .append(std::to_string(it->userObjectId.number())).append(1, ' ');
        for (auto it = Archive::iterateCurrent<RemoteDevice>(); it.advance();)
            text.append(1, 'd').append(std::to_string(it->objectId())).append(1, ':')
                .append(std::to_string(it->primaryValue())).append(1, ' ');
        return text;
    }
};

TEST_F(StationCommandIndexTest, CreatingAndDeletingAStationKeepTheIndex)
{
    // Both lambdas share these two variables by reference: the first run sets created, a revert
    // fills removed, and a later run restores from removed. The step must therefore not run after
    // this test has returned.
    int32_t created = -1;
    RemovedStation removed;
    pushAndCheckIndex(new command_test::StepCommand(
                          [&] {
                              // -1 marks the first run. A redo restores the removed station
                              // instead of creating another one, so created goes on naming the
                              // right object.
                              if (created == -1) {
                                  const StationDescription made = description(2);
                                  created = int32_t(createStation(made));
                                  createStationRemoteDevice(made, uint32_t(created));
                              } else {
                                  restoreStation(removed);
                              }
                          },
                          [&] { removed = removeStation(uint32_t(created)); }),
                      &state);
}

} // namespace station_operations_test
