/*
 * Checks which values the project's property models hold, which writes they accept and which
 * property ids they announce through valueChanged. A QSignalSpy records the signals, and
 * announcedIds turns the record into a list that can be compared with the expected ids. The locale
 * and profile tests use models that stand alone, and the location tests build theirs over the
 * engine's city model. The last two tests take the engine's own models and change the project
 * through inContext, so they also show that a commit reaches the model.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "archive/typed_access.h"
#include "interactions/interaction_binding.h"
#include "project/project_properties.h"
#include "property_model_test_support.h"
#include "property_models/project_property_models.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "util/scheduling_event.h"

namespace project_property_models_test {
namespace {

// Takes the id from the first argument of each recorded signal, in the order sent and with repeats
// kept. Comparing the result with a list therefore checks order and count too: a property
// announced twice would appear twice.
QList<int> announcedIds(const QSignalSpy& spy)
{
    QList<int> ids;
    for (const QList<QVariant>& arguments : spy)
        ids.append(arguments[0].toInt());
    return ids;
}

// The sign field alone marks a coordinate as having no value; the zeros beside it carry nothing.
// Writing this to a location model takes a coordinate back.
constexpr GeoCoord UNSET{LocationData::UNSET_SIGN, 0, 0, 0};
// A Coruña, as the city list holds it.
constexpr GeoCoord CORUNA_LATITUDE{0, 43, 22, 16};
// The leading field is the sign, 1 here for west and 0 in the latitude for north; degrees, minutes
// and seconds follow.
constexpr GeoCoord CORUNA_LONGITUDE{1, 8, 23, 45};

// setValue returns true and announces the id only when the new value differs from the one held, so
// callers can tell a change from a repeat.
TEST(LocalePropertyModel, ABufferAnnouncesOnlyRealChanges)
{
    LocalePropertyModel model;
    EXPECT_EQ(model.value(LocalePropertyModel::DateFormat).toString(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_FALSE(model.value(LocalePropertyModel::Use12HourClock).toBool());
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_FALSE(model.setValue(LocalePropertyModel::DateFormat, QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(model.setValue(LocalePropertyModel::DateFormat, QStringLiteral("MM/dd/yyyy")));
    EXPECT_FALSE(model.setValue(LocalePropertyModel::DateFormat, QStringLiteral("MM/dd/yyyy")));
    // Three writes but one change: the first repeats the default format and the third repeats the
    // second, which leaves a single signal for DateFormat, id 1.
    EXPECT_EQ(announcedIds(values), (QList<int>{1}));
    values.clear();
    // The stored locale repeats the date format already held and differs only in the clock, so
    // setLocale announces id 0 and stays silent about id 1.
    LocaleData stored;
    stored.twelveHourClock = true;
    stored.dateFormat = QStringLiteral("MM/dd/yyyy");
    model.setLocale(stored);
    EXPECT_EQ(announcedIds(values), (QList<int>{0}));
    EXPECT_EQ(model.propertyIds(), (QList<int>{0, 1}));
    // The ids end at 1, so a write to 2 is refused.
    EXPECT_FALSE(model.setValue(2, true));
}

// setProfile compares text by text. The author is empty before and after, so id 1 is left out and
// the signals are 0 and 2.
TEST(ProjectProfilePropertyModel, SetProfileAnnouncesEachTextThatDiffersInOrder)
{
    ProjectProfilePropertyModel model;
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    model.setProfile({QStringLiteral("Atrium"), QString(), QStringLiteral("Phase 1")});
    EXPECT_EQ(announcedIds(values), (QList<int>{0, 2}));
    EXPECT_FALSE(model.setValue(ProjectProfilePropertyModel::ProjectName, QStringLiteral("Atrium")));
    EXPECT_TRUE(model.setValue(ProjectProfilePropertyModel::Author, QStringLiteral("K. Ito")));
    EXPECT_EQ(model.profile(), (ProjectProfile{QStringLiteral("Atrium"), QStringLiteral("K. Ito"), QStringLiteral("Phase 1")}));
    EXPECT_FALSE(model.setValue(3, QStringLiteral("x")));
    EXPECT_EQ(int(model.flags(0)), 3);
    EXPECT_EQ(model.propertyIds(), (QList<int>{0, 1, 2}));
}

// Adds nothing to its base, which supplies the engine, models() and inContext; it gives the tests
// that need them a suite name of their own.
class ProjectModelsTest : public property_model_test::EngineModelTest
{
};

// The summary is worked out from latitude and longitude together, so one coordinate is not enough
// for a place name, and losing either brings the unset text back.
TEST_F(ProjectModelsTest, TheSummaryStaysUnsetUntilBothCoordinatesAre)
{
    LocationPropertyModel model(engine.libraryServices().cityModel());
    EXPECT_EQ(model.value(LocationPropertyModel::Summary).toString(), QStringLiteral("The location is not set"));
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    // Asserted, not just expected, because the checks below build on the latitude being stored.
    ASSERT_TRUE(model.setValue(LocationPropertyModel::Latitude, QVariant::fromValue(CORUNA_LATITUDE)));
    // Id 5 is the summary. It is announced along with the latitude although its text still reads
    // the same, so a listener may hear of a summary that has not changed.
    EXPECT_EQ(announcedIds(values), (QList<int>{0, 5}));
    EXPECT_EQ(model.value(LocationPropertyModel::Summary).toString(), QStringLiteral("The location is not set"));
    EXPECT_FALSE(model.setValue(LocationPropertyModel::Latitude, QVariant::fromValue(CORUNA_LATITUDE)));
    ASSERT_TRUE(model.setValue(LocationPropertyModel::Longitude, QVariant::fromValue(CORUNA_LONGITUDE)));
    EXPECT_EQ(model.value(LocationPropertyModel::Summary).toString(), QStringLiteral("A Coruña, Spain"));
    // The latitude is still set here; clearing the longitude alone is enough to lose the city.
    ASSERT_TRUE(model.setValue(LocationPropertyModel::Longitude, QVariant::fromValue(UNSET)));
    EXPECT_EQ(model.value(LocationPropertyModel::Summary).toString(), QStringLiteral("The location is not set"));
    // The summary can be read and announced under id 5, but it is not among the listed properties.
    EXPECT_EQ(model.propertyIds(), (QList<int>{0, 1, 2, 3, 4}));
}

// The daylight saving rules are looked up by the time zone's name. Setting the zone therefore
// announces three values, the zone and both rules, and also the flags of the two rules.
TEST_F(ProjectModelsTest, TheTimeZoneBringsItsDaylightSavingRules)
{
    LocationPropertyModel model(engine.libraryServices().cityModel());
    // Until a zone is named, the rules carry the Enabled flag and no other.
    EXPECT_EQ(int(model.flags(LocationPropertyModel::DstStart)), int(AbstractPropertyModel::Enabled));
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    ASSERT_TRUE(model.setTimeZone({60, QStringLiteral("EU")}));
    EXPECT_EQ(announcedIds(values), (QList<int>{2, 3, 4}));
    EXPECT_EQ(announcedIds(flags), (QList<int>{3, 4}));
    const auto start = model.value(LocationPropertyModel::DstStart).value<DstRule>();
    EXPECT_EQ(start.month, 3);
    EXPECT_EQ(model.value(LocationPropertyModel::DstEnd).value<DstRule>().month, 10);
    EXPECT_EQ(int(model.flags(LocationPropertyModel::DstEnd)), 3);
    // setTimeZone and setValue work on the same stored key, so repeating it through the other call
    // counts as no change.
    EXPECT_FALSE(model.setValue(LocationPropertyModel::TimeZone, QVariant::fromValue(TimeZoneKey{60, QStringLiteral("EU")})));

    // Value and flags follow different conditions: the value needs a name with known rules, the
    // flags only a name that is not empty. Flags of 3 therefore do not promise a valid rule.
    ASSERT_TRUE(model.setTimeZone({60, QStringLiteral("Nowhere")}));
    EXPECT_FALSE(model.value(LocationPropertyModel::DstStart).isValid()) << "an unknown name has no rules";
    EXPECT_FALSE(model.value(LocationPropertyModel::DstEnd).isValid());
    EXPECT_EQ(int(model.flags(LocationPropertyModel::DstStart)), 3) << "but it is named";
    // An empty name takes the flags back to where they began.
    ASSERT_TRUE(model.setTimeZone({0, QString()}));
    EXPECT_EQ(int(model.flags(LocationPropertyModel::DstStart)), int(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(model.setValue(LocationPropertyModel::DstStart, 1));
    EXPECT_FALSE(model.setValue(LocationPropertyModel::Summary, QStringLiteral("x")));
}

// Starts from a project with nothing to count, fills it in a single commit and reads the texts
// again without calling refreshAll, so the new texts must come from the commit itself.
TEST_F(ProjectModelsTest, TheSummaryCountsWhatTheProjectHolds)
{
    ProjectSummaryPropertyModel& model = *models().projectSummaryPropertyModel();
    // The later edit opens these properties as object 0, so they have to exist before it.
    inContext([] { Archive::create<ProjectProperties>(); });
    model.refreshAll();
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::TagsSummary).toString(), QStringLiteral("There are no tags"));
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::TaggedScenesSummary).toString(),
              QStringLiteral("No scenes are tagged"));
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::EventsSummary).toString(), QStringLiteral("There are no events"));
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::InteractionsSummary).toString(),
              QStringLiteral("There are no interactions"));
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::LocationSummary).toString(),
              QStringLiteral("The location is not set"));

    // Attached after the first refresh, so the spy records only what the commit below causes.
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    inContext([] {
        Archive::create<Tag>();
        Archive::create<Scene>();
        auto tagged = Archive::create<Scene>();
        // One of the two scenes is tagged, which separates a count of tagged scenes (1) from a
        // count of scenes (2).
        tagged->setTagged(0, true);
        Archive::create<Zelvo::SchedulingEvent>();
        Archive::create<Zelvo::SchedulingEvent>();
        Archive::create<InteractionBinding>();
        auto properties = Archive::edit<ProjectProperties>(0);
        properties->location.latitude = CORUNA_LATITUDE;
        properties->location.longitude = CORUNA_LONGITUDE;
    });
    // The translation's plural forms decide the wording; the source text stands here.
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::TagsSummary).toString(), QStringLiteral("1 tag(s)"));
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::TaggedScenesSummary).toString(),
              QStringLiteral("1 scene(s) tagged"));
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::EventsSummary).toString(), QStringLiteral("2 event(s)"));
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::InteractionsSummary).toString(),
              QStringLiteral("1 interaction(s)"));
    EXPECT_EQ(model.value(ProjectSummaryPropertyModel::LocationSummary).toString(), QStringLiteral("A Coruña, Spain"));
    // The order of the five signals is not part of the check, so the ids are sorted. Repeats
    // survive sorting, so a text announced once for each of the two events would still fail the
    // comparison.
    QList<int> announced = announcedIds(values);
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, (QList<int>{0, 1, 2, 3, 4})) << "each text once";

    // refreshAll announces only texts that differ from those held, so calling it again is silent.
    values.clear();
    model.refreshAll();
    EXPECT_TRUE(values.isEmpty()) << "nothing changed";
    EXPECT_FALSE(model.setValue(0, QStringLiteral("x")));
    EXPECT_EQ(model.propertyIds(), (QList<int>{0, 1, 2, 3, 4}));
}

// Covers both ways a text arrives: the name is in the project before activation and is loaded by
// it, while the notes are committed afterwards and must follow without a second activation.
TEST_F(ProjectModelsTest, TheEnginesProfileFollowsTheProjectProperties)
{
    inContext([] {
        auto properties = Archive::create<ProjectProperties>();
        properties->setProfile({QStringLiteral("Atrium"), QStringLiteral("K. Ito"), QString()});
    });
    models().activateProject();
    ProjectProfilePropertyModel& profile = *models().projectProfilePropertyModel();
    EXPECT_EQ(profile.value(ProjectProfilePropertyModel::ProjectName).toString(), QStringLiteral("Atrium"));
    inContext([] { Archive::edit<ProjectProperties>(0)->notes = QStringLiteral("Lobby first"); });
    EXPECT_EQ(profile.value(ProjectProfilePropertyModel::Notes).toString(), QStringLiteral("Lobby first"));
}

} // namespace
} // namespace project_property_models_test
