/*
 * Checks which edition a command-line id selects, what names, labels and links each edition
 * answers with, and which feature states it gives a new project. The first tests build the
 * definitions directly and compare them with tables, one row for each case. The last two work on a
 * real project database made for each test, where an edition fills in feature states inside an
 * edit context, and they show that it does so only when none are stored.
 */
#include "appengine/flavour_definition.h"

#include <gtest/gtest.h>

#include "appengine/brevan_flavour_definition.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/vornak_flavour_definition.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "project/gui_features.h"
#include "project/project_defaults.h"

namespace flavour_definition_test {

TEST(FlavourDefinition, CommandLineIdChoosesTheEditionOnlyInDeveloperMode)
{
    // Outside developer mode the id is ignored. Within it the match is exact: another case, a
    // leading space or an unknown id all fall back to the same edition as an empty one.
    struct Row
    {
        const char* id;
        bool developerMode;
        uint8_t kind;
    } rows[] = {
        {"", false, FlavourDefinition::Orvane},
        {"brevan", false, FlavourDefinition::Orvane},
        {"vornak", false, FlavourDefinition::Orvane},
        {"brevan", true, FlavourDefinition::Brevan},
        {"vornak", true, FlavourDefinition::Vornak},
        {"orvane", true, FlavourDefinition::Orvane},
        {"Brevan", true, FlavourDefinition::Orvane},
        {"VORNAK", true, FlavourDefinition::Orvane},
        {" brevan", true, FlavourDefinition::Orvane},
        {"quillon", true, FlavourDefinition::Orvane},
        {"", true, FlavourDefinition::Orvane},
    };
    for (const Row& row : rows) {
        const auto flavour = createFlavourDefinition(QString::fromLatin1(row.id), row.developerMode);
        // The factory must return a definition even for an unknown id; the lines below use it
        // directly.
        ASSERT_TRUE(flavour) << row.id;
        EXPECT_EQ(flavour->kind(), row.kind) << '"' << row.id << "\" developer " << row.developerMode;
        // The edition id has the same number as the kind.
        EXPECT_EQ(flavour->editionId(), row.kind) << row.id;
        EXPECT_EQ(flavour->isMakerEdition(), row.kind == FlavourDefinition::Orvane) << row.id;
    }
}

TEST(FlavourDefinition, ProductNamesByKind)
{
    // The kind is an int here, wider than the stored byte, so that -1 and 255 can be asked for as
    // separate cases.
    struct Row
    {
        int kind;
        const char* name;
    } rows[] = {
        {0, "unknown"},
        {1, "Orvane Vantix"},
        {2, "Quillon Lomba"}, // a name only: no definition of it exists
        {3, "Brevan DMX Calvent"},
        {4, "Trelvo Create"},
        {5, "unknown"},
        {255, "unknown"},
        {-1, "unknown"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FlavourDefinition::flavourName(row.kind), QLatin1String(row.name)) << row.kind;

    // The name without an argument comes from the object, and it must agree with the table that
    // the static function reads.
    EXPECT_EQ(OrvaneFlavourDefinition().flavourName(), QStringLiteral("Orvane Vantix"));
    EXPECT_EQ(BrevanFlavourDefinition().flavourName(), QStringLiteral("Brevan DMX Calvent"));
    EXPECT_EQ(VornakFlavourDefinition().flavourName(), QStringLiteral("Trelvo Create"));
}

// Labels are asked for by an index from 0 but count from 1: program 0 is "PG1", program 3 is
// "PG4", and output 11 is "Output 12".
TEST(FlavourDefinition, ControllerLabelsOfEachEdition)
{
    const OrvaneFlavourDefinition orvane;
    const BrevanFlavourDefinition brevan;
    const VornakFlavourDefinition vornak;
    struct Row
    {
        const FlavourDefinition* flavour;
        const char* run;
        const char* firstProgram;
        const char* lastProgram;
        const char* firstInput;    // null: the edition has no GPIO labels
        const char* twelfthOutput;
    } rows[] = {
        {&orvane, "RUN", "PG1", "PG4", "Input 1", "Output 12"},
        {&brevan, "Run", "PG1", "PG4", "CCI 1", "CCO 12"},
        {&vornak, "RUN", "PROG 1", "PROG 4", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        const QString name = row.flavour->flavourName();
        const RotaryDialProperties& dial = row.flavour->rotaryDialProperties();
        EXPECT_EQ(dial.runLabel(), QLatin1String(row.run)) << name.toStdString();
        EXPECT_EQ(dial.programCount(), 4) << name.toStdString();
        EXPECT_EQ(dial.programLabel(0), QLatin1String(row.firstProgram)) << name.toStdString();
        EXPECT_EQ(dial.programLabel(3), QLatin1String(row.lastProgram)) << name.toStdString();

        const GpioProperties* gpio = row.flavour->gpioProperties();
        // An edition without GPIO labels returns null, so callers have to check the pointer, as
        // the loop does before it reads on.
        if (!row.firstInput) {
            EXPECT_EQ(gpio, nullptr) << name.toStdString();
            continue;
        }
        ASSERT_NE(gpio, nullptr) << name.toStdString();
        EXPECT_EQ(gpio->inputLabel(0), QLatin1String(row.firstInput)) << name.toStdString();
        EXPECT_EQ(gpio->outputLabel(11), QLatin1String(row.twelfthOutput)) << name.toStdString();
    }
}

TEST(FlavourDefinition, LinksOfEachEdition)
{
    // The help link names the major and minor version only.
    const OrvaneFlavourDefinition orvane(SoftwareVersion(2, 9, 1, SoftwareVersion::Beta | 3));
    // Version 2.9.1 beta 3 gives "2.9" in the path, so patch releases and betas share one help
    // page. Only the end of the path is compared.
    EXPECT_TRUE(orvane.helpUrl().path().endsWith(QStringLiteral("/software_help/vantix/2.9/Content/Home.htm")))
        << orvane.helpUrl().toString().toStdString();
    EXPECT_EQ(orvane.supportUrl().path(), QStringLiteral("/support/vantix/"));
    // The indexed access and the named function must lead to the same address.
    EXPECT_EQ(orvane.link(FlavourDefinition::HelpLink), orvane.helpUrl());
    for (int social : {2, 3, 4})
        EXPECT_TRUE(orvane.link(social).isValid()) << social;
    EXPECT_TRUE(orvane.link(FlavourDefinition::SpareLink).isEmpty());

    const BrevanFlavourDefinition brevan;
    // This edition has no links at all, so an empty URL is a normal answer that callers must
    // expect.
    for (int index = 0; index < FlavourDefinition::LINK_COUNT; ++index)
        EXPECT_TRUE(brevan.link(index).isEmpty()) << index;

    const VornakFlavourDefinition vornak;
    EXPECT_TRUE(vornak.helpUrl().path().endsWith(QStringLiteral("/Content/Home.htm")));
    EXPECT_EQ(vornak.supportUrl().path(), QStringLiteral("/support/technical-support"));
    for (int social : {2, 3, 4})
        EXPECT_TRUE(vornak.link(social).isValid()) << social;
    EXPECT_TRUE(vornak.link(FlavourDefinition::SpareLink).isEmpty());

    // Indices outside the six give nothing rather than reading past the table.
    EXPECT_TRUE(orvane.link(-1).isEmpty());
    // LINK_COUNT is the first index past the end.
    EXPECT_TRUE(orvane.link(FlavourDefinition::LINK_COUNT).isEmpty());
}

// The states a new project of each edition starts with: the class defaults with the
// edition's changes on top; every feature not named keeps its default.
TEST(FlavourDefinition, NewProjectFeatureStatesOfEachEdition)
{
    using F = GuiFeature;
    constexpr auto D = GuiFeatures::Disabled;
    constexpr auto E = GuiFeatures::Enabled;
    const OrvaneFlavourDefinition orvane;
    const BrevanFlavourDefinition brevan;
    const VornakFlavourDefinition vornak;
    struct Row
    {
        const FlavourDefinition* flavour;
        std::map<F, GuiFeatures::State> changes;
    } rows[] = {
        {&orvane,
         {{F::Dali, E}, {F::Stations, E}, {F::Tags, E}, {F::Scheduling, E}, {F::DynamicScene, E},
          {F::TimelineScene, E}, {F::Interactions, E}}},
        {&brevan,
         {{F::Dali, D}, {F::RemoteSiteIntegration, D}, {F::Stations, D}, {F::Tags, D}, {F::DynamicScene, E},
          {F::TimelineScene, E}}},
        {&vornak,
         {{F::Dali, D}, {F::DigitalAnalogIo, D}, {F::Stations, E}, {F::Tags, E}, {F::Scheduling, E},
          {F::DynamicScene, E}, {F::TimelineScene, E}, {F::Interactions, E}}},
    };
    for (const Row& row : rows) {
        // Starts from the class defaults and overwrites only the features named in the row. Whole
        // maps are then compared, so an edition that changes a feature not listed here fails as
        // well.
        std::map<int32_t, GuiFeatures::State> expected = GuiFeatures().states();
        for (const auto& [feature, state] : row.changes)
            expected[int32_t(feature)] = state;

        // A fresh object for each row, so no edition sees the states set by another.
        GuiFeatures features;
        row.flavour->initialiseGuiFeatures(features);
        EXPECT_EQ(features.states(), expected) << row.flavour->flavourName().toStdString();
    }
}

// Gives each test an empty project database of its own and removes it afterwards, so features
// stored by one test cannot be found by the next.
class FlavourDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_databaseId = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
    }
    void TearDown() override { Archive::destroyDatabase(m_databaseId); }

    // All feature states live in one object under a fixed id. If it is missing the result is -1,
    // so the test fails on the comparison and does not read through a null handle.
    GuiFeatures::State storedState(GuiFeature feature) const
    {
        const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID, m_databaseId);
        return features ? features->state(int32_t(feature)) : GuiFeatures::State(-1);
    }

    // Passed to every context, lookup and ensure call in these tests, so that they all work on
    // this database.
    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

// A database's set-up: the edition adds the feature states first, and the project defaults
// that follow in the same context keep them.
TEST_F(FlavourDatabaseTest, DatabaseWithoutFeaturesGetsTheEditionsStates)
{
    const BrevanFlavourDefinition brevan;
    {
        Archive::EditContext context(m_databaseId);
        // Has to come before the defaults: stored features are left alone, so states put there
        // first by another step would win over the edition's.
        brevan.ensureGuiFeatures(m_databaseId);
        ProjectDefaults::ensureDefaults(m_databaseId);
        context.commit();
    }
    // The first two are states this edition switches off and the third one it switches on, so both
    // directions are seen in the database.
    EXPECT_EQ(storedState(GuiFeature::Stations), GuiFeatures::Disabled);
    EXPECT_EQ(storedState(GuiFeature::RemoteSiteIntegration), GuiFeatures::Disabled);
    EXPECT_EQ(storedState(GuiFeature::TimelineScene), GuiFeatures::Enabled);
}

TEST_F(FlavourDatabaseTest, StoredFeaturesAreNeverReplaced)
{
    const OrvaneFlavourDefinition orvane;
    {
        Archive::EditContext context(m_databaseId);
        orvane.ensureGuiFeatures(m_databaseId);
        context.commit();
    }
    // Kept to compare the object itself later on, not only its states.
    const auto before = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID, m_databaseId);
    ASSERT_TRUE(before);
    // Stations tells the two editions apart: this one enables it and the one below disables it.
    EXPECT_EQ(before->state(int32_t(GuiFeature::Stations)), GuiFeatures::Enabled);

    // Opened later by another edition: the project's own states stay.
    const BrevanFlavourDefinition brevan;
    {
        Archive::EditContext context(m_databaseId);
        brevan.ensureGuiFeatures(m_databaseId);
        context.commit();
    }
    // The same object must still be stored, so even a replacement with equal states would fail.
    EXPECT_EQ(Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID, m_databaseId).get(), before.get());
    EXPECT_EQ(storedState(GuiFeature::Stations), GuiFeatures::Enabled);
}

} // namespace flavour_definition_test
