#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

// Takes the addresses that the program hands to the system's browser or mail program for
// the schemes given, for as long as it lives, so that tests open nothing for real.
class UrlOpenRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlOpenRecorder(const QStringList& schemes) : m_schemes(schemes)
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlOpenRecorder() override
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QStringList m_schemes;
};

// For as long as it lives, the system's browser cannot be started for the schemes given:
// every open of such an address fails, as on a computer without one.
class NoBrowser : public QObject
{
    Q_OBJECT

public:
    explicit NoBrowser(const QStringList& schemes) : m_schemes(schemes)
    {
        // A handler without the slot it names: the open is refused, and nothing is started.
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "noSuchSlot");
    }
    ~NoBrowser() override
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

private:
    QStringList m_schemes;
};
