// The collector of old-layout data during a project load, its preparation, and the
// hand-over of a pending conversion record.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include <QSize>

#include "archive/legacy_streamed_data.h"
#include "archive/pending_conversion.h"
#include "archive/sequence_word.h"
#include "archive_files_test_support.h"
#include "stream/binary_out_stream.h"
#include "stream/stream_tags.h"

namespace {

// What the reader of the old lamp layout deposits.
struct OldLampData
{
    // Keyed by the id of the object being read, since the object itself has no member left for the
    // colour.
    std::map<Archive::ObjectId, qint32> formerColours;
};

// A class whose streams before version 700 carried a colour it no longer keeps.
class OldLamp : public Archive::PersistentClass<OldLamp, 60430, "LegacyTestOldLamp", 1>
{
public:
    // The first version without the colour; 699 is the last that takes the old branch in read.
    static constexpr uint16_t ColourDroppedIn = 700;

    void read(InStream& in) override
    {
        in >> value;
        if (in.version() < ColourDroppedIn) {
            // The colour has to be read even if nobody wants it. Otherwise the stream would stand
            // before those bytes when the frame is closed.
            qint32 colour = 0;
            in >> colour;
            // Without a collector the pointer is null and the colour is dropped. Context value 0
            // carries the id of the object whose frame is being read.
            if (auto legacy = LegacyStreamedData::fromStream(in))
                legacy->section<OldLampData>().formerColours[in.contextValue(0).toUInt()] = colour;
        }
    }
    // Writes the new layout whatever the stream's version, which is why the old file below is put
    // together by hand.
    void write(OutStream& out) const override { out << value; }

    qint32 value = 0;
};

void registerOldLamp()
{
    // The registry is shared by the whole process, so the class is registered once however often
    // this is called. It has to happen before a load meets number 60430 in a file.
    static std::once_flag registered;
    std::call_once(registered,
                   [] { Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<OldLamp>()); });
}

TEST(LegacyStreamedDataTest, PreparingALoad)
{
    Archive::LoadParameters parameters;
    std::shared_ptr<LegacyStreamedData> kept;
    // The new collector goes to two places: into kept for the caller, and into userData, from
    // where readers reach it during the load.
    prepareLegacyLoad(parameters, false, kept);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->webInterfaceHadEntries);
    EXPECT_EQ(kept->findSection<OldLampData>(), nullptr);
    EXPECT_STREQ(parameters.userData.metaType().name(), "std::shared_ptr<LegacyStreamedData>");
    EXPECT_EQ(LegacyStreamedData::fromVariant(parameters.userData), kept);

    // A second preparation replaces it; the first lives on only while someone holds it.
    const std::weak_ptr<LegacyStreamedData> first = kept;
    // The next preparation overwrites kept, so this copy is what keeps the first collector
    // reachable.
    std::shared_ptr<LegacyStreamedData> stillHeld = kept;
    Archive::LoadParameters again;
    prepareLegacyLoad(again, false, kept);
    EXPECT_NE(kept, stillHeld);
    // The variant in the first parameters is an owner too. Once it is cleared, stillHeld is the
    // last one, and its reset is what ends the collector.
    parameters.userData = QVariant();
    EXPECT_FALSE(first.expired());
    stillHeld.reset();
    EXPECT_TRUE(first.expired());

    // With the flag set, nothing changes.
    const std::shared_ptr<LegacyStreamedData> current = kept;
    Archive::LoadParameters untouched;
    // Stands for context the caller has put there, which a preparation without the flag would
    // replace.
    untouched.userData = QVariant(42);
    prepareLegacyLoad(untouched, true, kept);
    EXPECT_EQ(kept, current);
    EXPECT_EQ(untouched.userData, QVariant(42));

    // Anything else in a context value holds no collector.
    EXPECT_EQ(LegacyStreamedData::fromVariant(QVariant(QSize(1, 2))), nullptr);
    EXPECT_EQ(LegacyStreamedData::fromVariant(QVariant()), nullptr);
}

TEST(LegacyStreamedDataTest, SectionsAreMadeOnFirstUse)
{
    LegacyStreamedData data;
    // Sections are told apart by their type, so the second call finds the map made by the first
    // and both entries end up together.
    data.section<OldLampData>().formerColours[3] = 7;
    data.section<OldLampData>().formerColours[4] = 8;
    ASSERT_NE(data.findSection<OldLampData>(), nullptr);
    EXPECT_EQ(data.findSection<OldLampData>()->formerColours.size(), 2u);
    using OtherSection = std::map<int, int>;
    // findSection only looks: null means that nothing of this type was deposited.
    EXPECT_EQ(data.findSection<OtherSection>(), nullptr);
}

class LegacyLoadTest : public files_test::FilesFixture
{
protected:
    // Writes a lamp file of the old layout: ObjectIds 2 and 5 with value and colour.
    void writeOldLampFile(const QString& file)
    {
        // The version is fixed when the stream is made, 699 here, and is what sends OldLamp::read
        // into its old branch.
        BinaryOutStream out(OldLamp::ColourDroppedIn - 1);
        out.open(file);
        out.openTag(StreamTag::ArchiveArray, true);
        out << quint32(2);
        for (quint32 objectId : {2u, 5u}) {
            // Each object is two nested frames: the outer one holds the id and two more words, the
            // inner one the fields of the class. They must close in reverse order.
            out.openTag(StreamTag::ObjectBase, true);
            out << objectId << quint32(Archive::SequenceWord::FirstAddition) << quint32(0);
            out.openTag(OldLamp::TYPE_NUMBER, true);
            // Both numbers follow from the id, so a mix-up between objects or fields would show:
            // object 5 gets value 50 and colour 500. The casts give the type that OldLamp::read
            // takes back.
            out << qint32(objectId * 10) << qint32(objectId * 100);
            out.closeTag(OldLamp::TYPE_NUMBER);
            out.closeTag(StreamTag::ObjectBase);
        }
        out.closeTag(StreamTag::ArchiveArray);
        out.close();
    }
};

TEST_F(LegacyLoadTest, ReadersOfOldLayoutsDepositIntoThePreparedCollector)
{
    registerOldLamp();
    prepareNew(path());
    Archive::saveDatabase(m_databaseId);
    // Written after the save, so that the load finds this old layout and not a lamp file of the
    // save's own.
    writeOldLampFile(path() + QStringLiteral("/lamp.dolk"));

    std::shared_ptr<LegacyStreamedData> kept;
    Archive::LoadParameters parameters;
    parameters.path = path();
    parameters.highestStreamVersion = currentStreamVersion;
    prepareLegacyLoad(parameters, false, kept);
    // Loading goes into a second database, so the objects found there can only come from the
    // files.
    const Archive::DatabaseId copy = createDatabase();
    Archive::loadDatabase(parameters, copy);

    // The load reports the version it met through the same parameters it was given.
    EXPECT_EQ(parameters.streamVersionFound, OldLamp::ColourDroppedIn - 1);
    const OldLampData* found = kept->findSection<OldLampData>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->formerColours, (std::map<Archive::ObjectId, qint32>{{2, 200}, {5, 500}}));
    EXPECT_EQ(Archive::ConstObjectPtr<OldLamp>::castFrom(Archive::get(LampArray, 5, copy))->value, 50);

    // A load without a collector reads the same layout and keeps nothing.
    const Archive::DatabaseId plain = loadCopy(path());
    EXPECT_EQ(Archive::ConstObjectPtr<OldLamp>::castFrom(Archive::get(LampArray, 2, plain))->value, 20);
}

// A record that counts its destructions.
struct CountedRecord
{
    // Shared by all records, so a test has to set it to zero before counting.
    static inline int destroyed = 0;
    explicit CountedRecord(int v) : value(v) {}
    ~CountedRecord() { ++destroyed; }
    int value;
};

TEST(PendingConversionTest, SetTakesOwnershipAndTakeLeavesNone)
{
    Archive::PendingConversion<CountedRecord> pending;
    EXPECT_FALSE(pending.isPending());
    // Taking from an empty holder is allowed and gives null.
    EXPECT_EQ(pending.take(), nullptr);

    CountedRecord::destroyed = 0;
    pending.set(std::make_unique<CountedRecord>(1));
    pending.set(std::make_unique<CountedRecord>(2));
    // Only record 1 is gone at this point; record 2 is held and is the one that take hands out.
    EXPECT_EQ(CountedRecord::destroyed, 1) << "setting again destroys the record held";
    std::unique_ptr<CountedRecord> taken = pending.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->value, 2);
    EXPECT_FALSE(pending.isPending());
    EXPECT_EQ(pending.take(), nullptr);

    // Without a template argument the holder takes a PendingSceneConversion, filled here with two
    // maps that mirror each other.
    Archive::PendingConversion<> scenes;
    auto record = std::make_unique<Archive::PendingSceneConversion>();
    record->first[4] = 9;
    record->second[9] = 4;
    scenes.set(std::move(record));
    const auto back = scenes.take();
    EXPECT_EQ(back->first.at(4), 9u);
    EXPECT_EQ(back->second.at(9), 4u);
}

} // namespace
