#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "scratch_project_database.h"
#include "stream_version_test_support.h"

namespace group_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// A form that reads as the object of the given id, as an array load does.
template <class T>
stream_version_test::StreamForm<T> formAsObject(Archive::ObjectId id)
{
    stream_version_test::StreamForm<T> form = stream_version_test::bodyForm<T>();
    form.read = [id](InStream& in, T& value) {
        in.setContextValue(0, QVariant(uint(id)));
        value.read(in);
    };
    form.equal = [](const T& a, const T& b) {
        return lx_objects_test::binaryBytes([&](OutStream& out) { a.write(out); })
               == lx_objects_test::binaryBytes([&](OutStream& out) { b.write(out); });
    };
    return form;
}

StreamBytes userIdBytes(uint32_t number, const QString& name)
{
    return std::move(StreamBytes().tag(441).u32(number).string(name));
}

StreamBytes keyListBytes(std::initializer_list<uint64_t> keys)
{
    StreamBytes bytes;
    bytes.tag(6).u32(uint32_t(keys.size()));
    for (const uint64_t key : keys)
        bytes.tag(127).u64(key);
    return bytes;
}

// A fixture-type key in its framed three-u16 form.
StreamBytes modelKeyBytes(uint16_t manufacturer, uint16_t model, uint16_t mode)
{
    return std::move(StreamBytes().tag(421).u16(manufacturer).u16(model).u16(mode));
}

TEST(Group, StreamRoundTripsEveryKind)
{
    Group user;
    user.userId = UserObjectId(12, QStringLiteral("Facade"));
    user.colour = 0xFF112233u;
    user.keys = {FixOrGroupKey::fixture(4), FixOrGroupKey::group(9), FixOrGroupKey::fixtureElement(1, 2)};
    Group fixtureType = user;
    fixtureType.setFixtureModelKey(FixtureModelKey(5, 6, 7));
    Group spaceGroup = user;
    spaceGroup.makeSpaceGroup(3);
    spaceGroup.setPixelMatrixId(17);
    Group builtIn;
    builtIn.setKind(GroupKind::BuiltIn);

    const auto form = formAsObject<Group>(40);
    for (const Group* group : {&user, &fixtureType, &spaceGroup, &builtIn})
        stream_version_test::expectRoundTrip(form, *group);
}

TEST(Group, CurrentBytesOfASpaceGroup)
{
    Group group;
    group.userId = UserObjectId(1, QStringLiteral("A"));
    group.colour = 0x80FF0000u;
    group.makeSpaceGroup(2);
    group.setPixelMatrixId(5);
    group.keys = {FixOrGroupKey::group(0x0102)};
    stream_version_test::expectCurrentBytes(
        stream_version_test::bodyForm<Group>(), group,
        StreamBytes()
            .append(userIdBytes(1, QStringLiteral("A")))
            .u32(0x80FF0000u)
            .u8(3)
            .tag(712).u32(2).u32(5)
            .append(keyListBytes({0x0201'03}))
            .bytes());
}

TEST(Group, OlderStreams)
{
    const StreamBytes name = userIdBytes(7, QStringLiteral("G"));
    const VersionRow<Group> rows[] = {
        {"before the kind byte a reserved id is built in", 690,
         StreamBytes().append(name).u32(0xFF00FF00u).append(modelKeyBytes(5, 6, 7)).append(keyListBytes({})),
         [](const Group& g) {
             EXPECT_EQ(g.kind(), GroupKind::BuiltIn);
             EXPECT_EQ(g.colour, 0xFF00FF00u);
         }},
        {"the same stream for another id holds a fixture type", 690,
         StreamBytes().append(name).u32(0).append(modelKeyBytes(5, 6, 7)).append(keyListBytes({})),
         [](const Group& g) {
             EXPECT_EQ(g.kind(), GroupKind::FixtureType);
             EXPECT_EQ(g.fixtureModelKey(), FixtureModelKey(5, 6, 7));
         }},
        {"a key without a manufacturer gives a user group", 690,
         StreamBytes().append(name).u32(0).append(modelKeyBytes(0x7FFF, 6, 7)).append(keyListBytes({})),
         [](const Group& g) { EXPECT_EQ(g.kind(), GroupKind::User); }},
        {"a one-byte colour widens without sign", 600,
         StreamBytes().append(name).u8(0xC8).append(modelKeyBytes(0x7FFF, 0x3FF, 0x7F)).append(keyListBytes({})),
         [](const Group& g) { EXPECT_EQ(g.colour, 0xC8u); }},
        {"no colour before 522", 521,
         StreamBytes().append(name).append(modelKeyBytes(0x7FFF, 0x3FF, 0x7F)).append(keyListBytes({})),
         [](const Group& g) { EXPECT_EQ(g.colour, 0u); }},
        {"a space group before 731 has no pixel matrix in the stream", 730,
         StreamBytes().append(name).u32(0).u8(3).tag(712).u32(4).append(keyListBytes({})),
         [](const Group& g) {
             EXPECT_TRUE(g.isSpaceGroup());
             EXPECT_EQ(g.spaceId(), 4);
             EXPECT_EQ(g.pixelMatrixId(), -1);
         }},
        {"from 731 it has", 731,
         StreamBytes().append(name).u32(0).u8(3).tag(712).u32(4).u32(9).append(keyListBytes({})),
         [](const Group& g) { EXPECT_EQ(g.pixelMatrixId(), 9); }},
        {"an unknown kind byte leaves the kind", 750,
         StreamBytes().append(name).u32(0).u8(9).append(keyListBytes({})),
         [](const Group& g) { EXPECT_EQ(g.kind(), GroupKind::User); }},
        {"the old unframed number and name before 300", 299,
         StreamBytes().u32(7).string(QStringLiteral("G"))
             .append(modelKeyBytes(0x7FFF, 0x3FF, 0x7F)).append(keyListBytes({})),
         [](const Group& g) {
             EXPECT_EQ(g.userId.number(), 7);
             EXPECT_EQ(g.userId.name(), QStringLiteral("G"));
         }},
        {"a fixture-element key moves its id before 37", 36,
         StreamBytes().u32(7).string(QStringLiteral("G")).u16(0x7FFF).u16(0xFFFF)
             .append(keyListBytes({0x0000'0034'1200'0007ull})),
         [](const Group& g) {
             ASSERT_EQ(g.keys.size(), 1u);
             EXPECT_EQ(g.keys[0].bytes(), (std::array<uint8_t, 8>{7, 0x12, 0x34, 0, 0, 0, 0, 0}));
         }},
        {"and keeps it from 37", 37,
         StreamBytes().u32(7).string(QStringLiteral("G")).u16(0x7FFF).u16(0xFFFF)
             .append(keyListBytes({0x0000'0034'1200'0007ull})),
         [](const Group& g) {
             ASSERT_EQ(g.keys.size(), 1u);
             EXPECT_EQ(g.keys[0].bytes(), (std::array<uint8_t, 8>{7, 0, 0, 0x12, 0x34, 0, 0, 0}));
         }},
    };
    // Rows name their object: reserved id 1 for the first, 40 for the others.
    stream_version_test::expectVersionRows(formAsObject<Group>(1), std::span(rows, 1));
    stream_version_test::expectVersionRows(formAsObject<Group>(40), std::span(rows + 1, std::size(rows) - 1));
}

TEST(Group, KindByteOfReservedGroupsBefore712)
{
    const StreamBytes bytes = StreamBytes().append(userIdBytes(0, QString())).u32(0).u8(0).append(keyListBytes({}));
    EXPECT_EQ(stream_version_test::readVersion(formAsObject<Group>(2), bytes, 711).kind(), GroupKind::BuiltIn);
    EXPECT_EQ(stream_version_test::readVersion(formAsObject<Group>(2), bytes, 712).kind(), GroupKind::User);
    EXPECT_EQ(stream_version_test::readVersion(formAsObject<Group>(40), bytes, 711).kind(), GroupKind::User);
}

TEST(Group, KeyListOperations)
{
    Group group;
    const FixOrGroupKey a = FixOrGroupKey::fixture(1);
    const FixOrGroupKey b = FixOrGroupKey::fixture(2);
    const FixOrGroupKey c = FixOrGroupKey::fixture(3);
    group.insertKey(a, -1);
    group.insertKey(c, 5);
    group.insertKey(b, 1);
    EXPECT_EQ(group.keys, (std::vector<FixOrGroupKey>{a, b, c}));
    EXPECT_EQ(group.indexOfKey(c), 2);
    EXPECT_EQ(group.indexOfKey(FixOrGroupKey::fixture(4)), -1);
    EXPECT_EQ(group.removeKey(b), 1);
    EXPECT_EQ(group.removeKey(b), -1);
    group.insertKey(b, 0);
    group.removeKeysIf([&](const FixOrGroupKey& key) { return key == a; });
    EXPECT_EQ(group.keys, (std::vector<FixOrGroupKey>{b, c}));
}

TEST(Group, KindData)
{
    Group group;
    EXPECT_TRUE(group.isPlainGroup());
    EXPECT_EQ(group.spaceId(), -1);
    group.setPixelMatrixId(3);
    EXPECT_EQ(group.pixelMatrixId(), -1) << "only a space group stores it";
    group.makeSpaceGroup(4);
    EXPECT_EQ(group.pixelMatrixId(), -1);
    group.setPixelMatrixId(8);
    group.makeSpaceGroup(5);
    EXPECT_EQ(group.spaceId(), 5);
    EXPECT_EQ(group.pixelMatrixId(), 8) << "a space group keeps its pixel matrix";
    EXPECT_FALSE(group.fixtureModelKey().isSet());
    group.setFixtureModelKey(FixtureModelKey(1, 2, 3));
    EXPECT_EQ(group.fixtureModelKey(), FixtureModelKey(1, 2, 3));
    EXPECT_EQ(group.spaceId(), -1);
}

class GroupDatabase : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void storeGroup(Archive::ObjectId id, std::vector<FixOrGroupKey> keys, GroupKind kind = GroupKind::User)
    {
        Archive::EditContext context;
        auto* group = new Group();
        group->keys = std::move(keys);
        if (kind == GroupKind::Space)
            group->makeSpaceGroup(1);
        else if (kind == GroupKind::FixtureType)
            group->setFixtureModelKey(FixtureModelKey(1, 2, 3));
        else
            group->setKind(kind);
        addNewObject(id, group);
        context.commit();
    }

    void storeFixture(Archive::ObjectId id, std::vector<Archive::ObjectId> elements)
    {
        Archive::EditContext context;
        auto* fixture = new Fixture();
        fixture->elementIds = std::move(elements);
        addNewObject(id, fixture);
        context.commit();
    }
};

TEST_F(GroupDatabase, CanAddKeyKeepsMembershipFreeOfCycles)
{
    storeGroup(10, {FixOrGroupKey::group(11)});
    storeGroup(11, {FixOrGroupKey::group(12)});
    storeGroup(12, {});
    storeGroup(13, {}, GroupKind::Space);
    const auto group12 = Archive::get<Group>(12);
    const auto group13 = Archive::get<Group>(13);

    EXPECT_FALSE(group12->canAddKey(FixOrGroupKey::group(12))) << "itself";
    EXPECT_FALSE(group12->canAddKey(FixOrGroupKey::group(10))) << "a group that contains it two levels down";
    EXPECT_TRUE(group12->canAddKey(FixOrGroupKey::group(13)));
    EXPECT_FALSE(Archive::get<Group>(10)->canAddKey(FixOrGroupKey::group(11))) << "already a member";
    EXPECT_FALSE(group12->canAddKey(FixOrGroupKey::pixelMatrix(1))) << "kind 4";
    EXPECT_FALSE(group12->canAddKey(FixOrGroupKey::daliFixture(1, 0))) << "kind 7 in a user group";
    EXPECT_TRUE(group13->canAddKey(FixOrGroupKey::daliFixture(1, 0))) << "kind 7 in a space group";
    EXPECT_TRUE(group12->canAddKey(FixOrGroupKey::fixtureElement(1, 2)));
}

TEST_F(GroupDatabase, ContainsGroupSeesTheEditContext)
{
    storeGroup(10, {});
    storeGroup(11, {});
    Archive::EditContext context;
    Archive::edit<Group>(11)->keys.push_back(FixOrGroupKey::group(10));
    EXPECT_FALSE(Archive::getCurrent<Group>(10)->canAddKey(FixOrGroupKey::group(11)));
}

TEST_F(GroupDatabase, CyclesFromADamagedFileEndTheWalks)
{
    // 20 -> 21 -> 22 -> 20, and 23 contains itself.
    storeGroup(20, {FixOrGroupKey::group(21), FixOrGroupKey::fixture(1)});
    storeGroup(21, {FixOrGroupKey::group(22)});
    storeGroup(22, {FixOrGroupKey::group(20), FixOrGroupKey::make(FixOrGroupKey::Kind::FixtureElement, 0, 9)});
    storeGroup(23, {FixOrGroupKey::group(23)});
    storeFixture(1, {3, 5});

    EXPECT_FALSE(Archive::get<Group>(20)->containsGroup(30));
    EXPECT_TRUE(Archive::get<Group>(21)->containsGroup(21));
    EXPECT_TRUE(Archive::get<Group>(23)->containsGroup(23));
    EXPECT_FALSE(Archive::get<Group>(23)->containsGroup(24));

    bitvector bits(16);
    Archive::get<Group>(21)->collectFixtures(bits);
    bitvector expected(16);
    expected.set(3).set(5).set(9);
    EXPECT_EQ(bits, expected);
    bitvector none(4);
    Archive::get<Group>(23)->collectFixtures(none);
    EXPECT_TRUE(none.none());
}

TEST_F(GroupDatabase, CollectFixturesSkipsMissingObjects)
{
    storeFixture(2, {7});
    storeGroup(30, {FixOrGroupKey::fixture(2), FixOrGroupKey::fixture(3), FixOrGroupKey::group(31),
                    FixOrGroupKey::daliFixture(2, 1), FixOrGroupKey::make(FixOrGroupKey::Kind::FixtureElement, 0, 0x0101)});
    bitvector bits(300);
    Archive::get<Group>(30)->collectFixtures(bits);
    bitvector expected(300);
    expected.set(7).set(257);
    EXPECT_EQ(bits, expected);
}

TEST_F(GroupDatabase, GroupIdQueries)
{
    storeGroup(40, {}, GroupKind::FixtureType);
    storeGroup(41, {}, GroupKind::Space);
    storeGroup(42, {});
    for (const Archive::ObjectId reserved : {0u, 1u, 2u, 0xFFFCu, 0xFFFDu, 0xFFFEu, 0xFFFFu})
        EXPECT_FALSE(Group::isUserGroupId(reserved)) << reserved;
    EXPECT_FALSE(Group::isUserGroupId(40));
    EXPECT_TRUE(Group::isUserGroupId(41));
    EXPECT_TRUE(Group::isUserGroupId(42));
    EXPECT_TRUE(Group::isUserGroupId(43)) << "no group";
    EXPECT_TRUE(Group::isSpaceGroupId(41));
    EXPECT_FALSE(Group::isSpaceGroupId(42));
    EXPECT_FALSE(Group::isSpaceGroupId(43));

    Archive::EditContext context;
    Archive::edit<Group>(42)->makeSpaceGroup(1);
    EXPECT_FALSE(Group::isSpaceGroupId(42)) << "the stored group decides";
}

TEST(Space, StreamRoundTripAndBytes)
{
    Space space;
    space.userId = UserObjectId(3, QStringLiteral("Hall"));
    space.colour = 0xFF0000FFu;
    space.location = SpaceLocation(1, QPointF(2.5, -4));
    space.outline = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 5)};
    space.spaceType = uint8_t(SpaceType::IndependentExceptOff);
    space.pixelMatrixId = 6;
    stream_version_test::expectRoundTrip(formAsObject<Space>(5), space);

    Space small;
    small.outline = {QPointF(1, 2)};
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<Space>(), small,
                                            StreamBytes()
                                                .append(userIdBytes(0, QString()))
                                                .u32(0)
                                                .tag(445).u32(0xFFFFFFFFu).f64(0).f64(0)
                                                .tag(6).u32(1).f64(1).f64(2)
                                                .u8(0)
                                                .u32(0xFFFFFFFFu)
                                                .bytes());
}

TEST(Space, RootTypeBefore552)
{
    const QByteArray bytes = StreamBytes()
                                 .append(userIdBytes(0, QString()))
                                 .u32(0)
                                 .tag(445).u32(0xFFFFFFFFu).f64(0).f64(0)
                                 .tag(6).u32(0)
                                 .u8(2)
                                 .u32(0xFFFFFFFFu);
    EXPECT_EQ(stream_version_test::readVersion(formAsObject<Space>(0), bytes, 551).spaceType, 0);
    EXPECT_EQ(stream_version_test::readVersion(formAsObject<Space>(5), bytes, 551).spaceType, 2);
    EXPECT_EQ(stream_version_test::readVersion(formAsObject<Space>(0), bytes, 552).spaceType, 2);
}

TEST(Space, TypeNames)
{
    EXPECT_EQ(spaceTypeName(0), QStringLiteral("Dependent"));
    EXPECT_EQ(spaceTypeName(2), QStringLiteral("Independent Except Off"));
    EXPECT_TRUE(spaceTypeName(3).isEmpty());
}

} // namespace group_test
