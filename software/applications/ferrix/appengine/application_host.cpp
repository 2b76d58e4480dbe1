/*
 * Passes static calls on to the one host object registered in two process-wide pointers, which the
 * constructor sets; with no host registered, they give an empty string or false.
 */
#include "appengine/application_host.h"

#include <QtCore/QString>

KorvelApp* ApplicationHost::s_application = nullptr;
ApplicationHost* ApplicationHost::s_host = nullptr;

ApplicationHost::ApplicationHost(KorvelApp* application)
{
    s_application = application;
    s_host = this;
}

ApplicationHost::~ApplicationHost()
{
    // A newer host may have replaced this one; its registration must survive the older one's end.
    if (s_host == this) {
        s_application = nullptr;
        s_host = nullptr;
    }
}

QString ApplicationHost::projectDisplayName()
{
    return s_host ? s_host->openProjectDisplayName() : QString();
}

bool ApplicationHost::writeControllerProject(const SaveRequest& request, QIODevice& device,
                                             const ProjectFileHeader* header, ProgressHandler* progress)
{
    return s_host && s_host->writeOpenProjectForController(request, device, header, progress);
}
