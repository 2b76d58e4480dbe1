#include <array>
#include <atomic>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include "frame_array_test_support.h"
#include "framebuilding/frame_array_files.h"
#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/gradient_mesh_preset.h"
#include "framebuilding/pixel_frame_writer.h"
#include "framebuilding/pixel_triple_layout.h"
#include "presets/structured_parameter_records.h"

namespace {

using namespace frame_array_test;

class PixelFrameWriterTest : public FrameArrayDatabase
{
protected:
    // Types: 1 full range, 2 narrowed and partly inverted, 3 without colour mixing, 4
    // declaring colour mixing without a yellow function.
    void addTypes()
    {
        addType(1, cmyElement(ParamRange(0, 255), ParamRange(0, 255), ParamRange(0, 255)));
        addType(2, cmyElement(ParamRange(10, 200), ParamRange(0, 255, QString(), ParamRange::Inverted),
                              ParamRange(100, 100)));
        addType(3, cmyElement(ParamRange(0, 255), ParamRange(0, 255), ParamRange(0, 255), 0));
        FixtureModelElement noYellow = cmyElement(ParamRange(0, 255), ParamRange(0, 255), ParamRange(0, 255));
        noYellow.parameters.erase(FixtureModelElement::Yellow);
        addType(4, noYellow);
    }

    // Pixel (0,0): elements of types 1, 1 and 2; (1,0): type 3 only; (2,0): type 4 and 1.
    PixelMatrix::PixelMap layout()
    {
        Archive::EditContext context;
        addTypes();
        addFixture(10, 1, 100);
        addFixture(11, 1, 101);
        addFixture(12, 2, 102);
        addFixture(13, 3, 103);
        addFixture(14, 4, 104);
        addFixture(15, 1, 105);
        context.commit();
        PixelMatrix::PixelMap pixels;
        pixels[QPoint(0, 0)] = {{10, 100}, {11, 101}, {12, 102}};
        pixels[QPoint(1, 0)] = {{13, 103}};
        pixels[QPoint(2, 0)] = {{14, 104}, {15, 105}};
        return pixels;
    }

    // A row of `count` pixels on row `y`, one element of type `type` each (fixtures from
    // `firstFixture`, elements from `firstFixture + 100`).
    PixelMatrix::PixelMap row(uint32_t count, uint32_t type, uint32_t firstFixture, int y)
    {
        Archive::EditContext context;
        PixelMatrix::PixelMap pixels;
        for (uint32_t i = 0; i < count; ++i) {
            addFixture(firstFixture + i, type, firstFixture + 100 + i);
            pixels[QPoint(int(i), y)] = {{firstFixture + i, firstFixture + 100 + i}};
        }
        context.commit();
        return pixels;
    }
};

TEST_F(PixelFrameWriterTest, OneTriplePerDistinctColourMixingTypeInOrderOfAppearance)
{
    const PixelMatrix::PixelMap pixels = layout();
    PixelFrameWriter writer;
    ASSERT_EQ(writer.open(9, m_folder, QUuid::createUuid(), pixels, 2), 1);
    EXPECT_EQ(writer.tripleCount(), 3u);
    ASSERT_EQ(writer.pixels().size(), 3u);
    EXPECT_EQ(writer.pixels()[0].firstTriple, 0u);
    EXPECT_EQ(writer.pixels()[0].modelIds, (std::vector<uint32_t>{1, 2}));
    // Type 3 mixes no colour: the pixel has no triple at all.
    EXPECT_TRUE(writer.pixels()[1].modelIds.empty());
    // Type 4 lacks yellow and is skipped; type 1 follows.
    EXPECT_EQ(writer.pixels()[2].firstTriple, 2u);
    EXPECT_EQ(writer.pixels()[2].modelIds, (std::vector<uint32_t>{1}));
    EXPECT_EQ(writer.models().count(3), 0u);
    EXPECT_EQ(writer.models().count(4), 0u);
    // A second open on a writer that holds a file is refused.
    EXPECT_EQ(writer.open(9, m_folder, QUuid::createUuid(), pixels, 2), -1);
}

// The filtered copies read the main file by the layout: it must be the writer's, also for
// a type that declares colour mixing without all three functions.
TEST_F(PixelFrameWriterTest, TripleLayoutIsTheWritersLayout)
{
    PixelMatrix::PixelMap pixels = layout();
    pixels[QPoint(3, 0)] = {{14, 104}};
    pixels[QPoint(4, 0)] = {{12, 102}, {15, 105}};
    PixelFrameWriter writer;
    writer.layOut(pixels);
    const PixelTripleLayout triples = PixelTripleLayout::of(pixels);
    EXPECT_EQ(triples.tripleCount, writer.tripleCount());
    EXPECT_EQ(triples.tripleCount, 5u);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 2}, {2, 0}, {2, 1}, {3, 0}, {3, 2}};
    ASSERT_EQ(triples.pixels.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(triples.pixels[i].first, expected[i].first) << "pixel " << i;
        EXPECT_EQ(triples.pixels[i].count, expected[i].second) << "pixel " << i;
        EXPECT_EQ(triples.pixels[i].count, writer.pixels()[i].modelIds.size()) << "pixel " << i;
        if (triples.pixels[i].count) {
            EXPECT_EQ(triples.pixels[i].first, writer.pixels()[i].firstTriple) << "pixel " << i;
        }
    }
}

TEST_F(PixelFrameWriterTest, FileBytesAreTheLevelsScaledIntoEachTypesRanges)
{
    const PixelMatrix::PixelMap pixels = layout();
    const QUuid uuid("{11111111-2222-3333-4444-555555555555}");
    {
        PixelFrameWriter writer;
        ASSERT_EQ(writer.open(9, m_folder, uuid, pixels, 2), 1);
        writer.setPixel(0, 0, 255, 0, 128);
        writer.setPixel(2, 1, 0, 255, 1);
        writer.setPixel(1, 1, 7, 7, 7);   // no triples: nothing
        writer.setPixel(0, 2, 9, 9, 9);   // beyond the last frame: nothing
        ASSERT_TRUE(writer.finish());
    }
    // Level 128 -> fraction 128 x 65536 / 255 = 32896.
    // Type 1 (0..255): 255 -> 255, 0 -> 0, 128 -> (32896 x 255 + 32768) >> 16 = 128.
    // Type 2: cyan 10..200 at 255 -> 200; magenta inverted 0..255 at 0 -> 255; yellow
    // 100..100 -> 100.
    const QByteArray expected = QByteArray::fromHex("9B668155"   // magic
                                                    "00000009"   // frame length: 3 triples x 3
                                                    "00000002"   // two frames
                                                    "FF0080"     // frame 0, pixel 0, type 1
                                                    "C8FF64"     // frame 0, pixel 0, type 2
                                                    "000000"     // frame 0, pixel 2, not set
                                                    "000000000000"
                                                    "00FF01");   // frame 1, pixel 2, type 1
    FrameArrayFiles::closeAll();
    QFile file(FrameArrayFiles::fileName(m_folder, uuid, false));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toHex(), expected.toHex());
}

// Frames are gathered a few at a time before they reach the file: frames set out of order,
// far apart and again after others keep every byte set, and leave the rest zero.
TEST_F(PixelFrameWriterTest, FramesSetInAnyOrderKeepTheirBytes)
{
    const PixelMatrix::PixelMap pixels = layout();
    const QUuid uuid = QUuid::createUuid();
    constexpr uint32_t FRAMES = 20000;   // 180,000 bytes of frames: more than one buffer
    {
        PixelFrameWriter writer;
        ASSERT_EQ(writer.open(9, m_folder, uuid, pixels, FRAMES), 1);
        writer.setPixel(0, FRAMES - 1, 255, 0, 128);
        writer.setPixel(2, 0, 0, 255, 1);
        writer.setPixel(0, 10000, 1, 2, 3);
        // Back to the last frame, written into the file already: its first pixel stays.
        writer.setPixel(2, FRAMES - 1, 4, 5, 6);
        writer.setPixel(2, 0, 7, 8, 9);
        ASSERT_TRUE(writer.finish());
    }
    FrameArrayFiles::closeAll();
    QFile file(FrameArrayFiles::fileName(m_folder, uuid, false));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 12 + 9 * qsizetype(FRAMES));
    const auto frame = [&](uint32_t i) { return bytes.mid(12 + 9 * qsizetype(i), 9).toHex(); };
    EXPECT_EQ(frame(0), QByteArray("000000" "000000" "070809"));
    EXPECT_EQ(frame(10000), QByteArray("010203" "0bfd64" "000000"));
    EXPECT_EQ(frame(FRAMES - 1), QByteArray("ff0080" "c8ff64" "040506"));
    // Seven of the header's bytes and 3 + 6 + 8 of the frames' are not zero.
    EXPECT_EQ(bytes.count('\0'), bytes.size() - 7 - 17);
}

// What no call set is zero in the file: frames never set, and the triples of a frame of
// which only some pixels were set, whether the frames are set in order or not, for the
// mixed layout and for a matrix whose levels are written straight through.
TEST_F(PixelFrameWriterTest, WhatIsNeverSetIsZero)
{
    PixelMatrix::PixelMap mixed = layout();
    PixelMatrix::PixelMap identity = row(3, 1, 30, 2);
    constexpr uint32_t FRAMES = 6;
    for (const bool inOrder : {true, false}) {
        for (const PixelMatrix::PixelMap* pixels : {&mixed, &identity}) {
            SCOPED_TRACE(testing::Message() << (pixels == &mixed ? "mixed" : "identity")
                                            << (inOrder ? ", in order" : ", out of order"));
            const std::vector<uint8_t> levels(pixels->size() * 3, 0x33);
            const QUuid uuid = QUuid::createUuid();
            {
                PixelFrameWriter writer;
                ASSERT_EQ(writer.open(9, m_folder, uuid, *pixels, FRAMES), 1);
                if (!inOrder)
                    writer.setPixel(0, 4, 255, 255, 255);
                writer.setPixel(0, 1, 255, 255, 255);
                writer.setFrame(3, levels.data());
                if (inOrder)
                    writer.setPixel(0, 4, 255, 255, 255);
                ASSERT_TRUE(writer.finish());
            }
            FrameArrayFiles::closeAll();
            QFile file(FrameArrayFiles::fileName(m_folder, uuid, false));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Three triples a frame either way.
            constexpr qsizetype frameBytes = 9;
            ASSERT_EQ(bytes.size(), 12 + frameBytes * FRAMES);
            const auto frame = [&](uint32_t i) { return bytes.mid(12 + frameBytes * qsizetype(i), frameBytes).toHex(); };
            const QByteArray zero(frameBytes * 2, '0');
            for (const uint32_t i : {0u, 2u, 5u})
                EXPECT_EQ(frame(i), zero) << "frame " << i;
            // Pixel 0 at full levels: type 1's triple and, in the mixed layout, type 2's
            // (cyan 200, magenta inverted 0, yellow 100); the rest untouched.
            const QByteArray partly = QByteArray("ffffff") + (pixels == &mixed ? "c80064" : "000000") + "000000";
            EXPECT_EQ(frame(1), partly);
            EXPECT_EQ(frame(4), partly);
            EXPECT_NE(frame(3), zero);
        }
    }
}

// A whole frame handed over at once writes the bytes that setting its pixels one by one
// writes: for the mixed layout (several types on a pixel, a pixel without triples) and for
// a matrix of one type, one element a pixel, which is written straight through.
TEST_F(PixelFrameWriterTest, WholeFramesWriteWhatTheirPixelsWrite)
{
    PixelMatrix::PixelMap mixed = layout();
    PixelMatrix::PixelMap uniform = row(4, 2, 20, 1);
    // One full-range type: its levels go into the file as they are.
    PixelMatrix::PixelMap identity = row(4, 1, 30, 2);
    constexpr uint32_t FRAMES = 3;
    for (const PixelMatrix::PixelMap* pixels : {&mixed, &uniform, &identity}) {
        std::vector<uint8_t> levels(pixels->size() * 3);
        const auto fill = [&](uint32_t frame) {
            for (size_t b = 0; b < levels.size(); ++b)
                levels[b] = uint8_t(frame * 91 + b * 37);
        };
        const auto render = [&](bool whole) {
            const QUuid uuid = QUuid::createUuid();
            {
                PixelFrameWriter writer;
                EXPECT_EQ(writer.open(9, m_folder, uuid, *pixels, FRAMES), 1);
                // The middle frame first, then the others; one beyond the count adds nothing.
                for (const uint32_t frame : {1u, 0u, 2u, FRAMES}) {
                    fill(frame);
                    if (whole) {
                        writer.setFrame(frame, levels.data());
                    } else {
                        for (size_t j = 0; j < pixels->size(); ++j)
                            writer.setPixel(uint32_t(j), frame, levels[3 * j], levels[3 * j + 1], levels[3 * j + 2]);
                    }
                }
                EXPECT_TRUE(writer.finish());
            }
            FrameArrayFiles::closeAll();
            QFile file(FrameArrayFiles::fileName(m_folder, uuid, false));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            return file.readAll();
        };
        const QByteArray byPixel = render(false);
        EXPECT_EQ(render(true).toHex(), byPixel.toHex());
        EXPECT_EQ(byPixel.size(), qsizetype(12 + FRAMES * (pixels == &mixed ? 9 : 12)));
        if (pixels == &identity) {
            // Frame 0: levels 0, 37, 74, ... as they are.
            EXPECT_EQ(byPixel.mid(12, 6).toHex(), QByteArray("00254a6f94b9"));
        }
        if (pixels == &uniform) {
            // Frame 0, pixel 0: levels 0, 37 and 74 in type 2's ranges. Cyan 10..200 at 0
            // -> 10; magenta inverted at fraction 9509 -> (56027 x 255 + 32768) >> 16 = 218;
            // yellow 100..100 -> 100.
            EXPECT_EQ(byPixel.mid(12, 3).toHex(), QByteArray("0ada64"));
        }
    }
}

// A renderer may write frames of levels into the writer's buffer itself where the file
// takes the levels as they are: the file is the one setFrame gives. Other layouts, a pixel
// count that is not the map's and frames beyond the count are refused.
TEST_F(PixelFrameWriterTest, FramesWrittenInPlaceGiveTheBytesOfSetFrames)
{
    PixelMatrix::PixelMap mixed = layout();
    PixelMatrix::PixelMap identity = row(5, 1, 30, 2);
    constexpr uint32_t FRAMES = 7;
    const size_t count = identity.size();
    const auto levelOf = [](uint32_t frame, size_t b) { return uint8_t(frame * 53 + b * 29 + 1); };
    const auto read = [&](const QUuid& uuid) {
        FrameArrayFiles::closeAll();
        QFile file(FrameArrayFiles::fileName(m_folder, uuid, false));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QUuid bySetFrame = QUuid::createUuid();
    {
        PixelFrameWriter writer;
        ASSERT_EQ(writer.open(9, m_folder, bySetFrame, identity, FRAMES), 1);
        std::vector<uint8_t> levels(count * 3);
        for (uint32_t frame = 0; frame < FRAMES; ++frame) {
            for (size_t b = 0; b < levels.size(); ++b)
                levels[b] = levelOf(frame, b);
            writer.setFrame(frame, levels.data());
        }
        ASSERT_TRUE(writer.finish());
    }
    // Read before the next render of the frame array replaces the file.
    const QByteArray expected = read(bySetFrame);
    const QUuid inPlace = QUuid::createUuid();
    {
        PixelFrameWriter writer;
        ASSERT_EQ(writer.open(9, m_folder, inPlace, identity, FRAMES), 1);
        EXPECT_EQ(writer.framesInPlace(0, 3, count + 1), nullptr);
        EXPECT_EQ(writer.framesInPlace(5, 3, count), nullptr);
        EXPECT_EQ(writer.framesInPlace(FRAMES, 1, count), nullptr);
        // Frames 3 to 6 first, then 0 to 2.
        for (const auto& [first, frames] : {std::pair<uint32_t, uint32_t>{3, 4}, {0, 3}}) {
            uint8_t* to = writer.framesInPlace(first, frames, count);
            ASSERT_NE(to, nullptr);
            for (uint32_t k = 0; k < frames; ++k)
                for (size_t b = 0; b < count * 3; ++b)
                    to[k * count * 3 + b] = levelOf(first + k, b);
        }
        ASSERT_TRUE(writer.finish());
    }
    EXPECT_EQ(read(inPlace).toHex(), expected.toHex());
    EXPECT_EQ(expected.size(), qsizetype(12 + FRAMES * count * 3));
    PixelFrameWriter writer;
    ASSERT_EQ(writer.open(9, m_folder, QUuid::createUuid(), mixed, FRAMES), 1);
    EXPECT_EQ(writer.framesInPlace(0, 1, mixed.size()), nullptr);
}

TEST(PixelFrameWriterRanges, RangeValueAt)
{
    struct Row
    {
        uint32_t fraction;
        uint16_t low, high;
        bool inverted;
        uint16_t expected;
    } rows[] = {
        {0, 20, 220, false, 20},         // level 0 is the low end
        {65536, 20, 220, false, 220},    // level 255 is the high end
        {0, 20, 220, true, 220},         // inverted: swapped
        {65536, 20, 220, true, 20},
        {32768, 0, 255, false, 128},     // rounded half up
        {32768, 0, 65535, false, 32768},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PixelFrameWriter::rangeValueAt(r.fraction, r.low, r.high, r.inverted), r.expected)
            << r.fraction << " " << r.low << ".." << r.high << (r.inverted ? " inverted" : "");
}

TEST_F(PixelFrameWriterTest, EmptyPixelMapGivesFramesOfLengthZero)
{
    PixelFrameWriter writer;
    const QUuid uuid = QUuid::createUuid();
    ASSERT_EQ(writer.open(9, m_folder, uuid, PixelMatrix::PixelMap(), 5), 1);
    EXPECT_EQ(writer.tripleCount(), 0u);
    ASSERT_TRUE(writer.finish());
    writer.release();
    FrameArrayFiles::closeAll();
    QFile file(FrameArrayFiles::fileName(m_folder, uuid, false));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toHex(), QByteArray("9b668155" "00000000" "00000005"));
}

TEST_F(PixelFrameWriterTest, UnfinishedFileNeverTakesItsFinalName)
{
    const PixelMatrix::PixelMap pixels = layout();
    const QUuid uuid = QUuid::createUuid();
    {
        PixelFrameWriter writer;
        ASSERT_EQ(writer.open(9, m_folder, uuid, pixels, 2), 1);
        writer.setPixel(0, 0, 1, 2, 3);
        EXPECT_FALSE(QFile::exists(FrameArrayFiles::fileName(m_folder, uuid, false)));
        EXPECT_TRUE(QFile::exists(FrameArrayFiles::stagingFileName(m_folder, uuid)));
    }
    // Released without finishing: no file under either name.
    EXPECT_FALSE(QFile::exists(FrameArrayFiles::fileName(m_folder, uuid, false)));
    EXPECT_FALSE(QFile::exists(FrameArrayFiles::stagingFileName(m_folder, uuid)));
    // The same uuid is rendered again instead of being taken as present.
    PixelFrameWriter again;
    EXPECT_EQ(again.open(9, m_folder, uuid, pixels, 2), 1);
    EXPECT_TRUE(again.finish());
    again.release();
    EXPECT_TRUE(QFile::exists(FrameArrayFiles::fileName(m_folder, uuid, false)));
    PixelFrameWriter third;
    EXPECT_EQ(third.open(9, m_folder, uuid, pixels, 2), 0);
}

// A finished file takes its name without a sync to the disk; its seal names the boot it
// was written in. After another boot the bytes are checked against the seal: a file that
// lost bytes with the crash (here frames read back as zeros) is refused and rendered
// again, a whole one is kept and marked as found whole.
TEST_F(PixelFrameWriterTest, FileSealedInAnEarlierBootIsCheckedAndATornOneRenderedAgain)
{
    struct Case
    {
        const char* name;
        bool torn;
    };
    const PixelMatrix::PixelMap pixels = layout();
    for (const Case c : {Case{"whole", false}, Case{"torn", true}}) {
        SCOPED_TRACE(c.name);
        FrameArrayFiles::closeAll();
        const QUuid uuid = QUuid::createUuid();
        const QString path = FrameArrayFiles::fileName(m_folder, uuid, false);
        {
            PixelFrameWriter writer;
            ASSERT_EQ(writer.open(9, m_folder, uuid, pixels, 2), 1);
            const uint8_t levels[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
            writer.setFrame(0, levels);
            writer.setFrame(1, levels);
            ASSERT_TRUE(writer.finish());
        }
        FrameArraySeal::Seal seal;
        bool sealed = false;
        ASSERT_TRUE(FrameArraySeal::read(path, seal, sealed));
        if (!sealed)
            GTEST_SKIP() << "the folder takes no extended attributes: files are synced instead";
        EXPECT_EQ(seal.boot, FrameArraySeal::currentBoot());
        const QByteArray written = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        ASSERT_GT(written.size(), 12);

        // The same file as a later boot finds it.
        seal.boot.fill(0x5A);
        ASSERT_TRUE(FrameArraySeal::write(path, seal));
        if (c.torn) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(12));
            file.write(QByteArray(written.size() - 12, '\0'));
        }
        FrameArrayFiles::closeAll();
        MappedFile reader;
        EXPECT_EQ(reader.openForReading(m_folder, uuid), !c.torn);
        reader.close();

        PixelFrameWriter again;
        EXPECT_EQ(again.open(9, m_folder, uuid, pixels, 2), c.torn ? 1 : 0);
        if (c.torn) {
            const uint8_t levels[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
            again.setFrame(0, levels);
            again.setFrame(1, levels);
            EXPECT_TRUE(again.finish());
            again.release();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), written);
        ASSERT_TRUE(FrameArraySeal::read(path, seal, sealed));
        EXPECT_TRUE(sealed);
        // Rendered again in this boot, or found whole.
        const std::array<uint8_t, 16> foundWhole{};
        EXPECT_EQ(seal.boot, c.torn ? FrameArraySeal::currentBoot() : foundWhole);
    }
}

// --- The render loop through a rebuild -------------------------------------------------

ParameterValue meshValue(uint16_t columns, uint16_t rows, uint32_t periodMs)
{
    ParameterValue value;
    value.setKind(219);
    auto* p = value.record<ColourListWaveParameters>();
    p->colours = {RGBData(255, 0, 0, 255, 128, 0x1F), RGBData(0, 0, 255, 255, 128, 0x1F)};
    p->timeFlag = true;
    p->cycleValue = periodMs;
    p->firstU16 = columns;
    p->secondU16 = rows;
    p->thirdU16 = 2;
    p->firstU32 = 0x10000;
    p->twoU16 = {1, 7};
    return value;
}

TEST_F(PixelFrameWriterTest, MeshRebuildWritesEveryFrameInMapOrderAtIEqualsINOverN)
{
    buildMatrix(3, 2, 219, meshValue(2, 2, 400));
    ASSERT_EQ(GradientMeshPreset::rebuildFrameArray(timeline(), 0, nullptr), 1);
    const QByteArray bytes = mainBytes();
    // 400 ms: m = 40, 12 frames of 6 pixels.
    ASSERT_EQ(bytes.size(), 12 + 12 * 18);
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + 8), 12u);

    const auto element = timeline().elementData(0);
    const GradientMeshPreset::Renderer renderer(element.value.record<ColourListWaveParameters>(), QSize(3, 2));
    for (int frame = 0; frame < 12; ++frame)
        for (int j = 0; j < 6; ++j) {
            RGBData c;
            renderer.colourAt(c, j % 3, j / 3, double(frame) / 12.0);
            const int at = 12 + frame * 18 + 3 * j;
            ASSERT_EQ(uint8_t(bytes[at]), 255 - c.red) << frame << " " << j;
            ASSERT_EQ(uint8_t(bytes[at + 1]), 255 - c.green) << frame << " " << j;
            ASSERT_EQ(uint8_t(bytes[at + 2]), 255 - c.blue) << frame << " " << j;
        }
    // The second rebuild of the same uuid renders nothing.
    EXPECT_EQ(GradientMeshPreset::rebuildFrameArray(timeline(), 0, nullptr), 0);
}

TEST_F(PixelFrameWriterTest, CancelledRebuildLeavesNoFileAndRendersAgainLater)
{
    buildMatrix(2, 2, 219, meshValue(2, 2, 400));
    std::atomic<bool> cancel{true};
    // The open result is still given, but nothing passes for the element's frames.
    EXPECT_EQ(GradientMeshPreset::rebuildFrameArray(timeline(), 0, &cancel), 1);
    EXPECT_FALSE(QFile::exists(mainFile()));
    EXPECT_TRUE(QDir(m_folder).entryList(QDir::Files).isEmpty());
    cancel = false;
    EXPECT_EQ(GradientMeshPreset::rebuildFrameArray(timeline(), 0, &cancel), 1);
    EXPECT_TRUE(QFile::exists(mainFile()));
}

TEST_F(PixelFrameWriterTest, RebuildOfAMissingElementOrInvalidParametersRendersNothing)
{
    ParameterValue value = meshValue(2, 2, 400);
    value.record<ColourListWaveParameters>()->timeFlag = false;
    value.record<ColourListWaveParameters>()->cycleValue = 0;
    buildMatrix(2, 2, 219, value);
    EXPECT_EQ(GradientMeshPreset::rebuildFrameArray(timeline(), 0, nullptr), -1);
    // An element that is not there.
    EXPECT_EQ(GradientMeshPreset::rebuildFrameArray(timeline(), 5, nullptr), -1);
    EXPECT_TRUE(QDir(m_folder).entryList(QDir::Files).isEmpty());
}

} // namespace
