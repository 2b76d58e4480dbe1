/*
 * Turns a text made of parts into a bitmap of one coverage byte per pixel and reads it back pixel
 * by pixel while the text scrolls. recacheText joins the parts, puts them into visual order and
 * has render measure the lines before it draws them, because alignment needs the line widths.
 * Sampling runs the other way: a surface pixel is turned, scrolled and flipped into bitmap
 * coordinates, and whatever falls outside is dark. Rendering and the sampler's cache share a
 * generation counter. The vertical shift is stored, so it has to be recomputed after the settings,
 * the surface size or the number of lines change.
 */
#include "playback/text_buffer.h"

#include <algorithm>
#include <atomic>
#include <ctime>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "interface/font_data.h"
#include "output/bitmap_font.h"
#include "playback/text_slots.h"
#include "project/project_properties.h"

namespace text_buffer_detail {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kTab = u'\t';

// Bumped by every render, so that the sampler's one-entry cache never outlives a bitmap.
std::atomic<uint32_t> s_renderGeneration{0};

// The font's numbers as the renderer reads them: the cell height, the baseline from the
// top of the cell and, per glyph, the offset from the pen, the blank columns after it and
// the advance of the pen.
int32_t lineHeightOf(const BitmapFont& font)
{
    return font.height;
}
int32_t baselineOf(const BitmapFont& font)
{
    return font.metricB;
}
int32_t xOffsetOf(const BitmapGlyph& glyph)
{
    return glyph.glyphMetricA;
}
int32_t trailingOf(const BitmapGlyph& glyph)
{
    return glyph.glyphMetricB;
}
int32_t advanceOf(const BitmapGlyph& glyph)
{
    return glyph.glyphMetricC;
}

// The glyph of a character, or the font's default character's; null when the font has
// neither (the character is then skipped).
const BitmapGlyph* glyphOf(const BitmapFont& font, char16_t c)
{
    // The result points into font.glyphs, so the caller has to keep the font object alive while it
    // uses the glyph, as render does across measure and draw.
    auto found = font.glyphs.find(c);
    if (found == font.glyphs.end())
        found = font.glyphs.find(font.fallbackCharacter);
    return found == font.glyphs.end() ? nullptr : &found->second;
}

bool isBreak(char16_t c)
{
    return c == kLineFeed || c == kCarriageReturn;
}

Archive::ConstObjectPtr<FontData> fontOf(int32_t fontId)
{
    if (fontId < 0 || !Archive::findArray(FontData::ARRAY_ID))
        return {};
    return Archive::get<FontData>(static_cast<Archive::ObjectId>(fontId));
}

// The current local time formatted by the project's time or date format; empty when the
// properties or the local time are missing, or the result does not fit the buffer.
QString formattedNow(bool date)
{
    if (!Archive::findArray(ProjectProperties::ARRAY_ID))
        return {};
    const Archive::ConstObjectPtr<ProjectProperties> properties =
        Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    if (!properties)
        return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    const QByteArray format = (date ? properties->dateFormatText : properties->timeFormatText).toLatin1();
    char buffer[TextBuffer::TIME_BUFFER_SIZE];
    // The buffer size includes the terminating zero, so with 256 bytes the longest result is 255
    // bytes.
    const size_t length = std::strftime(buffer, sizeof buffer, format.constData(), &local);
    // strftime reports 0 for a result that does not fit: nothing rather than a cut text.
    return QString::fromUtf8(buffer, static_cast<qsizetype>(length));
}

char16_t mirrored(char16_t c)
{
    // A reversed run swaps the sides of a pair, so each bracket is exchanged for its partner to
    // keep enclosing the same text.
    switch (c) {
    case u'(':
        return u')';
    case u')':
        return u'(';
    case u'[':
        return u']';
    case u']':
        return u'[';
    case u'{':
        return u'}';
    case u'}':
        return u'{';
    case 0x00AB:
        return 0x00BB;
    case 0x00BB:
        return 0x00AB;
    default:
        return c;
    }
}

// Letters that join only to the letter before them.
bool joinsOnlyBefore(char16_t c)
{
    // Every other character yields false, even one that is no Arabic letter, so the caller must
    // first check that the character has an isolated form.
    switch (c) {
    case 0x0622:
    case 0x0623:
    case 0x0624:
    case 0x0625:
    case 0x0627:
    case 0x0629:
    case 0x062F:
    case 0x0630:
    case 0x0631:
    case 0x0632:
    case 0x0648:
    case 0x0649:
        return true;
    default:
        return false;
    }
}

// Isolated forms (Arabic Presentation Forms-B) of U+0622..U+063A and U+0641..U+064A.
constexpr char16_t kIsolatedLow[] = {0xFE81, 0xFE83, 0xFE85, 0xFE87, 0xFE89, 0xFE8D, 0xFE8F, 0xFE93, 0xFE95,
                                     0xFE99, 0xFE9D, 0xFEA1, 0xFEA5, 0xFEA9, 0xFEAB, 0xFEAD, 0xFEAF, 0xFEB1,
                                     0xFEB5, 0xFEB9, 0xFEBD, 0xFEC1, 0xFEC5, 0xFEC9, 0xFECD};
constexpr char16_t kIsolatedHigh[] = {0xFED1, 0xFED5, 0xFED9, 0xFEDD, 0xFEE1, 0xFEE5, 0xFEE9, 0xFEED, 0xFEEF, 0xFEF1};

} // namespace text_buffer_detail

using namespace text_buffer_detail;

// --- CallbackMap -----------------------------------------------------------------------------

void CallbackMap::insert(int32_t key, void* context, std::function<void(void*)> callback)
{
    // An empty function is ignored and leaves an existing entry for the key in place, so invokeAll
    // never calls an empty one. A second insert with the same key replaces the first.
    if (callback)
        m_entries[key] = Entry{context, std::move(callback)};
}

void CallbackMap::invokeAll() const
{
    // The loop walks the live map, so a callback must not remove its own entry: that would
    // invalidate the iterator in use.
    for (const auto& [key, entry] : m_entries)
        entry.callback(entry.context);
}

// --- Visual order ----------------------------------------------------------------------------

char16_t arabicIsolatedForm(char16_t c)
{
    // The table index is the distance from the first letter of the range: U+0628 gives index 6 and
    // so 0xFE8F.
    if (c >= 0x0622 && c <= 0x063A)
        return kIsolatedLow[c - 0x0622];
    if (c >= 0x0641 && c <= 0x064A)
        return kIsolatedHigh[c - 0x0641];
    return 0;
}

// Walks the run from its logical end to its start, which yields left-to-right output, and holds
// each letter back until the character logically before it is known, since that one helps decide
// its form. Counted from the isolated code, the final form is at +1, the initial at +2 and the
// medial at +3. Two letters U+0628 (isolated 0xFE8F) come out as 0xFE90, the final form, followed
// by 0xFE91, the initial one.
void shapeRightToLeftRun(const QString& text, int begin, int end, QString& out)
{
    char16_t pendingLetter = 0;
    bool pendingOnlyBefore = true;
    // True when the held letter is connected to the letter logically after it, which has already
    // been written.
    bool pendingJoinedAfter = false;
    char16_t pendingOther = 0;
    bool hasPendingOther = false;
    char16_t pendingMark = 0;
    int digitCount = 0;

    // One normal step with c (none at the end), whose logical position is `at`.
    const auto step = [&](bool hasChar, char16_t c, int at) {
        const char16_t form = hasChar ? arabicIsolatedForm(c) : 0;
        const bool bothSides = form != 0 && !joinsOnlyBefore(c);
        int offset = 0;
        bool cJoinedAfter = false;
        // If c joins on both sides it connects to the held letter, which becomes final, or medial
        // when it is also connected to its other neighbour. If not, the held letter is isolated,
        // or initial when only that other neighbour connects.
        if (bothSides) {
            offset = pendingJoinedAfter ? 3 : 1;
            cJoinedAfter = true;
        } else {
            offset = pendingJoinedAfter && !pendingOnlyBefore ? 2 : 0;
        }
        if (pendingLetter != 0) {
            out.append(QChar(static_cast<char16_t>(pendingLetter + offset)));
        } else {
            // No letter is held, so c has nothing after it to connect to.
            cJoinedAfter = false;
            if (hasPendingOther)
                out.append(QChar(mirrored(pendingOther)));
        }
        // The mark was met before its base letter c, and c itself is only written by the next
        // step, so the mark lands directly in front of it.
        if (pendingMark != 0) {
            out.append(QChar(pendingMark));
            pendingMark = 0;
        }
        if (digitCount > 0) {
            // Numbers keep their reading order inside the reversed run. With a letter at position
            // 4 and "12" after it, `at` is 4 and the two characters from position 5 are copied as
            // they stand.
            out.append(text.mid(at + 1, digitCount));
            digitCount = 0;
        }
        hasPendingOther = false;
        pendingLetter = 0;
        if (!hasChar)
            return;
        if (form != 0) {
            pendingLetter = form;
            pendingOnlyBefore = joinsOnlyBefore(c);
            pendingJoinedAfter = cJoinedAfter;
        } else {
            pendingOther = c;
            hasPendingOther = true;
            pendingOnlyBefore = true;
            pendingJoinedAfter = false;
        }
    };

    for (int i = end - 1; i >= begin; --i) {
        const QChar qc = text.at(i);
        char16_t c = qc.unicode();
        if (c >= 0x064B && c <= 0x065F) {
            pendingMark = c;
            continue;
        }
        // A lam directly before a held alef merges with it into one ligature. The ligature stays
        // held as a letter that joins only before, so the next step can still pick its final form
        // at +1.
        if (c == 0x0644 && pendingOnlyBefore && pendingLetter != 0) {
            const char16_t ligature = pendingLetter == arabicIsolatedForm(0x0622)   ? 0xFEF5
                : pendingLetter == arabicIsolatedForm(0x0623)                       ? 0xFEF7
                : pendingLetter == arabicIsolatedForm(0x0625)                       ? 0xFEF9
                : pendingLetter == arabicIsolatedForm(0x0627)                       ? 0xFEFB
                                                                                    : 0;
            if (ligature != 0) {
                pendingLetter = ligature;
                continue;
            }
        }
        // Once a digit has been counted, everything up to the next letter belongs to the group, so
        // "12:30" is counted as five characters and copied whole.
        if (qc.isDigit() || (digitCount > 0 && !qc.isLetter())) {
            ++digitCount;
            continue;
        }
        // This letter has no entry in the form tables, so it is written as a plain alef with a
        // mark.
        if (c == 0x0671) {
            c = 0x0627;
            pendingMark = 0x064F;
        }
        step(true, c, i);
    }
    // Flushes what is still held. Passing begin - 1 makes a digit group at the start of the run
    // begin at `begin`.
    step(false, 0, begin - 1);
}

QString toVisualOrder(const QString& text)
{
    enum class State { None, LeftToRight, RightToLeft };
    State state = State::None;
    // Start of the characters not yet written. Leading neutral characters wait here for the first
    // strong one: a left-to-right letter has them copied unchanged, a right-to-left letter takes
    // them into its run. Neutrals between a run and a following left-to-right letter are reversed
    // with the run.
    int runStart = 0;
    QString out;
    out.reserve(text.size());
    const int size = static_cast<int>(text.size());
    for (int j = 0; j < size; ++j) {
        const QChar::Direction direction = text.at(j).direction();
        if (direction == QChar::DirL) {
            if (state == State::None)
                out.append(text.mid(runStart, j - runStart));
            else if (state == State::RightToLeft)
                shapeRightToLeftRun(text, runStart, j, out);
            out.append(text.at(j));
            runStart = j + 1;
            state = State::LeftToRight;
        } else if (direction == QChar::DirR || direction == QChar::DirAL) {
            state = State::RightToLeft;
        } else if (state == State::LeftToRight) {
            // After left-to-right text a neutral character is written at once, so it can't be
            // drawn into a later right-to-left run.
            out.append(text.at(j));
            runStart = j + 1;
        }
    }
    // A run that reaches the end of the text is still unwritten. Without any strong character
    // nothing has been written at all, so the whole text is copied.
    if (state == State::RightToLeft)
        shapeRightToLeftRun(text, runStart, size, out);
    else if (state == State::None)
        out.append(text);
    return out;
}

// --- Composition -------------------------------------------------------------------------------

QString TextBuffer::composedText() const
{
    QString text;
    for (const DynamicTextPart& part : parts) {
        if (part.kind == DynamicTextPart::LITERAL) {
            text += part.text;
        } else if (part.kind == DynamicTextPart::FIELD) {
            // These two names are tested before the slots, so a slot called "time" or "date" is
            // never read here.
            if (part.text == QLatin1String("time") || part.text == QLatin1String("date")) {
                text += formattedNow(part.text == QLatin1String("date"));
            } else {
                QString slotText;
                // textSlotValue locks globalValueMutex, which the caller already holds, so that
                // mutex has to be recursive. An unknown slot adds nothing.
                if (textSlotValue(part.text, slotText))
                    text += slotText;
            }
        }
    }
    // Because of this blank, a text in scroll direction 0 is never empty, even when its parts
    // yield nothing.
    if (settings.scrollDirection == 0)
        text += QLatin1Char(' ');
    return text;
}

void TextBuffer::recacheText()
{
    const QString text = composedText();
    // Without a bitmap rendering is tried again even for an unchanged text, for example after the
    // font was missing.
    if (!m_hasBitmap || text != visualText) {
        // visualText holds the visual order; the comparison is against it, as the
        // composed text of a left-to-right text is its visual order.
        visualText = toVisualOrder(text);
        // render changes lineCount through measure, and the vertical shift depends on it, so the
        // old count is kept for comparison.
        const int32_t lines = lineCount;
        render();
        if (lineCount != lines)
            updateVerticalShift();
    }
    pending = false;
}

// --- Rendering ---------------------------------------------------------------------------------

void TextBuffer::releaseBitmap()
{
    // Storage, flag and length are reset together, because render decides from the flag and the
    // length whether the bitmap can be reused.
    m_bitmap.clear();
    m_bitmap.shrink_to_fit();
    m_hasBitmap = false;
    bitmapLength = 0;
}

void TextBuffer::render()
{
    // Comes before the early returns, so that levels cached from the previous bitmap stop matching
    // on every path.
    s_renderGeneration.fetch_add(1, std::memory_order_relaxed);
    const Archive::ConstObjectPtr<FontData> font = fontOf(settings.fontId);
    if (settings.fontId < 0 || visualText.isEmpty() || !font) {
        releaseBitmap();
        width = height = 0;
        listeners.invokeAll();
        return;
    }
    std::vector<int32_t> lineWidths;
    measure(font->glyphs, lineWidths);
    height = lineCount * lineHeightOf(font->glyphs);
    // The product is taken in 64 bits, since width times height may exceed 32 bits before the
    // limit is checked.
    const int64_t need = int64_t{width} * height;
    if (m_hasBitmap && static_cast<int64_t>(bitmapLength) != need)
        releaseBitmap();
    // An existing bitmap never exceeds MAX_BITMAP, so its length differed from `need` and it has
    // been released by now. sample then returns 0 for every pixel.
    if (need < 0 || need > MAX_BITMAP)
        return; // too large: no bitmap, dark everywhere
    if (!m_hasBitmap) {
        m_bitmap.resize(static_cast<size_t>(need));
        bitmapLength = static_cast<uint32_t>(need);
        m_hasBitmap = true;
    }
    // A reused bitmap still holds the old text, and draw adds to what it finds.
    std::fill(m_bitmap.begin(), m_bitmap.end(), 0);
    draw(font->glyphs, lineWidths);
    listeners.invokeAll();
}

void TextBuffer::measure(const BitmapFont& font, std::vector<int32_t>& lineWidths)
{
    const int32_t lineHeight = lineHeightOf(font);
    lineCount = 0;
    int32_t measuredHeight = lineHeight;
    int32_t lineWidth = 0;
    int32_t trailing = 0;
    uint32_t widest = 0;
    char16_t previous = 0;
    for (qsizetype i = 0; i < visualText.size(); ++i) {
        char16_t c = visualText.at(i).unicode();
        if (c == kTab) {
            // Changes visualText itself, so the tab is measured and drawn with the glyph of a
            // space.
            visualText[i] = QLatin1Char(' ');
            c = u' ';
        }
        if (c == kLineFeed && previous == kCarriageReturn) {
            // CR LF is one break
        } else if (isBreak(c)) {
            measuredHeight += lineHeight;
            lineWidths.push_back(lineWidth);
            ++lineCount;
            widest = std::max(widest, static_cast<uint32_t>(lineWidth));
            lineWidth = 0;
        } else if (const BitmapGlyph* glyph = glyphOf(font, c)) {
            // A first glyph that reaches left of the pen would lose columns, so the line starts
            // further right. Offset -2 with advance 8 gives a width of 10, and draw moves its pen
            // by the same 2.
            if (lineWidth == 0 && xOffsetOf(*glyph) < 0)
                lineWidth = -xOffsetOf(*glyph);
            // A negative value means that pixels reach beyond the pen. A following glyph too
            // narrow to cover them only reduces the overhang: with -5 and a glyph 3 wide, 2
            // columns still stick out.
            if (glyph->width < -trailing)
                trailing += glyph->width;
            else
                trailing = trailingOf(*glyph);
            lineWidth += advanceOf(*glyph);
        }
        previous = c;
    }
    // Blank columns after the final glyph are taken off the last line, while an overhang of -2
    // widens it by 2.
    lineWidth -= trailing;
    lineWidths.push_back(lineWidth);
    ++lineCount;
    widest = std::max(widest, static_cast<uint32_t>(lineWidth));
    width = static_cast<int32_t>(widest);
    height = measuredHeight;
}

void TextBuffer::draw(const BitmapFont& font, const std::vector<int32_t>& lineWidths)
{
    const int32_t lineHeight = lineHeightOf(font);
    int32_t line = 0;
    int32_t penX = 0;
    bool lineStart = true;
    char16_t previous = 0;
    // Moves the pen once per line for the alignment. In a bitmap 100 wide, a line of 60 starts at
    // 20 when centred (1) and at 40 when set to the right (2). A single line fills the bitmap, so
    // it needs no move.
    const auto startLine = [&]() {
        if (!lineStart)
            return;
        lineStart = false;
        if (lineWidths.size() < 2 || static_cast<size_t>(line) >= lineWidths.size())
            return;
        const int32_t room = width - lineWidths[static_cast<size_t>(line)];
        if (settings.alignment == 1)
            penX += room / 2;
        else if (settings.alignment == 2)
            penX += room;
    };
    bool firstGlyph = true;
    for (qsizetype i = 0; i < visualText.size(); ++i) {
        char16_t c = visualText.at(i).unicode();
        if (c == kTab)
            c = u' ';
        if (c == kLineFeed && previous == kCarriageReturn) {
            previous = c;
            continue;
        }
        if (isBreak(c)) {
            startLine(); // an empty line still counts as started
            ++line;
            penX = 0;
            lineStart = true;
            firstGlyph = true;
            previous = c;
            continue;
        }
        previous = c;
        startLine();
        const BitmapGlyph* glyph = glyphOf(font, c);
        if (!glyph)
            continue;
        if (firstGlyph && xOffsetOf(*glyph) < 0)
            penX -= xOffsetOf(*glyph);
        firstGlyph = false;
        // The glyph's pixels go column by column, lineHeight pixels per column.
        const int32_t left = penX + xOffsetOf(*glyph);
        const int32_t top = line * lineHeight;
        // Limits the walk to the cell, whatever the size of the mask. A line height of 0 makes the
        // limit 0, so the divisions by lineHeight below are never reached.
        const size_t bits = std::min<size_t>(glyph->pixelMask.size(),
                                             static_cast<size_t>(std::max(glyph->width, 0)) * std::max(lineHeight, 0));
        size_t next = 0;
        for (size_t bit = glyph->pixelMask.find_first(); bit < bits && bit != bitvector::npos;
             bit = glyph->pixelMask.find_next(bit)) {
            if (next >= glyph->pixelValues.size())
                break;
            // pixelValues has entries only for the set bits, in their order. The value is taken
            // before the bounds check, because a clipped pixel that left its value behind would
            // shift all later ones.
            const uint8_t coverage = glyph->pixelValues[next++];
            // With a line height of 10, bit 23 is column 2, row 3 of the glyph.
            const int32_t x = left + static_cast<int32_t>(bit / static_cast<size_t>(lineHeight));
            const int32_t y = top + static_cast<int32_t>(bit % static_cast<size_t>(lineHeight));
            if (x < 0 || x >= width || y < 0 || y >= height)
                continue;
            uint8_t& pixel = m_bitmap[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // Overlapping glyphs add up and stop at 255, so 200 plus 100 doesn't wrap round to 44.
            pixel = static_cast<uint8_t>(std::min(255, int{pixel} + coverage));
        }
        penX += advanceOf(*glyph);
    }
}

// The setting names the direction on the surface, the result the direction in the text's own axes.
// With the quarter turn surface x runs across the lines, so moving left (0) becomes moving up (3).
int32_t TextBuffer::turnedMode() const
{
    const int32_t mode = settings.scrollDirection;
    if (settings.rotation != 1)
        return mode;
    switch (mode) {
    case 0:
        return 3;
    case 1:
        return 2;
    case 2:
        return 0;
    case 3:
        return 1;
    default:
        return mode;
    }
}

void TextBuffer::updateVerticalShift()
{
    const int32_t mode = turnedMode();
    const Archive::ConstObjectPtr<FontData> font = fontOf(settings.fontId);
    // Modes 2 and 3 move the text across its lines, and applyScroll doesn't use the shift for
    // them.
    if ((mode != 0 && mode != 1 && mode != 4) || !font) {
        verticalShift = 0;
        return;
    }
    const int32_t lineHeight = lineHeightOf(font->glyphs);
    const int32_t baseline = baselineOf(font->glyphs);
    const int32_t extent = settings.rotation == 1 ? surfaceWidth : surfaceHeight;
    // Puts the baseline at the surface edge, moved by verticalOffset. With line height 10,
    // baseline 8, offset 0, one line and a surface 16 high, the shift is -8, so surface row 15
    // reads bitmap row 7. Flipped, the shift is 2, and surface row 0 reads that same row 7.
    if (settings.flipVertical)
        verticalShift = lineHeight - baseline - settings.verticalOffset;
    else
        verticalShift = baseline + settings.verticalOffset - extent + (lineCount - 1) * lineHeight;
}

// --- Sampling ----------------------------------------------------------------------------------

void TextBuffer::applyScroll(int32_t& u, int32_t& v, int32_t textMode, int32_t extentU, int32_t extentV,
                             int32_t position, uint8_t passes) const
{
    // Both must be above 0, since the wrapping below divides by them; sample checks this before
    // the call.
    const int32_t w = width;
    const int32_t h = height;
    const bool wrap = settings.continuous != 0;
    const uint32_t p = static_cast<uint32_t>(position) + (wrap ? uint32_t{passes} * 65536u : 0u);
    const uint32_t back = 65536u - static_cast<uint32_t>(position);
    const auto alignU = [&]() {
        if (settings.alignment == 1)
            u += (w - extentU) / 2;
        else if (settings.alignment == 2)
            u += w - extentU;
    };
    switch (textMode) {
    case 0:
        // One pass covers the surface plus the text, so the text starts just outside one edge and
        // leaves by the other. With a surface of 100, a text of 50 and position 32768 the distance
        // is 75, and surface column 30 reads 75 + 30 - 100 = 5.
        u = static_cast<int32_t>((p * static_cast<uint32_t>(extentU + w)) >> 16) + u - extentU;
        // Negative values stay dark until the text first arrives; after that it repeats without a
        // gap.
        if (wrap && u >= 0)
            u %= w;
        v += verticalShift;
        break;
    case 1:
        u = static_cast<int32_t>((static_cast<uint32_t>(extentU + w) * back) >> 16) + u - extentU;
        if (wrap) {
            u -= passes * (extentU + w);
            // Repeats with a period of w + 1. For w = 50, -1 becomes 50, which lies outside the
            // bitmap and stays dark, -2 becomes 49 and -51 becomes 0.
            if (u < 0)
                u = w - ((-u - 1) % (w + 1));
        }
        v += verticalShift;
        break;
    case 2:
        v = static_cast<int32_t>((static_cast<uint32_t>(extentV + h) * back) >> 16) + v - extentV;
        if (wrap) {
            v -= passes * (extentV + h);
            if (v < 0)
                v = h - ((-v - 1) % (h + 1));
        }
        alignU();
        break;
    case 3:
        v = static_cast<int32_t>((p * static_cast<uint32_t>(extentV + h)) >> 16) + v - extentV;
        if (wrap && v >= 0)
            v %= h;
        alignU();
        break;
    default:
        // Aligns the text within the surface: a centred text 40 wide on a surface of 100 gets -30,
        // so surface column 30 reads bitmap column 0.
        alignU();
        v += verticalShift;
        break;
    }
}

uint32_t TextBuffer::sample(int32_t position, uint8_t passes, uint16_t x, uint16_t y) const
{
    if (!m_hasBitmap || width <= 0 || height <= 0)
        return 0;
    int32_t u = x;
    int32_t v = y;
    int32_t extentU = surfaceWidth;
    int32_t extentV = surfaceHeight;
    if (settings.rotation == 1) {
        u = surfaceHeight - y;
        v = x;
        extentU = surfaceHeight;
        extentV = surfaceWidth;
    }
    const int32_t textMode = turnedMode();
    applyScroll(u, v, textMode, extentU, extentV, position, passes);
    if (u < 0 || u >= width || v < 0 || v >= height)
        return 0;
    // The flips mirror within the bitmap and come after scrolling and the range check, so they
    // don't change the direction of travel.
    const int32_t column = settings.flipHorizontal ? width - 1 - u : u;
    const int32_t row = settings.flipVertical ? height - 1 - v : v;
    const uint32_t byte = m_bitmap[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    // Scales 255 to exactly 65536, the full level; the product still fits 32 bits.
    uint32_t level = byte * 65536u / 255u;
    const uint32_t fade = settings.edgeFade;
    if (textMode == 4 || fade == 0)
        return level;
    // The fade belongs to the edges of the surface, so it uses the unturned mode with x and y
    // rather than u and v.
    const int32_t mode = settings.scrollDirection;
    int64_t d = 0;
    int64_t extent = 0;
    if (mode == 0 || mode == 1) {
        d = x;
        extent = surfaceWidth;
    } else if (mode == 2 || mode == 3) {
        d = y;
        extent = surfaceHeight;
    } else {
        return level;
    }
    // With a fade of 3 the outermost pixel gets 1/4 of the level, the next ones 2/4 and 3/4, and
    // the fourth all of it. Each half looks only at its own edge, so a wide fade is never applied
    // twice.
    if (d < fade && d < extent / 2)
        level = static_cast<uint32_t>(level * (d + 1) / (fade + 1));
    else if (extent - d - 1 < fade && d >= extent / 2)
        level = static_cast<uint32_t>(level * (extent - d) / (fade + 1));
    return level;
}

std::map<uint32_t, TextBuffer>& textBuffers()
{
    static std::map<uint32_t, TextBuffer>* buffers = new std::map<uint32_t, TextBuffer>; // lives until exit
    return *buffers;
}

uint32_t sampleTextBuffer(int16_t playbackNumber, int16_t elementNumber, int32_t position, uint8_t passes, uint16_t x,
                          uint16_t y)
{
    // The engine thread's one-entry caches: the last answer and the last buffer found.
    struct SampleCache
    {
        bool valid = false;
        uint32_t key = 0;
        int32_t position = 0;
        uint16_t x = 0;
        uint16_t y = 0;
        uint32_t generation = 0;
        uint32_t result = 0;
        uint32_t entryKey = 0;
        const TextBuffer* entry = nullptr;
    };
    static SampleCache cache;

    const uint32_t key = textBufferKey(playbackNumber, elementNumber);
    const uint32_t generation = s_renderGeneration.load(std::memory_order_relaxed);
    if (cache.valid && cache.key == key && cache.position == position && cache.x == x && cache.y == y
        && cache.generation == generation)
        return cache.result;
    const TextBuffer* buffer = nullptr;
    // Another pixel of the same buffer skips the map search. The kept pointer relies on std::map
    // not moving its entries on insertion and on no entry ever being erased.
    if (cache.entry && cache.entryKey == key) {
        buffer = cache.entry;
    } else {
        const std::map<uint32_t, TextBuffer>& buffers = textBuffers();
        const auto found = buffers.find(key);
        // Nothing is cached for a missing key, so a buffer added later is found.
        if (found == buffers.end())
            return 0;
        buffer = &found->second;
        cache.entry = buffer;
        cache.entryKey = key;
    }
    const uint32_t level = buffer->sample(position, passes, x, y);
    cache = SampleCache{true, key, position, x, y, generation, level, cache.entryKey, cache.entry};
    return level;
}
