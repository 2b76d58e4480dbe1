/*
 * Tests the plan's live feedback from single elements up to a scene on the real playback engine.
 * The element tests replace the engine's readings with a static table: setReading() fills it,
 * markChanged() says what has changed, and refresh() reads it again. The PlanFeedback tests add
 * the change hook, the timer, the frame event and a substitute clock, mostly driven by hand from
 * the test. The engine tests then let the playback thread call the hook while elements are
 * replaced, and the last test reads real engine values instead of the table.
 */
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "framebuilding/emitter_table.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "playback/engine_neighbours.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"
#include "playback/playback_api.h"
#include "playback/playback_engine.h"
#include "programming/lkel.h"
#include "scenes/static_scene.h"
#include "ru_dev/plan/feedback_element.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_feedback_resources.h"
#include "scratch_project_database.h"

namespace plan_feedback_test {

using namespace FixtureFunctionId;

// 100 % is therefore 0x640000, the full scale used where a test computes a reading itself.
constexpr int32_t PCT = 0x10000; // 1 % in 16.16

// The readings the elements get, by (element, parameter); a missing one reads as absent.
std::map<std::pair<int32_t, int32_t>, ParameterDescription>& readings()
{
    // The reader is a plain function pointer with no context, so its table has to be reachable
    // without an object. It outlives a single test, which is why the fixtures clear it before and
    // after.
    static std::map<std::pair<int32_t, int32_t>, ParameterDescription> table;
    return table;
}

void readFromTable(int32_t elementId, int32_t parameterId, ParameterDescription& output)
{
    // Starts from a blank description, so nothing the caller's object held before shows through an
    // absent reading.
    output = ParameterDescription();
    const auto it = readings().find({elementId, parameterId});
    if (it == readings().end())
        output.percentage = INT_MAX;
    else
        output = it->second;
}

// Replaces the whole reading: arguments left out go back to their defaults, and so does
// rangeInverted, which a test has to set afterwards.
void setReading(int32_t element, int32_t parameter, int32_t percent, const QString& label = {}, int32_t modes = 0,
                const QString& next = {}, int32_t speed = 0)
{
    ParameterDescription d;
    // INT_MAX stands for an absent reading and is passed on as it is; multiplying it by PCT would
    // overflow.
    d.percentage = percent == INT_MAX ? INT_MAX : percent * PCT;
    d.text = label;
    d.rangeKind = modes;
    d.secondText = next;
    d.stepValue = speed;
    readings()[{element, parameter}] = d;
}

FixtureModelElement elementWith(std::initializer_list<uint32_t> functions, uint16_t flags = 0)
{
    FixtureModelElement element;
    for (const uint32_t id : functions) {
        Parameter p;
        p.type = Ltp8Bit;
        // A single range without a label, so a wheel built by this helper has no slots; tests that
        // need slots add the parameter themselves.
        p.ranges.emplace_back(0, 255, QString());
        element.parameters.emplace(id, p);
    }
    element.flags = flags;
    return element;
}

// Gives the element tests the table reader and a set of animation bits, both of which live as long
// as the test body and so outlast the elements created in it.
class FeedbackElements : public ::testing::Test
{
protected:
    void SetUp() override { readings().clear(); }
    void TearDown() override { readings().clear(); }

    FeedbackParameterReaderScope m_reader{&readFromTable};
    // Elements get a pointer to this set and mark themselves in it under their own id while they
    // animate.
    FeedbackElementBits m_animated;
};

// The values fit 100 * (i / 100) ^ 0.45 with the fraction cut off: 25 gives 53.6 and reads 53, and
// 1 gives 12.6 and reads 12. Rounding would give 54 and 13.
TEST_F(FeedbackElements, GammaTableTruncatesThePowerCurve)
{
    const uint8_t* gamma = FeedbackElement::gammaTable();
    EXPECT_EQ(gamma[0], 0);
    EXPECT_EQ(gamma[1], 12);
    EXPECT_EQ(gamma[25], 53);
    EXPECT_EQ(gamma[50], 73);
    EXPECT_EQ(gamma[100], 100);
}

TEST_F(FeedbackElements, DimmerIntensityIsGammaCorrectedExceptOnFountains)
{
    const FixtureModelElement dimmer = elementWith({Intensity});
    struct Case
    {
        int32_t kind;
        // A reading of 25 becomes 53 through the gamma table; the fountain shows the 25 itself.
        uint8_t shown;
    } cases[] = {{ModelClassConventional, 53}, {ModelClassDali, 53}, {ModelClassFountain, 25}};
    for (const Case& c : cases) {
        auto element = createFeedbackElement(7, dimmer, nullptr, &m_animated, c.kind, {});
        ASSERT_TRUE(dynamic_cast<FeedbackICMYElement*>(element.get())) << c.kind;
        setReading(7, Intensity, 25);
        // A new element starts with its dirty bits set, so the first refresh reads without a
        // markChanged() call; afterwards the mask is empty.
        element->refresh();
        EXPECT_EQ(element->intensity(), c.shown) << "kind " << c.kind;
        EXPECT_EQ(element->dirtyMask(), 0u);
    }
}

TEST_F(FeedbackElements, FactoryChoosesTheClassAndFirstDirtyMaskByKind)
{
    const FixtureModelElement led = elementWith({Intensity, Cyan, Magenta, Yellow, Amber, White}, FixtureModelElement::CmyMixing);
    // The kind decides the class, not the parameters: the same colour-mixing description yields a
    // mover here and other kinds below.
    auto spot = createFeedbackElement(1, led, nullptr, &m_animated, ModelClassSpot, {});
    EXPECT_TRUE(dynamic_cast<FeedbackMoverElement*>(spot.get()));
    EXPECT_FALSE(spot->colourNotMixed());
    auto dali = createFeedbackElement(2, led, nullptr, &m_animated, ModelClassDali, {});
    EXPECT_EQ(dali->dirtyMask(), 0xFu) << "amber and white are left out of the first refresh";
    auto conventional = createFeedbackElement(3, led, nullptr, &m_animated, ModelClassConventional, {});
    // 0x6F is the 0xF from above plus bits 5 and 6, the two that the DALI element leaves out.
    EXPECT_EQ(conventional->dirtyMask(), 0x6Fu);
    // A colour wheel hides the mixing on the plan.
    const FixtureModelElement wheel =
        elementWith({Intensity, Cyan}, FixtureModelElement::CmyMixing | FixtureModelElement::VirtualColour);
    // Both flags are set, and VirtualColour wins over CmyMixing.
    EXPECT_TRUE(createFeedbackElement(4, wheel, nullptr, &m_animated, ModelClassConventional, {})->colourNotMixed());
}

TEST_F(FeedbackElements, MarkChangedSetsBitsAndCountsOnlyForItsParameters)
{
    auto element = createFeedbackElement(5, elementWith({Intensity}), nullptr, &m_animated, ModelClassLed, {});
    // Clears the bits set at creation, so the mask checked below holds nothing but the marks made
    // here.
    element->refresh();
    EXPECT_TRUE(element->markChanged(Cyan));
    EXPECT_TRUE(element->markChanged(Brightness));
    EXPECT_FALSE(element->markChanged(300)) << "not an emitter of this element";
    EXPECT_FALSE(element->markChanged(-1));
    // Bits are numbered by parameter id. The two refused ids, 300 and -1, leave both the mask and
    // the count alone, so the count stays at 2.
    EXPECT_EQ(element->dirtyMask(), (1u << Cyan) | (1u << Brightness));
    EXPECT_EQ(element->changeCount(), 2u);
}

TEST_F(FeedbackElements, CyanMagentaYellowBecomeRedGreenBlue)
{
    const FixtureModelElement cmy = elementWith({Intensity, Cyan, Magenta, Yellow}, FixtureModelElement::CmyMixing);
    auto element = createFeedbackElement(9, cmy, nullptr, &m_animated, ModelClassLed, {});
    setReading(9, Intensity, 100);
    setReading(9, Cyan, 100);
    setReading(9, Magenta, 0);
    setReading(9, Yellow, 0);
    element->refresh();
    const auto [colour, valid] = element->mixedColour();
    ASSERT_TRUE(valid);
    // The components are complements: 100 % cyan takes red to 0, while 0 % magenta and yellow
    // leave green and blue at 255.
    EXPECT_EQ(colour, QColor(0, 255, 255));

    // A parameter that reads absent leaves its component as it was.
    setReading(9, Magenta, INT_MAX);
    setReading(9, Cyan, 0);
    element->markChanged(Cyan);
    element->markChanged(Magenta);
    element->refresh();
    // Red rises to 255 with the new cyan reading; green keeps the 255 from the refresh before,
    // although magenta was marked too.
    EXPECT_EQ(element->mixedColour().first, QColor(255, 255, 255));
}

// A colour channel given from high to low ("range = 255, 0, Red, %" on a cyan parameter)
// reads along its label: the light's red, not its cyan. Each row: the readings of cyan,
// magenta and yellow in percent, whether their ranges run inverted, the colour shown.
TEST_F(FeedbackElements, InvertedRangesReadAsTheColourTheyAreLabelledWith)
{
    struct Row
    {
        const char* what;
        int32_t c, m, y;
        bool inverted;
        QColor shown;
    } rows[] = {
        {"red on red-green-blue labels", 100, 0, 0, true, QColor(255, 0, 0)},
        {"blue on red-green-blue labels", 0, 0, 100, true, QColor(0, 0, 255)},
        {"white on red-green-blue labels", 100, 100, 100, true, QColor(255, 255, 255)},
        {"black on red-green-blue labels", 0, 0, 0, true, QColor(0, 0, 0)},
        {"grey on red-green-blue labels", 50, 50, 50, true, QColor(127, 127, 127)},
        {"red on cyan-magenta-yellow", 0, 100, 100, false, QColor(255, 0, 0)},
        {"white on cyan-magenta-yellow", 0, 0, 0, false, QColor(255, 255, 255)},
    };
    const FixtureModelElement cmy = elementWith({Intensity, Cyan, Magenta, Yellow}, FixtureModelElement::CmyMixing);
    for (const Row& row : rows) {
        // A new element for each row, so a colour left over from the row before cannot pass for a
        // result.
        auto element = createFeedbackElement(9, cmy, nullptr, &m_animated, ModelClassLed, {});
        setReading(9, Intensity, 100);
        const std::pair<int32_t, int32_t> channels[] = {{Cyan, row.c}, {Magenta, row.m}, {Yellow, row.y}};
        for (const auto& [id, percent] : channels) {
            setReading(9, id, percent);
            // Has to follow setReading(), which writes a fresh description with the flag at its
            // default. With the flag set, 100 % on the cyan parameter gives red 255 instead of 0,
            // and 50 % gives 127.5, cut to 127.
            readings()[{9, id}].rangeInverted = row.inverted;
        }
        element->refresh();
        EXPECT_EQ(element->mixedColour().first, row.shown) << row.what;
    }
}

TEST_F(FeedbackElements, ColourThatCarriesItsIntensityIsScaledBackUp)
{
    // Intensity derived from the colour levels: the colour already holds it.
    FixtureModelElement rgb = elementWith({Intensity, Cyan, Magenta, Yellow}, FixtureModelElement::CmyMixing);
    // A virtual intensity is what makes intensityInColour() true; the mixed colour is then divided
    // by the intensity.
    rgb.parameters[Intensity].isVirtual = true;
    auto element = createFeedbackElement(11, rgb, nullptr, &m_animated, ModelClassLed, {});
    ASSERT_TRUE(element->intensityInColour());
    setReading(11, Intensity, 50);
    // (100, 50, 0) out of 255 from C, M, Y.
    ParameterDescription d;
    // The parameter reads as cyan, so a red level of 100 goes in as its complement: 155 / 255 of
    // full scale, about 60.8 %. setReading() takes whole percents and could not express that.
    d.percentage = int32_t((int64_t(0x640000) * (255 - 100)) / 255);
    readings()[{11, Cyan}] = d;
    d.percentage = int32_t((int64_t(0x640000) * (255 - 50)) / 255);
    readings()[{11, Magenta}] = d;
    setReading(11, Yellow, 100);
    element->refresh();
    // At 50 % intensity the levels double: 100 becomes 200, 50 becomes 100, and 0 stays 0.
    EXPECT_EQ(element->mixedColour().first, QColor(200, 100, 0));
}

TEST_F(FeedbackElements, EmitterMixAbandonedWhenAnEmitterIsMissing)
{
    // The process-wide table with its built-in emitters, put back as it was afterwards.
    const EmitterTable saved = EmitterTable::instance();
    EmitterTable::instance().load(QString(), QString(), QString());
    // The first entry serves as the known emitter below, so there has to be one.
    ASSERT_FALSE(EmitterTable::instance().entries().empty());
    HueTable emitter;
    emitter.functionId = 200;
    emitter.name = EmitterTable::instance().entries().begin()->first;
    HueTable unknown;
    unknown.functionId = 201;
    unknown.name = QStringLiteral("no such emitter");
    FixtureModelElement element = elementWith({Intensity}, FixtureModelElement::HueTableMixing);
    auto fe = createFeedbackElement(12, element, nullptr, &m_animated, ModelClassLed, {emitter, unknown});
    EXPECT_EQ(fe->emitters().size(), 1u) << "only emitters the table knows";
    // Emitter ids count as parameters of the element, but just for emitters that were kept: 200 is
    // accepted, while 201 was dropped with its unknown name.
    EXPECT_TRUE(fe->markChanged(200));
    EXPECT_FALSE(fe->markChanged(201));
    setReading(12, Intensity, 100);
    setReading(12, 200, 100);
    fe->refresh();
    const QColor full = fe->mixedColour().first;
    const QColor expected = EmitterTable::colour(*EmitterTable::instance().find(emitter.name));
    // A single emitter at full level shows its own colour. Rebuilding it from red, green and blue
    // leaves out the alpha and colour model, which QColor's comparison includes.
    EXPECT_EQ(full, QColor(expected.red(), expected.green(), expected.blue()));
    setReading(12, 200, INT_MAX);
    fe->markChanged(200);
    fe->refresh();
    // An absent emitter reading gives up the whole mix; it is not taken as level 0, which would
    // turn the colour dark.
    EXPECT_EQ(fe->mixedColour().first, full) << "the previous colour stays";
    EmitterTable::instance() = saved;
}

TEST_F(FeedbackElements, ShutterClosedIsDarkAndStrobeFlashesOneTickInIntervalPlusTwo)
{
    const FixtureModelElement head = elementWith({Intensity, Strobe});
    auto element = createFeedbackElement(20, head, nullptr, &m_animated, ModelClassSpot, {});
    // The cast is unchecked and relies on the factory building a mover for a spot.
    auto* mover = static_cast<FeedbackMoverElement*>(element.get());
    // The strobe reads absent: only the shutter on the intensity speaks.
    setReading(20, Intensity, 100, QStringLiteral("closed"));
    mover->refresh();
    // The label decides, not the level: the intensity reads 100 % and the element is dark all the
    // same.
    EXPECT_EQ(mover->intensity(), 0);

    struct Case
    {
        int32_t percent;
        int period;
    } cases[] = {{100, 3}, {50, 12}};
    for (const Case& c : cases) {
        // The label has to be changed from "closed", or the shutter would keep each tick dark and
        // no flash could be counted.
        setReading(20, Intensity, 100, QStringLiteral("open"));
        setReading(20, Strobe, c.percent, QStringLiteral("strobe"));
        mover->markChanged(Intensity);
        mover->markChanged(Strobe);
        mover->refresh();
        ASSERT_TRUE(mover->animation() & FeedbackMoverElement::AnimStrobe);
        EXPECT_TRUE(m_animated.test(20));
        int lit = 0;
        const uint32_t before = mover->changeCount();
        // Four whole periods hold four lit ticks wherever in its period the strobe starts.
        for (int i = 0; i < c.period * 4; ++i) {
            mover->tick();
            lit += mover->intensity() > 0 ? 1 : 0;
        }
        EXPECT_EQ(lit, 4) << c.percent << " %";
        // Dark ticks count as changes too, 12 in the first case and 48 in the second, so whoever
        // compares counts also repaints when the light goes out.
        EXPECT_EQ(mover->changeCount() - before, uint32_t(c.period * 4));
    }
    setReading(20, Strobe, 0, QStringLiteral("open"));
    mover->markChanged(Strobe);
    mover->refresh();
    EXPECT_FALSE(m_animated.test(20)) << "the last animation cleared the element's bit";
}

TEST_F(FeedbackElements, GoboWheelSpinsThroughItsEntriesAndSnapsWhenStatic)
{
    FixtureModelElement head = elementWith({Intensity, GoboMode});
    Parameter gobo;
    gobo.type = Ltp8Bit;
    for (const char* label : {"Open", "Dots", "Star", "Open"})
        gobo.ranges.emplace_back(0, 10, QString::fromLatin1(label));
    // Added by hand because elementWith() gives a parameter one range without a label, which would
    // leave the wheel empty.
    head.parameters.emplace(uint32_t(Gobo), gobo);
    auto element = createFeedbackElement(30, head, nullptr, &m_animated, ModelClassSpot, {});
    auto* mover = static_cast<FeedbackMoverElement*>(element.get());
    EXPECT_EQ(mover->goboWheel(0).names.size(), 3u) << "the repeated first slot is dropped";

    // The label names the slot now in the beam and the fourth text the one after it; the last
    // argument is the spin speed.
    setReading(30, Gobo, 100, QStringLiteral("Dots"), RangeModeBit::SpinForward, QStringLiteral("Star"), 100);
    mover->refresh();
    ASSERT_TRUE(mover->animation() & FeedbackMoverElement::AnimGoboWheel1);
    EXPECT_EQ(mover->goboWheel(0).speed, 100);
    EXPECT_EQ(mover->goboImages()[0].currentName, QStringLiteral("Dots"));
    mover->tick();
    // One tick at speed 100 moves a whole slot: from entry 1, Dots, to entry 0, Open.
    EXPECT_EQ(mover->goboImages()[0].currentName, QStringLiteral("Open")) << "a step back, wrapping";

    // Snap replaces the spin mode, so the next refresh ends the animation as well as choosing a
    // slot. At 40 % the next slot, Open, is shown instead of Star.
    setReading(30, Gobo, 40, QStringLiteral("Star <>"), RangeModeBit::Snap, QStringLiteral("Open"));
    mover->markChanged(Gobo);
    mover->refresh();
    EXPECT_FALSE(mover->animation() & FeedbackMoverElement::AnimGoboWheel1);
    EXPECT_EQ(mover->goboImages()[0].currentName, QStringLiteral("Open")) << "snap below 50 % shows the next slot";
}

// The gobo a mover shows is the picture its resources hold for the slot the engine reads:
// read when the element is built, looked up when the slot changes.
TEST_F(FeedbackElements, AMoversGoboIsThePictureOfTheSlotItReads)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // "Open" gets no file, so that slot has a name but no picture.
    for (const char* name : {"Star", "Dots"}) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    }
    PlanFeedbackResources resources;
    resources.setFolders(folder.path(), QString(), QString());
    FixtureModelElement head = elementWith({Intensity});
    Parameter gobo;
    gobo.type = Ltp8Bit;
    for (const char* label : {"Open", "Dots >>", "Star <"})
        gobo.ranges.emplace_back(0, 10, QString::fromLatin1(label));
    head.parameters.emplace(uint32_t(Gobo), gobo);
    // The resources are passed in with the folders already set, since creating the element is what
    // reads its slots' pictures.
    auto element = createFeedbackElement(30, head, &resources, &m_animated, ModelClassSpot, {});
    auto* mover = static_cast<FeedbackMoverElement*>(element.get());
    EXPECT_EQ(resources.pixmaps.count(QStringLiteral("Star")), 1u) << "the label without its rotation mark";
    EXPECT_EQ(resources.rotated.count(QStringLiteral("Dots >>")), 1u);
    // Taken after creation: the refreshes below may look pictures up but must not add any.
    const size_t held = resources.pixmaps.size() + resources.rotated.size();

    setReading(30, Gobo, 100, QStringLiteral("Star <"), RangeModeBit::Continuous, QStringLiteral("Open"));
    mover->refresh();
    EXPECT_EQ(mover->goboImages()[0].currentName, QStringLiteral("Star"));
    // Equal cache keys mean that both pixmaps share one picture; a separate copy of the same
    // pixels would have another key.
    EXPECT_EQ(mover->goboImages()[0].current.cacheKey(), resources.pixmaps.at(QStringLiteral("Star")).cacheKey());
    EXPECT_TRUE(mover->goboImages()[0].next.isNull()) << "the open slot has no picture";

    setReading(30, Gobo, 100, QStringLiteral("Dots >>"), RangeModeBit::Continuous, QStringLiteral("Star <"));
    mover->markChanged(Gobo);
    mover->refresh();
    // A slot with a full rotation mark comes from rotated under its whole label, while "Star <"
    // above was found in pixmaps without its mark.
    EXPECT_EQ(mover->goboImages()[0].current.cacheKey(), resources.rotated.at(QStringLiteral("Dots >>")).cacheKey());
    EXPECT_EQ(resources.pixmaps.size() + resources.rotated.size(), held) << "nothing new is made while it runs";
}

TEST_F(FeedbackElements, SpinningWheelWithoutRangeLabelsStaysStatic)
{
    // Colour and gobo wheels whose ranges carry no labels at all.
    const FixtureModelElement head = elementWith({Intensity, Colour, Gobo});
    auto element = createFeedbackElement(31, head, nullptr, &m_animated, ModelClassMirror, {});
    auto* mover = static_cast<FeedbackMoverElement*>(element.get());
    // Ranges without labels give no entries, so there is nothing for a spin to step through.
    EXPECT_EQ(mover->colourWheel(0).entryCount(), 0);
    setReading(31, Colour, 30, QString(), RangeModeBit::SpinForward, QString(), 60);
    setReading(31, Gobo, 30, QString(), RangeModeBit::SpinBoth, QString(), 60);
    mover->refresh();
    EXPECT_EQ(mover->animation(), 0);
    // The index stays at -1, meaning no entry, although the reading asks for a spin at speed 60.
    EXPECT_EQ(mover->colourWheel(0).index, -1);
    // The position is the complement of the reading, 100 - 30 = 70, and without an animation the
    // tick below must not move it.
    EXPECT_EQ(mover->goboWheel(0).position, 70);
    EXPECT_FALSE(m_animated.test(31));
    mover->tick();
    EXPECT_EQ(mover->goboWheel(0).position, 70);
}

// --- PlanFeedback ---------------------------------------------------------------------

// A project of two fixtures: a dimmer (one element) and a spot (one element).
class PlanFeedbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        readings().clear();
        // Commits at the end of SetUp and closes with it, so the tests find the fixtures stored
        // and no context open.
        Archive::EditContext context;
        auto dimmerType = Archive::create<FixtureModel>();
        dimmerType->spec.modelClass = ModelClassConventional;
        dimmerType->elements.push_back(elementWith({Intensity}));
        auto spotType = Archive::create<FixtureModel>();
        spotType->spec.modelClass = ModelClassSpot;
        spotType->elements.push_back(elementWith({Intensity, Strobe}));
        m_dimmerType = dimmerType->objectId();
        m_spotType = spotType->objectId();
        m_dimmerElement = addFixture(m_dimmerType);
        m_spotElement = addFixture(m_spotType);
        context.commit();
    }
    void TearDown() override { readings().clear(); }

    // In the open context: a fixture of the type with one element; returns the element id.
    Archive::ObjectId addFixture(Archive::ObjectId type)
    {
        auto fixture = Archive::create<Fixture>();
        fixture->fixtureType = type;
        auto element = Archive::create<FixtureElement>();
        // Element and fixture point at each other: the element holds the fixture's id and its
        // index there, and the fixture lists the element's id.
        element->set(fixture->objectId(), 0);
        fixture->elementIds.push_back(element->objectId());
        return element->objectId();
    }

    static Archive::ArrayChangeSet removal(Archive::ObjectId id)
    {
        Archive::ArrayChangeSet set;
        // The middle field is the new state and the last one the old; an empty new state means the
        // element has gone. The archive itself is not changed, so this stands for the news of a
        // commit.
        set.insert(Archive::ArrayObjectChange{id, {}, Archive::get<FixtureElement>(id)});
        return set;
    }
    static Archive::ArrayChangeSet replacement(Archive::ObjectId id)
    {
        Archive::ArrayChangeSet set;
        // Old and new are the same object. That still counts as a change and makes PlanFeedback
        // build a new element.
        set.insert(Archive::ArrayObjectChange{id, Archive::get<FixtureElement>(id), Archive::get<FixtureElement>(id)});
        return set;
    }

    // Declared first, so it is destroyed last, after the members that follow it.
    ScratchProjectDatabase m_project;
    FeedbackParameterReaderScope m_reader{&readFromTable};
    Archive::ObjectId m_dimmerType = 0;
    Archive::ObjectId m_spotType = 0;
    Archive::ObjectId m_dimmerElement = 0;
    Archive::ObjectId m_spotElement = 0;
};

TEST_F(PlanFeedbackTest, StartBuildsElementsInstallsTheHookAndStopRemovesIt)
{
    PlanFeedback feedback(nullptr);
    EXPECT_EQ(feedback.element(int32_t(m_dimmerElement)), nullptr);
    feedback.start();
    EXPECT_TRUE(dynamic_cast<FeedbackICMYElement*>(feedback.element(int32_t(m_dimmerElement))));
    EXPECT_TRUE(dynamic_cast<FeedbackMoverElement*>(feedback.element(int32_t(m_spotElement))));
    // Installed by start(); the engine would call its function for a changed parameter and
    // frameDone at the end of a frame.
    ASSERT_NE(PlayParam::changeHook(), nullptr);
    EXPECT_TRUE(feedback.isRunning());
    feedback.stop();
    // With the hook gone the engine no longer reaches this object, which matters because the hook
    // carries a pointer to it as context.
    EXPECT_EQ(PlayParam::changeHook(), nullptr);
    EXPECT_FALSE(feedback.isRunning());
    EXPECT_NE(feedback.element(int32_t(m_dimmerElement)), nullptr) << "elements stay until the next start";
}

TEST_F(PlanFeedbackTest, TimerAnnouncesOnlyChangesAndAnimations)
{
    PlanFeedback feedback(nullptr);
    // A clock that stands still: announcements cost nothing and never wait for their share.
    feedback.setClock([] { return int64_t(0); });
    feedback.start();
    QSignalSpy spy(&feedback, &PlanFeedback::feedbackChanged);
    // Runs the timer's work directly, without waiting for real time or an event loop.
    const auto ticks = [&feedback](int count) {
        for (int tick = 0; tick < count; ++tick)
            feedback.forceTimerTick();
    };
    // Nothing reported: the timer fires, nothing is announced.
    ticks(3);
    EXPECT_EQ(spy.count(), 0);

    // A hook call for an empty slot counts nothing.
    const PlayParam::ChangeHook* hook = PlayParam::changeHook();
    // No element has the id 1999, so the call finds an empty slot and must leave nothing to
    // announce.
    hook->function(1999, Intensity, hook->context);
    ticks(2);
    EXPECT_EQ(spy.count(), 0);

    hook->function(int32_t(m_dimmerElement), Intensity, hook->context);
    ticks(1);
    EXPECT_EQ(spy.count(), 1);
    ticks(2);
    EXPECT_EQ(spy.count(), 1) << "one announcement per batch of changes";

    // A strobing element keeps the plan repainting without any report.
    setReading(int32_t(m_spotElement), Intensity, 100, QStringLiteral("open"));
    setReading(int32_t(m_spotElement), Strobe, 100, QStringLiteral("strobe"));
    hook->function(int32_t(m_spotElement), Intensity, hook->context);
    hook->function(int32_t(m_spotElement), Strobe, hook->context);
    // Starts the strobe now, which sets the element's animation bit; from here on the bit alone
    // makes a tick announce.
    feedback.element(int32_t(m_spotElement))->refresh();
    ASSERT_TRUE(feedback.animated().test(m_spotElement));
    spy.clear();
    ticks(4);
    EXPECT_EQ(spy.count(), 4);

    // The real timer drives the same work.
    hook->function(int32_t(m_dimmerElement), Intensity, hook->context);
    spy.clear();
    // wait() runs the event loop, which lets the timer fire on its own. Ten seconds is the upper
    // limit, not the expected time.
    EXPECT_TRUE(spy.wait(10000));
    feedback.stop();
    // Stopping clears the animation bits, although the spot was still strobing.
    EXPECT_TRUE(feedback.animated().none());
}

// The engine posts one event at the end of a frame that changed something; frames that end
// before the GUI thread handles it are announced together, and a frame without changes posts
// nothing. The announcement has refreshed every changed element before anyone hears it.
TEST_F(PlanFeedbackTest, EngineFramesAreFollowedAndMergedWhileTheGuiIsBusy)
{
    PlanFeedback feedback(nullptr);
    feedback.setClock([] { return int64_t(0); });
    feedback.start();
    const PlayParam::ChangeHook* hook = PlayParam::changeHook();
    ASSERT_NE(hook, nullptr);
    ASSERT_NE(hook->frameDone, nullptr);
    int announced = 0;
    // Both start values are ones no announcement would leave behind, so a slot that was not called
    // shows up in the checks.
    uint32_t dirtyWhenAnnounced = ~0u;
    int32_t intensityWhenAnnounced = -1;
    QObject::connect(&feedback, &PlanFeedback::feedbackChanged, [&] {
        ++announced;
        FeedbackElement* element = feedback.element(int32_t(m_dimmerElement));
        // Read inside the slot, because the point is the state at the moment of the signal: an
        // empty mask means the refresh came first.
        dirtyWhenAnnounced = element->dirtyMask();
        intensityWhenAnnounced = element->intensity();
    });

    hook->frameDone(hook->context);
    // Delivers posted events on this thread, which plays the busy GUI thread: until this call
    // nothing is handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 0) << "a frame without changes";

    setReading(int32_t(m_dimmerElement), Intensity, 30);
    hook->function(int32_t(m_dimmerElement), Intensity, hook->context);
    hook->frameDone(hook->context);
    // The reading changes before the event is handled. The refresh reads at that moment and gets
    // 100, so the level of 30 is not shown.
    setReading(int32_t(m_dimmerElement), Intensity, 100);
    hook->function(int32_t(m_dimmerElement), Intensity, hook->context);
    hook->frameDone(hook->context);
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 1) << "two frames the GUI was too busy for, one announcement";
    EXPECT_EQ(dirtyWhenAnnounced, 0u);
    // The gamma table maps 100 to 100, so the level can be compared as it is.
    EXPECT_EQ(intensityWhenAnnounced, 100) << "the latest frame's level";
    // A second pass shows that the merged frames left no further event in the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 1);

    // A frame after the event was handled posts again.
    hook->function(int32_t(m_dimmerElement), Intensity, hook->context);
    hook->frameDone(hook->context);
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 2);
    feedback.stop();
}

// An announcement, with the repaint the plan reports for it, takes at most a quarter of the
// GUI thread: the next waits until four times that work has passed since it began; changes
// that arrive meanwhile are announced then, by the next frame or the timer.
TEST_F(PlanFeedbackTest, AnnouncementsKeepToTheirShareOfTheGuiThread)
{
    // The clock counts in nanoseconds, a million to the millisecond.
    constexpr int64_t ms = 1000000;
    // The lambda below captures this by reference, so the test moves time by adding to it; nothing
    // here depends on real time.
    int64_t clock = 1000 * ms;
    PlanFeedback feedback(nullptr);
    feedback.setClock([&clock] { return clock; });
    feedback.start();
    const PlayParam::ChangeHook* hook = PlayParam::changeHook();
    int announced = 0;
    // Each announcement's own work takes 10 ms of the clock.
    QObject::connect(&feedback, &PlanFeedback::feedbackChanged, [&] {
        ++announced;
        clock += 10 * ms;
    });
    // One engine frame in short: a new reading, the report through the hook, and the handling of
    // the frame event at once.
    const auto frame = [&](int32_t percent) {
        setReading(int32_t(m_dimmerElement), Intensity, percent);
        hook->function(int32_t(m_dimmerElement), Intensity, hook->context);
        feedback.forceFrameEvent();
    };

    // Begins at 1000 ms, and the slot moves the clock on to 1010 ms.
    frame(10);
    ASSERT_EQ(announced, 1);
    // Counts towards the announcement just made: 10 + 5 = 15 ms of work, and four times that puts
    // the next one at 1060 ms. Were the second report counted as well, it would be 1080 ms.
    feedback.addGuiWork(5 * ms);
    feedback.addGuiWork(5 * ms);
    // 10 ms of work and 5 ms of repaint (the second report was not for an announcement): the
    // next may begin 60 ms after this one began.
    clock += 40 * ms;
    // The clock stands at 1050 ms, ten short of the limit, so neither the frame nor the timer may
    // announce.
    EXPECT_TRUE(feedback.resting());
    frame(20);
    feedback.forceTimerTick();
    EXPECT_EQ(announced, 1);
    clock += 9 * ms;
    frame(30);
    EXPECT_EQ(announced, 1) << "59 ms after";
    // Reaches 1060 ms exactly; the limit itself already counts as free.
    clock += 1 * ms;
    EXPECT_FALSE(feedback.resting());
    feedback.forceTimerTick();
    EXPECT_EQ(announced, 2) << "the timer announces what the frames had to leave";
    // The frames at 20 and 30 were held back together, and the element shows the later one through
    // the gamma table.
    EXPECT_EQ(feedback.element(int32_t(m_dimmerElement))->intensity(), FeedbackElement::gammaTable()[30]);
    feedback.stop();
}

TEST_F(PlanFeedbackTest, ReplacedElementKeepsItsChangeCountAndRemovedOneLeavesItsSlot)
{
    PlanFeedback feedback(nullptr);
    feedback.start();
    FeedbackElement* old = feedback.element(int32_t(m_dimmerElement));
    old->markChanged(Intensity);
    old->markChanged(Intensity);
    // From here on old serves as an address to compare with; the element behind it may be gone.
    feedback.applyChanges(replacement(m_dimmerElement));
    FeedbackElement* fresh = feedback.element(int32_t(m_dimmerElement));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    // The two marks were made on the old element. Carrying the count over keeps it from falling
    // back, so someone who remembers the last count seen still notices the next change.
    EXPECT_EQ(fresh->changeCount(), 2u);

    feedback.applyChanges(removal(m_spotElement));
    EXPECT_EQ(feedback.element(int32_t(m_spotElement)), nullptr);
    feedback.stop();
    EXPECT_EQ(feedback.retiredCount(), 0u);
}

// A trigger manager whose frame marks every element through the installed hook, and can
// hold the engine inside one frame.
class HookingTriggers : public TriggerManagerInterface
{
public:
    void tick(int) override
    {
        // The hook is fetched anew in each frame, since start() and stop() install and remove it
        // while the engine runs; without one the frame marks nothing.
        if (const PlayParam::ChangeHook* hook = PlayParam::changeHook(); hook && hook->function) {
            for (const int32_t id : ids)
                hook->function(id, Intensity, hook->context);
        }
        // Counted after the marking, so a test that sees the number rise knows that this frame's
        // marks have been made.
        ticks.fetch_add(1);
        std::unique_lock lock(mutex);
        if (hold) {
            // Tells holdNextFrame() that the engine is inside a frame, then waits there until
            // release(). The wait gives up the mutex, so the test thread can take it to clear
            // hold.
            held = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !hold; });
            held = false;
        }
    }
    void reset() override {}
    void raiseTimelineStarted(int32_t, int32_t, int32_t) override {}
    void dispatchTimelineEnd(int32_t, int32_t) override {}
    void raiseTimelineFlag(int32_t, uint16_t, int64_t) override {}
    void raiseTimelineEnded(int32_t, int32_t, int32_t) override {}
    void raiseSceneStarted(int32_t, int32_t) override {}
    void raiseSceneEnded(int32_t, int32_t) override {}

    // Returns once the engine thread stands inside tick(), with its marking done. The engine must
    // be running, or the wait would not end.
    void holdNextFrame()
    {
        std::unique_lock lock(mutex);
        hold = true;
        changed.wait(lock, [this] { return held; });
    }
    // Does no harm when no frame is held, so TearDown can call it in any case.
    void release()
    {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }

    // Read by the engine thread without a lock, so it has to be filled before the trigger manager
    // is handed over.
    std::vector<int32_t> ids;
    std::atomic<int> ticks{0};
    std::mutex mutex;
    // Serves both directions, the engine reporting held and the test clearing hold, and each side
    // waits on its own flag.
    std::condition_variable changed;
    // Set by the test as its request, while held is the engine's answer; both are guarded by the
    // mutex.
    bool hold = false;
    bool held = false;
};

// The real engine thread marks the elements every frame while the plan replaces them.
class PlanFeedbackEngineTest : public PlanFeedbackTest
{
protected:
    void SetUp() override
    {
        PlanFeedbackTest::SetUp();
        m_triggers.ids = {int32_t(m_dimmerElement), int32_t(m_spotElement)};
        // Comes after the ids are filled and before the engine starts, so the first frame already
        // finds a complete list.
        PlaybackEngine::instance().setTriggerManager(&m_triggers);
        ASSERT_TRUE(PlaybackEngine::instance().isRunning() || PlaybackAPI::startEngine());
    }
    void TearDown() override
    {
        // First of all, because a test that stopped early may have left the engine held inside
        // tick(), where it could not finish its frame.
        m_triggers.release();
        PlaybackEngine::instance().stop();
        // The engine is a singleton and outlives this fixture, so it must not keep a pointer to
        // m_triggers. The thread has been stopped before that.
        PlaybackEngine::instance().setTriggerManager(nullptr);
        PlanFeedbackTest::TearDown();
    }

    HookingTriggers m_triggers;
};

TEST_F(PlanFeedbackEngineTest, RetiredElementsLiveUntilTheEngineHasFinishedAFrame)
{
    PlanFeedback feedback(nullptr);
    feedback.start();
    // The engine is inside a frame: it may have read the slots already.
    m_triggers.holdNextFrame();
    feedback.applyChanges(removal(m_spotElement));
    EXPECT_EQ(feedback.retiredCount(), 1u);
    // A second commit in the same frame must not free what the frame may still mark.
    feedback.applyChanges(replacement(m_dimmerElement));
    EXPECT_EQ(feedback.retiredCount(), 2u);
    m_triggers.release();
    // Lets the engine get past the frame that was held; after that no marking from it can still
    // refer to the retired elements.
    PlaybackAPI::waitForEngine();
    // An empty change set alters no element but gives PlanFeedback the occasion to free what it
    // had retired.
    feedback.applyChanges({});
    EXPECT_EQ(feedback.retiredCount(), 0u);
    feedback.stop();
}

TEST_F(PlanFeedbackEngineTest, CommitsWhileTheEngineMarksElementsAreSafe)
{
    PlanFeedback feedback(nullptr);
    feedback.start();
    // Replace both elements over and over while the engine runs a few frames; the budget
    // is far above what those frames need.
    const int startTicks = m_triggers.ticks.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Goes on until the engine has run five frames, so that replacements and marking overlap, or
    // until the time is up, which the check after the loop reports.
    while (m_triggers.ticks.load() - startTicks < 5 && std::chrono::steady_clock::now() < deadline) {
        feedback.applyChanges(replacement(m_dimmerElement));
        feedback.applyChanges(replacement(m_spotElement));
        std::this_thread::yield();
    }
    EXPECT_GE(m_triggers.ticks.load() - startTicks, 5);
    // The element has been replaced many times by now. Its count is above 0 because the engine's
    // marks reach the current element and each replacement takes the count over.
    EXPECT_GT(feedback.element(int32_t(m_dimmerElement))->changeCount(), 0u);
    // A second start without a stop rebuilds the elements under the running engine.
    feedback.start();
    const int restartTicks = m_triggers.ticks.load();
    // qWaitFor() processes events while it waits, so the feedback's timer and frame events run on
    // this thread alongside the engine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_triggers.ticks.load() - restartTicks >= 2; }, 20000));
    feedback.stop();
    EXPECT_EQ(feedback.retiredCount(), 0u);
}

// The whole road: a static scene started on the real engine sets a fixture's colour
// temperature, the engine's change hook marks its element, the timer announces it, and
// the element reads the live value back from the engine.
TEST(PlanFeedbackLiveOutput, AStartedSceneShowsOnTheFixturesElement)
{
    ScratchProjectDatabase project;
    Archive::ObjectId elementId = 0;
    Archive::ObjectId sceneId = 0;
    {
        Archive::EditContext context;
        auto type = Archive::create<FixtureModel>();
        type->spec.modelClass = ModelClassConventional;
        FixtureModelElement element;
        Parameter intensity;
        intensity.type = Ltp8Bit;
        intensity.patchOffset = 0;
        // The range covers 0 to 0xFF in proportion, so the scene's value of 0xFF below has to read
        // back as 100 %.
        intensity.ranges.push_back(ParamRange(0, 0xFF, "%", ParamRange::Proportional));
        element.parameters[uint32_t(ColourTemperature)] = intensity;
        element.patchPoints = {PatchPointData(0, 1)};
        type->elements = {element};
        auto fixture = Archive::create<Fixture>();
        fixture->initFromFixtureType(type->objectId());
        fixture->userId.setNumber(1);
        // The elements come from the fixture type, which therefore has to have its own by now;
        // at() throws if there are none.
        elementId = fixture->elementIds.at(0);
        auto scene = Archive::create<StaticScene>();
        scene->userId.setNumber(1);
        Lkel level;
        level.setFixelId(uint16_t(elementId));
        level.setFuncId(uint8_t(ColourTemperature));
        level.setType(Lkel::LKEL_VALUE);
        level.setValueOrId(0xFF);
        level.setOrderKey(1);
        scene->look.elements = {level};
        // Without a fade the first frame already has the final level, so the value can be read as
        // soon as the engine has run.
        scene->look.setFadeTime(0);
        sceneId = scene->objectId();
        // The engine and the feedback work from the stored project, so the commit has to come
        // before either is started.
        context.commit();
    }
    PlaybackEngine& engine = PlaybackEngine::instance();
    // The engine is shared by the whole process, so its state is noted here and put back at the
    // end.
    const bool wasSuspended = engine.suspended();
    engine.loadProject(QStringLiteral("/tmp/plan-feedback-project"), false);
    // Loading leaves the engine suspended until the application resumes it.
    engine.setSuspended(false);
    PlanFeedback feedback(nullptr);
    // Started before the scene, so the hook is in place when the engine makes its first change to
    // the element.
    feedback.start();
    FeedbackElement* element = feedback.element(int32_t(elementId));
    ASSERT_NE(element, nullptr);
    engine.stop();
    ASSERT_NE(engine.scenePlayback(sceneId), nullptr);
    // Without the playback thread the call acts at once.
    PlaybackAPI::startScene(int32_t(sceneId), PlaybackAPI::engineTime());
    ASSERT_TRUE(PlaybackAPI::startEngine());
    PlaybackAPI::waitForEngine();
    EXPECT_TRUE(PlaybackAPI::sceneIsStarted(int32_t(sceneId)));
    EXPECT_NE(engine.elementPlayer(int32_t(elementId)), nullptr);
    ParameterDescription now;
    PlaybackAPI::elementParameterValue(int32_t(elementId), ColourTemperature, now);
    EXPECT_EQ(now.percentage, 100 << 16);
    // Many elements' parameters read at once, under one hold of the engine's locks, read
    // what each read alone does.
    const int32_t ids[] = {int32_t(elementId), int32_t(elementId), 1999};
    const int32_t parameters[] = {ColourTemperature, Intensity, ColourTemperature};
    ParameterDescription batch[3];
    PlaybackAPI::elementParameterValues(ids, parameters, batch, 3);
    for (size_t i = 0; i < 3; ++i) {
        ParameterDescription alone;
        PlaybackAPI::elementParameterValue(ids[i], parameters[i], alone);
        EXPECT_EQ(batch[i].percentage, alone.percentage) << i;
        EXPECT_EQ(batch[i].text, alone.text) << i;
    }
    // The loop shows that both ways agree; this shows that they agree on the live value and not on
    // a shared failure.
    EXPECT_EQ(batch[0].percentage, 100 << 16);
    // The engine's frames are followed: the announcement comes with the element refreshed.
    std::pair<uint8_t, bool> announced;
    // Connected before the spy, and slots run in the order of connection, so the value is in place
    // by the time the spy counts the signal.
    QObject::connect(&feedback, &PlanFeedback::feedbackChanged, [&] { announced = element->colourTemperature(); });
    QSignalSpy spy(&feedback, &PlanFeedback::feedbackChanged);
    EXPECT_TRUE(spy.wait(5000) || spy.count() > 0);
    EXPECT_EQ(announced, std::make_pair(uint8_t(100), true)) << "read back from the engine";
    // The order matters: the feedback goes first and takes its hook away, then the engine's thread
    // ends, and then the project is unloaded with nothing playing from it.
    feedback.stop();
    engine.stop();
    engine.unloadProject();
    engine.setSuspended(wasSuspended);
}

} // namespace plan_feedback_test
