#pragma once

#include <QLayout>
#include <QSize>

// Holds one item and centres it in the space it is given: at its preferred size, or, for an
// item that wants to expand, at a chosen share of the available width.
class CenterLayout : public QLayout
{
public:
    explicit CenterLayout(QWidget* parent = nullptr);
    ~CenterLayout() override;

    // Replaces the current item; the previous one is deleted.
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    QSize maximumSize() const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void invalidate() override;
    void setGeometry(const QRect& rect) override;

    // Clamped to 0..1.
    void setWidthFraction(double fraction);
    double widthFraction() const { return m_widthFraction; }

private:
    void updateCache() const;

    QLayoutItem* m_item = nullptr;
    mutable bool m_cacheValid = false;
    mutable QSize m_itemMaximumSize;
    mutable QSize m_itemSizeHint;
    mutable QSize m_cachedMinimumSize;
    mutable QSize m_cachedSizeHint;
    double m_widthFraction = 1.0;
    double m_heightFraction = 1.0;
};
