/*
 * Drives an Editor over a small project of DALI fixtures and checks the cache of levels it keeps
 * per element. An edit enters as fractions up to 65536 through applyIcmyEdit or
 * setGroupParameterValue, becomes levels 0 to 255 in the cache, and travels to the engine log as a
 * look. Other cases read the cache back, release it, and pass it through saveToLook and loadLook.
 * SetUp has to commit the fixtures before it activates the editor, and a new selection must be
 * reported to the editor by hand, which selectElements does.
 */
#include <gtest/gtest.h>

#include "dali/dali_fade_time.h"
#include "editor/editor.h"
#include "editor_test_support.h"
#include "programming/lkel.h"

namespace editor_dali_test {

using namespace editor_test;

// Two DALI fixture types: an RGBWA device mixing colour (direct colour, DALI colour type
// 3) and a tunable-white device (colour type 2); one element each, two fixtures of each.
class EditorDaliTest : public EditorDatabase
{
protected:
    static constexpr Archive::ObjectId RGBWA = 0;
    static constexpr Archive::ObjectId TUNABLE = 1;

    void SetUp() override
    {
        EditorDatabase::SetUp();
        Archive::EditContext context;
        // Pairs of function id and category. Functions 5 and 6 share bit 4 with the colour
        // functions 1 to 4 and add bit 0x80.
        const std::pair<uint32_t, int32_t> functions[] = {{0, 1}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 0x84}, {6, 0x84}};
        for (const auto& [id, category] : functions)
            addObject(Function(QString("f%1").arg(id), category), id);

        FixtureModelElement rgbwa;
        rgbwa.flags = FixtureModelElement::CmyMixing;
        for (uint32_t f : {0u, 1u, 2u, 3u, 5u, 6u})
            rgbwa.parameters[f] = makeParameter({ParamRange(0, 255, "Level", ParamRange::Proportional)});
        FixtureModelElement tunable;
        for (uint32_t f : {0u, 4u})
            tunable.parameters[f] = makeParameter({ParamRange(0, 255, "Level", ParamRange::Proportional)});
        addObject(makeModel(rgbwa, 1), RGBWA);
        addObject(makeModel(tunable, 1, 0x4321), TUNABLE);
        // Arguments after the element list are the effect order and the DALI colour type, 3 or 2.
        addFixture(0, RGBWA, {0}, 0, 3);
        addFixture(1, RGBWA, {1}, 1, 3);
        addFixture(2, TUNABLE, {2}, 2, 2);
        addFixture(3, TUNABLE, {3}, 3, 2);
        context.commit();

        editor = std::make_unique<Editor>(&selection, Editor::EffectOrder(), std::make_unique<RecordingEngine>(log));
        editor->activate();
        editor->setLookProvider(provider);
    }

    void TearDown() override
    {
        editor.reset();
        EditorDatabase::TearDown();
    }

    void selectElements(std::initializer_list<size_t> ids)
    {
        selection.select(ids);
        editor->onSelectionChanged(false, true);
    }

    std::map<uint8_t, uint8_t> levels(uint32_t element) const
    {
        // An element without an entry reads as an empty map, so an empty result does not tell a
        // missing entry from one without levels.
        const auto found = editor->daliCache().find(element);
        return found == editor->daliCache().end() ? std::map<uint8_t, uint8_t>() : found->second.daliChannelValues;
    }

    // A component of -1 is not part of the edit; 65536 is full scale.
    static IcmyEdit icmy(int32_t intensity, int32_t c = -1, int32_t m = -1, int32_t y = -1, int32_t t = -1)
    {
        IcmyEdit edit;
        edit.intensity.value = intensity;
        edit.cyan.value = c;
        edit.magenta.value = m;
        edit.yellow.value = y;
        edit.colourTemperature.value = t;
        return edit;
    }

    class Provider : public LookProvider
    {
    public:
        int32_t lookOwnerId() const override { return 3; }
        LookReference getLook() const override { return referenceTo(look); }
        Look look;
    };

    FakeSelection selection;
    EngineLog log;
    std::shared_ptr<Provider> provider = std::make_shared<Provider>();
    std::unique_ptr<Editor> editor;
};

TEST(EditorDaliLevels, ConversionsBothWays)
{
    // Rounded to the nearest level: 128 * 255 / 65536 is 0.498 and gives 0, 129 gives 0.502 and so
    // 1. Values outside 0 to 65536 are held at the ends.
    const std::pair<int32_t, uint8_t> toLevel[] = {{0, 0},       {128, 0},     {129, 1},     {32768, 128},
                                                   {65535, 255}, {65536, 255}, {70000, 255}, {-5, 0}};
    for (const auto& [value, level] : toLevel)
        EXPECT_EQ(fractionToLevel(value), level) << value;
    // The way back cuts the fraction: 128 * 65536 / 255 is 32896.5 and gives 32896.
    const std::pair<uint8_t, int32_t> toValue[] = {{0, 0}, {1, 257}, {128, 32896}, {255, 65536}};
    for (const auto& [level, value] : toValue)
        EXPECT_EQ(levelToFraction(level), value) << int(level);
}

TEST_F(EditorDaliTest, FirstEditTakesTheFadeCodeOfTheFadeTimeAtThatMoment)
{
    selectElements({0});
    EXPECT_EQ(editor->applyIcmyEdit(icmy(65536), true, true) & 2, 2) << "a new entry";
    EXPECT_EQ(editor->daliCache().at(0).daliOption, 15) << "no fade time: the largest code";
    EXPECT_EQ(levels(0), (std::map<uint8_t, uint8_t>{{0, 255}}));

    editor->setFadeTime(100);
    EXPECT_EQ(editor->applyIcmyEdit(icmy(32768), true, true) & 2, 0) << "the entry exists";
    EXPECT_EQ(editor->daliCache().at(0).daliOption, 15) << "existing entries keep their code";
    EXPECT_EQ(levels(0).at(0), 128);

    // Element 0 already has an entry and element 1 does not, so just element 1 takes the code for
    // 100.
    selectElements({0, 1});
    editor->applyIcmyEdit(icmy(-1, 0, 0, 0), true, true);
    EXPECT_EQ(editor->daliCache().at(1).daliOption, Dali::fadeTimeCode(100));
    ASSERT_FALSE(log.looks.empty());
    EXPECT_EQ(log.looks.back().daliValues.size(), 2u) << "both entries travel with the preview";
}

TEST_F(EditorDaliTest, ColourNeedsAllThreeComponents)
{
    selectElements({0, 2});
    editor->applyIcmyEdit(icmy(-1, 0, 65536, -1), true, true);
    EXPECT_TRUE(levels(0).empty()) << "no colour key without yellow";
    editor->applyIcmyEdit(icmy(-1, 0, 65536, 32768), false, true);
    EXPECT_TRUE(levels(0).empty()) << "colour not applied";
    // The edit carries a temperature, but the last argument holds it back, so level 4 stays
    // absent.
    editor->applyIcmyEdit(icmy(-1, 0, 65536, 32768, 65536), true, false);
    EXPECT_EQ(levels(0), (std::map<uint8_t, uint8_t>{{1, 0}, {2, 255}, {3, 128}})) << "temperature not applied";
    editor->applyIcmyEdit(icmy(-1, -1, -1, -1, 0), true, true);
    EXPECT_EQ(levels(0), (std::map<uint8_t, uint8_t>{{1, 0}, {2, 255}, {3, 128}, {4, 0}}))
        << "every DALI element of the selection takes the whole edit";
    // Element 2 has colour levels although its type has no colour parameters.
    EXPECT_EQ(levels(2), levels(0));
}

TEST_F(EditorDaliTest, DirectWhiteSplitsWhiteAndAmberOutOfTheColour)
{
    selectElements({0});
    // Red 255, green 200, blue 100.
    editor->applyIcmyEdit(icmy(65536, 0, levelToFraction(55), levelToFraction(155)), true, true);
    // Levels 1 to 3 hold the complements of red, green and blue: 255 - 200 is 55 and 255 - 100 is
    // 155.
    ASSERT_EQ(levels(0), (std::map<uint8_t, uint8_t>{{0, 255}, {1, 0}, {2, 55}, {3, 155}}));

    // The least of 255, 200 and 100 goes to white, which leaves 155, 100 and 0, stored as 100, 155
    // and 255. The 32768 of this edit then replaces white 100 with 128.
    editor->setGroupParameterValue(RGBWA, 6, 32768);
    // White 100 and amber 200 come out of the colour first; then the new white level.
    EXPECT_EQ(levels(0), (std::map<uint8_t, uint8_t>{{0, 255}, {1, 100}, {2, 155}, {3, 255}, {5, 200}, {6, 128}}));
    EXPECT_TRUE(editor->daliCache().at(0).daliFlag);

    // A second direct edit of a live entry changes its one level only.
    editor->setGroupParameterValue(RGBWA, 1, 65536);
    EXPECT_EQ(levels(0).at(1), 255);
    // Amber stays at 200: the split is made when the entry turns live and is not repeated.
    EXPECT_EQ(levels(0).at(5), 200);
}

TEST_F(EditorDaliTest, IntensityAloneCountsAsWhiteLight)
{
    // With no colour levels in the entry the colour counts as 255, 255, 255. White takes it whole,
    // nothing is left, and the three complements become 255.
    selectElements({0});
    editor->applyIcmyEdit(icmy(32768), true, true);
    // A direct intensity edit: the white light goes into white and amber whole.
    editor->setGroupParameterValue(RGBWA, 0, 65536);
    EXPECT_EQ(levels(0), (std::map<uint8_t, uint8_t>{{0, 255}, {1, 255}, {2, 255}, {3, 255}, {5, 255}, {6, 255}}));

    // An incoming colour level is not white light: the missing colour reads as none.
    selectElements({1});
    editor->applyIcmyEdit(icmy(32768), true, true);
    editor->setGroupParameterValue(RGBWA, 5, 0);
    // Intensity keeps 128 from the edit before, and white starts at 0 because there was no colour
    // to split.
    EXPECT_EQ(levels(1), (std::map<uint8_t, uint8_t>{{0, 128}, {1, 255}, {2, 255}, {3, 255}, {5, 0}, {6, 0}}));
}

TEST_F(EditorDaliTest, ReleasingOneFunctionDropsTheWholeEntry)
{
    selectElements({0});
    editor->applyIcmyEdit(icmy(65536, 0, 0, 0), true, true);
    log.looks.clear();
    editor->releaseFunctions({0});
    EXPECT_FALSE(editor->daliCache().contains(0));
    ASSERT_EQ(log.looks.size(), 1u);
    const std::vector<Lkel>& released = log.looks.back().elements;
    ASSERT_EQ(released.size(), 1u) << "a release element for the listed function only";
    EXPECT_EQ(released[0].getType(), Lkel::LKEL_RELEASE);
    EXPECT_EQ(released[0].fixelId(), 0);
    EXPECT_EQ(released[0].funcId(), 0);
}

TEST_F(EditorDaliTest, ReadingLevelsBack)
{
    selectElements({0, 2});
    editor->applyIcmyEdit(icmy(65536, 0, 0, 0, 32768), true, true);
    std::vector<IcmyEdit> edits;
    editor->collectIcmyValues(edits, true);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].intensity.value, 65536);
    EXPECT_EQ(edits[0].cyan.rangeIndex, 0);
    EXPECT_EQ(edits[0].cyan.value, 0);
    EXPECT_EQ(edits[0].colourTemperature.rangeIndex, -1) << "the RGBWA type has no temperature";
    EXPECT_EQ(edits[1].cyan.rangeIndex, -1) << "the tunable type mixes no colour";
    // 32768 was stored as level 128, so it reads back as 32896.
    EXPECT_EQ(edits[1].colourTemperature.value, levelToFraction(128));

    // The output of a device with white and amber but no levels for them is derived.
    Editor::ColourValues values;
    selectElements({0});
    editor->collectOutputValues(values);
    const std::map<uint32_t, std::set<int32_t>> expected = {
        {0, {65536}}, {1, {65536}}, {2, {65536}}, {3, {65536}}, {5, {65536}}, {6, {65536}}};
    EXPECT_EQ(values[RGBWA], expected) << "white light: all of it in white and amber";
    editor->collectCachedValues(values);
    // The map still holds six functions from the call before, so a count of 4 shows that they are
    // replaced. The entry also has level 4 from the temperature, but this type has no such
    // parameter.
    EXPECT_EQ(values[RGBWA].size(), 4u) << "the cache shows the levels as they are";

    // A live entry stops the colour editor's collection.
    editor->setGroupParameterValue(RGBWA, 6, 0);
    editor->collectIcmyValues(edits, true);
    EXPECT_TRUE(edits.empty());
}

TEST_F(EditorDaliTest, EntriesTravelWithTheLook)
{
    selectElements({0, 2});
    editor->applyIcmyEdit(icmy(32768), true, true);
    Look saved;
    editor->saveToLook(saved);
    EXPECT_EQ(saved.daliValues, editor->daliCache());

    // Releasing function 0 drops the entries of both selected elements, so the load starts from an
    // empty cache.
    editor->releaseFunctions({0});
    EXPECT_TRUE(editor->daliCache().empty());
    editor->loadLook(saved);
    EXPECT_EQ(editor->daliCache(), saved.daliValues);

    editor->setLookProvider(nullptr);
    EXPECT_TRUE(editor->daliCache().empty()) << "no provider, no values";
}

} // namespace editor_dali_test
