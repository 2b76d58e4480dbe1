#pragma once

#include <QtWidgets/QToolBar>

// A tool bar that keeps every button in sight: where it gets less room than it would like,
// its separators give way first, and it never gets less than its buttons need, so nothing
// moves into the overflow menu (where buttons lose their labels).
class CompactToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit CompactToolBar(QWidget* parent = nullptr);

    // The width with every separator shown.
    int fullWidth() const;
    QSize minimumSizeHint() const override;
    bool separatorsShown() const { return m_separatorsShown; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    int separatorExtent() const;
    void showSeparators(bool shown);
    void followWidth();

    bool m_separatorsShown = true;
    bool m_switching = false;
};
