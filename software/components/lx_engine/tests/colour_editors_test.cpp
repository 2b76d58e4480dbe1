/*
 * Checks two colour editors that sit on one shared Editor: one sets named channels directly, the
 * other works with intensity and a colour. Users think in red, green and blue while the fixtures'
 * functions 1 to 3 are cyan, magenta and yellow, so values are inverted on the way in and again on
 * the way out. The fixture class builds a small project, and the tests select elements, set values
 * and compare the editor's DMX or DALI cache with what the colour editors report back.
 */
#include <gtest/gtest.h>

#include <QtCore/QAssociativeIterable>
#include <QtCore/QVariant>

#include "editor/colour_value_scale.h"
#include "editor/direct_colour_editor.h"
#include "editor/editor.h"
#include "editor/icmy_editor.h"
#include "editor_test_support.h"

namespace colour_editors_test {

using namespace editor_test;

TEST(ColourValueScale, ByteAndInternalValues)
{
    using namespace ColourValueScale;
    // Bytes map to the internal range 0 to 65536 by rounding v * 255 / 65536 to the nearest whole
    // number: 128 gives 0.498 and becomes 0, 129 gives 0.502 and becomes 1.
    const std::pair<int32_t, int32_t> toByte[] = {{0, 0}, {128, 0}, {129, 1}, {32768, 128}, {32769, 128}, {65536, 255}};
    for (const auto& [v, b] : toByte)
        EXPECT_EQ(internalToByte(v), b) << v;
    // The way back is rounded too: 128 * 65536 / 255 is 32896.6 and becomes 32897, where cutting
    // would give 32896. 0 and 255 meet the ends of the range exactly.
    const std::pair<int32_t, int32_t> toInternal[] = {{0, 0}, {1, 257}, {128, 32897}, {254, 65279}, {255, 65536}};
    for (const auto& [b, v] : toInternal)
        EXPECT_EQ(byteToInternal(b), v) << b;
    EXPECT_EQ(shownValue(1, 65536), 0) << "cyan is shown as red";
    EXPECT_EQ(shownValue(5, 65536), 65536);
}

TEST(DirectColourEditor, ValueLookupTravelsInVariants)
{
    DirectColourEditor editor(nullptr);
    const QVariant variant = QVariant::fromValue(ValueLookup{{QStringLiteral("Red"), 3}, {QStringLiteral("Lime"), 9}});
    // The lookup is read here through Qt's generic associative view, by key and without naming its
    // type, so the conversion has to be known to the meta-type system.
    ASSERT_TRUE(variant.canConvert<QAssociativeIterable>());
    const QAssociativeIterable iterable = variant.value<QAssociativeIterable>();
    EXPECT_EQ(iterable.size(), 2);
    EXPECT_EQ(iterable.value(QStringLiteral("Lime")).value<unsigned char>(), 9);
    EXPECT_TRUE(QMetaType::canView(QMetaType::fromType<ValueLookup>(), QMetaType::fromType<QAssociativeIterable>()))
        << "a mutable view too";
    EXPECT_TRUE(QMetaType::fromName("ValueLookup").isValid());
}

// Hue-table fixture types (direct colour): type 0 with red, green and blue of its own
// functions 1-3 and no emitter names; type 1 the same plus an emitter "Amber" on function
// 5; type 2 only an emitter "Amber" on function 6. Elements 0 and 1 are of type 0, 2 of
// type 1, 3 of type 2. Type 3 is a plain DMX type with intensity and cyan, magenta and
// yellow (element 4); element 5 is a DALI colour fixture.
class ColourEditorsTest : public EditorDatabase
{
protected:
    void SetUp() override
    {
        EditorDatabase::SetUp();
        Archive::EditContext context;
        // The objects are created from the bottom up, functions, then types, then fixtures, all in
        // one edit context that is committed before the editor is built.
        const std::pair<uint32_t, int32_t> functions[] = {{0, 1}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 0x80}, {6, 0x80}};
        for (const auto& [id, category] : functions)
            addObject(Function(QString("f%1").arg(id), category), id);

        // Makes an element that mixes through hue tables, with one full-range proportional
        // parameter for each listed function.
        const auto direct = [](std::initializer_list<uint32_t> parameters) {
            FixtureModelElement entry;
            entry.flags = FixtureModelElement::HueTableMixing;
            for (uint32_t f : parameters)
                entry.parameters[f] = makeParameter({ParamRange(0, 255, "Mix", ParamRange::Proportional)});
            return entry;
        };
        addObject(makeModel(direct({1, 2, 3}), 1, 0x100), 0);
        // The hue table ties the name "Amber" to function 5 in this type and to function 6 in the
        // next. The shared name is what later joins two different functions in one channel.
        FixtureModel withAmber = makeModel(direct({1, 2, 3, 5}), 1, 0x101);
        withAmber.hueTables.push_back(HueTable());
        withAmber.hueTables.back().functionId = 5;
        withAmber.hueTables.back().name = QStringLiteral("Amber");
        addObject(withAmber, 1);
        FixtureModel amberOnly = makeModel(direct({6}), 1, 0x102);
        amberOnly.hueTables.push_back(HueTable());
        amberOnly.hueTables.back().functionId = 6;
        amberOnly.hueTables.back().name = QStringLiteral("Amber");
        addObject(amberOnly, 2);
        FixtureModelElement plain;
        plain.flags = FixtureModelElement::CmyMixing;
        for (uint32_t f : {0u, 1u, 2u, 3u})
            plain.parameters[f] = makeParameter({ParamRange(0, 255, "Level", ParamRange::Proportional)});
        addObject(makeModel(plain, 1, 0x103), 3);

        addFixture(0, 0, {0}, 0);
        addFixture(1, 0, {1}, 1);
        addFixture(2, 1, {2}, 2);
        addFixture(3, 2, {3}, 3);
        addFixture(4, 3, {4}, 4);
        // The extra last argument is what makes this fixture a DALI one; its type is the same
        // plain type that element 4 uses over DMX.
        addFixture(5, 3, {5}, 5, 1);
        context.commit();

        editor = std::make_unique<Editor>(&selection, Editor::EffectOrder(), std::make_unique<RecordingEngine>(log));
        editor->activate();
        editor->setLookProvider(provider);
        direct_ = std::make_unique<DirectColourEditor>(editor.get());
        icmy = std::make_unique<IcmyEditor>(editor.get());
    }

    void TearDown() override
    {
        // Both colour editors were given a pointer to the editor, so they go first, and all three
        // go before the database is torn down.
        icmy.reset();
        direct_.reset();
        editor.reset();
        EditorDatabase::TearDown();
    }

    // Selects elements and brings everything up to date in the needed order: the editor learns of
    // the selection first, then each colour editor works out which functions it can edit, and only
    // then reads their values.
    void selectElements(std::initializer_list<size_t> ids)
    {
        selection.select(ids);
        editor->onSelectionChanged(false, true);
        icmy->refreshEditableFunctions();
        direct_->refreshEditableFunctions();
        icmy->refresh();
        direct_->refresh();
    }

    // Reads one DMX value from the cache. An element or function with no entry makes at() throw,
    // which fails the test instead of passing as 0.
    uint16_t dmx(uint32_t element, uint32_t f) const { return editor->dmxCache().elements.at(element).functions.at(f).value; }

    // Supplies an empty look under a fixed owner id, so that the values seen in the tests come
    // from their own edits.
    class Provider : public LookProvider
    {
    public:
        int32_t lookOwnerId() const override { return 2; }
        LookReference getLook() const override { return referenceTo(Look()); }
    };

    // Declared before the editor, which is given its address, so that it is destroyed after it.
    FakeSelection selection;
    EngineLog log;
    std::shared_ptr<Provider> provider = std::make_shared<Provider>();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<DirectColourEditor> direct_;
    std::unique_ptr<IcmyEditor> icmy;
};

TEST_F(ColourEditorsTest, DirectChannelsByTheNamesTheTypesGiveThem)
{
    selectElements({0, 2, 3});
    ASSERT_TRUE(direct_->available());
    std::vector<QString> names;
    for (const ColourChannel& channel : direct_->channels())
        names.push_back(channel.name);
    EXPECT_EQ(names, (std::vector<QString>{"Red", "Green", "Blue", "Amber"}));
    // Each channel maps a fixture type to that type's function. Type 2 has no red, so it does not
    // appear here.
    EXPECT_EQ(direct_->channels()[0].parameters, (std::map<int32_t, uint32_t>{{0, 1}, {1, 1}}));
    EXPECT_EQ(direct_->channels()[3].parameters, (std::map<int32_t, uint32_t>{{1, 5}, {2, 6}})) << "one shared channel";
    // Function 0 is listed as well, although none of the three types has it.
    EXPECT_EQ(direct_->functionNumbers(), (std::vector<uint32_t>{0, 1, 2, 3, 5, 6}));

    // Element 4 mixes plain cyan, magenta and yellow. One such element is enough to switch the
    // whole direct editor off and empty its lists.
    selectElements({0, 4});
    EXPECT_FALSE(direct_->available()) << "not every element mixes directly";
    EXPECT_TRUE(direct_->channels().empty());
    EXPECT_TRUE(direct_->functionNumbers().empty());
}

TEST_F(ColourEditorsTest, DirectValuesAreInvertedForCyanMagentaYellow)
{
    selectElements({0, 1});
    direct_->setValue(QStringLiteral("Red"), 255);
    EXPECT_EQ(dmx(0, 1), 0) << "full red is no cyan";
    EXPECT_EQ(dmx(1, 1), 0);
    // Read back through the same inversion, the stored 0 is shown as 255 again.
    EXPECT_EQ(direct_->values().at(QStringLiteral("Red")), 255);
    EXPECT_TRUE(direct_->selectionIsLive());

    direct_->setValue(QStringLiteral("Red"), 0);
    EXPECT_EQ(dmx(0, 1), 255);
    EXPECT_EQ(direct_->values().at(QStringLiteral("Red")), 0);

    direct_->setValue(QStringLiteral("Lime"), 9);  // no such channel: nothing happens
    EXPECT_EQ(dmx(0, 1), 255);
}

TEST_F(ColourEditorsTest, SharedChannelShowsAValueOnlyWhenTheTypesAgree)
{
    selectElements({2, 3});
    // One call writes function 5 on element 2 and function 6 on element 3, so both types hold 100
    // and agree.
    direct_->setValue(QStringLiteral("Amber"), 100);
    EXPECT_EQ(direct_->values().at(QStringLiteral("Amber")), 100);

    // Only type 2 is set to full, leaving 100 on type 1. With two different answers the channel
    // has no entry at all, rather than one of the two values.
    editor->setGroupParameterValue(2, 6, 65536);
    direct_->refresh();
    EXPECT_FALSE(direct_->values().contains(QStringLiteral("Amber")));
}

TEST_F(ColourEditorsTest, MixedLiveSelectionLeavesTheValuesAsTheyWere)
{
    selectElements({0});
    direct_->setValue(QStringLiteral("Green"), 40);
    const ValueLookup before = direct_->values();
    ASSERT_EQ(before.at(QStringLiteral("Green")), 40);

    // The channels stay as last computed; only the values are asked again.
    selection.select({0, 1});
    editor->onSelectionChanged(false, true);
    int emitted = 0;
    QObject::connect(direct_.get(), &DirectColourEditor::valuesChanged, [&] { ++emitted; });
    direct_->refresh();
    // Keeping the old values also means that no change signal is sent.
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(direct_->values(), before);
    EXPECT_FALSE(direct_->selectionIsLive());
}

TEST_F(ColourEditorsTest, IcmyColourGoesToIntensityAndAFullColour)
{
    selectElements({4});
    EXPECT_EQ(icmy->editable(), IcmyEditor::IntensityEditable | IcmyEditor::ColourEditable);
    // 0 is the index of the type's only range for the function; -1 means that there is none, as
    // for the colour temperature this type lacks.
    EXPECT_EQ(icmy->intensityRange(), 0);
    EXPECT_EQ(icmy->cyanRange(), 0);
    EXPECT_EQ(icmy->colourTemperatureRange(), -1);

    // The largest component, 255, becomes the intensity. Green 128 is 32897 internally; inverted
    // that is 32639, which rounds to 127 for magenta.
    icmy->setColour(RGBData(255, 128, 0, 255, 128, RGBData::COMPLETE));
    EXPECT_EQ(dmx(4, 0), 255);
    EXPECT_EQ(dmx(4, 1), 0);
    EXPECT_EQ(dmx(4, 2), 127);
    EXPECT_EQ(dmx(4, 3), 255);

    icmy->refresh();
    ASSERT_EQ(icmy->colours().size(), 1u);
    // The round trip is exact here: magenta 127 is read back as green 128.
    EXPECT_EQ(icmy->colours()[0], RGBData(255, 128, 0, 255, 128, RGBData::COMPLETE));
    EXPECT_EQ(icmy->intensity().state, SelectionSets::CommonValue::Uniform);
    EXPECT_EQ(icmy->intensity().value, 255);

    icmy->setColour(RGBData(0, 0, 0, 255, 128, RGBData::COMPLETE));
    EXPECT_EQ(dmx(4, 0), 0) << "black: no intensity";
    EXPECT_EQ(dmx(4, 1), 255) << "and full cyan, magenta and yellow";
    EXPECT_EQ(dmx(4, 3), 255);

    icmy->releaseColourFunctions();
    // Releasing covers the intensity too. Its entry stays in the cache but no longer belongs to
    // the look.
    EXPECT_FALSE(editor->dmxCache().elements.at(4).functions.at(0).inLook());
}

TEST_F(ColourEditorsTest, IcmyOnDaliElementsAloneAsksInDaliMode)
{
    selectElements({5});
    EXPECT_EQ(icmy->editable(), IcmyEditor::IntensityEditable | IcmyEditor::ColourEditable);
    EXPECT_EQ(icmy->intensityRange(), -1) << "DALI elements have no edit ranges";

    const struct
    {
        RGBData colour;
        // Keys are the function numbers: 0 for intensity, 1 to 3 for cyan, magenta and yellow. In
        // the second row the intensity takes half the brightness and the colour is stretched to
        // full, so green 127 leaves 128 for magenta.
        std::map<uint8_t, uint8_t> levels;
    } rows[] = {
        {RGBData(255, 128, 0, 255, 128, 31), {{0, 255}, {1, 0}, {2, 127}, {3, 255}}},
        // Intensity 32897; the colour normalised to 255, 127, 0.
        {RGBData(128, 64, 0, 255, 128, 31), {{0, 128}, {1, 0}, {2, 128}, {3, 255}}},
        {RGBData(0, 0, 0, 255, 128, 31), {{0, 0}, {1, 255}, {2, 255}, {3, 255}}},
    };
    for (const auto& row : rows) {
        icmy->setColour(row.colour);
        EXPECT_EQ(editor->daliCache().at(5).daliChannelValues, row.levels) << int(row.colour.red);
    }

    // The last row left black with no intensity, so a visible colour is set again before the
    // intensity is changed alone.
    icmy->setColour(RGBData(255, 128, 0, 255, 128, 31));
    icmy->setIntensity(51);
    icmy->refresh();
    ASSERT_EQ(icmy->colours().size(), 1u);
    // The colour reported is the stored one times the intensity: 255 * 51 / 255 is 51, and 128 *
    // 51 / 255 is 25.6, rounded to 26.
    EXPECT_EQ(icmy->colours()[0], RGBData(51, 26, 0, 255, 128, RGBData::COMPLETE)) << "scaled by the intensity";
    EXPECT_EQ(icmy->intensity().value, 51);
}

} // namespace colour_editors_test
