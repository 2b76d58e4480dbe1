#pragma once

#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>

class QHBoxLayout;
class QStackedWidget;
class QTabBar;
namespace PageScrolling {
class CappedScroller;
}

// A tool bar that stays as high as one of its tool buttons even while it is empty, so that a
// row of tabs beside it does not jump when actions come and go.
class ProppedUpToolBar : public QToolBar
{
public:
    using QToolBar::QToolBar;

    QSize minimumSizeHint() const override;
};

// Tabs with a tool bar beside them and the pages in a stack below, under a line in the
// AlternateBase colour. Actions added to the widget itself appear in its tool bar. A page
// taller than the room left under the tabs scrolls there, the tabs staying in sight.
class ZelvoTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZelvoTabWidget(QWidget* parent = nullptr);

    int addTab(QWidget* page, const QString& title);
    void setTabText(int index, const QString& text);
    void setTabToolTip(int index, const QString& text);
    int indexOf(QWidget* page) const;
    QWidget* currentWidget() const;
    // Pages that are not in the stack are ignored.
    void setCurrentWidget(QWidget* page);

    QAction* addToolBarWidget(QWidget* widget);
    QAction* addToolBarSeparator();
    void addToolBarSpacer();
    // The most of the widget's height, tabs and page together, that it asks for as its
    // natural height; the page scrolls within what is left under the tabs, which are its
    // least height.
    void setLeastHeightLimit(int height);

    QTabBar* tabBar() const { return m_tabBar; }
    QToolBar* toolBar() const { return m_toolBar; }
    QStackedWidget* stack() const { return m_stack; }

signals:
    void currentChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTabBar* m_tabBar;
    ProppedUpToolBar* m_toolBar;
    QStackedWidget* m_stack;
    QHBoxLayout* m_top;
    PageScrolling::CappedScroller* m_scroller;
};
