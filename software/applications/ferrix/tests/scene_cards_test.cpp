/*
 * Checks the scene editing cards against real controllers over a small fixture database. Each test
 * builds a card on a controller, selects elements, then drives the card's widgets or emits their
 * signals by hand. The write goes through the controller into one shared Editor, whose
 * lookModified signal refreshes the controllers, and these in turn update the card. Results are
 * read on both sides: the value in the editor's DMX cache or the controller, and what the card
 * shows. A card listens to its controller, so tests change the selection through selectElements()
 * and not through the selection alone.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>

#include "appengine/scene_editor.h"
#include "editor/direct_colour_editor.h"
#include "editor/icmy_editor.h"
#include "editor_test_support.h"
#include "korvel_widgets/colour/colour_palette.h"
#include "korvel_widgets/colour/colour_picker.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "widgets/scene/cards/colour_cards.h"
#include "widgets/scene/cards/colour_temperature_widget.h"
#include "widgets/scene/cards/direct_colour_editor_widget.h"
#include "widgets/scene/cards/function_editor_widgets.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/vertical_label.h"

namespace scene_cards_test {

using namespace editor_test;

// Elements 0 and 1 are of a plain type with intensity and cyan, magenta and yellow
// (functions 0-3); element 2 of a direct colour type with red, green and blue of its own
// (functions 1-3) and an emitter "Nonesuch" the emitter table does not know (function 5).
// The look editor's owner refreshes the colour controllers after every change of the look,
// as the scene editor does.
class SceneCardsTest : public EditorDatabase
{
protected:
    void SetUp() override
    {
        EditorDatabase::SetUp();
        Archive::EditContext context;
        // The names f0 to f6 given here are what a function card shows as its label, as opposed to
        // range names such as "Amber" below.
        const std::pair<uint32_t, int32_t> functions[] = {{0, 1}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 0x80}, {6, 0x80}};
        for (const auto& [id, category] : functions)
            addObject(Function(QString("f%1").arg(id), category), id);
        FixtureModelElement plain;
        plain.flags = FixtureModelElement::CmyMixing;
        for (uint32_t f : {0u, 1u, 2u, 3u})
            plain.parameters[f] = makeParameter({ParamRange(0, 255, "Level", ParamRange::Proportional)});
        addObject(makeModel(plain, 1, 0x103), 0);
        FixtureModelElement direct;
        direct.flags = FixtureModelElement::HueTableMixing;
        for (uint32_t f : {1u, 2u, 3u, 5u})
            direct.parameters[f] = makeParameter({ParamRange(0, 255, "Mix", ParamRange::Proportional)});
        FixtureModel directModel = makeModel(direct, 1, 0x101);
        // The hue table ties function 5 to the name "Nonesuch", and the direct colour card looks
        // its control up by that name.
        directModel.hueTables.push_back(HueTable());
        directModel.hueTables.back().functionId = 5;
        directModel.hueTables.back().name = QStringLiteral("Nonesuch");
        addObject(directModel, 1);
        // A copy of the plain type, so element 3 keeps intensity and colour mixing and gains
        // functions 5 and 6. The Centre flag on 6 gives its spin box a range around zero, where 5
        // counts from 0 to 255.
        FixtureModelElement extendedType = plain;
        extendedType.parameters[5] = makeParameter({ParamRange(0, 255, "Amber", ParamRange::Proportional)});
        extendedType.parameters[6] =
            makeParameter({ParamRange(0, 255, "White", ParamRange::Proportional | ParamRange::Centre)});
        addObject(makeModel(extendedType, 1, 0x104), 2);
        // The second argument picks the model added above: elements 0 and 1 share model 0, element
        // 2 has model 1 and element 3 has model 2.
        addFixture(0, 0, {0}, 0);
        addFixture(1, 0, {1}, 1);
        addFixture(2, 1, {2}, 2);
        addFixture(3, 2, {3}, 3);
        context.commit();

        // Built after the commit, so the fixtures are in the database by the time the editor is
        // activated. The three controllers take a raw pointer to it and therefore come later.
        editor = std::make_unique<Editor>(&selection, Editor::EffectOrder(), std::make_unique<RecordingEngine>(log));
        editor->activate();
        editor->setLookProvider(provider);
        icmy = std::make_unique<IcmyEditor>(editor.get());
        direct_ = std::make_unique<DirectColourEditor>(editor.get());
        extended = std::make_unique<ExtendedFunctionEditor>(editor.get());
        // With icmy as the context object, Qt drops this connection when icmy is destroyed.
        QObject::connect(editor.get(), &Editor::lookModified, icmy.get(), [this] {
            icmy->refresh();
            direct_->refresh();
            emit extended->valuesChanged();
        });
    }

    void TearDown() override
    {
        // The controllers go before the editor they point to, and the editor before the database
        // that EditorDatabase::TearDown() takes away.
        extended.reset();
        direct_.reset();
        icmy.reset();
        editor.reset();
        EditorDatabase::TearDown();
    }

    // Does the work of a selection change in its order: the editor learns of the selection, the
    // controllers work out which functions can be edited, and then they read the values.
    // Refreshing values first would read them for the functions of the previous selection.
    void selectElements(std::initializer_list<size_t> ids)
    {
        selection.select(ids);
        editor->onSelectionChanged(false, true);
        icmy->refreshEditableFunctions();
        direct_->refreshEditableFunctions();
        icmy->refresh();
        direct_->refresh();
        extended->refresh();
        emit extended->valuesChanged();
    }

    // Reads the editor's output instead of a widget, so a card that shows a level without writing
    // it fails. inLook() tells a function the look holds at 0 from one it does not hold.
    uint16_t dmx(uint32_t element, uint32_t f) const { return editor->dmxCache().elements.at(element).functions.at(f).value; }
    bool inLook(uint32_t element, uint32_t f) const { return editor->dmxCache().elements.at(element).functions.at(f).inLook(); }

    // Hands the editor an empty look, which is why cards start inactive until a test writes
    // something.
    class Provider : public LookProvider
    {
    public:
        int32_t lookOwnerId() const override { return 2; }
        LookReference getLook() const override { return referenceTo(Look()); }
    };

    // Declared before the editor, which keeps its address, so it is destroyed after it.
    FakeSelection selection;
    EngineLog log;
    std::shared_ptr<Provider> provider = std::make_shared<Provider>();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<IcmyEditor> icmy;
    std::unique_ptr<DirectColourEditor> direct_;
    std::unique_ptr<ExtendedFunctionEditor> extended;
};

TEST_F(SceneCardsTest, IntensityCardWritesLevelsAndShowsAMixedSelectionEmpty)
{
    IntensityEditorCardWidget card(icmy.get());
    selectElements({0, 1});
    EXPECT_FALSE(card.isActive()) << "no element holds an intensity yet";

    // The test does not show the card, so the button gets an explicit size; mouseClick() without a
    // position aims at the centre of the widget.
    card.levelButton(1)->resize(40, 20);
    QTest::mouseClick(card.levelButton(1), Qt::LeftButton);
    EXPECT_EQ(dmx(0, 0), 191);
    EXPECT_EQ(card.spinBox()->value(), 191);
    EXPECT_TRUE(card.isActive());

    // Narrowing the selection lets the next write reach element 0 alone, leaving 20 against 191
    // for the mixed case.
    selectElements({0});
    card.spinBox()->setValue(20);
    EXPECT_EQ(dmx(0, 0), 20);
    EXPECT_EQ(dmx(1, 0), 191);
    selectElements({0, 1});
    EXPECT_TRUE(card.spinBox()->text().isEmpty()) << "the elements differ";
    // A negative level is how the slider stands for "no shared level"; 0 would claim that both
    // elements are dark. The card stays active all the same, since the elements do hold
    // intensities.
    EXPECT_LT(card.slider()->level(), 0.0f);
    EXPECT_TRUE(card.isActive());
    EXPECT_TRUE(card.clearAction()->isVisible());

    // 0.5 x 255 is 127.5, rounded up to 128. The write replaces both differing levels, not just
    // the first element's.
    emit card.slider()->levelChanged(0.5f);
    EXPECT_EQ(dmx(0, 0), 128);
    EXPECT_EQ(dmx(1, 0), 128);

    card.clearAction()->trigger();
    for (uint32_t f : {0u, 1u, 2u, 3u})
        EXPECT_FALSE(inLook(0, f)) << "Clear knocks out intensity and colour: function " << f;
    EXPECT_FALSE(card.isActive());
    EXPECT_FALSE(card.clearAction()->isVisible());
}

TEST_F(SceneCardsTest, ColourCardAppliesAPickedColourWithoutResettingThePicker)
{
    IcmyEditorWidget card(icmy.get());
    selectElements({0});
    EXPECT_FALSE(card.isActive());
    // One pick changes several functions, yet listeners should hear of it once.
    QSignalSpy values(icmy.get(), &IcmyEditor::valuesChanged);
    emit card.picker()->colourChanged(RGBData(255, 128, 0, 255, 128, RGBData::COMPLETE));
    EXPECT_EQ(values.count(), 1);
    // Magenta is the complement of green: 255 - 128 = 127.
    EXPECT_EQ(dmx(0, 2), 127) << "magenta of the orange";
    EXPECT_TRUE(card.isActive());

    {
        // Puts a colour on the picker that the look does not hold. Blocking the signals keeps it
        // from being applied to the element, so the refresh below has a difference to undo.
        const QSignalBlocker blocker(card.picker());
        card.picker()->setColour(RGBData(1, 2, 3, 255, 128, RGBData::COMPLETE));
    }
    icmy->refresh();
    EXPECT_EQ(card.picker()->colour(), RGBData(255, 128, 0, 255, 128, RGBData::COMPLETE))
        << "outside an apply the picker shows the selection's colour";

    card.clearAction()->trigger();
    // Clear on the colour card takes the intensity out of the look along with the colour.
    EXPECT_FALSE(inLook(0, 0));
    EXPECT_FALSE(inLook(0, 1));
    EXPECT_FALSE(card.isActive());
}

TEST_F(SceneCardsTest, TemperatureCardStaysInactiveWithoutATemperature)
{
    ColourTemperatureEditorCardWidget card(icmy.get());
    selectElements({0});
    // Puts a value into the look first, so the card is inactive for want of a temperature and not
    // because the look is empty.
    icmy->setIntensity(100);
    EXPECT_FALSE(card.isActive());
    EXPECT_TRUE(card.temperatureWidget()->spinBox()->text().isEmpty());
}

TEST_F(SceneCardsTest, SwatchSavesOnlyASingleSelectedColour)
{
    // Without a scene editor there is no palette; the palette's own rules are the scene
    // editor's tests'.
    StaticSceneColourSwatchDataProvider provider(icmy.get(), nullptr);
    // The name provider means the local swatch provider here; it hides the fixture's look
    // provider.
    ColourSwatchCardWidget card(&provider);
    EXPECT_FALSE(card.isActive());
    selectElements({0});
    icmy->setColour(RGBData(255, 0, 0, 255, 128, RGBData::COMPLETE));
    selectElements({1});
    icmy->setColour(RGBData(0, 255, 0, 255, 128, RGBData::COMPLETE));
    selectElements({0, 1});
    // Two elements with different colours give two entries. Without this check the refusal below
    // could also come from there being no colour at all.
    ASSERT_EQ(icmy->colours().size(), 2u);
    EXPECT_FALSE(provider.canSaveColour());
    EXPECT_FALSE(card.swatchWidget()->saveAction()->isEnabled());
    selectElements({0});
    EXPECT_TRUE(provider.canSaveColour());
    EXPECT_TRUE(card.swatchWidget()->saveAction()->isEnabled());
    EXPECT_FALSE(card.isActive()) << "the swatch card never offers Clear";

    // Blue's complement in yellow is 255 - 255 = 0.
    provider.applyColour(RGBData(0, 0, 255, 255, 128, RGBData::COMPLETE));
    EXPECT_EQ(dmx(0, 3), 0) << "blue: no yellow";
}

TEST_F(SceneCardsTest, DirectCardOneControlPerChannelWithSharedLevelsOnly)
{
    DirectColourEditorWidget card(direct_.get());
    selectElements({2});
    // Red, green and blue from functions 1 to 3, and the emitter on function 5.
    ASSERT_EQ(card.parameterWidgets().size(), 4u);
    DirectParameterWidget* unknown = card.parameterWidget(QStringLiteral("Nonesuch"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->slider()->colour(), QColor(Qt::white)) << "an emitter the table does not know";
    EXPECT_EQ(unknown->slider()->objectName(), QStringLiteral("hueTableParameterSlider"));

    DirectParameterWidget* red = card.parameterWidget(QStringLiteral("Red"));
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->spinBox()->text().isEmpty()) << "not driven directly yet: no shared level";
    EXPECT_FALSE(card.isActive());
    // Driving one channel gives every channel of the element a level, so the loop below expects an
    // entry for each control and not for Red alone.
    emit red->slider()->levelChanged(0.5f);
    EXPECT_EQ(red->spinBox()->value(), 128);
    const ValueLookup& after = direct_->values();
    EXPECT_EQ(after.at(QStringLiteral("Red")), 128);
    // The other channels now show the levels the controller reports for them.
    for (const auto& [name, widget] : card.parameterWidgets()) {
        ASSERT_TRUE(after.contains(name)) << name.toStdString();
        EXPECT_EQ(widget->spinBox()->value(), after.at(name)) << name.toStdString();
    }
    EXPECT_TRUE(card.isActive());

    // The order of the controls is the controller's.
    std::vector<QString> order;
    // The last layout item is the stretch, which has no widget, so the loop stops one short of it;
    // the cast relies on the items before it being parameter widgets.
    for (int i = 0; i + 1 < card.row()->layout()->count(); ++i)
        order.push_back(static_cast<DirectParameterWidget*>(card.row()->layout()->itemAt(i)->widget())->name());
    std::vector<QString> expected;
    for (const ColourChannel& channel : direct_->channels())
        expected.push_back(channel.name);
    EXPECT_EQ(order, expected);

    selectElements({0});
    EXPECT_TRUE(card.parameterWidgets().empty()) << "no direct colour: the widgets are gone";
    EXPECT_EQ(card.row()->layout()->count(), 1) << "only the closing stretch";
}

TEST_F(SceneCardsTest, ExtendedStripShowsOneCardPerFunctionBehindShowMore)
{
    ExtendedFunctionEditorWidget strip(extended.get());
    strip.retranslateUi();
    selectElements({0});
    EXPECT_FALSE(strip.toggleAction()->isVisible()) << "no extended functions";
    selectElements({3});
    ASSERT_EQ(strip.cards().size(), 2u);
    EXPECT_EQ(strip.cards()[0]->functionId(), 5);
    EXPECT_EQ(strip.cards()[1]->functionId(), 6);
    EXPECT_TRUE(strip.toggleAction()->isVisible());
    // isHidden() reads the widget's own hidden flag. isVisible() would be false in either state,
    // because the strip itself is not shown.
    EXPECT_TRUE(strip.container()->isHidden());
    EXPECT_EQ(strip.toggleAction()->text(), QStringLiteral("Show more"));

    strip.toggleAction()->trigger();
    EXPECT_FALSE(strip.container()->isHidden());
    EXPECT_EQ(strip.toggleAction()->text(), QStringLiteral("Show less"));
    strip.toggleAction()->trigger();
    EXPECT_TRUE(strip.container()->isHidden());
    EXPECT_EQ(strip.toggleAction()->text(), QStringLiteral("Show more"));

    // Compares addresses: a refresh with an unchanged function list must reuse the widgets, or a
    // card would be replaced while someone is using it.
    FunctionEditorWidget* first = strip.cards()[0];
    emit extended->editableFunctionsChanged();
    EXPECT_EQ(strip.cards()[0], first) << "the same functions keep their cards";
}

TEST_F(SceneCardsTest, FunctionCardSliderAndCentredSpinBox)
{
    FunctionEditorWidget amber(extended.get());
    FunctionEditorWidget white(extended.get());
    selectElements({3});
    amber.setFunction(5);
    white.setFunction(6);
    EXPECT_EQ(amber.label()->text(), QStringLiteral("f5"));
    ASSERT_TRUE(amber.isSliderMode());
    EXPECT_EQ(amber.stack()->currentIndex(), 0);
    EXPECT_FALSE(amber.isActive());

    // The slider runs over 16 bits but the function has 8: 32768 x 255 / 65535 is about 127.5,
    // stored as byte 128 and widened again by 257 to 32896.
    amber.slider()->setValue(32768);
    std::vector<EditValue> values;
    extended->distinctParameterValues(5, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].rangeIndex, 0);
    EXPECT_EQ(values[0].value, 128 * 257) << "50 % comes back as the byte 128";
    EXPECT_TRUE(amber.isActive());
    EXPECT_EQ(amber.spinBox()->value(), 128) << "(32896 x 255 + 32768) >> 16";
    EXPECT_EQ(amber.spinBox()->minimum(), 0);
    EXPECT_EQ(amber.spinBox()->maximum(), 255);

    white.slider()->setValue(0);
    // The same 256 steps as 0 to 255, moved down by 127, so a shown 0 is byte 127.
    EXPECT_EQ(white.spinBox()->minimum(), -127);
    EXPECT_EQ(white.spinBox()->maximum(), 128);
    white.spinBox()->setValue(0);
    extended->distinctParameterValues(6, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].value, 32639) << "(0 + 127) x 65536 / 255";

    amber.clearAction()->trigger();
    // The vector still holds the value of function 6, so the call has to empty it even when it
    // finds nothing.
    extended->distinctParameterValues(5, values);
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(amber.isActive());
}

} // namespace scene_cards_test
