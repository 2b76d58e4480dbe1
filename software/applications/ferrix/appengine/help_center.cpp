/*
 * Offers the help action, guards the modal opening of the help centre and locates the installed
 * help documents. Triggering the action runs openHelp(), which calls the opener with an empty
 * address. The static functions use no instance state: helpFolder() finds the folder and homeUrl()
 * builds the start page's address from it.
 */
#include "appengine/help_center.h"

#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "project/application_folders.h"
#include "widgets/action_texts.h"

HelpCenter::HelpCenter(Opener open, QObject* parent) : QObject(parent), m_open(std::move(open))
{
    m_action = new QAction(this);
    m_action->setObjectName(QStringLiteral("helpCenterAction"));
    m_action->setShortcut(QKeySequence::HelpContents);
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_action, &QAction::triggered, this, &HelpCenter::openHelp);
    // Disabled and hidden at first, so the shortcut does not trigger it until a holder of action()
    // enables it.
    m_action->setEnabled(false);
    m_action->setVisible(false);
    retranslate();
}

void HelpCenter::retranslate()
{
    setActionTextAndToolTip(m_action, QCoreApplication::translate("HelpCenter", "Help Center"), QString());
}

void HelpCenter::popContext()
{
    // removeLast() must not be called on an empty list, so a pop without a matching push does
    // nothing.
    if (!m_contexts.isEmpty())
        m_contexts.removeLast();
}

void HelpCenter::openHelp()
{
    if (m_busy)
        return;
    m_busy = true;
    // The QPointer turns null if the widget is deleted while the help centre is open, and the
    // guard then skips it. The guard runs on every way out, so m_busy cannot stay set.
    QPointer<QWidget> focus = QApplication::focusWidget();
    const auto restore = qScopeGuard([this, &focus] {
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        m_busy = false;
    });
    if (m_open)
        m_open(QUrl());
}

QString HelpCenter::helpFolder()
{
    return helpFolder(QCoreApplication::applicationDirPath());
}

QString HelpCenter::helpFolder(const QString& applicationFolder)
{
    const QString folder = ApplicationFolders::applicationResourcePath(applicationFolder, QStringLiteral("help"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return QDir(folder).canonicalPath();
}

QUrl HelpCenter::homeUrl()
{
    return homeUrl(helpFolder());
}

QUrl HelpCenter::homeUrl(const QString& helpFolder)
{
    // Without the installed folder there is no home document: a relative path would be
    // looked up in whatever folder the program was started from.
    if (helpFolder.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(helpFolder).absoluteFilePath(QStringLiteral("Default.htm")));
}
