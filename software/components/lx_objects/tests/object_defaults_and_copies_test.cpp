#include <memory>

#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "interface/interface_control.h"
#include "interface/interface_theme.h"
#include "lx_objects_test_support.h"
#include "project_settings_test_support.h"
#include "stations/station.h"
#include "stations/touch_station.h"
#include "util/scheduling_event.h"

// The states in which new objects start and the completeness of their copies: a copy is
// edited everywhere it can be, and its source must not change.
namespace object_defaults_and_copies_test {

using project_settings_test::bodyBytes;

template <class T>
std::unique_ptr<T> cloneOf(const T& object)
{
    return std::unique_ptr<T>(static_cast<T*>(object.clone()));
}

TEST(ObjectDefaults, NewStationAndEvent)
{
    const Station station;
    EXPECT_EQ(station.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(station.userObjectId, UserObjectId());
    EXPECT_EQ(station.location.spaceId, Archive::INVALID_OBJECT);
    EXPECT_EQ(station.location.position, QPointF(0, 0));
    EXPECT_TRUE(station.model.name.isEmpty());
    EXPECT_TRUE(station.model.key.isNull());
    EXPECT_EQ(station.model.modelClass, 255);
    EXPECT_EQ(station.model.screenSize, QSize(-1, -1));
    EXPECT_EQ(station.model.hardwareType, 255);
    EXPECT_EQ(TouchStation().model, station.model) << "a touch station starts from the same state";

    const Scheduling::Event event;
    EXPECT_EQ(event.objectId(), Archive::INVALID_OBJECT);
    EXPECT_TRUE(event.baseExtent == Scheduling::Extent());
    EXPECT_EQ(event.rule.type(), Scheduling::RecurrenceType::Once);
    EXPECT_EQ(event.rule.frequency(), 1);
    EXPECT_EQ(event.recurrenceEnd.type(), Scheduling::RecurrenceEndType::RecurForever);
    EXPECT_EQ(event.recurrenceEnd.count(), -1);
    EXPECT_TRUE(event.excludedRanges.empty());
    EXPECT_FALSE(event.recurAnnually);
    EXPECT_TRUE(event.exceptions.empty());
    EXPECT_EQ(event.targetObjectId, Archive::INVALID_OBJECT);
    const Zelvo::SchedulingEvent scheduled;
    EXPECT_TRUE(scheduled.hasSameTiming(event));
    EXPECT_EQ(scheduled.targetObjectId, Archive::INVALID_OBJECT);
    EXPECT_EQ(scheduled.targetArrayId, Archive::INVALID_OBJECT);
}

TEST(ObjectCopies, ScheduledEventSharesNothing)
{
    using namespace Scheduling;
    Zelvo::SchedulingEvent event;
    event.baseExtent.setStartDate(QDate(2024, 5, 1));
    event.rule.setWeeklyDays(Monday);
    event.recurrenceEnd.setCount(4);
    event.recurAnnually = true;
    event.addExcludedDate(QDate(2024, 5, 20));
    event.exceptionFor(QDate(2024, 5, 13)).setStartDate(QDate(2024, 5, 14));
    event.targetObjectId = 17;
    event.targetArrayId = Zelvo::SchedulingEvent::TagArray;
    event.setObjectId(3);
    const QByteArray before = bodyBytes(event);

    const auto copy = cloneOf(event);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(bodyBytes(*copy), before);
    copy->baseExtent.setStartDate(QDate(2025, 1, 1));
    copy->rule.setWeeklyDays(Friday);
    copy->recurrenceEnd.setCount(9);
    copy->recurAnnually = false;
    copy->addExcludedDate(QDate(2024, 6, 3));
    copy->exceptionFor(QDate(2024, 5, 13)).setStartDate(QDate(2024, 5, 15));
    copy->exceptionFor(QDate(2024, 5, 27));
    copy->targetObjectId = 1;
    copy->targetArrayId = Zelvo::SchedulingEvent::SceneArray;
    EXPECT_EQ(bodyBytes(event), before);
    EXPECT_EQ(event.exceptions.at(QDate(2024, 5, 13)).getStartDate(), QDate(2024, 5, 14));
}

TEST(ObjectCopies, TouchStationSharesNothing)
{
    TouchStation station;
    station.userObjectId = UserObjectId(4, QStringLiteral("Lobby"));
    station.location = SpaceLocation(2, QPointF(10, 20));
    station.model.name = QStringLiteral("Panel");
    station.model.key = QUuid::createUuid();
    station.model.modelClass = StationModel::TouchScreen;
    station.model.screenSize = QSize(800, 480);
    station.model.hardwareType = 117;
    station.pageSets.resize(1);
    station.pageSets[0].fixturePages[Touch::FixturePageKey{1, 9}] = {PageEntry{Touch::SceneRecall, 3}};
    station.setProjectPageNames({{Touch::Tags, QStringLiteral("Moods")}});
    station.theme = {QUuid::createUuid(), 5};
    station.taggedSkins[8] = 2;
    station.setWelcomeImageName(0, QStringLiteral("logo.png"));
    station.visibleTagSets.resize(12);
    station.visibleTagSets.set(3);
    station.setObjectId(6);
    const QByteArray before = bodyBytes(station);

    const auto copy = cloneOf(station);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(bodyBytes(*copy), before);
    copy->userObjectId.setName(QStringLiteral("Hall"));
    copy->location.spaceId = 7;
    copy->model.name[0] = QLatin1Char('X');
    copy->model.screenSize = QSize(1, 1);
    copy->pageSets[0].fixturePages.begin()->second.front().options = 0;
    copy->pageSets[0].welcome.zoneB.data = QStringLiteral("changed");
    copy->setProjectPageNames({});
    copy->theme.second = 6;
    copy->taggedSkins[8] = 0;
    copy->setWelcomeImageName(0, QStringLiteral("other.png"));
    copy->visibleTagSets.set(4);
    copy->deviceSettingA = 1;
    EXPECT_EQ(bodyBytes(station), before);
}

TEST(ObjectCopies, ThemeSharesNothing)
{
    InterfaceTheme theme;
    theme.name = QStringLiteral("Dark");
    theme.firstImageSource.data = QByteArray("abc");
    theme.imageSourceMaps[1][4].text = QStringLiteral("image");
    theme.keySets[SkinPropertyKey()] = {1, 2};
    theme.texts[3] = QStringLiteral("t");
    theme.propertyValues[1][QStringLiteral("fontSize")] = 20;
    const QByteArray before = bodyBytes(theme);

    const auto copy = cloneOf(theme);
    EXPECT_EQ(bodyBytes(*copy), before);
    copy->name[0] = QLatin1Char('P');
    copy->firstImageSource.data[0] = 'x';
    copy->imageSourceMaps[1][4].text = QStringLiteral("other");
    copy->keySets.begin()->second.insert(3);
    copy->texts[3] = QStringLiteral("u");
    copy->propertyValues[1][QStringLiteral("fontSize")] = 24;
    EXPECT_EQ(bodyBytes(theme), before);
    EXPECT_EQ(theme.propertyValue(1, QStringLiteral("fontSize")), QVariant(20));
}

TEST(ObjectCopies, ControlCopiesItsBasePartFirst)
{
    InterfaceLabel label;
    label.linkedId = 12;
    label.geometry = QRect(1, 2, 30, 40);
    label.name = QStringLiteral("n");
    label.caption = QStringLiteral("c");
    label.auxText = QStringLiteral("a");
    const auto copy = cloneOf(label);
    EXPECT_EQ(copy->linkedId, 12u);
    EXPECT_EQ(copy->geometry, label.geometry);
    EXPECT_EQ(copy->name, label.name);
    EXPECT_EQ(copy->caption, label.caption);
    EXPECT_EQ(copy->auxText, label.auxText);
    copy->caption[0] = QLatin1Char('d');
    copy->geometry.setWidth(5);
    EXPECT_EQ(label.caption, QStringLiteral("c"));
    EXPECT_EQ(label.geometry.width(), 30);
}

// Station names for lists and messages, looked up in the current database.
class StationDisplayName : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = Archive::currentDatabase();
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("Stations");
        m_databaseId = Archive::createDatabase(descriptor,
                                               {{Station::ARRAY_ID, Archive::ArrayDescriptor::Binary,
                                                 QStringLiteral("station"), 64}});
        Archive::setCurrentDatabase(m_databaseId);
        Archive::EditContext context(m_databaseId);
        add(7, UserObjectId(7, QStringLiteral("Lobby")), QStringLiteral("Panel"));
        add(12, UserObjectId(12, QString()), QStringLiteral("Panel"));
        add(13, UserObjectId(13, QString()), QString());
        add(14, UserObjectId(-3, QString()), QStringLiteral("Panel"));
        add(15, UserObjectId(15, QStringLiteral("Gone")), QString());
        context.commit();
        Archive::EditContext removal(m_databaseId);
        Archive::remove(Station::ARRAY_ID, Archive::get(Station::ARRAY_ID, 15, m_databaseId), m_databaseId);
        removal.commit();
    }

    void TearDown() override
    {
        Archive::destroyDatabase(m_databaseId);
        Archive::setCurrentDatabase(m_previous);
    }

    void add(Archive::ObjectId id, const UserObjectId& userId, const QString& modelName)
    {
        auto station = Archive::ObjectPtr<TouchStation>::fromNewObject(new TouchStation());
        station->userObjectId = userId;
        station->model.name = modelName;
        Archive::add(Station::ARRAY_ID, id, station, m_databaseId);
    }

    Archive::DatabaseId m_previous = Archive::NO_DATABASE;
    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

TEST_F(StationDisplayName, NamesNumbersAndMissingStations)
{
    struct Row
    {
        int32_t id;
        bool withNumber;
        const char* expected;
        int nameWasEmpty; // -1: the flag is not touched
    };
    const Row rows[] = {
        {7, false, "Lobby", 0},
        {7, true, "7: Lobby", 0},
        {12, false, "Panel 12", 1},
        {12, true, "12: Panel 12", 1},
        {13, false, " 13", 1},
        {14, false, "Panel -3", 1},
        {14, true, "-3: Panel -3", 1},
        {-1, true, "", -1},
        {15, true, "", -1},
        {40, false, "", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The flag starts as the opposite of what a found station gives it.
        bool flag = row.nameWasEmpty != 1;
        EXPECT_EQ(Station::displayName(row.id, row.withNumber, &flag), QString::fromUtf8(row.expected));
        if (row.nameWasEmpty == -1) {
            EXPECT_TRUE(flag) << "the flag keeps its earlier value";
        } else {
            EXPECT_EQ(flag, row.nameWasEmpty == 1);
        }
        EXPECT_EQ(Station::displayName(row.id, row.withNumber), QString::fromUtf8(row.expected));
    }
    Archive::setCurrentDatabase(Archive::NO_DATABASE);
    EXPECT_TRUE(Station::displayName(7, true).isEmpty()) << "no database open";
}

} // namespace object_defaults_and_copies_test
