/*
 * Tests the calculator that adds up the channels a controller uses. It asks two callbacks for the
 * controller's universes and for the records in each, optionally through filters, and then adds
 * the pixels or matrix elements of the controller's own container or matrix that those records did
 * not cover. Further methods add planned records or fixtures to the total. The test class stores
 * the objects in a scratch database but serves universes and records from two maps, so a test can
 * set up a patch without patching real universes.
 */
#include <gtest/gtest.h>

#include <map>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"
#include "output/pixture_container.h"
#include "output/universe.h"
#include "patch/patch_index.h"
#include "patch/patch_usage_calculator.h"
#include "scratch_project_database.h"

namespace patch_usage_calculator_test {

// An element patch point of `channels` real channels (one more with its virtual channel).
PatchUsageRecord element(int32_t universe, int32_t elementId, int16_t channels)
{
    // The two channel counts differ by one on purpose: a total built from the wrong one would be
    // too high by one for each element.
    return {0, elementId, -1, universe, int16_t(channels + 1), channels};
}

// A pixel record has element id -1 and is known by its index within container 9, the id under
// which the container test stores its container.
PatchUsageRecord pixel(int32_t universe, int32_t index, int16_t channels)
{
    return {index, -1, 9, universe, channels, channels};
}

// Makes one element for each patch point, given as its number and channel count. The caller must
// take over the returned model, either in a smart pointer or by adding it to the archive.
FixtureModel* modelWithGroups(const std::vector<PatchPointData>& points)
{
    auto* model = new FixtureModel();
    for (const PatchPointData& point : points) {
        FixtureModelElement modelElement;
        modelElement.patchPoints.push_back(point);
        model->elements.push_back(modelElement);
    }
    return model;
}

class PatchUsageCalculatorTest : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    void SetUp() override
    {
        addUniverse(1, UniverseAddress::Dmx);
        addUniverse(2, UniverseAddress::ArtNet);
        addUniverse(3, UniverseAddress::Dvi);
        addUniverse(4, UniverseAddress::Dali);
        addUniverse(5, UniverseAddress::KVessaQuibbet);
        // The callbacks read the maps when they are called, so a test may change m_patch and build
        // another calculator. An id that is not in a map gives an empty result.
        m_sources.universesOf = [this](int32_t controller) { return m_universesOf[controller]; };
        m_sources.patchPointsOf = [this](int32_t universe) { return m_patch[universe]; };
    }

    // Stores the object under an id the test chooses and commits at once, so the next line can
    // already read it. Ids are separate for each type: universe 1 and fixture 1 can exist side by
    // side.
    template <class T>
    void add(Archive::ObjectId id, T* object)
    {
        Archive::EditContext context(m_scratch.id());
        addNewObject(id, object);
        context.commit();
    }

    void addUniverse(Archive::ObjectId id, uint16_t kind) { add<Universe>(id, new Universe(0, UniverseAddress(kind, id))); }

    void addController(Archive::ObjectId id, uint8_t kind)
    {
        auto* controller = new Controller();
        controller->setKind(kind);
        add<Controller>(id, controller);
    }

    PatchUsageSources m_sources;
    std::map<int32_t, std::set<int32_t>> m_universesOf;
    std::map<int32_t, std::vector<PatchUsageRecord>> m_patch;
};

TEST_F(PatchUsageCalculatorTest, CountsEachElementOnceAndOnlyChannelUniverses)
{
    addController(0, 1);
    m_universesOf[0] = {1, 2, 3, 4, 5};
    m_patch[1] = {element(1, 10, 4), element(1, 11, 3)};
    m_patch[2] = {element(2, 10, 4), pixel(2, 7, 3), pixel(2, 7, 3)};
    // The universes of the last three kinds carry 100 channels each, so counting even one of them
    // by mistake would show clearly in the total.
    m_patch[3] = {element(3, 20, 100)};
    m_patch[4] = {element(4, 21, 100)};
    m_patch[5] = {element(5, 22, 100)};

    const PatchUsageCalculator calculator(0, m_sources, nullptr);
    // 4 + 3 real channels; element 10 again adds nothing; both pixel records count.
    EXPECT_EQ(calculator.total(), 4 + 3 + 3 + 3);
    EXPECT_EQ(calculator.universes(), (std::set<int32_t>{1, 2}));
}

TEST_F(PatchUsageCalculatorTest, FiltersLeaveOutWhatAnEditReplaces)
{
    addController(0, 1);
    m_universesOf[0] = {1, 2};
    m_patch[1] = {element(1, 10, 4), element(1, 11, 3)};
    m_patch[2] = {element(2, 12, 5)};

    PatchUsageFilters filters;
    filters.universe = [](int32_t universe) { return universe != 2; };
    filters.record = [](const PatchUsageRecord& record) { return record.elementId != 11; };
    PatchUsageCalculator calculator(0, m_sources, &filters);
    // The universe filter drops element 12 and the record filter drops element 11, which leaves
    // the four channels of element 10.
    EXPECT_EQ(calculator.total(), 4);

    PatchUsageFilters none;
    none.universe = [](int32_t) { return false; };
    EXPECT_EQ(PatchUsageCalculator(0, m_sources, &none).total(), 0);

    // Added records count in the controller's universes only, without the filters.
    calculator.addPatchRecords({element(1, 11, 3), element(2, 13, 2), element(7, 14, 50), element(1, 10, 4)});
    // Element 11 adds 3 and element 13 adds 2, although the filters would have refused both.
    // Universe 7 is not the controller's, and element 10 was counted before.
    EXPECT_EQ(calculator.total(), 4 + 3 + 2);

    // A patch as the editing operations hold it counts the same way: by real channels,
    // each element once, on the controller's universes; secondary records not at all.
    PatchIndex patch;
    // Six channels, five of them real, so this record adds 5. The next one is the same element in
    // another universe and adds nothing.
    patch.insert({1, 15, -1, 1, 0, 100, 6, 5, 0});
    patch.insert({1, 15, -1, 2, 0, 200, 6, 5, 0});
    patch.insert({1, 16, -1, 7, 0, 0, 9, 9, 0});
    patch.insert({9, -1, 3, 1, 256, 300, 8, 8, 0});
    calculator.addRecords(patch);
    EXPECT_EQ(calculator.total(), 4 + 3 + 2 + 5);
}

TEST_F(PatchUsageCalculatorTest, AddingFixturesOfAType)
{
    addController(0, 1);
    // This model is never put in the archive, so the test owns it.
    const std::unique_ptr<FixtureModel> model(modelWithGroups({{0, 3}, {1, 4}}));
    PatchUsageCalculator calculator(0, m_sources, nullptr);
    calculator.addFixtureModel(*model, 0);
    EXPECT_EQ(calculator.total(), 0);
    calculator.addFixtureModel(*model, 2);
    // Each fixture takes 3 + 4 channels, so two take 14. The controller has no universes here:
    // planned fixtures count without being patched anywhere.
    EXPECT_EQ(calculator.total(), 14);
}

TEST_F(PatchUsageCalculatorTest, PixelContainerCountsPixelsNotYetCounted)
{
    add<FixtureModel>(6, modelWithGroups({{0, 3}, {0, 3}})); // two elements
    auto* container = new PixtureContainer();
    container->setCapacity(64);
    Pixture pixture;
    pixture.fixtureModelId = 6;
    // The model has to be committed before this, as allocate() is given the stored object.
    const auto model = Archive::get<FixtureModel>(6);
    ASSERT_EQ(container->allocate(0, pixture, model.get()), 0);
    ASSERT_EQ(container->allocate(1, pixture, model.get()), 1);
    ASSERT_EQ(container->allocate(2, pixture, model.get()), 2);
    add<PixtureContainer>(9, container);

    auto* controller = new Controller();
    controller->setKind(4);
    auto& block = std::get<Controller::Kind4Or5Block>(controller->kindBlock());
    block.pixtureContainerId = 9;
    block.kind4or5Flag = true;
    add<Controller>(0, controller);

    m_universesOf[0] = {1};
    m_patch[1] = {pixel(1, 1, 6)};
    // Pixel 1 was counted through the universe (6); pixels 0 and 2 add 3 x 2 each.
    EXPECT_EQ(PatchUsageCalculator(0, m_sources, nullptr).total(), 6 + 12);

    m_patch[1] = {pixel(1, 0, 6), pixel(1, 1, 6), pixel(1, 2, 6)};
    // Three pixels of 6 channels come from the universe, and the container adds none of them a
    // second time.
    EXPECT_EQ(PatchUsageCalculator(0, m_sources, nullptr).total(), 18) << "all pixels counted already";

    // An element id beyond the container-sized bits is never written there.
    m_patch[1] = {element(1, 1500, 4), element(1, 1500, 4)};
    // Element 1500 cannot be marked as counted, so both of its records add 4, unlike a repeated
    // element with a low id. The container then adds its three pixels with 18.
    EXPECT_EQ(PatchUsageCalculator(0, m_sources, nullptr).total(), 8 + 18);
}

TEST_F(PatchUsageCalculatorTest, MatrixControllerAddsThreeChannelsPerElementNotYetCounted)
{
    add<FixtureModel>(6, modelWithGroups({{0, 3}, {0, 3}, {0, 3}}));
    auto* fixture = new Fixture();
    fixture->fixtureType = 6;
    fixture->elementIds = {10, 11, 12};
    add<Fixture>(1, fixture);
    auto* matrix = new PixelMatrix();
    matrix->setSize(QSize(4, 4));
    // The arguments are the fixture, the element and its position in the matrix.
    matrix->addFixture(PixmatFixtureInfo(1, 10, QPoint(0, 0)), m_scratch.id());
    matrix->addFixture(PixmatFixtureInfo(1, 11, QPoint(1, 0)), m_scratch.id());
    matrix->addFixture(PixmatFixtureInfo(1, 12, QPoint(2, 0)), m_scratch.id());
    add<PixelMatrix>(3, matrix);
    auto* controller = new Controller();
    controller->setKind(2);
    std::get<Controller::Kind2Block>(controller->kindBlock()).dviPixelMatrix = 3;
    add<Controller>(0, controller);

    m_universesOf[0] = {1};
    m_patch[1] = {element(1, 10, 4)};
    // Element 10 counted through the universe; 11 and 12 add 3 each.
    EXPECT_EQ(PatchUsageCalculator(0, m_sources, nullptr).total(), 4 + 6);

    // A dangling matrix id counts as an empty matrix.
    {
        Archive::EditContext context(m_scratch.id());
        std::get<Controller::Kind2Block>(Archive::edit<Controller>(0, m_scratch.id())->kindBlock()).dviPixelMatrix = 7;
        context.commit();
    }
    // Only the universe record is left: the missing matrix adds nothing and does not stop the
    // count.
    EXPECT_EQ(PatchUsageCalculator(0, m_sources, nullptr).total(), 4);
}

TEST_F(PatchUsageCalculatorTest, MissingControllerOrSourcesCountNothing)
{
    // Controller 3 was never added to the database. The second case has neither a valid controller
    // id nor any callbacks set, and still has to give 0.
    EXPECT_EQ(PatchUsageCalculator(3, m_sources, nullptr).total(), 0);
    EXPECT_EQ(PatchUsageCalculator(-1, PatchUsageSources{}, nullptr).total(), 0);
}

} // namespace patch_usage_calculator_test
