#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "comms/login_digest.h"
#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "fake_controller_frames.h"
#include "feed_device.h"
#include "io/fixed_text.h"
#include "output/node_key.h"
#include "playback/output_live.h"

namespace net_frame_test {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A frame of the given kind and total whose body bytes count up from 1.
QByteArray sampleFrame(uint16_t kind, int total)
{
    QByteArray frame = hex("93 81 7F 5D 00 00 00 00 00 00 00 00");
    frame.resize(total);
    frame[6] = char(total >> 8);
    frame[7] = char(total);
    frame[8] = char(kind >> 8);
    frame[9] = char(kind);
    for (int i = NetFrame::HEADER_SIZE; i < total; ++i)
        frame[i] = char(i - 11);
    return frame;
}

// Every frame the reader returns while the bytes are fed in chunks of the given size.
QList<QByteArray> readAll(const QByteArray& stream, int chunk)
{
    FeedDevice device;
    uint32_t position = 0;
    QByteArray buffer;
    QList<QByteArray> frames;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        device.feed(QByteArrayView(stream).sliced(at, std::min<qsizetype>(chunk, stream.size() - at)));
        while (device.bytesAvailable() > 0) {
            if (const auto frame = readNetFrame(device, position, buffer))
                frames.append(frame->toByteArray());
        }
    }
    return frames;
}

TEST(NetFrameBuilders, HeaderOnlyFramesAndSmallFramesMatchTheirBytes)
{
    // Magic, header word, total, kind, reserved, then the body.
    EXPECT_EQ(NetFrame::buildHeaderOnly(NetMessage::STATUS_REQUEST), hex("93 81 7F 5D 00 00 00 0C 00 20 00 00"));
    EXPECT_EQ(NetFrame::buildHeaderOnly(NetMessage::IDENTITY_REQUEST), hex("93 81 7F 5D 00 01 00 0C 00 0B 00 00"))
        << "the identity request alone carries header word 1";
    EXPECT_EQ(NetFrame::buildBeacon(true), hex("93 81 7F 5D 00 00 00 0D 00 06 00 00 01"));
    EXPECT_EQ(NetFrame::buildBeacon(false), hex("93 81 7F 5D 00 00 00 0D 00 06 00 00 00"));
    EXPECT_EQ(NetFrame::buildLog(LogAction::START), hex("93 81 7F 5D 00 00 00 0D 00 25 00 00 05"));
    EXPECT_EQ(NetFrame::buildLog(LogAction::CLEAR), hex("93 81 7F 5D 00 00 00 0D 00 25 00 00 08"));
    EXPECT_EQ(NetFrame::buildDownloadProject(0x03), hex("93 81 7F 5D 00 00 00 0D 00 31 00 00 03"));
}

TEST(NetFrameBuilders, SetClockForFridayTenthOfMay2024)
{
    const QDateTime time(QDate(2024, 5, 10), QTime(13, 45, 30), Qt::UTC);
    // second 30, minute 45, hour 13, Friday (5, Sunday is 0), day 10-1, month 5-1, year 24.
    EXPECT_EQ(NetFrame::buildSetClock(time), hex("93 81 7F 5D 00 00 00 13 00 23 00 00 1E 2D 0D 05 09 04 18"));
    const QDateTime sunday(QDate(1999, 1, 3), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(NetFrame::buildSetClock(sunday).mid(12), hex("00 00 00 00 02 00 00")) << "years before 2000 are 0";
}

TEST(NetFrameBuilders, ConfigurationPutsEveryFieldAtItsOffset)
{
    ControllerSettings settings;
    settings.flags = 0x01020304;
    settings.address = 0xC0A80102;
    settings.netmask = 0xFFFFFF00;
    settings.gateway = 0xC0A80101;
    settings.logLevel = 4;
    settings.settingA = 0x11223344;
    settings.sntpServer = 0x0A000001;
    settings.sntpInterval = 3600;
    settings.httpPort = 8080;
    settings.httpsPort = 8443;
    settings.dns1 = 0x08080808;
    settings.dns2 = 0x08080404;
    settings.settingB = 0xAABBCCDD55667788ull;
    EXPECT_EQ(NetFrame::buildConfiguration(settings),
              hex("93 81 7F 5D 00 00 00 39 00 22 00 00"
                  "01 02 03 04  C0 A8 01 02  FF FF FF 00  C0 A8 01 01" // flags, address, netmask, gateway
                  "11 22 33 44  0A 00 00 01  00 00 0E 10"              // settingA, SNTP server, interval
                  "1F 90 20 FB  55 66 77 88  04"                       // ports, low half of settingB, log level
                  "08 08 08 08  08 08 04 04"));                        // DNS 1 and 2
}

TEST(NetFrameBuilders, ConfigureBySerialWithAndWithoutCredentials)
{
    ControllerSettings settings;
    settings.flags = 1;
    settings.address = 0x7F000001;
    const NodeKey key = NodeKey::ownModel(7, QStringLiteral("ABC"));
    const QByteArray plain = NetFrame::buildConfigureBySerial(key, settings, std::nullopt);
    EXPECT_EQ(plain, hex("93 81 7F 5D 00 00 00 2E 00 02 00 00  00 07  41 42 43 00 00 00 00 00 00 00 00 00 00 00 00 00"
                         "00 00 00 01  7F 00 00 01  00 00 00 00  00 00 00 00"));
    const QByteArray digest(32, '\x5A');
    const QByteArray withLogin = NetFrame::buildConfigureBySerial(key, settings, NetFrame::Credentials{QStringLiteral("admin"), digest});
    ASSERT_EQ(withLogin.size(), 106);
    EXPECT_EQ(withLogin.left(46).mid(12), plain.mid(12));
    EXPECT_EQ(withLogin.mid(46, 32), digest);
    EXPECT_EQ(readFixedText(reinterpret_cast<const uint8_t*>(withLogin.constData()) + 78, 28), QStringLiteral("admin"));
    const QByteArray external = NetFrame::buildConfigureBySerial(NodeKey::externalDevice(3, QStringLiteral("X")), settings, std::nullopt);
    EXPECT_EQ(external.mid(12, 2), hex("00 FF")) << "another maker's key has model code 255";
}

TEST(NetFrameBuilders, AuthenticationFormsHaveTheirTotalsAndOffsets)
{
    const QByteArray digest = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF");
    const NodeKey key = NodeKey::ownModel(10, QStringLiteral("SN1"));
    struct Row
    {
        const char* form;
        std::optional<QString> user;
        std::optional<NodeKey> identity;
        int total;
        int digestOffset;
        int identityOffset;
    };
    const Row rows[] = {
        {"user name", QStringLiteral("bob"), std::nullopt, 73, 41, -1},
        {"digest only", std::nullopt, std::nullopt, 45, 13, -1},
        {"user name with identity", QStringLiteral("bob"), key, 91, 41, 73},
        {"digest only with identity", std::nullopt, key, 63, 13, 45},
    };
    for (const Row& row : rows) {
        const QByteArray frame = NetFrame::buildAuthLogin(row.user, digest, row.identity);
        EXPECT_EQ(frame.size(), row.total) << row.form;
        EXPECT_EQ(NetFrame::total(frame), row.total) << row.form;
        EXPECT_EQ(frame[12], char(1)) << row.form;
        EXPECT_EQ(frame.mid(row.digestOffset, 32), digest) << row.form;
        if (row.user) {
            EXPECT_EQ(frame.mid(13, 4), QByteArray("bob\0", 4)) << row.form;
        }
        if (row.identityOffset > 0) {
            EXPECT_EQ(frame.mid(row.identityOffset, 6), hex("00 0A 53 4E 31 00")) << row.form;
        }
    }
    const QByteArray initialise = NetFrame::buildAuthInitialise(QString(), QByteArray(32, '\0'), key);
    EXPECT_EQ(initialise.size(), 91);
    EXPECT_EQ(initialise[12], char(3));
    EXPECT_EQ(initialise.mid(13, 60), QByteArray(60, '\0')) << "an empty password: no name, zero digest";
    EXPECT_EQ(initialise.mid(73, 5), hex("00 0A 53 4E 31"));
}

TEST(NetFrameBuilders, FixedTextFieldsCutAtTheirWidths)
{
    uint8_t identifier[16];
    writeFixedTextTerminated(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), identifier, 16);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(identifier), 16), QByteArray("ABCDEFGHIJKLMNO\0", 16));
    EXPECT_EQ(readFixedText(identifier, 16), QStringLiteral("ABCDEFGHIJKLMNO"));

    const QString fifteenTwoByte(15, QChar(0x00E9)); // é, two UTF-8 bytes each
    uint8_t user[28];
    writeFixedTextCut(fifteenTwoByte, user, 28);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(user), 28), QString(14, QChar(0x00E9)).toUtf8()) << "no terminator";
    EXPECT_EQ(readFixedText(user, 28), QString(14, QChar(0x00E9))) << "a full field is all text";

    writeFixedTextCut(QStringLiteral("ab") + QString(9, QChar(0x20AC)), user, 28); // 2 + 27 bytes
    EXPECT_EQ(readFixedText(user, 28), QStringLiteral("ab") + QString(8, QChar(0x20AC)))
        << "a three-byte character that does not fit is left out whole";
    EXPECT_EQ(user[26], 0);
    EXPECT_EQ(user[27], 0);
}

TEST(NetFrameBuilders, UserAccountSubKinds)
{
    const QByteArray digest(32, '\x11');
    const QByteArray add = NetFrame::buildUserAdd(QStringLiteral("ann"), 0x0C, digest);
    ASSERT_EQ(add.size(), 106);
    EXPECT_EQ(add.mid(12, 2), hex("00 07"));
    EXPECT_EQ(add.mid(14, 4), QByteArray("ann\0", 4));
    EXPECT_EQ(add.mid(42, 4), QByteArray("ann\0", 4)) << "the name twice";
    EXPECT_EQ(add.mid(70, 4), hex("00 00 00 0C"));
    EXPECT_EQ(add.mid(74), digest);

    const QByteArray remove = NetFrame::buildUserRemove(QStringLiteral("ann"));
    EXPECT_EQ(remove.size(), 42);
    EXPECT_EQ(remove.mid(12, 2), hex("01 00"));

    const QByteArray rename = NetFrame::buildUserModify(QStringLiteral("ann"), QStringLiteral("anna"), std::nullopt, std::nullopt);
    EXPECT_EQ(rename.mid(12, 2), hex("02 01"));
    EXPECT_EQ(rename.mid(42, 5), QByteArray("anna\0", 5));
    EXPECT_EQ(rename.mid(70), QByteArray(36, '\0')) << "groups and digest not flagged, left zero";

    const QByteArray guest = NetFrame::buildUserSetGuest(0x21);
    EXPECT_EQ(guest.mid(12, 2), hex("03 02"));
    EXPECT_EQ(guest.mid(14, 56), QByteArray(56, '\0'));
    EXPECT_EQ(guest.mid(70, 4), hex("00 00 00 21"));
    EXPECT_EQ(guest.mid(74), QByteArray(32, '\0'));
}

TEST(NetFrameBuilders, LiveOutputRdmDaliAndCloudFrames)
{
    const QUuid database = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
    LiveOutputRecord record;
    OutputLive::initRecord(record, 1, true);
    const QByteArray live = NetFrame::buildLiveOutput(database, record);
    ASSERT_EQ(live.size(), 615);
    EXPECT_EQ(live.mid(12, 16), hex("00112233445566778899AABBCCDDEEFF"));
    EXPECT_EQ(live.mid(28), QByteArray(reinterpret_cast<const char*>(record.bytes.data()), LiveOutputRecord::SIZE));
    EXPECT_EQ(NetFrame::buildLiveOutputRelease(database).mid(6), hex("00 1E 00 24 00 00 00112233445566778899AABBCCDDEEFF FF FF"));

    const Rdm::UniverseKey universe = Rdm::UniverseKey::artNetUniverse(0x0102);
    EXPECT_EQ(NetFrame::buildRdmDiscover(universe, true).mid(6), hex("00 14 00 2B 00 00 00 00 04 00 00 01 02 01"));
    const Rdm::DeviceId device{0x4142, 3, 0x10};
    EXPECT_EQ(NetFrame::buildRdmSetStartAddress(universe, device, 513).mid(19), hex("4142 0003 00000010 0201"));
    EXPECT_EQ(NetFrame::buildRdmIdentify(universe, device, true).size(), 28);
    EXPECT_EQ(NetFrame::buildRdmSetPersonality(universe, device, 2).mid(27), hex("00 02"));

    // Kind 5: kind byte, DALI frame word, line, argument; the body is 9 bytes.
    const QByteArray dali = NetFrame::buildDaliCommand(0x01, 0x02, hex("05 00 01 FE 00 01 00"));
    EXPECT_EQ(dali, hex("93 81 7F 5D 00 00 00 15 00 2A 00 00 01 02 05 00 01 FE 00 01 00"));
    EXPECT_TRUE(NetFrame::buildDaliCommand(0, 0, hex("05 00 01")).isEmpty()) << "a record shorter than its kind";
    // Kind 9: the length lies in record bytes 5-6 (low 10 bits) plus 9.
    EXPECT_EQ(NetFrame::daliCommandBodyLength(hex("09 00 00 00 00 FF FF")), 0x3FF + 9);
    EXPECT_EQ(NetFrame::daliCommandBodyLength(hex("0A 00 00 00 00 00 05")), 15);
    EXPECT_EQ(NetFrame::daliCommandBodyLength(hex("00 07")), 11);
    EXPECT_EQ(NetFrame::daliCommandBodyLength(hex("1A")), 3);

    const QByteArray cloud = NetFrame::buildCloudDeviceKey(QStringLiteral("key"));
    EXPECT_EQ(cloud.mid(6), hex("00 13 00 3A 00 00 00 00 00 03 6B 65 79"));
    EXPECT_EQ(NetFrame::buildCloudDeviceKey(QString(2000, QLatin1Char('k'))).size(), 16 + 1040);

    const StationDisplaySettings display{1, 200, 20, 5, 600};
    EXPECT_EQ(NetFrame::buildRemoteDeviceConfig(NodeKey::ownModel(112, QStringLiteral("S")), display).mid(6),
              hex("00 14 00 3F 00 00 70 01 C8 14 00 05 02 58"));
    EXPECT_EQ(NetFrame::buildRemoteDeviceConfig(NodeKey::ownModel(7, QStringLiteral("C")), display).mid(6),
              hex("00 0D 00 3F 00 00 07"));
}

TEST(NetFrameBuilders, TransferFramesRoundTripTheirData)
{
    const QByteArray data("project bytes");
    const QByteArray start = NetFrame::buildTransferStart(2, 1000, data);
    EXPECT_EQ(start.left(24), hex("93 81 7F 5D 00 00 00 25 00 07 00 00 02 00 00 00 00 00 00 00 00 00 03 E8"));
    EXPECT_EQ(NetFrame::transferData(start), data);
    const QByteArray next = NetFrame::buildTransferData(2, 13, data);
    EXPECT_EQ(next.mid(16, 8), hex("00 00 00 00 00 00 00 0D"));
    EXPECT_EQ(NetFrame::transferData(next), data);
    EXPECT_TRUE(NetFrame::transferData(NetFrame::buildTransferData(2, 13, QByteArray())).isEmpty()) << "the end of a download";
    EXPECT_TRUE(NetFrame::transferData(NetFrame::buildBeacon(true)).isEmpty());
}

TEST(NetFrameReader, ResynchronisesOnTheMagic)
{
    const QByteArray frame = NetFrame::buildBeacon(true);
    const QByteArray other = NetFrame::buildLog(LogAction::STOP);
    EXPECT_EQ(readAll(QByteArray(1, '\0') + frame, 64), QList<QByteArray>{frame}) << "a leading byte is skipped";
    EXPECT_EQ(readAll(QByteArray(1, '\x93') + frame + other, 64), QList<QByteArray>{other})
        << "the second 93 breaks the match and is dropped, so that frame is lost";
    EXPECT_EQ(readAll(QByteArray("\x93\x81\x00", 3) + frame, 64), QList<QByteArray>{frame});
    EXPECT_EQ(readAll(hex("00 11 22") + frame + hex("33") + other, 64), (QList<QByteArray>{frame, other}));
}

TEST(NetFrameReader, FramesSplitAcrossReadsComeOutOnceAndWhole)
{
    const QByteArray first = NetFrame::buildConfiguration(ControllerSettings());
    const QByteArray second = NetFrame::buildHeaderOnly(NetMessage::STATUS_REQUEST);
    const QByteArray third = NetFrame::buildTransferData(1, 0, QByteArray(3000, 'x'));
    const QByteArray stream = first + second + third;
    for (int chunk : {1, 2, 5, 11, 12, 13, 57, 100, 4096, int(stream.size())})
        EXPECT_EQ(readAll(stream, chunk), (QList<QByteArray>{first, second, third})) << "chunk " << chunk;

    // One byte at a time: nothing until the last byte of the frame, then the frame.
    FeedDevice device;
    uint32_t position = 0;
    QByteArray buffer;
    for (qsizetype i = 0; i + 1 < first.size(); ++i) {
        device.feed(first.mid(i, 1));
        ASSERT_FALSE(readNetFrame(device, position, buffer).has_value()) << "byte " << i;
    }
    device.feed(first.right(1));
    const auto frame = readNetFrame(device, position, buffer);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->toByteArray(), first);
    EXPECT_EQ(position, 0u) << "the reader starts afresh";
}

TEST(NetFrameReader, TotalsOutsideTheLimitsAreThrownAway)
{
    const QByteArray next = NetFrame::buildBeacon(false);
    const QByteArray largest = sampleFrame(0x25, 10000);
    EXPECT_EQ(readAll(largest + next, 1500), (QList<QByteArray>{largest, next})) << "a total of 10000 is read";

    QByteArray tooLarge = sampleFrame(0x25, 12);
    tooLarge[6] = char(0x27);
    tooLarge[7] = char(0x11); // 10001
    EXPECT_EQ(readAll(tooLarge + next, 7), QList<QByteArray>{next}) << "10001: the header goes, the search restarts";

    for (int total : {0, 1, 11}) {
        QByteArray tooSmall = sampleFrame(0x20, 12);
        tooSmall[6] = char(0);
        tooSmall[7] = char(total);
        EXPECT_EQ(readAll(tooSmall + next, 5), QList<QByteArray>{next}) << "total " << total << " must not stall the reader";
    }
}

TEST(NetFrameDatagram, OnlyWholeFramesCount)
{
    const QByteArray frame = NetFrame::buildBeacon(true);
    QByteArray wrongMagic = frame;
    wrongMagic[3] = '\x5E';
    QByteArray kindZero = frame;
    kindZero[9] = '\0';
    QByteArray longer = frame + '\0';
    const QByteArray cut = sampleFrame(0x25, 1056 + 1);
    struct Row
    {
        const char* what;
        QByteArray datagram;
        bool isFrame;
    };
    const Row rows[] = {
        {"a whole frame", frame, true},
        {"the largest datagram", sampleFrame(0x25, 1056), true},
        {"wrong magic", wrongMagic, false},
        {"kind 0", kindZero, false},
        {"total differs from the length", longer, false},
        {"longer than the receive buffer", cut, false},
        {"empty", QByteArray(), false},
        {"the magic alone", frame.left(4), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NetFrame::isDatagramFrame(row.datagram), row.isFrame) << row.what;
}

TEST(NetFrameReaders, IncomingFramesRoundTrip)
{
    EXPECT_EQ(NetFrame::commandResultKind(FakeFrames::commandResult(34, 5)), 34u);
    EXPECT_EQ(NetFrame::commandResultCode(FakeFrames::commandResult(34, 5)), 5u);
    EXPECT_EQ(NetFrame::transferAckValue(FakeFrames::transferAck(0x7FFFFFFFFFFFFFFEull)), 0x7FFFFFFFFFFFFFFEull);

    const QByteArray session = FakeFrames::authSession(0x0F, 123456);
    EXPECT_EQ(NetFrame::authSubKind(session), AuthSubKind::AUTH_SESSION);
    EXPECT_EQ(NetFrame::authSessionGroups(session), 0x0Fu);
    EXPECT_EQ(NetFrame::authSessionKey(session), 123456u);
    EXPECT_EQ(NetFrame::authLoginResultGroups(session), 0u) << "another sub-kind gives the empty result";
    EXPECT_EQ(NetFrame::authLoginResultGroups(FakeFrames::authLoginResult(4)), NetFrame::AUTH_GROUP_AUTHENTICATED);

    NetFrame::IdentityInfo identity;
    identity.modelByte = 7;
    identity.variant = 2;
    identity.identifier = QStringLiteral("VGK-0042");
    identity.version = SoftwareVersion(3, 2, 1, SoftwareVersion::Beta | 4);
    identity.subnetPrefixLength = 24;
    identity.httpPort = 80;
    identity.httpsPort = 443;
    identity.revision = 3;
    identity.uninitialised = true;
    EXPECT_EQ(NetFrame::readIdentity(FakeFrames::identity(identity)), identity);
    NetFrame::IdentityInfo shortForm = identity;
    shortForm.revision = 1;
    shortForm.uninitialised = false;
    EXPECT_EQ(NetFrame::readIdentity(FakeFrames::identity(identity, false)), shortForm) << "42 bytes: revision 1";
    NetFrame::IdentityInfo stageless = identity;
    stageless.version = SoftwareVersion(3, 2, 1, 5);
    EXPECT_EQ(NetFrame::readIdentity(FakeFrames::identity(stageless))->version, SoftwareVersion(3, 2, 1, 0))
        << "a stage number without a stage reads as 0";

    EXPECT_EQ(NetFrame::logText(FakeFrames::logText("line one\n")), QByteArray("line one\n"));
    EXPECT_EQ(NetFrame::logText(NetFrame::buildLog(LogAction::START)), std::nullopt) << "only the text action";

    const NetFrame::DaliReply reply{0x01FF00AA, 0x42, true};
    EXPECT_EQ(NetFrame::readDaliReply(FakeFrames::daliReply(reply)), reply);
    QByteArray badMarker = FakeFrames::daliReply(reply);
    badMarker[20] = 1;
    EXPECT_EQ(NetFrame::readDaliReply(badMarker), std::nullopt);

    const Rdm::UniverseKey universe = Rdm::UniverseKey::dmxOutput(3);
    Rdm::DeviceInfo found;
    found.id = Rdm::DeviceId{0x4142, 0, 0x10};
    found.deviceModelId = 0x0203;
    found.softwareVersionId = 0x01020304;
    found.currentPersonality = 2;
    found.personalityCount = 4;
    found.dmxFootprint = 12;
    found.dmxStartAddress = 101;
    found.deviceFlags = Rdm::DeviceInfo::FLAG_HAS_SUB_DEVICES;
    const QByteArray foundFrame = FakeFrames::rdmDeviceFound(universe, found);
    EXPECT_EQ(foundFrame.size(), 41);
    EXPECT_EQ(NetFrame::readRdmDeviceFound(foundFrame), found);
    EXPECT_EQ(NetFrame::rdmUniverseKey(foundFrame), universe);
    EXPECT_EQ(NetFrame::rdmSubKind(foundFrame), RdmSubKind::RDM_DEVICE_FOUND);

    const QByteArray text = QByteArray("Dimmer 4ch").leftJustified(32, '\0');
    for (const std::optional<uint8_t>& personality : {std::optional<uint8_t>(), std::optional<uint8_t>(0), std::optional<uint8_t>(3)}) {
        const Rdm::DescriptionKey key(Rdm::DeviceVariant(found), Rdm::DescriptionKey::PERSONALITY_DESCRIPTION, personality);
        const auto description = NetFrame::readRdmDescription(FakeFrames::rdmDescription(universe, key, text));
        ASSERT_TRUE(description.has_value());
        EXPECT_EQ(description->first, key);
        EXPECT_EQ(description->second, text);
    }

    const QList<QUuid> resources{QUuid::createUuid(), QUuid::createUuid()};
    QList<QUuid> collected;
    EXPECT_EQ(NetFrame::readResourceList(FakeFrames::resourceList(resources, true), collected), true);
    EXPECT_EQ(NetFrame::readResourceList(FakeFrames::resourceList({}, false), collected), false);
    EXPECT_EQ(collected, resources);

    EXPECT_EQ(NetFrame::cloudStatus(FakeFrames::cloudStatus(3)), 3);
    const StationDisplaySettings display{2, 90, 10, 15, 60};
    EXPECT_EQ(NetFrame::readRemoteDeviceConfig(FakeFrames::remoteDeviceConfig(255, display)), display)
        << "the record is read whatever byte 12 holds";
}

TEST(NetFrameReaders, StatusRoundTripsAndKeepsTheFirstOfARepeatedUser)
{
    StatusRecord status;
    status.configuration = StatusRecord::CONFIG_PROJECT_LOADED | ControllerSettings::FLAG_DHCP;
    status.patchCapacity = 2048;
    status.value64a = 0x0102030405060708ull;
    status.byte1 = 1;
    status.byte2 = 2;
    status.timeZoneOffset = -300;
    status.clock = 1715348730;
    status.gateway = 0xC0A80101;
    for (uint32_t i = 0; i < 6; ++i)
        status.values[i] = 100 + i;
    status.projectId = QUuid::createUuid();
    status.projectName = QStringLiteral("Lobby ") + QChar(0x00C9) + QStringLiteral("t\u00e9");
    status.value32 = 9;
    status.value64c = 0xFFFFFFFF00000001ull;
    status.value64b = 77;
    status.byte3 = 5;
    status.testMode = StatusRecord::TEST_MODE;
    status.featureCodes = {0x6A01, 0x7002, 0x0003};
    status.users = {{QStringLiteral("admin"), 0xFF}, {QStringLiteral("guest"), 0x01}};
    const QByteArray frame = FakeFrames::status(status);
    EXPECT_EQ(frame.size(), 232 + 2 * 3 + 32 * 2);
    EXPECT_EQ(frame.mid(232, 2), hex("01 6A")) << "feature codes as stored";
    EXPECT_EQ(NetFrame::readStatus(frame), status);

    QByteArray repeated = frame;
    const int secondUser = 232 + 6 + 32;
    repeated.replace(secondUser, 28, QByteArray("admin").leftJustified(28, '\0'));
    const auto read = NetFrame::readStatus(repeated);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->users, (std::map<QString, uint32_t>{{QStringLiteral("admin"), 0xFF}}));

    StatusRecord changed = status;
    changed.featureCodes.append(1);
    EXPECT_NE(changed, status);
    changed = status;
    changed.users[QStringLiteral("guest")] = 3;
    EXPECT_NE(changed, status);
}

TEST(NetFrameReaders, CountsAndLengthsAreCheckedAgainstTheFrame)
{
    StatusRecord status;
    status.featureCodes = {1, 2};
    status.users = {{QStringLiteral("u"), 1}};
    const QByteArray goodStatus = FakeFrames::status(status);
    QByteArray moreCodes = goodStatus;
    moreCodes[229] = char(3);
    QByteArray moreUsers = goodStatus;
    moreUsers[230] = char(2);
    QByteArray moreResources = FakeFrames::resourceList({QUuid::createUuid()}, false);
    moreResources[12] = char(2);

    struct Row
    {
        const char* what;
        std::function<bool()> read;
    };
    const Row rows[] = {
        {"STATUS with more codes than bytes", [&] { return NetFrame::readStatus(moreCodes).has_value(); }},
        {"STATUS with more users than bytes", [&] { return NetFrame::readStatus(moreUsers).has_value(); }},
        {"RESOURCE_LIST with more UUIDs than bytes",
         [&] {
             QList<QUuid> list;
             return NetFrame::readResourceList(moreResources, list).has_value() || !list.isEmpty();
         }},
        {"LOG of 12 bytes", [&] { return NetFrame::logText(sampleFrame(0x25, 12)).has_value(); }},
        {"IDENTITY cut inside the identifier",
         [&] { return NetFrame::readIdentity(FakeFrames::identity(NetFrame::IdentityInfo()).left(30)).has_value(); }},
    };
    for (const Row& row : rows)
        EXPECT_FALSE(row.read()) << row.what;
}

// Every prefix of a valid frame, shorter than the frame, read as if it were whole: no
// reader may read past it, and none may find a value where its fields are cut off.
TEST(NetFrameReaders, TruncatedFramesGiveNoValue)
{
    StatusRecord status;
    status.featureCodes = {7};
    status.users = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
    const QUuid resource = QUuid::createUuid();
    const Rdm::DescriptionKey key(Rdm::DeviceVariant(1, 2, 3), Rdm::DescriptionKey::MODEL_DESCRIPTION);
    struct Row
    {
        const char* kind;
        QByteArray frame;
        int shortestWithValue; // the first prefix length that carries every field read
        std::function<bool(QByteArrayView)> read;
    };
    const Row rows[] = {
        {"STATUS", FakeFrames::status(status), 232 + 2 + 64, [](QByteArrayView f) { return NetFrame::readStatus(f).has_value(); }},
        {"IDENTITY", FakeFrames::identity(NetFrame::IdentityInfo()), 42,
         [](QByteArrayView f) { return NetFrame::readIdentity(f).has_value(); }},
        {"LOG", FakeFrames::logText("abc"), 13, [](QByteArrayView f) { return NetFrame::logText(f).has_value(); }},
        {"RESOURCE_LIST", FakeFrames::resourceList({resource}, false), 30,
         [](QByteArrayView f) {
             QList<QUuid> list;
             return NetFrame::readResourceList(f, list).has_value();
         }},
        {"DALI_REPLY", FakeFrames::daliReply({}), 21, [](QByteArrayView f) { return NetFrame::readDaliReply(f).has_value(); }},
        {"RDM_DEVICE_FOUND", FakeFrames::rdmDeviceFound(Rdm::UniverseKey(), {}), 41,
         [](QByteArrayView f) { return NetFrame::readRdmDeviceFound(f).has_value(); }},
        {"RDM_DESCRIPTION", FakeFrames::rdmDescription(Rdm::UniverseKey(), key, QByteArray()), 63,
         [](QByteArrayView f) { return NetFrame::readRdmDescription(f).has_value(); }},
        {"TRANSFER_ACK", FakeFrames::transferAck(1), 24, [](QByteArrayView f) { return NetFrame::transferAckValue(f).has_value(); }},
        {"CLOUD_STATUS", FakeFrames::cloudStatus(1), 13, [](QByteArrayView f) { return NetFrame::cloudStatus(f).has_value(); }},
        {"REMOTE_DEVICE_CONFIG", FakeFrames::remoteDeviceConfig(111, {}), 20,
         [](QByteArrayView f) { return NetFrame::readRemoteDeviceConfig(f).has_value(); }},
        {"AUTHENTICATION", FakeFrames::authSession(1, 2), 21, [](QByteArrayView f) { return NetFrame::authSessionKey(f) != 0; }},
        {"COMMAND_RESULT", FakeFrames::commandResult(1, 2), 20, [](QByteArrayView f) { return NetFrame::commandResultCode(f) != 0; }},
    };
    for (const Row& row : rows) {
        for (int length = 0; length <= row.frame.size(); ++length) {
            // A copy of exactly the prefix, so that a read past it is caught by the sanitisers.
            const QByteArray prefix = row.frame.left(length);
            EXPECT_EQ(row.read(prefix), length >= row.shortestWithValue) << row.kind << " cut to " << length;
        }
    }
}

TEST(LoginDigest, DigestsDependOnPasswordAndKey)
{
    EXPECT_EQ(passwordDigest(QStringLiteral("secret")).size(), 32);
    EXPECT_NE(passwordDigest(QStringLiteral("secret")), passwordDigest(QStringLiteral("Secret")));
    EXPECT_NE(sessionDigest(QStringLiteral("secret"), 7), sessionDigest(QStringLiteral("secret"), 70));
    EXPECT_EQ(sessionDigest(QStringLiteral("secret"), 7),
              sessionDigestFromPasswordDigest(passwordDigest(QStringLiteral("secret")), 7));
    EXPECT_EQ(sessionDigest(QString(), 4294967295u).size(), 32);
}

TEST(RdmDeviceId, TextNamesTheSubDeviceOnlyWhenThereIsOne)
{
    EXPECT_EQ((Rdm::DeviceId{0x4142, 0, 0x10}).toString(), QStringLiteral("4142:00000010"));
    EXPECT_EQ((Rdm::DeviceId{0x4142, 3, 0x10}).toString(), QStringLiteral("4142:00000010:3"));
    EXPECT_EQ((Rdm::DeviceId{0xABCD, 512, 0xDEADBEEF}).toString(), QStringLiteral("abcd:deadbeef:512"));
}

TEST(RdmDescriptionKey, OrdersByVariantParameterThenPersonality)
{
    const Rdm::DeviceVariant variant(1, 2, 3);
    const Rdm::DescriptionKey absent(variant, 225);
    const Rdm::DescriptionKey zero(variant, 225, 0);
    const Rdm::DescriptionKey one(variant, 225, 1);
    EXPECT_TRUE(absent < zero);
    EXPECT_TRUE(zero < one);
    EXPECT_FALSE(absent < Rdm::DescriptionKey(variant, 225)) << "two absent personalities are equal";
    EXPECT_TRUE(Rdm::DescriptionKey(variant, 128, 9) < absent) << "the parameter id comes first";
    EXPECT_TRUE(Rdm::DescriptionKey(Rdm::DeviceVariant(1, 2, 2), 225, 9) < absent);
    EXPECT_TRUE(Rdm::DescriptionKey(Rdm::DeviceVariant(0, 0xFFFF, 0xFFFFFFFF), 225) < absent) << "manufacturer first";
}

TEST(NodeKeyOrder, OwnModelsBeforeOtherMakersThenModelThenText)
{
    const NodeKey upper = NodeKey::ownModel(7, QStringLiteral("A"));
    const NodeKey lower = NodeKey::ownModel(7, QStringLiteral("a"));
    EXPECT_EQ(NodeKey::compare(upper, lower), -1) << "an upper-case A before a lower-case a";
    EXPECT_EQ(NodeKey::compare(NodeKey::ownModel(10, QStringLiteral("A")), lower), 1);
    EXPECT_EQ(NodeKey::compare(NodeKey::externalDevice(1, QStringLiteral("A")), NodeKey::ownModel(200, QStringLiteral("z"))), 1);
    EXPECT_EQ(NodeKey::compare(upper, NodeKey::ownModel(7, QStringLiteral("A"))), 0);
}

} // namespace net_frame_test
