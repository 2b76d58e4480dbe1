#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QString>

#include "presets/structured_parameter_records.h"

struct BitmapFont;

// Callbacks run after each render of a text buffer, in key order.
class CallbackMap
{
public:
    struct Entry
    {
        void* context = nullptr;
        std::function<void(void*)> callback;
    };
    void insert(int32_t key, void* context, std::function<void(void*)> callback);
    void remove(int32_t key) { m_entries.erase(key); }
    void invokeAll() const;
    bool empty() const { return m_entries.empty(); }

private:
    std::map<int32_t, Entry> m_entries;
};

// One text that the playback engine shows on a pixel surface: composed from its parts
// (literal texts, text slots, the time and the date), put into visual order with
// right-to-left and Arabic support, rendered with one of the project's bitmap fonts into
// an 8-bit coverage bitmap and sampled pixel by pixel as it scrolls.
//
// Every operation runs with globalValueMutex held by its caller.
class TextBuffer
{
public:
    // The largest bitmap a buffer makes, in bytes.
    static constexpr uint32_t MAX_BITMAP = 0x100000;
    // The buffer the time and date are formatted into.
    static constexpr size_t TIME_BUFFER_SIZE = 256;

    // Composes the parts and renders again when the result changed.
    void recacheText();
    // The level of surface pixel (x, y) at the scroll position (16.16 of one pass) after
    // `passes` completed passes: 0 dark to 0x10000 full.
    uint32_t sample(int32_t position, uint8_t passes, uint16_t x, uint16_t y) const;
    // Moves surface coordinates (u along the text, v across) into bitmap coordinates.
    void applyScroll(int32_t& u, int32_t& v, int32_t textMode, int32_t extentU, int32_t extentV, int32_t position,
                     uint8_t passes) const;
    void render();
    void updateVerticalShift();
    bool hasBitmap() const { return m_hasBitmap; }
    const std::vector<uint8_t>& bitmap() const { return m_bitmap; }
    // The composed text before visual ordering (the time and date as of now).
    QString composedText() const;

    // The scroll mode after the quarter turn of an upright text: 0 left, 1 right, 2 down,
    // 3 up, 4 static.
    int32_t turnedMode() const;

    QString name;
    std::vector<DynamicTextPart> parts;
    TextProperties settings;
    QString visualText;
    bool pending = false;
    uint32_t bitmapLength = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t verticalShift = 0;
    int32_t lineCount = 1;
    uint16_t surfaceWidth = 0;
    uint16_t surfaceHeight = 0;
    CallbackMap listeners;

private:
    // Line widths of visualText with the font; sets lineCount, width and height.
    void measure(const BitmapFont& font, std::vector<int32_t>& lineWidths);
    void draw(const BitmapFont& font, const std::vector<int32_t>& lineWidths);
    void releaseBitmap();

    std::vector<uint8_t> m_bitmap;
    bool m_hasBitmap = false;
};

// The visual order of a text: runs of right-to-left characters (with the neutral characters
// they take in) reversed and given their Arabic letter forms.
QString toVisualOrder(const QString& text);
// Appends the shaped, reversed characters [begin, end) of text.
void shapeRightToLeftRun(const QString& text, int begin, int end, QString& out);
// The isolated presentation form of an Arabic letter; 0 for a character without forms.
char16_t arabicIsolatedForm(char16_t c);

// The registry of text buffers by key: the timeline playback's number in the high 16 bits,
// the text element's number in the low 16 bits. Guarded by globalValueMutex; entries live
// until the program ends.
std::map<uint32_t, TextBuffer>& textBuffers();
inline uint32_t textBufferKey(int32_t playbackNumber, int32_t elementNumber)
{
    return (static_cast<uint32_t>(playbackNumber & 0xFFFF) << 16) | static_cast<uint32_t>(elementNumber & 0xFFFF);
}

// The text level of one pixel of a text buffer, for the text play elements: 0 for a key
// without a buffer. Engine thread, globalValueMutex held.
uint32_t sampleTextBuffer(int16_t playbackNumber, int16_t elementNumber, int32_t position, uint8_t passes, uint16_t x,
                          uint16_t y);
