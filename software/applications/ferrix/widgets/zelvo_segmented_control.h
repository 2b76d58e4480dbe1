#pragma once

#include <memory>

#include "korvel_widgets/input/segmented_control.h"

// The framework's segmented control in the application's look: a pill-shaped bar whose
// current segment is a filled pill of its own. Every control shares one delegate.
class ZelvoSegmentedControl : public SegmentedControl
{
    Q_OBJECT

public:
    class Delegate : public SegmentedControl::Delegate
    {
    public:
        static std::shared_ptr<Delegate> instance();

        std::vector<int> minimumSegmentWidths(const SegmentedControl& control,
                                              const SegmentedControl::Segments& segments) override;
        QSize sizeHint(const SegmentedControl& control, const SegmentedControl::Segments& segments) override;
        std::vector<std::pair<double, double>> segmentGeometries(const SegmentedControl& control,
                                                                 const SegmentedControl::Segments& segments) override;
        int segmentAt(int x, const SegmentedControl& control, const SegmentedControl::Segments& segments) override;
        void paint(const SegmentedControl& control, const SegmentedControl::Segments& segments,
                   QPainter& painter) override;

        // Logical pixels at 96 dpi.
        int segmentHeight = 30;
        int borderWidth = 2;
        int iconWidth = 16;
        int iconSpacing = 4;

    private:
        int height() const;
        int border() const;
        // The gap between two segments' contents, under the round end of the highlight.
        int gap() const;
        void paintSegment(const SegmentedControl& control, const SegmentedControl::Segment& segment,
                          QPainter& painter) const;
    };

    explicit ZelvoSegmentedControl(QWidget* parent = nullptr);
};
