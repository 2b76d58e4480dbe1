#pragma once

class KorvelApp;
class ProgressHandler;
class QIODevice;
class QString;
struct ProjectFileHeader;
struct SaveRequest;

// What the helpers ask of the application object, so that they need not know its class
// (ZelvoApp, in app/): the names it goes by, the framework's side of it, the open project's
// name and the writing of the open project for a controller.
class ApplicationHost
{
public:
    // The texts of the crash-information block and of the settings store (the first two).
    static constexpr const char* ORGANISATION_NAME = "Orvane Dederuva";
    static constexpr const char* APPLICATION_NAME = "Vantix";
    static constexpr const char* PROJECT_EXTENSION = "vnproj";

    // The application object; null before it is made and after it is gone.
    static KorvelApp* hostApplication() { return s_application; }
    // The open project's file name without folder and extension; "unnamed" without a
    // file; empty without an application object.
    static QString projectDisplayName();
    // Writes the open project (with the header, when given) to the device; false without
    // an application object or an open project of this application, or when recording
    // the saving software or writing failed.
    static bool writeControllerProject(const SaveRequest& request, QIODevice& device, const ProjectFileHeader* header,
                                       ProgressHandler* progress);

protected:
    explicit ApplicationHost(KorvelApp* application);
    ~ApplicationHost();

    virtual QString openProjectDisplayName() const = 0;
    virtual bool writeOpenProjectForController(const SaveRequest& request, QIODevice& device,
                                               const ProjectFileHeader* header, ProgressHandler* progress) = 0;

private:
    static KorvelApp* s_application;
    static ApplicationHost* s_host;
};
