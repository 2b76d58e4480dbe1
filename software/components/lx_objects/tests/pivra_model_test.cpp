/*
 * Checks how the Pivra types are registered, copied and streamed, largely by comparing exact bytes
 * written as hex. A test builds an object, writes it with bodyBytes and compares the result with
 * the expected hex or reads it back with readBody. For older versions it hands readBody a
 * hand-made or trimmed body with a version number, then checks that fields the old form lacks hold
 * a default. In the hex, integers are big-endian and a string is its byte length followed by
 * UTF-16, with length ffffffff for a null string.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QDebug>

#include "pivra/media_resource.h"
#include "pivra/override_properties.h"
#include "pivra/panorama.h"
#include "pivra/password_store.h"
#include "pivra/pivra_project.h"
#include "pivra/pivra_user.h"
#include "pivra/playlist.h"
#include "project_settings_test_support.h"
#include "stream/type_registry.h"

namespace pivra_model_test {

using project_settings_test::bodyBytes;
using project_settings_test::readBody;
using project_settings_test::textCopy;

// Which visitor operation an action calls.
class KindVisitor : public Pivra::PlayActionVisitor
{
public:
    // Each overload records its own word, so seen tells which one accept reached. An accept that
    // calls none leaves seen empty, which matches no row of the table.
    void visit(Pivra::JumpPlayAction&) override { seen = "jump"; }
    void visit(Pivra::MediaPlayAction&) override { seen = "media"; }
    void visit(Pivra::DelayPlayAction&) override { seen = "delay"; }
    void visit(Pivra::TriggerPlayAction&) override { seen = "trigger"; }
    void visit(Pivra::TimelinePlayAction&) override { seen = "timeline"; }
    void visit(Pivra::IntensityPlayAction&) override { seen = "intensity"; }
    std::string seen;
};

// Kinds do not follow the order of the type numbers: 357 is kind 2 while 358 is kind 0, so neither
// can be worked out from the other.
TEST(PivraPlayActions, KindsAndVisits)
{
    struct Row
    {
        int32_t type;
        int kind;
        bool instant;
        const char* visit;
    };
    const Row rows[] = {
        {358, 0, false, "media"},  {359, 1, false, "delay"},   {357, 2, true, "jump"},
        {360, 3, true, "trigger"}, {361, 4, true, "timeline"}, {362, 5, true, "intensity"},
    };
    for (const Row& row : rows) {
        // create returns a bare pointer that the caller owns. Holding it in a unique_ptr at once
        // frees the object even when the ASSERT below leaves the test early.
        std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(row.type));
        auto* action = dynamic_cast<Pivra::PlayAction*>(object.get());
        ASSERT_NE(action, nullptr) << row.type;
        EXPECT_EQ(action->typeNumber(), row.type);
        EXPECT_EQ(action->kind(), row.kind) << row.type;
        EXPECT_EQ(action->isInstant(), row.instant) << row.type;
        // A fresh visitor per row, so that a word left by the row before cannot pass for this one.
        KindVisitor visitor;
        action->accept(visitor);
        EXPECT_EQ(visitor.seen, row.visit);
        EXPECT_EQ(Archive::TypeRegistry::typeName(row.type), QStringLiteral("Pivra"));
    }
    // Many type numbers share this name, so going back from name to number is ambiguous; it has to
    // settle on 350.
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(QStringLiteral("Pivra")), 350);
    EXPECT_NE(lx_objects_test::runtimeErrorText([] { delete Archive::TypeRegistry::create(356); }),
              "(nothing raised)")
        << "the base has no factory";
}

// Being registered does not mean being creatable: 356 is in this list although create raises for
// it. The loop therefore just asks the registry and builds nothing.
TEST(PivraRegistry, EveryEditionTypeIsNamedPivra)
{
    const int32_t numbers[] = {350, 351, 352, 353, 355, 356, 357, 358, 359, 360, 361, 362,
                               363, 376, 377, 379, 381, 382, 404, 405, 511};
    for (int32_t number : numbers) {
        EXPECT_TRUE(Archive::TypeRegistry::isRegistered(number)) << number;
        EXPECT_EQ(Archive::TypeRegistry::typeName(number), QStringLiteral("Pivra")) << number;
    }
    const std::unique_ptr<Archive::ObjectBase> directory(Archive::TypeRegistry::create(404));
    EXPECT_NE(dynamic_cast<Pivra::PlaylistDirectory*>(directory.get()), nullptr);
}

// The null between two actions makes the copy paths deal with an empty place. The random uuid
// differs on each call, so the bytes of two samples never match; compare a sample with its own
// copies.
Pivra::Playlist samplePlaylist()
{
    Pivra::Playlist playlist;
    playlist.id = UserObjectId(3, QStringLiteral("P"));
    playlist.settingA = -2;
    auto jump = std::make_shared<Pivra::JumpPlayAction>();
    jump->jumpTarget = 4;
    auto timeline = std::make_shared<Pivra::TimelinePlayAction>();
    timeline->name = QStringLiteral("T");
    timeline->reference = 9;
    timeline->value = -1;
    playlist.actions = {jump, nullptr, timeline};
    playlist.numbers = {1, 2};
    playlist.uuid = QUuid::createUuid();
    playlist.colour = 0xFF112233;
    return playlist;
}

// An action is framed by its type number: 0167 is 359, the delay action, followed by its delay of
// 5. An empty place is the frame 0012 with no body, so it counts towards the 2 entries and keeps
// its index.
TEST(PivraPlaylist, StreamFormWithAnEmptyAction)
{
    Pivra::Playlist playlist;
    playlist.id = UserObjectId(1, QString());
    auto delay = std::make_shared<Pivra::DelayPlayAction>();
    delay->delay = 5;
    playlist.actions = {nullptr, delay};
    const QByteArray bytes = bodyBytes(playlist);
    EXPECT_EQ(bytes.toHex(), QByteArray("01b9" "00000001" "ffffffff"              // UserObjectId 1, no name
                                        "00" "ffffffff" "00" "00000000" "000007d0" // settings, value B 2000
                                        "0006" "00000002" "0012" "0167" "00000005" // empty entry; delay 5
                                        "0006" "00000000"                          // numbers
                                        "00000000" "00000000"                      // values C and D
                                        "ffffffff" "00000000000000000000000000000000" "ffffffff" // from 191
                                        "ff000000"));                              // from 196

    const Pivra::Playlist read = readBody<Pivra::Playlist>(bytes);
    ASSERT_EQ(read.actions.size(), 2u);
    EXPECT_EQ(read.actions[0], nullptr);
    ASSERT_NE(read.actions[1], nullptr);
    EXPECT_EQ(dynamic_cast<Pivra::DelayPlayAction&>(*read.actions[1]).delay, 5);
    // Writing the read playlist again compares all streamed fields at once, including those
    // without a check of their own.
    EXPECT_EQ(bodyBytes(read), bytes);
}

// Copying has to duplicate the actions behind the shared pointers. If it copied just the pointers,
// both playlists would hold the same jump action, and the 99 set in one would replace the 4 in the
// other.
TEST(PivraPlaylist, CopiesNeverShareActions)
{
    const Pivra::Playlist playlist = samplePlaylist();
    const std::unique_ptr<Archive::ObjectBase> clone(playlist.clone());
    auto& copy = dynamic_cast<Pivra::Playlist&>(*clone);
    ASSERT_EQ(copy.actions.size(), 3u);
    EXPECT_NE(copy.actions[0], playlist.actions[0]);
    EXPECT_EQ(copy.actions[1], nullptr);
    dynamic_cast<Pivra::JumpPlayAction&>(*copy.actions[0]).jumpTarget = 99;
    EXPECT_EQ(dynamic_cast<Pivra::JumpPlayAction&>(*playlist.actions[0]).jumpTarget, 4);
    EXPECT_EQ(bodyBytes(textCopy(playlist)), bodyBytes(playlist));

    Pivra::Playlist assigned;
    assigned = playlist;
    EXPECT_NE(assigned.actions[2], playlist.actions[2]);
    EXPECT_EQ(bodyBytes(assigned), bodyBytes(playlist));
}

TEST(PivraPlaylist, OlderStreams)
{
    // Version 190: number then name, no reference, uuid, text or colour.
    const QByteArray old = QByteArray::fromHex("00000007" "00000002" "0041"
                                               "01" "00000002" "03" "00000004" "00000005"
                                               "0006" "00000000" "0006" "00000000" "00000006" "00000008");
    // The body starts with number 7 and the name A, without the 01b9 frame of the current form.
    // Then come settingA 1, referenceA 2, three further settings, two empty vectors and the last
    // two values, 6 and 8.
    const Pivra::Playlist read = readBody<Pivra::Playlist>(old, 190);
    EXPECT_EQ(read.id, UserObjectId(7, QStringLiteral("A")));
    EXPECT_EQ(read.settingA, 1);
    EXPECT_EQ(read.referenceA, 2u);
    EXPECT_EQ(read.valueD, 8u);
    // Neither referenceB nor colour is in this body, so both show the value of a fresh playlist:
    // no object, and opaque black.
    EXPECT_EQ(read.referenceB, Archive::INVALID_OBJECT);
    EXPECT_EQ(read.colour, 0xFF000000u);

    // An action frame that names no registered type is refused.
    const QByteArray unknownAction = QByteArray::fromHex("01b9" "00000001" "ffffffff"
                                                         "00" "ffffffff" "00" "00000000" "000007d0"
                                                         "0006" "00000001" "7fff" "00000005");
    // The reader has to stop at type number 7fff: without knowing the type it cannot tell how many
    // bytes the action takes, and all that follows would be misread.
    Pivra::Playlist refused;
    EXPECT_NE(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(unknownAction, currentStreamVersion,
                                              [&](InStream& in) { refused.read(in); });
              }),
              "(nothing raised)");
}

TEST(PivraPanorama, ValueANeverZeroAndOldNames)
{
    Pivra::Panorama panorama;
    panorama.id = UserObjectId(2, QStringLiteral("N"));
    // A 0 does not survive the round trip; it comes back as 1.
    panorama.valueA = 0;
    const QByteArray bytes = bodyBytes(panorama);
    EXPECT_EQ(bytes.toHex(), QByteArray("01b9" "00000002" "00000002" "004e"
                                        "00000780" "00000438" "ffffffff" "00000000000000000000000000000000" "ffffffff"
                                        "00" "01" "ffa0a0a4" "00000000" "00000004"));
    EXPECT_EQ(readBody<Pivra::Panorama>(bytes).valueA, 1u);

    // Before 300: name, then number.
    const QByteArray old = QByteArray::fromHex("00000002" "004e" "00000002") + bytes.mid(12);
    // The current identity takes 12 bytes: frame 2, number 4, length 4 and one UTF-16 character 2.
    // Skipping exactly these leaves a rest that starts with the size, as the old form expects
    // after its own identity.
    const Pivra::Panorama read = readBody<Pivra::Panorama>(old, 299);
    EXPECT_EQ(read.id, UserObjectId(2, QStringLiteral("N")));
    EXPECT_EQ(read.size, QSize(1920, 1080));
}

TEST(PivraPanoramaContentInstance, VersionGates)
{
    Pivra::PanoramaContentInstance instance;
    instance.values = {1, 2, 3, 4};
    instance.value = -3;
    // True here, so that the false seen after the old read cannot have come from these bytes.
    instance.flag = true;
    instance.position = QPoint(5, -6);
    const QByteArray bytes = bodyBytes(instance);
    const Pivra::PanoramaContentInstance current = readBody<Pivra::PanoramaContentInstance>(bytes);
    EXPECT_EQ(bodyBytes(current), bytes);

    // Version 151: no uuid and no flag.
    const QByteArray old = bytes.left(16) + bytes.mid(32, bytes.size() - 32 - 1);
    // Bytes 0 to 15 hold the four values, 16 to 31 the uuid that is cut out, and the - 1 drops the
    // flag at the end. The value and position in between must still land in their own fields.
    const Pivra::PanoramaContentInstance read = readBody<Pivra::PanoramaContentInstance>(old, 151);
    EXPECT_EQ(read.values, instance.values);
    EXPECT_EQ(read.value, -3);
    EXPECT_EQ(read.position, instance.position);
    EXPECT_FALSE(read.flag);
}

TEST(PivraOverrideProperties, Version190HasTheLastByteButNoColour)
{
    // Bytes 1, 2, 3; values 4 and 5; flag; reference, uuid and text (171); last byte (187).
    const QByteArray v190 = QByteArray::fromHex("01" "02" "03" "00000004" "00000005" "00"
                                                "00000009" "00000000000000000000000000000001" "ffffffff"
                                                "07");
    // The current form puts the colour in front of the last byte, but version 190 has that byte
    // and no colour. The two need separate version checks: reading a colour here would run past
    // the single byte 07.
    const Pivra::OverrideProperties read = readBody<Pivra::OverrideProperties>(v190, 190);
    EXPECT_EQ(read.colour, 0xFF000000u);
    EXPECT_EQ(read.byteD, 7);
    EXPECT_EQ(read.reference, 9u);
    EXPECT_FALSE(read.flag);

    // Version 169 has two leading bytes instead of three and ends after the flag. Reading a third
    // byte here would shift both values and the flag.
    const QByteArray v169 = QByteArray::fromHex("01" "02" "00000004" "00000005" "01");
    const Pivra::OverrideProperties old = readBody<Pivra::OverrideProperties>(v169, 169);
    EXPECT_EQ(old.byteC, 10) << "the default";
    EXPECT_EQ(old.byteD, 0);

    const QByteArray current = bodyBytes(read);
    EXPECT_EQ(current.right(5).toHex(), QByteArray("ff000000" "07")) << "the colour, then the last byte";
    EXPECT_EQ(bodyBytes(readBody<Pivra::OverrideProperties>(current)), current);
}

TEST(PivraUser, OldStreamsHaveNoCredential)
{
    Pivra::User user;
    user.name = QStringLiteral("U");
    user.credential = QByteArray::fromHex("0a0b");
    const QByteArray bytes = bodyBytes(user);
    EXPECT_EQ(bytes.toHex(), QByteArray("00000002" "0055" "ff" "00" "00000002" "0a0b"));
    EXPECT_EQ(readBody<Pivra::User>(bytes).credential, user.credential);

    // In version 188 a one-character string stands where the current form has the credential. Both
    // start with a length of 2, so the bytes do not tell them apart; the version must, and the
    // text must not end up in credential.
    const QByteArray v188 = QByteArray::fromHex("00000002" "0055" "01" "02" "00000002" "0078");
    const Pivra::User old = readBody<Pivra::User>(v188, 188);
    EXPECT_TRUE(old.credential.isEmpty());
    EXPECT_EQ(old.byteA, 1);
}

TEST(PivraProject, StreamForm)
{
    Pivra::Project project;
    project.name = QStringLiteral("X");
    project.number = 6;
    // The set sorts its pairs, so (1, 3) is streamed before (1, 9) although it is listed second
    // here.
    project.groupedPairs[2] = {{1, 9}, {1, 3}};
    project.namedPairs[{4, 5}] = QStringLiteral("Y");
    const QByteArray bytes = bodyBytes(project);
    // Two unset uuids, 16 zero bytes each, lie between the name and the number 6.
    const QByteArray nullUuid(16, '\0');
    EXPECT_EQ(bytes.toHex(), (QByteArray::fromHex("00000002" "0058") + nullUuid + nullUuid
                              + QByteArray::fromHex("00000006" "ffffffff"
                                                    "0008" "00000001" "00000002"
                                                    "0009" "00000002" "00000001" "00000003" "00000001" "00000009"
                                                    "0008" "00000001" "00000004" "00000005" "00000002" "0059"))
                                 .toHex());

    // A repeated pair in a set is kept once.
    QByteArray repeated = bytes;
    repeated.replace(QByteArray::fromHex("00000001" "00000009"), QByteArray::fromHex("00000001" "00000003"));
    // The count in front still says 2, so both pairs must be consumed even though the second adds
    // nothing. Otherwise the named pairs behind them would be read from the wrong place.
    const Pivra::Project read = readBody<Pivra::Project>(repeated);
    EXPECT_EQ(read.groupedPairs.at(2), (std::set<Pivra::Project::Pair>{{1, 3}}));
    EXPECT_EQ(readBody<Pivra::Project>(bytes).namedPairs, project.namedPairs);
    EXPECT_EQ(textCopy(project).groupedPairs, project.groupedPairs);
}

TEST(PivraMediaResource, StreamForm)
{
    Pivra::MediaResource resource;
    resource.key.second = 4;
    resource.text = QStringLiteral("m");
    const QByteArray bytes = bodyBytes(resource);
    // The first 26 bytes are the frame 0178 and six 32-bit values, 2 + 6 x 4. The text is not
    // among them, so it is checked by reading back.
    EXPECT_EQ(bytes.left(26).toHex(),
              QByteArray("0178" "ffffffff" "00000004" "ffffffff" "ffffffff" "000000fe" "00000000"));
    const Pivra::MediaResource read = readBody<Pivra::MediaResource>(bytes);
    EXPECT_EQ(read.key, resource.key);
    EXPECT_EQ(read.text, resource.text);
}

// Keys compare by content: one built again from the same identifier finds the stored entry, which
// the look-up of b below relies on.
NodeKey deviceKey(const char* identifier)
{
    return NodeKey::ownModel(3, QString::fromLatin1(identifier));
}

TEST(PivraPasswordStore, UserNamesFromVersion367)
{
    Pivra::PasswordStore store;
    store.credentials[deviceKey("a")] = Pivra::DeviceCredentials{{}, QStringLiteral("operator"), QStringLiteral("s3")};
    const QByteArray bytes = bodyBytes(store);
    const Pivra::PasswordStore read = readBody<Pivra::PasswordStore>(bytes);
    EXPECT_EQ(read.credentials, store.credentials);

    // As version 366 wrote it: a framed key (model 3 and its identifier, no index byte
    // before 761) and the password alone.
    const QByteArray v366 = QByteArray::fromHex("0008" "00000002"
                                                "017c" "03" "00000002" "0061" "00000004" "00730033"
                                                "017c" "03" "00000002" "0062" "00000004" "00740034");
    // This form has no user name, so reading fills in admin for each entry. Two entries show that
    // the passwords also stay with their own keys.
    const Pivra::PasswordStore old = readBody<Pivra::PasswordStore>(v366, 366);
    ASSERT_EQ(old.credentials.size(), 2u);
    for (const auto& [key, credentials] : old.credentials)
        EXPECT_EQ(credentials.userName, QStringLiteral("admin"));
    EXPECT_EQ(old.credentials.at(deviceKey("b")).password, QStringLiteral("t4"));
}

// The name admin belongs to reading old streams; a new store has no entries, and new credentials
// start with empty fields.
TEST(PivraPasswordStore, NoBuiltInAccountAndNothingPrinted)
{
    EXPECT_TRUE(Pivra::PasswordStore().credentials.empty());
    const Pivra::DeviceCredentials fresh;
    EXPECT_TRUE(fresh.userName.isEmpty());
    EXPECT_TRUE(fresh.password.isEmpty());

    QString printed;
    // Debug output can end up in logs, so it shows the user name and leaves out the password. Both
    // are checked, as empty output would pass the second check alone.
    QDebug(&printed) << Pivra::DeviceCredentials{{}, QStringLiteral("tech"), QStringLiteral("hunter2")};
    EXPECT_TRUE(printed.contains(QStringLiteral("tech")));
    EXPECT_FALSE(printed.contains(QStringLiteral("hunter2"))) << printed.toStdString();
}

} // namespace pivra_model_test
