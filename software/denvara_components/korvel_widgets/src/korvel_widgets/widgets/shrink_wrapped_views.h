#pragma once

// Views and labels whose size hints follow their content, and the sizing functions that
// panels built from them use.

#include <vector>

#include <QFrame>
#include <QListView>
#include <QStackedWidget>
#include <QTextEdit>

class QGridLayout;

// A list view whose size hint is computed from its rows in each flexible orientation
// (flags: 1 horizontal, 2 vertical).
class ShrinkWrappedListView : public QListView
{
    Q_OBJECT
public:
    explicit ShrinkWrappedListView(QWidget* parent = nullptr);

    int flexibleOrientations() const { return m_flexibleOrientations; }
    void setFlexibleOrientations(int flags);

    void setModel(QAbstractItemModel* model) override;
    void setRootIndex(const QModelIndex& index) override;
    QSize sizeHint() const override;

private:
    void invalidateHint();

    mutable QSize m_cachedSizeHint;
    int m_flexibleOrientations = 3;
    std::vector<QMetaObject::Connection> m_modelConnections;
};

// A stacked widget that takes the size of its current page, except in the flexible
// orientations, where it keeps that of its largest page.
class ShrinkWrappedStackedWidget : public QStackedWidget
{
    Q_OBJECT
public:
    explicit ShrinkWrappedStackedWidget(QWidget* parent = nullptr);

    int flexibleOrientations() const { return m_flexibleOrientations; }
    void setFlexibleOrientations(int flags);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    int m_flexibleOrientations = 0;
};

// A text edit whose height follows its document between a minimum and a maximum
// number of lines (0: no limit).
class ShrinkWrappedTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit ShrinkWrappedTextEdit(QWidget* parent = nullptr);

    unsigned minimumLines() const { return m_minimumLines; }
    unsigned maximumLines() const { return m_maximumLines; }
    void setMinimumLines(unsigned lines);
    void setMaximumLines(unsigned lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void recompute();

    unsigned m_minimumLines = 0;
    unsigned m_maximumLines = 0;
    QSize m_cachedSizeHint;
};

// One line of text elided to the label's width, with the full text as tool tip while
// it is elided.
class ElidedLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);
    bool isElided() const { return m_elided; }
    const QString& elidedText() const { return m_elidedText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void elide();
    void contentChanged();

    QString m_text;
    QString m_elidedText;
    Qt::TextElideMode m_elideMode = Qt::ElideMiddle;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_elided = false;
    mutable QSize m_cachedSizeHint;
};

// The smallest size a layout would give the widget.
QSize effectiveMinimumSize(const QWidget* widget);
// Gives the first column of every grid the width of the widest first-column item (and
// at least width); returns that width.
int alignFirstGridColumns(const std::vector<QGridLayout*>& layouts, int width);
// Keeps the widget's place in its layout while it is hidden.
void retainSizeWhenHidden(QWidget* widget);
