#pragma once

#include <chrono>
#include <cstdint>

#include <QtCore/QObject>

// The visible time window of the timeline editor over a timeline of a given length. Every
// operation keeps 0 <= start, end <= length and end - start >= the minimum span, except
// that a new length only clamps the window (a timeline shorter than the minimum span
// leaves the window wider than the timeline). Times in milliseconds. GUI thread only.
class TimescaleModel : public QObject
{
    Q_OBJECT

public:
    explicit TimescaleModel(QObject* parent = nullptr);

    std::chrono::milliseconds length() const { return std::chrono::milliseconds(m_length); }
    std::chrono::milliseconds start() const { return std::chrono::milliseconds(m_start); }
    std::chrono::milliseconds end() const { return std::chrono::milliseconds(m_end); }
    std::chrono::milliseconds minimumSpan() const { return std::chrono::milliseconds(m_minimumSpan); }

    // Announces the window even when the clamp left it as it was.
    void setLength(int64_t ms);
    void setRange(int64_t start, int64_t end);
    // Moves one end; the other stays.
    void setStart(int64_t t);
    void setEnd(int64_t t);
    // Moves the window, keeping its span.
    void scrollTo(int64_t t);
    // Widens (positive steps) or narrows the window by 10 % a step around the anchor, which
    // stays where it is on screen.
    void zoom(int64_t anchor, double steps);
    bool contains(int64_t t) const { return m_start <= t && t <= m_end; }

signals:
    void scaleChanged(std::chrono::milliseconds start, std::chrono::milliseconds end);

private:
    void store(int64_t start, int64_t end);

    int64_t m_length = 0;
    int64_t m_start = 0;
    int64_t m_end = 0;
    int64_t m_minimumSpan = 1000;
};

// Maps the visible window onto the pixel span of one widget. A plain value.
class TimePositionMapper
{
public:
    // False, storing nothing, when both are unchanged.
    bool setTimeRange(int64_t start, int64_t end);
    void setPixelRange(int left, int right)
    {
        m_left = left;
        m_right = right;
    }

    // Both round to the nearest pixel or millisecond.
    int timeToPos(int64_t t) const;
    int64_t posToTime(int px) const;
    double pixelsPerMs() const;
    int clampPixel(int px) const;
    int64_t clampTime(int64_t t) const;
    bool containsPixel(int px) const { return m_left <= px && px <= m_right; }
    bool containsTime(int64_t t) const { return m_start <= t && t <= m_end; }

    int64_t start() const { return m_start; }
    int64_t end() const { return m_end; }
    int left() const { return m_left; }
    int right() const { return m_right; }

private:
    int64_t m_start = 0;
    int64_t m_end = 0;
    int m_left = 0;
    int m_right = 0;
};
