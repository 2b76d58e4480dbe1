#include "app/walkthrough/shell_steps.h"

#include <QtWidgets/QTabBar>

#include "app/zelvo_gui.h"
#include "widgets/painter_widget.h"
#include "widgets/zelvo_tab_widget.h"

PainterWidget* findPainterWidget(const WalkthroughHost& host)
{
    ZelvoGui* window = host.mainWindow();
    if (!window)
        return nullptr;
    if (auto* painter = window->findChild<PainterWidget*>())
        return painter;
    return window->painterWidget();
}

RaiseControlTab::RaiseControlTab(const WalkthroughHost& host)
{
    QWidget* window = host.mainWindow();
    if (!window)
        return;
    m_controlPage = window->findChild<QWidget*>(QStringLiteral("controlContextWidget"));
    auto* tabs = window->findChild<ZelvoTabWidget*>(QStringLiteral("selectionContextTabWidget"));
    if (!tabs)
        return;
    m_tabBar = tabs->findChild<QTabBar*>();
    if (m_tabBar)
        m_tabRect = m_tabBar->tabRect(tabs->indexOf(m_controlPage));
}

QWidget* RaiseControlTab::targetWidget() const
{
    return m_tabBar.data();
}

QString RaiseControlTab::text() const
{
    return tr("Click Control.");
}

bool RaiseControlTab::filterEvent(QObject* receiver, QEvent* event)
{
    if (m_controlPage && receiver == m_controlPage && event->type() == QEvent::Show)
        emit completed();
    return false;
}

ShowPainterWidget::ShowPainterWidget(const WalkthroughHost& host)
{
    if (QWidget* window = host.mainWindow())
        m_button = window->findChild<QWidget*>(QStringLiteral("painterToolButton"));
}

QString ShowPainterWidget::text() const
{
    return tr("Click to open the library.");
}

bool ShowPainterWidget::filterEvent(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::Show && qobject_cast<PainterWidget*>(receiver))
        emit completed();
    return false;
}

ShowPainterLibrary::ShowPainterLibrary(const WalkthroughHost& host, const QByteArray& buttonName,
                                       const QByteArray& libraryName)
    : m_host(host)
{
    PainterWidget* painter = findPainterWidget(host);
    if (!painter)
        return;
    painter->showFirstPage();
    m_watched = painter;
    m_button = painter->findChild<QWidget*>(QString::fromLatin1(buttonName));
    m_library = painter->findChild<QWidget*>(QString::fromLatin1(libraryName));
}

bool ShowPainterLibrary::filterEvent(QObject* receiver, QEvent* event)
{
    if (m_library && receiver == m_library && event->type() == QEvent::Show)
        emit completed();
    else if (m_watched && receiver == m_watched && event->type() == QEvent::Hide)
        onWatchedWidgetHidden();
    return false;
}
