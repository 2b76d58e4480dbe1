#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QRect>

#include "appengine/walkthrough/walkthrough.h"
#include "appengine/walkthrough/walkthrough_host.h"

class PainterWidget;
class QTabBar;

// The painter panel: in a popover of the main window while it is open, kept aside by the
// window while it is not; none without a window.
PainterWidget* findPainterWidget(const WalkthroughHost& host);

// Steps that point at parts of the main window which several walkthroughs share. Each finds
// its widgets once, by object name, when it is made, and holds them guarded, so a widget
// that goes later reads as none. None of them consumes an event.

// "Click Control.": above the Control tab of the selection-context panel; done when the
// Control page is shown.
class RaiseControlTab : public WalkthroughStep
{
    Q_OBJECT

public:
    explicit RaiseControlTab(const WalkthroughHost& host);

    QWidget* targetWidget() const override;
    QRect targetRect() const override { return m_tabRect; }
    QString text() const override;
    uint16_t bubbleAnchor() const override { return 0x0201; }
    uint16_t targetAnchor() const override { return 0x0001; }
    bool filterEvent(QObject* receiver, QEvent* event) override;

private:
    QPointer<QWidget> m_controlPage;
    QPointer<QTabBar> m_tabBar;
    QRect m_tabRect;
};

// "Click to open the library.": below the painter tool button; done when a painter panel
// is shown.
class ShowPainterWidget : public WalkthroughStep
{
    Q_OBJECT

public:
    explicit ShowPainterWidget(const WalkthroughHost& host);

    QWidget* targetWidget() const override { return m_button.data(); }
    QString text() const override;
    uint16_t bubbleAnchor() const override { return 0x0001; }
    uint16_t targetAnchor() const override { return 0x0201; }
    bool filterEvent(QObject* receiver, QEvent* event) override;

private:
    QPointer<QWidget> m_button;
};

// Left of one painter's button inside the painter panel; done when that painter's
// library is shown. Making the step brings the panel back to its page of buttons.
class ShowPainterLibrary : public WalkthroughStep
{
    Q_OBJECT

public:
    ShowPainterLibrary(const WalkthroughHost& host, const QByteArray& buttonName, const QByteArray& libraryName);

    QWidget* targetWidget() const override { return m_button.data(); }
    uint16_t bubbleAnchor() const override { return 0x0102; }
    uint16_t targetAnchor() const override { return 0x0100; }
    bool filterEvent(QObject* receiver, QEvent* event) override;

    // The watched widget was hidden; nothing unless a step overrides it.
    virtual void onWatchedWidgetHidden() {}

protected:
    const WalkthroughHost& host() const { return m_host; }
    QWidget* libraryWidget() const { return m_library.data(); }

private:
    WalkthroughHost m_host;
    // The painter panel: a hidden panel means the user left the painters.
    QPointer<QWidget> m_watched;
    QPointer<QWidget> m_button;
    QPointer<QWidget> m_library;
};
