#pragma once

#include <array>
#include <vector>

#include <QtCore/QLineF>
#include <QtCore/QRect>
#include <QtCore/QString>

namespace Touch {

// The hour grid behind the day columns of the schedule view: 24 hour rows, each with a
// time label in a column on the left, a full line at each hour and a dashed one at each
// half hour.
class GridLineLayout
{
public:
    GridLineLayout();

    // Rebuilds the lines when any value changed.
    void setGeometry(double width, double height, double labelColumnWidth, double rowHeight);
    // True when the label column widened.
    bool setTimeFormat(const QString& format);

    QString timeFormat() const { return m_timeFormat; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double labelColumnWidth() const { return m_labelColumnWidth; }
    double rowHeight() const { return m_rowHeight; }
    const std::array<QString, 24>& timeLabels() const { return m_labels; }
    const std::vector<QLineF>& hourLines() const { return m_hourLines; }
    const std::vector<QLineF>& halfHourLines() const { return m_halfHourLines; }
    const QLineF& separator() const { return m_separator; }
    // Where label `hour` is drawn, right-aligned and vertically centred.
    QRect labelRect(int hour) const;

private:
    void buildTimeLabels();
    void buildLines();

    QString m_timeFormat;
    double m_width = 0;
    double m_height = 0;
    double m_labelColumnWidth = 0;
    double m_rowHeight = 0;
    std::array<QString, 24> m_labels;
    std::vector<QLineF> m_hourLines;
    std::vector<QLineF> m_halfHourLines;
    QLineF m_separator;
};

} // namespace Touch
