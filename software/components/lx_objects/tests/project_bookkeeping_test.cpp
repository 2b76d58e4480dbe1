/*
 * Checks small project records: folders of object tags, onboarding suggestions, preset template
 * numbers and replications. The list and numbering rules are tested on plain objects in memory.
 * The stream tests compare the body bytes, which carry no frame tag of their own, with hex written
 * out by hand, and then read them back or copy the object through text. Only the display name test
 * needs a database, which its fixture creates before the test and destroys after it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "project/object_folder.h"
#include "project/preset_template_state.h"
#include "project_settings_test_support.h"
#include "view_states/onboarding_state.h"

namespace project_bookkeeping_test {

// A tag in database 0 and array 7. The stream puts these in another order: array, object,
// database.
ObjectTag clip(Archive::ObjectId id)
{
    return ObjectTag{0, 7, id};
}

// addEntry() returns the position at which the tag ends up, whether it was added or already there.
// Without a position it appends.
TEST(ObjectFolder, AddEntryKeepsOneOfEachTag)
{
    ObjectFolder folder;
    EXPECT_EQ(folder.addEntry(clip(1)), 0);
    EXPECT_EQ(folder.addEntry(clip(2)), 1);
    EXPECT_EQ(folder.addEntry(clip(3)), 2);

    EXPECT_EQ(folder.addEntry(clip(3), 0), 2) << "already present: its position, nothing moves";
    EXPECT_EQ(folder.entries, (QList<ObjectTag>{clip(1), clip(2), clip(3)}));
    // Position 10 lies past the three entries, so the tag goes to the end and 3 is returned. The
    // object id 3 is already listed, but under array 7.
    EXPECT_EQ(folder.addEntry(ObjectTag{0, 8, 3}, 10), 3) << "another array is another tag; beyond the end appends";
    // Inserting at 1 pushes the later entries back, which is why clip(2) is found at position 2
    // when it is removed.
    EXPECT_EQ(folder.addEntry(clip(9), 1), 1);
    EXPECT_EQ(folder.entries, (QList<ObjectTag>{clip(1), clip(9), clip(2), clip(3), ObjectTag{0, 8, 3}}));

    EXPECT_EQ(folder.removeEntry(clip(2)), 2);
    EXPECT_EQ(folder.removeEntry(clip(2)), -1);
    EXPECT_EQ(folder.removeEntry(clip(44)), -1);
    EXPECT_EQ(folder.entries, (QList<ObjectTag>{clip(1), clip(9), clip(3), ObjectTag{0, 8, 3}}));
}

// A new folder has no stored ids, and its single stored id is written as ffffffff.
TEST(ObjectFolder, StreamForm)
{
    ObjectFolder folder;
    folder.name = QStringLiteral("M");
    folder.addEntry(clip(5));
    const QByteArray bytes = project_settings_test::bodyBytes(folder);
    // Name; a list (31) of one tag (55) holding array, object and database; the stored
    // id -1; an empty list of numbers.
    EXPECT_EQ(bytes.toHex(), QByteArray("00000002" "004d"
                                        "001f" "00000001" "0037" "00000007" "00000005" "00000000"
                                        "ffffffff"
                                        "001f" "00000000"));

    folder.storedId = 12;
    // Unlike the entries, these numbers may repeat, and 0xFFFFFFFF among them is kept as it is.
    folder.storedIds = {4, 4, 0xFFFFFFFF};
    for (const ObjectFolder& copy : {project_settings_test::binaryCopy(folder), project_settings_test::textCopy(folder)}) {
        EXPECT_EQ(copy.name, folder.name);
        EXPECT_EQ(copy.entries, folder.entries);
        EXPECT_EQ(copy.storedId, 12u);
        EXPECT_EQ(copy.storedIds, folder.storedIds);
    }
    const std::unique_ptr<Archive::ObjectBase> clone(folder.clone());
    EXPECT_EQ(dynamic_cast<ObjectFolder&>(*clone).entries, folder.entries);
    // The clone has the contents but no object id, so it does not stand for an object in a
    // database.
    EXPECT_EQ(clone->objectId(), Archive::INVALID_OBJECT);
}

// Setting a mark twice keeps one entry, and clearing a mark that was never set changes nothing.
TEST(OnboardingState, SuggestionsAreListedOnce)
{
    const QUuid a = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    const QUuid b = QUuid::createUuid();
    OnboardingState state;
    state.setSuggestionDone(a, true);
    state.setSuggestionDone(a, true);
    EXPECT_EQ(state.doneSuggestions, std::vector<QUuid>{a});
    state.setSuggestionDone(b, false);
    EXPECT_EQ(state.doneSuggestions, std::vector<QUuid>{a});
    EXPECT_TRUE(state.isSuggestionDone(a));
    EXPECT_FALSE(state.isSuggestionIgnored(a));

    state.setSuggestionIgnored(b, true);
    // Done and ignored are separate lists: emptying the first leaves b in the second.
    state.setSuggestionDone(a, false);
    EXPECT_TRUE(state.doneSuggestions.empty());
    EXPECT_TRUE(state.isSuggestionIgnored(b));

    // Lists keep duplicates as read.
    OnboardingState twice;
    // Assigning the list directly goes round the setter, the only place where duplicates are held
    // back.
    twice.ignoredSuggestions = {a, a};
    const QByteArray bytes = project_settings_test::bodyBytes(twice);
    // The ignored list is written before the done list, each uuid as 16 bare bytes.
    EXPECT_EQ(bytes.toHex(), QByteArray("0006" "00000002" "11111111222233334444555555555555"
                                        "11111111222233334444555555555555"
                                        "0006" "00000000"));
    EXPECT_EQ(project_settings_test::readBody<OnboardingState>(bytes).ignoredSuggestions, twice.ignoredSuggestions);
    EXPECT_EQ(project_settings_test::textCopy(state).ignoredSuggestions, state.ignoredSuggestions);
}

// The next number is the largest in use plus one, not the count and not the first gap: 4 and 9
// give 10. After 65535 there is none, as 16 bits would wrap round to 0, which may be taken.
TEST(PresetTemplateState, NextTemplateNumber)
{
    // Random uuids sort either way in the map. The two rows with 4 and 9 swapped therefore put the
    // largest number first in one of them and last in the other on each run.
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    struct Row
    {
        const char* what;
        std::map<QUuid, uint16_t> numbers;
        std::optional<uint16_t> next;
    };
    const Row rows[] = {
        {"empty", {}, 0},
        {"after the largest", {{a, 4}, {b, 9}}, 10},
        {"order of the keys does not matter", {{a, 9}, {b, 4}}, 10},
        {"65534 is followed by 65535", {{a, 65534}}, 65535},
        {"no number after 65535, even with 0 in use", {{a, 65535}, {b, 0}}, std::nullopt},
    };
    for (const Row& row : rows) {
        PresetTemplateState state;
        state.templateNumbers = row.numbers;
        EXPECT_EQ(state.nextTemplateNumber(), row.next) << row.what;
    }
}

TEST(PresetTemplateState, StreamForm)
{
    const QUuid a = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
    // A map (8) of two entries naming the same uuid: the number read last holds.
    const QByteArray twice = QByteArray::fromHex("0008" "00000002"
                                                 "0000000000000000000000000000000a" "0001"
                                                 "0000000000000000000000000000000a" "0102");
    PresetTemplateState state = project_settings_test::readBody<PresetTemplateState>(twice);
    // The size has to be right before the next line, since operator[] would add a missing key with
    // the number 0.
    ASSERT_EQ(state.templateNumbers.size(), 1u);
    EXPECT_EQ(state.templateNumbers[a], 0x0102);
    EXPECT_EQ(project_settings_test::bodyBytes(state).toHex(),
              QByteArray("0008" "00000001" "0000000000000000000000000000000a" "0102"));
    EXPECT_EQ(project_settings_test::textCopy(state).templateNumbers, state.templateNumbers);
}

} // namespace project_bookkeeping_test

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "project/project_replication.h"

namespace project_bookkeeping_test {

// Gives each test a fresh database with replications 0, 3 and 4, of which only 4 has a name.
// Numbers 1 and 2 are left out on purpose as gaps.
class ProjectReplications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("Replications");
        // add() below stores under ProjectReplication::ARRAY_ID, so the array number given here
        // has to be the same one.
        m_databaseId = Archive::createDatabase(
            descriptor, {{42, Archive::ArrayDescriptor::Binary, QStringLiteral("replication"), 64}});
        // The edit context is opened before the first add and committed after the last, so the
        // three objects arrive as one edit.
        Archive::EditContext context(m_databaseId);
        add(0, QString());
        add(3, QString());
        add(4, QStringLiteral("Upstairs"));
        context.commit();
    }

    // googletest runs this even when an assertion has ended the test early, so the database does
    // not outlive its test.
    void TearDown() override { Archive::destroyDatabase(m_databaseId); }

    void add(Archive::ObjectId id, const QString& name)
    {
        auto replication = Archive::ObjectPtr<ProjectReplication>::fromNewObject(new ProjectReplication());
        replication->name = name;
        Archive::add(ProjectReplication::ARRAY_ID, id, replication, m_databaseId);
    }

    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

// The object id is the replication's number. An empty name is replaced by a generated one,
// "Default" for 0 and "Replication 3" for 3, and the flag tells the caller which kind it got.
TEST_F(ProjectReplications, DisplayName)
{
    struct Row
    {
        int32_t number;
        const char* text;
        bool generated;
    };
    const Row rows[] = {
        {0, "Default", true},
        {3, "Replication 3", true},
        {4, "Upstairs", false},
    };
    for (const Row& row : rows) {
        // Starts as the opposite of what is expected, so a call that never sets the flag fails the
        // row.
        bool generated = !row.generated;
        EXPECT_EQ(ProjectReplication::displayName(row.number, generated, m_databaseId), QString::fromLatin1(row.text));
        EXPECT_EQ(generated, row.generated) << row.text;
    }
    // Below the range, in a gap and past the end: each gives an empty name and leaves the caller's
    // flag alone, so the flag means nothing unless a name came back.
    for (int32_t missing : {-1, 1, 5}) {
        bool untouched = true;
        EXPECT_EQ(ProjectReplication::displayName(missing, untouched, m_databaseId), QString()) << missing;
        EXPECT_TRUE(untouched) << missing;
    }
}

// Needs no database, so it is a plain TEST; its suite name differs from the fixture's because
// googletest does not allow both kinds in one suite.
TEST(ProjectReplication, StreamForm)
{
    ProjectReplication replication;
    replication.name = QStringLiteral("R");
    replication.replicationUuid = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000ff}"));
    const QByteArray bytes = project_settings_test::bodyBytes(replication);
    EXPECT_EQ(bytes.toHex(), QByteArray("00000002" "0052" "000000000000000000000000000000ff"));
    const ProjectReplication copy = project_settings_test::readBody<ProjectReplication>(bytes);
    EXPECT_EQ(copy.name, replication.name);
    EXPECT_EQ(copy.replicationUuid, replication.replicationUuid);
    EXPECT_EQ(project_settings_test::textCopy(replication).replicationUuid, replication.replicationUuid);
}

} // namespace project_bookkeeping_test
