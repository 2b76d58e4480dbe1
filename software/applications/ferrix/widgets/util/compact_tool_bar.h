#pragma once

#include <QtWidgets/QToolBar>

// A tool bar that keeps every button in sight: where it gets less room than it would like,
// its separators give way first, then the gaps between its buttons (each button keeps its
// own padding), and it never gets less than its buttons need, so nothing moves into the
// overflow menu (where buttons lose their labels).
class CompactToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit CompactToolBar(QWidget* parent = nullptr);

    // The width with every separator and gap shown.
    int fullWidth() const;
    QSize minimumSizeHint() const override;
    bool separatorsShown() const { return m_separatorsShown; }
    bool gapsShown() const { return m_gapsShown; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int separatorExtent() const;
    int gapSpacing() const;
    // The room the gaps between the buttons take.
    int gapsExtent() const;
    int separatorsExtent() const;
    void showSeparators(bool shown);
    void showGaps(bool shown);
    void followWidth();

    bool m_separatorsShown = true;
    bool m_gapsShown = true;
    bool m_switching = false;
};
