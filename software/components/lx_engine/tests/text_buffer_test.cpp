#include <gtest/gtest.h>

#include <mutex>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "interface/font_data.h"
#include "output/fix_or_group_key.h"
#include "output/pixel_matrix.h"
#include "output_test_support.h"
#include "playback/playback_engine.h"
#include "programming/timeline.h"
#include "programming/timeline_el.h"
#include "playback/global_value_mutex.h"
#include "playback/text_buffer.h"
#include "playback/text_slots.h"
#include "project/project_properties.h"
#include "project/text_slot_values.h"

namespace {

// A glyph of `width` columns whose pixels (column by column, two rows per column) have
// the given values, 0 for none.
BitmapGlyph glyph(int32_t width, int32_t xOffset, int32_t trailing, int32_t advance, std::vector<uint8_t> pixels)
{
    BitmapGlyph g;
    g.width = width;
    g.glyphMetricA = xOffset;
    g.glyphMetricB = trailing;
    g.glyphMetricC = advance;
    g.pixelMask.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != 0) {
            g.pixelMask.set(i);
            g.pixelValues.push_back(pixels[i]);
        }
    }
    return g;
}

// A project with a two-row font (baseline at the bottom): 'A' one full column of 255 over
// 128, 'B' two full columns with a blank column after them, ' ' one blank column, '?' the
// default character.
struct TextProject : output_test::ProjectDb
{
    explicit TextProject(bool withDefault = true, const QString& timeFormat = QStringLiteral("%H"))
    {
        auto* font = new FontData;
        font->glyphs.height = 2;
        font->glyphs.metricB = 2;
        font->glyphs.fallbackCharacter = u'?';
        font->glyphs.glyphs[u'A'] = glyph(1, 0, 0, 1, {255, 128});
        font->glyphs.glyphs[u'B'] = glyph(2, 0, 1, 3, {255, 255, 255, 255});
        font->glyphs.glyphs[u' '] = glyph(0, 0, 1, 1, {});
        if (withDefault)
            font->glyphs.glyphs[u'?'] = glyph(1, 0, 0, 1, {0, 64});
        fontId = addObject(font);

        Archive::EditContext context(database);
        auto properties = Archive::ObjectPtr<ProjectProperties>::fromNewObject(new ProjectProperties());
        properties->timeFormatText = timeFormat;
        Archive::ObjectId id = ProjectProperties::OBJECT_ID;
        Archive::add(ProjectProperties::ARRAY_ID, id, properties, database);
        context.commit();
    }

    TextBuffer buffer(const QString& text, int32_t mode = 4, uint16_t surfaceWidth = 8, uint16_t surfaceHeight = 2) const
    {
        TextBuffer b;
        b.parts = {DynamicTextPart{1, text}};
        b.settings.fontId = static_cast<int32_t>(fontId);
        b.settings.scrollDirection = mode;
        b.surfaceWidth = surfaceWidth;
        b.surfaceHeight = surfaceHeight;
        return b;
    }

    Archive::ObjectId fontId = 0;
};

QString arabic(std::initializer_list<char16_t> codes)
{
    QString s;
    for (char16_t c : codes)
        s.append(QChar(c));
    return s;
}

} // namespace

TEST(TextVisualOrder, LeftToRightAndNeutralTextsKeepTheirOrder)
{
    EXPECT_EQ(toVisualOrder(QStringLiteral("Hello, world 42")), QStringLiteral("Hello, world 42"));
    EXPECT_EQ(toVisualOrder(QStringLiteral("12:30 - 4")), QStringLiteral("12:30 - 4"));
}

TEST(TextVisualOrder, ArabicRunsAreReversedShapedAndKeepTheirDigits)
{
    // "abc", then beh teh (two letters joining on both sides) and a full stop: the word and
    // the stop are one right-to-left run after "abc". Read backwards: the stop, teh in its
    // final form, beh in its initial form.
    const QString text = QStringLiteral("abc") + arabic({0x0628, 0x062A}) + QStringLiteral(".");
    EXPECT_EQ(toVisualOrder(text), QStringLiteral("abc.") + arabic({0xFE96, 0xFE91}));

    // Lam then alef: one lam-alef ligature, isolated.
    EXPECT_EQ(toVisualOrder(arabic({0x0644, 0x0627})), arabic({0xFEFB}));

    // A digit group inside Arabic text keeps its left-to-right order, and the letters on
    // both sides of it still join.
    EXPECT_EQ(toVisualOrder(arabic({0x0628, u'1', u'2', 0x0628})), arabic({0xFE90, u'1', u'2', 0xFE91}));

    // Brackets taken into a right-to-left run are mirrored.
    EXPECT_EQ(toVisualOrder(arabic({0x0628, u'('})), arabic({u')', 0xFE8F}));
    EXPECT_EQ(arabicIsolatedForm(0x064A), 0xFEF1);
    EXPECT_EQ(arabicIsolatedForm(u'a'), 0);
}

TEST(TextBufferRender, BreaksTabsAndCentredLines)
{
    TextProject project;
    std::lock_guard lock(globalValueMutex());
    const struct
    {
        QString text;
        int32_t lines;
    } cases[] = {{QStringLiteral("A\r\nA"), 2}, {QStringLiteral("A\rA\nA"), 3}, {QStringLiteral("A\n\nA"), 3}};
    for (const auto& c : cases) {
        TextBuffer b = project.buffer(c.text);
        b.recacheText();
        EXPECT_EQ(b.lineCount, c.lines) << c.text.toStdString();
        EXPECT_EQ(b.height, 2 * c.lines);
    }

    // A tab is drawn as a space: "A\tA" is as wide as "A A".
    TextBuffer tabbed = project.buffer(QStringLiteral("A\tA"));
    tabbed.recacheText();
    EXPECT_EQ(tabbed.visualText, QStringLiteral("A A"));
    EXPECT_EQ(tabbed.width, 3);

    // Three lines of widths 1, 2 (B less its blank column) and 3 ("AAA"), centred on the
    // widest once each: column 1 for "A", columns 0-1 (shifted by 0) for "B".
    TextBuffer centred = project.buffer(QStringLiteral("A\nB\nAAA"));
    centred.settings.alignment = 1;
    centred.recacheText();
    ASSERT_TRUE(centred.hasBitmap());
    EXPECT_EQ(centred.width, 3);
    EXPECT_EQ(centred.height, 6);
    const std::vector<uint8_t> expected = {
        0, 255, 0, //
        0, 128, 0, //
        255, 255, 0, //
        255, 255, 0, //
        255, 255, 255, //
        128, 128, 128,
    };
    EXPECT_EQ(centred.bitmap(), expected);
}

TEST(TextBufferRender, MissingGlyphsUseTheDefaultCharacterOrAreSkipped)
{
    {
        TextProject project;
        TextBuffer b = project.buffer(QStringLiteral("AzA"));
        b.recacheText();
        EXPECT_EQ(b.width, 3);
        EXPECT_EQ(b.bitmap()[1 + 3], 64); // the default character's lower pixel
    }
    {
        TextProject project(false);
        TextBuffer b = project.buffer(QStringLiteral("AzA"));
        b.recacheText(); // no glyph and no default: the character is skipped
        EXPECT_EQ(b.width, 2);
        EXPECT_EQ(b.bitmap(), (std::vector<uint8_t>{255, 255, 128, 128}));
    }
}

TEST(TextBufferRender, NoFontOrAnOversizedTextLeavesNoBitmap)
{
    TextProject project;
    TextBuffer none = project.buffer(QStringLiteral("A"));
    none.settings.fontId = -1;
    int renders = 0;
    none.listeners.insert(1, &renders, [](void* context) { ++*static_cast<int*>(context); });
    none.recacheText();
    EXPECT_FALSE(none.hasBitmap());
    EXPECT_EQ(renders, 1);

    // 1500 lines of 400 columns: 1.2 MB, more than the cap.
    QString line(400, QLatin1Char('A'));
    QString big = line;
    for (int i = 1; i < 1500; ++i)
        big += QLatin1Char('\n') + line;
    TextBuffer huge = project.buffer(big);
    huge.recacheText();
    EXPECT_FALSE(huge.hasBitmap());
    EXPECT_EQ(huge.sample(0, 0, 0, 0), 0u);
}

TEST(TextBufferSample, LevelsEdgesAndScrolling)
{
    TextProject project;
    // Static text: never faded, and a full pixel is exactly 0x10000.
    TextBuffer fixed = project.buffer(QStringLiteral("AB"), 4, 4, 2);
    fixed.recacheText();
    fixed.updateVerticalShift();
    EXPECT_EQ(fixed.verticalShift, 0);
    EXPECT_EQ(fixed.sample(0, 0, 0, 0), 0x10000u);
    EXPECT_EQ(fixed.sample(0, 0, 0, 1), 128u * 65536u / 255u);
    EXPECT_EQ(fixed.sample(0, 0, 3, 0), 0u); // the blank column after B

    // Scrolling left composes with a trailing space; at the position where the text's
    // first column reaches the surface's left edge, that pixel gets 1/5 of its level.
    TextBuffer moving = project.buffer(QStringLiteral("AB"), 0, 4, 2);
    moving.recacheText();
    moving.updateVerticalShift();
    EXPECT_EQ(moving.visualText, QStringLiteral("AB "));
    ASSERT_EQ(moving.width, 4);
    // u = P x (4 + 4) >> 16 + x - 4 = 0 at x = 0 for P = 0x8000.
    EXPECT_EQ(moving.sample(0x8000, 0, 0, 0), 0x10000u / 5);
    EXPECT_EQ(moving.sample(0x8000, 0, 1, 0), 0x10000u * 2 / 5);
    // At the start of the pass the text is still right of the surface.
    EXPECT_EQ(moving.sample(0, 0, 3, 0), 0u);
    // Without a fade the left edge is at full level.
    moving.settings.edgeFade = 0;
    EXPECT_EQ(moving.sample(0x8000, 0, 0, 0), 0x10000u);

    // Wrapping repeats the text with a period of its width.
    moving.settings.continuous = 1;
    EXPECT_EQ(moving.sample(0x10000, 0, 0, 0), moving.sample(0x8000, 0, 0, 0));
}

TEST(TextBufferCompose, TheTimeFormattedTooLongGivesNothing)
{
    QString longFormat;
    for (int i = 0; i < 100; ++i)
        longFormat += QStringLiteral("%Y");
    TextProject project(true, longFormat);
    TextBuffer b = project.buffer(QString());
    b.parts = {DynamicTextPart{1, QStringLiteral("A")}, DynamicTextPart{2, QStringLiteral("time")}};
    EXPECT_EQ(b.composedText(), QStringLiteral("A"));

    TextProject shortFormat(true, QStringLiteral("x%%y"));
    TextBuffer c = shortFormat.buffer(QString());
    c.parts = {DynamicTextPart{2, QStringLiteral("time")}, DynamicTextPart{3, QStringLiteral("ignored")}};
    EXPECT_EQ(c.composedText(), QStringLiteral("x%y"));
}

TEST(TextSlots, AssignmentsFollowTheBuffersUpdatePolicies)
{
    TextProject project;
    const QString name = QStringLiteral("slot-policies");
    {
        std::lock_guard lock(globalValueMutex());
        textSlots()[name].text = QStringLiteral("A");
        const struct
        {
            uint32_t key;
            int32_t policy;
            int32_t mode;
            uint8_t wrap;
        } buffers[] = {{0xFFF00001, 0, 0, 0}, {0xFFF00002, 2, 4, 0}, {0xFFF00003, 1, 0, 0}, {0xFFF00004, 1, 4, 0},
                       {0xFFF00005, 1, 0, 1}};
        for (const auto& b : buffers) {
            TextBuffer& buffer = textBuffers()[b.key];
            buffer = project.buffer(QString(), b.mode);
            buffer.parts = {DynamicTextPart{2, name}};
            buffer.settings.slotUpdateMode = b.policy;
            buffer.settings.continuous = b.wrap;
            buffer.recacheText();
            textSlots()[name].bufferKeys.insert(b.key);
        }
        textSlots()[name].bufferKeys.insert(0xFFF0FFFF); // no such buffer: skipped
    }
    setTextSlotValue(name, QStringLiteral("BB"));
    std::lock_guard lock(globalValueMutex());
    EXPECT_EQ(textBuffers()[0xFFF00001].visualText, QStringLiteral("BB "));
    EXPECT_EQ(textBuffers()[0xFFF00002].visualText, QStringLiteral("A")); // fixed
    EXPECT_EQ(textBuffers()[0xFFF00003].visualText, QStringLiteral("A ")); // after the pass
    EXPECT_TRUE(textBuffers()[0xFFF00003].pending);
    EXPECT_EQ(textBuffers()[0xFFF00004].visualText, QStringLiteral("BB")); // static: at once
    EXPECT_EQ(textBuffers()[0xFFF00005].visualText, QStringLiteral("BB ")); // wrapping: at once
    EXPECT_FALSE(textBuffers()[0xFFF00005].pending);
}

TEST(TextSlots, StoredValueChangesAssignOnlyWhatChanged)
{
    const QString kept = QStringLiteral("stored-kept");
    const QString gone = QStringLiteral("stored-gone");
    const QString edited = QStringLiteral("stored-edited");
    for (const QString& name : {kept, gone, edited}) {
        std::lock_guard lock(globalValueMutex());
        textSlots()[name].text = QStringLiteral("old");
        textSlots()[name].changed = false;
    }
    TextSlotValues before;
    before.slotValues = {{kept, QStringLiteral("old")}, {gone, QStringLiteral("old")}, {edited, QStringLiteral("old")}};

    // Equal maps: no assignment at all.
    TextGenerator::onTextSlotValuesChange(before, before);
    EXPECT_FALSE(textSlots()[kept].changed);

    TextSlotValues after;
    after.slotValues = {{kept, QStringLiteral("old")}, {edited, QStringLiteral("new")}};
    TextGenerator::onTextSlotValuesChange(before, after);
    QString text;
    EXPECT_TRUE(textSlotValue(edited, text));
    EXPECT_EQ(text, QStringLiteral("new"));
    EXPECT_TRUE(textSlotExists(gone)); // removed from the project, still a slot
    EXPECT_TRUE(textSlotValue(gone, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(textSlots()[kept].changed);

    // A name without a slot: nothing happens, reading fails and leaves the text.
    setTextSlotValue(QStringLiteral("no-such-slot"), QStringLiteral("x"));
    text = QStringLiteral("unchanged");
    EXPECT_FALSE(textSlotValue(QStringLiteral("no-such-slot"), text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_FALSE(textSlotExists(QStringLiteral("no-such-slot")));
}

TEST(TextSlots, TheProjectLoadRegistersSlotsAndTheTimelinesTexts)
{
    TextProject project;
    auto* values = new TextSlotValues;
    values->slotValues = {{QStringLiteral("load-greeting"), QStringLiteral("AB")}};
    {
        Archive::EditContext context(project.database);
        auto handle = Archive::ObjectPtr<TextSlotValues>::fromNewObject(values);
        Archive::ObjectId id = TextSlotValues::OBJECT_ID;
        Archive::add(TextSlotValues::ARRAY_ID, id, handle, project.database);
        context.commit();
    }
    auto* matrix = new PixelMatrix;
    matrix->setSize(QSize(6, 2));
    const Archive::ObjectId matrixId = project.addObject(matrix);

    Archive::ObjectId timelineId = 0;
    uint16_t textId = 0;
    {
        Archive::EditContext context(project.database);
        auto timeline = Archive::create<Timeline>(project.database);
        timeline->setLength(10000);
        TimelineEl element;
        element.value.setKind(Timeline::DYNAMIC_TEXT_KIND);
        element.linkedRows = {FixOrGroupKey::pixelMatrix(static_cast<uint16_t>(matrixId))};
        auto* text = element.value.record<DynamicTextParameters>();
        ASSERT_NE(text, nullptr);
        text->dynamicText.parts = {DynamicTextPart{1, QStringLiteral("A")},
                                   DynamicTextPart{2, QStringLiteral("load-greeting")}};
        text->textProperties.fontId = static_cast<int32_t>(project.fontId);
        text->textProperties.scrollDirection = 4;
        TimelineChangeKeys keys;
        const uint32_t elementId = timeline->addElement(element, 0, 1000, 0, 0, -1, -1, keys);
        textId = timeline->elementData(elementId).value.record<DynamicTextParameters>()->dynamicTextId;
        timelineId = timeline->objectId();
        context.commit();
    }

    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    const uint32_t key = textBufferKey(static_cast<int32_t>(timelineId), textId);
    {
        std::lock_guard lock(globalValueMutex());
        ASSERT_TRUE(textBuffers().count(key));
        const TextBuffer& buffer = textBuffers()[key];
        EXPECT_EQ(buffer.surfaceWidth, 6);
        EXPECT_EQ(buffer.surfaceHeight, 2);
        EXPECT_EQ(buffer.visualText, QStringLiteral("AAB"));
        EXPECT_TRUE(buffer.hasBitmap());
        EXPECT_TRUE(textSlots()[QStringLiteral("load-greeting")].bufferKeys.count(key));
    }
    setTextSlotValue(QStringLiteral("load-greeting"), QStringLiteral("B"));
    std::lock_guard lock(globalValueMutex());
    EXPECT_EQ(textBuffers()[key].visualText, QStringLiteral("AB"));
}
