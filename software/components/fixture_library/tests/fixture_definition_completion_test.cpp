/*
 * Checks what the parser does with a fixture type beyond reading its lines: it refuses
 * inconsistent elements, adds derived parameters and flags, numbers repeated elements and gives
 * visible ones a position. The tests assemble a definition as text from head(), element() or
 * literal lines, run it through parse() or parseWith(), and examine the returned pair of model and
 * error text. An empty error means that the definition was accepted. Some messages begin with a
 * line number, so the expected texts depend on exactly how many lines head() and element() write.
 */
#include <gtest/gtest.h>

#include "fixture_library_test_support.h"

namespace fixture_definition_completion_test {

using namespace fixture_library_test;
using E = FixtureModelElement;

// One element of the given channels ("parameter = X", "range = 0, 255, %" each) after a
// "fixture" patch group; the type closes at the end of the text.
QByteArray element(std::initializer_list<const char*> functions, const char* type = nullptr)
{
    QByteArray text = head() + "patchgroup = fixture\n";
    for (const char* function : functions) {
        // The range stays 0 to 255 even for a 16-bit type, so a highlight of 65535 in a test
        // follows from the type and not from the range.
        text += QByteArray("parameter = ") + function + "\nrange = 0, 255, %\n";
        if (type)
            text += QByteArray("type = ") + type + "\n";
    }
    return text;
}

const Parameter* parameterOf(const FixtureModel& model, const char* function)
{
    // Looks only at the first element; tests with several elements index the model themselves.
    return model.elements.at(0).parameter(functionId(function));
}

TEST(FixtureDefinitionCompletion, ColourRuleErrors)
{
    struct Row
    {
        const char* what;
        QByteArray text;
        const char* error;
    };
    const Row rows[] = {
        {"cyan and magenta", element({"Cyan", "Magenta"}),
         "Line 9: Specifying Cyan, Magenta or Yellow requires all 3 functions in the same element"},
        {"amber without colour", element({"Intensity", "Amber"}),
         "Line 9: Specifying Amber requires Cyan, Magenta and Yellow functions in the same element"},
        {"warm white with colour temperature", element({"Warm White", "Cool White", "Colour Temperature"}),
         "Line 11: Cannot specify warm/cold white with Colour Temperature function"},
        {"warm white alone", element({"Warm White"}),
         "Line 7: Specifying Warm/Cold White without White function requires Warm White and Cool White functions"},
        {"same function twice", element({"Zoom", "Zoom"}), "Duplicate parameter 'Zoom'"},
        {"parameter without range", head() + "patchgroup = fixture\nparameter = Zoom\n", "No paramranges specified"},
        {"element without channels", head() + "patchgroup = fixture\nelement = Empty\nelementcount = 1\n",
         "No parameters specified"},
        {"empty patch point", head() + "patchgroup = A\npatchgroup = B\nparameter = Zoom\nrange = 0, 255, %\n",
         "Empty patch point specified"},
        {"too many copies", element({"Zoom"}) + "elementcount = 70000\n", "Line 8: Too many elements"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parse(row.text).second, QString::fromLatin1(row.error)) << row.what;
}

TEST(FixtureDefinitionCompletion, WholeTypeChecks)
{
    // One valid element shared by the rows, so that an error can only come from the header lines
    // that a row changes. Rows that leave out a header line spell out the whole header instead of
    // calling head().
    const QByteArray channels = "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\n";
    struct Row
    {
        const char* what;
        QByteArray text;
        const char* error;
    };
    // With manuid 100 a uuid can take the place of a missing modelid, and without either the model
    // key is invalid. With manuid 3 a missing modelid has a message of its own. A fountain is
    // accepted with no shape line but refused as circular, while led takes an explicit square
    // shape.
    const Row rows[] = {
        {"no name", "fixture = \nmanuid = 3\nmodelid = 1\nclass = led\n" + channels, "No name specified"},
        {"no class", "fixture = T\nmanuid = 3\nmodelid = 1\n" + channels, "Model class is not set"},
        {"no manufacturer", "fixture = T\nmodelid = 1\nclass = led\n" + channels, "Invalid manufacturer id"},
        {"custom without model or uuid", "fixture = T\nmanuid = 100\nclass = led\n" + channels, "Invalid model key"},
        {"custom with uuid", "fixture = T\nmanuid = 100\nclass = led\nuuid = {0a1a5000-0000-4000-8000-000000000009}\n" + channels,
         ""},
        {"no model", "fixture = T\nmanuid = 3\nclass = led\n" + channels, "ModelId not set"},
        {"no elements", head(), "No elements specified"},
        {"fountain is square", head("fountain") + channels, ""},
        {"fountain made circular", head("fountain") + "shape = circular\n" + channels,
         "Fountain fixtures must have a square shape"},
        {"square led", head("led") + "shape = square\n" + channels, ""},
        {"square kvessa", head("kvessa") + "shape = square\n" + channels, ""},
        {"square wash", head("wash") + "shape = square\n" + channels,
         "Only LED and fountain fixtures can have a shape that isn't round"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parse(row.text).second, QString::fromLatin1(row.error)) << row.what;
}

TEST(FixtureDefinitionCompletion, DimensionsFollowTheClass)
{
    const QByteArray channels = "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\n";
    struct Row
    {
        QByteArray text;
        uint16_t width;
        uint16_t height;
    };
    // Sizes are kept in tenths of the unit used by the dimensions line, so 12.5x4 becomes 125 by
    // 40. Without that line the class supplies them: 10240 each way for led, 600 for spot and
    // mirror.
    const Row rows[] = {
        {head("spot") + channels, 600, 600},
        {head("mirror") + channels, 600, 600},
        {head("led") + channels, 10240, 10240},
        {head("led") + "dimensions = 12.5x4\n" + channels, 125, 40},
        // A dimensions line before the class keeps its sizes.
        {"fixture = T\nmanuid = 3\nmodelid = 1\ndimensions = 100x50.5\nclass = wash\n" + channels, 1000, 505},
    };
    for (const Row& row : rows) {
        const auto [model, error] = parse(row.text);
        // Leaves the test on an error, because the lines below index the model's first element.
        ASSERT_EQ(error, QString()) << row.text.constData();
        EXPECT_EQ(model.spec.elementWidth, row.width) << row.text.constData();
        EXPECT_EQ(model.spec.elementHeight, row.height) << row.text.constData();
        // The flag must be set for the mirror row and clear for the other classes in the table.
        EXPECT_EQ(model.elements[0].extraFlag, model.spec.modelClass == ModelClassMirror);
    }
}

TEST(FixtureDefinitionCompletion, OnlyWhiteBecomesIntensity)
{
    // A lone White channel is turned into the Intensity instead of getting a derived one beside
    // it. It therefore keeps offset 0, stays a real channel, and no longer counts as White.
    const auto [model, error] = parse(element({"White"}, "htp16bit"));
    ASSERT_EQ(error, QString());
    const E& white = model.elements[0];
    EXPECT_FALSE(white.hasParameter(functionId("White")));
    const Parameter* intensity = parameterOf(model, "Intensity");
    ASSERT_NE(intensity, nullptr);
    EXPECT_FALSE(intensity->isVirtual);
    EXPECT_EQ(intensity->patchOffset, 0);
    EXPECT_FALSE(white.flags & E::HasWhite);
    // It then counts as a 16-bit intensity, so the derived colour is 16-bit.
    EXPECT_EQ(parameterOf(model, "Cyan")->type, Ltp16Bit);
}

TEST(FixtureDefinitionCompletion, WarmAndCoolWhiteWithColour)
{
    // The five channels take offsets 0 to 4. The text has no White, so Cool White is turned into
    // White, and Intensity and Colour Temperature are then added as virtual parameters.
    const auto [model, error] = parse(element({"Cyan", "Magenta", "Yellow", "Warm White", "Cool White"}));
    ASSERT_EQ(error, QString());
    const E& cell = model.elements[0];
    EXPECT_FALSE(cell.hasParameter(functionId("Cool White")));
    const Parameter* white = parameterOf(model, "White");
    ASSERT_NE(white, nullptr);
    // Offset 4 is the place of the fifth channel, Cool White, which shows that White took over
    // that channel and was not added as a new one.
    EXPECT_EQ(white->patchOffset, 4);
    EXPECT_EQ(white->highlightValue, 255);
    // The mask leaves other flags out of the comparison, but all three named ones must be set.
    EXPECT_EQ(cell.flags & (E::CmyMixing | E::WarmCoolMixing | E::HasWhite), E::CmyMixing | E::WarmCoolMixing | E::HasWhite);
    const Parameter* intensity = parameterOf(model, "Intensity");
    ASSERT_NE(intensity, nullptr);
    EXPECT_TRUE(intensity->isVirtual);
    EXPECT_EQ(intensity->type, Htp8Bit);
    const Parameter* temperature = parameterOf(model, "Colour Temperature");
    ASSERT_NE(temperature, nullptr);
    EXPECT_TRUE(temperature->isVirtual);
    EXPECT_EQ(temperature->type, Ltp8Bit);
    // Half of the 256 steps of an 8-bit parameter; the 16-bit case in the next test expects 32768,
    // half of 65536.
    EXPECT_EQ(temperature->defaultValue, 128);
    // The real colour parameters follow the derived intensity.
    EXPECT_TRUE(parameterOf(model, "Cyan")->scaledByIntensity);
}

TEST(FixtureDefinitionCompletion, WarmAndCoolWhite16Bit)
{
    // There are no colour channels here, so Cyan is derived as well, unlike in the test above.
    // Each derived parameter takes its width from the 16-bit channels in the text.
    const auto [model, error] = parse(element({"Warm White", "Cool White"}, "ltp16bit"));
    ASSERT_EQ(error, QString());
    EXPECT_EQ(parameterOf(model, "Warm White")->highlightValue, 0xFFFF);
    EXPECT_EQ(parameterOf(model, "Intensity")->type, Htp16Bit);
    EXPECT_EQ(parameterOf(model, "Colour Temperature")->type, Ltp16Bit);
    EXPECT_EQ(parameterOf(model, "Colour Temperature")->defaultValue, 32768);
    EXPECT_EQ(parameterOf(model, "Cyan")->type, Ltp16Bit);
    // Derived colour outside a hue/saturation/brightness element.
    EXPECT_TRUE(model.elements[0].flags & E::VirtualColour);
}

TEST(FixtureDefinitionCompletion, HueSaturationBrightness)
{
    const auto [model, error] = parse(element({"Hue", "Saturation", "Brightness"}));
    ASSERT_EQ(error, QString());
    const E& cell = model.elements[0];
    // VirtualColour is in the mask but not in the expected value, so it must be clear even though
    // Cyan, Magenta and Yellow are derived here.
    EXPECT_EQ(cell.flags & (E::CmyMixing | E::HsbMixing | E::InvertIntensity | E::VirtualColour),
              E::CmyMixing | E::HsbMixing | E::InvertIntensity);
    for (const char* name : {"Intensity", "Cyan", "Magenta", "Yellow"}) {
        const Parameter* derived = parameterOf(model, name);
        ASSERT_NE(derived, nullptr) << name;
        EXPECT_TRUE(derived->isVirtual) << name;
    }
    // The width follows the 8-bit channels of the text, and the derived colour is scaled by this
    // derived intensity.
    EXPECT_EQ(parameterOf(model, "Intensity")->type, Htp8Bit);
    EXPECT_TRUE(parameterOf(model, "Cyan")->scaledByIntensity);
    EXPECT_EQ(parameterOf(model, "Brightness")->highlightValue, 255);
}

TEST(FixtureDefinitionCompletion, IntensityAloneGainsColour)
{
    const auto [model, error] = parse(element({"Intensity"}));
    ASSERT_EQ(error, QString());
    for (const char* name : {"Cyan", "Magenta", "Yellow"}) {
        const Parameter* derived = parameterOf(model, name);
        ASSERT_NE(derived, nullptr) << name;
        EXPECT_EQ(derived->type, Ltp8Bit);
        EXPECT_EQ(derived->defaultValue, 0);
        EXPECT_EQ(derived->highlightValue, 255);
        // The same range that the text "0, 255, %" is parsed into, with 0x2 as the flag of the
        // percent sign.
        EXPECT_EQ(derived->ranges, (std::vector<ParamRange>{ParamRange(0, 255, QString(), 0x2, 0)}));
    }
    EXPECT_EQ(parameterOf(model, "Intensity")->highlightValue, 255);
    // Compares the whole flag word, so this also proves that an intensity alone does not set
    // HasOtherFunctions.
    EXPECT_EQ(model.elements[0].flags, E::VirtualColour);

    // A 16-bit htp intensity without a highlight line is full at 65535.
    const auto [wide, wideError] = parse(element({"Intensity"}, "htp16bit"));
    ASSERT_EQ(wideError, QString());
    EXPECT_EQ(wide.elements[0].parameter(functionId("Intensity"))->highlightValue, 0xFFFF);
    EXPECT_EQ(wide.elements[0].parameter(functionId("Cyan"))->type, Ltp16Bit);
}

TEST(FixtureDefinitionCompletion, ColourWithoutIntensityGainsIntensity)
{
    const auto [model, error] = parse(element({"Cyan", "Magenta", "Yellow", "Amber"}, "ltp16bit"));
    ASSERT_EQ(error, QString());
    // The derived intensity is 16-bit because the colour channels are.
    EXPECT_EQ(parameterOf(model, "Intensity")->type, Htp16Bit);
    // The colour channels are real, so VirtualColour stays clear. Amber is accepted because all
    // three colours stand in the same element.
    EXPECT_EQ(model.elements[0].flags, E::CmyMixing | E::HasAmber);
}

TEST(FixtureDefinitionCompletion, HiddenElementsAreNotCompleted)
{
    // Both elements declare the same single Intensity, so any difference in their parameter counts
    // comes from the hidden line alone.
    const auto [model, error] = parse(head() + "patchgroup = fixture\nelement = Master\nhidden = 1\n"
                                               "parameter = Intensity\nrange = 0, 255, %\nelement = Cell\n"
                                               "parameter = Intensity\nrange = 0, 255, %\n");
    ASSERT_EQ(error, QString());
    ASSERT_EQ(model.elements.size(), 2u);
    EXPECT_EQ(model.elements[0].parameters.size(), 1u);
    // Intensity plus the derived Cyan, Magenta and Yellow.
    EXPECT_EQ(model.elements[1].parameters.size(), 4u);
    // Only visible elements get positions.
    EXPECT_EQ(model.spec.geometry, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
}

TEST(FixtureDefinitionCompletion, RepeatedElementsAreNumberedAfterHiddenOnes)
{
    // Cell has two channels, its intensity and the constant, in the second patch group named. That
    // gives the group 2 and size 2 expected of its patch points below.
    const auto [model, error] =
        parse(head() + "patchgroup = fixture\nelement = Master\nhidden = 1\nparameter = Intensity\n"
                       "range = 0, 255, %\nelement = Cell\npatchgroup = Pixels\nparameter = Intensity\n"
                       "range = 0, 255, %\nconstant = 1\nelementcount = 3\n");
    ASSERT_EQ(error, QString());
    ASSERT_EQ(model.elements.size(), 4u);
    // The number is the position in the whole element list plus one, so the first copy, at index 1
    // after Master, is "Cell 2". Master is not repeated and keeps its bare name.
    const char* names[] = {"Master", "Cell 2", "Cell 3", "Cell 4"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(model.elements[i].name, QString::fromLatin1(names[i]));
        EXPECT_EQ(model.elements[i].index, i);
    }
    // The first copy keeps its patch points, the others one point of the element's size.
    EXPECT_EQ(model.elements[1].patchPoints, (std::vector<PatchPointData>{PatchPointData(2, 2)}));
    EXPECT_EQ(model.elements[3].patchPoints, (std::vector<PatchPointData>{PatchPointData(2, 2)}));
    // Neighbouring elements stand 65536 apart. Master is hidden and takes no place, so four
    // elements give three positions and the first copy starts at 0.
    EXPECT_EQ(model.spec.geometry,
              (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {65536, 0}, {131072, 0}}));
}

TEST(FixtureDefinitionCompletion, DaliPatchPointsBecomeAddresses)
{
    // Each patch group is one address for this class, numbered from 0. Zoom gets offset 1 although
    // the Intensity before it is 16-bit, because offsets count patch points here and not bytes.
    const auto [model, error] = parse(head("dali") + "patchgroup = A\nparameter = Intensity\nrange = 0, 255, %\n"
                                                     "type = htp16bit\npatchgroup = B\nparameter = Zoom\n"
                                                     "range = 0, 255, %\n");
    ASSERT_EQ(error, QString());
    const E& element = model.elements[0];
    EXPECT_TRUE(element.flags & E::ChannelPerPatchPoint);
    EXPECT_EQ(element.patchPoints, (std::vector<PatchPointData>{PatchPointData(0, 1), PatchPointData(1, 1)}));
    EXPECT_EQ(element.parameter(functionId("Intensity"))->patchOffset, 0);
    EXPECT_EQ(element.parameter(functionId("Zoom"))->patchOffset, 1);
}

TEST(FixtureDefinitionCompletion, OtherFunctionsFlag)
{
    struct Row
    {
        // Row has to stay an aggregate: brace initialisation then keeps the list's backing array
        // alive as long as the row. A constructor that copied the list would leave it pointing at
        // a destroyed array.
        std::initializer_list<const char*> functions;
        bool other;
    };
    // Intensity, the three colours and Amber do not count as other functions, whereas a Colour
    // Temperature written in the definition does.
    const Row rows[] = {
        {{"Intensity"}, false},
        {{"Intensity", "Amber", "Cyan", "Magenta", "Yellow"}, false},
        {{"Intensity", "Zoom"}, true},
        {{"Intensity", "Colour Temperature"}, true},
    };
    for (const Row& row : rows) {
        const auto [model, error] = parse(element(row.functions));
        ASSERT_EQ(error, QString());
        EXPECT_EQ(bool(model.elements[0].flags & E::HasOtherFunctions), row.other) << *row.functions.begin();
    }
}

TEST(FixtureDefinitionCompletion, MissingBuiltInFunctionsAreErrors)
{
    struct Row
    {
        const char* missing;
        QByteArray text;
        const char* error;
    };
    // None of the missing functions is named in its row's text, so the lines themselves parse and
    // the error arises when the element is completed, on its last line. The White row needs White
    // because Cool White is turned into it, and the Intensity row because colour alone gains an
    // intensity.
    const Row rows[] = {
        {"Cyan", element({"Intensity"}), "Line 7: Built-in function Cyan is missing from the function list"},
        {"Intensity", element({"Cyan", "Magenta", "Yellow"}),
         "Line 11: Built-in function Intensity is missing from the function list"},
        {"White", element({"Cyan", "Magenta", "Yellow", "Warm White", "Cool White"}),
         "Line 15: Built-in function White is missing from the function list"},
        {"Colour Temperature", element({"White", "Warm White", "Intensity"}),
         "Line 11: Built-in function Colour Temperature is missing from the function list"},
    };
    for (const Row& row : rows) {
        // A fresh list for each row, so that a function removed for one row is present again for
        // the next.
        FunctionList functions = libraryFunctions();
        functions.ids.erase(QString::fromLatin1(row.missing));
        EXPECT_EQ(parseWith(row.text, functions).second, QString::fromLatin1(row.error)) << row.missing;
    }
}

TEST(FixtureDefinitionCompletion, ElementCountZeroAppendsNothing)
{
    // A count of zero drops the element that was just described instead of keeping one copy. The
    // type is then left without elements, which the check of the whole type reports.
    const auto [model, error] = parse(element({"Zoom"}) + "elementcount = 0\n");
    EXPECT_EQ(error, QStringLiteral("No elements specified"));
    EXPECT_TRUE(model.elements.empty());
}

} // namespace fixture_definition_completion_test
