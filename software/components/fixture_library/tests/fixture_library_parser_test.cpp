/*
 * Feeds definition texts to the parser through the parse() helper and checks the resulting model
 * or the exact error message. An empty error means the text was accepted, so the tests assert on
 * it before they look into the model. One test reads a complete spot definition, a table covers
 * single line rules, and the others follow state that lasts over several lines: open elements,
 * patch groups, pending parameters and RDM keys. Alias tests also pass a lookup function that
 * stands in for the library and records which keys the parser asks for.
 */
#include <gtest/gtest.h>

#include "fixture_library_test_support.h"

namespace fixture_library_parser_test {

using namespace fixture_library_test;

TEST(FixtureLibraryParser, ReadsEveryHeaderAndChannelKeywordOfASpot)
{
    const auto [model, error] = parse(readData(QStringLiteral("library/system/fixtures/acme/spot_16ch.txt")));
    // Fatal, because after a parse error the model need not hold the elements and parameters that
    // are indexed below.
    ASSERT_EQ(error, QString());
    const FixtureModelSpec& spec = model.spec;
    EXPECT_EQ(spec.name, QStringLiteral("Acme Spot 575"));
    EXPECT_FALSE(spec.legacy);
    // "modeid" came before "modelid" and still lands in the mode bits.
    EXPECT_EQ(spec.key, FixtureModelKey(3, 5, 2));
    EXPECT_EQ(spec.uuid, QUuid(QStringLiteral("{6f1c2b3a-1111-4222-8333-444455556666}")));
    EXPECT_EQ(spec.modelClass, ModelClassSpot);
    EXPECT_EQ(spec.dimmerCurve, 7);
    EXPECT_EQ(spec.personality, 3);
    // The generator packs two numbers into one, the first times 256 plus the second: 2 and 7 give
    // 519.
    EXPECT_EQ(spec.generator, 2 * 256 + 7);
    // A spot without a dimensions line is 60.0 by 60.0.
    EXPECT_EQ(spec.elementWidth, 600);
    EXPECT_EQ(spec.elementHeight, 600);
    EXPECT_EQ(spec.shape, FixtureModelSpec::Circular);
    // The manufacturer's ESTA id starts the RDM keys; an open model id at the end gets
    // personality 0.
    const std::set<RdmKey> rdm = {RdmKey(0x1A2B, 0x10, 2), RdmKey(0x1A2B, 0x11, 0), RdmKey(0x4C4C, 1, 3)};
    EXPECT_EQ(spec.rdmKeys, rdm);
    EXPECT_EQ(model.patchGroupNames, (std::map<int32_t, QString>{{1, QStringLiteral("Fixture")}}));

    ASSERT_EQ(model.elements.size(), 1u);
    const FixtureModelElement& head = model.elements[0];
    EXPECT_EQ(head.name, QStringLiteral("Head"));
    EXPECT_EQ(head.panDeflection, 540);
    EXPECT_EQ(head.panOffset, 10);
    EXPECT_EQ(head.tiltDeflection, 270);
    EXPECT_EQ(head.tiltOffset, 5);
    EXPECT_FALSE(head.extraFlag);
    // The element uses nine channels of patch group 1, offsets 0 to 8: the 16-bit pan takes 0 and
    // 1, intensity 4, gobo 5, the duplicate 6, the constant 7 and the shutter 8. Duplicates and
    // constants count like parameters, so leaving one out would move the offsets after it.
    EXPECT_EQ(head.patchPoints, (std::vector<PatchPointData>{PatchPointData(1, 9)}));
    // Channel 6 repeats channel 4, which is the intensity checked below.
    EXPECT_EQ(head.duplicateChannels, (std::vector<DuplicateChanInfo>{DuplicateChanInfo(6, 4)}));
    // 300 keeps its low eight bits.
    EXPECT_EQ(head.constantChannels, (std::vector<ConstChanInfo>{ConstChanInfo(7, 44)}));

    // A function the element does not have gives a null pointer, hence the fatal check before each
    // group of member checks.
    const Parameter* pan = head.parameter(functionId("Pan"));
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->type, Ltp16Bit);
    EXPECT_EQ(pan->patchOffset, 0);
    const Parameter* intensity = head.parameter(functionId("Intensity"));
    ASSERT_NE(intensity, nullptr);
    EXPECT_EQ(intensity->patchOffset, 4);
    EXPECT_EQ(intensity->highlightValue, 255);
    // The same curve as in the header above: the intensity parameter takes it over from the model.
    EXPECT_EQ(intensity->dimmerCurve, 7);
    const Parameter* gobo = head.parameter(functionId("Gobo"));
    ASSERT_NE(gobo, nullptr);
    EXPECT_EQ(gobo->patchOffset, 5);
    EXPECT_EQ(gobo->crossfade, CrossfadeSnap);
    EXPECT_EQ(gobo->highlightValue, 0);
    ASSERT_EQ(gobo->ranges.size(), 3u);
    EXPECT_EQ(gobo->ranges[2], ParamRange(200, 255, QStringLiteral("Shake index+"), 0x8 | 0x10 | 0x20, 0x20));
    const Parameter* shutter = head.parameter(functionId("Shutter"));
    ASSERT_NE(shutter, nullptr);
    EXPECT_EQ(shutter->patchOffset, 8);
    EXPECT_EQ(shutter->type, ParameterTypeNotSet);
    EXPECT_EQ(shutter->ranges[0], ParamRange(0, 0, QStringLiteral("Closed"), 0x1, 0));
    EXPECT_EQ(shutter->ranges[1].flags, 0x4);
    // Intensity alone gains derived Cyan, Magenta and Yellow, 8-bit and following nothing.
    for (const char* name : {"Cyan", "Magenta", "Yellow"}) {
        // The derived colours are found like real parameters. Their offset 0xFFFF is no channel,
        // so they do not add to the nine channels of the element.
        const Parameter* derived = head.parameter(functionId(name));
        ASSERT_NE(derived, nullptr) << name;
        EXPECT_TRUE(derived->isVirtual);
        EXPECT_EQ(derived->type, Ltp8Bit);
        EXPECT_EQ(derived->patchOffset, 0xFFFF);
    }
    // The flags are compared as a whole, so an additional flag fails the test just as a missing
    // one does.
    EXPECT_EQ(head.flags, FixtureModelElement::VirtualColour | FixtureModelElement::HasOtherFunctions);
    EXPECT_EQ(spec.geometry, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
}

// Each row is a text and the one message it must produce, so the table fixes the wording and the
// line number as well as the rule. Rows that expect an error at a line can end right there, since
// parsing stops with that message; rows that expect success, or an error found at the end, need a
// complete definition.
TEST(FixtureLibraryParser, LineRulesOfTheKeywordTable)
{
    // The text is a QByteArray so that rows can be put together from head(), the shared element
    // and their own lines.
    struct Row
    {
        const char* what;
        QByteArray text;
        const char* error; // empty: accepted
    };
    const QByteArray element = "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\n";
    const Row rows[] = {
        // 1023 fits the field but is its "no model" value.
        {"model id 1023", "fixture = T\nmanuid = 3\nmodelid = 1023\nclass = led\n" + element, "ModelId not set"},
        {"model id 1024", "fixture = T\nmanuid = 3\nmodelid = 1024\n", "Line 3: Model id is greater than allowed maximum (1023)"},
        {"mode id 63", head() + "modeid = 63\n" + element, ""},
        {"mode id 64", head() + "modeid = 64\n", "Line 5: Mode id is greater than allowed maximum (63)"},
        {"version 4", "version = 4\n" + head() + element, ""},
        {"version 5", "version = 5\n", "Line 1: Unsupported syntax version: 5"},
        {"version text", "\n// a comment\nversion = four\n", "Line 3: Unsupported syntax version: four"},
        {"second fixture line", "fixture = A\nfixture = B\n", "Line 2: Duplicate fixture keyword found"},
        {"header before fixture", "manuid = 3\n", "Line 1: manuid keyword found before fixture keyword"},
        {"hidden before element", head() + "hidden = 1\n", "Line 5: hidden keyword found before element keyword"},
        {"elementcount before element", head() + "elementcount = 2\n",
         "Line 5: elementcount keyword found before element keyword"},
        {"parameter before patchgroup", head() + "parameter = Intensity\n",
         "Line 5: parameter keyword found before patchgroup keyword"},
        {"patchmap before patchgroup", head() + "patchmap = 1,\n",
         "Line 5: patchmap keyword found before patchgroup keyword"},
        {"no equals sign", head() + "class led\n", "Unrecognised keyword at line 5"},
        {"unknown keyword", head() + "colour = red\n", "Unrecognised keyword at line 5"},
        {"keyword in capitals", head() + "CLASS = led\n", "Unrecognised keyword at line 5"},
        {"reserved standard", head() + "standard = 1\n", "Unrecognised keyword at line 5"},
        {"reserved patchdirection", head() + "patchdirection = 1\n", "Unrecognised keyword at line 5"},
        {"anywhere lines before fixture",
         "count = 2\noutput = x\nmovement = y\nuuid = nonsense\npersonality = 2\ngenerator = 1.0\n"
         "invert_intensity = 1\nwhite_mode = balanced\n"
             + head() + element,
         ""},
        {"unknown class", "fixture = T\nclass = spotlight\n", "Line 2: Invalid model class"},
        {"unknown curve", "fixture = T\ndimmercurve = Linear\n", "Line 2: Invalid dimmer curve"},
        {"unknown shape", "fixture = T\nshape = round\n", "Line 2: Invalid element shape"},
        {"unknown white mode", "white_mode = Additive\n", "Line 1: Invalid white_mode \"Additive\""},
        {"unknown crossfade", head() + "patchgroup = fixture\nparameter = Zoom\ncrossfade = fade\n",
         "Line 7: Invalid crossfade type"},
        {"unknown type", head() + "patchgroup = fixture\nparameter = Zoom\ntype = ltp24bit\n",
         "Line 7: Invalid parameter type"},
        {"unknown function", head() + "patchgroup = fixture\nparameter = Laser\n",
         "Line 6: Laser is not a recognised function name"},
        {"X dimension too small", "fixture = T\ndimensions = 3.9x100\n", "Line 2: X dimension should be between 40 and 10240"},
        {"Y dimension too large", "fixture = T\ndimensions = 100x1024.1\n",
         "Line 2: Y dimension should be between 40 and 10240"},
        {"dimensions without a match are ignored", head() + "dimensions = big\n" + element, ""},
        {"rdmmodeid without rdmmodelid", "fixture = T\nestaid = 1A2B\nrdmmodeid = 2\n", "Line 3: Unexpected rdmmodeid"},
        {"rdmmodelid without ESTA id", "fixture = T\nrdmmodelid = 2\n", "Line 2: Unexpected rdmmodelid"},
        {"badly formed rdmkey", "fixture = T\nrdmkey = 1A2B,10\n", "Line 2: Badly formed rdmkey"},
        {"rdmkey too wide", "fixture = T\nrdmkey = 1A2B3,10,1\n", "Line 2: Badly formed rdmkey"},
        {"intensity group twice", head() + "patchgroup = intensity\npatchgroup = intensity\n",
         "Line 6: Invalid patch group"},
        {"custom group repeated adjacently",
         head() + "patchgroup = A\nconstant = 0\npatchgroup = A\nparameter = Intensity\nrange = 0, 255, %\n", ""},
        {"custom groups A B A", head() + "patchgroup = A\nconstant = 0\npatchgroup = B\nconstant = 0\npatchgroup = A\n",
         "Line 9: Non-adjacent multiple patchgroups of the same name are not allowed"},
        {"deflection of a tilt-less function", head() + "patchgroup = fixture\nparameter = Zoom\ndeflection = 3\n",
         "Line 7: deflection keyword is not allowed in function Zoom"},
        {"offset of a tilt-less function", head() + "patchgroup = fixture\nparameter = Zoom\noffset = 3\n",
         "Line 7: offset keyword is not allowed in function Zoom"},
        {"deflection without a pending function", head() + "deflection = 3\n",
         "Line 5: deflection keyword is not allowed in function "},
        {"offset before the fixture line", "offset = 3\n", "Line 1: offset keyword is not allowed in function "},
        {"duplicate of an absent parameter", head() + "patchgroup = fixture\nduplicate = Intensity\n",
         "No parameter 'Intensity' to duplicate"},
        {"duplicate of an unknown function", head() + "patchgroup = fixture\nduplicate = Laser\n",
         "Line 6: Laser is not a recognised function name"},
        {"duplicate across patch groups",
         head() + "patchgroup = A\nparameter = Zoom\nrange = 0, 255, %\npatchgroup = B\nconstant = 0\nduplicate = Zoom\n",
         "Duplicate parameter must be with same patch group"},
        {"invalid alias id", "fixture = T\naliasid = spot\n", "Line 2: Invalid Alias ID"},
        {"alias of a missing type", "fixture = T\naliasid = fmk:3/5/2\n",
         "Line 2: Alias is based on a fixture that is not present"},
        {"no fixture line", "version = 4\ncount = 1\n", "No fixture keyword found"},
        {"empty text", "", "No fixture keyword found"},
    };
    for (const Row& row : rows) {
        // No lookup is passed, so an alias in the table finds no base, which the row "alias of a
        // missing type" relies on.
        const auto [model, error] = parse(row.text);
        // Qt treats a null and an empty QString as equal, so the empty text of an accepted row
        // matches whichever of the two the parser returns. The row's label is printed on failure
        // because the loop goes on with the next row.
        EXPECT_EQ(error, QString::fromUtf8(row.error)) << row.what;
    }
}

TEST(FixtureLibraryParser, TooManyPatchGroupsAreRefused)
{
    QByteArray text = head();
    for (int i = 0; i < 256; ++i)
        text += "patchgroup = G" + QByteArray::number(i) + "\nconstant = 0\n";
    text += "patchgroup = G256\n";
    const auto [model, error] = parse(text);
    EXPECT_EQ(error, QStringLiteral("Line %1: Patch point G256 not found").arg(4 + 2 * 256 + 1));
}

// An "element" line closes the open element when a parameter is pending, and a "constant" line
// ends that state. Here the second "element" line therefore just renames the open element, and the
// channels keep counting: Intensity 0, the constant 1, Zoom 2, three in total.
TEST(FixtureLibraryParser, ElementLineWithoutPendingParameterContinuesTheElement)
{
    // The last channel line of "First" is a constant, so "Second" goes on with it.
    const auto [model, error] = parse(head() + "patchgroup = fixture\nelement = First\nparameter = Intensity\n"
                                               "range = 0, 255, %\nconstant = 5\nelement = Second\n"
                                               "parameter = Zoom\nrange = 0, 255, %\n");
    ASSERT_EQ(error, QString());
    ASSERT_EQ(model.elements.size(), 1u);
    EXPECT_EQ(model.elements[0].name, QStringLiteral("Second"));
    EXPECT_EQ(model.elements[0].patchPoints, (std::vector<PatchPointData>{PatchPointData(1, 3)}));
    EXPECT_EQ(model.elements[0].parameter(functionId("Zoom"))->patchOffset, 2);
}

// The counterpart of the test above: without the constant, Intensity is still pending at the
// second "element" line, so the first element is finished and a new one begins.
TEST(FixtureLibraryParser, ElementLineAfterAParameterClosesTheElement)
{
    const auto [model, error] =
        parse(head() + "patchgroup = fixture\nelement = First\nparameter = Intensity\nrange = 0, 255, %\n"
                       "element = Second\nparameter = Intensity\nrange = 0, 255, %\n");
    ASSERT_EQ(error, QString());
    ASSERT_EQ(model.elements.size(), 2u);
    EXPECT_EQ(model.elements[0].name, QStringLiteral("First"));
    EXPECT_EQ(model.elements[1].name, QStringLiteral("Second"));
    EXPECT_EQ(model.elements[1].index, 1);
    // The second element continues the patch group of the first.
    EXPECT_EQ(model.elements[1].patchPoints, (std::vector<PatchPointData>{PatchPointData(1, 1)}));
    // Offsets start again at 0 in each element, although the patch group goes on.
    EXPECT_EQ(model.elements[1].parameter(functionId("Intensity"))->patchOffset, 0);
}

// The second curve line comes while Intensity is pending and changes that parameter alone: the
// model keeps 5 from "prewarm5" and the parameter ends with 2 from "brake". A parser that wrote
// both to the model would lose the first value.
TEST(FixtureLibraryParser, IntensityTakesTheDimmerCurveReadSoFar)
{
    const auto [model, error] = parse(head() + "dimmercurve = prewarm5\npatchgroup = fixture\nparameter = Intensity\n"
                                               "range = 0, 255, %\ndimmercurve = brake\n");
    ASSERT_EQ(error, QString());
    EXPECT_EQ(model.spec.dimmerCurve, 5);
    EXPECT_EQ(model.elements[0].parameter(functionId("Intensity"))->dimmerCurve, 2);
}

TEST(FixtureLibraryParser, AliasCopiesItsBaseUnderItsOwnNameAndUuid)
{
    const auto [base, baseError] = parse(readData(QStringLiteral("library/system/fixtures/acme/spot_16ch.txt")));
    ASSERT_EQ(baseError, QString());
    // A plain reference is needed because a lambda cannot capture a structured binding before
    // C++20. The lookup hands out a pointer to this model, so it must outlive the parse call.
    const FixtureModel& baseModel = base;
    std::vector<FixtureModelKey> asked;
    // Stands in for the library's search by key. It notes each request, which lets the test check
    // the keys asked for and their order as well as the result.
    const auto lookup = [&](FixtureModelKey key) -> const FixtureModel* {
        asked.push_back(key);
        return key == FixtureModelKey(3, 5, 2) ? &baseModel : nullptr;
    };
    const auto [alias, error] = parse(readData(QStringLiteral("library/user/Aliases/spot_alias.txt")), lookup);
    ASSERT_EQ(error, QString());
    EXPECT_EQ(alias.spec.name, QStringLiteral("Stage Left Spot"));
    EXPECT_EQ(alias.spec.uuid, QUuid(QStringLiteral("{0a1a5000-0000-4000-8000-000000000001}")));
    // The alias does not take over the key of its base but gets the one shared by custom fixtures,
    // so its own UUID is what tells it apart.
    EXPECT_EQ(alias.spec.key, FixtureModelKey::customManufacturerKey());
    EXPECT_EQ(alias.elements, base.elements);
    EXPECT_EQ(alias.spec.rdmKeys, base.spec.rdmKeys);
    // One request: the exact key was found, so no replacement was tried.
    EXPECT_EQ(asked, (std::vector<FixtureModelKey>{FixtureModelKey(3, 5, 2)}));
}

TEST(FixtureLibraryParser, AliasOfALegacyKeyTriesItsReplacement)
{
    // Mode 64 and up only come from the library's hue-table variants.
    auto [base, baseError] = parse(head() + "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\n");
    ASSERT_EQ(baseError, QString());
    // The key has to be set by hand, as a "modeid" line above 63 is an error.
    base.spec.key = FixtureModelKey(0, 12, 64);
    const FixtureModel& baseModel = base;
    std::vector<FixtureModelKey> asked;
    const auto lookup = [&](FixtureModelKey key) -> const FixtureModel* {
        asked.push_back(key);
        return key == FixtureModelKey(0, 12, 64) ? &baseModel : nullptr;
    };
    // An alias needs no manufacturer, model id, class or channels of its own; the base supplies
    // them.
    const auto [alias, error] =
        parse("fixture = Old\nuuid = {0a1a5000-0000-4000-8000-0000000000bb}\naliasid = fmk:0/12/6\n", lookup);
    ASSERT_EQ(error, QString());
    // The key as written is tried first. After that fails, the parser asks for the replacement of
    // 0/12/6, which is 0/12/64, so a base that is still present under its old key would win.
    EXPECT_EQ(asked, (std::vector<FixtureModelKey>{FixtureModelKey(0, 12, 6), FixtureModelKey(0, 12, 64)}));
    EXPECT_EQ(alias.spec.name, QStringLiteral("Old"));
}

// The suffix is not part of the stored name. displayName() adds it for models marked as legacy, so
// keeping it here could show it twice.
TEST(FixtureLibraryParser, LegacySuffixOfTheNameIsDropped)
{
    const auto [model, error] =
        parse("fixture = Old Spot (Legacy)\nmanuid = 3\nmodelid = 1\nclass = led\n"
              "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\n");
    ASSERT_EQ(error, QString());
    EXPECT_EQ(model.spec.name, QStringLiteral("Old Spot"));
}

// A key is built up over several lines: "estaid" opens it, "rdmmodelid" sets the model and
// "rdmmodeid" completes and stores it. What may follow depends on whether the manufacturer has a
// known ESTA id to start from again, which is why these texts use manufacturer 5 and not 3.
TEST(FixtureLibraryParser, RdmKeysFollowTheStateMachine)
{
    const auto [model, error] = parse("fixture = T\nmanuid = 5\nmodelid = 1\nclass = led\nestaid = 1A2B\n"
                                      "rdmmodelid = 10\nrdmmodeid = 2\nrdmmodelid = 10\nrdmmodeid = 2\n"
                                      "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\n");
    // After a complete key without a known manufacturer ESTA id the state starts over.
    EXPECT_EQ(error, QStringLiteral("Line 8: Unexpected rdmmodelid"));

    // The same start, but with a new "estaid" line after the complete key, which makes the next
    // "rdmmodelid" valid again.
    const auto [second, secondError] =
        parse("fixture = T\nmanuid = 5\nmodelid = 1\nclass = led\nestaid = 1A2B\nrdmmodelid = 10\nrdmmodeid = 2\n"
              "estaid = 00ff\nrdmmodelid = 7\nestaid = 1\n"
              "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\n");
    ASSERT_EQ(secondError, QString());
    // An "estaid" line with a model id pending first stores that key with personality 0.
    EXPECT_EQ(second.spec.rdmKeys, (std::set<RdmKey>{RdmKey(0x1A2B, 0x10, 2), RdmKey(0xFF, 7, 0)}));
}

TEST(FixtureLibraryParser, FunctionNamesAndBeamEffectAliases)
{
    // Zoom and Focus share id 9 on purpose, to fix which name the search by id returns.
    FixtureLibraryParser::FunctionIds ids = {{QStringLiteral("Beam Fx <>"), 4},
                                             {QStringLiteral("Beam Fx <> 2"), 5},
                                             {QStringLiteral("Zoom"), 9},
                                             {QStringLiteral("Focus"), 9}};
    EXPECT_EQ(FixtureLibraryParser::functionIdByName(QStringLiteral("Beam Fx"), ids), 4);
    EXPECT_EQ(FixtureLibraryParser::functionIdByName(QStringLiteral("Beam Fx 2"), ids), 5);
    // The short form works by finding a listed name that contains "<>". No "Beam Fx <> 3" is
    // listed, so there is nothing to match.
    EXPECT_EQ(FixtureLibraryParser::functionIdByName(QStringLiteral("Beam Fx 3"), ids), FixtureLibraryParser::NO_FUNCTION);
    EXPECT_EQ(FixtureLibraryParser::functionIdByName(QStringLiteral("zoom"), ids), FixtureLibraryParser::NO_FUNCTION);
    // Of two names with the same id the alphabetically first is expected, although Zoom is listed
    // before Focus above.
    EXPECT_EQ(FixtureLibraryParser::functionNameById(9, ids), QStringLiteral("Focus"));
    EXPECT_EQ(FixtureLibraryParser::functionNameById(1, ids), QString());

    // A definition may name the effect either way.
    const auto [model, error] = parse(head() + "patchgroup = fixture\nparameter = Beam Fx\nrange = 0, 255, %\n");
    ASSERT_EQ(error, QString());
    // The parameter is stored under the id of the listed name, so both spellings lead to the same
    // function.
    EXPECT_TRUE(model.elements[0].hasParameter(functionId("Beam Fx <>")));
}

// The blank line and the commented patch group in the text must have no effect; if that group were
// read, the model would start with an extra one.
TEST(FixtureLibraryParser, CommentsAndLineEnds)
{
    // "//" starts a comment anywhere, even inside a value; CR LF and LF both end lines.
    const auto [model, error] =
        parse("fixture = Half // Moon\r\nmanuid = 3\r\nmodelid = 1 // the first\nclass = led\n"
              "   \n// patchgroup = nothing\npatchgroup = fixture\nparameter = Intensity\nrange = 0, 255, http://x\n");
    ASSERT_EQ(error, QString());
    EXPECT_EQ(model.spec.name, QStringLiteral("Half"));
    // The "//" of the address cuts the label, so "http:" is what remains, and the range is still
    // accepted.
    EXPECT_EQ(model.elements[0].parameter(functionId("Intensity"))->ranges[0].rawLabel, QStringLiteral("http:"));
}

} // namespace fixture_library_parser_test
