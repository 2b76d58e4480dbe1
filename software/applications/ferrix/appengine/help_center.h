#pragma once

#include <functional>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

class QAction;
class QObject;

// The engine's service behind the help centre: the "Help Center" action (the standard help
// shortcut) and the stack of help contexts that editor states push while they are active.
class HelpCenter : public QObject
{
public:
    // Shows the help centre modally, at the address when one is given. The help centre is a
    // helper, a floor above, and its walkthroughs reach members of the engine made after this
    // service, so the engine hands over how to open it (openHelpCentre, beside the helper);
    // without one the action opens nothing.
    using Opener = std::function<void(const QUrl& address)>;

    explicit HelpCenter(Opener open, QObject* parent = nullptr);

    QAction* action() const { return m_action; }
    void pushContext(const QString& key) { m_contexts.append(key); }
    void popContext();
    const QStringList& contexts() const { return m_contexts; }
    // Opens the help centre modally; a second call from inside its own modal loop does
    // nothing. The widget that had the focus has it again afterwards.
    void openHelp();
    bool isBusy() const { return m_busy; }
    void retranslate();

    // The help documents installed with the program: "help/" beside the executable or one
    // level up, never the current folder; empty when there is none.
    static QString helpFolder();
    static QString helpFolder(const QString& applicationFolder);
    // "Default.htm" in that folder as a local-file address; empty without the folder.
    static QUrl homeUrl();
    static QUrl homeUrl(const QString& helpFolder);

private:
    Opener m_open;
    QAction* m_action;
    bool m_busy = false;
    QStringList m_contexts;
};
