#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QIcon>
#include <QVariant>
#include <QWidget>

class QPainter;

// A bar of adjacent segments of which at most one is current: a small set of exclusive
// choices, each with an icon, a text or both, and data by which callers find it again.
// Measuring, layout, hit tests and painting belong to a replaceable delegate.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QString text;
        QString toolTip;
        QIcon icon;
        QVariant data;
        bool enabled = true;
        bool checked = false;
        bool hovered = false;
        // Filled when the size hint is computed.
        int minimumWidth = 0;
        // Horizontal extent inside the control, filled by layout.
        double x = 0;
        double width = 0;
    };
    using Segments = std::vector<Segment>;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual std::vector<int> minimumSegmentWidths(const SegmentedControl& control, const Segments& segments) = 0;
        // The segments' minimumWidth are filled in.
        virtual QSize sizeHint(const SegmentedControl& control, const Segments& segments) = 0;
        virtual std::vector<std::pair<double, double>> segmentGeometries(const SegmentedControl& control,
                                                                         const Segments& segments) = 0;
        // x in control coordinates; -1 outside every segment.
        virtual int segmentAt(int x, const SegmentedControl& control, const Segments& segments) = 0;
        virtual void paint(const SegmentedControl& control, const Segments& segments, QPainter& painter) = 0;
    };

    explicit SegmentedControl(QWidget* parent = nullptr);
    SegmentedControl(std::shared_ptr<Delegate> delegate, QWidget* parent = nullptr);
    ~SegmentedControl() override;

    int insertSegment(int index, const QIcon& icon, const QString& text, const QVariant& data = {});
    int insertTextSegment(int index, const QString& text, const QVariant& data = {});
    int addSegment(const QString& text, const QVariant& data = {});
    int addIconSegment(const QIcon& icon, const QVariant& data = {});
    void removeSegment(int index);
    void setSegmentText(int index, const QString& text);
    void setSegmentIcon(int index, const QIcon& icon);
    void setSegmentToolTip(int index, const QString& text);
    void setSegmentEnabled(int index, bool enabled);

    int count() const { return static_cast<int>(m_segments.size()); }
    const Segments& segments() const { return m_segments; }

    QSize iconSize() const { return m_iconSize; }
    void setIconSize(const QSize& size);

    QVariant segmentData(int index) const;
    QVariant currentData() const;
    int findData(const QVariant& value) const;
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    int hoverIndex() const { return m_hoverIndex; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The segment's icon as delegates draw it: disabled, active (hovered) or normal, on
    // when checked; scaled up to `size` when the icon gives a narrower pixmap.
    static QPixmap segmentPixmap(const SegmentedControl& control, const Segment& segment, const QSize& size);

signals:
    void clicked(int index);
    void currentIndexChanged(int index);

public slots:
    void clickSegment(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void invalidateSizeHint();
    void ensureSizeHint() const;
    void layoutSegments();
    void setHoverIndex(int index);
    int segmentAtX(double x) const;

    QSize m_iconSize;
    std::shared_ptr<Delegate> m_delegate;
    Segments m_segments;
    mutable QSize m_cachedSizeHint;
    mutable bool m_geometryDirty = false;
    int m_currentIndex = -1;
    int m_hoverIndex = -1;
};

// The framework's look: rounded ends, one-pixel separators and highlighted current
// segment, in the control's palette. One instance serves every control built without a
// delegate of its own.
class DefaultSegmentedControlDelegate : public SegmentedControl::Delegate
{
public:
    static std::shared_ptr<DefaultSegmentedControlDelegate> instance();

    std::vector<int> minimumSegmentWidths(const SegmentedControl& control, const SegmentedControl::Segments& segments) override;
    QSize sizeHint(const SegmentedControl& control, const SegmentedControl::Segments& segments) override;
    std::vector<std::pair<double, double>> segmentGeometries(const SegmentedControl& control,
                                                             const SegmentedControl::Segments& segments) override;
    int segmentAt(int x, const SegmentedControl& control, const SegmentedControl::Segments& segments) override;
    void paint(const SegmentedControl& control, const SegmentedControl::Segments& segments, QPainter& painter) override;
};
